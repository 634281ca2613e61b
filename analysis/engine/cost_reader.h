#pragma once

// Reads what the costing costs: an item's lots (StockIn) and issues
// (StockOut) for one place and date, in the order of the cost lists
// (TranDate, Action, then the order stored). Every value is bound; an ID
// with quotes or SQL words in it selects exactly its own rows.

#include "analysis/engine/costing.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

namespace db {
class Connection;
}

namespace costing {

// Where and up to when an item is costed.
struct TCostPlace {
    std::optional<QString> LocID;  // none: every location, merged in one order
    std::optional<QDate> CutDate;  // none: up to now; openings are never cut
};

// One item's rows for a stock ledger card.
TItemMovements ReadItemMovements(db::Connection& Company, const QString& ItemID,
                                 const TCostPlace& Place);

// The items a valuation takes: those whose Category, Class and
// ProductGroup equal the given texts (letter case ignored); an empty text
// takes any.
struct TItemFilter {
    QString Category;
    QString Class;
    QString ProductGroup;
};

// "<alias>Category = ? AND ..." with its values appended to Values, in
// that order; empty when the filter takes every item.
QString ItemConditionSql(const TItemFilter& Filter, const QString& Alias, QVariantList* Values);

// What the valuation report shows of an item beside its values.
struct TItemHeader {
    QString ItemID;
    QString ItemDesc;
    QString UOM;
    QString Category;
    QString Class;
    QString ProductGroup;
};

// The chosen items in ItemID order, each with its rows, read in one
// ordered pass over the lots and one over the issues. The rows carry
// what costing needs (dates, quantities, costs, Action), not the texts a
// card shows.
class TItemStream {
  public:
    TItemStream(db::Connection& Company, const TItemFilter& Filter, const TCostPlace& Place);
    ~TItemStream();
    TItemStream(const TItemStream&) = delete;
    TItemStream& operator=(const TItemStream&) = delete;

    // The number of items the filter takes (for a progress bar).
    static int CountItems(db::Connection& Company, const TItemFilter& Filter);

    // The next item and its rows; false after the last.
    bool Next(TItemHeader* Header, TItemMovements* Rows);

  private:
    class TCursor;
    std::unique_ptr<TCursor> items_;
    std::unique_ptr<TCursor> lots_;
    std::unique_ptr<TCursor> issues_;
};

}  // namespace costing
