// Money on the print-outs as the screens show it: the document totals and
// the cross-tabs' sums in the currency, the separators and the decimals of
// the regional settings the program runs under, read back from the PDF by
// another program. These tests run once under each locale of the locale
// runs (C, en_US, de_DE, en_GB).

#include "data/app_context.h"
#include "data/reg_settings.h"
#include "data/utilities.h"
#include "platform/format/display_format.h"
#include "platform/report/report_viewer.h"
#include "reports/criteria_form.h"
#include "reports/crosstab_forms.h"
#include "reports/engine/crosstab_members.h"
#include "reports/printout_forms.h"
#include "reports/report_form.h"
#include "reports/template_store.h"
#include "tests/reports/crosstab_fixture.h"
#include "tests/reports/printout_fixture.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QStandardPaths>

#include <functional>

namespace {

using apptest::S;

// The amount as the screens show money.
QString Shown(const char* amount) {
    return display::formatValue(QVariant::fromValue(testsupport::money(amount)),
                                DisplayFormats().CurrencyDisplayFormat);
}

// An invoice and a quotation of 12,345.60 with 10 % off and 5 % + 2 % tax:
// the discount (1,234.56), the tax 777.77 of the 11,111.04 left, the net
// 11,888.81 as stored; one line of an amount half a cent between two.
const char* kDocuments = R"(
INSERT INTO Invoice (DocNo, Type, ID, TranDate, GrossTotal, Discount, "Discount$", "Tax1%",
  "Tax2%", ShpCost, NetTotal) VALUES
  (900, 'C', 'C01', '2002-01-15', 12345.6, 10, -1234.56, 5, 2, 0, 11888.81);
INSERT INTO InvoiceDetail (DocNo, Num, ItemID, ItemDesc, Qty, UOM, UPrice, ExtPrice) VALUES
  (900, 1, 'BOLT', 'Bolt', 1, 'PC', 15.105, 15.105);
INSERT INTO Quotation (DocNo, Type, ID, TranDate, GrossTotal, Discount, "Discount$", "Tax1%",
  "Tax2%", ShpCost, NetTotal) VALUES
  (900, 'C', 'C01', '2002-01-15', 12345.6, 10, -1234.56, 5, 2, 0, 11888.81);
)";

class PrintOutCurrency : public apptest::ShellTest {
  protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(S("pdftotext")).isEmpty()) {
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        }
        ShellTest::SetUp();
        ASSERT_TRUE(
            openAs(companyFile("m.zqv", {user("BOSS", {S("Report_Invoice"), S("Report_Quotation"),
                                                       S("Report_XT_Inv")})}),
                   "BOSS"));
        dm().InvDatabase.execScript(crosstabtest::FixtureSql());
        dm().InvDatabase.execScript(S(kDocuments));
        host = new TfrmReport(frm->Switcher(), frm.get());
        host->hide();
        frm->SetReportHost(host);
        RegisterPrintOutForms(frm->Registry());
        RegisterCrossTabForms(frm->Registry());
    }

    // The criteria module's Report with `memo`, read back from the PDF of
    // the pages shown.
    QString Printed(int criteria, const QString& memo) {
        frm->ShowModule(criteria);
        auto* form = frm->Switcher().FormAs<TfrmInterface>(criteria);
        if (form == nullptr) {
            ADD_FAILURE() << "criteria module " << criteria << " not shown";
            return QString();
        }
        form->mmAdv->setPlainText(memo);
        form->tbReportClick();
        const auto pages = host->ppViewer1->document();
        if (!pages) {
            ADD_FAILURE() << "no report shown for module " << criteria;
            return QString();
        }
        const QString text = printtest::PdfText(*pages, dir.file(S("printed.pdf")));
        frm->ShowModule(13);
        return text.simplified();
    }

    // Stores the factory layout of `templateName`, changed as an older
    // company file, or the user in the designer, left it.
    static void StoreChanged(const char* templateName,
                             const std::function<void(report::Layout&)>& change) {
        TFactoryLayouts factory;
        RegisterFactoryLayouts(factory);
        const TLayoutBuilder build = factory.Find(S(templateName));
        ASSERT_NE(build, nullptr) << templateName;
        report::Layout layout = build();
        change(layout);
        ASSERT_TRUE(SaveStoredLayout(dm().InvDatabase, S(templateName), layout)) << templateName;
    }

    TfrmReport* host = nullptr;
};

// A text in the currency of the locale and nothing in dollars where the
// screens show no dollars.
void ExpectShownMoney(const QString& printed, const QStringList& amounts) {
    for (const QString& amount : amounts) {
        EXPECT_TRUE(printed.contains(amount)) << amount.toStdString() << " in\n"
                                              << printed.toStdString();
    }
    if (QLocale().currencySymbol() != S("$")) {
        EXPECT_FALSE(printed.contains(u'$')) << printed.toStdString();
    }
}

TEST_F(PrintOutCurrency, DocumentTotalsPrintTheScreensCurrency) {
    const QStringList totals{Shown("12345.60"), S("(") + Shown("1234.56") + S(")"), Shown("777.77"),
                             Shown("11888.81")};
    for (const int criteria : {33, 35}) {  // invoice, quotation
        SCOPED_TRACE(criteria);
        const QString table = criteria == 33 ? S("Invoice") : S("Quotation");
        ExpectShownMoney(Printed(criteria, S("[%1].[DocNo] = 900").arg(table)), totals);
    }
}

// The line's amount rounds half a cent up, as the line grid shows it.
TEST_F(PrintOutCurrency, ALinesAmountRoundsAsTheScreensRoundIt) {
    const QString printed = Printed(33, S("[Invoice].[DocNo] = 900"));
    const QString shown = display::formatValue(QVariant::fromValue(testsupport::money("15.105")),
                                               DisplayFormats().AmountDisplayFormat);
    EXPECT_EQ(shown, display::formatValue(QVariant::fromValue(testsupport::money("15.11")),
                                          DisplayFormats().AmountDisplayFormat));
    EXPECT_TRUE(printed.contains(S("Bolt 1 PC ") + shown)) << printed.toStdString();
}

TEST_F(PrintOutCurrency, CrossTabSumsPrintTheScreensCurrency) {
    const TCrossTabMember& invoices = CrossTabMembers()[4];
    // North 350.50, South 1,214.50 (with March's -20.00), everything 1,565.00
    // and the document of 11,888.81 kept out by the memo.
    ExpectShownMoney(
        Printed(invoices.CriteriaModule(), S("[Invoice].[DocNo] < 900")),
        {Shown("350.50"), Shown("1214.50"), S("(") + Shown("20") + S(")"), Shown("1565")});
}

// A company file made before keeps the dollar format in its stored
// layouts: what the factory gave prints the currency all the same, while
// a format the user chose in the designer prints as chosen.
TEST_F(PrintOutCurrency, AnOlderFilesLayoutsPrintTheCurrencyAndKeepTheUsersFormats) {
    const QString currency = QString::fromLatin1(display::kCurrencyFormatName);
    const QString dollars = S("$#,0.00;($#,0.00)");
    const auto inDollars = [&](report::Layout& layout) {
        report::forEachComponent(
            layout.body, [&](const report::Section&, const report::Band&, report::Component& c) {
                const auto toDollars = [&](QString& format) {
                    if (format == currency) {
                        format = dollars;
                    }
                };
                if (auto* text = dynamic_cast<report::TextComponent*>(&c)) {
                    toDollars(text->displayFormat);
                } else if (auto* crossTab = dynamic_cast<report::CrossTabComponent*>(&c)) {
                    for (report::CrossTabValue& value : crossTab->values) {
                        toDollars(value.displayFormat);
                    }
                }
            });
    };
    StoreChanged("Invoice", [&](report::Layout& layout) {
        inDollars(layout);
        // The net total as the user formatted it.
        auto* net = dynamic_cast<report::TextComponent*>(layout.component(S("ppdbtNet")));
        ASSERT_NE(net, nullptr);
        net->displayFormat = S("'Net' #,0.000");
    });
    StoreChanged("XTab - Invoice", inDollars);

    const QString printed = Printed(33, S("[Invoice].[DocNo] = 900"));
    ExpectShownMoney(printed, {Shown("12345.60"), Shown("777.77")});
    EXPECT_TRUE(printed.contains(display::formatValue(
        QVariant::fromValue(testsupport::money("11888.81")), S("'Net' #,0.000"))))
        << printed.toStdString();
    ExpectShownMoney(Printed(CrossTabMembers()[4].CriteriaModule(), S("[Invoice].[DocNo] < 900")),
                     {Shown("1565")});
}

}  // namespace
