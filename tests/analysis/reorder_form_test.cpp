// The reorder schedule in the main window: the on-hand colours of its
// grid, the rows each choice prints, the highlight of the print-out and
// the lent right ending on leaving.

#include "analysis/reorder_form.h"
#include "data/reg_settings.h"
#include "data/tdm.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "platform/report/document.h"
#include "platform/report/report_viewer.h"
#include "reports/listing_printouts.h"
#include "reports/report_form.h"
#include "reports/template_store.h"
#include "tests/analysis/grid_cell_colour.h"
#include "tests/app/shell_fixture.h"
#include "tests/platform/report/report_test_util.h"
#include "tests/support/company_file.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>

namespace {

using apptest::S;

// Location, item, on hand, reorder quantity, minimum quantity.
struct TRow {
    const char* loc;
    const char* item;
    double onHand, reorder, minimum;
};
constexpr TRow kRows[] = {
    {"MAIN", "BOLT", 2, 5, 2},     // at the minimum
    {"MAIN", "NUT", 5, 5, 2},      // at the reorder quantity
    {"MAIN", "SCREW", 9, 5, 2},    // above both
    {"MAIN", "WASHER", 3, 2, 5},   // reorder quantity under the minimum
    {"MAIN", "PIN", 0, 5, 2},      // nothing on hand
    {"ANNEX", "BOLT", 4, 5, 2},    // between the limits
    {"ANNEX", "NUT", -1, 0, 0},    // negative, no limits
    {"ANNEX", "SCREW", 0, 0, 0},   // nothing at all
    {"ANNEX", "WASHER", 6, 5, 2},  // above both
    {"ANNEX", "PIN", 1, 0, 0},     // above zero limits
};

class ReorderForm : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Without the right of its own: a supervisor's is lent for the pair.
        ASSERT_TRUE(openAs(companyFile("c.zqv", {user("CLERK")}), "CLERK"));
        testsupport::CompanyBuilder b(dm().InvDatabase);
        b.unit(S("PCS")).location(S("MAIN"), true).location(S("ANNEX"));
        for (const char* item : {"BOLT", "NUT", "SCREW", "WASHER", "PIN"}) {
            b.item(S(item), S("PCS"));
        }
        dm().InvDatabase.exec(
            S("UPDATE Location SET LocDesc = CASE LocID WHEN 'MAIN' THEN "
              "'Main store' ELSE 'Annex yard' END"));
        for (const TRow& r : kRows) {
            dm().InvDatabase.exec(S("UPDATE Inventory SET OnHand = ?, ReorderQty = ?, MinQty = ? "
                                    "WHERE LocID = ? AND ItemID = ?"),
                                  {r.onHand, r.reorder, r.minimum, S(r.loc), S(r.item)});
        }
        host = new TfrmReport(frm->Switcher(), frm.get());
        host->hide();
        frm->SetReportHost(host);
        frm->Registry().Register<TfrmInterfaceReorder>(55);
        frm->Registry().Register<TfrmReportReorder>(76);
        fake({1});
    }

    TfrmInterfaceReorder* Enter() {
        frm->ShowModule(55);
        return frm->Switcher().FormAs<TfrmInterfaceReorder>(55);
    }

    // Report from the criteria; the pages shown.
    std::shared_ptr<const report::Document> Print(TfrmInterfaceReorder* form) {
        form->tbReportClick();
        QApplication::processEvents();
        if (frm->GetActiveModule() != 76) {
            return nullptr;
        }
        return host->ppViewer1->document();
    }

    TfrmReport* host = nullptr;
};

// Red at or below the minimum, yellow down to the reorder quantity, the
// grid's own colour above both; the selected row is no exception.
TEST_F(ReorderForm, OnHandCellsTakeTheColourOfTheirState) {
    frm->resize(1200, 900);
    frm->show();
    TfrmInterfaceReorder* form = Enter();
    ASSERT_NE(form, nullptr);
    grid::DataGrid* grid = form->dxdbgReorderSchedule;
    ASSERT_EQ(grid->grouping().size(), 1u);
    EXPECT_EQ(grid->grouping().front().column, S("LocID"));
    EXPECT_EQ(grid->recordCount(), int(std::size(kRows)));
    EXPECT_TRUE(grid->column(S("OnHand"))->readOnly);
    EXPECT_FALSE(grid->isEditable());
    grid->expandAll();

    const db::DataSet& table = dm().tblInventory;
    auto rowOf = [&](const TRow& r) {
        for (int i = 0; i < table.recordCount(); ++i) {
            if (table.valueAt(i, table.fieldIndex(S("LocID"))).toString() == S(r.loc) &&
                table.valueAt(i, table.fieldIndex(S("ItemID"))).toString() == S(r.item)) {
                return i;
            }
        }
        return -1;
    };
    const QColor red(Qt::red), yellow(Qt::yellow);
    const QColor plain = grid->view()->palette().color(QPalette::Base);
    const QColor expected[] = {red, yellow, plain, red, red, yellow, red, red, plain, plain};
    const int onHand = table.fieldIndex(S("OnHand"));
    for (bool selected : {false, true}) {
        for (std::size_t i = 0; i < std::size(kRows); ++i) {
            const int row = rowOf(kRows[i]);
            ASSERT_GE(row, 0) << kRows[i].loc << "/" << kRows[i].item;
            if (selected) {
                if (expected[i] == plain) {
                    continue;  // a plain cell shows the selection
                }
                grid->setCurrentSourceRow(row);
            } else {
                grid->clearSelection();
                grid->view()->setCurrentIndex(QModelIndex());
            }
            QApplication::processEvents();
            EXPECT_EQ(analysistest::CellColour(*grid, row, onHand), expected[i])
                << kRows[i].loc << "/" << kRows[i].item << (selected ? " selected" : "");
        }
    }
}

// Each choice prints its rows by location and item, rows with nothing on
// hand among them; the choice stays when the user comes back.
TEST_F(ReorderForm, EachChoicePrintsItsRows) {
    TfrmInterfaceReorder* form = Enter();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->rbAll->isChecked());
    const struct {
        QRadioButton* TfrmInterfaceReorder::*choice;
        const char* rows;     // the query's, location/item
        const char* printed;  // the locations and items as the pages show them
    } cases[] = {
        {&TfrmInterfaceReorder::rbAll,
         "ANNEX/BOLT ANNEX/NUT ANNEX/PIN ANNEX/SCREW ANNEX/WASHER MAIN/BOLT MAIN/NUT MAIN/PIN "
         "MAIN/SCREW MAIN/WASHER",
         "ANNEX Annex yard BOLT NUT PIN SCREW WASHER MAIN Main store BOLT NUT PIN SCREW WASHER"},
        {&TfrmInterfaceReorder::rbReorder, "ANNEX/BOLT MAIN/NUT",
         "ANNEX Annex yard BOLT MAIN Main store NUT"},
        {&TfrmInterfaceReorder::rbMinimum, "ANNEX/NUT ANNEX/SCREW MAIN/BOLT MAIN/PIN MAIN/WASHER",
         "ANNEX Annex yard NUT SCREW MAIN Main store BOLT PIN WASHER"},
    };
    const QStringList names{S("MAIN"), S("Main store"), S("ANNEX"),  S("Annex yard"), S("BOLT"),
                            S("NUT"),  S("SCREW"),      S("WASHER"), S("PIN")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        form = Enter();
        ASSERT_NE(form, nullptr);
        (form->*c.choice)->setChecked(true);
        const auto doc = Print(form);
        ASSERT_TRUE(doc);
        QStringList rows;
        db::DataSet& q = dm().dmReport.queInventory;
        for (int i = 0; i < q.recordCount(); ++i) {
            q.moveTo(i);
            rows << q.value(S("LocID")).toString() + u'/' + q.value(S("ItemID")).toString();
        }
        EXPECT_EQ(rows.join(u' '), S(c.rows));
        const QStringList texts = reporttest::allTexts(*doc);
        QStringList printed;
        for (const QString& t : texts) {
            if (names.contains(t)) {
                printed << t;
            }
        }
        EXPECT_EQ(printed.join(u' '), S(c.printed));
        EXPECT_TRUE(texts.contains(S("Reorder Schedule")));
        EXPECT_TRUE(texts.contains(S("As at ") +
                                   QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)));
        // Back to the criteria: the same form, its choice kept.
        frm->ShowModule(55);
        EXPECT_EQ(frm->Switcher().FormAs<TfrmInterfaceReorder>(55), form);
        EXPECT_TRUE((form->*c.choice)->isChecked());
    }
}

// With the highlight the page header and the location bars are green,
// a colour given in the designer too, and their texts white; without it
// they are white with black texts.
TEST_F(ReorderForm, HighlightPaintsTheBarsGreenWhateverTheirColour) {
    const QColor green(0, 128, 0), blue(Qt::blue);
    for (const bool highlight : {true, false}) {
        SCOPED_TRACE(highlight);
        RegSettings().ReportHighLight = highlight;
        TfrmInterfaceReorder* form = Enter();
        ASSERT_NE(form, nullptr);
        form->rbReorder->setChecked(true);
        ASSERT_TRUE(Print(form));
        auto* view = frm->Switcher().FormAs<TfrmReportReorder>(76);
        ASSERT_NE(view, nullptr);
        static_cast<report::ShapeComponent*>(view->Report().layout().component(S("ppshpLocation")))
            ->brush = blue;
        const auto doc = view->PrintToScreen();
        int greens = 0, others = 0;
        for (const report::Primitive& p : doc->pages.front().items) {
            if (const auto* shape = std::get_if<report::ShapeItem>(&p)) {
                (shape->brush == (highlight ? green : QColor(Qt::white)) ? greens : others)++;
            }
        }
        EXPECT_EQ(greens, 3);  // the header and the two locations
        EXPECT_EQ(others, 0);
        const QColor text = highlight ? QColor(Qt::white) : QColor(Qt::black);
        for (const char* caption : {"Item ID", "Current Balance", "Reorder Quantity",
                                    "Minimum Quantity", "Location :", "ANNEX"}) {
            const report::TextItem* t = reporttest::findText(doc->pages.front(), S(caption));
            ASSERT_NE(t, nullptr) << caption;
            EXPECT_EQ(t->color, text) << caption;
        }
        frm->ShowModule(1);
    }
}

// A supervisor's right lent for the schedule ends when either module is
// left; the inventory table read for the grid goes with the pair.
TEST_F(ReorderForm, LeavingEndsALentRight) {
    ASSERT_NE(Enter(), nullptr);
    EXPECT_TRUE(dm().tblInventory.isOpen());
    for (int next : {76, 55, 1}) {
        SCOPED_TRACE(next);
        CurrentUser().ActingUserID = S("SUPERVISOR");
        frm->ShowModule(next);
        EXPECT_EQ(frm->GetActiveModule(), next);
        EXPECT_EQ(CurrentUser().ActingUserID, CurrentUser().UserID);
    }
    EXPECT_FALSE(dm().tblInventory.isOpen());
}

// A layout saved in the designer is the one printed from then on; the
// designer's code of the schedule reaches its view's report.
TEST_F(ReorderForm, TheDesignerReachesTheScheduleAndItsSavedLayoutPrints) {
    report::Layout layout = listprint::ReorderLayout();
    dynamic_cast<report::TextComponent*>(layout.component(S("pplblReportTitle")))->text =
        S("Stock to order");
    ASSERT_TRUE(SaveStoredLayout(dm().InvDatabase, S("Reorder Schedule"), layout));
    TfrmInterfaceReorder* form = Enter();
    ASSERT_NE(form, nullptr);
    const auto doc = Print(form);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(reporttest::allTexts(*doc).contains(S("Stock to order")));
    frm->ShowModule(1);

    TGuardedReport designed;
    frm->SetReportDesignerWindow([&designed](const TGuardedReport& r) { designed = r; });
    frm->Switcher().OpenReportDesigner(99);
    ASSERT_NE(designed.Report(), nullptr);
    EXPECT_EQ(designed.Report()->layout().name, S("rptReorder"));
    EXPECT_NE(dynamic_cast<TfrmReportReorder*>(designed.Form()), nullptr);
}

}  // namespace
