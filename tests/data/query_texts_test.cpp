/*
 * Runs the program's fixed SQL texts against a small seeded company, so that a misspelt column or
 * a wrong join shows up as an error or a missing row. The fixture inserts master rows, document
 * headers and their lines, and the tests open the modules' queries over them, change grids in
 * batches and read through the restricted connection. Further tests need no seeded rows: they
 * check the DatePart function, first called directly and then from SQL, and the placing of a
 * condition inside a finished query. The seeded numbers and dates are expected values in the
 * cross-tab test, so the two have to change together.
 */
#include "data/query_texts.h"
#include "tests/data/tdm_test_support.h"

#include "data/exceptions.h"
#include "data/schema.h"
#include "platform/db/db_error.h"

#include <QSet>

namespace {

using testsupport::TdmTest;

double number(db::Connection& c, const QString& sql) {
    const QVariant v = c.scalar(sql);
    if (v.metaType() == QMetaType::fromType<db::Currency>()) {
        return v.value<db::Currency>().toDouble();
    }
    return v.toDouble();
}

// A company with one document of every kind, each dated in another year,
// quarter or month, and the master rows they name.
class QueryTexts : public TdmTest {
  protected:
    void SetUp() override {
        TdmTest::SetUp();
        ASSERT_TRUE(open(newCompanyFile(QStringLiteral("docs.zqv"))));
        // Master rows come first, then the documents that name them. Document numbers run from 1
        // to 11 across the tables, so a query reading the wrong header table returns the wrong
        // number. Several dates sit on the last day of a quarter or year, and the one for Receive
        // also carries a time.
        module().InvDatabase.execScript(QStringLiteral(R"(
INSERT INTO UOM (UOMID) VALUES ('PC'), ('BOX');
INSERT INTO Conversion (UOMID, ConvertedUOM, Factor) VALUES ('BOX', 'PC', 12);
UPDATE Location SET LocDesc = 'Main store' WHERE LocID = 'MAIN';
INSERT INTO Item (ItemID, ItemDesc, UOM) VALUES ('A1', 'Widget', 'PC');
INSERT INTO Contact (Type, ID, Name, BussType, Region) VALUES
  ('C', 'CUST', 'Customer One', 'Retail', 'North'), ('V', 'VEND', 'Vendor One', 'Wholesale', 'South');
INSERT INTO Address (Type, ID, AddType, City) VALUES ('C', 'CUST', 'Office', 'Town');
INSERT INTO Inventory (LocID, ItemID, OnHand) VALUES ('MAIN', 'A1', 5);
INSERT INTO PriceSchedule (Type, ID, ItemID, LocID, Price1) VALUES ('C', 'CUST', 'A1', 'MAIN', 2.5);
INSERT INTO StockIn (ItemID, LocID, UOM, Qty, Factor, Balance) VALUES ('A1', 'MAIN', 'PC', 5, 1, 5);
INSERT INTO Quotation (DocNo, Type, ID, TranDate, GrossTotal) VALUES (1, 'C', 'CUST', '2001-02-10', 10);
INSERT INTO Sales (DocNo, Type, ID, TranDate) VALUES (2, 'C', 'CUST', '2001-05-03');
INSERT INTO "DO" (DocNo, Type, ID, TranDate) VALUES (3, 'C', 'CUST', '2001-08-20');
INSERT INTO CashOrder (DocNo, Type, ID, TranDate) VALUES (4, 'C', 'CUST', '2001-11-30');
INSERT INTO Invoice (DocNo, Type, ID, TranDate) VALUES (5, 'C', 'CUST', '2002-01-15');
INSERT INTO Purchase (DocNo, Type, ID, TranDate) VALUES (6, 'V', 'VEND', '2002-04-01');
INSERT INTO CN (DocNo, Type, ID, TranDate) VALUES (7, 'C', 'CUST', '2002-07-07');
INSERT INTO DN (DocNo, Type, ID, TranDate) VALUES (8, 'V', 'VEND', '2002-12-31');
INSERT INTO Receive (DocNo, Type, ID, TranDate) VALUES (9, 'V', 'VEND', '2003-03-31 14:05:00');
INSERT INTO Issue (DocNo, Type, ID, TranDate) VALUES (10, 'C', 'CUST', '2003-06-30');
INSERT INTO Transfer (DocNo, TranDate, LocFrom, LocTo) VALUES (11, '2003-09-01', 'MAIN', 'MAIN');
INSERT INTO BOM (BOMID, "Date", ItemID, LocID, UOM) VALUES ('B1', '2003-10-10', 'A1', 'MAIN', 'PC');
INSERT INTO OpeningBalance (Type, ID, TranDate) VALUES ('V', 'VEND', '2004-01-01');
INSERT INTO Adjustment (AdjDate) VALUES ('2004-05-05');
INSERT INTO WriteOff (WriteOffDate) VALUES ('2004-09-09');
)"));
        // The line tables that share one set of columns. OpeningBalanceDetail uses 1 because its
        // header was inserted without a number and, as the first row, receives 1.
        const struct {
            const char* table;
            int docNo;
        } lines[] = {{"QuotationDetail", 1},
                     {"SalesDetail", 2},
                     {"DODetail", 3},
                     {"CashOrderDetail", 4},
                     {"InvoiceDetail", 5},
                     {"PurchaseDetail", 6},
                     {"CNDetail", 7},
                     {"DNDetail", 8},
                     {"ReceiveDetail", 9},
                     {"IssueDetail", 10},
                     {"OpeningBalanceDetail", 1}};
        for (const auto& l : lines) {
            module().InvDatabase.exec(
                QStringLiteral("INSERT INTO %1 (DocNo, Num, ItemID, LocID, UOM) VALUES (?, 1, "
                               "'A1', 'MAIN', 'PC')")
                    .arg(QString::fromLatin1(l.table)),
                {l.docNo});
        }
        // These tables do not fit the loop: a transfer line has no LocID, adjustments and
        // write-offs have key columns of their own, and a BOM is keyed by text.
        module().InvDatabase.execScript(QStringLiteral(R"(
INSERT INTO TransferDetail (DocNo, Num, ItemID, UOM) VALUES (11, 1, 'A1', 'PC');
INSERT INTO AdjustmentDetail (AdjustID, Num, ItemID, LocID, UOM) VALUES (1, 1, 'A1', 'MAIN', 'PC');
INSERT INTO WriteOffDetail (WriteOffID, Num, ItemID, LocID, UOM) VALUES (1, 1, 'A1', 'MAIN', 'PC');
INSERT INTO BOMDetail (BOMID, ItemID, LocID, UOM) VALUES ('B1', 'A1', 'MAIN', 'PC');
)"));
    }
};

TEST_F(QueryTexts, EveryFixedTextRunsAndFindsTheSeededRows) {
    Tdm& m = module();
    std::vector<db::DataSet*> queries;
    // Among the module's own data sets, those bound to a table name and those without a text are
    // passed over; only fixed queries are gathered.
    for (db::DataSet* ds : m.ownDataSets()) {
        if (ds->tableName().isEmpty() && !ds->sql().isEmpty()) {
            queries.push_back(ds);
        }
    }
    for (DataModule* mod :
         std::initializer_list<DataModule*>{&m.dmLookup, &m.dmMtn, &m.dmReport, &m.dmReport1}) {
        for (db::DataSet* ds : mod->dataSets()) {
            if (!ds->sql().isEmpty()) {
                queries.push_back(ds);
            }
        }
    }
    // Every fixed text of the modules (the item list among dm's own), and
    // nothing twice.
    EXPECT_EQ(queries.size(), std::size_t(4 + 5 + 3 + 38 + 15));

    // This query looks up one unit's conversions and finds nothing until a unit is given. The
    // check in the loop works both ways: the query named here must be empty, and the others must
    // not be.
    const QSet<QString> emptyWithoutParameter{QStringLiteral("queConversion")};
    for (db::DataSet* ds : queries) {
        const std::string name = ds->objectName().toStdString();
        // Caught for each query, so that one broken text is reported under its name and the rest
        // still run.
        try {
            ds->close();  // the item list was opened with the company
            ds->open();
        } catch (const std::exception& e) {
            ADD_FAILURE() << name << ": " << e.what();
            continue;
        }
        EXPECT_EQ(ds->isEmpty(), emptyWithoutParameter.contains(ds->objectName())) << name;
    }
    // A detail query follows its header's row.
    EXPECT_EQ(m.dmReport.queWODetail.recordCount(), 1);
    EXPECT_EQ(m.dmReport.queBOMDetail.asString(QStringLiteral("ItemID")), QStringLiteral("A1"));
    EXPECT_EQ(m.dmReport.queDO.asString(QStringLiteral("Name")), QStringLiteral("Customer One"));
    // Closed only now, because the checks on the detail queries read rows of data sets that must
    // still be open.
    for (db::DataSet* ds : queries) {
        ds->close();
    }
}

TEST_F(QueryTexts, CrossTabsGiveYearQuarterAndMonthAndTakeACondition) {
    // The transaction is a variant because a BOM is identified by the text "B1" and the other
    // documents by numbers; both are compared as strings. The date parts follow from the seeded
    // rows: the cash order of 2001-11-30 gives year 2001, quarter 4, month 11.
    const struct {
        const char* name;
        QVariant transaction;
        int year, quarter, month;
    } cases[] = {
        {"dstXTQuo", 1, 2001, 1, 2},       {"dstXTSO", 2, 2001, 2, 5},
        {"dstXTDO", 3, 2001, 3, 8},        {"dstXTCO", 4, 2001, 4, 11},
        {"dstXTInv", 5, 2002, 1, 1},       {"dstXTPO", 6, 2002, 2, 4},
        {"dstXTCN", 7, 2002, 3, 7},        {"dstXTDN", 8, 2002, 4, 12},
        {"dstXTRec", 9, 2003, 1, 3},       {"dstXTIss", 10, 2003, 2, 6},
        {"dstXTTransfer", 11, 2003, 3, 9}, {"dstXTBOM", QStringLiteral("B1"), 2003, 4, 10},
        {"dstXTOpen", 1, 2004, 1, 1},      {"dstXTAdj", 1, 2004, 2, 5},
        {"dstXTWO", 1, 2004, 3, 9},
    };
    // Stops the test when a cross-tab query exists without a row in the table above.
    ASSERT_EQ(std::size(cases), querytext::crossTabQueries().size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db::DataSet* ds = module().dmReport1.find(QString::fromLatin1(c.name));
        ASSERT_NE(ds, nullptr);
        ds->open();
        // The fixture holds one document of each kind, so a second row would mean that a join
        // multiplies documents.
        ASSERT_EQ(ds->recordCount(), 1);
        EXPECT_EQ(ds->value(QStringLiteral("Transaction")).toString(), c.transaction.toString());
        EXPECT_EQ(ds->value(QStringLiteral("Year")).toInt(), c.year);
        EXPECT_EQ(ds->value(QStringLiteral("Quarter")).toInt(), c.quarter);
        EXPECT_EQ(ds->value(QStringLiteral("Month")).toInt(), c.month);
        ds->close();

        // The criteria forms append a condition on the summary's columns.
        const QString base = ds->sql();
        // A condition that no row meets: an empty result shows that it was applied, and the
        // absence of an error that the text can take a WHERE at its end. A cross-tab text must
        // therefore not end in a WHERE, GROUP BY or ORDER BY of its own.
        ds->setSql(base + QStringLiteral(" WHERE 1 = 0"));
        EXPECT_NO_THROW(ds->open());
        EXPECT_TRUE(ds->isEmpty());
        // The text is put back because the data set belongs to the module, and dstXTQuo is opened
        // again below.
        ds->setSql(base);
    }
    // Unaliased qualified columns keep their own names.
    db::DataSet& quo = module().dmReport1.dstXTQuo;
    quo.open();
    QStringList fields;
    for (int i = 0; i < quo.fieldCount(); ++i) {
        fields << quo.field(i).name;
    }
    // Both the names and their order are pinned.
    EXPECT_EQ(fields, (QStringList{"Transaction", "Year", "Quarter", "Month", "Customer ID",
                                   "Customer Name", "Business Type", "Region", "Status", "Shipment",
                                   "Terms", "Sales Person", "Prepared By", "Attention",
                                   "Gross Total", "Net Total"}));
    EXPECT_EQ(quo.value(QStringLiteral("Region")).toString(), QStringLiteral("North"));
}

TEST_F(QueryTexts, MaintenanceGridsWriteTheirBatchBack) {
    TdmMtn& mtn = module().dmMtn;
    mtn.quePriceSch.open();
    // Posting only ends the edit of the row; the new price stays in the data set's batch, and a
    // query on the same connection still reads the seeded 2.5.
    mtn.quePriceSch.edit();
    mtn.quePriceSch.setValue(QStringLiteral("Price1"), 3.75);
    mtn.quePriceSch.post();
    mtn.queInventory.open();
    mtn.queInventory.edit();
    mtn.queInventory.setValue(QStringLiteral("ReorderQty"), 7);
    mtn.queInventory.post();
    // Nothing reaches the file before the grid's form updates the batch.
    db::Connection& c = module().InvDatabase;
    EXPECT_EQ(number(c, QStringLiteral("SELECT Price1 FROM PriceSchedule")), 2.5);
    // Each grid keeps its own batch, so one update does not write the other's changes.
    mtn.quePriceSch.updateBatch();
    mtn.queInventory.updateBatch();
    EXPECT_EQ(number(c, QStringLiteral("SELECT Price1 FROM PriceSchedule")), 3.75);
    EXPECT_EQ(number(c, QStringLiteral("SELECT ReorderQty FROM Inventory")), 7.0);
}

TEST_F(QueryTexts, ConversionsOfAUnitWithoutAnyAreEmpty) {
    TdmLookup& lookup = module().dmLookup;
    // PC occurs in the seed only as the target of a conversion, never as its source, so the query
    // opens without rows.
    lookup.OpenConversions(QStringLiteral("PC"));
    EXPECT_TRUE(lookup.queConversion.isOpen());
    EXPECT_TRUE(lookup.queConversion.isEmpty());
    // The second call changes the unit while the query is still open. The lower-case name finds
    // the row stored as BOX, so the match ignores case.
    lookup.OpenConversions(QStringLiteral("box"));
    ASSERT_EQ(lookup.queConversion.recordCount(), 1);
    EXPECT_EQ(lookup.queConversion.asString(QStringLiteral("ConvertedUOM")), QStringLiteral("PC"));
    EXPECT_EQ(lookup.queConversion.asDouble(QStringLiteral("Factor")), 12.0);
}

TEST(DatePart, TakesTheIntervalsOfTheTexts) {
    // Interval names ignore case, and "m" is the month while "n" is the minute: 14:05 on 31 March
    // gives 3 and 5. "y" counts days in the year, so 1 February is 31 + 1 = 32. A "T" between date
    // and time is accepted, and a fraction of a second is cut off.
    const struct {
        const char* interval;
        const char* date;
        int expected;
    } cases[] = {
        {"yyyy", "2001-08-15", 2001},
        {"YYYY", "2001-08-15", 2001},
        {"q", "2001-01-01", 1},
        {"q", "2001-03-31", 1},
        {"q", "2001-04-01", 2},
        {"q", "2001-12-31", 4},
        {"m", "2001-08-15", 8},
        {"y", "2001-02-01", 32},
        {"d", "2001-08-15", 15},
        {"w", "2001-08-15", 4},   // a Wednesday; Sunday is 1
        {"ww", "2001-01-06", 1},  // 1 January 2001 was a Monday
        {"ww", "2001-01-07", 2},  // the next Sunday starts week 2
        {"h", "2003-03-31 14:05:09", 14},
        {"n", "2003-03-31 14:05:09", 5},
        {"s", "2003-03-31 14:05:09", 9},
        {"m", "2003-03-31 14:05:09", 3},
        {"h", "2003-03-31T14:05:09", 14},
        {"s", "2003-03-31 14:05:09.250", 9},
        // No time zone moves a stored time: 02:30 is kept where a local
        // clock skipped it.
        {"h", "2003-03-30 02:30:00", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(querytext::datePart(QString::fromLatin1(c.interval), QString::fromLatin1(c.date))
                      .toInt(),
                  c.expected)
            << c.interval << " " << c.date;
    }
    // A null date gives a null part and not an error, so a row without a date does not stop a
    // query. An unknown interval or an unreadable date does throw.
    EXPECT_TRUE(querytext::datePart(QStringLiteral("q"), QVariant()).isNull());
    EXPECT_THROW(querytext::datePart(QStringLiteral("fortnight"), QStringLiteral("2001-01-01")),
                 EValdermok);
    EXPECT_THROW(querytext::datePart(QStringLiteral("m"), QStringLiteral("soon")), EValdermok);
}

TEST(DatePart, StaysRegisteredWhenTheConnectionOpensAnotherFile) {
    testsupport::TempDir dir;
    db::Connection first;
    // The file is prepared through another connection, so that the one under test first meets it
    // after the functions are registered.
    testsupport::makeCompanyFile(dir.file(QStringLiteral("a.zqv")), first);
    first.close();
    db::Connection c;
    // Registered once, before a file is open. The registration has to survive the close and the
    // opening of the second file below.
    querytext::registerSqlFunctions(c);
    c.open(dir.file(QStringLiteral("a.zqv")));
    c.close();
    testsupport::makeCompanyFile(dir.file(QStringLiteral("b.zqv")), c);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT DatePart('q', '2002-07-07')")).toInt(), 3);
    EXPECT_TRUE(c.scalar(QStringLiteral("SELECT DatePart('q', NULL)")).isNull());
    // Called directly, the function throws EValdermok; called from SQL, the same mistake reaches
    // the caller as a database error.
    EXPECT_THROW(c.scalar(QStringLiteral("SELECT DatePart('x', '2002-07-07')")), db::DbError);
}

}  // namespace

// The condition goes in front of the first closing clause, before GROUP BY when there is one, and
// is trimmed. The line break after it matters when it ends in a "--" comment, which would
// otherwise swallow the ORDER BY that follows. A condition of blanks alone leaves the text as it
// was.
TEST(WithCondition, GoesBeforeTheClosingClausesAndEndsItsLine) {
    const struct {
        const char* sql;
        const char* condition;
        const char* expected;
    } cases[] = {
        {"SELECT * FROM Issue ORDER BY DocNo", "Voided = 0",
         "SELECT * FROM Issue WHERE Voided = 0\n ORDER BY DocNo"},
        {"SELECT a FROM T GROUP BY a ORDER BY a", "a > 1",
         "SELECT a FROM T WHERE a > 1\n GROUP BY a ORDER BY a"},
        {"SELECT a FROM T", " a > 1 -- note ", "SELECT a FROM T WHERE a > 1 -- note\n"},
        {"SELECT a FROM T ORDER BY a", " \t\n ", "SELECT a FROM T ORDER BY a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            querytext::withCondition(QString::fromLatin1(c.sql), QString::fromLatin1(c.condition)),
            QString::fromLatin1(c.expected));
    }
}

TEST_F(QueryTexts, TheReadOnlyConnectionReadsTheBusinessTablesOnly) {
    db::Connection& reader = module().InvReadOnly;
    ASSERT_TRUE(reader.isOpen());
    for (const QString& table : querytext::readableTables()) {
        // A name in the readable list that is no company table fails here, apart from the question
        // of access.
        ASSERT_NE(schema::findTable(schema::companyTables(), table), nullptr)
            << table.toStdString();
        EXPECT_NO_THROW(reader.scalar(
            QStringLiteral("SELECT count(*) FROM %1").arg(db::quoteIdentifier(table))))
            << table.toStdString();
    }
    // These tables are refused by the read-only connection.
    for (const char* table : {"Users", "Log", "Preference", "ReportItem", "Version"}) {
        EXPECT_THROW(reader.scalar(
                         QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(table))),
                     db::DbError)
            << table;
    }
    // DatePart has to be available on this connection too; the seeded invoice is dated 2002-01-15.
    EXPECT_EQ(
        reader.scalar(QStringLiteral("SELECT DatePart('yyyy', TranDate) FROM Invoice")).toInt(),
        2002);
    // The table was read a moment ago, so it is the writing that is refused.
    EXPECT_THROW(reader.exec(QStringLiteral("DELETE FROM Invoice")), db::DbError);
    // Disconnecting the company file has to close the second connection as well, or it would keep
    // hold of a file the program has left.
    module().DisconnectCompanyFile();
    EXPECT_FALSE(reader.isOpen());
}
