// The product and business rankings in the main window: the result shown
// with its ties, the refused Top values, the kind lists, the contact type
// and leaving under a lent right.

#include "analysis/performance_form.h"
#include "data/tdm.h"
#include "platform/grid/data_grid.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/company_file.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>

namespace {

using apptest::S;

// Runs the product and business rankings, modules 113 and 114, over documents whose lines and
// totals the tests choose. A test opens the company as one of two users, writes documents, enters
// a module, ticks a kind of document, sets the measure and queries; the ranking then appears in
// the grid of the result page. Open has to come first, since it adds the contacts and unit the
// documents need and registers the modules. Both forms share a base class, through which one test
// checks their lists alike.
class PerformanceForm : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Only the file is made here; each test opens it itself, because the user differs. BOSS
        // holds both report rights, CLERK is given none.
        path = companyFile("c.zqv", {user("BOSS", {"Report_Product_Perf", "Report_Business_Perf"}),
                                     user("CLERK")});
    }

    void Open(const char* id) {
        ASSERT_TRUE(openAs(path, id));
        // ACME is both a customer and a vendor, so a ranking that went by ID alone would mix the
        // two up.
        testsupport::CompanyBuilder(dm().InvDatabase)
            .unit(S("PCS"))
            .location(S("MAIN"), true)
            .contact(S("C"), S("ACME"))
            .contact(S("V"), S("ACME"))
            .contact(S("C"), S("BETA"));
        frm->Registry().Register<TfrmInterfaceProdPerf>(113);
        frm->Registry().Register<TfrmInterfaceBusiPerf>(114);
        fake({1});
    }

    // The caller must name the form class registered for that number: TfrmInterfaceProdPerf for
    // 113, TfrmInterfaceBusiPerf for 114.
    template <class Form>
    Form* Enter(int module) {
        frm->ShowModule(module);
        return frm->Switcher().FormAs<Form>(module);
    }

    struct Line {
        const char* item;
        double amount;
    };
    // A document of `header` whose net total is the sum of its lines.
    void Doc(const char* header, int no, const char* type, const char* id,
             std::vector<Line> lines) {
        db::Connection& c = dm().InvDatabase;
        double net = 0;
        for (const Line& l : lines) {
            net += l.amount;
        }
        // The header's name is also the table's name, and the lines go to the same name with
        // Detail added: Invoice and InvoiceDetail.
        c.exec(S("INSERT INTO \"%1\" (DocNo, Type, ID, TranDate, NetTotal) VALUES (?, ?, ?, "
                 "'2024-02-01', ?)")
                   .arg(S(header)),
               {no, S(type), S(id), net});
        int num = 0;
        for (const Line& l : lines) {
            // An item is created the first time a line names it, so a second line or a later
            // document can use it again.
            if (c.scalar(S("SELECT COUNT(*) FROM Item WHERE ItemID = ?"), {S(l.item)}).toInt() ==
                0) {
                testsupport::CompanyBuilder(c).item(S(l.item), S("PCS"));
            }
            // Lines are numbered from 1 within the document. The description 'as typed' differs
            // from the item's own, which lets a test see which of the two the ranking shows.
            c.exec(S("INSERT INTO \"%1Detail\" (DocNo, Num, LocID, ItemID, ItemDesc, ExtPrice) "
                     "VALUES (?, ?, 'MAIN', ?, 'as typed', ?)")
                       .arg(S(header)),
                   {no, ++num, S(l.item), l.amount});
        }
    }

    static QStringList Kinds(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) {
            out << list->item(i)->text();
        }
        return out;
    }

    static QStringList Ticked(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->checkState() == Qt::Checked) {
                out << list->item(i)->text();
            }
        }
        return out;
    }

    // Must find exactly one entry. In these forms ticking a kind also takes the tick off any
    // other.
    static void Tick(QListWidget* list, const char* caption) {
        const auto found = list->findItems(S(caption), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << caption;
        found.front()->setCheckState(Qt::Checked);
    }

    // The grid's rows as shown: each row's cells joined by "|".
    static QString Rows(const grid::DataGrid* g, const QStringList& columns) {
        QStringList rows;
        for (int r = 0; r < g->recordCount(); ++r) {
            QStringList cells;
            for (const QString& c : columns) {
                cells << g->cellText(r, c);
            }
            rows << cells.join(QLatin1Char('|'));
        }
        return rows.join(S("; "));
    }

    QString path;
};

TEST_F(PerformanceForm, ProductRankingIsShownWithItsTiesAndMeasure) {
    Open("BOSS");
    // G and W both come to 20.00, W on two lines of one invoice; B 5.00.
    Doc("Invoice", 1, "C", "ACME", {{"W", 10}, {"W", 10}, {"G", 20}});
    Doc("Invoice", 2, "C", "BETA", {{"B", 5}});
    auto* form = Enter<TfrmInterfaceProdPerf>(113);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->pcProdPerf->currentWidget(), form->tsByTransaction);

    // The measure is set before the kind is ticked, because changing it clears the ticks. For the
    // same reason Invoice is ticked again when the measure changes to Transaction below.
    form->cbBy->setCurrentText(S("Amount"));
    Tick(form->lvTran, "Invoice");
    form->seTop->setValue(1);
    form->tbQueryClick();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(form->pcProdPerf->currentWidget(), form->tsResult);
    EXPECT_EQ(form->lblHeading->text(), S("Top 1 Records (By Amount) : Invoice"));
    EXPECT_EQ(form->dxdbgSample->caption(S("AggResult")), S("Total Amount"));
    // The tie at the cut keeps both; the item's own description is shown.
    EXPECT_EQ(Rows(form->dxdbgSample, {S("ItemID"), S("ItemDesc")}), S("G|Item G; W|Item W"));
    // Only the number is looked for, as the text around it may carry a currency symbol.
    EXPECT_TRUE(form->dxdbgSample->cellText(0, S("AggResult")).contains(S("20.00")));

    // By lines: W's two lines count 2.
    form->cbBy->setCurrentText(S("Transaction"));
    Tick(form->lvTran, "Invoice");
    form->tbQueryClick();
    EXPECT_EQ(form->lblHeading->text(), S("Top 1 Records (By Transaction) : Invoice"));
    EXPECT_EQ(form->dxdbgSample->caption(S("AggResult")), S("No Of Transaction"));
    EXPECT_EQ(Rows(form->dxdbgSample, {S("AggResult"), S("ItemID")}), S("2|W"));
}

TEST_F(PerformanceForm, RefusalsSayWhyAndKeepTheLastResult) {
    Open("BOSS");
    Doc("Invoice", 1, "C", "ACME", {{"W", 10}, {"G", 20}});
    auto* form = Enter<TfrmInterfaceProdPerf>(113);
    ASSERT_NE(form, nullptr);
    Tick(form->lvTran, "Invoice");
    // A valid query comes first, so that the refusals can be shown to leave its two rows in the
    // grid.
    form->tbQueryClick();
    ASSERT_EQ(form->dxdbgSample->recordCount(), 2);

    struct Case {
        const char* top;  // typed into the row
        const char* type;
        const char* message;
        // What the box holds after the refusal, which is the limit that was passed: 1 from below,
        // 1000 for records or 100 for per cent from above.
        int reset;
    };
    const Case cases[] = {
        {"0", "Record", "Please enter a value that is larger than zero.", 1},
        {"", "%", "Please enter a value that is larger than zero.", 1},
        {"1001", "Record", "Please enter a value that is not larger than 1000 Record.", 1000},
        {"500", "%", "Please enter a value that is not larger than 100 %.", 100},
    };
    // The text goes into the spin box's own line edit. setValue takes only a number and keeps it
    // within the box's range, so it could not leave the box empty.
    auto* topText = form->seTop->findChild<QLineEdit*>();
    ASSERT_NE(topText, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        boxes.clear();
        form->cbType->setCurrentText(S(c.type));
        topText->setText(S(c.top));
        form->tbQueryClick();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().text, S(c.message));
        EXPECT_EQ(form->seTop->value(), c.reset);
        // The first refusal starts from the result page, so it has to bring the criteria page
        // back.
        EXPECT_EQ(form->pcProdPerf->currentWidget(), form->tsByTransaction);
        EXPECT_EQ(form->dxdbgSample->recordCount(), 2);
    }

    // 500 rows is within the limit; with no kind ticked nothing runs.
    boxes.clear();
    // The same 500 that was refused as a percentage is accepted as a number of records.
    form->cbType->setCurrentText(S("Record"));
    form->seTop->setValue(500);
    form->tbQueryClick();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(form->pcProdPerf->currentWidget(), form->tsResult);
    for (int i = 0; i < form->lvTran->count(); ++i) {
        form->lvTran->item(i)->setCheckState(Qt::Unchecked);
    }
    form->tbQueryClick();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().text, S("Please select one of the transaction types to analyze."));
    EXPECT_EQ(form->pcProdPerf->currentWidget(), form->tsByTransaction);
    EXPECT_EQ(form->dxdbgSample->recordCount(), 2);
}

TEST_F(PerformanceForm, EachMeasureListsItsKindsAndOneIsTicked) {
    Open("BOSS");
    // These kinds can be ranked by number of transactions only and must drop out of the list when
    // the measure is Amount.
    const QStringList noAmount{S("Delivery Order"), S("Issue"), S("Transfer"), S("Adjustment"),
                               S("Write Off")};
    for (int module : {113, 114}) {
        SCOPED_TRACE(module);
        frm->ShowModule(module);
        // The cast to the common base lets the same checks run on both forms.
        auto* form = dynamic_cast<TfrmInterfacePerformance*>(frm->Switcher().Form(module));
        ASSERT_NE(form, nullptr);
        const QStringList byCount = Kinds(form->lvTran);
        // The business ranking offers four kinds fewer than the product ranking, Transfer being
        // one of those left out.
        EXPECT_EQ(byCount.size(), module == 113 ? 15 : 11);
        EXPECT_EQ(byCount.contains(S("Transfer")), module == 113);

        Tick(form->lvTran, "Receive");
        Tick(form->lvTran, "Invoice");
        EXPECT_EQ(Ticked(form->lvTran), QStringList{S("Invoice")});

        form->cbBy->setCurrentText(S("Amount"));
        const QStringList byAmount = Kinds(form->lvTran);
        // The tick is gone although Invoice itself stays in the list, so a kind has to be chosen
        // again after a change of measure.
        EXPECT_TRUE(Ticked(form->lvTran).isEmpty());
        // Goes through the kinds this form listed by count, so a name in noAmount that the form
        // does not offer is simply not looked for.
        for (const QString& kind : byCount) {
            EXPECT_EQ(byAmount.contains(kind), !noAmount.contains(kind)) << kind.toStdString();
        }
    }
}

TEST_F(PerformanceForm, BusinessRankingFollowsTheTarget) {
    Open("BOSS");
    // Two orders from the vendor ACME, 7 + 3 = 10.00. The customer ACME has none and must not
    // appear in the ranking.
    Doc("Purchase", 1, "V", "ACME", {{"W", 7}});
    Doc("Purchase", 2, "V", "ACME", {{"W", 3}});
    auto* form = Enter<TfrmInterfaceBusiPerf>(114);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->cbTarget->currentText(), S("Both"));
    form->cbBy->setCurrentText(S("Amount"));
    Tick(form->lvTran, "Purchase Order");
    form->tbQueryClick();
    EXPECT_EQ(Rows(form->dxdbgSample, {S("Type"), S("ID"), S("Name")}), S("V|ACME|Contact ACME"));
    EXPECT_TRUE(form->dxdbgSample->cellText(0, S("AggResult")).contains(S("10.00")));

    form->cbTarget->setCurrentText(S("Customer"));
    // The kind is still ticked after a change of target, so the query runs. Finding nothing is no
    // refusal: the result page is shown with no rows.
    form->tbQueryClick();
    EXPECT_EQ(form->pcProdPerf->currentWidget(), form->tsResult);
    EXPECT_EQ(form->dxdbgSample->recordCount(), 0);
}

TEST_F(PerformanceForm, LeavingEndsALentRightAndClosesTheResult) {
    Open("CLERK");
    holdOnly({});
    // The prompt is given BOSS's logon before the menu action needs it. The module then opens for
    // CLERK with BOSS as the acting user.
    prompt->logOn(S("BOSS"), S("secret"));
    action("miProductPerformance")->trigger();
    ASSERT_EQ(frm->GetActiveModule(), 113);
    EXPECT_EQ(CurrentUser().ActingUserID, S("BOSS"));
    auto* form = frm->Switcher().FormAs<TfrmInterfaceProdPerf>(113);
    ASSERT_NE(form, nullptr);
    Tick(form->lvTran, "Invoice");
    // Opens dstGeneral, so that its closing on the way out can be seen.
    form->tbQueryClick();
    EXPECT_TRUE(dm().dmReport.dstGeneral.isOpen());

    // Leaving the module has to undo both things: CLERK acts in his own name again, and the result
    // read under the lent right is closed.
    frm->ShowModule(1);
    EXPECT_EQ(CurrentUser().ActingUserID, S("CLERK"));
    EXPECT_FALSE(dm().dmReport.dstGeneral.isOpen());
}

}  // namespace
