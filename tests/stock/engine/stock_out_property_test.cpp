#include "tests/data/stock_invariants.h"
#include "tests/stock/engine/stock_out_test_support.h"

#include <random>

using stock::StockDocumentKind;
using namespace stocktest;

namespace {

class StockOutModel : public StockOutTest {
  protected:
    // The totals that the live issue, transfer and adjustment lines made,
    // against the running totals; and the stock-out rows against the live
    // issue lines.
    QStringList faults() {
        QStringList f = lotFaults(c);
        const QString issues = QStringLiteral(
            "FROM IssueDetail d JOIN Issue h ON h.DocNo = d.DocNo WHERE h.Voided = 0");
        const QString adjustments = QStringLiteral(
            "FROM AdjustmentDetail d JOIN Adjustment h ON h.AdjustID = d.AdjustID WHERE h.Voided "
            "= 0");
        const QString transfers = QStringLiteral(
            "FROM TransferDetail d JOIN Transfer h ON h.DocNo = d.DocNo WHERE h.Voided = 0");
        compare(c, "adjusted quantity",
                QStringLiteral("SELECT i.LocID, i.ItemID, i.PtdAdjQ, (SELECT total(d.Qty / "
                               "d.Factor) %1 AND d.LocID = i.LocID AND d.ItemID = i.ItemID) FROM "
                               "Inventory i")
                    .arg(adjustments),
                &f);
        compare(c, "issued quantity",
                QStringLiteral("SELECT i.LocID, i.ItemID, i.PtdIssQ, (SELECT total(d.Qty / "
                               "d.Factor) %1 AND d.LocID = i.LocID AND d.ItemID = i.ItemID) FROM "
                               "Inventory i")
                    .arg(issues),
                &f);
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
        compare(c, "stock-out rows",
                QStringLiteral("SELECT 'all', (SELECT count(*) FROM StockOut), (SELECT count(*) "
                               "%1 AND EXISTS (SELECT 1 FROM StockOut o WHERE o.Type = 'I' AND "
                               "o.DocNo = d.DocNo AND o.Num = d.Num AND o.ItemID = d.ItemID AND "
                               "o.LocID = d.LocID AND o.Qty = d.Qty))")
                    .arg(issues),
                &f);
        none(c, "lots with rounding dust",
             QStringLiteral("SELECT count(*) FROM StockIn WHERE Balance > 0 AND Balance < 1e-9"),
             &f);
        return f;
    }

    double onHandOf(const QString& item) {
        return value("SELECT total(OnHand) FROM Inventory WHERE ItemID = ?", {item});
    }
};

// Random documents from random lots in random units, voids of random
// documents (some refused), and saves that another workstation spoils:
// after every step the file holds together.
TEST_F(StockOutModel, RandomDocumentsAndVoidsKeepTheFileWhole) {
    std::mt19937 rng(20240302);
    const auto below = [&rng](int n) { return int(rng() % unsigned(n)); };
    const StockDocumentKind takers[] = {StockDocumentKind::Issue, StockDocumentKind::Transfer,
                                        StockDocumentKind::Adjustment};
    std::vector<std::pair<StockDocumentKind, qint64>> live;
    db::Connection other;
    other.open(c.path());

    for (int step = 0; step < 120; ++step) {
        const std::string at = "step " + std::to_string(step);
        const int action = below(10);
        if (action < 3) {
            const bool nut = below(2) == 0;
            const bool pieces = nut && below(2) == 0;
            const StockDocumentKind kind =
                below(4) ? StockDocumentKind::Receive : StockDocumentKind::OpeningBalance;
            const qint64 doc =
                stockIn({line(nut ? "NUT" : "BOLT", below(2) ? "MAIN" : "SHOP", 1 + below(20),
                              "1.25", pieces || !nut ? "PC" : "BOX", pieces ? 12 : 1)},
                        kind);
            live.push_back({kind, doc});
        } else if (action < 8) {
            db::Statement st(c, QStringLiteral("SELECT AutoKey, ItemID, LocID FROM StockIn WHERE "
                                               "Balance > 0 ORDER BY AutoKey"));
            std::vector<std::tuple<qint64, QString, QString>> open;
            while (st.next()) {
                open.emplace_back(st.value(0).toLongLong(), st.value(1).toString(),
                                  st.value(2).toString());
            }
            if (open.empty()) {
                continue;
            }
            const auto& [key, item, loc] = open[std::size_t(below(int(open.size())))];
            const char* uom = item == QLatin1String("NUT") && below(2) ? "BOX" : "PC";
            const std::vector<stock::StockDocumentLine> lines = pick({{key, 1.0 + below(14), uom}});
            const StockDocumentKind kind = takers[below(3)];
            const char* from = loc == QLatin1String("MAIN") ? "MAIN" : "SHOP";
            const char* to = loc == QLatin1String("MAIN") ? "SHOP" : "MAIN";
            const double total = onHandOf(item);
            const bool spoiled = below(6) == 0;
            if (spoiled) {
                // Another workstation takes from the lot meanwhile.
                other.exec(
                    QStringLiteral("UPDATE StockIn SET Balance = Balance / 2 WHERE AutoKey = ?"),
                    {key});
                const QString before = snapshot(c);
                auto r = save(kind, lines, from, to);
                EXPECT_FALSE(r.ok) << at;
                EXPECT_EQ(snapshot(c), before) << at;
                other.exec(
                    QStringLiteral("UPDATE StockIn SET Balance = Balance * 2 WHERE AutoKey = ?"),
                    {key});
                continue;
            }
            const qint64 doc = saved(kind, lines, from, to);
            live.push_back({kind, doc});
            if (kind == StockDocumentKind::Transfer) {
                EXPECT_NEAR(onHandOf(item), total, 1e-9) << at;
            }
        } else if (!live.empty()) {
            const std::size_t i = std::size_t(below(int(live.size())));
            const auto [kind, doc] = live[i];
            const QString before = snapshot(c);
            auto r = voidOf(kind, doc);
            if (r.ok) {
                live.erase(live.begin() + std::ptrdiff_t(i));
            } else {
                EXPECT_EQ(snapshot(c), before) << at << " " << boxesOf(r).join('|').toStdString();
            }
        }
        const QStringList f = faults();
        ASSERT_TRUE(f.isEmpty()) << at << ": " << f.join('\n').toStdString();
    }
    // The walk reached every path: each kind saved and voided.
    for (const char* table : {"Issue", "Transfer", "Adjustment"}) {
        EXPECT_GT(value(QStringLiteral("SELECT count(*) FROM %1 WHERE Voided = 0").arg(table)), 0)
            << table;
        EXPECT_GT(value(QStringLiteral("SELECT count(*) FROM %1 WHERE Voided = 1").arg(table)), 0)
            << table;
    }
}

}  // namespace
