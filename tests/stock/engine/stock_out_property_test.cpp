// A random walk over the seven stock documents through the stock
// document engine: receipts, opening balances, issues, transfers,
// adjustments, write-offs and assemblies, their voids (some refused
// midway) and saves that another workstation spoils. After every step the
// file holds together.

#include "tests/data/stock_invariants.h"
#include "tests/stock/engine/write_off_assembly_test_support.h"

#include <random>

using stock::StockDocumentKind;
using namespace stocktest;

namespace {

// Adds to the lot document fixture the checks that the walk runs on the whole file, and the
// lookups it uses to choose its next lot.
class StockOutModel : public LotDocumentTest {
  protected:
    // The lots against the running totals and the live lines that made
    // them; the stock-out rows against the live issue lines, exactly; the
    // write-off chains and the assemblies' documents.
    QStringList faults() {
        // Starts from the base fixture's faults and appends to them, so an empty list means that
        // both sets of checks passed.
        QStringList f = LotDocumentTest::faults();
        f << writeOffFaults(c) << assemblyFaults(c);
        // These pieces begin at FROM and are set into subqueries through %1. The aliases d and h
        // must stay as they are, since the conditions added after them refer to both.
        const QString issues = QStringLiteral(
            "FROM IssueDetail d JOIN Issue h ON h.DocNo = d.DocNo WHERE h.Voided = 0");
        const QString adjustments = QStringLiteral(
            "FROM AdjustmentDetail d JOIN Adjustment h ON h.AdjustID = d.AdjustID WHERE h.Voided "
            "= 0");
        const QString transfers = QStringLiteral(
            "FROM TransferDetail d JOIN Transfer h ON h.DocNo = d.DocNo WHERE h.Voided = 0");
        // Qty / Factor turns each line into base units, so 18 pieces at 12 to the box count as
        // 1.5. SQLite's total() gives 0 rather than NULL when no live line matches, so untouched
        // items compare as 0.
        compare(c, "adjusted quantity",
                QStringLiteral("SELECT i.LocID, i.ItemID, i.PtdAdjQ, (SELECT total(d.Qty / "
                               "d.Factor) %1 AND d.LocID = i.LocID AND d.ItemID = i.ItemID) FROM "
                               "Inventory i")
                    .arg(adjustments),
                &f);
        // The location of a transfer is read from its header: LocFrom here, and LocTo for the
        // quantity transferred in.
        compare(c, "transferred out",
                QStringLiteral("SELECT i.LocID, i.ItemID, i.PtdTrnOQ, (SELECT total(d.Qty / "
                               "d.Factor) %1 AND h.LocFrom = i.LocID AND d.ItemID = i.ItemID) "
                               "FROM Inventory i")
                    .arg(transfers),
                &f);
        compare(c, "transferred in",
                QStringLiteral("SELECT i.LocID, i.ItemID, i.PtdTrnIQ, (SELECT total(d.Qty / "
                               "d.Factor) %1 AND h.LocTo = i.LocID AND d.ItemID = i.ItemID) FROM "
                               "Inventory i")
                    .arg(transfers),
                &f);
        // The first figure counts all stock-out rows, the second the live issue lines that have a
        // matching row. A row left behind by a voided issue, or written by another kind of
        // document, makes the first the larger.
        compare(c, "stock-out rows",
                QStringLiteral("SELECT 'all', (SELECT count(*) FROM StockOut), (SELECT count(*) "
                               "%1 AND EXISTS (SELECT 1 FROM StockOut o WHERE o.Type = 'I' AND "
                               "o.DocNo = d.DocNo AND o.Num = d.Num AND o.ItemID = d.ItemID AND "
                               "o.LocID = d.LocID AND o.Qty = d.Qty))")
                    .arg(issues),
                &f);
        // Quantities converted by twelfths can leave a tiny remainder where a lot should be empty.
        // Such a lot would still pass as open in openLots, which asks only for a balance above 0.
        none(c, "lots with rounding dust",
             QStringLiteral("SELECT count(*) FROM StockIn WHERE Balance > 0 AND Balance < 1e-9"),
             &f);
        return f;
    }

    // Adds up all locations, so a transfer between two of them must leave the figure as it was.
    double onHandOf(const QString& item) {
        return value("SELECT total(OnHand) FROM Inventory WHERE ItemID = ?", {item});
    }

    // A copy of the lot's row as it was when read; later saves do not change it, so each step
    // reads the lots again.
    struct Lot {
        qint64 key;
        QString item, loc;
        double balance, cost;
    };
    // The condition is SQL text placed in the WHERE clause; the default 1 is true for every row.
    // Ordering by key keeps the list in a fixed order, so the same random number picks the same
    // lot.
    std::vector<Lot> openLots(const char* condition = "1") {
        db::Statement st(c, QStringLiteral("SELECT AutoKey, ItemID, LocID, Balance, New_Cost FROM "
                                           "StockIn WHERE Balance > 0 AND %1 ORDER BY AutoKey")
                                .arg(QLatin1String(condition)));
        std::vector<Lot> open;
        while (st.next()) {
            open.push_back({st.value(0).toLongLong(), st.value(1).toString(),
                            st.value(2).toString(), st.value(3).toDouble(),
                            st.value(4).toDouble()});
        }
        return open;
    }
};

// What a later void needs to find the document: its number, or for an assembly its BOMID, with doc
// left at 0.
struct Live {
    StockDocumentKind kind;
    qint64 doc;
    QString bom;
};

// Random documents from random lots in random units, voids of random
// documents (some refused), and saves that another workstation spoils:
// after every step the file holds together, and what failed left it as it
// was.
TEST_F(StockOutModel, RandomDocumentsOfEveryKindAndTheirVoidsKeepTheFileWhole) {
    // The seed is fixed, so a failing step comes back when the same build is run again.
    std::mt19937 rng(20240302);
    // Gives 0 to n - 1. n must be above 0, which is why the lists are tested for being empty
    // before an element is drawn.
    const auto below = [&rng](int n) { return int(rng() % unsigned(n)); };
    const StockDocumentKind takers[] = {StockDocumentKind::Issue, StockDocumentKind::Transfer,
                                        StockDocumentKind::Adjustment};
    std::vector<Live> live;
    // A second connection to the same file plays the other workstation; its changes reach the file
    // without passing through the engine.
    db::Connection other;
    other.open(c.path());
    // The unit of a pick: items kept in boxes are picked in boxes or pieces.
    const auto unitOf = [&](const QString& item) {
        return item != QLatin1String("BOLT") && below(2) ? "BOX" : "PC";
    };
    // Another workstation halves the lot's balance, the save runs and must
    // fail whole, and the balance comes back.
    const auto spoiledSave = [&](qint64 lot, const std::string& at, const auto& save) {
        other.exec(QStringLiteral("UPDATE StockIn SET Balance = Balance / 2 WHERE AutoKey = ?"),
                   {lot});
        // Taken after the halving, so the other workstation's change is part of the expected state
        // and only the failed save's own traces would show.
        const QString before = everything();
        auto r = save();
        EXPECT_FALSE(r.ok) << at;
        EXPECT_EQ(everything(), before) << at;
        // Halving and doubling are exact in binary floating point: 5 becomes 2.5 and then 5 again,
        // so later checks see the lot as it was.
        other.exec(QStringLiteral("UPDATE StockIn SET Balance = Balance * 2 WHERE AutoKey = ?"),
                   {lot});
    };
    const auto voidOfLive = [&](const Live& doc) {
        return doc.kind == StockDocumentKind::Assembly ? stock::VoidAssembly(ctx, doc.bom)
                                                       : voidOf(doc.kind, doc.doc);
    };
    // Keeps a saved document; now and then voids it at once, which nothing
    // can have stood in the way of yet.
    const auto keep = [&](const Live& doc, const std::string& at) {
        // One document in five is voided here and never enters live; the others wait there for a
        // random void.
        if (below(5) == 0) {
            auto r = voidOfLive(doc);
            EXPECT_TRUE(r.ok) << at << " " << boxesOf(r).join('|').toStdString();
            return;
        }
        live.push_back(doc);
    };
    int bomNo = 0;

    for (int step = 0; step < 240; ++step) {
        const std::string at = "step " + std::to_string(step);
        // Of 14 values, 3 bring stock in, 5 take it out or move it, 2 write it off, 2 assemble and
        // 2 void. Stock has to come in before the others find a lot, and a void with nothing live
        // leaves only the check at the end of the step.
        const int action = below(14);
        if (action < 3) {
            const bool nut = below(2) == 0;
            // Only NUT, kept in boxes, can come in by the piece, with factor 12. BOLT is kept in
            // pieces, so its lines are in PC with factor 1.
            const bool pieces = nut && below(2) == 0;
            const StockDocumentKind kind =
                below(4) ? StockDocumentKind::Receive : StockDocumentKind::OpeningBalance;
            const qint64 doc =
                stockIn({line(nut ? "NUT" : "BOLT", below(2) ? "MAIN" : "SHOP", 1 + below(20),
                              "1.25", pieces || !nut ? "PC" : "BOX", pieces ? 12 : 1)},
                        kind);
            keep({kind, doc, QString()}, at);
        } else if (action < 8) {
            const std::vector<Lot> open = openLots();
            if (open.empty()) {
                continue;
            }
            const Lot& lot = open[std::size_t(below(int(open.size())))];
            const std::vector<stock::StockDocumentLine> lines =
                pick({{lot.key, 1.0 + below(14), unitOf(lot.item)}});
            const StockDocumentKind kind = takers[below(3)];
            // A transfer has to leave from where the lot lies, so the lot's own location is the
            // source and the other one the target.
            const char* from = lot.loc == QLatin1String("MAIN") ? "MAIN" : "SHOP";
            const char* to = lot.loc == QLatin1String("MAIN") ? "SHOP" : "MAIN";
            const double total = onHandOf(lot.item);
            if (below(6) == 0) {
                spoiledSave(lot.key, at, [&] { return save(kind, lines, from, to); });
                continue;
            }
            keep({kind, saved(kind, lines, from, to), QString()}, at);
            if (kind == StockDocumentKind::Transfer) {
                // Holds whether keep left the transfer standing or voided it at once, as both
                // leave the sum over the locations alone. The tolerance allows for rounding in the
                // unit conversion.
                EXPECT_NEAR(onHandOf(lot.item), total, 1e-9) << at;
            }
        } else if (action < 10) {
            // The new cost drawn below has to be lower than the current one, so a lot already at 0
            // is of no use.
            const std::vector<Lot> open = openLots("New_Cost > 0");
            if (open.empty()) {
                continue;
            }
            std::vector<CostPick> picks;
            std::vector<std::string> costs;
            for (int n = 1 + below(2); n > 0; --n) {
                const Lot& lot = open[std::size_t(below(int(open.size())))];
                // A new cost below the current one, or All.
                const double cost = below(5) ? std::floor(lot.cost * below(90)) / 100 : -1;
                // For a lot at 1.25, a draw of 40 gives floor(50) / 100 = 0.50, and the highest
                // draw, 89, gives 1.11, still below 1.25. The marker -1 stands for All.
                costs.push_back(cost < 0 ? std::string()
                                         : QString::number(cost, 'f', 2).toStdString());
                picks.push_back({lot.key, nullptr});
            }
            // The pointers are set only once costs has stopped growing. A push_back may move the
            // strings, and a short string can keep its characters inside itself, so a pointer
            // taken earlier could dangle. costs must also outlive the call that reads the picks.
            for (std::size_t i = 0; i < picks.size(); ++i) {
                picks[i].cost = costs[i].c_str();
            }
            const std::vector<stock::StockDocumentLine> lines = writeOffPicks(picks);
            // The picks can come back without a line, and lines[0] below needs one.
            if (lines.empty()) {
                continue;
            }
            if (below(6) == 0) {
                // The key comes from the line itself, so the lot that is spoiled is one the save
                // really uses.
                spoiledSave(lines[0].StockInKey, at, [&] { return writeOff(lines); });
                continue;
            }
            auto r = writeOff(lines);
            ASSERT_TRUE(r.ok) << at << " " << boxesOf(r).join('|').toStdString();
            keep({StockDocumentKind::WriteOff, r.DocNo, QString()}, at);
        } else if (action < 12) {
            // Lots of KIT are kept out of the parts, so no assembly here is built from kits.
            const std::vector<Lot> open = openLots("ItemID <> 'KIT'");
            if (open.empty()) {
                continue;
            }
            // One or two picks of 1 to 6 units each; both may fall on the same lot.
            std::vector<Pick> picks;
            for (int n = 1 + below(2); n > 0; --n) {
                const Lot& lot = open[std::size_t(below(int(open.size())))];
                picks.push_back({lot.key, 1.0 + below(6), unitOf(lot.item)});
            }
            const std::vector<stock::StockDocumentLine> lines = pick(picks);
            stock::AssemblyHeader h = kit("", below(3) ? "BOX" : "PC");
            h.LocID = below(2) ? QStringLiteral("MAIN") : QStringLiteral("SHOP");
            h.LabourCost = db::Currency::fromRaw(below(50000));
            h.OtherCost = db::Currency::fromRaw(below(20000));
            if (below(8) == 0 && bomNo > 0) {
                // An ID already used, in other letters.
                h.BOMID = QStringLiteral("kit-%1").arg(1 + below(bomNo));
                const QString before = everything();
                auto r = assemble(h, lines);
                EXPECT_EQ(boxesOf(r), QStringList{stock::DuplicateBomText()}) << at;
                EXPECT_EQ(everything(), before) << at;
                continue;
            }
            h.BOMID = QStringLiteral("KIT-%1").arg(++bomNo);
            if (below(6) == 0) {
                spoiledSave(lines[0].StockInKey, at, [&] { return assemble(h, lines); });
                continue;
            }
            auto r = assemble(h, lines);
            ASSERT_TRUE(r.ok) << at << " " << boxesOf(r).join('|').toStdString();
            keep({StockDocumentKind::Assembly, 0, h.BOMID}, at);
        } else if (!live.empty()) {
            const std::size_t i = std::size_t(below(int(live.size())));
            const Live doc = live[i];
            const QString before = everything();
            auto r = voidOfLive(doc);
            if (r.ok) {
                // A refused document stays in live, so a later step can try it again once whatever
                // stood in its way is gone.
                live.erase(live.begin() + std::ptrdiff_t(i));
            } else {
                EXPECT_EQ(everything(), before) << at << " " << boxesOf(r).join('|').toStdString();
            }
        }
        const QStringList f = faults();
        // Stops at the first step that breaks the file, so the message names the step at fault
        // rather than a later one that inherited the damage.
        ASSERT_TRUE(f.isEmpty()) << at << ": " << f.join('\n').toStdString();
    }
    // The walk reached every path: each kind saved and voided.
    for (const char* table :
         {"Receive", "OpeningBalance", "Issue", "Transfer", "Adjustment", "WriteOff", "BOM"}) {
        // Each kind must end with at least one live and one voided document. A change to the seed,
        // the number of steps or the odds can fail this with the engine unchanged, because the
        // walk then takes another path.
        EXPECT_GT(value(QStringLiteral("SELECT count(*) FROM %1 WHERE Voided = 0").arg(table)), 0)
            << table;
        EXPECT_GT(value(QStringLiteral("SELECT count(*) FROM %1 WHERE Voided = 1").arg(table)), 0)
            << table;
    }
}

}  // namespace
