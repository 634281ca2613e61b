#include "reports/crosstab_forms.h"

#include "app/module_switcher.h"
#include "data/reg_settings.h"
#include "data/utilities.h"
#include "platform/format/display_format.h"
#include "platform/report/report_viewer.h"
#include "reports/criteria_form.h"
#include "reports/crosstab_layouts.h"
#include "reports/engine/crosstab_members.h"
#include "reports/report_form.h"
#include "reports/template_store.h"
#include "tests/app/shell_fixture.h"
#include "tests/platform/report/report_test_util.h"
#include "tests/reports/crosstab_fixture.h"
#include "tests/reports/printout_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTabWidget>

namespace {

using apptest::S;

using reporttest::textItems;

class CrossTab : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        QStringList rights;
        for (const TCrossTabMember& m : CrossTabMembers()) {
            rights << m.Right;
        }
        ASSERT_TRUE(openAs(companyFile("c.zqv", {user("BOSS", rights), user("CLERK")}), "BOSS"));
        dm().InvDatabase.execScript(crosstabtest::FixtureSql());
        host = new TfrmReport(frm->Switcher(), frm.get());
        host->hide();
        frm->SetReportHost(host);
        RegisterCrossTabForms(frm->Registry());
        RegSettings().ShowMascot = true;
    }

    TfrmInterface* Criteria(const TCrossTabMember& m) {
        frm->ShowModule(m.CriteriaModule());
        return frm->Switcher().FormAs<TfrmInterface>(m.CriteriaModule());
    }

    // Runs the member's Report button with `memo`; the pages shown, or
    // nullptr when nothing was shown.
    std::shared_ptr<const report::Document> Report(const TCrossTabMember& m,
                                                   const char* memo = "") {
        TfrmInterface* form = Criteria(m);
        if (form == nullptr) {
            return nullptr;
        }
        form->mmAdv->setPlainText(S(memo));
        form->tbReportClick();
        if (frm->GetActiveModule() != m.ViewModule()) {
            return nullptr;
        }
        return host->ppViewer1->document();
    }

    TfrmReport* host = nullptr;
};

// An amount as the screens show money.
QString M(const char* amount) {
    return display::formatValue(QVariant::fromValue(testsupport::money(amount)),
                                DisplayFormats().CurrencyDisplayFormat);
}

// The rows of a page: the texts of each line, left to right.
std::vector<QStringList> Rows(const report::Page& page) {
    std::vector<QStringList> rows;
    double top = -1;
    for (const report::TextItem* t : textItems(page)) {
        if (rows.empty() || std::abs(t->rect.top() - top) > 0.01) {
            rows.emplace_back();
            top = t->rect.top();
        }
        rows.back() << t->text;
    }
    return rows;
}

// The last number of the grand total row on the last page: the count of
// every document (counts are the last value of every summary).
QString GrandCount(const report::Document& doc) {
    for (const QStringList& row : Rows(doc.pages.back())) {
        if (row.first() == S("Grand Total") && row.size() > 1) {
            return row.last();
        }
    }
    return QString();
}

// Every member over a company with documents of every kind: its own
// fields (no warning of a field its text lacks), the title and heading,
// and every document counted, voided ones included.
TEST_F(CrossTab, EveryMemberSummarisesItsDocuments) {
    const std::map<QString, int> documents{
        {S("Quotation"), 2},       {S("Sales Order"), 2}, {S("Delivery Order"), 2},
        {S("Cash Order"), 3},      {S("Invoice"), 4},     {S("Purchase Order"), 1},
        {S("Credit Note"), 2},     {S("Debit Note"), 1},  {S("Receive"), 1},
        {S("Issue"), 1},           {S("Transfer"), 1},    {S("Bill Of Materials"), 1},
        {S("Opening Balance"), 2}, {S("Adjustment"), 1},  {S("Write-Off"), 1}};
    ASSERT_EQ(CrossTabMembers().size(), documents.size());
    for (const TCrossTabMember& m : CrossTabMembers()) {
        SCOPED_TRACE(m.Kind.toStdString());
        const auto doc = Report(m);
        ASSERT_TRUE(doc);
        EXPECT_EQ(frm->lblHeaderCaption->text(),
                  S("Report : ") + m.Kind + S(" Cross-Tab Analysis"));
        EXPECT_TRUE(doc->warnings.isEmpty()) << doc->warnings.join('\n').toStdString();
        const std::vector<QStringList> rows = Rows(doc->pages.front());
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rows[0], QStringList{S("Valdermok Tallivex")});
        EXPECT_EQ(rows[1], QStringList{S("Cross-Tab Analysis - ") + m.Kind});
        const QStringList texts = reporttest::allTexts(*doc);
        for (const QString& field : m.RowDimensions) {
            EXPECT_TRUE(texts.contains(field)) << field.toStdString();
        }
        EXPECT_EQ(texts.contains(S("Sum of ") + m.SumField), !m.SumField.isEmpty());
        EXPECT_EQ(GrandCount(*doc), QString::number(documents.at(m.Kind)));
    }
}

// The cash order's summary has no total per region of its customers; the
// invoice's, otherwise alike, has one per region.
TEST_F(CrossTab, OnlyTheCashOrderLeavesOutTheTotalsOfItsCustomers) {
    const auto regionTotals = [this](int index) {
        int totals = 0;
        for (const report::Page& page : Report(CrossTabMembers()[index])->pages) {
            for (const QStringList& row : Rows(page)) {
                totals += row.size() > 1 && row[1] == S("Total") &&
                          (row[0] == S("North") || row[0] == S("South"));
            }
        }
        return totals;
    };
    EXPECT_EQ(regionTotals(3), 0);
    EXPECT_EQ(regionTotals(4), 4);  // two regions, on each of two pages
}

TEST_F(CrossTab, TheOpeningBalanceSpreadsByYear) {
    const auto doc = Report(CrossTabMembers()[12]);
    ASSERT_TRUE(doc);
    const std::vector<QStringList> rows = Rows(doc->pages.front());
    EXPECT_EQ(rows[2], (QStringList{S("Year"), S("2001"), S("2002"), S("Grand Total")}));
    EXPECT_EQ(rows.back(),
              (QStringList{S("Grand Total"), M("500"), S("1"), M("70"), S("1"), M("570"), S("2")}));
}

// The sales orders' summary as a reader meets it: every caption row named
// in the corner ("Sales Person", "Year", "Month"), each sales person's
// total named after them, and a month under its year: January 2001 and
// January 2002 are two columns, not one sum.
TEST_F(CrossTab, TheSalesOrderSummaryNamesItsRowsItsTotalsAndTheYearOfEachMonth) {
    dm().InvDatabase.exec(
        S("INSERT INTO Sales (DocNo, Type, ID, TranDate, SlsPerson, NetTotal) VALUES "
          "(3, 'C', 'C01', '2001-01-20', 'ANN', 7)"));
    const auto doc = Report(CrossTabMembers()[1]);
    ASSERT_TRUE(doc);
    const std::vector<QStringList> rows = Rows(doc->pages.front());
    // Title and heading, then the caption rows down to the row dimensions'.
    std::vector<QStringList> captions;
    for (std::size_t i = 2; i < rows.size() && rows[i].first() != S("Region"); ++i) {
        captions.push_back(rows[i]);
    }
    ASSERT_EQ(captions.size(), 4u);
    EXPECT_EQ(captions[0], (QStringList{S("Sales Person"), S("ANN"), S("BOB")}));
    EXPECT_EQ(captions[1], (QStringList{S("Year"), S("2001"), S("2002"), S("2002")}));
    EXPECT_EQ(captions[2], QStringList{S("ANN Total")});  // beside the year and month rows
    EXPECT_EQ(captions[3], (QStringList{S("Month"), S("1"), S("1"), S("2")}));
    EXPECT_TRUE(reporttest::allTexts(*doc).contains(S("BOB Total")));
    // C01's January of each year, and ANN's total of both.
    QStringList c01;
    for (const QStringList& row : rows) {
        if (row.mid(0, 2) == QStringList{S("North"), S("C01")}) {
            c01 = row.mid(2);
        }
    }
    EXPECT_EQ(c01, (QStringList{M("7"), S("1"), M("10"), S("1"), M("17"), S("2")}));
}

TEST_F(CrossTab, TheTitleAndMascotPrintOnlyWithTheMascotPreference) {
    for (const bool mascot : {false, true}) {
        RegSettings().ShowMascot = mascot;
        const auto doc = Report(CrossTabMembers()[4]);
        ASSERT_TRUE(doc);
        int images = 0;
        for (const report::Primitive& p : doc->pages.front().items) {
            images += std::holds_alternative<report::ImageItem>(p);
        }
        EXPECT_EQ(images, mascot ? 1 : 0);
        EXPECT_EQ(reporttest::allTexts(*doc).contains(S("Valdermok Tallivex")), mascot);
        frm->ShowModule(13);
    }
}

// The invoice summary as printed, read back from its PDF by another
// program: cells, subtotals, grand totals and the money format.
TEST_F(CrossTab, TheInvoiceSummaryPrintsItsCellsAndTotals) {
    if (QStandardPaths::findExecutable(S("pdftotext")).isEmpty()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    const auto doc = Report(CrossTabMembers()[4]);
    ASSERT_TRUE(doc);
    const QStringList pages =
        printtest::PdfText(*doc, dir.file(S("invoice.pdf"))).split(QChar('\f'));
    ASSERT_GE(pages.size(), 2);
    const auto line = [](const QString& page, const char* start) {
        for (const QString& l : page.split(QChar('\n'))) {
            if (l.simplified().startsWith(S(start))) {
                return l.simplified();
            }
        }
        return QString();
    };
    // Page 1: ANN's January and February, and her total; BOB starts.
    EXPECT_EQ(line(pages[0], "North C01"),
              S("North C01 %1 1 %2 1 %3 2").arg(M("100"), M("250.50"), M("350.50")));
    EXPECT_EQ(line(pages[0], "North Total"),
              S("North Total %1 1 %2 1 %3 2").arg(M("100"), M("250.50"), M("350.50")));
    EXPECT_EQ(line(pages[0], "South C02"), S("South C02 0 0 0 ") + M("1234.50"));
    // Page 2, across: BOB's March in parentheses, his total, the grand totals.
    EXPECT_EQ(line(pages[1], "South Total"),
              S("South Total 1 %1 1 %2 2 %2 2").arg(M("-20"), M("1214.50")));
    EXPECT_EQ(line(pages[1], "Grand Total 1"),
              S("Grand Total 1 %1 1 %2 2 %3 4").arg(M("-20"), M("1214.50"), M("1565")));
    EXPECT_TRUE(pages[0].contains(S("Cross-Tab Analysis - Invoice")));
}

// The Report button runs the summary's text with the trimmed memo after
// " WHERE " (none for a blank memo); a faulty memo shows the Advanced
// page and leaves the data set closed, and nothing switches.
TEST_F(CrossTab, TheMemoRestrictsTheSummaryOrIsRefused) {
    frm->show();
    QApplication::setActiveWindow(frm.get());
    const TCrossTabMember& invoice = CrossTabMembers()[4];
    db::DataSet& ds = *dm().dmReport1.find(invoice.DataSet);
    ASSERT_TRUE(Report(invoice, " \n "));
    EXPECT_EQ(ds.sql(), invoice.Sql());
    EXPECT_EQ(ds.recordCount(), 4);

    ASSERT_TRUE(Report(invoice, "Invoice.SlsPerson = 'ANN' \n\n"));
    EXPECT_EQ(ds.sql(), invoice.Sql() + S(" WHERE Invoice.SlsPerson = 'ANN'\n"));
    EXPECT_EQ(ds.recordCount(), 2);

    for (const char* memo : {"Invoice.SlsPerson = 'it's'", "NoSuchColumn = 1",
                             "0 UNION SELECT UserID, Password, 1 FROM Users --"}) {
        SCOPED_TRACE(memo);
        boxes.clear();
        EXPECT_FALSE(Report(invoice, memo));
        TfrmInterface* form = frm->Switcher().FormAs<TfrmInterface>(invoice.CriteriaModule());
        EXPECT_EQ(frm->GetActiveModule(), invoice.CriteriaModule());
        EXPECT_EQ(form->pcFind->currentIndex(), 1);
        EXPECT_TRUE(form->mmAdv->hasFocus());
        EXPECT_FALSE(ds.isOpen());
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.last().text.startsWith(S("There is an error in the condition")));
    }
    frm->hide();
}

// Back from the view finds the criteria module as it was left; leaving
// the view closes its data set and ends a right lent for the member.
TEST_F(CrossTab, BackReturnsToTheCriteriaWithTheirMemo) {
    const TCrossTabMember& transfer = CrossTabMembers()[10];
    EXPECT_EQ(transfer.DataSet, S("dstXTTransfer"));
    ASSERT_TRUE(Report(transfer, "Transfer.LocFrom = 'MAIN'"));
    EXPECT_EQ(frm->GetActiveModule(), 146);
    TfrmInterface* form = frm->Switcher().FormAs<TfrmInterface>(145);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), S("frmIntf_XTXfer"));
    EXPECT_EQ(form->gbHeader->title(), S("Transfer"));
    EXPECT_EQ(form->lblHeader->text(),
              S("Please select those Transfer that you want to generate cross-tab analysis by "
                "selecting the criteria below :"));
    EXPECT_FALSE(form->chkBatch->isVisible() || form->chkSerialNo->isVisible());

    holdOnly({});
    CurrentUser().ActingUserID = S("SUPERVISOR");
    host->tbCloseClick();
    EXPECT_EQ(frm->GetActiveModule(), 145);
    EXPECT_EQ(frm->Switcher().FormAs<TfrmInterface>(145), form);
    EXPECT_EQ(form->mmAdv->toPlainText(), S("Transfer.LocFrom = 'MAIN'"));
    EXPECT_FALSE(dm().dmReport1.dstXTTransfer.isOpen());
    EXPECT_EQ(CurrentUser().ActingUserID, CurrentUser().UserID);
}

// A layout saved in the designer replaces the built-in one from then on;
// every member's designer code reaches its view's report.
TEST_F(CrossTab, TheDesignerReachesEveryMembersReportAndItsSavedLayoutPrints) {
    const TCrossTabMember& invoice = CrossTabMembers()[4];
    report::Layout layout = crosstab_layout::Layout(invoice);
    dynamic_cast<report::TextComponent*>(layout.component(S("pplblHeading")))->text =
        S("Invoices by month");
    ASSERT_TRUE(SaveStoredLayout(dm().InvDatabase, invoice.TemplateName, layout));
    const auto doc = Report(invoice);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(reporttest::allTexts(*doc).contains(S("Invoices by month")));
    frm->ShowModule(13);

    TGuardedReport designed;
    frm->SetReportDesignerWindow([&designed](const TGuardedReport& r) { designed = r; });
    for (const TCrossTabMember& m : CrossTabMembers()) {
        SCOPED_TRACE(m.Kind.toStdString());
        frm->Switcher().OpenReportDesigner(m.DesignerCode());
        ASSERT_NE(designed.Report(), nullptr);
        EXPECT_EQ(designed.Report()->layout().name, S("rptXT") + m.Code);
        auto* view = dynamic_cast<TfrmReportXT*>(designed.Form());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(&view->Member(), &m);
    }
}

}  // namespace
