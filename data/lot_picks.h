#pragma once

// The offset pages: lists of open lots from which a document takes stock.
// The user enters per lot how much to take and in which unit (or ticks it
// to take all of it); the write-off page proposes a new unit cost instead.
// The handlers keep each lot's pick values consistent; the picks stay in
// memory until the document's save writes them with WritePickedLots.

#include "data/unit_choice.h"
#include "platform/db/dataset.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <vector>

namespace db {
class Connection;
}

class TLotPicks : public QObject {
    Q_OBJECT
  public:
    explicit TLotPicks(QObject* parent = nullptr);

    void setConnection(db::Connection* company) { company_ = company; }

    // Binds the handlers to a quantity page (queStockIn, queAdjStockIn) or
    // to the write-off page (queWOStockIn). The query keeps its picks in
    // memory (batch lock) and knows StockIn as its table.
    void attachQuantityPage(db::DataSet& query);
    void attachWriteOffPage(db::DataSet& query);

    // Query texts. A transfer takes lots from one location only, an
    // assembly never from the item it assembles.
    static QString baseSql();
    static QString transferSql();  // parameter :LocID
    static QString assemblySql();  // parameter :ItemID
    static QString writeOffSql();

    // Quantity pages.
    void queStockInAllChange(db::DataSet& q);
    void queStockInProposedChange(db::DataSet& q);
    void queStockInProposedUOMChange(db::DataSet& q);
    void queStockInAfterScroll(db::DataSet& q);
    QString queStockInProductUOMGetText(const db::DataSet& q, const QString& lookupText) const;
    void queAdjStockInAllChange(db::DataSet& q) { queStockInAllChange(q); }
    void queAdjStockInProposedChange(db::DataSet& q) { queStockInProposedChange(q); }
    void queAdjStockInProposedUOMChange(db::DataSet& q) { queStockInProposedUOMChange(q); }
    void queAdjStockInAfterScroll(db::DataSet& q) { queStockInAfterScroll(q); }
    // Write-off page.
    void queWOStockInAllChange(db::DataSet& q);
    void queWOStockInProposedCostChange(db::DataSet& q);
    void queWOStockInAfterScroll(db::DataSet& q) { queStockInAfterScroll(q); }

    // Units the current lot's item can be proposed in.
    const std::vector<UnitChoice>& unitChoices() const { return units_; }

  signals:
    // A quantity picked above what its lot holds, or below 0, or a new
    // cost above the lot's or below 0, was brought into the lot's range;
    // `text` says so, for the status bar.
    void proposedClamped(const QString& text);

  private:
    enum class Page { Quantity, WriteOff };
    class Detached;
    void attachHandler(db::DataSet& q, const QString& field);
    void clampProposed(db::DataSet& q);
    QString baseUnitOf(const QString& itemId) const;

    db::Connection* company_ = nullptr;
    QHash<const db::DataSet*, Page> pages_;
    std::vector<UnitChoice> units_;
};

// Where a field of the lot `autoKey` lies: "StockIn (AutoKey 7): Balance".
db::StoredPlace LotPlace(qint64 autoKey, const QString& field);
// A number field of a lot on an offset page: of `row` (as read from the
// file when `original`), or of the page's current row. A value the file
// holds there that is no number raises db::StoredNotANumber naming the
// lot's field: a pick is never measured against it as 0.
double LotNumber(const db::DataSet& page, const db::RowRef& row, int column, bool original);
double LotNumber(const db::DataSet& page, const QString& field);

// How a document's save changes the lots it picked from.
enum class LotTake {
    Issue,       // Balance lowered (issues, trade documents, assembly materials)
    Transfer,    // Balance, Qty and Original_Qty lowered
    Adjustment,  // Balance and Qty lowered
    WriteOff     // New_Cost set to the proposed cost
};

// One lot a document's save takes from: the lot as its offset page read it
// and what the user picked on it. The stock and trade documents fill a list
// of these (PickedLots below, or from their confirmed lines) and hand it to
// WritePickedLots inside their save transaction.
struct PickedLot {
    qint64 StockInKey = 0;       // the lot's AutoKey
    double Balance = 0;          // as read; the write fails when the file holds another
    db::Currency New_Cost;       // as read; likewise
    double ConvertedFactor = 1;  // lot units per proposed unit
    double Proposed = 0;         // quantity taken, in the proposed unit (quantity pages)
    db::Currency ProposedCost;   // the lot's new unit cost (write-off page)
};

// The lots of an offset page that the user changed (an edit in progress is
// posted first), with their balance and cost as read. Visits only the
// changed rows, so its cost follows the picks, not the open lots listed.
std::vector<PickedLot> PickedLots(db::DataSet& page);

// Writes the picks into StockIn on the caller's transaction: every lot
// taken from is lowered by Proposed x ConvertedFactor (or takes its new
// cost) and its work columns return to rest; a lot with nothing taken (or
// its cost unchanged) is left alone. A lot another workstation changed
// since it was read fails the whole save with a stale-row error. Returns
// the number of lots written.
int WritePickedLots(db::Connection& connection, const std::vector<PickedLot>& picks, LotTake take);

// Lot units per unit of a line: a lot of `lotFactor` units per base unit
// against a line of `lineFactor`. Saves take lots and voids give them back
// by this one conversion, so that what comes back is what was taken.
inline double ConvertedFactor(double lotFactor, double lineFactor) {
    return lotFactor / lineFactor;
}
// A line's quantity in its lot's units.
inline double LotUnits(double quantity, double lineFactor, double lotFactor) {
    return quantity * ConvertedFactor(lotFactor, lineFactor);
}

// True when a taken quantity equals the balance within what the stored
// values can tell apart.
bool takesWholeBalance(double balance, double taken);
