#include "reports/report_designer_form.h"
#include "reports/report_designer_window.h"

#include "data/app_context.h"
#include "data/reg_settings.h"
#include "platform/report/design_canvas.h"
#include "platform/report/design_document.h"
#include "platform/report/layout_json.h"
#include "platform/report/report_designer.h"
#include "platform/report/report_viewer.h"
#include "reports/report_catalogue.h"
#include "reports/report_form.h"
#include "tests/app/shell_fixture.h"
#include "tests/reports/reports_test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>

namespace {

using apptest::S;
using os::MessageKind;
using os::MessageResult;
using reportstest::TfrmSampleView;

constexpr int kInvoiceIndex = 14;  // the designer module's list

// The main window with the designer module, the invoice's view (a sample
// view over template "Invoice", designer code 95) and the designer window.
class DesignerModule : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        file = companyFile("c.zqv",
                           {user("CLERK", {"Report_Designer", "Report_Invoice"}),
                            user("BOSS", {"Report_Designer", "Report_Invoice"}), user("NOBODY")});
        ASSERT_TRUE(openAs(file, "CLERK"));
        host = std::make_unique<TfrmReport>(frm->Switcher());
        frm->SetReportHost(host.get());
        frm->Registry().Register<TfrmReportDesigner>(107);
        frm->Registry().Register(59, [](TModuleSwitcher&) {
            return std::make_unique<TfrmSampleView>(S("Invoice"), &reportstest::InvoiceLayout, 3);
        });
        fake({33});
        window = new TReportDesignerWindow(frm.get());
        frm->SetReportDesignerWindow([this](const TGuardedReport& r) { window->Open(r); });
    }
    void TearDown() override {
        if (window->Designer() != nullptr) {
            window->Designer()->document().undoStack().setClean();
        }
        host.reset();
        ShellTest::TearDown();
    }

    TfrmReportDesigner* Module() {
        frm->ShowModule(107);
        return frm->Switcher().FormAs<TfrmReportDesigner>(107);
    }
    // Ticks exactly these rows of the list.
    void Tick(std::initializer_list<int> rows) {
        QListWidget* list = Module()->lvReports;
        for (int row = 0; row < list->count(); ++row) {
            list->item(row)->setCheckState(std::find(rows.begin(), rows.end(), row) != rows.end()
                                               ? Qt::Checked
                                               : Qt::Unchecked);
        }
    }
    report::ReportDesigner& Designer() { return *window->Designer(); }
    QByteArray Stored() {
        return dm()
            .InvDatabase.scalar(S("SELECT Template FROM ReportItem WHERE Name = 'Invoice'"))
            .toByteArray();
    }
    // Opens the invoice in the designer from the module, and moves its title.
    void DesignInvoiceAndMoveTitle() {
        Tick({kInvoiceIndex});
        Module()->dxfcbtnDesignClick();
        ASSERT_TRUE(Designer().isVisible());
        Designer().document().select({S("pplblTitle")});
        Designer().document().moveSelection(10, 4);
        ASSERT_TRUE(Designer().isModified());
    }

    QString file;
    std::unique_ptr<TfrmReport> host;
    TReportDesignerWindow* window = nullptr;
};

TEST_F(DesignerModule, ListsTheReportsAndDesignsTheOneTicked) {
    TfrmReportDesigner* module = Module();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(frm->lblHeaderCaption->text(), S("Report Designer"));
    ASSERT_EQ(module->lvReports->count(), 41);
    EXPECT_EQ(module->lvReports->item(kInvoiceIndex)->text(), S("Invoice"));

    module->dxfcbtnDesignClick();
    Tick({kInvoiceIndex, 0});
    module->dxfcbtnDesignClick();
    EXPECT_TRUE(module->TickedReports().empty());
    Tick({0});  // the catalogue: no report form in this version
    module->dxfcbtnDesignClick();
    EXPECT_EQ(boxes.texts(),
              (std::vector<QString>{S("Please select a report to design."),
                                    S("Please select only one report to design"),
                                    S("The report \"Catalog\" cannot be designed in this version: "
                                      "the report itself is not part of it yet.")}));
    boxes.clear();

    DesignInvoiceAndMoveTitle();
    EXPECT_EQ(Designer().windowTitle(), S("Valdermok Tallivex 2001 - Report Designer"));
    EXPECT_GE(Designer().width(), 600);
    EXPECT_GE(Designer().height(), 400);
    EXPECT_FALSE(Designer().isModal());
    EXPECT_EQ(frm->GetActiveModule(), 107);  // the user may go on in the main window

    ASSERT_TRUE(Designer().save());
    EXPECT_TRUE(boxes.shown().empty());
    report::Layout stored;
    ASSERT_TRUE(report::layoutFromJson(Stored(), &stored));
    EXPECT_EQ(stored.component(S("pplblTitle"))->rect(), QRectF(10, 4, 150, 8));
    // The live form's report took it, and the view shows it next time.
    auto* view = frm->Switcher().FormAs<TfrmSampleView>(95);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Report().layout().component(S("pplblTitle"))->left, 10);
    frm->ShowModule(59);
    frm->ShowModule(33);
    frm->ShowModule(59);
    view = frm->Switcher().FormAs<TfrmSampleView>(59);
    EXPECT_TRUE(view->StoredLayoutLoaded());
    EXPECT_EQ(view->Report().layout().component(S("pplblTitle"))->top, 4);
}

// The report highlighted in the list is the one Design opens when none is
// ticked; with neither, Design asks for one.
TEST_F(DesignerModule, DesignOpensTheHighlightedReport) {
    TfrmReportDesigner* module = Module();
    frm->show();
    QListWidget* list = module->lvReports;
    list->clearSelection();
    list->setCurrentItem(nullptr);
    QTest::mouseClick(module->fbReport, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), (std::vector<QString>{S("Please select a report to design.")}));
    boxes.clear();

    QListWidgetItem* invoice = list->item(kInvoiceIndex);
    list->scrollToItem(invoice);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(invoice).center());
    ASSERT_TRUE(invoice->isSelected());
    ASSERT_EQ(invoice->checkState(), Qt::Unchecked);
    QTest::mouseClick(module->fbReport, Qt::LeftButton);
    EXPECT_TRUE(boxes.shown().empty());
    ASSERT_NE(window->Designer(), nullptr);
    EXPECT_TRUE(Designer().isVisible());
    EXPECT_EQ(window->TemplateName(), S("Invoice"));
}

// The designer first opens wide enough for the page beside its panels
// (as far as the screen allows), then at the size the user left it.
TEST_F(DesignerModule, TheDesignerOpensShowingThePageThenAtTheUsersSize) {
    Tick({kInvoiceIndex});
    Module()->dxfcbtnDesignClick();
    ASSERT_TRUE(Designer().isVisible());
    QApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    report::DesignCanvas* canvas = Designer().canvas;
    const report::Layout& layout = Designer().document().layout();
    const int page = int(layout.page.printableWidth() * canvas->pixelsPerMm());
    if (screen.width() >= page + 500) {
        EXPECT_GE(canvas->viewport()->width(), page + report::DesignCanvas::kRuler);
    } else {
        EXPECT_GE(Designer().width(), screen.width() - 60);
    }
    EXPECT_LE(Designer().width(), screen.width());
    EXPECT_LE(Designer().height(), screen.height());

    Designer().resize(640, 480);
    Designer().document().undoStack().setClean();
    Designer().close();
    // Kept in the program's own settings group.
    EXPECT_EQ(RegSettings().ReadIntValue(TRegRoot::CurrentUser,
                                         TRegEdit::SettingsKey + S("Interface\\Report Designer"),
                                         S("Width")),
              640);
    // The next start of the program opens it at that size.
    auto* again = new TReportDesignerWindow(frm.get());
    frm->SetReportDesignerWindow([again](const TGuardedReport& r) { again->Open(r); });
    Module()->dxfcbtnDesignClick();
    ASSERT_NE(again->Designer(), nullptr);
    EXPECT_EQ(again->Designer()->size(), QSize(640, 480));
    again->Designer()->document().undoStack().setClean();
    again->Designer()->close();
}

TEST_F(DesignerModule, AnUnreadableStoredLayoutOpensTheBuiltInOneAndSays) {
    dm().InvDatabase.exec(S("UPDATE ReportItem SET Template = ? WHERE Name = 'Invoice'"),
                          {QByteArray("{ damaged")});
    Tick({kInvoiceIndex});
    Module()->dxfcbtnDesignClick();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().kind, MessageKind::Information);
    EXPECT_TRUE(boxes.last().text.contains(S("cannot be read"))) << boxes.last().text.toStdString();
    EXPECT_EQ(reportstest::TitleOf(Designer().document().layout()), S("Built-in invoice"));
    EXPECT_TRUE(Designer().isVisible());
}

TEST_F(DesignerModule, AStoreThatFailsKeepsTheChangesAndTheStoredLayout) {
    DesignInvoiceAndMoveTitle();
    const QByteArray before = Stored();

    // Another workstation saved meanwhile: asked, No keeps theirs.
    dm().InvDatabase.exec(
        S("UPDATE ReportItem SET Modified = '2000-01-01 00:00:00' WHERE Name = "
          "'Invoice'"));
    boxes.answer(MessageResult::No);
    EXPECT_FALSE(Designer().save());
    EXPECT_EQ(boxes.last().kind, MessageKind::Question);
    EXPECT_TRUE(Designer().isModified());
    EXPECT_EQ(Stored(), before);

    // The file is locked by another writer: told, nothing written.
    {
        db::Connection other;
        other.open(file);
        other.beginImmediate();
        boxes.clear();
        boxes.answer(MessageResult::Yes);
        EXPECT_FALSE(Designer().save());
        EXPECT_EQ(boxes.last().kind, MessageKind::Error);
        EXPECT_TRUE(boxes.last().text.contains(S("in use"))) << boxes.last().text.toStdString();
        other.rollback();
    }
    EXPECT_TRUE(Designer().isModified());
    EXPECT_EQ(Stored(), before);

    // No row of the template name: said so, nothing added.
    dm().InvDatabase.exec(S("UPDATE ReportItem SET Name = 'Renamed' WHERE Name = 'Invoice'"));
    boxes.clear();
    EXPECT_FALSE(Designer().save());
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(boxes.last().text.contains(S("holds no stored layout")));
    EXPECT_TRUE(Designer().isModified());
    EXPECT_EQ(dm().InvDatabase.scalar(S("SELECT count(*) FROM ReportItem WHERE Name = 'Invoice'"))
                  .toInt(),
              0);

    // Back under its name, Yes replaces the other workstation's layout.
    dm().InvDatabase.exec(S("UPDATE ReportItem SET Name = 'Invoice' WHERE Name = 'Renamed'"));
    boxes.clear();
    boxes.answer(MessageResult::Yes);
    EXPECT_TRUE(Designer().save());
    EXPECT_FALSE(Designer().isModified());
    EXPECT_NE(Stored(), before);
}

// Saving the changes when the same report is designed again is this
// designer's own save, not one made elsewhere: the next save asks nothing
// and stores.
TEST_F(DesignerModule, SavingWhenDesigningTheSameReportAgainIsNoSaveMadeElsewhere) {
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    Tick({kInvoiceIndex});
    QTest::mouseClick(Module()->fbReport, Qt::LeftButton);
    ASSERT_TRUE(Designer().isVisible());
    Designer().document().select({S("pplblTitle")});
    Designer().document().moveSelection(10, 4);
    ASSERT_TRUE(Designer().isModified());

    boxes.answer(MessageResult::Yes);
    QTest::mouseClick(Module()->fbReport, Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().kind, MessageKind::QuestionCancel);
    EXPECT_FALSE(Designer().isModified());

    // The title, clicked and moved one step to the right, saved with Ctrl+S.
    QApplication::setActiveWindow(&Designer());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Designer()));
    report::DesignCanvas& canvas = *Designer().canvas;
    QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {},
                      canvas.componentArea(S("pplblTitle")).center());
    ASSERT_EQ(Designer().document().selection(), QStringList{S("pplblTitle")});
    QTest::keyClick(&canvas, Qt::Key_Right);
    ASSERT_EQ(Designer().document().component(S("pplblTitle"))->left, 12);
    QTest::keyClick(&canvas, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(boxes.shown().size(), 1u) << boxes.last().text.toStdString();
    EXPECT_FALSE(Designer().isModified());
    report::Layout stored;
    ASSERT_TRUE(report::layoutFromJson(Stored(), &stored));
    EXPECT_EQ(stored.component(S("pplblTitle"))->left, 12);
}

TEST_F(DesignerModule, AFormFreedUnderTheDesignerLeavesItEditableAndStorable) {
    DesignInvoiceAndMoveTitle();
    // The view is shown and left: its form, the designer's, is freed.
    frm->ShowModule(59);
    frm->ShowModule(33);
    EXPECT_EQ(frm->Switcher().Form(95), nullptr);
    Designer().showPreview();
    EXPECT_EQ(Designer().previewPages->currentWidget(), Designer().lblPreview);
    EXPECT_TRUE(Designer().lblPreview->text().contains(S("gone")));
    Designer().showDesign();
    Designer().document().moveSelection(2, 0);
    EXPECT_TRUE(Designer().save());
    report::Layout stored;
    ASSERT_TRUE(report::layoutFromJson(Stored(), &stored));
    EXPECT_EQ(stored.component(S("pplblTitle"))->left, 12);
}

TEST_F(DesignerModule, TheSwitchNeedsTheDesignersRightForEveryReport) {
    QAction* toggle = action("miReportDesigner");
    toggle->trigger();
    ASSERT_TRUE(toggle->isChecked());
    // The right is gone (a supervisor's grant ended with the module); a
    // refused supervisor log-on opens nothing.
    holdOnly({S("Report_Invoice")});
    action("miRptInvoice")->trigger();
    EXPECT_FALSE(Designer().isVisible());
    EXPECT_EQ(CurrentUser().ActingUserID, CurrentUser().UserID);

    // A supervisor who holds it lets the report open in the designer, for
    // that action only.
    prompt->logOn(S("BOSS"), S("secret"));
    action("miRptInvoice")->trigger();
    EXPECT_TRUE(Designer().isVisible());
    EXPECT_EQ(CurrentUser().ActingUserID, CurrentUser().UserID);
}

TEST_F(DesignerModule, ClosingTheProgramAsksAboutTheDesignersChanges) {
    DesignInvoiceAndMoveTitle();
    boxes.clear();
    boxes.answer(MessageResult::Cancel);
    EXPECT_FALSE(frm->close());
    EXPECT_EQ(boxes.last().kind, MessageKind::QuestionCancel);
    EXPECT_TRUE(Designer().isVisible());
    EXPECT_TRUE(Designer().isModified());
}

}  // namespace
