#pragma once

// The main window over a company with documents to print, the report host
// and the print-out forms registered, for the tests of the print-outs.

#include "data/reg_settings.h"
#include "data/tdm.h"
#include "platform/report/document.h"
#include "platform/report/report_export.h"
#include "platform/report/report_viewer.h"
#include "reports/criteria_form.h"
#include "reports/printout_forms.h"
#include "reports/report_form.h"
#include "tests/app/shell_fixture.h"
#include "tests/platform/report/report_test_util.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QStringList>

namespace printtest {

using apptest::S;

inline QStringList AllRights() {
    return {S("Report_Invoice"),       S("Report_Receive"),  S("Report_BOM"),
            S("Report_Opening"),       S("Report_Labels"),   S("Report_Catalog"),
            S("Report_Barcodes"),      S("Report_PriceSch"), S("Report_StockTake"),
            S("Report_InventoryInfo"), S("Report_Issue"),    S("Report_DO")};
}

class PrintOutTest : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(openAs(companyFile("p.zqv", {user("BOSS", AllRights())}), "BOSS"));
        host = new TfrmReport(frm->Switcher(), frm.get());
        host->hide();
        frm->SetReportHost(host);
        RegisterPrintOutForms(frm->Registry());
        RegSettings().ShowMascot = true;
        RegSettings().LetterHead = true;
        RegSettings().ReportHighLight = true;
    }

    template <class Form>
    Form* Enter(int module) {
        frm->ShowModule(module);
        return frm->Switcher().FormAs<Form>(module);
    }

    // Runs the criteria module's Report with `memo`; the pages shown.
    std::shared_ptr<const report::Document> Criteria(int module, const QString& memo = {}) {
        auto* form = Enter<TfrmInterface>(module);
        if (form == nullptr) {
            return nullptr;
        }
        form->mmAdv->setPlainText(memo);
        form->tbReportClick();
        if (frm->GetActiveModule() != form->Kind().ViewModule) {
            return nullptr;
        }
        return host->ppViewer1->document();
    }

    std::shared_ptr<const report::Document> Shown() { return host->ppViewer1->document(); }

    TfrmReport* host = nullptr;
};

// The texts of every page, each page's on its own.
inline std::vector<QStringList> PageTexts(const report::Document& doc) {
    std::vector<QStringList> pages;
    for (const report::Page& page : doc.pages) {
        pages.push_back(reporttest::texts(page));
    }
    return pages;
}

// The text of the pages as another program reads it from their PDF,
// written to `file` (pdftotext, with the page's layout kept).
inline QString PdfText(const report::Document& doc, const QString& file) {
    QString error;
    EXPECT_TRUE(report::exportDocument(doc, report::ExportFormat::Pdf, file, &error))
        << error.toStdString();
    QProcess p;
    p.start(S("pdftotext"), {S("-layout"), file, S("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace printtest
