#pragma once

// Stock histories for the costing tests: lots and issues written the way
// the stock documents write them (receipts, opening balances, issues from
// chosen lots, transfers, adjustments, write-offs, assemblies and the
// voids of these), through the posting routines where they serve, and the
// generator of random histories the property tests replay.
//
// Everything a history does to the file goes through TStockHistory, the
// one place to switch to the stock documents' own saves.

#include "platform/db/currency.h"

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

// Writes the documents of a history. Lots are named by their AutoKey,
// documents by the number this class gives them; quantities are in the
// unit of the factor given, money per unit of it.
class TStockHistory {
  public:
    explicit TStockHistory(db::Connection& company) : c_(company) {}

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
    // Documents that are not voided, in the order saved.
    std::vector<qint64> LiveDocuments() const;

  private:
    enum class TKind { Receive, Opening, Issue, Transfer, Adjustment, WriteOff, Assembly };
    struct TLine {
        qint64 lot = 0;
        qint64 lot2 = 0;    // transfers: the destination lot
        double qty = 0;     // lot units taken, moved or adjusted
        db::Currency cost;  // write-offs: the cost it replaced
        int num = 0;
    };
    struct TDocument {
        TKind kind;
        std::vector<TLine> lines;
        qint64 lot = 0;  // the lot a receipt, opening or assembly made
        bool voided = false;
    };
    qint64 NewLot(TKind kind, const QString& item, const QString& loc, const QDate& date,
                  double qty, double factor, db::Currency cost);
    qint64 StockIn(const QString& item, const QString& loc, const QDate& date, double qty,
                   double factor, db::Currency cost, int action);
    TLine IssueLine(qint64 lot, const QDate& date, double qty, double factor, int num,
                    const QString& type, const QString& id);
    void MoveOnHand(const QString& item, const QString& loc, double baseQty, bool itemToo);
    bool UntouchedLot(qint64 lot) const;
    // Whether a live document other than `except` names the lot.
    bool HeldByLiveDocument(qint64 lot, qint64 except) const;
    void VoidIssueLines(const TDocument& doc, qint64 number);
    bool VoidWriteOff(qint64 number, const TDocument& doc);

    db::Connection& c_;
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
