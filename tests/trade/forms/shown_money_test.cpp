// One stored amount shows as one text in every grid of a trade document:
// the lines found on the Reference tab read as the document's own line
// grid reads them once they are copied.

#include "platform/format/display_format.h"
#include "platform/grid/data_grid.h"
#include "stock/item_search_tabs.h"
#include "tests/app/shell_fixture.h"
#include "trade/trade_document_form.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace {

using apptest::S;

// Quotation 5 holds one line whose amounts lie half a cent between two
// cents: 15.105 stored, which a reader rounds to 15.11.
class ShownMoneyTest : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterTradeDocumentForms(frm->Registry());
        const QString path = companyFile("company.zqv", {user("boss", TUser::RightNames(), true)});
        {
            db::Connection c;
            c.open(path);
            testsupport::CompanyBuilder(c)
                .unit(S("PC"))
                .location(S("L1"), true)
                .contact(S("C"), S("C1"));
            c.exec(S("INSERT INTO Item (ItemID, ItemDesc, UOM) VALUES ('A1', 'bolts', 'PC')"));
            c.exec(
                S("INSERT INTO Quotation (DocNo, Type, ID, TranDate) VALUES "
                  "(5, 'C', 'C1', '2026-03-01')"));
            c.exec(
                S("INSERT INTO QuotationDetail (DocNo, Num, LocID, ItemID, ItemDesc, Qty, UOM, "
                  "Factor, UPrice, Original_Price, ExtPrice) "
                  "VALUES (5, 1, 'L1', 'A1', 'bolts', 1, 'PC', 1, 15.105, 15.105, 15.105)"));
        }
        openShown(path, "boss");
    }
};

TEST_F(ShownMoneyTest, TheReferenceGridShowsAnAmountAsTheLineGridDoes) {
    const TradeDocumentKindInfo& kind = TradeKind(TradeDocumentKind::SalesOrder);
    frm->ShowModule(kind.module);
    auto* form = frm->Switcher().FormAs<TfrmTradeDocument>(kind.module);
    ASSERT_NE(form, nullptr);
    form->tbNew->trigger();
    TfrmReferenceTab& tab = *form->tsReference;
    form->pcMain->setCurrentWidget(&tab);

    // The quotation's number typed and Enter pressed, as the user finds it.
    tab.cbDocType->setCurrentIndex(0);
    tab.cbDocType->setFocus();
    QTest::keyClick(tab.cbDocType, Qt::Key_Tab);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), tab.ceDocNo);
    QTest::keyClicks(tab.ceDocNo, S("5"));
    QTest::keyClick(tab.ceDocNo, Qt::Key_Return);
    ASSERT_EQ(tab.dxdbgDocDetail->recordCount(), 1);
    const QString found = tab.dxdbgDocDetail->cellText(0, S("ExtPrice"));

    QTest::mouseClick(tab.bbtnAdd, Qt::LeftButton);
    grid::DataGrid* lines = form->dxdbgDetail;
    ASSERT_EQ(lines->recordCount(), 1);
    const QString copied = lines->cellText(0, S("Extended"));

    // Both as the screens' money format writes it, half a cent up.
    const QString shown = display::formatValue(QVariant::fromValue(db::Currency::fromRaw(151100)),
                                               DisplayFormats().CurrencyDisplayFormat);
    EXPECT_EQ(copied, shown);
    EXPECT_EQ(found, shown);
}

}  // namespace
