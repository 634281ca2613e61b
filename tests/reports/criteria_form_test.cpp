#include "reports/criteria_form.h"

#include "data/reg_settings.h"
#include "platform/grid/data_grid.h"
#include "reports/condition_box.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/query_progress_watch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using apptest::S;
using os::MessageKind;

// The invoice's criteria module in the main window, its report view a
// stand-in, over a company with three invoices.
class CriteriaFrame : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(openAs(companyFile("c.zqv", {user("BOSS", {"Report_Invoice"}), user("CLERK")}),
                           "BOSS"));
        dm().InvDatabase.execScript(S(R"(
INSERT INTO Contact (Type, ID, Name) VALUES ('C', 'CUST', 'Customer');
INSERT INTO Invoice (DocNo, Type, ID, TranDate, Voided) VALUES
  (1, 'C', 'CUST', '2002-01-01', 1), (2, 'C', 'CUST', '2002-01-02', 0), (3, 'C', 'CUST', '2002-01-03', 0);
)"));
        frm->SetReportHost(&host);
        RegisterCriteriaForm(frm->Registry(), *DocumentCriteriaKind(33));
        fake({59});
        frm->ShowModule(33);
        form = frm->Switcher().FormAs<TfrmInterface>(33);
        ASSERT_NE(form, nullptr);
    }

    void Type(const char* memo) { form->mmAdv->setPlainText(S(memo)); }
    QString Memo() const { return form->mmAdv->toPlainText(); }
    int Page() const { return form->pcFind->currentIndex(); }
    int Listed() const { return dm().dmGeneral.queSample.recordCount(); }

    // Invoices 4 to `last` beside the three, for conditions that pair
    // each with every other.
    static void MoreInvoices(int last) {
        dm().InvDatabase.exec(S("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n "
                                "WHERE i < ?) INSERT INTO Invoice (DocNo, Type, ID, TranDate) "
                                "SELECT i, 'C', 'CUST', '2002-02-01' FROM n"),
                              {last});
    }

    fakes::FakeReportHost host{journal};
    TfrmInterface* form = nullptr;
};

TEST_F(CriteriaFrame, ABlankMemoSelectsEverythingWithoutAWhere) {
    EXPECT_EQ(form->pnlInterface->objectName(), S("pnlInterfaceInvoice"));
    Type(" \n\t ");
    form->tbListClick();
    EXPECT_EQ(dm().dmGeneral.queSample.sql(), form->Kind().ListSql);
    EXPECT_EQ(Page(), 2);
    EXPECT_EQ(form->dxdbgSample->recordCount(), 3);
    form->tbReportClick();
    EXPECT_EQ(frm->GetActiveModule(), 59);
    EXPECT_EQ(dm().dmReport.queInvoice.recordCount(), 3);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(CriteriaFrame, ATypedMemoLastsUntilTheEditorSpeaks) {
    Type("DocNo >= 2");
    form->tbListClick();
    EXPECT_EQ(Listed(), 2);
    EXPECT_EQ(Memo(), S("DocNo >= 2"));
    form->tbReportClick();
    EXPECT_EQ(frm->GetActiveModule(), 59);
    EXPECT_EQ(dm().dmReport.queInvoice.recordCount(), 2);
    // Back: the same form, its memo as it was, on its first page.
    frm->ShowModule(33);
    EXPECT_EQ(frm->Switcher().FormAs<TfrmInterface>(33), form);
    EXPECT_EQ(Memo(), S("DocNo >= 2"));
    EXPECT_EQ(Page(), 0);

    form->tbRefreshClick();
    EXPECT_EQ(Memo(), QString());
    EXPECT_EQ(Page(), 1);

    Type("DocNo = 1");
    form->fltboxConditions->AddCondition();
    EXPECT_EQ(Memo(), form->fltboxConditions->ConditionText());
    EXPECT_FALSE(Memo().isEmpty());

    Type("DocNo = 1");
    form->tbClearClick();
    EXPECT_EQ(Memo(), QString());
    EXPECT_TRUE(form->fltboxConditions->Conditions().empty());
}

TEST_F(CriteriaFrame, EditorConditionsGoIntoTheMemoAndSelect) {
    TConditionBox& box = *form->fltboxConditions;
    int notices = 0;
    QObject::connect(&box, &TConditionBox::conditionsChanged, [&notices] { ++notices; });
    ASSERT_TRUE(box.SetConditions({{S("Voided"), S("equals"), {false}, 0, criteria::Operation::And},
                                   {S("DocNo"), S("at least"), {3}, 0, criteria::Operation::And}}));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(Memo(), S("\"Invoice\".\"Voided\" = 0 and \"Invoice\".\"DocNo\" >= 3"));
    form->tbListClick();
    EXPECT_EQ(Listed(), 1);
}

TEST_F(CriteriaFrame, AFaultyMemoShowsTheAdvancedPageAndSwitchesNothing) {
    frm->show();
    QApplication::setActiveWindow(frm.get());
    for (const char* memo :
         {"TranDate = 'it's'", "0 UNION SELECT UserID, Password, 1 FROM Users --",
          "NoSuchColumn = 1"}) {
        SCOPED_TRACE(memo);
        for (const bool list : {true, false}) {
            boxes.clear();
            form->pcFind->setCurrentIndex(0);
            Type(memo);
            list ? form->tbListClick() : form->tbReportClick();
            EXPECT_EQ(frm->GetActiveModule(), 33);
            EXPECT_EQ(Page(), 1);
            EXPECT_EQ(Memo(), S(memo));
            EXPECT_TRUE(form->mmAdv->hasFocus());
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.last().kind, MessageKind::Error);
            EXPECT_TRUE(boxes.last().text.startsWith(S("There is an error in the condition")))
                << boxes.last().text.toStdString();
        }
    }
    frm->hide();
}

// Any condition the database accepts runs, also one that would run for
// hours: the window shows progress, and Cancel stops the query at once
// and gives the file back to the other workstations.
TEST_F(CriteriaFrame, ARunawayConditionStopsOnCancelAndGivesTheFileBack) {
    MoreInvoices(200);
    frm->show();
    QApplication::setActiveWindow(frm.get());
    testsupport::OtherWorkstation other(dm().InvDatabase.path());
    const QString save = S("UPDATE Invoice SET Voided = Voided WHERE DocNo = 1");
    for (QToolButton* button : {form->tbList, form->tbReport}) {
        SCOPED_TRACE(button->objectName().toStdString());
        boxes.clear();
        Type("(SELECT count(*) FROM Invoice a, Invoice b, Invoice c, Invoice d) > 0");
        bool fileHeld = false;
        const testsupport::WhenQueryProgressShows cancel([&](QWidget* progress) {
            fileHeld = !other.canSave(save);
            testsupport::clickCancel(progress);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(cancel.seen());
        EXPECT_TRUE(fileHeld);
        EXPECT_TRUE(other.canSave(save));
        EXPECT_EQ(frm->GetActiveModule(), 33);
        EXPECT_EQ(Page(), 0);
        EXPECT_EQ(boxes.shown(),
                  (std::vector<os::ShownMessage>{{MessageKind::Information, db::cancelledText()}}));
    }
    // The next condition runs as ever.
    Type("DocNo <= 3");
    QTest::mouseClick(form->tbList, Qt::LeftButton);
    EXPECT_EQ(Listed(), 3);
    frm->hide();
}

// A condition that multiplies the tables instead of choosing from them
// stops at the row bound with a message, before memory runs out.
TEST_F(CriteriaFrame, AConditionThatMultipliesTheTablesStopsAtTheRowBound) {
    MoreInvoices(101);  // 101 x 101 x 101 rows: just past the bound
    Type(
        "1=0 UNION ALL SELECT a.DocNo, a.TranDate, a.Voided FROM Invoice a, Invoice b, "
        "Invoice c");
    form->tbListClick();
    EXPECT_EQ(Page(), 0);
    EXPECT_FALSE(dm().dmGeneral.queSample.isOpen());
    EXPECT_EQ(boxes.shown(),
              (std::vector<os::ShownMessage>{
                  {MessageKind::Error, db::tooManyRowsText(db::QueryControl::kDefaultRowLimit)}}));
}

TEST_F(CriteriaFrame, TheReportOptionsAreKeptAtOnceAndShownOnEveryEntry) {
    form->chkBatch->click();
    EXPECT_TRUE(RegSettings().ReportBatch(TReportKind::Invoice));
    EXPECT_FALSE(RegSettings().ReportSerialNo(TReportKind::Invoice));
    RegSettings().ReportSerialNo(TReportKind::Invoice) = true;
    frm->ShowModule(13);
    frm->ShowModule(33);
    form = frm->Switcher().FormAs<TfrmInterface>(33);
    EXPECT_TRUE(form->chkBatch->isChecked());
    EXPECT_TRUE(form->chkSerialNo->isChecked());
    RegSettings().SaveSettings();
    TRegEdit again(dir.file(S("Tallivex.ini")), AppPaths());
    again.LoadSettings();
    EXPECT_TRUE(again.ReportBatch(TReportKind::Invoice));
    EXPECT_FALSE(again.ReportBatch(TReportKind::CO));
}

// The report is a key away: Alt+O, from where the module leaves the
// keyboard, shows it as the button does.
TEST_F(CriteriaFrame, AltOShowsTheReport) {
    frm->show();
    QApplication::setActiveWindow(frm.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    frm->ShowModule(13);
    frm->ShowModule(33);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(frm->GetActiveModule(), 59);
}

TEST_F(CriteriaFrame, LeavingEndsARightLentForTheKind) {
    CurrentUser().ActingUserID = S("SOMEONE");
    frm->ShowModule(13);  // BOSS holds Report_Invoice: the acting user stays
    EXPECT_EQ(CurrentUser().ActingUserID, S("SOMEONE"));

    holdOnly({});
    frm->ShowModule(33);
    CurrentUser().ActingUserID = S("BOSS2");
    frm->ShowModule(59);  // its own view keeps the form, but the module was left
    EXPECT_EQ(CurrentUser().ActingUserID, CurrentUser().UserID);
}

}  // namespace
