#pragma once

// Write-off and assembly tests: the engine's fixture plus an item that can
// be assembled (KIT, base unit BOX, so that one PC is a twelfth of it), the
// write-off page, and a snapshot of every table these documents touch.

#include "stock/engine/assembly.h"
#include "stock/engine/write_off.h"
#include "tests/data/stock_invariants.h"
#include "tests/stock/engine/stock_out_test_support.h"

namespace stocktest {

// A write-off pick: the lot and its new cost ("" ticks All).
struct CostPick {
    qint64 lot;
    const char* cost;
};

class LotDocumentTest : public StockOutTest {
  protected:
    void SetUp() override {
        StockOutTest::SetUp();
        testsupport::CompanyBuilder(c).item(QStringLiteral("KIT"), QStringLiteral("BOX"));
        c.exec(QStringLiteral("UPDATE Item SET BOMContainer = 1 WHERE ItemID = 'KIT'"));
    }

    // Every row of the tables, as text, for "the file is as before".
    QString everything() {
        return snapshot(c) + snapshotOf(c, {"Issue", "IssueDetail", "WriteOff", "WriteOffDetail",
                                            "BOM", "BOMDetail"});
    }

    // The write-off page of `conn`, freshly read, with the new costs typed
    // in, confirmed.
    std::vector<stock::StockDocumentLine> writeOffPicks(const std::vector<CostPick>& picks,
                                                        db::Connection* conn = nullptr) {
        db::Connection& on = conn ? *conn : c;
        TLotPicks handlers;
        handlers.setConnection(&on);
        db::DataSet page(QStringLiteral("queWOStockIn"));
        page.setConnection(&on);
        handlers.attachWriteOffPage(page);
        page.setSql(TLotPicks::writeOffSql());
        page.open();
        for (const CostPick& p : picks) {
            EXPECT_TRUE(page.locate(QStringLiteral("AutoKey"), {p.lot})) << p.lot;
            page.edit();
            if (*p.cost) {
                page.setValue(QStringLiteral("ProposedCost"),
                              QVariant::fromValue(testsupport::money(p.cost)));
            } else {
                page.setValue(QStringLiteral("All"), true);
            }
            if (page.state() != db::DataSetState::Browse) {
                page.post();
            }
        }
        return stock::ConfirmWriteOffPicks(page);
    }

    stock::StockDocumentResult writeOff(const std::vector<stock::StockDocumentLine>& lines) {
        stock::StockDocumentHeader h;
        h.TranDate = QDate(2024, 3, 3);
        h.Status = QStringLiteral("Done");
        return stock::SaveStockDocument(ctx, stock::StockDocumentKind::WriteOff, h, lines);
    }

    qint64 writtenOff(const std::vector<CostPick>& picks) {
        auto r = writeOff(writeOffPicks(picks));
        EXPECT_TRUE(r.ok) << boxesOf(r).join('|').toStdString();
        return r.DocNo;
    }

    static stock::AssemblyHeader kit(const char* bomId = "KIT-1", const char* uom = "BOX") {
        stock::AssemblyHeader h;
        h.BOMID = QLatin1String(bomId);
        h.ItemID = QStringLiteral("KIT");
        h.UOM = QLatin1String(uom);
        h.LocID = QStringLiteral("MAIN");
        h.Date = QDate(2024, 3, 4);
        h.Status = QStringLiteral("Built");
        h.LabourCost = testsupport::money("5");
        h.OtherCost = testsupport::money("1");
        return h;
    }

    stock::AssemblyResult assemble(const stock::AssemblyHeader& h,
                                   const std::vector<stock::StockDocumentLine>& lines) {
        return stock::SaveAssembly(ctx, h, lines);
    }

    // Faults of the lots and of the totals the live documents made.
    QStringList faults() {
        QStringList f = lotFaults(c);
        f << documentLineFaults(c);
        return f;
    }
};

}  // namespace stocktest
