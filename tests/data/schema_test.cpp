/*
 * Runs SQL against a freshly made company file to check the rules the database enforces by itself:
 * keys, text widths, references between tables, defaults and permitted values. The fixture creates
 * the file and seeds a few master rows, and the tests then provoke errors and compare the kind
 * that the connection reports. One test reads the same table through a dataset, to see that
 * declared column types reach the program. The last one opens the two databases produced by the
 * build and checks their tables and starting rows.
 */
#include "data/schema.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using db::ErrorKind;

namespace {

class CompanySchema : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::makeCompanyFile(dir.file(QStringLiteral("c.zqv")), conn);
        // These rows come on top of what a new company file already holds, location MAIN and
        // contact Internal, and several tests count on both. The units go in before the item that
        // names one.
        conn.exec(QStringLiteral("INSERT INTO UOM (UOMID) VALUES ('PC'), ('BOX')"));
        conn.exec(QStringLiteral("INSERT INTO Location (LocID) VALUES ('SHOP')"));
        conn.exec(QStringLiteral("INSERT INTO Item (ItemID, UOM) VALUES ('A1', 'PC')"));
    }

    ErrorKind failureOf(const QString& sql) {
        try {
            conn.exec(sql);
        } catch (const db::DbError& e) {
            return e.kind();
        }
        // FAIL returns from its function without a value, so it cannot be used here. ADD_FAILURE
        // records the missing error, and the test fails even where the caller expected Other.
        ADD_FAILURE() << "no error from: " << sql.toStdString();
        return ErrorKind::Other;
    }

    // dir is declared first so that conn is destroyed first, while the folder holding its file
    // still exists.
    testsupport::TempDir dir;
    db::Connection conn;
};

TEST_F(CompanySchema, KeysIgnoreLetterCaseAndReportDuplicateKey) {
    // The one-row statements collide with rows already in the file, such as 'a1' with the seeded
    // 'A1'. The others carry both clashing rows themselves. In keys of several columns each text
    // part ignores case: 'main', 'a1' is the same Inventory key as 'MAIN', 'A1'. Group is quoted
    // because it is an SQL keyword.
    const char* duplicates[] = {
        "INSERT INTO Item (ItemID) VALUES ('a1')",
        "INSERT INTO UOM (UOMID) VALUES ('pc')",
        "INSERT INTO Contact (Type, ID) VALUES ('i', 'INTERNAL')",
        "INSERT INTO Lookup (\"Group\", Lookup) VALUES (1, 'Red'), (1, 'RED')",
        "INSERT INTO Inventory (LocID, ItemID) VALUES ('MAIN', 'A1'), ('main', 'a1')",
        "INSERT INTO Invoice (DocNo) VALUES (5), (5)",
        "INSERT INTO ReceiveDetail (DocNo, Num, ItemID) VALUES (1, 1, 'A1'), (1, 1, 'A1')",
        "INSERT INTO AdjustmentDetail (AdjustID, Num) VALUES (1, 1), (1, 1)",
    };
    for (const char* sql : duplicates) {
        EXPECT_EQ(failureOf(QString::fromLatin1(sql)), ErrorKind::DuplicateKey) << sql;
    }
}

TEST_F(CompanySchema, OverLongTextIsRefusedWithTheFieldNamed) {
    try {
        // One character more than the 20 that ItemID holds.
        conn.exec(QStringLiteral("INSERT INTO Item (ItemID) VALUES (?)"), {QString(21, 'X')});
        FAIL() << "a 21-character item ID was stored";
    } catch (const db::DbError& e) {
        // Over-long text has no error kind of its own, so the column name in the message is what
        // tells the user which entry to shorten.
        EXPECT_EQ(e.kind(), ErrorKind::Other);
        EXPECT_TRUE(e.text().contains(QLatin1String("ItemID"))) << e.text().toStdString();
    }
    // Exactly the width is fine, and a widened password holds a hash.
    conn.exec(QStringLiteral("INSERT INTO Item (ItemID) VALUES (?)"), {QString(20, 'Y')});
    conn.exec(QStringLiteral("INSERT INTO Users (UserID, Password) VALUES ('ADMIN', ?)"),
              {QString(120, 'h')});
}

// What an edit may take is what the column holds: a text's width, nothing
// for money or a name that is no column.
TEST(CompanyTextWidth, IsTheTextColumnsWidth) {
    struct Case {
        const char* table;
        const char* column;
        int width;
    };
    // Names are matched without regard to case, as invoice and terms show, and an unknown table
    // gives zero just like an unknown column. No connection is passed in, so the answer does not
    // depend on an open file.
    const Case cases[] = {{"Invoice", "RefNo", 20},       {"invoice", "terms", 30},
                          {"Purchase", "YourQuoNo", 20},  {"Invoice", "GrossTotal", 0},
                          {"Invoice", "NoSuchColumn", 0}, {"NoSuchTable", "RefNo", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(
            schema::companyTextWidth(QString::fromLatin1(c.table), QString::fromLatin1(c.column)),
            c.width)
            << c.table << "." << c.column;
    }
}

TEST_F(CompanySchema, MasterRowsStillNamedCannotBeDeletedOrRenamed) {
    conn.exec(QStringLiteral("INSERT INTO Contact (Type, ID, Name) VALUES ('C', 'CUST', 'X')"));
    // The references are written in another letter case than the master rows, 'a1' for 'A1' and
    // 'main' for 'MAIN', and must protect them all the same.
    conn.exec(QStringLiteral(
        "INSERT INTO StockIn (ItemID, LocID, UOM, Qty, Factor) VALUES ('a1', 'main', 'PC', 1, 1)"));
    conn.exec(QStringLiteral("INSERT INTO Invoice (DocNo, Type, ID) VALUES (1, 'C', 'cust')"));
    // BOX is named as the unit and PC as the one converted to, so a reference from this table
    // counts in either column. PC is also held by item A1 and the stock row.
    conn.exec(
        QStringLiteral("INSERT INTO Conversion (UOMID, ConvertedUOM, Factor) VALUES "
                       "('BOX', 'PC', 12)"));
    // Renaming a key that is in use is refused just as deleting it is, since either would leave
    // rows naming a master that no longer exists.
    const char* refused[] = {
        "DELETE FROM Item WHERE ItemID = 'A1'",
        "UPDATE Item SET ItemID = 'A2' WHERE ItemID = 'A1'",
        "DELETE FROM Location WHERE LocID = 'MAIN'",
        "DELETE FROM Contact WHERE Type = 'C' AND ID = 'CUST'",
        "DELETE FROM UOM WHERE UOMID = 'BOX'",
        "DELETE FROM UOM WHERE UOMID = 'PC'",
    };
    for (const char* sql : refused) {
        EXPECT_EQ(failureOf(QString::fromLatin1(sql)), ErrorKind::RelatedRecords) << sql;
    }
    // Rows nobody names go, and a change of letter case is no change of key.
    conn.exec(QStringLiteral("UPDATE Item SET ItemID = 'a1' WHERE ItemID = 'A1'"));
    conn.exec(QStringLiteral("DELETE FROM Location WHERE LocID = 'SHOP'"));
    // Only MAIN is left, which the stock row still names.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM Location")).toInt(), 1);
}

TEST_F(CompanySchema, EmptyBarcodesCoexistEqualOnesDoNot) {
    conn.exec(QStringLiteral("INSERT INTO Item (ItemID) VALUES ('B1'), ('B2')"));
    conn.exec(QStringLiteral("INSERT INTO Item (ItemID, BarcodeNo) VALUES ('B3', ''), ('B4', '')"));
    // The five are A1, B1, B2, B3 and B4. An empty barcode is turned into null when stored, and a
    // unique index lets nulls repeat, whereas two empty strings would collide.
    EXPECT_EQ(
        conn.scalar(QStringLiteral("SELECT count(*) FROM Item WHERE BarcodeNo IS NULL")).toInt(),
        5);
    conn.exec(QStringLiteral("UPDATE Item SET BarcodeNo = '123' WHERE ItemID = 'B1'"));
    // A real barcode, by contrast, may belong to one item only.
    EXPECT_EQ(failureOf(QStringLiteral("UPDATE Item SET BarcodeNo = '123' WHERE ItemID = 'B2'")),
              ErrorKind::DuplicateKey);
    // Clearing a barcode by an update must give null as an insert does, or the second item cleared
    // this way would be refused.
    conn.exec(QStringLiteral("UPDATE Item SET BarcodeNo = '' WHERE ItemID = 'B1'"));
    EXPECT_TRUE(
        conn.scalar(QStringLiteral("SELECT BarcodeNo FROM Item WHERE ItemID = 'B1'")).isNull());
}

TEST_F(CompanySchema, BillOfMaterialsFollowsItsMasters) {
    conn.exec(QStringLiteral("INSERT INTO Item (ItemID, UOM) VALUES ('KIT', 'PC'); "));
    conn.exec(QStringLiteral(
        "INSERT INTO BOM (BOMID, ItemID, UOM, LocID) VALUES ('K1', 'KIT', 'PC', 'MAIN')"));
    // Both lines use A1 but draw on different locations, so after the renames two lines carry the
    // new item and one the new location.
    conn.exec(
        QStringLiteral("INSERT INTO BOMDetail (BOMID, ItemID, UOM, LocID, Qty) VALUES "
                       "('K1', 'A1', 'PC', 'MAIN', 2), ('K1', 'A1', 'PC', 'SHOP', 1)"));
    // A renamed item, unit or location is renamed in the bills that name it.
    conn.exec(QStringLiteral("UPDATE Item SET ItemID = 'A9' WHERE ItemID = 'A1'"));
    conn.exec(QStringLiteral("UPDATE Location SET LocID = 'STORE' WHERE LocID = 'SHOP'"));
    EXPECT_EQ(
        conn.scalar(QStringLiteral("SELECT count(*) FROM BOMDetail WHERE ItemID = 'A9'")).toInt(),
        2);
    EXPECT_EQ(
        conn.scalar(QStringLiteral("SELECT count(*) FROM BOMDetail WHERE LocID = 'STORE'")).toInt(),
        1);
    // A rename is carried into the bills, but an item that a bill is for still cannot be deleted.
    EXPECT_EQ(failureOf(QStringLiteral("DELETE FROM Item WHERE ItemID = 'KIT'")),
              ErrorKind::RelatedRecords);
    // Deleting a bill takes its lines with it, so none are left without a header.
    conn.exec(QStringLiteral("DELETE FROM BOM WHERE BOMID = 'K1'"));
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM BOMDetail")).toInt(), 0);
}

TEST_F(CompanySchema, UnitFactorsMustBePositive) {
    // Quantities are divided by their factor, so zero would make the result meaningless and a
    // negative one would turn its sign. The same rule is tried in three tables.
    for (const char* sql :
         {"INSERT INTO Conversion (UOMID, ConvertedUOM, Factor) VALUES ('PC', 'PC', 0)",
          "INSERT INTO StockIn (ItemID, Factor) VALUES ('A1', -12)",
          "INSERT INTO InvoiceDetail (DocNo, Num, Factor) VALUES (1, 1, 0)"}) {
        EXPECT_EQ(failureOf(QString::fromLatin1(sql)), ErrorKind::Other) << sql;
    }
    // Left out, a factor is one.
    conn.exec(QStringLiteral("INSERT INTO StockIn (ItemID, Qty) VALUES ('A1', 24)"));
    // 24 / 1 gives 24. A factor left null would make the quotient null, which reads as 0 here.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Qty / Factor FROM StockIn")).toDouble(), 24.0);
}

TEST_F(CompanySchema, MoneyAndFlagsBehaveInSql) {
    // Money keeps a real type, so percentages divide as decimals, and
    // totals start at zero rather than null.
    conn.exec(QStringLiteral("INSERT INTO Contact (Type, ID, Discount) VALUES ('C', 'X', 10)"));
    // 10 / 100 must give 0.1; whole-number division would give 0.
    EXPECT_DOUBLE_EQ(
        conn.scalar(QStringLiteral("SELECT Discount / 100 FROM Contact WHERE ID = 'X'")).toDouble(),
        0.1);
    // The insert did not mention this total. If it were null, adding 1 would still give null, and
    // the check would read 0 instead of 1.
    EXPECT_EQ(
        conn.scalar(QStringLiteral("SELECT PtdInvV + 1 FROM Contact WHERE ID = 'X'")).toDouble(),
        1.0);
    // The two are Internal and X. Neither insert has to set the flag: a null would not compare
    // equal to false, and the row would drop out of such queries.
    EXPECT_EQ(
        conn.scalar(QStringLiteral("SELECT count(*) FROM Contact WHERE Voided = false")).toInt(),
        2);
    // A flag column accepts no number beyond true and false, so 2 is refused.
    EXPECT_EQ(failureOf(QStringLiteral("UPDATE Contact SET Hold = 2")), ErrorKind::Other);
}

TEST_F(CompanySchema, DataSetReadsDeclaredTypes) {
    db::DataSet item(QStringLiteral("tblItem"));
    item.setConnection(&conn);
    item.setTableName(QStringLiteral("Item"));
    item.setIndexFieldNames(QStringLiteral("ItemID"));
    item.open();
    ASSERT_EQ(item.recordCount(), 1);
    // This is the same limit of 20 that the database enforces on insert, so an edit field can stop
    // the user in time.
    EXPECT_EQ(item.fieldByName(QStringLiteral("ItemID")).width, 20);
    EXPECT_EQ(item.fieldByName(QStringLiteral("UCost")).type, db::FieldType::Currency);
    EXPECT_EQ(item.fieldByName(QStringLiteral("Discontinue")).type, db::FieldType::Boolean);
    EXPECT_EQ(item.fieldByName(QStringLiteral("Notes")).type, db::FieldType::Memo);
    EXPECT_EQ(item.fieldByName(QStringLiteral("CreatedAt")).type, db::FieldType::DateTime);
    item.edit();
    // Money is kept to four decimals, so 1.23456 is stored as 1.2346.
    item.setValue(QStringLiteral("UCost"), 1.23456);
    item.setValue(QStringLiteral("CreatedAt"), QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7)));
    item.post();
    // The value is read with plain SQL, which shows what was stored and not what the dataset holds
    // in memory.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT UCost FROM Item")).toDouble(), 1.2346);
    // Appending an empty string turns the column into plain text, so the stored format itself is
    // compared and not a converted date.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT CreatedAt || '' FROM Item")).toString(),
              QStringLiteral("2024-02-29 13:05:07"));
}

// Both files as the build wrote them for the program.
TEST(BuiltDatabases, TemplateAndSystemDatabaseHoldEveryTable) {
    const QString folder = testsupport::systemFolder();
    // This list has a second use: its size must equal the number of rows in the system database's
    // Tables. A new company table therefore has to be added here and described there.
    const QStringList company{"Item",
                              "UOM",
                              "Conversion",
                              "Location",
                              "Contact",
                              "Address",
                              "Inventory",
                              "PriceSchedule",
                              "StockIn",
                              "StockOut",
                              "Company",
                              "Preference",
                              "Version",
                              "Users",
                              "Log",
                              "Lookup",
                              "LookupMemo",
                              "ReportItem",
                              "Background",
                              "Quotation",
                              "Sales",
                              "CashOrder",
                              "Invoice",
                              "DO",
                              "Purchase",
                              "CN",
                              "DN",
                              "Receive",
                              "Issue",
                              "Transfer",
                              "OpeningBalance",
                              "Adjustment",
                              "WriteOff",
                              "BOM",
                              "QuotationDetail",
                              "SalesDetail",
                              "DODetail",
                              "CashOrderDetail",
                              "InvoiceDetail",
                              "PurchaseDetail",
                              "CNDetail",
                              "DNDetail",
                              "ReceiveDetail",
                              "OpeningBalanceDetail",
                              "IssueDetail",
                              "TransferDetail",
                              "AdjustmentDetail",
                              "WriteOffDetail",
                              "BOMDetail"};
    const QStringList system{"DocumentDetails", "StockMovement", "Background",
                             "Tables",          "Fields",        "Joins"};

    db::Connection tmpl;
    tmpl.open(folder + QStringLiteral("/zqv.zqt"));
    for (const QString& t : company) {
        // EXPECT carries on after a failure, so a single run names all the missing tables.
        EXPECT_TRUE(tmpl.tableExists(t)) << t.toStdString();
    }
    EXPECT_EQ(tmpl.scalar(QStringLiteral("SELECT count(*) FROM Company")).toInt(), 1);
    EXPECT_EQ(tmpl.scalar(QStringLiteral("SELECT count(*) FROM Preference")).toInt(), 1);
    EXPECT_EQ(tmpl.scalar(QStringLiteral("SELECT count(*) FROM Users")).toInt(), 0);
    // Joining the columns lets one comparison check them all, and a null in one of them makes the
    // whole result null, which also fails.
    EXPECT_EQ(tmpl.scalar(QStringLiteral("SELECT Version || '/' || DatabaseVersion || '/' || "
                                         "Control FROM Version"))
                  .toString(),
              QStringLiteral("3.0/3.0/1"));
    EXPECT_EQ(tmpl.scalar(QStringLiteral("SELECT Name || '/' || PriceSchedule FROM Contact "
                                         "WHERE Type = 'I' AND ID = 'Internal'"))
                  .toString(),
              QStringLiteral("Internal/-1"));
    // One location, the default one, which new lines take and no one deletes.
    EXPECT_EQ(tmpl.scalar(QStringLiteral("SELECT group_concat(LocID || '/' || LocDesc || '/' || "
                                         "\"Default\") FROM Location"))
                  .toString(),
              QStringLiteral("MAIN/Main Location/1"));
    EXPECT_EQ(tmpl.scalar(QStringLiteral("SELECT count(*) FROM ReportItem")).toInt(), 41);
    EXPECT_EQ(
        tmpl.scalar(QStringLiteral("SELECT Name FROM ReportItem WHERE ItemID = 16")).toString(),
        QStringLiteral("Stock Ledger LIFO-FIFO"));
    // These totals change when a column is added or lost, so the numbers here must follow such a
    // change.
    EXPECT_EQ(tmpl.columnNames(QStringLiteral("Users")).size(), 12 + 98);
    EXPECT_EQ(tmpl.columnNames(QStringLiteral("Preference")).size(), 37 + 2);
    // Skipping twelve columns and taking six checks their position in the table as well as their
    // names.
    EXPECT_EQ(tmpl.columnNames(QStringLiteral("StockIn")).mid(12, 6),
              (QStringList{"Original_Cost", "New_Cost", "Balance", "Action", "Proposed", "All"}));

    db::Connection sys;
    sys.open(folder + QStringLiteral("/zqvsys.zqt"));
    for (const QString& t : system) {
        EXPECT_TRUE(sys.tableExists(t)) << t.toStdString();
    }
    EXPECT_EQ(sys.scalar(QStringLiteral("SELECT count(*) FROM Tables")).toInt(), company.size());
    // The index must cover this one column and no other.
    EXPECT_EQ(sys.indexColumns(QStringLiteral("DocumentDetails"), QStringLiteral("Num")),
              QStringList{"Num"});
}

}  // namespace
