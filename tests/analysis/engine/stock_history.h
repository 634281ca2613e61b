#pragma once

// Stock histories for the costing tests: receipts, opening balances,
// issues from chosen lots, transfers, adjustments, write-offs, assemblies
// and the voids of these, saved by the stock document engine; and the
// generator of random histories the property tests replay.

#include "platform/db/currency.h"
#include "stock/engine/stock_document_engine.h"

#include <QDate>
#include <QString>

#include <map>
#include <vector>

#include <rapidcheck.h>

namespace db {
class Connection;
}

namespace history {

// Units F1, F2, ... F60: one F1 makes n units Fn, for every n dividing 60.
// Locations MAIN and SHOP; items NUT, BOLT and Item'1 (base unit F1); a
// vendor ACME and a customer JOE.
void AddMasterData(db::Connection& company);
// A company file with that master data, made once; each test copies it.
QString CompanyTemplate();
QString UnitOf(double factor);

inline constexpr int kFactors[] = {1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 60};
inline const char* const kItems[] = {"NUT", "BOLT", "Item'1"};
inline const char* const kLocations[] = {"MAIN", "SHOP"};

// Writes the documents of a history through the stock document engine,
// as the forms save them. Lots are named by their AutoKey, documents by
// the number this class gives them; quantities are in the unit of the
// factor given, money per unit of it.
class TStockHistory {
  public:
    explicit TStockHistory(db::Connection& company);

    qint64 Receive(const QString& item, const QString& loc, const QDate& date, double qty,
                   double factor, db::Currency cost);
    qint64 Opening(const QString& item, const QString& loc, const QDate& date, double qty,
                   double factor, db::Currency cost);
    // Issues qty units of the factor's unit from the lot, at its current cost.
    qint64 Issue(qint64 lot, const QDate& date, double qty, double factor);
    // An issued line whose lot the costing does not see (one of another
    // item's history, say): the stock-out row and its totals only.
    qint64 IssueRow(const QString& item, const QString& loc, const QDate& date, double qty,
                    double factor);
    // Moves qty lot units of the lot to another location.
    qint64 Transfer(qint64 lot, const QString& toLoc, const QDate& date, double qty);
    // Takes qty lot units out of the lot.
    qint64 Adjust(qint64 lot, double qty);
    // Writes the lot's cost down; 0 (no document) when the cost is its own.
    qint64 WriteOff(qint64 lot, db::Currency newCost);
    // One unit (of the factor's unit) of an item made of the lots' stock.
    struct TMaterial {
        qint64 lot;
        double qty;  // lot units
    };
    qint64 Assemble(const QString& item, const QString& loc, const QDate& date, double factor,
                    const std::vector<TMaterial>& materials);
    // Voids a document; false (and nothing changed) when its void is
    // refused: a lot that was used since, or a transfer whose stock has
    // moved on.
    bool Void(qint64 document);

    // The lot a receipt, an opening or an assembly made.
    qint64 LotOf(qint64 document) const;
    // The number the document has on file (an assembly: its receipt's).
    qint64 DocNoOf(qint64 document) const;
    // Documents that are not voided, in the order saved.
    std::vector<qint64> LiveDocuments() const;

  private:
    enum class TKind { Receive, Opening, Issue, Transfer, Adjustment, WriteOff, Assembly };
    struct TDocument {
        TKind kind;
        qint64 docNo = 0;  // on file
        QString bom;       // an assembly's BOMID
        qint64 lot = 0;    // the lot a receipt, opening or assembly made
        bool voided = false;
    };
    static stock::StockDocumentKind EngineKind(TKind kind);
    // Saves through the stock document engine; a refusal throws.
    qint64 Save(TKind kind, const stock::StockDocumentHeader& header,
                const std::vector<stock::StockDocumentLine>& lines);
    qint64 StockIn(TKind kind, const QString& item, const QString& loc, const QDate& date,
                   double qty, double factor, db::Currency cost);

    db::Connection& c_;
    stock::StockDocumentContext ctx_;
    qint64 nextDoc_ = 0;
    std::map<qint64, TDocument> docs_;
};

// One step of a random history. Lots and documents are picked by their
// place among the ones open at that moment (modulo their number).
struct TStep {
    int kind;     // 0 receipt, 1 opening, 2 issue, 3 transfer, 4 adjustment,
                  // 5 write-off, 6 assembly, 7 void
    int item;     // kItems
    int loc;      // kLocations
    int day;      // days after 2024-01-01
    int qty;      // 1..40
    int unit;     // kFactors
    int cents;    // unit cost in hundredths
    int pick;     // a lot or a document
    int pick2;    // an assembly's second lot
    int percent;  // of a lot's balance taken, or of its cost left (write-off)
};

rc::Gen<std::vector<TStep>> GenHistory(int minSteps, int maxSteps);
// Applies one step; a step that finds nothing to act on does nothing.
void Apply(TStockHistory& history, db::Connection& company, const TStep& step);

}  // namespace history
