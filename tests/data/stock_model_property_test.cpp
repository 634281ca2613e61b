// Random sequences of receipts, opening balances and issues from random
// lots, posted the way the documents post them, and of all seven stock
// documents (receipts, opening balances, issues, transfers, adjustments,
// write-offs, assemblies) and their voids through the stock document
// engine, some failing midway: the lots and the running totals must agree
// after every step, a failed save or refused void must leave the file
// exactly as it was, and a void right after its save must give back every
// total.

#include "data/lot_picks.h"
#include "data/posting.h"
#include "platform/db/connection.h"
#include "stock/engine/assembly.h"
#include "stock/engine/stock_out_documents.h"
#include "stock/engine/write_off.h"
#include "tests/data/stock_invariants.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <QFile>

using db::Currency;
using stock::StockDocumentKind;

namespace {

struct StockLine {
    int item;    // 0: NUT (base BOX, also in PC of 12), 1: BOLT (base PC)
    int loc;     // 0 or 1
    bool small;  // NUT counted in pieces
    int qty;     // 1..50
    int cents;   // unit cost
};

struct Pick {
    int lotIndex;   // among the open lots, modulo their number
    bool baseUnit;  // propose in the item's base unit instead of the lot's
    int percent;    // of the balance, 1..120 (over 100 is clamped)
};

struct Step {
    // 0 receipt, 1 opening balance, 2 issue, posted by hand; through the
    // engine: 3 receipt, 4 opening balance, 5 void of an engine document,
    // 6 issue, transfer or adjustment (by target), 7 write-off,
    // 8 assembly
    int kind;
    std::vector<StockLine> lines;
    std::vector<Pick> picks;
    int failAt;       // a line index at which the save fails, or -1
    int target;       // kind 5: which of the engine's documents, modulo their number
    bool voidAtOnce;  // kinds 3, 4: void the document right after saving it
};

const char* kItems[] = {"NUT", "BOLT"};
const char* kLocs[] = {"MAIN", "SHOP"};

QString templateFile() {
    static testsupport::TempDir dir;
    static const QString path = [] {
        const QString p = dir.file(QStringLiteral("template.zqv"));
        db::Connection c;
        testsupport::makeCompanyFile(p, c);
        testsupport::CompanyBuilder(c)
            .unit(QStringLiteral("BOX"))
            .unit(QStringLiteral("PC"))
            .conversion(QStringLiteral("BOX"), QStringLiteral("PC"), 12)
            .location(QStringLiteral("MAIN"), true)
            .location(QStringLiteral("SHOP"))
            // A location whose BOLT inventory row went missing: an engine
            // save of BOLT there fails inside its posting, midway.
            .location(QStringLiteral("ATTIC"))
            .item(QStringLiteral("NUT"), QStringLiteral("BOX"))
            .item(QStringLiteral("BOLT"), QStringLiteral("PC"))
            .item(QStringLiteral("KIT"), QStringLiteral("BOX"))
            .contact(QStringLiteral("V"), QStringLiteral("ACME"))
            .contact(QStringLiteral("C"), QStringLiteral("JOE"));
        c.exec(QStringLiteral("DELETE FROM Inventory WHERE LocID = 'ATTIC' AND ItemID = 'BOLT'"));
        c.exec(QStringLiteral("UPDATE Item SET BOMContainer = 1 WHERE ItemID = 'KIT'"));
        return p;
    }();
    return path;
}

// Every row of the tables a save touches, as text, to compare before and after.
QString snapshot(db::Connection& c) {
    QString all;
    for (const char* table : {"StockIn",          "StockOut",
                              "Inventory",        "Item",
                              "Contact",          "PriceSchedule",
                              "Receive",          "ReceiveDetail",
                              "OpeningBalance",   "OpeningBalanceDetail",
                              "Company",          "Issue",
                              "IssueDetail",      "Transfer",
                              "TransferDetail",   "Adjustment",
                              "AdjustmentDetail", "WriteOff",
                              "WriteOffDetail",   "BOM",
                              "BOMDetail"}) {
        db::Statement st(c, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        while (st.next()) {
            for (int i = 0; i < st.columnCount(); ++i) {
                all += st.value(i).toString() + QLatin1Char('|');
            }
            all += QLatin1Char('\n');
        }
    }
    return all;
}

struct InjectedFailure : std::runtime_error {
    InjectedFailure() : std::runtime_error("injected") {}
};

class Company {
  public:
    explicit Company(const QString& path) {
        c.open(path);
        picks.setConnection(&c);
        query.setConnection(&c);
        picks.attachQuantityPage(query);
        query.setSql(TLotPicks::baseSql() + QStringLiteral(" ORDER BY StockIn.AutoKey"));
        costPage.setConnection(&c);
        picks.attachWriteOffPage(costPage);
        costPage.setSql(TLotPicks::writeOffSql() + QStringLiteral(" ORDER BY StockIn.AutoKey"));
    }

    // Receipt (kind 0) or opening balance (kind 1).
    void stockIn(const Step& s) {
        db::TransactionGuard t(c);
        ++docNo;
        int num = 0;
        for (const StockLine& l : s.lines) {
            if (num == s.failAt) {
                throw InjectedFailure();
            }
            const bool pieces = l.item == 0 && l.small;
            const double factor = pieces ? 12 : 1;
            const QString uom = l.item == 0 ? (pieces ? "PC" : "BOX") : "PC";
            const Currency cost = Currency::fromRaw(l.cents * 100);
            const Currency value = cost.times(l.qty);
            const QDateTime date(QDate(2024, 1, 1).addDays(docNo), QTime());
            if (s.kind == 0) {
                PostReceiptTotals(c, kItems[l.item], kLocs[l.loc], "V", "ACME", l.qty, factor, cost,
                                  cost, value, date, true);
            }
            PostStockInLine(c, kItems[l.item], kLocs[l.loc], uom, "", "", "", l.qty, factor, value,
                            cost, docNo, ++num, 0, date, QDateTime(), false, false,
                            s.kind == 0 ? lot::kReceipt : lot::kOpening, 0);
        }
        if (s.kind == 0) {
            c.exec(QStringLiteral("INSERT INTO Receive (DocNo, Type, ID, TranDate) VALUES (?, 'V', "
                                  "'ACME', ?)"),
                   {docNo, QDate(2024, 1, 1).addDays(docNo)});
        }
        t.commit();
    }

    // An issue taking stock from chosen lots, as its offset page and save do.
    void issue(const Step& s) {
        query.close();
        query.open();
        if (query.isEmpty()) {
            return;
        }
        for (const Pick& p : s.picks) {
            query.moveTo(p.lotIndex % query.recordCount());
            query.edit();
            const QString itemBase =
                query.asString(QStringLiteral("ItemID")) == QLatin1String("NUT") ? "BOX" : "PC";
            query.setValue(QStringLiteral("ProposedUOM"),
                           p.baseUnit ? itemBase : query.asString(QStringLiteral("UOM")));
            query.edit();
            const double offered = query.asDouble(QStringLiteral("Balance")) /
                                   query.asDouble(QStringLiteral("ConvertedFactor"));
            query.setValue(QStringLiteral("Proposed"), offered * p.percent / 100.0);
        }
        if (query.state() != db::DataSetState::Browse) {
            query.post();
        }
        try {
            db::TransactionGuard t(c);
            ++docNo;
            int num = 0;
            query.forEachRow([&](const db::RowRef& row) {
                const double proposed = row.value(QStringLiteral("Proposed")).toDouble();
                if (!(proposed > 0)) {
                    return;
                }
                if (num == s.failAt) {
                    throw InjectedFailure();
                }
                const double converted = row.value(QStringLiteral("ConvertedFactor")).toDouble();
                const Currency cost =
                    row.value(QStringLiteral("New_Cost")).value<Currency>().times(converted);
                PostIssueLine(c, row.value(QStringLiteral("ItemID")).toString(),
                              row.value(QStringLiteral("LocID")).toString(),
                              row.value(QStringLiteral("ProposedUOM")).toString(), "", "", "C",
                              "JOE", proposed,
                              row.value(QStringLiteral("ProposedFactor")).toDouble(), cost,
                              cost.times(proposed), docNo, ++num,
                              QDateTime(QDate(2024, 6, 1), QTime()), QDateTime(), false);
            });
            WritePickedLots(c, PickedLots(query), LotTake::Issue);
            if (s.failAt >= num && s.failAt >= 0) {
                throw InjectedFailure();  // fails after every write, before the commit
            }
            t.commit();
        } catch (...) {
            query.cancelBatch();
            throw;
        }
    }

    // Receipt (kind 3) or opening balance (kind 4) through the engine. A
    // failing step puts a BOLT line at the attic, where its posting fails.
    // Returns false when the save failed.
    bool engineSave(const Step& s) {
        stock::StockDocumentHeader h;
        h.Type = QStringLiteral("V");
        h.ID = QStringLiteral("ACME");
        h.TranDate = QDate(2024, 2, 1).addDays(int(engineDocs.size()));
        h.DocNo = c.scalar(QStringLiteral("SELECT RecDocNo FROM Company")).toLongLong();
        std::vector<stock::StockDocumentLine> lines;
        for (std::size_t i = 0; i < s.lines.size(); ++i) {
            const StockLine& l = s.lines[i];
            const bool fails = int(i) == s.failAt;
            const bool pieces = l.item == 0 && l.small && !fails;
            stock::StockDocumentLine line;
            line.ItemID = fails ? QStringLiteral("BOLT") : QLatin1String(kItems[l.item]);
            line.LocID = fails ? QStringLiteral("ATTIC") : QLatin1String(kLocs[l.loc]);
            line.UOM = l.item == 0 && !fails ? (pieces ? "PC" : "BOX") : "PC";
            line.Factor = pieces ? 12 : 1;
            line.Qty = l.qty;
            line.UCost = Currency::fromRaw(l.cents * 100);
            line.Original_Cost = line.UCost;
            line.ExtCost = line.UCost.times(l.qty);
            lines.push_back(line);
        }
        const auto kind = s.kind == 3 ? stock::StockDocumentKind::Receive
                                      : stock::StockDocumentKind::OpeningBalance;
        const auto r = stock::SaveStockDocument(engine, kind, h, lines);
        if (r.ok) {
            engineDocs.push_back({kind, r.DocNo, QString()});
        }
        return r.ok;
    }

    // Issue, transfer or adjustment (kind 6), write-off (7) or assembly
    // (8) of lots picked on their offset page, through the engine. A
    // failing step has another workstation halve a picked lot's balance
    // first, so the save fails midway, at the lot's write; the balance is
    // put back after. Returns false when the save failed.
    bool engineTake(const Step& s) {
        std::vector<stock::StockDocumentLine> lines =
            s.kind == 7 ? writeOffLines(s) : pickedLines(s);
        if (s.kind == 8) {
            std::erase_if(lines, [](const auto& l) { return l.ItemID == QLatin1String("KIT"); });
        }
        const StockDocumentKind takers[] = {StockDocumentKind::Issue, StockDocumentKind::Transfer,
                                            StockDocumentKind::Adjustment};
        const StockDocumentKind kind = s.kind == 7   ? StockDocumentKind::WriteOff
                                       : s.kind == 8 ? StockDocumentKind::Assembly
                                                     : takers[s.target % 3];
        stock::StockDocumentHeader h;
        h.TranDate = QDate(2024, 7, 1);
        if (kind == StockDocumentKind::Transfer && !lines.empty()) {
            // One location's lots only.
            h.LocFrom = lines.front().LocID;
            std::erase_if(lines, [&](const auto& l) { return l.LocID != h.LocFrom; });
            h.LocTo = h.LocFrom == QLatin1String("MAIN") ? QStringLiteral("SHOP")
                                                         : QStringLiteral("MAIN");
            h.DocNo = c.scalar(QStringLiteral("SELECT TrnDocNo FROM Company")).toLongLong();
        } else if (kind == StockDocumentKind::Issue) {
            h.Type = QStringLiteral("C");
            h.ID = QStringLiteral("JOE");
            h.DocNo = c.scalar(QStringLiteral("SELECT IssDocNo FROM Company")).toLongLong();
        }
        if (lines.empty()) {
            return s.failAt < 0;  // nothing to save: as good as a save that did nothing
        }
        const bool spoil = s.failAt >= 0;
        const qint64 spoiled = lines.front().StockInKey;
        if (spoil) {
            c.exec(QStringLiteral("UPDATE StockIn SET Balance = Balance / 2 WHERE AutoKey = ?"),
                   {spoiled});
        }
        bool ok = false;
        if (kind == StockDocumentKind::Assembly) {
            stock::AssemblyHeader a;
            a.BOMID = QStringLiteral("B%1").arg(++bomNo);
            a.ItemID = QStringLiteral("KIT");
            a.UOM = s.voidAtOnce ? QStringLiteral("PC") : QStringLiteral("BOX");
            a.LocID = QLatin1String(kLocs[s.target % 2]);
            a.Date = h.TranDate;
            a.LabourCost = Currency::fromRaw(s.target * 100);
            ok = stock::SaveAssembly(engine, a, lines).ok;
            if (ok) {
                engineDocs.push_back({kind, 0, a.BOMID});
            }
        } else {
            const auto r = stock::SaveStockDocument(engine, kind, h, lines);
            ok = r.ok;
            if (ok) {
                engineDocs.push_back({kind, r.DocNo, QString()});
            }
        }
        if (spoil) {
            c.exec(QStringLiteral("UPDATE StockIn SET Balance = Balance * 2 WHERE AutoKey = ?"),
                   {spoiled});
        }
        return ok;
    }

    // The quantity page's picks, confirmed; the page is left unchanged.
    std::vector<stock::StockDocumentLine> pickedLines(const Step& s) {
        query.close();
        query.open();
        if (query.isEmpty()) {
            return {};
        }
        for (const Pick& p : s.picks) {
            query.moveTo(p.lotIndex % query.recordCount());
            query.edit();
            const QString itemBase =
                query.asString(QStringLiteral("ItemID")) == QLatin1String("BOLT") ? "PC" : "BOX";
            query.setValue(QStringLiteral("ProposedUOM"),
                           p.baseUnit ? itemBase : query.asString(QStringLiteral("UOM")));
            query.edit();
            const double offered = query.asDouble(QStringLiteral("Balance")) /
                                   query.asDouble(QStringLiteral("ConvertedFactor"));
            query.setValue(QStringLiteral("Proposed"), offered * std::min(p.percent, 100) / 100.0);
        }
        std::vector<stock::StockDocumentLine> lines = stock::ConfirmPicks(query);
        query.cancelBatch();
        query.close();
        return lines;
    }

    // The write-off page's new costs (a share of each lot's cost), confirmed.
    std::vector<stock::StockDocumentLine> writeOffLines(const Step& s) {
        costPage.close();
        costPage.open();
        if (costPage.isEmpty()) {
            return {};
        }
        for (const Pick& p : s.picks) {
            costPage.moveTo(p.lotIndex % costPage.recordCount());
            costPage.edit();
            const Currency cost = costPage.asCurrency(QStringLiteral("New_Cost"));
            costPage.setValue(QStringLiteral("ProposedCost"),
                              QVariant::fromValue(cost.times((p.percent % 101) / 100.0)));
            if (costPage.state() != db::DataSetState::Browse) {
                costPage.post();
            }
        }
        std::vector<stock::StockDocumentLine> lines = stock::ConfirmWriteOffPicks(costPage);
        costPage.cancelBatch();
        costPage.close();
        return lines;
    }

    // Voids one of the engine's documents; false when refused (a later
    // document took from its lots, or it is voided already).
    bool engineVoid(std::size_t index) {
        const EngineDoc& d = engineDocs.at(index);
        return d.kind == StockDocumentKind::Assembly
                   ? stock::VoidAssembly(engine, d.bom).ok
                   : stock::VoidStockDocument(engine, d.kind, d.docNo).ok;
    }

    // The running totals a stock-in document moves, and the lots.
    std::vector<double> totals() {
        std::vector<double> all;
        for (const char* sql :
             {"SELECT OnHand, PtdRecQ, PtdRecV, OpenBal, OpenCost FROM Inventory ORDER BY rowid",
              "SELECT BalQty, OpenBal, OpenCost FROM Item ORDER BY rowid",
              "SELECT PtdRecV FROM Contact ORDER BY rowid",
              "SELECT AutoKey, Balance, Qty, New_Cost FROM StockIn ORDER BY AutoKey"}) {
            db::Statement st(c, QLatin1String(sql));
            while (st.next()) {
                for (int i = 0; i < st.columnCount(); ++i) {
                    all.push_back(st.value(i).toDouble());
                }
            }
            all.push_back(-1);  // keeps the tables apart
        }
        return all;
    }

    void checkInvariants() {
        QStringList faults = stocktest::lotFaults(c);
        faults << stocktest::writeOffFaults(c) << stocktest::assemblyFaults(c);
        RC_LOG() << faults.join(QLatin1Char('\n')).toStdString();
        RC_ASSERT(faults.isEmpty());
    }

    db::Connection c;
    TLotPicks picks;
    db::DataSet query{QStringLiteral("queStockIn")};
    db::DataSet costPage{QStringLiteral("queWOStockIn")};
    // The hand-posted documents number far above the engine's receipts,
    // which share their header table and lot numbers.
    qint64 docNo = 100000;
    stock::StockDocumentContext engine = [this] {
        stock::StockDocumentContext ctx;
        ctx.company = &c;
        ctx.UserID = QStringLiteral("PROP");
        ctx.preferences.Rec_HisPrice = true;
        return ctx;
    }();
    struct EngineDoc {
        StockDocumentKind kind;
        qint64 docNo;
        QString bom;
    };
    std::vector<EngineDoc> engineDocs;
    int bomNo = 0;
};

bool agree(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!stocktest::near(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

rc::Gen<StockLine> genLine() {
    return rc::gen::build<StockLine>(rc::gen::set(&StockLine::item, rc::gen::inRange(0, 2)),
                                     rc::gen::set(&StockLine::loc, rc::gen::inRange(0, 2)),
                                     rc::gen::set(&StockLine::small, rc::gen::arbitrary<bool>()),
                                     rc::gen::set(&StockLine::qty, rc::gen::inRange(1, 51)),
                                     rc::gen::set(&StockLine::cents, rc::gen::inRange(1, 10000)));
}

rc::Gen<Pick> genPick() {
    return rc::gen::build<Pick>(rc::gen::set(&Pick::lotIndex, rc::gen::inRange(0, 100)),
                                rc::gen::set(&Pick::baseUnit, rc::gen::arbitrary<bool>()),
                                rc::gen::set(&Pick::percent, rc::gen::inRange(1, 121)));
}

rc::Gen<Step> genStep() {
    return rc::gen::build<Step>(
        rc::gen::set(&Step::kind, rc::gen::inRange(0, 9)),
        rc::gen::set(&Step::lines, rc::gen::container<std::vector<StockLine>>(
                                       *rc::gen::inRange(1, 4), genLine())),
        rc::gen::set(&Step::picks,
                     rc::gen::container<std::vector<Pick>>(*rc::gen::inRange(1, 4), genPick())),
        rc::gen::set(&Step::failAt, rc::gen::weightedOneOf<int>(
                                        {{4, rc::gen::just(-1)}, {1, rc::gen::inRange(0, 4)}})),
        rc::gen::set(&Step::target, rc::gen::inRange(0, 100)),
        rc::gen::set(&Step::voidAtOnce, rc::gen::arbitrary<bool>()));
}

}  // namespace

RC_GTEST_PROP(StockModel, LotsAndTotalsAgreeAfterEveryDocument, ()) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("c.zqv"));
    RC_ASSERT(QFile::copy(templateFile(), path));
    Company company(path);
    const auto steps = *rc::gen::container<std::vector<Step>>(*rc::gen::inRange(1, 12), genStep());
    for (const Step& s : steps) {
        const QString before = snapshot(company.c);
        bool failed = false;
        if (s.kind == 3 || s.kind == 4) {
            const std::vector<double> totalsBefore = company.totals();
            failed = !company.engineSave(s);
            RC_ASSERT(failed == (s.failAt >= 0 && s.failAt < int(s.lines.size())));
            if (!failed && s.voidAtOnce) {
                company.checkInvariants();
                RC_ASSERT(company.engineVoid(company.engineDocs.size() - 1));
                // Lot keys are not reused, so the lots are compared by
                // what is left: the same rows as before the save.
                RC_ASSERT(agree(company.totals(), totalsBefore));
            }
        } else if (s.kind >= 6) {
            failed = !company.engineTake(s);
            RC_ASSERT(failed == (s.failAt >= 0));
        } else if (s.kind == 5) {
            if (!company.engineDocs.empty()) {
                failed = !company.engineVoid(std::size_t(s.target) % company.engineDocs.size());
            }
        } else {
            try {
                if (s.kind == 2) {
                    company.issue(s);
                } else {
                    company.stockIn(s);
                }
            } catch (const InjectedFailure&) {
                failed = true;
            }
        }
        RC_ASSERT(!company.c.inTransaction());
        if (failed) {
            RC_ASSERT(snapshot(company.c) == before);
        }
        company.checkInvariants();
    }
}
