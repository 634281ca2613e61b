// Several workstations on one company file at once, each a process of its
// own running a random mix of stock and trade documents, voids and erases
// of each other's documents and saves that must be refused; one
// workstation gives up on a busy file at once; one process is killed
// inside a transaction of its own and another wherever it happens to be. Whatever the mix, the file
// keeps every running total in step with its lots and live documents (tradetest:: companyFaults),
// checked by the workstations meanwhile and here after. A company made by the benchmarks' generator
// is held to the same check.
//
// STRESS_SEED and STRESS_STEPS (steps per workstation) make longer runs.

#include "bench/company_generator.h"
#include "tests/stock/engine/stock_engine_test_support.h"
#include "tests/trade/engine/trade_invariants.h"
#include "tests/trade/engine/workstation_mix.h"

#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <memory>

namespace {

int fromEnvironment(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// The stress fixture: NUT (base BOX, also in PC of 12), BOLT (base PC,
// also in BOX as a twelfth, as conversions hold that factor) and
// KIT (assembled, BOX) at MAIN and SHOP with some stock, a vendor and a
// customer; at ATTIC BOLT has no inventory row, so that a line of it
// there fails its save midway.
void makeCompany(const QString& path) {
    db::Connection c;
    testsupport::makeCompanyFile(path, c);
    stocktest::buildCompany(c);
    testsupport::CompanyBuilder(c)
        .conversion(QStringLiteral("PC"), QStringLiteral("BOX"), stresstest::kTwelfth)
        .item(QStringLiteral("KIT"), QStringLiteral("BOX"))
        .location(QStringLiteral("ATTIC"));
    c.exec(QStringLiteral("DELETE FROM Inventory WHERE LocID = 'ATTIC' AND ItemID = 'BOLT'"));
    c.exec(QStringLiteral("UPDATE Item SET BOMContainer = 1 WHERE ItemID = 'KIT'"));
    c.exec(QStringLiteral("UPDATE Item SET UPrice = 3, UCost = 2"));
    stock::StockDocumentContext ctx;
    ctx.company = &c;
    ctx.UserID = QStringLiteral("ADMIN");
    ctx.preferences = stresstest::mixPreferences().history();
    for (const char* loc : {"MAIN", "SHOP"}) {
        auto r =
            stock::SaveStockDocument(ctx, stock::StockDocumentKind::Receive, stocktest::header(),
                                     {stocktest::line("NUT", loc, 40, "2.00"),
                                      stocktest::line("BOLT", loc, 90, "0.30", "PC")});
        ASSERT_TRUE(r.ok);
    }
}

struct Peer {
    QString name;
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QStringList out;
};

QString peerProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/company_workstation_peer");
}

TEST(CompanyStress, WorkstationsAtOnceKeepEveryTotalInStep) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("c.zqv"));
    makeCompany(path);
    const int seed = fromEnvironment("STRESS_SEED", 1);
    const int steps = fromEnvironment("STRESS_STEPS", 80);
    SCOPED_TRACE(
        QStringLiteral("STRESS_SEED=%1 STRESS_STEPS=%2").arg(seed).arg(steps).toStdString());

    std::vector<Peer> peers;
    const char* modes[] = {"patient", "patient", "impatient"};
    for (int i = 0; i < 3; ++i) {
        Peer p;
        p.name = QStringLiteral("W%1").arg(i + 1);
        p.process->start(peerProgram(), {path, p.name, QString::number(seed * 10 + i),
                                         QString::number(steps), QLatin1String(modes[i])});
        ASSERT_TRUE(p.process->waitForStarted());
        peers.push_back(std::move(p));
    }
    // A fourth is killed wherever it happens to be, inside a save or a
    // void as likely as not.
    QProcess killed;
    killed.start(peerProgram(), {path, QStringLiteral("W4"), QString::number(seed * 10 + 3),
                                 QString::number(steps * 100), QStringLiteral("patient")});
    ASSERT_TRUE(killed.waitForStarted());
    // Meanwhile a workstation dies inside its transaction, its documents
    // written but not committed.
    QProcess dying;
    dying.start(peerProgram(), {path, QStringLiteral("DIE"), QString::number(seed),
                                QStringLiteral("0"), QStringLiteral("die")});
    ASSERT_TRUE(dying.waitForStarted());
    ASSERT_TRUE(dying.waitForReadyRead(90000)) << dying.readAllStandardError().toStdString();
    ASSERT_EQ(dying.readLine().trimmed(), QByteArray("inside"));
    dying.kill();
    ASSERT_TRUE(dying.waitForFinished(30000));

    QThread::msleep(200 + 100 * (seed % 10));
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(30000));

    stresstest::Tally all;
    for (Peer& p : peers) {
        SCOPED_TRACE(p.name.toStdString());
        ASSERT_TRUE(p.process->waitForFinished(300000));
        const QString out = QString::fromLocal8Bit(p.process->readAllStandardOutput());
        EXPECT_EQ(p.process->exitCode(), 0)
            << out.toStdString() << p.process->readAllStandardError().toStdString();
        const QStringList tally = out.trimmed().split(QLatin1Char('\n')).last().split(' ');
        ASSERT_EQ(tally.size(), 5) << out.toStdString();
        all.saved += tally[0].toInt();
        all.voided += tally[2].toInt();
        all.erased += tally[3].toInt();
    }
    // The mix did what it is for.
    EXPECT_GT(all.saved, 0);
    EXPECT_GT(all.voided, 0);

    db::Connection c;
    c.open(path);
    EXPECT_EQ(c.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(tradetest::companyFaults(c, stresstest::mixPreferences().history()), QStringList());
    // Nothing of the killed workstation's transaction reached the file.
    QStringList headers{"Receive", "Issue", "Transfer", "OpeningBalance", "Adjustment", "WriteOff"};
    for (const TradeDocumentKindInfo& k : TradeKinds()) {
        headers << QLatin1String(k.headerTable);
    }
    for (const QString& table : headers) {
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE Status = 'DIE'")
                               .arg(db::quoteIdentifier(table)))
                      .toInt(),
                  0)
            << table.toStdString();
    }
}

// The benchmarks' company: its stock history, write-offs and trade
// documents saved and partly voided through the engines.
TEST(CompanyStress, AGeneratedCompanyKeepsEveryTotalInStep) {
    testsupport::TempDir dir;
    bench::CompanySize size;
    size.items = 40;
    size.locations = 3;
    size.contacts = 6;
    size.receipts = 30;
    size.openings = 6;
    size.issues = 24;
    size.transfers = 8;
    size.adjustments = 8;
    size.writeOffs = 6;
    size.voidEvery = 4;
    size.busyMovements = 20;
    size.invoices = 12;
    size.purchaseOrders = 8;
    size.creditNotes = 4;
    size.debitNotes = 4;
    db::Connection c;
    c.open(bench::companyFile(dir.path(), size));
    // The generator keeps the history of its receipts and purchase orders.
    PriceHistoryPreferences history;
    history.Rec_HisPrice = true;
    history.PO_HisPrice = true;
    EXPECT_EQ(tradetest::companyFaults(c, history), QStringList());
}

}  // namespace
