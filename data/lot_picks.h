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

// How a document's save changes the lots it picked from.
enum class LotTake {
    Issue,       // Balance lowered (issues, trade documents, assembly materials)
    Transfer,    // Balance, Qty and Original_Qty lowered
    Adjustment,  // Balance and Qty lowered
    WriteOff     // New_Cost set to the proposed cost
};

// Writes the picks of `picks` into StockIn on the caller's transaction:
// every picked lot is lowered by Proposed x ConvertedFactor (or takes its
// new cost) and its work columns return to rest. A lot another workstation
// changed since it was read fails the whole save with a stale-row error.
// Returns the number of lots written.
int WritePickedLots(db::Connection& connection, db::DataSet& picks, LotTake take);

// True when a taken quantity equals the balance within what the stored
// values can tell apart.
bool takesWholeBalance(double balance, double taken);
