/*
 * Tests reading and saving the one Company row while a second connection changes it. In the first
 * fixture the record functions work through a table on one connection, while the other connection
 * plays the second workstation and reads back what was stored, so the checks see what reached the
 * file and not what the table holds. The second fixture takes the same conflict through the module
 * in the shell, where a refused save has to keep the typed values on screen. Both start from the
 * same filled row, with the invoice counter at 1005.
 */
#include "data/tdm.h"
#include "master/company_form.h"
#include "master/rules/company_rules.h"
#include "platform/db/dataset.h"
#include "platform/db/db_error.h"
#include "platform/widgets/money_edit.h"
#include "tests/app/shell_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

namespace {

using apptest::S;
using testsupport::money;

constexpr int kInv = 1;  // InvDocNo in the order of DocumentNumberKinds()
// An index in the same order; the tests pair it with the columns RecPre and RecDocNo.
constexpr int kRec = 10;

// ----- the rules, on two connections to one file: this workstation's
// Company table and another workstation saving documents meanwhile.
class CompanyRulesTest : public ::testing::Test {
  protected:
    // The file is made and closed before the two working connections open it. The row is filled
    // before the table opens, so the table's first read already holds these values.
    void SetUp() override {
        path = dir.file(S("company.zqv"));
        db::Connection maker;
        testsupport::makeCompanyFile(path, maker);
        maker.close();
        here.open(path);
        there.open(path);
        there.exec(
            S("UPDATE Company SET CompName = 'Acme', InvPre = 'INV-', InvDocNo = 1005, "
              "Tax1 = 'GST', \"Tax1%\" = 6, StkMtd = 1"));
        table.setConnection(&here);
        table.setTableName(S("Company"));
        table.setLockType(db::LockType::Optimistic);
        table.open();
    }

    // The column name goes inside double quotes because a name such as Tax2% is not a plain SQL
    // identifier.
    QVariant stored(const char* column) {
        return there.scalar(S("SELECT \"%1\" FROM Company").arg(S(column)));
    }

    // Members are destroyed in reverse order: the table goes before its connection, and both
    // connections before the directory that holds the file.
    testsupport::TempDir dir;
    QString path;
    db::Connection here;
    db::Connection there;
    db::DataSet table;
};

TEST_F(CompanyRulesTest, ReadsTheRowAndWritesTrimmedTextsAndRoundedRates) {
    TCompanyRecord r = ReadCompanyRecord(table);
    EXPECT_EQ(r.CompName, S("Acme"));
    EXPECT_EQ(r.Prefix[kInv], S("INV-"));
    EXPECT_EQ(r.DocNo[kInv], 1005);
    EXPECT_EQ(r.Tax1Rate, money("6"));
    EXPECT_EQ(r.StkMtd, 1);

    r.CompName = S("  Acme Trading  ");
    r.Prefix[kRec] = S(" RC ");
    r.DocNo[kRec] = 500;
    // The fifth decimal is a tie between 7.1234 and 7.1235, and the even last digit wins.
    r.Tax2Rate = db::Currency::fromDouble(7.12345);
    r.Logo = QByteArray("picture");
    SaveCompanyRecord(table, r);
    EXPECT_EQ(stored("CompName").toString(), S("Acme Trading"));
    EXPECT_EQ(stored("RecPre").toString(), S("RC"));
    EXPECT_EQ(stored("RecDocNo").toLongLong(), 500);
    EXPECT_DOUBLE_EQ(stored("Tax2%").toDouble(), 7.1234);  // half to even
    EXPECT_EQ(stored("Logo").toByteArray(), QByteArray("picture"));

    // A cleared logo stores none.
    r.Logo.clear();
    // The same record is saved again without a new read, so the first save must leave the table
    // fit for a second one.
    SaveCompanyRecord(table, r);
    EXPECT_TRUE(stored("Logo").isNull());
}

TEST_F(CompanyRulesTest, ACounterRaisedElsewhereSurvivesASaveOfOtherColumns) {
    // The record is read before the counters move, so it still holds 1005 when it is saved. Only
    // Tax1 differs from what was read, so only Tax1 may be written and the other side's 1005 + 1 =
    // 1006 stays.
    TCompanyRecord r = ReadCompanyRecord(table);
    // Another workstation saves an invoice and a receipt meanwhile.
    there.exec(S("UPDATE Company SET InvDocNo = InvDocNo + 1, RecDocNo = 42"));
    r.Tax1 = S("VAT");
    SaveCompanyRecord(table, r);
    EXPECT_EQ(stored("Tax1").toString(), S("VAT"));
    EXPECT_EQ(stored("InvDocNo").toLongLong(), 1006);
    EXPECT_EQ(stored("RecDocNo").toLongLong(), 42);
    EXPECT_EQ(table.state(), db::DataSetState::Browse);
}

TEST_F(CompanyRulesTest, ACounterChangedHereAndThereIsRefusedAndTheTableLeftOutOfEdit) {
    TCompanyRecord r = ReadCompanyRecord(table);
    there.exec(S("UPDATE Company SET InvDocNo = 1006"));
    // Both sides now change one column: the file holds 1006 and the record asks for 2000, both
    // starting from 1005. Tax1 has no conflict of its own, but it has to fall with the counter.
    r.DocNo[kInv] = 2000;
    r.Tax1 = S("VAT");
    try {
        SaveCompanyRecord(table, r);
        FAIL() << "saved over another workstation's counter";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::StaleRow);
        EXPECT_EQ(CompanyErrorText(e), db::staleRowText());
    }
    EXPECT_EQ(table.state(), db::DataSetState::Browse);
    EXPECT_EQ(stored("InvDocNo").toLongLong(), 1006);
    EXPECT_EQ(stored("Tax1").toString(), S("GST"));  // nothing of the save written
    // Document numbering can post the table at once.
    table.edit();
    table.setValue(S("IssDocNo"), 7);
    table.post();
    EXPECT_EQ(stored("IssDocNo").toLongLong(), 7);
}

TEST_F(CompanyRulesTest, NumbersOutsideTheirRangeAndUnknownMethodsAreNotWritten) {
    there.exec(S("UPDATE Company SET StkMtd = 7"));
    // The table was opened while StkMtd was 1, so it must read the row again to see the 7.
    table.requery();
    TCompanyRecord r = ReadCompanyRecord(table);
    // An unknown method is read as -1, and a save takes -1 to mean that the column is left alone.
    EXPECT_EQ(r.StkMtd, -1);
    r.CompName = S("Other");
    SaveCompanyRecord(table, r);
    EXPECT_EQ(stored("StkMtd").toInt(), 7);  // left as stored, not -1

    // Zero, a negative number and one past the maximum are refused. The name is changed along with
    // the counter, so its staying "Other" shows that no part of the refused record was stored.
    for (qint64 bad : {qint64(0), qint64(-3), MaxDocumentNumber + 1}) {
        r.DocNo[kRec] = bad;
        r.CompName = S("Refused");
        EXPECT_THROW(SaveCompanyRecord(table, r), std::exception) << bad;
        EXPECT_EQ(table.state(), db::DataSetState::Browse);
        EXPECT_EQ(stored("CompName").toString(), S("Other"));
    }
}

// ----- the module

class CompanyFormTest : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        frm->Registry().Register<TfrmCompanyInfo>(11);
        fake({1});
        path = companyFile("company.zqv", {user("clerk", {S("CompanyInfo")})});
        {
            // This connection closes with its scope, before the log-on opens the company file, so
            // the module finds the filled row.
            db::Connection c;
            c.open(path);
            c.exec(
                S("UPDATE Company SET CompName = 'Acme', InvPre = 'INV-', InvDocNo = 1005, "
                  "Tax1 = 'GST', \"Tax1%\" = 6, StkMtd = 1"));
        }
        ASSERT_TRUE(openAs(path, "clerk"));
    }

    // Goes through the menu command as a user does, so it serves both for the first entry and for
    // coming back after leaving the module.
    TfrmCompanyInfo* enter() {
        action("miCompanyInfo")->trigger();
        return frm->Switcher().FormAs<TfrmCompanyInfo>(11);
    }

    QString path;
};

TEST_F(CompanyFormTest, ShowsTheStoredRowAndKeepsItsValuesWhenASaveIsRefused) {
    TfrmCompanyInfo* f = enter();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(frm->lblHeaderCaption->text(), S("Company Info"));
    EXPECT_EQ(f->edCompName->text(), S("Acme"));
    EXPECT_EQ(f->edPrefix[kInv]->text(), S("INV-"));
    EXPECT_EQ(f->seDocNo[kInv]->value(), 1005);
    EXPECT_EQ(f->edTax1->text(), S("GST"));
    EXPECT_EQ(f->ceTax1->value(), money("6"));
    EXPECT_EQ(f->cbStkMtd->currentText(), S("LIFO"));
    EXPECT_EQ(f->edPath->text(), path);

    // Another workstation saves an invoice; this one changes the counter too.
    db::Connection other;
    other.open(path);
    other.exec(S("UPDATE Company SET InvDocNo = 1006"));
    f->seDocNo[kInv]->setValue(3000);
    f->edTax1->setText(S("VAT"));
    // The form was filled from 1005 and the file now holds 1006, so the 3000 is refused. The edits
    // must keep 3000 and VAT, or the user would have to type everything again.
    f->tbSaveClick();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().text, db::staleRowText());
    EXPECT_EQ(dm().tblCompany.state(), db::DataSetState::Browse);
    EXPECT_EQ(f->seDocNo[kInv]->value(), 3000);
    EXPECT_EQ(f->edTax1->text(), S("VAT"));

    // Left with the changes dropped (asked first), entering again shows
    // what is stored.
    boxes.clear();
    boxes.answer(os::MessageResult::No);
    // Switching to another module with unsaved changes brings up the question, and the No queued
    // above lets the switch go on.
    frm->ShowModule(1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().text, S("Do you want to save the changes?"));
    f = enter();
    EXPECT_EQ(f->seDocNo[kInv]->value(), 1006);
    f->edTax1->setText(S(" VAT "));
    f->tbSaveClick();
    // The one box is still the earlier question, so this save raised no message. The form was
    // filled again with 1006, so the counter no longer conflicts.
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(other.scalar(S("SELECT Tax1 FROM Company")).toString(), S("VAT"));
    EXPECT_EQ(other.scalar(S("SELECT InvDocNo FROM Company")).toLongLong(), 1006);
}

}  // namespace
