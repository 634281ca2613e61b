#pragma once

// A small company for the engine's tests: two units (BOX = 12 PC), two
// locations, two items, a vendor and a customer, with the dense inventory
// and price-schedule rows; and short ways to make headers and lines.

#include "platform/db/connection.h"
#include "platform/os/message_service.h"
#include "stock/engine/stock_document_engine.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

namespace db {
inline void PrintTo(const Currency& c, std::ostream* os) {
    *os << c.toString().toStdString();
}
}  // namespace db

namespace stocktest {

inline void buildCompany(db::Connection& c) {
    testsupport::CompanyBuilder(c)
        .unit(QStringLiteral("BOX"))
        .unit(QStringLiteral("PC"))
        .conversion(QStringLiteral("BOX"), QStringLiteral("PC"), 12)
        .location(QStringLiteral("MAIN"), true)
        .location(QStringLiteral("SHOP"))
        .item(QStringLiteral("NUT"), QStringLiteral("BOX"))
        .item(QStringLiteral("BOLT"), QStringLiteral("PC"))
        .contact(QStringLiteral("V"), QStringLiteral("ACME"))
        .contact(QStringLiteral("C"), QStringLiteral("JOE"));
}

inline stock::StockDocumentLine line(const char* item, const char* loc, double qty,
                                     const char* unitCost, const char* uom = "BOX",
                                     double factor = 1) {
    stock::StockDocumentLine l;
    l.ItemID = QLatin1String(item);
    l.LocID = QLatin1String(loc);
    l.UOM = QLatin1String(uom);
    l.Qty = qty;
    l.Factor = factor;
    l.UCost = testsupport::money(unitCost);
    l.Original_Cost = l.UCost;
    l.ExtCost = l.UCost.times(qty);
    return l;
}

inline stock::StockDocumentHeader header(const char* type = "V", const char* id = "ACME") {
    stock::StockDocumentHeader h;
    h.Type = QLatin1String(type);
    h.ID = QLatin1String(id);
    h.TranDate = QDate(2024, 3, 1);
    return h;
}

// Every row of every table that documents touch, as text: "the file is
// as before" compares two of these.
inline QString snapshotOf(db::Connection& c, std::initializer_list<const char*> tables) {
    QString all;
    for (const char* t : tables) {
        db::Statement st(c, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
        all += QLatin1String(t) + QLatin1Char('\n');
        while (st.next()) {
            for (int i = 0; i < st.columnCount(); ++i) {
                all += st.value(i).toString() + QLatin1Char('|');
            }
            all += QLatin1Char('\n');
        }
    }
    return all;
}

inline QString snapshot(db::Connection& c) {
    return snapshotOf(
        c, {"Company", "StockIn", "StockOut", "Inventory", "Item", "Contact", "PriceSchedule",
            "Receive", "ReceiveDetail", "OpeningBalance", "OpeningBalanceDetail"});
}

// The texts of the boxes a result shows for how it ended, in order (of a
// stock or a trade document's routine).
template <typename Result>
QStringList boxesOf(Result& r) {
    os::ScriptedMessages boxes;
    if (r.ok) {
        r.messages.ShowCommitted();
    } else {
        r.messages.ShowFailed();
    }
    QStringList texts;
    for (const QString& t : boxes.texts()) {
        texts << t;
    }
    return texts;
}

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::makeCompanyFile(dir.file(QStringLiteral("c.zqv")), c);
        buildCompany(c);
        ctx.company = &c;
        ctx.UserID = QStringLiteral("ADMIN");
        ctx.now = QDateTime(QDate(2024, 3, 1), QTime(9, 15));
    }

    // The company file's bytes; the connection is closed meanwhile.
    QByteArray fileBytes() {
        c.close();
        QFile file(dir.file(QStringLiteral("c.zqv")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        c.open(dir.file(QStringLiteral("c.zqv")));
        return bytes;
    }

    double value(const QString& sql, const QVariantList& params = {}) {
        return testsupport::number(c, sql, params);
    }

    testsupport::TempDir dir;
    db::Connection c;
    stock::StockDocumentContext ctx;
};

}  // namespace stocktest
