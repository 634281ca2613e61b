// Random sequences of receipts and of trade documents of every kind saved
// and voided through the engines: typed, taken from random lots with a
// generated Issue, or received with a generated Receive; some saves fail
// midway (a line whose inventory row is missing, a lot changed since its
// page was read). After every step the lots agree with the totals, the
// period totals of every trade kind agree with its live lines, a failed
// save leaves the file as it was, and a void right after its save gives
// back every period total.

#include "tests/data/stock_invariants.h"
#include "tests/stock/engine/stock_engine_test_support.h"
#include "tests/trade/engine/trade_invariants.h"
#include "trade/engine/trade_document_engine.h"

#include "data/document_numbering.h"
#include "data/lot_picks.h"
#include "platform/db/dataset.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <QFile>

using db::Currency;

namespace {

using K = TradeDocumentKind;

const char* kItems[] = {"NUT", "BOLT"};
const char* kLocs[] = {"MAIN", "SHOP"};

struct Step {
    // 0 receipt; 1 trade document taken from lots (an issuing kind, Issue
    // generated); 2 trade document received (purchase order or credit note,
    // Receive generated); 3 typed trade document, nothing generated; 4 void
    // of a saved trade document.
    int kind;
    int tradeKind;    // 0..7, TradeDocumentKind
    int item, loc;    // typed and received lines
    int qty;          // 1..20
    int cents;        // price
    int lotIndex;     // kind 1: among the open lots, modulo their number
    int percent;      // kind 1: of the lot's balance, 1..120 (clamped)
    bool history;     // the kind keeps its price history
    bool fail;        // the save fails midway
    bool voidAtOnce;  // void it right after the save
    int target;       // kind 4: which saved document, modulo their number
};

QString templateFile() {
    static testsupport::TempDir dir;
    static const QString path = [] {
        const QString p = dir.file(QStringLiteral("template.zqv"));
        db::Connection c;
        testsupport::makeCompanyFile(p, c);
        stocktest::buildCompany(c);
        // BOLT has no inventory row at the attic: a line of it there fails
        // its save inside the line routine.
        testsupport::CompanyBuilder(c).location(QStringLiteral("ATTIC"));
        c.exec(QStringLiteral("DELETE FROM Inventory WHERE LocID = 'ATTIC' AND ItemID = 'BOLT'"));
        c.exec(QStringLiteral("UPDATE Item SET UPrice = 3, UCost = 2"));
        return p;
    }();
    return path;
}

// Every row of every table a save or void touches, as text.
QString snapshot(db::Connection& c) {
    QString all;
    QStringList tables{"StockIn", "StockOut",      "Inventory", "Item",
                       "Contact", "PriceSchedule", "Receive",   "ReceiveDetail",
                       "Issue",   "IssueDetail",   "Company"};
    for (const TradeDocumentKindInfo& k : TradeKinds()) {
        tables << QLatin1String(k.headerTable) << QLatin1String(k.detailTable);
    }
    for (const QString& table : tables) {
        db::Statement st(
            c, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::quoteIdentifier(table)));
        while (st.next()) {
            for (int i = 0; i < st.columnCount(); ++i) {
                all += st.value(i).toString() + QLatin1Char('|');
            }
            all += QLatin1Char('\n');
        }
    }
    return all;
}

// The period columns of every kind, to compare before a save and after its void.
QString periodTotals(db::Connection& c) {
    QString all;
    for (const TradeDocumentKindInfo& k : TradeKinds()) {
        for (const QString& sql :
             {QStringLiteral("SELECT %1, %2 FROM Inventory ORDER BY rowid")
                  .arg(QLatin1String(k.periodQtyColumn), QLatin1String(k.periodValueColumn)),
              QStringLiteral("SELECT %1 FROM Contact ORDER BY rowid")
                  .arg(QLatin1String(k.periodValueColumn))}) {
            db::Statement st(c, sql);
            while (st.next()) {
                for (int i = 0; i < st.columnCount(); ++i) {
                    all += QString::number(st.value(i).toDouble(), 'g', 12) + QLatin1Char('|');
                }
            }
        }
    }
    return all;
}

class Company {
  public:
    explicit Company(const QString& path) {
        c.open(path);
        ctx.company = &c;
        ctx.UserID = QStringLiteral("ADMIN");
        ctx.now = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
        handlers.setConnection(&c);
        page.setConnection(&c);
        handlers.attachQuantityPage(page);
        page.setSql(TLotPicks::baseSql() + QStringLiteral(" ORDER BY StockIn.AutoKey"));
    }

    void receive(const Step& s) {
        stock::StockDocumentHeader h;
        h.DocNo = NewDocumentCounter(c, kReceiveNumbering);
        h.Type = QStringLiteral("V");
        h.ID = QStringLiteral("ACME");
        h.TranDate = QDate(2024, 1, 1);
        stock::StockDocumentLine l;
        l.ItemID = QLatin1String(kItems[s.item]);
        l.LocID = QLatin1String(kLocs[s.loc]);
        l.UOM = s.item == 0 ? QStringLiteral("BOX") : QStringLiteral("PC");
        l.Qty = s.qty;
        l.UCost = Currency::fromRaw(s.cents * 100);
        l.ExtCost = l.UCost.times(s.qty);
        auto r = stock::SaveStockDocument(ctx.stock(), stock::StockDocumentKind::Receive, h, {l});
        RC_ASSERT(r.ok);
    }

    // Returns whether a document was saved.
    bool trade(const Step& s) {
        K kind = K(s.tradeKind % 8);
        QString type = kind == K::PurchaseOrder ? QStringLiteral("V") : QStringLiteral("C");
        std::vector<trade::TradeDocumentLine> lines;
        ctx.preferences = {};
        ctx.preferences.HisPrice[std::size_t(kind)] =
            s.history && TradeKind(kind).historyPreference;
        if (s.kind == 1) {
            if (kind == K::PurchaseOrder) {
                kind = K::Invoice;
                type = QStringLiteral("C");
            }
            ctx.preferences.Issue[std::size_t(kind)] = true;
            page.close();
            page.open();
            if (page.isEmpty()) {
                return false;
            }
            page.moveTo(s.lotIndex % page.recordCount());
            page.edit();
            page.setValue(QStringLiteral("Proposed"),
                          page.asDouble(QStringLiteral("Balance")) * s.percent / 100.0);
            page.post();
            lines =
                trade::ConfirmTradePicks(
                    page, c,
                    trade::TradePricing::For(TradeKind(kind), 0, type, QStringLiteral("JOE")), {})
                    .lines;
            if (lines.empty()) {
                return false;
            }
            if (s.fail) {
                lines[0].Balance += 1;  // read before another workstation took from it
            }
        } else {
            if (s.kind == 2) {
                kind = s.tradeKind % 2 ? K::PurchaseOrder : K::CreditNote;
                type = QStringLiteral("V");
                ctx.preferences.Receive[std::size_t(kind)] = true;
                ctx.preferences.Rec_HisPrice = s.history;
            }
            trade::TradeDocumentLine l;
            l.ItemID = QLatin1String(kItems[s.item]);
            l.LocID = QLatin1String(kLocs[s.loc]);
            l.UOM = s.item == 0 ? QStringLiteral("BOX") : QStringLiteral("PC");
            l.Qty = s.qty;
            l.UPrice = Currency::fromRaw(s.cents * 100);
            l.Original_Price = l.UPrice;
            l.ExtPrice = l.UPrice.times(s.qty);
            lines.push_back(l);
            if (s.fail) {
                l.ItemID = QStringLiteral("BOLT");
                l.LocID = QStringLiteral("ATTIC");
                lines.push_back(l);
            }
        }
        const TradeDocumentKindInfo& k = TradeKind(kind);
        trade::TradeDocumentHeader h;
        h.DocNo = NewDocumentCounter(c, {k.counterColumn, k.headerTable, k.kindNoun});
        h.Type = type;
        h.ID = type == QLatin1String("V") ? QStringLiteral("ACME") : QStringLiteral("JOE");
        h.TranDate = QDate(2024, 2, 1);
        const QString before = snapshot(c);
        const QString totals = periodTotals(c);
        auto r = trade::SaveDocument(ctx, kind, h, lines);
        if (s.fail) {
            RC_ASSERT(!r.ok);
            RC_ASSERT(snapshot(c) == before);
            return false;
        }
        RC_ASSERT(r.ok);
        if (s.voidAtOnce) {
            RC_ASSERT(trade::VoidDocument(ctx, kind, r.DocNo).ok);
            RC_ASSERT(periodTotals(c) == totals);
        } else {
            saved.push_back({kind, r.DocNo});
        }
        return true;
    }

    void voidOne(const Step& s) {
        if (saved.empty()) {
            return;
        }
        const std::size_t at = std::size_t(s.target) % saved.size();
        const auto [kind, docNo] = saved[at];
        saved.erase(saved.begin() + std::ptrdiff_t(at));
        ctx.preferences = {};
        ctx.preferences.HisPrice[std::size_t(kind)] =
            s.history && TradeKind(kind).historyPreference;
        RC_ASSERT(trade::VoidDocument(ctx, kind, docNo).ok);
    }

    db::Connection c;
    trade::TradeDocumentContext ctx;
    TLotPicks handlers;
    db::DataSet page{QStringLiteral("queStockIn")};
    std::vector<std::pair<K, qint64>> saved;
};

rc::Gen<Step> genStep() {
    return rc::gen::build<Step>(
        rc::gen::set(&Step::kind,
                     rc::gen::weightedElement<int>({{3, 0}, {4, 1}, {2, 2}, {2, 3}, {2, 4}})),
        rc::gen::set(&Step::tradeKind, rc::gen::inRange(0, 8)),
        rc::gen::set(&Step::item, rc::gen::inRange(0, 2)),
        rc::gen::set(&Step::loc, rc::gen::inRange(0, 2)),
        rc::gen::set(&Step::qty, rc::gen::inRange(1, 21)),
        rc::gen::set(&Step::cents, rc::gen::inRange(0, 1000)),
        rc::gen::set(&Step::lotIndex, rc::gen::inRange(0, 100)),
        rc::gen::set(&Step::percent, rc::gen::inRange(1, 121)),
        rc::gen::set(&Step::history, rc::gen::arbitrary<bool>()),
        rc::gen::set(&Step::fail, rc::gen::weightedElement<bool>({{5, false}, {1, true}})),
        rc::gen::set(&Step::voidAtOnce, rc::gen::weightedElement<bool>({{4, false}, {1, true}})),
        rc::gen::set(&Step::target, rc::gen::inRange(0, 100)));
}

RC_GTEST_PROP(TradeModel, TotalsAgreeWithLotsAndLinesAfterEverySaveAndVoid, ()) {
    const auto steps = *rc::gen::container<std::vector<Step>>(*rc::gen::inRange(1, 9), genStep());
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("c.zqv"));
    RC_ASSERT(QFile::copy(templateFile(), path));
    Company company(path);
    for (const Step& s : steps) {
        switch (s.kind) {
            case 0:
                company.receive(s);
                break;
            case 4:
                company.voidOne(s);
                break;
            default:
                company.trade(s);
                break;
        }
        const QStringList faults = stocktest::lotFaults(company.c) +
                                   stocktest::documentLineFaults(company.c) +
                                   tradetest::tradeLineFaults(company.c);
        if (!faults.isEmpty()) {
            RC_FAIL(faults.join(QLatin1Char('\n')).toStdString());
        }
    }
}

}  // namespace
