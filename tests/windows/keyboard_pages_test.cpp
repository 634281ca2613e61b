// The page keys as users pressed them in vain: from wherever the focus is
// in a document, Ctrl+Tab and Ctrl+Shift+Tab, Ctrl+Page Down and Ctrl+Page
// Up turn its pages, and change nothing of it; a field's letter brings its
// page back.

#include "platform/widgets/input_values.h"
#include "stock/bom_form.h"
#include "stock/item_search_tabs.h"
#include "tests/support/wheel.h"
#include "tests/windows/document_fixture.h"

namespace {

struct PageKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const PageKey kPageKeys[] = {
    {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier},
    {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
    {"Ctrl+Page Down", Qt::Key_PageDown, Qt::ControlModifier},
    {"Ctrl+Page Up", Qt::Key_PageUp, Qt::ControlModifier},
};

// C3 is assembled.
class PageKeysTest : public DocumentWindowTest {
  protected:
    void addToCompany(db::Connection& c) override {
        c.exec(S("UPDATE Item SET BOMContainer = 1 WHERE ItemID = 'C3'"));
    }

    // A new assembly of C3, two A1 picked on the lots page and confirmed
    // with the keys: the Details page with its materials is in front.
    TfrmBOM* confirmedAssembly() {
        form = enter("miBOM", 112);
        auto* bom = dynamic_cast<TfrmBOM*>(form);
        EXPECT_NE(bom, nullptr);
        if (bom == nullptr) {
            return nullptr;
        }
        press(Qt::Key_N, Qt::AltModifier);
        EXPECT_EQ(frm->RecordMode, rmNew);
        EXPECT_TRUE(bom->rxdblkItem->setKeyValue(S("C3")));
        EXPECT_TRUE(bom->rxdblkUOM->setKeyValue(S("BOX")));
        press(Qt::Key_O, Qt::AltModifier);
        stocktest::pickLot(*bom, lotAt("L1"), 2);
        press(Qt::Key_I, Qt::AltModifier);
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
        EXPECT_EQ(bom->pcDisplay->currentWidget(), bom->tsDetails);
        EXPECT_EQ(buffer().recordCount(), 1);
        return bom;
    }
};

// A new assembly of C3, two A1 picked on the lots page and confirmed: the
// Details page with its materials is in front. Each page key brings the
// Main page, with the header, back, and the assembly is as it was.
TEST_F(PageKeysTest, AfterConfirmInAnAssemblyEachPageKeyReturnsToMain) {
    TfrmBOM* bom = confirmedAssembly();
    ASSERT_NE(bom, nullptr);
    QWidget* confirmed = QApplication::focusWidget();
    ASSERT_NE(confirmed, nullptr);
    const widgets::InputTexts entered = widgets::InputValues({form->pgDetails});

    for (const PageKey& k : kPageKeys) {
        SCOPED_TRACE(k.name);
        // As Confirm left it.
        bom->pcDisplay->setCurrentWidget(bom->tsDetails);
        confirmed->setFocus();
        press(k.key, k.modifiers);
        EXPECT_EQ(bom->pcDisplay->currentWidget(), bom->tsMain);
        EXPECT_EQ(widgets::InputValues({form->pgDetails}), entered);
        EXPECT_EQ(buffer().recordCount(), 1);
        EXPECT_EQ(bufferValue(0, "Qty").toDouble(), 2);
    }
}

// The confirmed assembly: Alt+B, the letter its "BOM ID" showed, brings
// the header back with the cursor in the BOM ID (it did nothing, the label
// being on the page behind), and what is typed goes there; the materials
// stay.
TEST_F(PageKeysTest, AfterConfirmInAnAssemblyAltBGoesToTheBOMID) {
    TfrmBOM* bom = confirmedAssembly();
    ASSERT_NE(bom, nullptr);
    press(Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(bom->pcDisplay->currentWidget(), bom->tsMain);
    EXPECT_EQ(QApplication::focusWidget(), bom->edBOMID);
    type("B7");
    EXPECT_EQ(bom->edBOMID->text(), S("B7"));
    EXPECT_EQ(buffer().recordCount(), 1);
    EXPECT_EQ(bufferValue(0, "Qty").toDouble(), 2);
}

// A new receipt, the user in its header's date box, its lines, and the
// Reference page's document type: each page key turns the pages, and the
// date, the lines and the type stay (the date box stepped its parts by
// Ctrl+Tab and ten years back by Ctrl+Page Down).
TEST_F(PageKeysTest, ThePageKeysTurnAReceiptsPagesFromItsBoxesAndLines) {
    form = enter("miReceive", 6);
    press(Qt::Key_N, Qt::AltModifier);
    auto* receipt = dynamic_cast<TfrmStockDocument*>(form);
    ASSERT_NE(receipt, nullptr);
    ASSERT_TRUE(receipt->pnlDocument->findChild<widgets::LookupCombo*>(S("rxdblkContact"))
                    ->setKeyValue(S("V1")));
    view()->setFocus();
    typeLine("A1", "2");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTabWidget* pages = receipt->pcDisplay;
    auto* date = form->pnlDocument->findChild<QWidget*>(S("dtpDate"));
    auto* docType = form->pnlDocument->findChild<QComboBox*>(S("cbDocType"));
    ASSERT_NE(date, nullptr);
    ASSERT_NE(docType, nullptr);
    const widgets::InputTexts entered = widgets::InputValues({form->pgDetails});
    const struct {
        const char* where;
        QWidget* page;  // shown first
        QWidget* from;
        std::function<void()> goIn;  // a click into it
    } places[] = {
        {"the date", receipt->tsDetail, date,
         [&] { testsupport::clickInside(date, QPoint(8, date->height() / 2)); }},
        {"the lines", receipt->tsDetail, view(),
         [&] {
             const QModelIndex first = view()->model()->index(0, 0);
             testsupport::clickInside(view()->viewport(), view()->visualRect(first).center());
         }},
        {"the document type", receipt->tsReference, docType,
         [&] { press(Qt::Key_C, Qt::AltModifier); }},
    };
    for (const auto& place : places) {
        for (const PageKey& k : kPageKeys) {
            SCOPED_TRACE(std::string(place.where) + ", " + k.name);
            pages->setCurrentWidget(place.page);
            place.goIn();
            ASSERT_EQ(QApplication::focusWidget(), place.from);
            const int was = pages->currentIndex();
            press(k.key, k.modifiers);
            EXPECT_NE(pages->currentIndex(), was);
            EXPECT_EQ(widgets::InputValues({form->pgDetails}), entered);
            EXPECT_EQ(bufferValue(0, "Qty").toDouble(), 2);
        }
    }
}

}  // namespace
