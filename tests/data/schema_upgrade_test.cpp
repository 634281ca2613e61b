/*
 * Checks two upgrade steps on a company file opened through the data module: rebuilding item and
 * contact totals from the documents, and refreshing report layouts from the template file. Each
 * test first puts wrong or outdated values in place, runs the step, and reads the result over the
 * module's own connection. Rows that the step has no source for must keep what they had.
 */
#include "data/schema_upgrade.h"
#include "platform/db/connection.h"
#include "tests/data/tdm_test_support.h"

#include <QFile>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A company file opened by dm (the opening's own steps let it through).
class SchemaUpgrade : public testsupport::TdmTest {
  protected:
    // The data file has to be set before ConnectCompanyFile, and the company is opened after that.
    // The reference returned is the module's own connection, so the SQL in a test and the step
    // under test work on the same database.
    db::Connection& openCompany() {
        file = newCompanyFile(S("company.zqv"));
        paths->SetDataFile(file);
        module().ConnectCompanyFile();
        // ASSERT_TRUE cannot be used in a function that returns a value.
        EXPECT_TRUE(module().OpenCompany(true));
        return module().InvDatabase;
    }
    double number(const QString& sql, const QVariantList& params = {}) {
        return testsupport::number(module().InvDatabase, sql, params);
    }

    QString file;
};

TEST_F(SchemaUpgrade, TotalsAreRebuiltFromWhatIsNotVoided) {
    db::Connection& c = openCompany();
    c.exec(S("INSERT INTO UOM (UOMID) VALUES ('EA')"));
    // The totals are deliberately wrong for A and B. C gets no opening lines and no stock, so its
    // values must survive.
    c.exec(
        S("INSERT INTO Item (ItemID, UOM, BalQty, OpenBal, OpenCost) VALUES ('A', 'EA', 1, 1, "
          "1), ('B', 'EA', 8, 0, 0), ('C', 'EA', 7, 3, 9)"));
    // Each quantity is divided by its factor. A gets 10 / 2 + 4 / 1 = 9 at a cost of 50.125 + 20 =
    // 70.125, and its voided line of 100 is left out.
    c.exec(
        S("INSERT INTO OpeningBalanceDetail (DocNo, Num, ItemID, UOM, Qty, Factor, ExtCost, "
          "Voided) VALUES (1, 1, 'A', 'EA', 10, 2, 50.125, 0), (1, 2, 'A', 'EA', 4, 1, 20, 0), "
          "(2, 1, 'A', 'EA', 100, 1, 999, 1), (1, 3, 'B', 'EA', 3, 1, 12.5, 0)"));
    // A's balance becomes 6 / 2 + 3 / 1 = 6. B has a stock row with nothing left, so its 8 must
    // drop to 0; having no row at all, as with C, is a different case.
    c.exec(
        S("INSERT INTO StockIn (ItemID, UOM, Balance, Factor) VALUES ('A', 'EA', 6, 2), "
          "('A', 'EA', 3, 1), ('B', 'EA', 0, 1)"));
    c.exec(
        S("INSERT INTO Contact (Type, ID, PtdRecV, PtdQuoV, PtdInvV) VALUES ('V', 'V1', 1, 0, "
          "0), ('C', 'C1', 0, 5, 0), ('C', 'C2', 0, 0, 99)"));
    // V1 receives 100 + 50 = 150; the voided 1000 does not count.
    c.exec(
        S("INSERT INTO Receive (DocNo, Type, ID, GrossTotal, Voided) VALUES (1, 'V', 'V1', "
          "100, 0), (2, 'V', 'V1', 50, 0), (3, 'V', 'V1', 1000, 1)"));
    c.exec(
        S("INSERT INTO DO (DocNo, Type, ID, Voided) VALUES (1, 'C', 'C1', 0), (2, 'C', 'C1', "
          "1)"));
    // Delivery orders are totalled from their lines, 10 + 15 = 25. The 500 belongs to order 2,
    // which is voided in its header, so the header has to be consulted.
    c.exec(
        S("INSERT INTO DODetail (DocNo, Num, ItemID, UOM, ExtPrice) VALUES (1, 1, 'A', 'EA', "
          "10), (1, 2, 'A', 'EA', 15), (2, 1, 'A', 'EA', 500)"));
    c.exec(
        S("INSERT INTO Invoice (DocNo, Type, ID, GrossTotal, Voided) VALUES (1, 'C', 'C1', 40, "
          "0)"));

    RebuildItemTotals(module());
    RebuildContactTotals(module());

    // A column name cannot be bound as a parameter, so it is put into the SQL text, while the ID
    // is bound.
    const auto item = [this](const char* column, const char* id) {
        return number(QStringLiteral("SELECT %1 FROM Item WHERE ItemID = ?").arg(S(column)),
                      {S(id)});
    };
    EXPECT_EQ(item("OpenBal", "A"), 9.0);
    EXPECT_EQ(item("OpenCost", "A"), 70.125);
    EXPECT_EQ(item("BalQty", "A"), 6.0);
    EXPECT_EQ(item("OpenBal", "B"), 3.0);
    EXPECT_EQ(item("OpenCost", "B"), 12.5);
    EXPECT_EQ(item("BalQty", "B"), 0.0);
    // Nothing to count from: the item keeps its values.
    EXPECT_EQ(item("BalQty", "C"), 7.0);
    EXPECT_EQ(item("OpenBal", "C"), 3.0);
    EXPECT_EQ(item("OpenCost", "C"), 9.0);

    const auto contact = [this](const char* column, const char* id) {
        return number(QStringLiteral("SELECT %1 FROM Contact WHERE ID = ?").arg(S(column)),
                      {S(id)});
    };
    EXPECT_EQ(contact("PtdRecV", "V1"), 150.0);
    EXPECT_EQ(contact("PtdDelV", "C1"), 25.0);  // the lines of the delivery order
    EXPECT_EQ(contact("PtdInvV", "C1"), 40.0);
    EXPECT_EQ(contact("PtdQuoV", "C1"), 5.0);  // no quotations: kept
    // C2 has no invoices, so its old total is kept and not reset to zero.
    EXPECT_EQ(contact("PtdInvV", "C2"), 99.0);
}

TEST_F(SchemaUpgrade, ReportTemplatesAreRefreshedFromTheTemplate) {
    // A template of our own, with layouts in it.
    const QString templ = dir.file(S("zqv.zqt"));
    ASSERT_TRUE(QFile::copy(paths->TemplateFile, templ));
    // QFile::copy carries the permissions over, so a copy of a read-only template could not be
    // changed below.
    QFile::setPermissions(templ, QFile::ReadOwner | QFile::WriteOwner);
    paths->TemplateFile = templ;
    {
        // The inner block ends this connection before the upgrade step opens the same file.
        db::Connection t;
        t.open(templ);
        // Each layout and size carries its own item number, for example "layout 7" and 70, so a
        // row filled from the wrong source shows up.
        t.exec(
            S("UPDATE ReportItem SET Template = CAST('layout ' || ItemID AS BLOB), Size = "
              "ItemID * 10, Modified = '2001-02-03 04:05:06'"));
    }
    db::Connection& c = openCompany();
    const int templates = int(number(S("SELECT count(*) FROM ReportItem")));
    c.exec(S("UPDATE ReportItem SET Name = 'Mine', Template = X'00' WHERE ItemID = 5"));
    // The highest-numbered report is removed, to stand for one that an older file lacks.
    c.exec(S("DELETE FROM ReportItem WHERE ItemID = ?"), {templates});
    c.exec(S("INSERT INTO ReportItem (ItemID, Name, Template) VALUES (100, 'Custom', X'FF')"));

    RefreshReportTemplates(module());

    EXPECT_FALSE(module().InvTemplate.isOpen());
    // One report was deleted and one added, which leaves the count as it was; the refresh then
    // brings back the missing one.
    EXPECT_EQ(number(S("SELECT count(*) FROM ReportItem")), templates + 1);
    // The loop stops before the last number, because the deleted report does not return under it.
    for (int id = 1; id < templates; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(
            c.scalar(S("SELECT Template FROM ReportItem WHERE ItemID = ?"), {id}).toByteArray(),
            QByteArrayLiteral("layout ") + QByteArray::number(id));
        EXPECT_EQ(number(S("SELECT Size FROM ReportItem WHERE ItemID = ?"), {id}), id * 10);
    }
    EXPECT_NE(c.scalar(S("SELECT Name FROM ReportItem WHERE ItemID = 5")).toString(), S("Mine"));
    EXPECT_EQ(c.scalar(S("SELECT Modified FROM ReportItem WHERE ItemID = 5")).toDateTime(),
              QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    // The file's own layout stays; the one it lacked comes with a new number.
    EXPECT_EQ(c.scalar(S("SELECT Template FROM ReportItem WHERE ItemID = 100")).toByteArray(),
              QByteArray("\xFF", 1));
    // The new number is one above the highest in use, which is 100, although the report's old
    // number is free.
    EXPECT_EQ(c.scalar(S("SELECT Template FROM ReportItem WHERE ItemID = 101")).toByteArray(),
              QByteArrayLiteral("layout ") + QByteArray::number(templates));
}

}  // namespace
