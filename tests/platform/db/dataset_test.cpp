/*
 * Drives DataSet against a real SQLite file and compares three views of it: what the data set
 * shows, what the file holds (read with fileText), and which signals and handlers ran. The
 * fixtures build on CompanyFile, whose conn serves the data sets while other plays a second
 * workstation on the same file. Most tests open a small table, change it through edit, setValue
 * and post or behind the data set's back through other, then check both sides. Post writes at once
 * under the default lock type, while LockType::Batch holds the changes in memory until
 * updateBatch. The later sections cover catching up with a changed file, master and detail,
 * handlers, held-back display signals, closing, and sets filled from memory.
 */
#include "platform/db/dataset.h"
#include "tests/platform/db/db_test_util.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QRegularExpression>
#include <QSignalSpy>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using db::Currency;
using db::DataSet;
using db::DataSetState;
using db::DbError;
using db::ErrorKind;
using db::LockType;

// Runs f and hands back the kind of the DbError it throws, so that one EXPECT_EQ can check both
// that a call failed and why. An exception of another type is not caught here and ends the test as
// a failure.
template <typename F>
ErrorKind kindOf(F&& f) {
    try {
        f();
    } catch (const DbError& e) {
        return e.kind();
    }
    // Needed because a return value has to follow: a test that expects ErrorKind::Other would
    // otherwise pass although nothing was thrown. ADD_FAILURE records the failure and lets the
    // function go on to its return.
    ADD_FAILURE() << "no DbError was thrown";
    return ErrorKind::Other;
}

// Adds nothing to CompanyFile but a suite name. GoogleTest builds a new fixture object and runs
// SetUp again for every TEST_F, so no test may count on an object left by an earlier one.
class DataSetTest : public dbtest::CompanyFile {};

// ------------------------------------------------------------ opening

TEST_F(DataSetTest, OpensATableInTheOrderOfItsIndex) {
    // One way of asking for an order and the codes expected in that order.
    struct Case {
        // Field names separated by semicolons, where a space after the semicolon is allowed; empty
        // means that no field order is set.
        QString fields;
        // The name of an index, given instead of field names; empty means none.
        QString index;
        QStringList codes;
    };
    // The expected orders follow from the rows. By Category and Qty, B2 comes first with FX, then
    // the HW rows by quantity: A1 with 5, D4 with 7, C3 with 10. By PrimaryKey the IDs 1 to 4 give
    // C3, A1, B2, D4, which is also the order without any index.
    const std::vector<Case> cases = {
        {"Code", "", {"A1", "B2", "C3", "D4"}},
        {"Category; Code", "", {"B2", "A1", "C3", "D4"}},
        {"Category;Qty", "", {"B2", "A1", "D4", "C3"}},
        {"", "PrimaryKey", {"C3", "A1", "B2", "D4"}},
        {"", "ByName", {"B2", "C3", "D4", "A1"}},  // the index Items_ByName, text ignoring case
        {"", "Items_Code", {"A1", "B2", "C3", "D4"}},
        {"", "", {"C3", "A1", "B2", "D4"}},  // as stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.fields + "|" + c.index).toStdString());
        DataSet ds("tblItems");
        ds.setConnection(&conn);
        ds.setTableName("Items");
        // The two setters are skipped for empty texts, so that the last case opens a table on
        // which no order was ever set, rather than one set to an empty name.
        if (!c.fields.isEmpty()) {
            ds.setIndexFieldNames(c.fields);
        }
        if (!c.index.isEmpty()) {
            ds.setIndexName(c.index);
        }
        ds.open();
        EXPECT_EQ(ds.state(), DataSetState::Browse);
        EXPECT_EQ(column(ds, "Code"), c.codes);
    }
}

// The parameters are set under other spellings than the select uses: "cat" for :Cat and ":MINQTY"
// for :MinQty. Both have to arrive, so neither the letter case nor a leading colon may matter in
// setParameter.
TEST_F(DataSetTest, QueryBindsNamedParametersIgnoringCase) {
    DataSet ds("qryItems");
    ds.setConnection(&conn);
    ds.setSql("SELECT Code, Qty FROM Items WHERE Category = :Cat AND Qty >= :MinQty ORDER BY Code");
    ds.setParameter("cat", "hw");
    ds.setParameter(":MINQTY", 6);
    ds.open();
    EXPECT_EQ(column(ds, "Code"), (QStringList{"C3", "D4"}));
    EXPECT_EQ(ds.fieldCount(), 2);

    // The value of Cat is not set again and has to survive the requery. With the bound lowered
    // from 6 to 0, A1 with its quantity of 5 joins C3 with 10 and D4 with 7.
    ds.setParameter("MinQty", 0);
    ds.requery();
    EXPECT_EQ(column(ds, "Code"), (QStringList{"A1", "C3", "D4"}));
}

// A plain ? takes the values of the list in the order in which the marks stand in the statement,
// so 'HW' goes to Category and 6 to Qty.
TEST_F(DataSetTest, QueryBindsPositionalParametersInOrder) {
    DataSet ds("qryItems");
    ds.setConnection(&conn);
    ds.setSql("SELECT Code FROM Items WHERE Category = ? AND Qty >= ? ORDER BY Code");
    ds.setParameters({"HW", 6});
    ds.open();
    EXPECT_EQ(column(ds, "Code"), (QStringList{"C3", "D4"}));

    // With numbered marks the number decides and not the place: ?2 stands first in the statement
    // but takes the second value, 6, and ?1 takes 'HW'. Binding by place would compare Qty with
    // 'HW'.
    DataSet numbered("qryNumbered");
    numbered.setConnection(&conn);
    numbered.setSql("SELECT Code FROM Items WHERE Qty >= ?2 AND Category = ?1 ORDER BY Code");
    numbered.setParameters({"HW", 6});
    numbered.open();
    EXPECT_EQ(column(numbered, "Code"), (QStringList{"C3", "D4"}));
}

TEST_F(DataSetTest, OpeningWithoutAnOpenConnectionFails) {
    // Three states have to be told apart from an empty result: no connection set, a connection
    // that was never opened, and navigation on a set that is not open. Each of them throws a
    // DbError.
    DataSet ds("tblItems");
    ds.setTableName("Items");
    EXPECT_THROW(ds.open(), DbError);
    db::Connection closed;
    ds.setConnection(&closed);
    EXPECT_THROW(ds.open(), DbError);
    EXPECT_FALSE(ds.isOpen());
    EXPECT_THROW(ds.first(), DbError);
}

// ---------------------------------------------------------- navigation

TEST_F(DataSetTest, NavigatesWithBofAndEof) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    // Record numbers count from 0, so the four rows are 0 to 3, and moveTo(4) further down is
    // already out of range.
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(ds.recordCount(), 4);

    ds.next();
    ds.next();
    EXPECT_EQ(ds.value("Code").toString(), "C3");
    EXPECT_FALSE(ds.bof());
    EXPECT_FALSE(ds.eof());

    // last() sets eof() while it stands on a real row, D4. The flag therefore does not mean that
    // there is no current row, and prior() clears it again.
    ds.last();
    EXPECT_EQ(ds.value("Code").toString(), "D4");
    EXPECT_TRUE(ds.eof());
    ds.next();  // already at the end: stays
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_TRUE(ds.eof());

    ds.prior();
    EXPECT_EQ(ds.value("Code").toString(), "C3");
    EXPECT_FALSE(ds.eof());

    ds.first();
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.value("Code").toString(), "A1");
    ds.prior();
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 0);

    EXPECT_TRUE(ds.moveTo(2));
    EXPECT_EQ(ds.value("Code").toString(), "C3");
    // A target out of range is refused with false and leaves the cursor alone, as the record
    // number 2 afterwards shows.
    EXPECT_FALSE(ds.moveTo(4));
    EXPECT_FALSE(ds.moveTo(-1));
    EXPECT_EQ(ds.recNo(), 2);

    // Walking backwards from the end visits every row once.
    QStringList backwards;
    // The loop depends on bof() staying false when prior() arrives at row 0, and turning true only
    // at the next prior(), which cannot move. If arriving set it at once, A1 would be left out.
    for (ds.last(); !ds.bof(); ds.prior()) {
        backwards << ds.asString("Code");
    }
    EXPECT_EQ(backwards, (QStringList{"D4", "C3", "B2", "A1"}));
}

// Code that loops or reads without asking first must work on an empty set: both end flags are
// true, the record number is -1, a field reads as null and the moves do nothing. Removing is
// different and throws, since there is no row to remove.
TEST_F(DataSetTest, AnEmptySetIsAtBothEnds) {
    DataSet ds("qryNone");
    ds.setConnection(&conn);
    ds.setSql("SELECT * FROM Items WHERE Qty < 0");
    ds.open();
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.bof());
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), -1);
    EXPECT_TRUE(ds.isNull("Code"));
    ds.first();
    ds.next();
    ds.prior();
    ds.last();
    EXPECT_TRUE(ds.bof() && ds.eof());
    EXPECT_EQ(column(ds, "Code"), QStringList());
    // The fields are known even without rows.
    EXPECT_EQ(ds.fieldCount(), 8);
    EXPECT_THROW(ds.remove(), DbError);
}

TEST_F(DataSetTest, FieldsAreFoundIgnoringCaseAndReadInTheirTypes) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    EXPECT_EQ(ds.value("code"), ds.value("CODE"));
    EXPECT_EQ(ds.value("cOdE").toString(), "A1");
    EXPECT_EQ(ds.fieldIndex("qTY"), ds.fieldIndex("Qty"));
    // An unknown name gives -1 from fieldIndex, for callers that want to ask, but throws from
    // value, so that a misspelt field cannot pass for a null.
    EXPECT_EQ(ds.fieldIndex("Nothing"), -1);
    EXPECT_THROW(ds.value("Nothing"), DbError);
    // The row id used for writing is not one of the fields.
    EXPECT_EQ(ds.fieldCount(), 8);
    EXPECT_EQ(ds.field(0).name, "ID");

    // Currency counts in ten-thousandths: 0.05 is the raw value 500, and as text it shows four
    // decimals, "0.0500".
    EXPECT_EQ(ds.asCurrency("price"), Currency::fromRaw(500));
    EXPECT_EQ(ds.value("Price").metaType(), QMetaType::fromType<Currency>());
    EXPECT_EQ(ds.asString("Price"), "0.0500");
    EXPECT_EQ(ds.value("Active"), QVariant(true));
    EXPECT_EQ(ds.asDate("Added"), QDate(2001, 1, 1));
    EXPECT_EQ(ds.asString("Added"), "2001-01-01");
    EXPECT_EQ(ds.asInt("Qty"), 5);
    EXPECT_EQ(ds.field(ds.fieldIndex("Code")).width, 10);
    EXPECT_EQ(ds.field(ds.fieldIndex("Price")).type, db::FieldType::Currency);
}

// ------------------------------------------------------ optimistic writes

TEST_F(DataSetTest, PostWritesOnlyTheColumnsThatChanged) {
    // Post checks and writes by column. Only Name and Price are changed here, so the quantity of
    // 99 written by the other connection neither counts as a conflict nor gets overwritten with
    // the 5 that this data set still holds.
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    ASSERT_EQ(ds.value("Code").toString(), "A1");
    // Another workstation changes a column this one does not touch.
    other.exec("UPDATE Items SET Qty = 99 WHERE Code = 'A1'");

    ds.edit();
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    ds.setValue("Name", "Washer M8");
    ds.setValue("Price", 0.07);
    EXPECT_TRUE(ds.isModified());
    ds.post();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    // The Price inside the || expression is the plain stored number, hence 0.07 and not the four
    // decimals that a Price column selected on its own gives in other tests.
    EXPECT_EQ(fileText("SELECT Name || '|' || Qty || '|' || Price FROM Items WHERE Code = 'A1'"),
              "Washer M8|99|0.07");
    EXPECT_EQ(ds.value("Name").toString(), "Washer M8");
}

TEST_F(DataSetTest, CancelDropsTheEditBuffer) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    ds.edit();
    // While the row is being edited, value() answers from the edit buffer, which is why the new
    // name shows before any post and is gone after cancel().
    ds.setValue("Name", "changed");
    EXPECT_EQ(ds.value("Name").toString(), "changed");
    ds.cancel();
    EXPECT_EQ(ds.value("Name").toString(), "washer");
    EXPECT_EQ(fileText("SELECT Name FROM Items WHERE Code = 'A1'"), "washer");
    // Moving on posts an open edit, as the grid does.
    ds.edit();
    ds.setValue("Qty", 6);
    ds.next();
    EXPECT_EQ(fileText("SELECT Qty FROM Items WHERE Code = 'A1'"), "6");
}

// One conflict on the row A1: the other connection changes a column, then this data set changes
// the same column and posts. There is a case for each kind of value, because the check has to
// compare what was read with what is stored for all of them.
struct StaleCase {
    // Label for the test output, printed through PrintTo.
    const char* name;
    const char* otherSql;  // what the other workstation did to A1
    const char* field;     // the field this one then changes
    // What this data set tries to write; it must not reach the file.
    QVariant value;
    const char* fileCheck;  // SELECT of A1's column
    // Compared twice: with the result of fileCheck, and with asString of the field after a
    // requery. The select therefore has to format its value the way asString does.
    const char* fileAfter;  // what the file must still hold
};

// GoogleTest finds this overload through the namespace of its argument and uses it to print the
// parameter. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const StaleCase& c, std::ostream* os) {
    *os << c.name;
}

// CompanyFile brings the files and connections, WithParamInterface adds GetParam(); the two
// together let TEST_P use the same fixture as the plain tests.
class StaleRow : public dbtest::CompanyFile, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleRow, APostAfterAnotherWorkstationChangedTheColumnWritesNothing) {
    const StaleCase& c = GetParam();
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    ASSERT_EQ(ds.value("Code").toString(), "A1");
    // The order matters: the data set has read A1 already, so it holds the old value and cannot
    // know of the change until its post compares the two.
    other.exec(c.otherSql);

    ds.edit();
    ds.setValue(c.field, c.value);
    EXPECT_EQ(kindOf([&] { ds.post(); }), ErrorKind::StaleRow);
    EXPECT_EQ(fileText(c.fileCheck), c.fileAfter);
    // The edit is still there for the user to cancel or retry.
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    // The edit has to be dropped first, since the failed post left it open. The requery then
    // brings in the other connection's value, and the locate makes sure that it is read from A1.
    ds.cancel();
    ds.requery();
    ASSERT_TRUE(ds.locate("Code", {"A1"}));
    EXPECT_EQ(ds.asString(c.field), c.fileAfter);
}

// The selects shape their results for the comparison with asString: printf gives "0.0600" for
// money, iif gives "false" for a boolean, ifnull gives an empty text for a null. In the boolean
// case both sides write false. It still counts as a conflict, because the file no longer holds the
// true that was read.
INSTANTIATE_TEST_SUITE_P(
    Table, StaleRow,
    ::testing::Values(
        StaleCase{"text", "UPDATE Items SET Name = 'Spring washer' WHERE Code = 'A1'", "Name",
                  "Flat washer", "SELECT Name FROM Items WHERE Code = 'A1'", "Spring washer"},
        // Only the letter case changed: still a change someone made.
        StaleCase{"text_case", "UPDATE Items SET Name = 'WASHER' WHERE Code = 'A1'", "Name",
                  "Flat washer", "SELECT Name FROM Items WHERE Code = 'A1'", "WASHER"},
        StaleCase{"text_to_null", "UPDATE Items SET Name = NULL WHERE Code = 'A1'", "Name",
                  "Flat washer", "SELECT ifnull(Name, '') FROM Items WHERE Code = 'A1'", ""},
        StaleCase{"integer", "UPDATE Items SET Qty = 6 WHERE Code = 'A1'", "Qty", 4,
                  "SELECT Qty FROM Items WHERE Code = 'A1'", "6"},
        StaleCase{"money", "UPDATE Items SET Price = 0.06 WHERE Code = 'A1'", "Price", 0.07,
                  "SELECT printf('%.4f', Price) FROM Items WHERE Code = 'A1'", "0.0600"},
        StaleCase{"date", "UPDATE Items SET Added = '2020-05-05' WHERE Code = 'A1'", "Added",
                  QDate(2021, 1, 1), "SELECT Added FROM Items WHERE Code = 'A1'", "2020-05-05"},
        StaleCase{"boolean", "UPDATE Items SET Active = 0 WHERE Code = 'A1'", "Active", false,
                  "SELECT iif(Active, 'true', 'false') FROM Items WHERE Code = 'A1'", "false"}));

TEST_F(DataSetTest, MoneyWithMoreDecimalsInTheFileIsNotAChange) {
    // Another program stored more decimals than money has; the value read
    // is rounded, and the check compares at four decimals too.
    other.exec("UPDATE Items SET Price = 0.050049 WHERE Code = 'A1'");
    // The stored 0.050049 reads as 0.0500, raw value 500. A check against the exact stored number
    // would find a difference and refuse the post as stale, although nobody had changed the price
    // since it was read.
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    EXPECT_EQ(ds.asCurrency("Price"), Currency::fromRaw(500));
    ds.edit();
    ds.setValue("Price", QVariant::fromValue(Currency::fromRaw(600)));
    ds.post();
    EXPECT_EQ(fileText("SELECT Price FROM Items WHERE Code = 'A1'"), "0.0600");
}

// An amount another program stored beyond the range, or as a text that is
// no number, can be corrected: the write's check takes it for what was read.
TEST_F(DataSetTest, AnAmountThatIsNoAmountCanBeCorrected) {
    // These are SQL literals, put into the statement as text and not bound, so that each keeps its
    // own storage form: two texts, a blob, and two numbers too large for a double, which SQLite
    // stores as infinities.
    for (const char* stored : {"'NaN'", "'-Infinity'", "x'00'", "1e999", "-1e999"}) {
        SCOPED_TRACE(stored);
        // Each round ends with 0.06 in the file, so the bad value is written anew before the next
        // data set opens.
        other.exec(QStringLiteral("UPDATE Items SET Price = %1 WHERE Code = 'A1'").arg(stored));
        DataSet ds("tblItems");
        openTable(ds, "Items", "Code");
        // Such a value is read as an amount marked beyond the range, neither null nor zero, so a
        // program can tell that it needs correcting.
        EXPECT_TRUE(ds.asCurrency("Price").isBeyondRange());
        ds.edit();
        ds.setValue("Price", QVariant::fromValue(Currency::fromRaw(600)));
        ds.post();
        EXPECT_EQ(fileText("SELECT Price FROM Items WHERE Code = 'A1'"), "0.0600");
    }
}

// The refused delete leaves the row in the data set and the cursor on it, although the file has
// lost it.
TEST_F(DataSetTest, DeletingARowAnotherWorkstationDeletedFails) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    other.exec("DELETE FROM Items WHERE Code = 'A1'");
    EXPECT_EQ(kindOf([&] { ds.remove(); }), ErrorKind::StaleRow);
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.value("Code").toString(), "A1");

    // The next row is B2, which still exists in the file and can be removed. The cursor then takes
    // the row that moves up, C3. With A1 deleted by the other connection, C3 and D4 are left in
    // the file.
    ds.next();
    ds.remove();
    EXPECT_EQ(ds.value("Code").toString(), "C3");
    EXPECT_EQ(fileText("SELECT group_concat(Code) FROM (SELECT Code FROM Items ORDER BY Code)"),
              "C3,D4");
}

// Order 1 has lines that refer to it, so the file refuses the delete. The data set may take the
// row out only when the file agreed, hence the unchanged count and current row.
TEST_F(DataSetTest, ADeleteRefusedForRelatedRecordsKeepsTheRow) {
    DataSet ds("tblOrders");
    openTable(ds, "Orders", "ID");
    EXPECT_EQ(kindOf([&] { ds.remove(); }), ErrorKind::RelatedRecords);
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.value("ID").toInt(), 1);
    EXPECT_EQ(fileText("SELECT count(*) FROM Orders"), "3");
}

// A new row has a null ID while it is being typed, since the counter is given by the file. Post
// must read the row back: only Code was set, yet ID, Qty, Price, Active and Added all hold values
// afterwards.
TEST_F(DataSetTest, InsertedRowsGetTheirCounterAndDefaultsBack) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    ds.append();
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_EQ(ds.recNo(), 4);
    EXPECT_TRUE(ds.isNull("ID"));
    ds.setValue("Code", "E5");
    ds.post();
    EXPECT_EQ(ds.value("ID").toInt(), 5);
    EXPECT_EQ(ds.value("Qty").toInt(), 0);
    EXPECT_EQ(ds.asCurrency("Price"), Currency());
    EXPECT_EQ(ds.value("Active"), QVariant(true));
    EXPECT_EQ(ds.value("Added"), QVariant(QDate(2001, 1, 1)));
    EXPECT_EQ(fileText("SELECT ID || '|' || Code FROM Items WHERE Code = 'E5'"), "5|E5");

    // A counter is never handed out twice, even after the last row went.
    ds.remove();
    // With E5 gone the largest ID in the table is 4 again. The next row still gets 6 and not 5, so
    // numbers that once pointed to a deleted row cannot point to a new one.
    ds.append();
    ds.setValue("Code", "E6");
    ds.post();
    EXPECT_EQ(ds.value("ID").toInt(), 6);
}

// insert() puts the row at the current position: the cursor is on B2 at 1, the new row becomes 1
// and B2 moves to 2. It stays there after the post, where append() would have put it at the end.
TEST_F(DataSetTest, InsertPutsTheNewRowBeforeTheCurrentOne) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    ds.next();  // B2
    ds.insert();
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(ds.recordCount(), 5);
    ds.setValue("Code", "AB");
    ds.setValue("Added", QDate(2024, 2, 29));
    ds.post();
    EXPECT_EQ(column(ds, "Code"), (QStringList{"A1", "AB", "B2", "C3", "D4"}));
    EXPECT_EQ(fileText("SELECT Added FROM Items WHERE Code = 'AB'"), "2024-02-29");
}

TEST_F(DataSetTest, ARefusedInsertStaysOpenForCorrection) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    ds.append();
    ds.setValue("Code", "a1");  // the index ignores case
    // "a1" collides with the stored "A1". The refusal leaves the state at Insert with the buffer
    // kept, so only the code has to be corrected before posting again. The count of 5 shows that
    // the failed try added no row.
    EXPECT_EQ(kindOf([&] { ds.post(); }), ErrorKind::DuplicateKey);
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds.setValue("Code", "F6");
    ds.post();
    EXPECT_EQ(fileText("SELECT count(*) FROM Items"), "5");

    // A cancelled insert leaves nothing behind.
    ds.append();
    ds.setValue("Code", "G7");
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(fileText("SELECT count(*) FROM Items WHERE Code = 'G7'"), "0");
}

// Moving off a new row: one nobody typed into (only its defaults set) is
// dropped, whatever moves the cursor and wherever the row stands; a typed
// one is posted. Every other row keeps its own values.
TEST_F(DataSetTest, LeavingAnUntouchedNewRowDropsItAndLeavesTheOthersAlone) {
    // One way of leaving a new row and the row the cursor must then stand on.
    struct Case {
        const char* name;
        // Decides whether the new row stands below or above the row moved to, which matters when
        // dropping it shifts the positions.
        bool append;  // else insert() before B2
        std::function<void(DataSet&)> move;
        const char* landsOn;
    };
    // Targets are counted with the new row still in place. After the insert before B2 the rows are
    // A1, new, B2, C3, D4, so moveTo(3) means C3, although C3 ends up at position 2 once the new
    // row is dropped. Counting after the drop would land on D4.
    const std::vector<Case> cases = {
        {"moveTo the first row", true, [](DataSet& d) { d.moveTo(0); }, "A1"},
        {"prior from the end", true, [](DataSet& d) { d.prior(); }, "D4"},
        {"first", true, [](DataSet& d) { d.first(); }, "A1"},
        {"locate", true, [](DataSet& d) { d.locate("Code", {"B2"}); }, "B2"},
        {"moveTo below, the new row above", false, [](DataSet& d) { d.moveTo(3); }, "C3"},
        {"next, the new row above", false, [](DataSet& d) { d.next(); }, "B2"},
        {"prior, the new row above", false, [](DataSet& d) { d.prior(); }, "A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataSet ds("tblItems");
        openTable(ds, "Items", "Code");
        // Sets a value in each new row through the handler. Values set there are defaults and do
        // not count as typing; if they did, the untouched row would be posted instead of dropped.
        ds.onNewRecord = [](DataSet& d) { d.setValue("Qty", 1); };
        if (c.append) {
            ds.append();
        } else {
            ds.next();
            ds.insert();
        }
        c.move(ds);
        EXPECT_EQ(ds.state(), DataSetState::Browse);
        // Read before column() is called, because column() walks through the rows and moves the
        // cursor.
        EXPECT_EQ(ds.asString("Code"), QString::fromUtf8(c.landsOn));
        EXPECT_EQ(column(ds, "Code"), (QStringList{"A1", "B2", "C3", "D4"}));
        EXPECT_EQ(fileText("SELECT count(*) FROM Items"), "4");
    }

    // Typed into, the new row stays.
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    // The same move as in the first case, but with a code set after the append. The row now counts
    // as typed into and is posted by moveTo.
    ds.append();
    ds.setValue("Code", "E5");
    ds.moveTo(0);
    EXPECT_EQ(column(ds, "Code"), (QStringList{"A1", "B2", "C3", "D4", "E5"}));
}

// A handler that edits the row again after it was posted (a buffer that
// sets a missing quantity) has that edit posted before the cursor moves:
// the row moved to never takes the edit buffer of the row left.
TEST_F(DataSetTest, AnEditStartedAfterThePostStaysWithItsRow) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    // Opens a new edit from inside the post that moveTo has started. The condition ends the chain:
    // the handler sets 1, which is not <= 0, so another call of it changes nothing.
    ds.afterPost = [](DataSet& d) {
        if (d.asDouble("Qty") <= 0) {
            d.edit();
            d.setValue("Qty", 1);
        }
    };
    ds.last();  // D4
    ds.edit();
    ds.setValue("Qty", 0);
    // The steps that must happen before the cursor moves: the quantity 0 is posted, the handler
    // starts an edit of D4 that sets 1, and that edit is posted too. The last two checks show that
    // the 1 went to D4 and not to A1.
    ds.moveTo(0);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.asString("Code"), "A1");
    EXPECT_EQ(fileText("SELECT Qty FROM Items WHERE Code = 'D4'"), "1");
    EXPECT_EQ(fileText("SELECT count(*) FROM Items WHERE Code = 'A1' AND Qty = 1"), "0");
}

// Both forms of an empty date have to become a real null. typeof tells a null from an empty text
// stored in the column, which an ordinary select might show alike.
TEST_F(DataSetTest, ClearingADateWritesNull) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    // A cleared date edit hands over an invalid date or an empty text.
    ds.edit();
    ds.setValue("Added", "");
    EXPECT_TRUE(ds.isNull("Added"));
    ds.post();
    EXPECT_EQ(fileText("SELECT typeof(Added) FROM Items WHERE Code = 'A1'"), "null");
    ds.next();
    ds.edit();
    ds.setValue("Added", QDate());
    EXPECT_TRUE(ds.isNull("Added"));
    ds.post();
    EXPECT_EQ(fileText("SELECT typeof(Added) FROM Items WHERE Code = 'B2'"), "null");
}

TEST_F(DataSetTest, OptimisticWritesInACallersTransactionFollowItsRollback) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    // The caller owns this transaction, so each post below goes to the file as part of it and can
    // still be taken back by the rollback.
    conn.beginImmediate();
    ds.edit();
    ds.setValue("Name", "Renamed");
    ds.post();  // A1
    ds.append();
    ds.setValue("Code", "E5");
    ds.post();
    ds.first();
    ds.next();
    ds.remove();  // B2
    EXPECT_EQ(column(ds, "Code"), (QStringList{"A1", "C3", "D4", "E5"}));
    conn.rollback();

    // There is no requery between the rollback and these checks, so the data set has to undo its
    // rows itself. The count alone would prove little: one row was added and one removed, which
    // makes 4 before the rollback as well. The three locates tell the states apart.
    EXPECT_EQ(ds.recordCount(), 4);
    ASSERT_TRUE(ds.locate("Code", {"A1"}));
    EXPECT_EQ(ds.value("Name").toString(), "washer");
    EXPECT_FALSE(ds.locate("Code", {"E5"}));
    EXPECT_TRUE(ds.locate("Code", {"B2"}));
    // Max(Name) is "washer" only if A1 has its old name back; with "Renamed" still stored it would
    // give that, and with B2 still deleted the count would be 1.
    EXPECT_EQ(fileText("SELECT count(*) || Max(Name) FROM Items WHERE Code IN ('A1', 'B2')"),
              "2washer");
}

TEST_F(DataSetTest, WritesThroughQuotedNames) {
    // The names need quoting in every statement the data set builds: Group and Default are SQL
    // keywords, and the others hold a percent sign, a double quote or a dollar sign. Inside a
    // quoted SQL name a double quote is written twice, so "A""B" is the field A"B.
    conn.execScript(
        R"(CREATE TABLE "Group" (ID INTEGER PRIMARY KEY AUTOINCREMENT, "Default" TEXT(10),
             "Tax1%" CURRENCY REAL NOT NULL DEFAULT 0, "A""B" INTEGER, "$Amt" DOUBLE);
           INSERT INTO "Group" ("Default", "Tax1%", "A""B") VALUES ('x', 1.5, 1);)");
    DataSet ds("tblGroup");
    openTable(ds, "Group", "Default");
    EXPECT_EQ(ds.asString("tax1%"), "1.5000");
    ds.edit();
    // Fields are addressed by their plain name; the doubling of the quote belongs to the SQL that
    // the data set writes.
    ds.setValue("A\"B", 2);
    ds.setValue("$Amt", 0.5);
    ds.post();
    ds.append();
    ds.setValue("Default", "y");
    ds.post();
    EXPECT_EQ(ds.value("ID").toInt(), 2);
    ds.first();
    ds.remove();
    // The row x is deleted, so only y is left: its text, the default 0.0 of the money column, and
    // a dash for each of the two columns that stayed null.
    EXPECT_EQ(fileText(R"(SELECT group_concat("Default" || "Tax1%" || ifnull("A""B", '-') ||
                         ifnull("$Amt", '-')) FROM "Group")"),
              "y0.0--");
}

// --------------------------------------------- writing back through a query

TEST_F(DataSetTest, AQueryWritesBackToItsUpdateTableByKey) {
    DataSet ds("qryItems");
    ds.setConnection(&conn);
    ds.setSql("SELECT ID, Code, Name, Qty * 2 AS Twice FROM Items ORDER BY Code");
    // A select does not say where its rows belong, so the table and the key fields for writing are
    // named here. ID must be among the selected fields, as its value finds the row to update or
    // delete.
    ds.setUpdateTable("Items", {"ID"});
    ds.open();
    // Twice is computed and has no column of its own to write to, so it is marked read-only, while
    // Name comes straight from the table and is not.
    EXPECT_TRUE(ds.fieldByName("Twice").readOnly);
    EXPECT_FALSE(ds.fieldByName("Name").readOnly);

    ds.edit();
    ds.setValue("Name", "Lock washer");
    ds.post();
    EXPECT_EQ(fileText("SELECT Name FROM Items WHERE Code = 'A1'"), "Lock washer");

    // The same check for foreign changes as with a table: the row is found by its key, but the
    // name stored there is no longer the one read.
    other.exec("UPDATE Items SET Name = 'Other' WHERE Code = 'B2'");
    ds.next();
    ds.edit();
    ds.setValue("Name", "Mine");
    EXPECT_EQ(kindOf([&] { ds.post(); }), ErrorKind::StaleRow);
    ds.cancel();

    ds.append();
    ds.setValue("Code", "E5");
    ds.post();
    EXPECT_EQ(ds.value("ID").toInt(), 5);
    // The select has no plain Qty column, so the insert cannot supply one; the default of the
    // table fills it in.
    EXPECT_EQ(fileText("SELECT Qty FROM Items WHERE Code = 'E5'"), "0");
    ds.remove();
    EXPECT_EQ(fileText("SELECT count(*) FROM Items"), "4");
}

// ------------------------------------------------------------ how rows are held

// Rows keep each distinct text once and every value packed; what comes
// back must be what was stored, in the type its column gives it.
class HeldValues : public dbtest::CompanyFile {
  protected:
    void SetUp() override {
        // The base class comes first, because the statements below need its open connection. The
        // table is filled before the data set opens, so that the values pass through the reading
        // and packing of rows.
        dbtest::CompanyFile::SetUp();
        conn.execScript(
            "CREATE TABLE Held (ID INTEGER PRIMARY KEY, Code TEXT(10) COLLATE NOCASE, "
            "Note LONGTEXT, Price CURRENCY REAL, Made DATE, Stamp DATETIME, Any, Raw BLOB)");
        // 17 characters repeated 4000 times give 68000, a text far larger than the others, with a
        // letter outside ASCII in each repetition.
        longText = QString("Über den Wolken. ").repeated(4000);
        conn.exec(
            "INSERT INTO Held VALUES (1, 'HW', ?, 1.25, '2024-02-29', '2024-03-01 "
            "08:09:10', 7, x'00ff')",
            {longText});
        // This row and the next hold values that do not fit their column's type: an empty text for
        // a date, a number in a blob column, a text that is no time. Any has no declared type and
        // holds an integer, a text and a floating-point number in turn.
        conn.exec("INSERT INTO Held VALUES (2, 'HW', NULL, NULL, '', '2024-03-01', 'seven', 5)");
        conn.exec("INSERT INTO Held VALUES (3, 'HW', '', 0, NULL, 'no date', 2.5, NULL)");
        // The batch lock keeps posted changes in memory, so a value read after a post comes from
        // the rows as held and not from a fresh read of the file.
        openTable(ds, "Held", "ID", db::LockType::Batch);
    }

    // Moves the data set to the row with this id and reads one field, so the cursor stays there
    // for the caller. EXPECT is used because the ASSERT macros return without a value and do not
    // compile in a function that returns one.
    QVariant at(int id, const char* field) {
        EXPECT_TRUE(ds.locate("ID", {id}));
        return ds.value(field);
    }

    DataSet ds{"tblHeld"};
    QString longText;
};

TEST_F(HeldValues, ComeBackAsStoredBesideNulls) {
    // One stored value and the exact variant it must come back as, type included.
    struct Case {
        int id;
        const char* field;
        QVariant expected;
    };
    // Three kinds of emptiness are kept apart: an invalid QVariant for a null, an empty QString
    // for an empty text, and an invalid QDate or QDateTime for a text that is no date.
    const Case cases[] = {
        {1, "Code", QString("HW")},
        {1, "Note", longText},
        {1, "Price", QVariant::fromValue(Currency::fromRaw(12500))},
        {1, "Made", QDate(2024, 2, 29)},
        {1, "Stamp", QDateTime(QDate(2024, 3, 1), QTime(8, 9, 10))},
        {1, "Any", qlonglong(7)},
        {1, "Raw", QByteArray("\x00\xff", 2)},
        {2, "Note", QVariant()},
        {2, "Price", QVariant()},
        {2, "Made", QDate()},  // a text that is no date: no date, as before
        {2, "Stamp", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
        {2, "Any", QString("seven")},
        {2, "Raw", QByteArray("5")},
        {3, "Note", QString("")},
        {3, "Price", QVariant::fromValue(Currency())},
        {3, "Made", QVariant()},
        {3, "Stamp", QDateTime()},
        {3, "Any", 2.5},
        {3, "Raw", QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + c.field);
        const QVariant v = at(c.id, c.field);
        // The type is compared on its own, because comparing two variants may convert between
        // number types and so call values equal that are not held alike.
        EXPECT_EQ(v.metaType(), c.expected.metaType());
        EXPECT_EQ(v, c.expected);
        // Only a stored null counts as null. An invalid date taken from a bad text does not, so
        // its field is not mistaken for an empty one.
        EXPECT_EQ(ds.isNull(c.field), !c.expected.isValid());
    }
}

// All three rows hold the code 'HW', which is stored once and shared. Changing it for row 2 must
// give that row a text of its own instead of altering the shared one; rows 1 and 3 would show
// "hw2" otherwise.
TEST_F(HeldValues, ATextSharedByManyRowsChangesInOneRowOnly) {
    ASSERT_TRUE(ds.locate("ID", {2}));
    ds.edit();
    ds.setValue("Code", "hw2");
    ds.setValue("Note", longText + "!");
    ds.post();
    EXPECT_EQ(column(ds, "Code"), (QStringList{"HW", "hw2", "HW"}));
    EXPECT_EQ(at(1, "Note").toString(), longText);
    EXPECT_EQ(at(2, "Note").toString(), longText + "!");
    // A null set beside values stays null; a null string is kept as one.
    ASSERT_TRUE(ds.locate("ID", {1}));
    ds.edit();
    ds.setValue("Price", QVariant());
    ds.setValue("Any", QString());
    ds.post();
    EXPECT_TRUE(ds.isNull("Price"));
    EXPECT_TRUE(ds.value("Any").toString().isNull());
    EXPECT_EQ(ds.value("Note").toString(), longText);
    // Up to here the changes were only in memory. Writing them proves that the packed values also
    // go out right: a null price, the untouched code and the full length of the long text.
    ds.updateBatch();
    EXPECT_EQ(fileText("SELECT ifnull(Price, 'null') || '/' || Code || '/' || length(Note) FROM "
                       "Held WHERE ID = 1"),
              "null/HW/" + QString::number(longText.size()));
    // One character was added, so the length is 68001. SQLite counts characters and QString counts
    // UTF-16 units; the two agree here because every letter of the text takes one unit.
    EXPECT_EQ(fileText("SELECT Code || length(Note) FROM Held WHERE ID = 2"),
              "hw2" + QString::number(longText.size() + 1));
}

// ------------------------------------------------------------ batch writes

class BatchTest : public dbtest::CompanyFile {
  protected:
    // The same edits in every batch test: rename A1, a new row E5 (put
    // first of all rows), delete B2, rename D4 (the last row written).
    void makeEdits(DataSet& ds) {
        // Standing on the first row makes insert() put E5 above A1, so the rows end as E5, A1, C3,
        // D4. New, changed, deleted and untouched rows are then all present at once.
        ds.first();
        ds.insert();
        ds.setValue("Code", "E5");
        ds.setValue("Price", 2.5);
        ds.post();
        // ASSERT needs a function that returns void, and it leaves only this helper, not the test
        // that called it. Locating by code keeps the edits independent of the positions that the
        // insert has shifted.
        ASSERT_TRUE(ds.locate("Code", {"A1"}));
        ds.edit();
        ds.setValue("Name", "Renamed A1");
        ds.post();
        ASSERT_TRUE(ds.locate("Code", {"B2"}));
        ds.remove();
        // The stale-row tests depend on D4 being written late: a conflict on it comes up when
        // other rows of the batch have gone to the file already, so it shows whether those are
        // taken back.
        ASSERT_TRUE(ds.locate("Code", {"D4"}));
        ds.edit();
        ds.setValue("Name", "Renamed D4");
        ds.post();
    }

    // The whole table as one line, for comparison with original and saved. Without ifnull the new
    // row E5, which has no name, would make its expression null, and group_concat skips nulls.
    QString fileItems() {
        return fileText(
            "SELECT group_concat(Code || ':' || ifnull(Name, ''), ',') "
            "FROM (SELECT Code, Name FROM Items ORDER BY Code)");
    }

    // The file before any batch is written.
    const QString original = "A1:washer,B2:Anchor,C3:Bolt,D4:nut";
    // The file after the edits of makeEdits: A1 and D4 renamed, B2 gone, E5 added without a name.
    const QString saved = "A1:Renamed A1,C3:Bolt,D4:Renamed D4,E5:";
};

TEST_F(BatchTest, EditsReachTheFileOnlyOnUpdateBatchInOneTransaction) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code", LockType::Batch);
    makeEdits(ds);
    EXPECT_EQ(fileItems(), original);
    EXPECT_TRUE(ds.hasPendingUpdates());
    EXPECT_EQ(column(ds, "Code"), (QStringList{"E5", "A1", "C3", "D4"}));

    int commits = 0;
    // SQLite calls this hook at each commit on the connection. Counting the calls tells one
    // transaction for the whole batch from one for every row, which the contents of the file could
    // not show.
    sqlite3_commit_hook(
        conn.handle(),
        [](void* counter) {
            ++*static_cast<int*>(counter);
            // Zero lets the commit go on; another value would make SQLite turn it into a rollback.
            return 0;
        },
        &commits);
    ds.updateBatch();
    // Removed at once, because the hook holds the address of a local variable.
    sqlite3_commit_hook(conn.handle(), nullptr, nullptr);
    EXPECT_EQ(commits, 1);

    EXPECT_FALSE(ds.hasPendingUpdates());
    EXPECT_EQ(fileItems(), saved);
    EXPECT_EQ(fileText("SELECT Price FROM Items WHERE Code = 'E5'"), "2.5000");
    ASSERT_TRUE(ds.locate("Code", {"E5"}));
    // The batch is written like single posts: the new row has its counter and its defaults in the
    // data set without a requery.
    EXPECT_EQ(ds.value("ID").toInt(), 5);
    EXPECT_EQ(ds.value("Active"), QVariant(true));
}

// Restoring works from the values kept in memory. The inserted row goes, the deleted B2 returns to
// its old place, and both names are back.
TEST_F(BatchTest, CancelBatchRestoresTheRowsAsRead) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code", LockType::Batch);
    makeEdits(ds);
    ds.cancelBatch();
    EXPECT_FALSE(ds.hasPendingUpdates());
    EXPECT_EQ(column(ds, "Code"), (QStringList{"A1", "B2", "C3", "D4"}));
    EXPECT_EQ(column(ds, "Name"), (QStringList{"washer", "Anchor", "Bolt", "nut"}));
    EXPECT_EQ(fileItems(), original);
    // Nothing is left to write.
    ds.updateBatch();
    EXPECT_EQ(fileItems(), original);
}

TEST_F(BatchTest, ChangedRowsAreVisitedWithTheirValuesAsRead) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code", LockType::Batch);
    makeEdits(ds);
    // The row being inserted is no change yet; the deleted one is gone.
    ds.append();
    ds.setValue("Code", "F6");
    QStringList seen;
    // Each changed row offers its present values and, through originalValue, those that were read
    // from the file.
    ds.forEachChangedRow([&](const db::RowRef& row) {
        seen << row.value("Code").toString() + ":" + row.value("Name").toString() + "/" +
                    row.originalValue(ds.fieldIndex("Name")).toString();
    });
    // The rows come in the order of the data set and not in the order of editing; C3 is left out
    // because it never changed. E5 was never read from the file, so nothing stands after its
    // slash.
    EXPECT_EQ(seen, (QStringList{"E5:/", "A1:Renamed A1/washer", "D4:Renamed D4/nut"}));
    // The open insert of F6 is cancelled on its own first; cancelBatch then undoes the posted
    // changes.
    ds.cancel();
    ds.cancelBatch();
    seen.clear();
    ds.forEachChangedRow([&](const db::RowRef&) { seen << "row"; });
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(BatchTest, AStaleRowFailsTheWholeBatchAndKeepsTheEditsPending) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code", LockType::Batch);
    makeEdits(ds);
    other.exec("UPDATE Items SET Name = 'Hex nut' WHERE Code = 'D4'");

    // updateBatch opens its own transaction here and must also end it when a row fails. A
    // transaction left open would keep the file locked and make later writes part of it.
    EXPECT_EQ(kindOf([&] { ds.updateBatch(); }), ErrorKind::StaleRow);
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(fileItems(), "A1:washer,B2:Anchor,C3:Bolt,D4:Hex nut");
    EXPECT_TRUE(ds.hasPendingUpdates());
    // The data set still shows the edited state, with E5 first and without a name, so the user can
    // put the conflict right and save again.
    EXPECT_EQ(column(ds, "Name"), (QStringList{"", "Renamed A1", "Bolt", "Renamed D4"}));

    // Once the other change is undone, the same edits go through, the new
    // row written once.
    other.exec("UPDATE Items SET Name = 'nut' WHERE Code = 'D4'");
    ds.updateBatch();
    EXPECT_FALSE(ds.hasPendingUpdates());
    EXPECT_EQ(fileItems(), saved);
    ASSERT_TRUE(ds.locate("Code", {"E5"}));
    // The failed save had inserted E5 as well, but its number was taken back with the transaction,
    // so the repeated insert gets 5 again and not 6.
    EXPECT_EQ(ds.value("ID").toInt(), 5);
}

TEST_F(BatchTest, ARefusedDeleteFailsTheWholeBatch) {
    DataSet orders("tblOrders");
    openTable(orders, "Orders", "ID", LockType::Batch);
    orders.edit();
    orders.setValue("Customer", "Ames Ltd");
    orders.post();
    orders.next();
    // In a batch the delete is only noted, so remove() succeeds although the row has related
    // lines. The refusal comes from the file when updateBatch carries it out.
    orders.remove();  // order 2 has lines
    EXPECT_EQ(kindOf([&] { orders.updateBatch(); }), ErrorKind::RelatedRecords);
    // The rename of order 1 was accepted by itself, but it must not stay when the delete after it
    // fails: the file still has "Ames" and not "Ames Ltd".
    EXPECT_EQ(fileText("SELECT group_concat(Customer) FROM Orders"), "Ames,Brook,Cole");
    orders.cancelBatch();
    EXPECT_EQ(column(orders, "Customer"), (QStringList{"Ames", "Brook", "Cole"}));
}

TEST_F(BatchTest, UpdateBatchInACallersTransactionWaitsForItsOutcome) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code", LockType::Batch);
    makeEdits(ds);

    conn.beginImmediate();
    // With a transaction already open, updateBatch writes into it and leaves it open. Its rows are
    // visible on conn but not final, so the edits may not be marked as saved yet.
    ds.updateBatch();
    EXPECT_TRUE(conn.inTransaction());
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM Items WHERE Code = 'E5'").toInt(), 1);
    conn.rollback();
    EXPECT_EQ(fileItems(), original);
    // Had the data set dropped its list of changes when updateBatch returned, the rollback would
    // have lost them for good.
    EXPECT_TRUE(ds.hasPendingUpdates());

    // Saved again, now for good: the new row is written once.
    {
        db::TransactionGuard guard(conn);
        ds.updateBatch();
        // Still pending between the write and the commit; the state changes when the guard
        // commits, not when the rows are written.
        EXPECT_TRUE(ds.hasPendingUpdates());
        guard.commit();
    }
    EXPECT_FALSE(ds.hasPendingUpdates());
    EXPECT_EQ(fileItems(), saved);
    ASSERT_TRUE(ds.locate("Code", {"E5"}));
    EXPECT_EQ(ds.value("ID").toInt(), 5);
}

TEST_F(BatchTest, AFailedBatchInACallersTransactionTakesBackOnlyItsOwnRows) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code", LockType::Batch);
    makeEdits(ds);
    // The other connection has to write before beginImmediate, which takes the write lock of the
    // file; SQLite admits one writer at a time.
    other.exec("UPDATE Items SET Name = 'Hex nut' WHERE Code = 'D4'");

    conn.beginImmediate();
    conn.exec("INSERT INTO Orders VALUES (4, 'Dane')");
    // The batch fails at D4 after some of its rows were written. It must undo those without
    // rolling back the transaction, which also holds the caller's new order.
    EXPECT_EQ(kindOf([&] { ds.updateBatch(); }), ErrorKind::StaleRow);
    EXPECT_TRUE(conn.inTransaction());
    // The caller keeps its own work; none of the batch's rows go with it.
    conn.commit();
    EXPECT_EQ(fileText("SELECT Customer FROM Orders WHERE ID = 4"), "Dane");
    EXPECT_EQ(fileItems(), "A1:washer,B2:Anchor,C3:Bolt,D4:Hex nut");
    EXPECT_TRUE(ds.hasPendingUpdates());

    // The commit has released the write lock, so the other connection can write again and take its
    // change back. The batch then runs in a transaction of its own.
    other.exec("UPDATE Items SET Name = 'nut' WHERE Code = 'D4'");
    ds.updateBatch();
    EXPECT_EQ(fileItems(), saved);
}

TEST_F(BatchTest, ChangesMadeAfterASaveInAnOpenTransactionStayPending) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code", LockType::Batch);
    makeEdits(ds);
    conn.beginImmediate();
    ds.updateBatch();
    // Changed again before the transaction ends: a row saved with the
    // batch, the new row, and a row the batch did not touch.
    ASSERT_TRUE(ds.locate("Code", {"A1"}));
    // A1 was renamed and written a moment ago. The new quantity must not be lost when the commit
    // marks the earlier change as saved.
    ds.edit();
    ds.setValue("Qty", 50);
    ds.post();
    ASSERT_TRUE(ds.locate("Code", {"E5"}));
    ds.edit();
    ds.setValue("Qty", 3);
    ds.post();
    ASSERT_TRUE(ds.locate("Code", {"C3"}));
    ds.edit();
    ds.setValue("Name", "Later C3");
    ds.post();
    // Saving twice in one transaction would write the new row twice.
    EXPECT_EQ(kindOf([&] { ds.updateBatch(); }), ErrorKind::Other);
    conn.commit();

    EXPECT_EQ(fileItems(), saved);
    EXPECT_TRUE(ds.hasPendingUpdates());
    // E5 takes what the commit brought, its ID of 5 and the default for Active, and keeps the
    // quantity of 3 that was set after the save.
    ASSERT_TRUE(ds.locate("Code", {"E5"}));
    EXPECT_EQ(ds.value("ID").toInt(), 5);
    EXPECT_EQ(ds.value("Qty").toInt(), 3);
    EXPECT_EQ(ds.value("Active"), QVariant(true));

    // E5 is in the file by now, so this save has to update it and not insert it again; a second
    // insert would collide on the code.
    ds.updateBatch();
    EXPECT_FALSE(ds.hasPendingUpdates());
    // E5 does not appear in this line: its name is null, which makes the whole expression null,
    // and group_concat skips it. The next check asks for it separately.
    EXPECT_EQ(fileText("SELECT group_concat(Code || ':' || Name || ':' || Qty) FROM (SELECT * "
                       "FROM Items ORDER BY Code)"),
              "A1:Renamed A1:50,C3:Later C3:10,D4:Renamed D4:7");
    EXPECT_EQ(fileText("SELECT ID || ':' || Qty FROM Items WHERE Code = 'E5'"), "5:3");
}

TEST_F(BatchTest, ACommitThatFindsTheFileBusyLeavesTheBatchPending) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code", LockType::Batch);
    makeEdits(ds);
    // At most 50 milliseconds of waiting for a lock, so that the expected failure comes quickly.
    sqlite3_busy_timeout(conn.handle(), 50);
    // Another workstation in the middle of reading keeps this one from
    // committing (the writing itself only needs the reserved lock).
    other.execScript("BEGIN; SELECT count(*) FROM Items;");
    EXPECT_EQ(kindOf([&] { ds.updateBatch(); }), ErrorKind::Busy);
    // Ends the other connection's read transaction and releases its lock, so that the save further
    // down can commit.
    other.rollback();
    // A commit that fails as busy leaves the transaction open in SQLite, so updateBatch has to
    // roll it back itself before it reports the error.
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(fileItems(), original);
    EXPECT_TRUE(ds.hasPendingUpdates());

    // The new row never reached the file: dropping it now needs no delete.
    ASSERT_TRUE(ds.locate("Code", {"E5"}));
    // The insert of E5 was rolled back, so the data set must treat it as a row that the file does
    // not know. A delete sent for it would find nothing and could fail the batch as stale.
    ds.remove();
    ds.updateBatch();
    EXPECT_EQ(fileItems(), "A1:Renamed A1,C3:Bolt,D4:Renamed D4");
}

TEST_F(BatchTest, CancelBatchAfterACallersRollbackRestoresTheOriginals) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code", LockType::Batch);
    makeEdits(ds);
    conn.beginImmediate();
    // The save and its rollback sit between the edits and the cancel. The values as read must
    // outlive the save, or cancelBatch would restore the renamed rows as if they were the
    // originals.
    ds.updateBatch();
    conn.rollback();
    ds.cancelBatch();
    EXPECT_FALSE(ds.hasPendingUpdates());
    EXPECT_EQ(column(ds, "Code"), (QStringList{"A1", "B2", "C3", "D4"}));
    EXPECT_EQ(column(ds, "Name"), (QStringList{"washer", "Anchor", "Bolt", "nut"}));
    EXPECT_EQ(fileItems(), original);
}

// ----------------------------------------------------- filter and locate

TEST_F(DataSetTest, AFilterShowsOnlyTheRowsItAccepts) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    // Setting a filter does not switch it on, and its field names ignore the letter case like
    // those of the data set.
    ds.setFilter([](const db::RowRef& row) { return row.value("qty").toInt() > 5; });
    EXPECT_EQ(ds.recordCount(), 4);  // not yet filtered
    ds.setFiltered(true);
    EXPECT_EQ(column(ds, "Code"), (QStringList{"C3", "D4"}));
    EXPECT_EQ(ds.recordCount(), 2);

    // A new row stays visible while it is being inserted.
    ds.append();
    // The new row has no quantity and would fail the condition Qty > 5, yet it counts: C3, D4 and
    // the new one make 3.
    EXPECT_EQ(ds.recordCount(), 3);
    ds.cancel();

    // The data set is filtered already, so the new condition takes effect at once, without another
    // call of setFiltered.
    ds.setFilter([](const db::RowRef& row) { return row.value("Category").toString() == "FX"; });
    EXPECT_EQ(column(ds, "Code"), (QStringList{"B2"}));
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 4);
    ds.setFiltered(true);
    // clearFilter both drops the condition and switches the filtering off, which brings all four
    // rows back.
    ds.clearFilter();
    EXPECT_FALSE(ds.isFiltered());
    EXPECT_EQ(ds.recordCount(), 4);
}

// ------------------------------------------------------- catching up

// The items with the time each was last changed, as the program's saves
// write it; `reads` counts the selects run on this workstation's
// connection.
class CatchUpTest : public dbtest::CompanyFile {
  protected:
    void SetUp() override {
        CompanyFile::SetUp();
        // The column is added after the schema was set up and all four rows get the same time, so
        // the latest time any data set reads at opening is 10:00:00.
        conn.execScript(
            "ALTER TABLE Items ADD COLUMN ModifiedAt DATETIME; "
            "UPDATE Items SET ModifiedAt = '2024-05-01 10:00:00';");
        countReads();
    }
    // Installs a callback that SQLite runs as a statement starts, with the text of the statement
    // as its last argument. A connection holds one such callback, so calling this again also
    // replaces a different one that a test has set.
    void countReads() {
        sqlite3_trace_v2(
            conn.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* self, void*, void* text) {
                if (QByteArray(static_cast<const char*>(text)).trimmed().startsWith("SELECT")) {
                    ++*static_cast<int*>(self);
                }
                return 0;
            },
            &reads);
    }
    // Takes the callback off, since it holds the address of the member reads.
    void TearDown() override { sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr); }

    // The items of `kind` ("table" or "query"), caught up by their change
    // time (or read again whole without it), ordered by code.
    void openItems(DataSet& ds, const std::string& kind, bool byChanges = true) {
        // Set before the data set opens, as the time has to be among what it keeps of its rows
        // from the first read on.
        if (byChanges) {
            ds.setCatchUpField("ModifiedAt");
        }
        if (kind == "table") {
            openTable(ds, "Items", "Code");
            return;
        }
        ds.setConnection(&conn);
        // The alias __rowid__ gives the data set the id of each row, which a query does not
        // otherwise tell. A query without it is read again whole, as a later test shows.
        ds.setSql("SELECT rowid AS __rowid__, Code, Name, Category, Qty FROM Items ORDER BY Code");
        ds.open();
    }

    // Selects seen since the last time a test set it to zero.
    int reads = 0;
};

// Nothing changed in the file since the rows were read: a catch-up asks
// SQLite whether anything did and reads no row, whatever the data set.
TEST_F(CatchUpTest, ReadsNothingWhileTheFileIsUnchanged) {
    for (const std::string kind : {"table", "query"}) {
        for (const bool byChanges : {true, false}) {
            SCOPED_TRACE(kind + (byChanges ? " by changes" : " read whole"));
            DataSet ds("tblItems");
            openItems(ds, kind, byChanges);
            ds.last();
            QSignalSpy resets(&ds, &DataSet::wasReset);
            QSignalSpy changed(&ds, &DataSet::rowChanged);
            // Opening runs selects of its own, so counting starts again here. The second catchUp
            // shows that the first one has not upset what the data set remembers of the file.
            reads = 0;
            EXPECT_FALSE(ds.catchUp());
            EXPECT_FALSE(ds.catchUp());
            EXPECT_EQ(reads, 0);
            EXPECT_EQ(resets.count() + changed.count(), 0);
            EXPECT_EQ(ds.asString("Code"), "D4");
        }
    }
}

// Rows another workstation added, changed (within the same second as the
// latest change read, too: D4 was changed before that second and again in
// it) and removed after the rows were read: a catch-up reads those rows
// alone, each told on its own rather than by a reset. The rows added come
// after the others; the current row stays. Rows this workstation writes
// through another way are caught up as well.
TEST_F(CatchUpTest, TakesInTheRowsAddedChangedAndRemovedElsewhere) {
    for (const std::string kind : {"table", "query"}) {
        SCOPED_TRACE(kind);
        // Both rounds work on the same file, so the second must undo the first: added rows go, D4
        // gets its old name and an earlier time, and B2 is inserted if it is missing. OR IGNORE
        // skips it in the first round, where the unique code still exists.
        conn.execScript(
            "DELETE FROM Items WHERE Code > 'D4'; "
            "UPDATE Items SET Name = 'nut', ModifiedAt = '2024-05-01 09:59:30' "
            "WHERE Code = 'D4'; "
            "INSERT OR IGNORE INTO Items (Code, Name) VALUES ('B2', 'Anchor');");
        DataSet ds("tblItems");
        openItems(ds, kind);
        ASSERT_TRUE(ds.locate("Code", {"C3"}));
        QSignalSpy resets(&ds, &DataSet::wasReset);
        QSignalSpy inserted(&ds, &DataSet::rowsInserted);
        QSignalSpy changed(&ds, &DataSet::rowChanged);
        QSignalSpy removed(&ds, &DataSet::rowRemoved);
        // Each row tests a different way of being found. D4 gets exactly the latest time read,
        // 10:00:00, which a search for later times alone would miss. E5 has no time at all and can
        // be found only as an added row. B2 leaves nothing behind but its absence.
        other.execScript(
            "INSERT INTO Items (Code, Name, ModifiedAt) VALUES "
            "('F6', 'Latch', '2024-05-01 10:00:07'), ('E5', 'Hinge', NULL); "
            "UPDATE Items SET Name = 'Hex nut', ModifiedAt = '2024-05-01 10:00:00' "
            "WHERE Code = 'D4'; "
            "DELETE FROM Items WHERE Code = 'B2';");
        EXPECT_TRUE(ds.catchUp());
        // Checked before column() moves the cursor. C3 stood at position 2 and is now at 1, since
        // B2 above it has gone.
        EXPECT_EQ(ds.asString("Code"), "C3");
        EXPECT_EQ(column(ds, "Code"), (QStringList{"A1", "C3", "D4", "E5", "F6"}));
        EXPECT_EQ(column(ds, "Name"), (QStringList{"washer", "Bolt", "Hex nut", "Hinge", "Latch"}));
        EXPECT_EQ(resets.count(), 0);
        ASSERT_EQ(inserted.count(), 1);
        // With B2 removed, A1, C3 and D4 hold the positions 0 to 2, so the two new rows are told
        // in one signal as 3 to 4. They stand by code, E5 before F6, although F6 was inserted
        // first.
        EXPECT_EQ(inserted.at(0), (QVariantList{3, 4}));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(removed.count(), 1);

        // Caught up: nothing more to read.
        reads = 0;
        EXPECT_FALSE(ds.catchUp());
        EXPECT_EQ(reads, 0);

        // A change after the latest one read, and a row this workstation
        // added by a statement of its own.
        other.exec(
            "UPDATE Items SET Name = 'Spring latch', ModifiedAt = '2024-05-01 10:00:08' "
            "WHERE Code = 'F6'");
        // Written through conn itself but past the data set, so it has to be found like the change
        // of another workstation.
        conn.exec("INSERT INTO Items (Code, Name) VALUES ('G7', 'Clamp')");
        EXPECT_TRUE(ds.catchUp());
        EXPECT_EQ(column(ds, "Name"),
                  (QStringList{"washer", "Bolt", "Hex nut", "Hinge", "Spring latch", "Clamp"}));
        EXPECT_EQ(resets.count(), 0);
    }
}

// A catch-up for the rows added alone (a key typed) finds them by their
// ids without looking at every row of the table. The rows changed are
// left for later: the next catch-up of everything finds them, though the
// file has not changed since, and then nothing is left to look for.
TEST_F(CatchUpTest, TheRowsAddedAreFoundByTheirIdsAndTheRowsChangedLater) {
    DataSet ds("tblItems");
    openItems(ds, "table");
    // One row is added and two are changed, so that a catch-up for added rows alone has something
    // it must leave aside.
    other.execScript(
        "INSERT INTO Items (Code, Name) VALUES ('E5', 'Hinge'); "
        "UPDATE Items SET Name = 'Hex nut', ModifiedAt = '2024-05-01 10:00:09' "
        "WHERE Code = 'D4'; "
        "UPDATE Items SET Name = 'Lock washer', ModifiedAt = '2024-05-01 10:00:09' "
        "WHERE Code = 'A1';");
    QStringList ran;
    // Replaces the counting callback with one that keeps the text of each statement, because the
    // test asks how the rows were looked for and not how often.
    sqlite3_trace_v2(
        conn.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* self, void*, void* text) {
            *static_cast<QStringList*>(self) << QString::fromUtf8(static_cast<const char*>(text));
            return 0;
        },
        &ran);
    EXPECT_TRUE(ds.catchUp(false));
    // Puts the counting back, which also takes the address of the local list ran out of SQLite.
    countReads();
    EXPECT_EQ(column(ds, "Code"), (QStringList{"A1", "B2", "C3", "D4", "E5"}));
    // The Hinge has come, while A1 and D4 still show their old names.
    EXPECT_EQ(column(ds, "Name"), (QStringList{"washer", "Anchor", "Bolt", "nut", "Hinge"}));
    // No row was looked for by its time of change.
    EXPECT_TRUE(ran.filter(QRegularExpression("WHERE .*\"ModifiedAt\"")).isEmpty())
        << ran.join("\n").toStdString();
    EXPECT_FALSE(ds.catchUp(false));

    QSignalSpy resets(&ds, &DataSet::wasReset);
    QSignalSpy changed(&ds, &DataSet::rowChanged);
    // The file is the same as at the last call, so a data set that noted only "caught up to this
    // state" would answer false here. It also has to remember that changed rows were left out.
    EXPECT_TRUE(ds.catchUp(true));
    EXPECT_EQ(column(ds, "Name"),
              (QStringList{"Lock washer", "Anchor", "Bolt", "Hex nut", "Hinge"}));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(resets.count(), 0);
    reads = 0;
    EXPECT_FALSE(ds.catchUp(true));
    EXPECT_FALSE(ds.catchUp(false));
    EXPECT_EQ(reads, 0);
}

// What a catch-up shows is what the data set would show read again: its
// select's condition and its filter hold for the rows added and changed,
// a row changed out of the select goes, and one changed into it comes.
TEST_F(CatchUpTest, ShowsWhatTheSelectAndTheFilterWouldShowReadAgain) {
    // Opens the same filtered query twice in this test, once before the changes and once after
    // them, so that a caught-up set can be compared with one read fresh.
    const auto open = [this](DataSet& ds) {
        ds.setCatchUpField("ModifiedAt");
        ds.setConnection(&conn);
        ds.setSql(
            "SELECT rowid AS __rowid__, Code, Category, Qty FROM Items WHERE Category = :Cat "
            "ORDER BY Code");
        ds.setParameter("Cat", "HW");
        ds.open();
        ds.setFilter([](const db::RowRef& row) { return row.value("Qty").toInt() > 0; });
        ds.setFiltered(true);
    };
    DataSet ds("qryItems");
    open(ds);
    EXPECT_EQ(column(ds, "Code"), (QStringList{"A1", "C3", "D4"}));
    // One row for each outcome. E5 passes both tests, F6 fails the filter with quantity 0, and G7
    // fails the select with FX. C3 leaves the select, B2 enters it with HW and 2, and D4 stays in
    // the select but fails the filter. A1, B2 and E5 remain.
    other.execScript(
        "INSERT INTO Items (Code, Category, Qty) VALUES ('E5', 'HW', 3), ('F6', 'HW', 0), "
        "('G7', 'FX', 9); "
        "UPDATE Items SET Category = 'FX', ModifiedAt = '2024-05-02 08:00:00' WHERE Code = 'C3'; "
        "UPDATE Items SET Category = 'HW', Qty = 2, ModifiedAt = '2024-05-02 08:00:00' "
        "WHERE Code = 'B2'; "
        "UPDATE Items SET Qty = 0, ModifiedAt = '2024-05-02 08:00:00' WHERE Code = 'D4';");
    EXPECT_TRUE(ds.catchUp());
    DataSet again("qryItems");
    open(again);
    // Rows taken in by a catch-up are put after the others instead of in the order of the select,
    // so the codes are sorted before the comparison.
    QStringList caughtUp = column(ds, "Code");
    caughtUp.sort();
    EXPECT_EQ(caughtUp, column(again, "Code"));
    EXPECT_EQ(caughtUp, (QStringList{"A1", "B2", "E5"}));
}

// A data set that cannot tell what changed (no change time, or a query
// without the rows' ids) is read again whole once the file changed, its
// current row kept where it has one; a row being edited, or batch changes
// not yet written, are never put over.
TEST_F(CatchUpTest, WhatCannotBeToldIsReadAgainWhole) {
    DataSet whole("tblItems");
    // Without a change time there is no way to tell which rows of the table were changed.
    openItems(whole, "table", false);
    ASSERT_TRUE(whole.locate("Code", {"C3"}));
    // This query has a change time but no __rowid__, so its rows cannot be matched with those in
    // the file.
    DataSet noIds("qryItems");
    noIds.setCatchUpField("ModifiedAt");
    noIds.setConnection(&conn);
    noIds.setSql("SELECT Code, Name FROM Items ORDER BY Code");
    noIds.open();
    DataSet editing("tblItems");
    // Two sets that could be caught up but hold work that is not yet saved: an open edit here, and
    // a posted batch change below.
    openItems(editing, "table");
    editing.edit();
    editing.setValue("Name", "Lock washer");
    DataSet batch("tblItems");
    batch.setCatchUpField("ModifiedAt");
    openTable(batch, "Items", "Code", LockType::Batch);
    batch.edit();
    batch.setValue("Name", "Spring washer");
    batch.post();

    other.exec("INSERT INTO Items (Code, Name) VALUES ('B3', 'Bracket')");
    for (DataSet* ds : {&whole, &noIds}) {
        SCOPED_TRACE(ds->objectName().toStdString());
        QSignalSpy resets(ds, &DataSet::wasReset);
        EXPECT_TRUE(ds->catchUp());
        EXPECT_EQ(resets.count(), 1);
        // B3 stands between B2 and C3, in the order of the code, because the rows were read again
        // whole and not added at the end.
        EXPECT_EQ(column(*ds, "Code"), (QStringList{"A1", "B2", "B3", "C3", "D4"}));
    }
    // The requery leaves the set on its first row; the locate puts it on C3, at position 3. After
    // A0 has come in front, C3 is at 4, so keeping the row is not the same as keeping the number.
    whole.requery();
    ASSERT_TRUE(whole.locate("Code", {"C3"}));
    other.exec("INSERT INTO Items (Code, Name) VALUES ('A0', 'Axle')");
    EXPECT_TRUE(whole.catchUp());
    EXPECT_EQ(whole.asString("Code"), "C3");

    for (DataSet* ds : {&editing, &batch}) {
        SCOPED_TRACE(ds->objectName().toStdString());
        // False although the file has changed twice: the request is put off, not carried out, and
        // the old four rows stay.
        EXPECT_FALSE(ds->catchUp());
        EXPECT_EQ(ds->recordCount(), 4);
    }
    EXPECT_EQ(editing.asString("Name"), "Lock washer");
    // With the edit posted nothing stands in the way, and the two rows added meanwhile, B3 and A0,
    // make 6.
    editing.post();
    EXPECT_TRUE(editing.catchUp());
    EXPECT_EQ(editing.recordCount(), 6);
    EXPECT_EQ(batch.asString("Name"), "Spring washer");
}

TEST_F(DataSetTest, LocateMatchesSeveralFieldsIgnoringCase) {
    // A search by one or more fields, with one value for each field name.
    struct Case {
        QString fields;
        QVariantList values;
        // With true, a beginning of the stored text is enough: "WAS" finds washer. With false the
        // same text finds nothing, as the whole value has to match.
        bool partial;
        QString found;  // empty: not found
    };
    const std::vector<Case> cases = {
        {"Category;Name", {"hw", "NUT"}, false, "D4"},
        {"name", {"WAS"}, true, "A1"},
        {"Name", {"WAS"}, false, ""},
        {"Category; Name", {"HW", "b"}, true, "C3"},
        {"Qty", {7}, false, "D4"},
        {"Price", {0.25}, false, "C3"},
        {"Price", {QVariant::fromValue(Currency::fromRaw(15000))}, false, "B2"},
        {"Category;Qty", {"hw", 5}, false, "A1"},
        {"Code", {"zz"}, false, ""},
        {"Added", {QDate(2001, 1, 1)}, false, "A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.toStdString());
        DataSet ds("tblItems");
        openTable(ds, "Items", "Code");
        // Starts on the last row, so that finding A1 or C3 proves that the search also covers the
        // rows above the current one.
        ds.last();
        EXPECT_EQ(ds.locate(c.fields, c.values, c.partial), !c.found.isEmpty());
        // Not found leaves the current row where it was.
        EXPECT_EQ(ds.value("Code").toString(), c.found.isEmpty() ? "D4" : c.found);
    }
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    // An unknown field is a mistake in the calling code and throws; false is kept for a value that
    // is not there.
    EXPECT_THROW(ds.locate("Nothing", {1}), DbError);
}

TEST_F(DataSetTest, LocateSearchesOnlyTheVisibleRows) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    ds.setFilter([](const db::RowRef& row) { return row.value("Category").toString() == "HW"; });
    ds.setFiltered(true);
    // B2 exists but is of category FX and filtered out. Landing on it would make a hidden row the
    // current one.
    EXPECT_FALSE(ds.locate("Code", {"B2"}));
    EXPECT_TRUE(ds.locate("Code", {"d4"}));
    // Positions count the visible rows: A1, C3 and D4 are 0, 1 and 2.
    EXPECT_EQ(ds.recNo(), 2);
}

// ------------------------------------------------------- master-detail

class MasterDetail : public dbtest::CompanyFile {
  protected:
    void SetUp() override {
        CompanyFile::SetUp();
        openTable(orders, "Orders", "ID");
    }
    // The master of each test; order 1 has the lines A1 and B2, order 2 has C3, and order 3 has
    // none.
    DataSet orders{"tblOrders"};
};

TEST_F(MasterDetail, TheDetailFollowsTheMastersCurrentRow) {
    // Both kinds of detail must behave alike: a query takes the master's value through its
    // parameter :OrderID, a table is narrowed by its field of that name.
    for (bool query : {false, true}) {
        SCOPED_TRACE(query ? "query" : "table");
        orders.first();
        DataSet lines("tblLines");
        lines.setConnection(&conn);
        if (query) {
            lines.setSql("SELECT * FROM Lines WHERE OrderID = :OrderID ORDER BY ID");
        } else {
            lines.setTableName("Lines");
            lines.setIndexFieldNames("ID");
        }
        // The master's field comes first, then the detail's: the ID of the current order gives the
        // value for OrderID.
        lines.setMaster(&orders, "ID", "OrderID");
        lines.open();
        EXPECT_EQ(column(lines, "Item"), (QStringList{"A1", "B2"}));
        orders.next();
        EXPECT_EQ(column(lines, "Item"), (QStringList{"C3"}));
        orders.next();
        EXPECT_TRUE(lines.isEmpty());
        orders.first();
        EXPECT_EQ(column(lines, "Item"), (QStringList{"A1", "B2"}));
        // Undoes the link before lines is destroyed at the end of the round, since orders lives on
        // into the next one.
        lines.clearMaster();
    }
}

TEST_F(MasterDetail, ANewDetailRowTakesTheMastersLinkValue) {
    DataSet lines("tblLines");
    lines.setConnection(&conn);
    lines.setTableName("Lines");
    lines.setIndexFieldNames("ID");
    lines.setMaster(&orders, "ID", "OrderID");
    lines.open();
    orders.last();  // order 3, no lines yet
    EXPECT_TRUE(lines.isEmpty());
    lines.append();
    // Filled in by append(), before anything is typed, so the new line belongs to the order shown.
    EXPECT_EQ(lines.value("OrderID").toInt(), 3);
    lines.setValue("Item", "D4");
    lines.post();
    EXPECT_EQ(lines.value("Qty").toInt(), 1);
    EXPECT_EQ(fileText("SELECT OrderID || Item FROM Lines WHERE Item = 'D4'"), "3D4");
    // Going to another order and back makes the detail read its rows again, which proves that the
    // new line is found by its link in the file.
    orders.first();
    orders.last();
    EXPECT_EQ(column(lines, "Item"), (QStringList{"D4"}));
}

TEST_F(MasterDetail, DisabledControlsHoldTheDetailUntilEnabled) {
    DataSet lines("tblLines");
    lines.setConnection(&conn);
    lines.setTableName("Lines");
    lines.setMaster(&orders, "ID", "OrderID");
    lines.open();
    {
        // While this object lives, moves of the master are not passed on. The order shown is 2,
        // but the lines are still the two of order 1.
        db::ControlsDisabled hold(orders);
        orders.next();
        EXPECT_EQ(orders.value("ID").toInt(), 2);
        EXPECT_EQ(column(lines, "Item"), (QStringList{"A1", "B2"}));
        // The calls are counted, so an inner pair, such as one in a function called here, does not
        // end the outer hold.
        orders.disableControls();
        orders.enableControls();  // nested: still held by the outer one
        EXPECT_TRUE(orders.controlsDisabled());
        EXPECT_EQ(lines.recordCount(), 2);
    }
    EXPECT_FALSE(orders.controlsDisabled());
    // The detail catches up once as the hold ends, with the row on which the master stands by
    // then.
    EXPECT_EQ(column(lines, "Item"), (QStringList{"C3"}));
}

// -------------------------------------------------- events and handlers

TEST_F(DataSetTest, RowEventsFire) {
    DataSet ds("tblItems");
    QStringList log;
    // The handlers are set before the table opens, so the scroll onto its first row is seen as
    // well.
    ds.beforeInsert = [&](DataSet&) { log << "beforeInsert"; };
    ds.onNewRecord = [&](DataSet& d) {
        log << "onNewRecord";
        d.setValue("Category", "NEW");  // defaults of a new row are set here
    };
    ds.beforePost = [&](DataSet&) { log << "beforePost"; };
    ds.afterPost = [&](DataSet&) { log << "afterPost"; };
    ds.afterScroll = [&](DataSet&) { log << "afterScroll"; };
    ds.beforeDelete = [&](DataSet&) { log << "beforeDelete"; };
    ds.afterDelete = [&](DataSet&) { log << "afterDelete"; };
    openTable(ds, "Items", "Code");
    EXPECT_EQ(log.count("afterScroll"), 1);

    log.clear();
    ds.next();
    EXPECT_EQ(log, QStringList{"afterScroll"});

    log.clear();
    ds.append();
    ds.setValue("Code", "E5");
    ds.post();
    // Counts and pairs of positions are checked here, not the complete log, so other events such
    // as a scroll may come in between.
    EXPECT_EQ(log.count("beforeInsert"), 1);
    EXPECT_EQ(log.count("onNewRecord"), 1);
    EXPECT_EQ(log.count("beforePost"), 1);
    EXPECT_EQ(log.count("afterPost"), 1);
    EXPECT_LT(log.indexOf("beforeInsert"), log.indexOf("onNewRecord"));
    EXPECT_LT(log.indexOf("beforePost"), log.indexOf("afterPost"));
    EXPECT_EQ(fileText("SELECT Category FROM Items WHERE Code = 'E5'"), "NEW");

    log.clear();
    ds.remove();
    EXPECT_EQ(log.count("beforeDelete"), 1);
    EXPECT_EQ(log.count("afterDelete"), 1);
    EXPECT_LT(log.indexOf("beforeDelete"), log.indexOf("afterDelete"));
}

TEST_F(DataSetTest, AnExceptionInBeforePostStopsThePost) {
    DataSet ds("tblItems");
    // Throwing is how a handler refuses a post. The exception passes through post() to the caller,
    // the edit stays open for correction and nothing is written.
    ds.beforePost = [](DataSet& d) {
        if (d.asString("Name").isEmpty()) {
            throw DbError(ErrorKind::Other, "The item needs a name.");
        }
    };
    openTable(ds, "Items", "Code");
    ds.edit();
    ds.setValue("Name", "");
    EXPECT_THROW(ds.post(), DbError);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(fileText("SELECT Name FROM Items WHERE Code = 'A1'"), "washer");
}

TEST_F(DataSetTest, AFieldHandlerRunsWhenItsFieldIsSet) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    QStringList calls;
    // Set as "qty" and triggered by "QTY", the handler is told "Qty", the name as the field itself
    // has it. The change of Category must not run it.
    ds.setFieldHandler("qty", [&](DataSet& d, const QString& field) {
        calls << field;
        // A handler sees the new value and may set other fields.
        d.setValue("Name", QStringLiteral("qty %1").arg(d.asInt("Qty")));
    });
    ds.edit();
    ds.setValue("QTY", 3);
    ds.setValue("Category", "XX");
    EXPECT_EQ(calls, QStringList{"Qty"});
    EXPECT_EQ(ds.value("Name").toString(), "qty 3");
    ds.clearFieldHandler("Qty");
    ds.setValue("Qty", 4);
    EXPECT_EQ(calls.size(), 1);
    // Checked while the row is still being edited, so that the unknown name is the reason for the
    // exception and not a missing edit buffer.
    EXPECT_THROW(ds.setValue("Nothing", 1), DbError);
    ds.cancel();
    // Outside edit or insert there is no buffer to assign to.
    EXPECT_THROW(ds.setValue("Qty", 1), DbError);
}

TEST_F(DataSetTest, HandlersDetachedForAFillComeBackEvenAfterAnException) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    int qtyCalls = 0;
    int priceCalls = 0;
    ds.setFieldHandler("Qty", [&](DataSet&, const QString&) { ++qtyCalls; });
    ds.setFieldHandler("Price", [&](DataSet&, const QString&) { ++priceCalls; });
    ds.edit();
    try {
        // Lives inside the try block, so its destructor puts the handlers back while the exception
        // is on its way out. Name has no handler to take off; it is listed to show that putting
        // back does not create one.
        db::FieldHandlerDetach detach(ds, {"qty", "Name"});
        ds.setValue("Qty", 1);
        ds.setValue("Price", 1.0);
        throw std::runtime_error("the fill failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(qtyCalls, 0);
    // Price is not in the list, so its handler keeps running during the fill.
    EXPECT_EQ(priceCalls, 1);
    ds.setValue("Qty", 2);
    ds.setValue("Name", "no handler before, none after");
    EXPECT_EQ(qtyCalls, 1);
    EXPECT_FALSE(ds.fieldHandler("Name"));
}

// --------------------------------------------------- display updates

TEST_F(DataSetTest, DisabledControlsSendNoRowSignalsThenOneReset) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    QSignalSpy resets(&ds, &DataSet::wasReset);
    QSignalSpy inserted(&ds, &DataSet::rowInserted);
    QSignalSpy removed(&ds, &DataSet::rowRemoved);
    QSignalSpy changed(&ds, &DataSet::rowChanged);
    QSignalSpy moved(&ds, &DataSet::currentRowChanged);

    // Every kind of change follows while the signals are held: a move, an edit, an insert, a
    // delete and a requery. Views can follow the one reset at the end, so the steps between need
    // not be told to them.
    ds.disableControls();
    ds.next();
    ds.edit();
    ds.setValue("Qty", 1);
    ds.post();
    ds.append();
    ds.setValue("Code", "E5");
    ds.post();
    ds.remove();
    ds.requery();
    EXPECT_EQ(resets.count() + inserted.count() + removed.count() + changed.count() + moved.count(),
              0);
    ds.enableControls();
    EXPECT_EQ(resets.count(), 1);
    // The reset says that the rows may all be different; the separate signal tells where the
    // cursor now stands.
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(inserted.count() + removed.count() + changed.count(), 0);

    // Enabled, the same edits are announced row by row.
    ds.append();
    EXPECT_EQ(inserted.count(), 1);
    ds.cancel();
    EXPECT_EQ(removed.count(), 1);
    ds.edit();
    ds.setValue("Qty", 2);
    // Only a lower bound, because how many signals one edit sends is left open.
    EXPECT_GE(changed.count(), 1);
}

// ------------------------------------------- connection and requery

TEST_F(DataSetTest, ClosingTheConnectionClosesItsDataSets) {
    DataSet items("tblItems");
    DataSet orders("tblOrders");
    openTable(items, "Items", "Code");
    openTable(orders, "Orders", "ID");
    // An edit is open when the connection closes. It has to be dropped and not posted, as the
    // unchanged name in the file shows.
    items.edit();
    items.setValue("Name", "never saved");
    conn.close();
    EXPECT_FALSE(items.isOpen());
    EXPECT_FALSE(orders.isOpen());
    EXPECT_EQ(items.recordCount(), 0);
    EXPECT_TRUE(items.eof());
    // Works although conn is closed, so the check does not depend on the connection under test.
    EXPECT_EQ(fileText("SELECT Name FROM Items WHERE Code = 'A1'"), "washer");
}

TEST_F(DataSetTest, ADataSetOnAReopenedConnectionShowsOnlyTheNewFile) {
    const QString second = dir.file("second.zqv");
    {
        // The braces end this connection before conn opens the same file.
        db::Connection make;
        make.open(second, db::Connection::OpenMode::CreateNew);
        make.execScript(dbtest::kCompanySchema);
        make.execScript("DELETE FROM Items; INSERT INTO Items (Code) VALUES ('Z9');");
    }
    DataSet items("tblItems");
    openTable(items, "Items", "Code");
    // Opening another file closes the first, and the data sets on it with it. Rows kept past this
    // point would be shown as if they came from the new file.
    conn.open(second);
    EXPECT_FALSE(items.isOpen());
    EXPECT_EQ(items.recordCount(), 0);
    // The table name, the order and the connection outlast the close, so a plain open() is enough
    // to read the new file.
    items.open();
    EXPECT_EQ(column(items, "Code"), QStringList{"Z9"});
}

TEST_F(DataSetTest, ClosingTheConnectionInsideATransactionLeavesTheDataSetEmpty) {
    // The rollback that the close does must not bring rows back into a
    // data set that the close has already closed.
    DataSet items("tblItems");
    openTable(items, "Items", "Code");
    conn.beginImmediate();
    // Removes A1, which makes B2 current, and the edit below then changes B2. The rollback
    // therefore has both a deleted row and a changed one to bring back.
    items.remove();
    items.edit();
    items.setValue("Name", "Renamed");
    items.post();
    // The close rolls the open transaction back. A data set normally answers a rollback by
    // restoring its rows, but by now it is closed and must stay empty; the file itself has its
    // four rows again.
    conn.close();
    EXPECT_FALSE(items.isOpen());
    EXPECT_EQ(items.recordCount(), 0);
    EXPECT_TRUE(items.bof() && items.eof());
    EXPECT_EQ(items.recNo(), -1);
    EXPECT_EQ(fileText("SELECT count(*) FROM Items"), "4");
}

TEST_F(DataSetTest, RequerySeesAnotherWorkstationsRows) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    ds.last();
    other.exec("INSERT INTO Items (Code) VALUES ('B3')");
    other.exec("UPDATE Items SET Name = 'Hex nut' WHERE Code = 'D4'");
    // Neither the new row nor the changed name shows by itself; the data set keeps its own copy
    // until it is told to read again.
    EXPECT_EQ(ds.recordCount(), 4);
    ds.requery();
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_EQ(column(ds, "Code"), (QStringList{"A1", "B2", "B3", "C3", "D4"}));
    // column() has left the cursor on the last row, D4, so this is the name that the other
    // connection changed.
    EXPECT_EQ(ds.value("Name").toString(), "Hex nut");
}

// A data set read again fills the blocks of its earlier rows: nothing of
// an earlier row may show through, whether the rows grow or shrink, a value
// turns null, or a value that fits no packed kind (a date that is no date)
// comes and goes.
TEST_F(DataSetTest, RequeryShowsOnlyTheRowsAsTheyAreNow) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    // Makes every name longer and gives every row a date that cannot be packed as one, so the
    // earlier blocks hold something that could show through.
    other.exec("UPDATE Items SET Added = 'soon', Name = Name || ' (old)'");
    ds.requery();
    EXPECT_EQ(column(ds, "Name"),
              (QStringList{"washer (old)", "Anchor (old)", "Bolt (old)", "nut (old)"}));
    other.exec("DELETE FROM Items WHERE Code IN ('A1', 'B2')");
    other.exec("UPDATE Items SET Added = '2002-03-04', Name = NULL WHERE Code = 'C3'");
    other.exec(
        "INSERT INTO Items (Code, Name, Added) VALUES ('E5', 'Hinge', NULL), "
        "('F6', 'Latch', 'later'), ('G7', 'Clamp', '2003-01-02')");
    ds.requery();
    // One row as it must look after the second requery.
    struct Expected {
        const char* code;
        QVariant name;
        QVariant added;  // null, a date, or an invalid date for a text that is no date
    };
    const Expected expected[] = {{"C3", QVariant(), QDate(2002, 3, 4)},
                                 {"D4", "nut (old)", QDate()},
                                 {"E5", "Hinge", QVariant()},
                                 {"F6", "Latch", QDate()},
                                 {"G7", "Clamp", QDate(2003, 1, 2)}};
    // ASSERT and not EXPECT, because the loop below steps through the rows and the expected list
    // side by side.
    ASSERT_EQ(ds.recordCount(), int(std::size(expected)));
    ds.first();
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.code);
        EXPECT_EQ(ds.value("Code").toString(), e.code);
        EXPECT_EQ(ds.value("Name").isNull(), e.name.isNull());
        EXPECT_EQ(ds.value("Name").toString(), e.name.toString());
        // Needed beside the comparison of dates: a null and a text that is no date both give an
        // invalid QDate, and only isNull tells E5 from D4.
        EXPECT_EQ(ds.value("Added").isNull(), e.added.isNull());
        EXPECT_EQ(ds.value("Added").toDate(), e.added.toDate());
        ds.next();
    }
    // A row read into an earlier row's block is written as any other.
    ds.first();
    // The second row is D4, which now stands in a block used before. The post must find its own
    // row in the file and leave its quantity of 7 alone.
    ds.next();
    ds.edit();
    ds.setValue("Name", "Hex nut");
    ds.post();
    EXPECT_EQ(fileText("SELECT Name FROM Items WHERE Code = 'D4'"), "Hex nut");
    EXPECT_EQ(fileText("SELECT Qty FROM Items WHERE Code = 'D4'"), "7");
}

// A table read on demand is open with its fields at once and reads its
// rows at their first use, as they are then; its opening's row events
// come with them.
TEST_F(DataSetTest, ATableReadOnDemandReadsItsRowsAtTheFirstUse) {
    // One way of touching the data set for the first time, and the answer it must give.
    struct Case {
        const char* use;
        std::function<QVariant(DataSet&)> first;
        QVariant expected;
    };
    const std::vector<Case> cases = {
        {"count", [](DataSet& ds) { return QVariant(ds.recordCount()); }, 4},
        {"value", [](DataSet& ds) { return ds.value("Code"); }, QString("A1")},
        {"locate", [](DataSet& ds) { return QVariant(ds.locate("Code", {"D4"})); }, true},
        {"last",
         [](DataSet& ds) {
             ds.last();
             return ds.value("Code");
         },
         QString("D4")},
        {"edit",
         [](DataSet& ds) {
             ds.edit();
             ds.setValue("Name", "Flat washer");
             ds.post();
             return ds.value("Code");
         },
         QString("A1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        // Takes out the row that the round before has added, so that its insert below does not
        // collide on the code.
        conn.execScript("DELETE FROM Items WHERE Code = 'B9'");
        DataSet ds("tblItems");
        ds.setReadOnDemand(true);
        ds.setFilter([](const db::RowRef& row) { return row.value("Qty").toInt() > 0; });
        ds.setFiltered(true);
        QStringList scrolled;
        ds.afterScroll = [&scrolled](DataSet& d) { scrolled << d.value("Code").toString(); };
        openTable(ds, "Items", "Code");
        EXPECT_TRUE(ds.isOpen());
        // The fields are known before any row is read, so a program can look up positions and set
        // formats without causing the read.
        EXPECT_EQ(ds.fieldIndex("Price"), 5);
        ds.setCurrencyFields({"Price"});
        EXPECT_TRUE(scrolled.isEmpty());
        // Rows written after the opening and before the first use are read.
        other.exec("INSERT INTO Items (Code, Qty) VALUES ('B9', 0)");
        // B2 has to pass the filter Qty > 0 to show in the list below. The quantity is written
        // after the opening, so B2 appears only if the rows are read later, at the first use.
        other.exec("UPDATE Items SET Qty = 1 WHERE Code = 'B2'");
        EXPECT_EQ(c.first(ds), c.expected);
        // The scroll event of the opening was held back and comes with the first read, for A1,
        // before any move that the use itself makes.
        EXPECT_EQ(scrolled.value(0), "A1");
        EXPECT_EQ(column(ds, "Code"), (QStringList{"A1", "B2", "C3", "D4"}));
        // Puts B2 back below the filter's limit, so that the next round again depends on the later
        // update.
        other.exec("UPDATE Items SET Qty = 0 WHERE Code = 'B2'");
    }
    EXPECT_EQ(fileText("SELECT Name FROM Items WHERE Code = 'A1'"), "Flat washer");

    // Closed before any use, it reads nothing and opens again as new.
    DataSet ds("tblItems");
    ds.setReadOnDemand(true);
    openTable(ds, "Items", "Code");
    ds.close();
    ds.open();
    // Without the filter all rows count: the four of the table and the B9 that the last round
    // left.
    EXPECT_EQ(ds.recordCount(), 5);
    ds.requery();
    EXPECT_EQ(ds.recNo(), 0);
}

TEST_F(DataSetTest, BookmarksSurviveFiltering) {
    DataSet ds("tblItems");
    openTable(ds, "Items", "Code");
    ds.last();
    // The bookmark stands for the row and not for its number: D4 is at position 3 now and at 1
    // among the filtered rows C3 and D4.
    const DataSet::Bookmark mark = ds.bookmark();
    ds.setFilter([](const db::RowRef& row) { return row.value("Qty").toInt() > 5; });
    ds.setFiltered(true);
    ds.first();
    EXPECT_TRUE(ds.gotoBookmark(mark));
    EXPECT_EQ(ds.value("Code").toString(), "D4");
    ds.setFilter([](const db::RowRef& row) { return row.value("Qty").toInt() > 8; });
    // D4 has a quantity of 7 and is now hidden, so the bookmark cannot be reached and the call
    // says so with false.
    EXPECT_FALSE(ds.gotoBookmark(mark));
}

// ------------------------------------------------------------ rows set whole

TEST(MemoryDataSet, SetRowsReplacesEveryRowAtOnceInTheFieldsTypes) {
    // No fixture and no connection: this set gets its fields from the program and never reads a
    // file.
    DataSet rows(QStringLiteral("tblRows"));
    std::vector<db::FieldInfo> fields(3);
    fields[0].name = QStringLiteral("Name");
    fields[0].type = db::FieldType::Text;
    fields[1].name = QStringLiteral("Cost");
    fields[1].type = db::FieldType::Currency;
    fields[2].name = QStringLiteral("Day");
    fields[2].type = db::FieldType::Date;
    // The fields come before the rows, as setRows turns each value into the type of its field.
    rows.setFieldDefs(fields);
    QSignalSpy resets(&rows, &DataSet::wasReset);
    QSignalSpy inserts(&rows, &DataSet::rowInserted);
    // This one call opens the set and fills it. The second row gives only a name.
    rows.setRows(
        {{QStringLiteral("a"), 1.23456, QStringLiteral("2024-02-29")}, {QStringLiteral("b")}});
    EXPECT_TRUE(rows.isOpen());
    ASSERT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(rows.recNo(), 0);
    // 1.23456 is rounded to four decimals, 1.2346, which is the raw value 12346.
    EXPECT_EQ(rows.asCurrency(QStringLiteral("Cost")), Currency::fromRaw(12346));
    EXPECT_EQ(rows.asDate(QStringLiteral("Day")), QDate(2024, 2, 29));
    rows.next();
    EXPECT_TRUE(rows.isNull(QStringLiteral("Cost")));  // a short row is filled with nulls
    // The rows are replaced in one reset and not announced one by one.
    EXPECT_EQ(inserts.count(), 0);

    rows.setRows({{QStringLiteral("c")}});
    EXPECT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.asString(QStringLiteral("Name")), QStringLiteral("c"));
    EXPECT_EQ(resets.count(), 3);  // opening, then each set

    // A data set that belongs to a table has its rows from there, so setting them by hand is
    // refused, even with an empty list.
    DataSet table;
    table.setTableName(QStringLiteral("Item"));
    EXPECT_EQ(kindOf([&] { table.setRows({}); }), ErrorKind::Other);
}

}  // namespace
