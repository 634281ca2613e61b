// The analyses that read every line of a kind run their query with
// progress and Cancel: while another workstation holds the company file
// the query waits for it, the progress window shows, and Cancel ends the
// wait at once with a plain message.

#include "analysis/multi_dimension_form.h"
#include "analysis/performance_form.h"
#include "analysis/pivot_table_form.h"
#include "data/tdm.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/query_progress_watch.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

using apptest::S;

class AnalysisQueries : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(openAs(
            companyFile("c.zqv", {user("BOSS", {"PivotTable", "Report_MultiD",
                                                "Report_Product_Perf", "Report_Business_Perf"})}),
            "BOSS"));
        frm->Registry().Register<TfrmIntf_PT>(111);
        frm->Registry().Register<TfrmInterfaceMultiDimension>(49);
        frm->Registry().Register<TfrmInterfaceProdPerf>(113);
        frm->Registry().Register<TfrmInterfaceBusiPerf>(114);
        frm->show();
        QApplication::setActiveWindow(frm.get());
    }

    void TearDown() override {
        frm->hide();
        ShellTest::TearDown();
    }

    template <class Form>
    Form* Enter(int module) {
        frm->ShowModule(module);
        return frm->Switcher().FormAs<Form>(module);
    }

    // A ranking module entered with the invoices ticked; its Query button.
    template <class Form>
    std::function<QAbstractButton*()> Ranking(int module) {
        return [this, module]() -> QAbstractButton* {
            auto* form = Enter<Form>(module);
            Tick(form->lvTran, "Invoice");
            return form->tbQuery;
        };
    }

    static void Tick(QListWidget* list, const char* caption) {
        const auto found = list->findItems(S(caption), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        found.front()->setCheckState(Qt::Checked);
    }
};

TEST_F(AnalysisQueries, CancelEndsTheWaitForAFileHeldElsewhere) {
    const struct {
        const char* name;
        std::function<QAbstractButton*()> prepare;  // the module entered; the button to run it
    } cases[] = {
        {"pivot-table export",
         [this]() -> QAbstractButton* {
             auto* form = Enter<TfrmIntf_PT>(111);
             form->Folder = dir.file(S("out"));
             form->Desktop = {[] { return true; }, [](const QString&) { return true; }};
             Tick(form->lvTran, "Invoice");
             return form->tbQuery;
         }},
        {"multi-dimensional analysis",
         [this]() -> QAbstractButton* {
             auto* form = Enter<TfrmInterfaceMultiDimension>(49);
             Tick(form->lvDoc, "Invoice");
             return form->dxfcbtnDoc;
         }},
        {"product performance", Ranking<TfrmInterfaceProdPerf>(113)},
        {"business performance", Ranking<TfrmInterfaceBusiPerf>(114)},
    };
    testsupport::OtherWorkstation other(dm().InvDatabase.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QAbstractButton* run = c.prepare();
        ASSERT_NE(run, nullptr);
        boxes.clear();
        other.hold();
        const testsupport::WhenQueryProgressShows cancel;
        QTest::mouseClick(run, Qt::LeftButton);
        EXPECT_TRUE(cancel.seen());
        EXPECT_EQ(
            boxes.shown(),
            (std::vector<os::ShownMessage>{{os::MessageKind::Information, db::cancelledText()}}));
        other.release();
        // With the file free the same run goes through.
        boxes.clear();
        QTest::mouseClick(run, Qt::LeftButton);
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    }
}

}  // namespace
