#pragma once

// The lines a document makes from the lots picked on its offset page, seen
// from the picks: whether the page still holds the picks the lines were
// made of, and what the user gave those lines since (a serial number, a
// note, a price), so that lines made again from changed picks keep it.
//
//     const PagePicks taken = PicksOnPage(page);      // after Confirm
//     ...
//     if (PicksOnPage(page) != taken) {               // the picks changed
//         const auto kept = ReadPickedLineValues(buffer, {"Notes", "UPrice"});
//         ... Confirm: the lines made again ...
//         PutBackPickedLineValues(buffer, kept);
//     }

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <map>
#include <utility>
#include <vector>

namespace db {
class DataSet;
}

// The picks an offset page holds: every lot with a value other than the
// one read (its quantity, unit or cost picked), by its AutoKey, with all
// its values. A pick put back to what was read is none. An edit in
// progress is posted first.
using PagePicks = std::map<qint64, QVariantList>;
PagePicks PicksOnPage(db::DataSet& page);

// What a line made from a lot holds of `fields`, with the lot and the unit
// it was made of.
struct PickedLineValues {
    qint64 StockInKey = 0;
    QString UOM;
    std::vector<std::pair<QString, QVariant>> values;
};

// Those of every line of the line buffer made from a lot, in order; the
// buffer's cursor stays. A pending edit of the current line is posted
// first.
std::vector<PickedLineValues> ReadPickedLineValues(db::DataSet& buffer, const QStringList& fields);

// Puts `kept` back on the lines made again from the same lots, as the user
// would type them (the buffer's field handlers price the line and total
// the footer). A line made of a lot no longer picked is gone with it; one
// of a lot newly picked is the lot's. A unit price is a price of its unit:
// it comes back only to a line still taken in that unit. The buffer is left
// on its first line.
void PutBackPickedLineValues(db::DataSet& buffer, const std::vector<PickedLineValues>& kept);
