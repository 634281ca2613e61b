/*
 * Drives the criteria forms for labels, barcode sheets, catalogue, stock take and inventory, then
 * checks the documents they print. A test inserts its rows, enters a form by module number, sets
 * its boxes and clicks the report button; the active module then changes to the print-out, and
 * Shown() hands over the generated document. Texts, bars and shapes are read from that document,
 * while boxes collects the messages shown to the user. A form that has nothing to print keeps its
 * own module active, so the tests check the module number as well as the message. The price
 * schedule and the designer test reach their reports without a criteria form.
 */
#include "reports/listing_printouts.h"

#include "platform/report/barcode.h"
#include "reports/engine/printout_criteria.h"
#include "tests/reports/printout_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

using printtest::S;
using reporttest::findText;
using reporttest::textItems;

// Keeps the document's own order, page by page, so an index into the result matches the order in
// which the items were printed. The pointers lead into the document, which must outlive them.
std::vector<const report::BarsItem*> Bars(const report::Document& doc) {
    std::vector<const report::BarsItem*> bars;
    for (const report::Page& page : doc.pages) {
        for (const report::Primitive& p : page.items) {
            if (const auto* b = std::get_if<report::BarsItem>(&p)) {
                bars.push_back(b);
            }
        }
    }
    return bars;
}

// Compares symbols by the widths of their bars, since a printed symbol sits elsewhere on the page
// than a freshly encoded one. Rounding to three decimals removes the noise of the arithmetic:
// 0.2540001 and 0.254 both become 0.254.
std::vector<double> Widths(const std::vector<QRectF>& bars) {
    std::vector<double> widths;
    for (const QRectF& r : bars) {
        widths.push_back(std::round(r.width() * 1000) / 1000);
    }
    return widths;
}

// Adds the set-up shared by the item tests to PrintOutTest, from which the data module, the main
// form, the recorded message boxes and the Enter and Shown helpers come.
class ListingPrintOut : public printtest::PrintOutTest {
  protected:
    // The text goes into the statement as it stands, so the caller writes complete rows in the
    // column order below and doubles any single quote. Units PC and DOZ are added on each call; a
    // test here calls it once at most.
    void Items(const char* values) {
        dm().InvDatabase.execScript(
            S("INSERT INTO UOM (UOMID) VALUES ('PC'), ('DOZ'); "
              "INSERT INTO Item (ItemID, ItemDesc, UOM, BarcodeNo, BarcodeType, "
              "ReadableBarcodeNo) VALUES ") +
            S(values) + u';');
    }
    // Only sets the options. The caller clicks the report button, so a test can change more boxes
    // first.
    TfrmInterfaceBarcode* Sheet(int copies, bool readable) {
        auto* form = Enter<TfrmInterfaceBarcode>(48);
        form->rxseTotal->setValue(copies);
        form->chkHumanReadable->setChecked(readable);
        return form;
    }
};

// A contact with a mailing and a shipping address, two labels each: four
// labels. The list runs on the contact's own key.
TEST_F(ListingPrintOut, EveryAddressGivesItsCopiesOfLabels) {
    dm().InvDatabase.execScript(S(R"(
INSERT INTO Contact (Type, ID, Name) VALUES ('C', 'C01', 'Alpha Stores'), ('V', 'V01', 'Gamma');
INSERT INTO Address (Type, ID, AddType, Add1) VALUES
  ('C', 'C01', 'MAIL', '9 High St'), ('C', 'C01', 'SHIP', '1 Dock Road'), ('V', 'V01', 'MAIL', 'x');
)"));
    auto* form = Enter<TfrmInterfaceLabel>(32);
    ASSERT_NE(form, nullptr);
    form->rxseTotal->setValue(2);
    form->mmAdv->setPlainText(S("[Contact].[Type] = 'C'"));
    form->tbListClick();
    EXPECT_TRUE(boxes.shown().empty());
    // One row for each address, not for each contact or copy: C01 alone meets the condition and
    // has two addresses.
    EXPECT_EQ(dm().dmGeneral.queSample.recordCount(), 2);
    form->tbReportClick();
    const auto doc = Shown();
    ASSERT_TRUE(doc);
    // Two addresses times two copies give the name four times, while each street line appears on
    // its own two labels.
    EXPECT_EQ(reporttest::allTexts(*doc).count(S("Alpha Stores")), 4);
    EXPECT_EQ(reporttest::allTexts(*doc).count(S("9 High St")), 2);
    EXPECT_FALSE(reporttest::allTexts(*doc).contains(S("Gamma")));
}

// Labels print addresses: with none to print (no contact has one, or none
// meets the condition) the user is told so, and no blank page is shown.
TEST_F(ListingPrintOut, LabelsWithNoAddressSayThereIsNothingToPrint) {
    dm().InvDatabase.execScript(S(R"(
INSERT INTO Contact (Type, ID, Name) VALUES ('C', 'C01', 'Alpha Stores'), ('V', 'V01', 'Gamma');
)"));
    // The rows add up from case to case: the address inserted for the second case belongs to a
    // customer, so a condition asking for type V still finds none, and the check after the loop
    // relies on that same address.
    const struct {
        const char* what;
        const char* address;
        const char* condition;
    } cases[] = {
        {"no contact has an address", nullptr, ""},
        {"no contact with an address meets the condition",
         "INSERT INTO Address (Type, ID, AddType, Add1) VALUES ('C', 'C01', 'MAIL', '9 High St')",
         "[Contact].[Type] = 'V'"},
    };
    // The clicks below go to the real button through QTest instead of calling the handler, so the
    // window is shown first.
    frm->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.address != nullptr) {
            dm().InvDatabase.exec(S(c.address));
        }
        auto* form = Enter<TfrmInterfaceLabel>(32);
        ASSERT_NE(form, nullptr);
        form->mmAdv->setPlainText(S(c.condition));
        // Cleared just before the click, so that the comparison sees the messages of this click
        // alone.
        boxes.clear();
        QTest::mouseClick(form->tbReport, Qt::LeftButton);
        EXPECT_EQ(boxes.shown(),
                  (std::vector<os::ShownMessage>{
                      {os::MessageKind::Information, S("There is nothing to print.")}}));
        // The criteria form stays in front when there is nothing to print; a successful run moves
        // on to 58, as the end of this test shows.
        EXPECT_EQ(frm->GetActiveModule(), 32);
    }
    // With an address to print, the labels are shown.
    auto* form = Enter<TfrmInterfaceLabel>(32);
    form->mmAdv->setPlainText(S("[Contact].[Type] = 'C'"));
    boxes.clear();
    QTest::mouseClick(form->tbReport, Qt::LeftButton);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(frm->GetActiveModule(), 58);
    const auto doc = Shown();
    ASSERT_TRUE(doc);
    EXPECT_TRUE(reporttest::allTexts(*doc).contains(S("9 High St")));
}

TEST_F(ListingPrintOut, TheAddressTypeIsTheAddresssColumn) {
    const criteria::ConditionFields fields = printcriteria::ContactFields();
    const criteria::ConditionField* type = fields.field(S("AddType"));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->table, S("Address"));
    criteria::Condition c{S("AddType"), S("is (exactly)"), {S("SHIP")}};
    // The column is written with its table, both in double quotes, and "is (exactly)" becomes an
    // equals sign with the value in single quotes.
    EXPECT_EQ(criteria::buildConditionText(fields, {c}), S("\"Address\".\"AddType\" = 'SHIP'"));
}

// Three copies of two items: the first item three times across the first
// row of the three columns, then the second.
TEST_F(ListingPrintOut, CopiesOfEachItemFillTheColumnsInOrder) {
    Items("('A', 'Apple', 'PC', '11111', 1, 1), ('B', 'Berry', 'PC', '22222', 1, 1)");
    Sheet(3, true)->tbReportClick();
    const auto doc = Shown();
    ASSERT_TRUE(doc);
    const auto bars = Bars(*doc);
    ASSERT_EQ(bars.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        // With i = 5 the column is 2, so the bar is compared with bars[3], the first of its row,
        // for height and with bars[4] for its place to the right.
        const std::size_t column = i % 3;
        EXPECT_NEAR(bars[i]->rect.top(), bars[i - column]->rect.top(), 0.01) << i;
        if (column > 0) {
            EXPECT_GT(bars[i]->rect.left(), bars[i - 1]->rect.left()) << i;
        }
    }
    // The fourth symbol starts a new row below the first.
    EXPECT_GT(bars[3]->rect.top(), bars[0]->rect.top());
    QStringList digits;
    for (const report::TextItem* t : textItems(doc->pages.front())) {
        if (t->text == S("11111") || t->text == S("22222")) {
            digits << t->text;
        }
    }
    EXPECT_EQ(digits, (QStringList{S("11111"), S("11111"), S("11111"), S("22222"), S("22222"),
                                   S("22222")}));
}

// Every item's own symbology; a number the table does not list prints
// Code 128 whatever the item before it printed; a number its symbology
// cannot encode prints as text and the sheet goes on.
TEST_F(ListingPrintOut, EachItemPrintsInItsOwnSymbology) {
    using report::BarcodeSymbology;
    // The position in the table is also the order of printing, since bars[i] is later compared
    // with items[i]. The unlisted number 12 follows UPC-E, so a symbology carried over from the
    // item before would show up as wrong widths.
    const struct {
        const char* data;
        int type;
        BarcodeSymbology expected;
    } items[] = {{"A12345B", 0, BarcodeSymbology::Codabar},
                 {"ABC-123", 1, BarcodeSymbology::Code128},
                 {"ABC123", 2, BarcodeSymbology::Code39},
                 {"400638133393", 3, BarcodeSymbology::Ean13},
                 {"1234567", 4, BarcodeSymbology::Ean8},
                 {"A", 5, BarcodeSymbology::Fim},
                 {"123456", 6, BarcodeSymbology::Interleaved2of5},
                 {"12345", 7, BarcodeSymbology::PostNet},
                 {"01234567890", 8, BarcodeSymbology::UpcA},
                 {"0123456", 9, BarcodeSymbology::UpcE},
                 {"XYZ-9", 12, BarcodeSymbology::Code128}};
    QStringList rows;
    int n = 0;
    for (const auto& item : items) {
        // The number is padded to two digits so that the keys sort as text in table order: I09
        // comes before I10, whereas an unpadded I10 would sort ahead of I2.
        rows << QStringLiteral("('I%1', 'Item', 'PC', '%2', %3, 0)")
                    .arg(n++, 2, 10, QChar('0'))
                    .arg(S(item.data))
                    .arg(item.type);
    }
    // EAN-13 takes digits only, so this row cannot be encoded.
    rows << S("('I99', 'Item', 'PC', 'LETTERS', 3, 0)");
    Items(rows.join(S(", ")).toLatin1().constData());
    Sheet(1, false)->tbReportClick();
    const auto doc = Shown();
    ASSERT_TRUE(doc);
    const auto bars = Bars(*doc);
    // Twelve items are printed but eleven symbols are expected, because I99 yields no bars.
    ASSERT_EQ(bars.size(), std::size(items));
    for (std::size_t i = 0; i < std::size(items); ++i) {
        const report::EncodedBarcode expected =
            report::encodeBarcode(items[i].expected, S(items[i].data), 0.254, 10);
        // Makes sure the expected symbol itself could be encoded, as otherwise the comparison of
        // widths would prove nothing.
        ASSERT_TRUE(expected.ok) << items[i].data;
        EXPECT_EQ(Widths(bars[i]->bars), Widths(expected.bars)) << items[i].data;
    }
    // Digits are switched off on both the sheet and the item, so this text can only come from the
    // fallback for a number that cannot be encoded.
    EXPECT_TRUE(reporttest::allTexts(*doc).contains(S("LETTERS")));
}

TEST_F(ListingPrintOut, DigitsPrintOnlyWhenTheSheetAndTheItemBothAskForThem) {
    Items("('A', 'Apple', 'PC', '11111', 1, 1), ('B', 'Berry', 'PC', '22222', 1, 0)");
    for (const bool readable : {false, true}) {
        Sheet(1, readable)->tbReportClick();
        const QStringList texts = reporttest::allTexts(*Shown());
        // Item A asks for digits, so the sheet's box decides; item B does not, so its number stays
        // away in both rounds.
        EXPECT_EQ(texts.contains(S("11111")), readable);
        EXPECT_FALSE(texts.contains(S("22222")));
        // Leaves the print-out, so that the next round enters the criteria form from another
        // module.
        frm->ShowModule(13);
    }
}

TEST_F(ListingPrintOut, OptionBoxesCoupleBothWays) {
    auto* sheet = Enter<TfrmInterfaceBarcode>(48);
    ASSERT_NE(sheet, nullptr);
    auto* catalog = Enter<TfrmInterfaceCatalog>(31);
    ASSERT_NE(catalog, nullptr);
    // The catalogue was entered in between, so the sheet is entered again and its pointer taken
    // anew before its boxes are used.
    sheet = Enter<TfrmInterfaceBarcode>(48);
    // Rounded corners need a border: unticking the border clears the rounding and ticking the
    // rounding sets the border, while the two opposite changes leave the other box alone.
    const struct {
        QCheckBox* changed;
        bool to;
        QCheckBox* other;
        bool before, after;
    } cases[] = {{sheet->chkBorder, false, sheet->chkRounded, true, false},
                 {sheet->chkRounded, true, sheet->chkBorder, false, true},
                 {sheet->chkBorder, true, sheet->chkRounded, false, false},
                 {sheet->chkRounded, false, sheet->chkBorder, true, true}};
    for (const auto& c : cases) {
        c.other->setChecked(c.before);
        // A check box signals only a real change, so it is first put in the opposite state. That
        // may move the other box through the coupling, which is why the other box is set again
        // before the change under test.
        c.changed->setChecked(!c.to);
        c.other->setChecked(c.before);
        c.changed->setChecked(c.to);
        EXPECT_EQ(c.other->isChecked(), c.after) << c.changed->objectName().toStdString();
    }
    catalog = Enter<TfrmInterfaceCatalog>(31);
    // Readable digits need a barcode in the same way: ticking the digits ticks the barcode, and
    // unticking the barcode clears the digits.
    catalog->chkHumanReadable->setChecked(true);
    EXPECT_TRUE(catalog->chkBarCode->isChecked());
    catalog->chkBarCode->setChecked(false);
    EXPECT_FALSE(catalog->chkHumanReadable->isChecked());
}

// Two ticked locations, one with a double quote in its name: their lots
// with a balance, location by location, items in order, lots by expiry;
// 24 in a unit of 12 adds 2 to the item's total in its base unit.
TEST_F(ListingPrintOut, StockTakeListsTheTickedLocationsOpenLots) {
    Items(
        "('A', 'Apple', 'PC', '', 1, 0), ('B', 'Berry', 'PC', '', 1, 0), "
        "('C', 'Cherry', 'PC', '', 1, 0)");
    dm().InvDatabase.execScript(S(R"(
INSERT INTO Location (LocID) VALUES ('MAIN') ON CONFLICT DO NOTHING;
INSERT INTO Location (LocID) VALUES ('SH"OP'), ('OTHER');
INSERT INTO StockIn (ItemID, LocID, Batch, ExpDate, Balance, Qty, Factor, UOM) VALUES
  ('A', 'MAIN', 'LATE', '2003-05-01', 5, 5, 1, 'PC'),
  ('A', 'MAIN', 'EARLY', '2002-05-01', 7, 7, 1, 'PC'),
  ('A', 'MAIN', 'EMPTY', '2002-01-01', 0, 3, 1, 'PC'),
  ('B', 'SH"OP', 'DOZENS', '2002-06-01', 24, 24, 12, 'DOZ'),
  ('C', 'OTHER', 'ELSEWHERE', '2002-06-01', 9, 9, 1, 'PC');
)"));
    auto* form = Enter<TfrmInterfaceStockTake>(56);
    ASSERT_NE(form, nullptr);
    // No location is ticked yet, so the click must give a message and stay on the form.
    form->tbReportClick();
    EXPECT_EQ(boxes.texts().at(0),
              S("Please select at least one location to generate the stock take report."));
    EXPECT_EQ(frm->GetActiveModule(), 56);
    for (int i = 0; i < form->lvLocation->count(); ++i) {
        QListWidgetItem* item = form->lvLocation->item(i);
        // Whatever else the list holds is ticked too; leaving out OTHER is what must keep the lot
        // ELSEWHERE off the report.
        if (item->text() != S("OTHER")) {
            item->setCheckState(Qt::Checked);
        }
    }
    form->tbReportClick();
    ASSERT_EQ(frm->GetActiveModule(), 75);
    const QStringList texts = reporttest::allTexts(*Shown());
    QStringList batches;
    for (const QString& t : texts) {
        if (QStringList{S("LATE"), S("EARLY"), S("EMPTY"), S("DOZENS"), S("ELSEWHERE")}.contains(
                t)) {
            batches << t;
        }
    }
    // EARLY expires in 2002 and LATE in 2003, although LATE was inserted first. EMPTY has a
    // balance of 0 and ELSEWHERE lies in the unticked location, so both are missing.
    EXPECT_EQ(batches, (QStringList{S("EARLY"), S("LATE"), S("DOZENS")}));
    const int dozens = int(texts.indexOf(S("DOZENS")));
    // The search starts at DOZENS so that it finds the total of Berry and not the one of Apple
    // printed earlier.
    const int total = int(texts.indexOf(S("Total :"), dozens));
    ASSERT_GT(total, dozens);
    EXPECT_EQ(texts.mid(total, 3), (QStringList{S("Total :"), S("2"), S("PC")}));
    EXPECT_TRUE(texts.contains(S("SH\"OP")));
}

TEST_F(ListingPrintOut, InventoryInfoSelectsByItemAndLocation) {
    // An inventory row may exist already for an item and location, so the insert falls back to
    // setting OnHand. The double quote in the category Fru"it checks that such a value reaches the
    // query intact, and Fruit that it is not taken for the same category.
    dm().InvDatabase.execScript(S(R"(
INSERT INTO UOM (UOMID) VALUES ('PC');
INSERT INTO Location (LocID) VALUES ('MAIN') ON CONFLICT DO NOTHING;
INSERT INTO Location (LocID) VALUES ('SHOP');
INSERT INTO Item (ItemID, ItemDesc, UOM, Category, Class, ProductGroup) VALUES
  ('A', 'Apple', 'PC', 'Fru"it', 'X', 'G1'), ('B', 'Berry', 'PC', 'Fruit', 'X', 'G1'),
  ('C', 'Cherry', 'PC', 'Fru"it', 'Y', 'G2');
INSERT INTO Inventory (LocID, ItemID, UOM, OnHand) VALUES
  ('MAIN', 'A', 'PC', 1), ('SHOP', 'A', 'PC', 2), ('MAIN', 'B', 'PC', 3), ('MAIN', 'C', 'PC', 4)
  ON CONFLICT DO UPDATE SET OnHand = excluded.OnHand;
)"));
    auto* form = Enter<TfrmInterfaceInventoryInfo>(50);
    ASSERT_NE(form, nullptr);
    // With the query closed there is no data to report on, and the form has to say so.
    dm().dmReport.queInventory.close();
    form->tbReportClick();
    EXPECT_EQ(boxes.texts().at(0), S("Please prepare your query first."));
    // Walks the open query record by record and returns "location/item" pairs, which also shows
    // the order of the rows: by location, then by item.
    const auto rows = [this] {
        QStringList keys;
        db::DataSet& q = dm().dmReport.queInventory;
        for (int i = 0; i < q.recordCount(); ++i) {
            q.moveTo(i);
            keys << q.value(S("LocID")).toString() + u'/' + q.value(S("ItemID")).toString();
        }
        return keys;
    };
    // Each box narrows the result further: category Fru"it leaves A and C, class X then drops C,
    // and location SHOP keeps only the one row stored there.
    const struct {
        const char* category;
        const char* itemClass;
        const char* group;
        const char* location;
        QStringList expected;
    } cases[] = {{"", "", "", "All", {S("MAIN/A"), S("MAIN/B"), S("MAIN/C"), S("SHOP/A")}},
                 {"Fru\"it", "", "", "All", {S("MAIN/A"), S("MAIN/C"), S("SHOP/A")}},
                 {"Fru\"it", "X", "", "All", {S("MAIN/A"), S("SHOP/A")}},
                 {"", "", "G2", "All", {S("MAIN/C")}},
                 {"Fru\"it", "", "", "SHOP", {S("SHOP/A")}}};
    for (const auto& c : cases) {
        form->cbCategory->setEditText(S(c.category));
        form->cbClass->setEditText(S(c.itemClass));
        form->cbGroup->setEditText(S(c.group));
        form->cbLocation->setCurrentIndex(form->cbLocation->findText(S(c.location)));
        form->tbQueryClick();
        // The message from the click before the query is still recorded, so one is allowed; a
        // second would come from a query that failed. The text after << is evaluated only on
        // failure, when the list is not empty.
        ASSERT_TRUE(boxes.texts().size() <= 1) << boxes.texts().back().toStdString();
        EXPECT_EQ(rows(), c.expected) << c.category << c.itemClass << c.group << c.location;
    }
    // Prints the query left open by the last case, the one for SHOP, which is why that location is
    // looked for below.
    form->tbReportClick();
    ASSERT_EQ(frm->GetActiveModule(), 79);
    const QStringList texts = reporttest::allTexts(*Shown());
    EXPECT_TRUE(texts.contains(S("As at ") +
                               QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)));
    EXPECT_TRUE(texts.contains(S("SHOP")));
}

TEST_F(ListingPrintOut, PriceScheduleLeavesOutTheInternalParty) {
    // One price for each contact type, each with an amount of its own, so a party that slips in
    // can be told by its price as well as its ID.
    dm().InvDatabase.execScript(S(R"(
INSERT INTO UOM (UOMID) VALUES ('PC');
INSERT INTO Location (LocID) VALUES ('MAIN') ON CONFLICT DO NOTHING;
INSERT INTO Item (ItemID, ItemDesc, UOM) VALUES ('A', 'Apple', 'PC');
INSERT INTO Contact (Type, ID, Name) VALUES ('C', 'C01', 'Alpha'), ('V', 'V01', 'Gamma'),
  ('I', 'SELF', 'Ourselves') ON CONFLICT DO NOTHING;
INSERT INTO PriceSchedule (Type, ID, ItemID, LocID, "Last") VALUES
  ('C', 'C01', 'A', 'MAIN', 1.5), ('V', 'V01', 'A', 'MAIN', 2.5), ('I', 'SELF', 'A', 'MAIN', 3.5);
)"));
    frm->ShowModule(78);
    const auto doc = Shown();
    ASSERT_TRUE(doc);
    const QStringList texts = reporttest::allTexts(*doc);
    // On failure the whole text and the report's own warnings are shown, since a missing ID alone
    // would not tell why.
    EXPECT_TRUE(texts.contains(S("C01")))
        << texts.join(u'|').toStdString() << doc->warnings.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(S("Customer")));
    EXPECT_TRUE(texts.contains(S("Vendor")));
    EXPECT_TRUE(texts.contains(S("2.50")));
    EXPECT_FALSE(texts.contains(S("SELF")));
    // Prices print with two decimals, as 2.50 does for the vendor, so the internal price would
    // appear as 3.50.
    EXPECT_FALSE(texts.contains(S("3.50")));
}

}  // namespace

namespace {

// Opened from the designer without its criteria, the sheet prints with
// the options a new criteria form shows: one label each, bordered, no
// digits.
TEST_F(ListingPrintOut, TheDesignerPrintsTheSheetWithTheDefaultOptions) {
    dm().InvDatabase.execScript(S(
        "INSERT INTO UOM (UOMID) VALUES ('PC'); INSERT INTO Item (ItemID, ItemDesc, UOM, "
        "BarcodeNo, BarcodeType, ReadableBarcodeNo) VALUES ('A', 'Apple', 'PC', '11111', 1, 1);"));
    // Opened again so that the query includes the item just inserted.
    dm().dmReport.queItem.close();
    dm().dmReport.queItem.open();
    TGuardedReport designed;
    // The designer window is replaced by a function that only keeps the report it is given, so the
    // form can be examined without opening a designer.
    frm->SetReportDesignerWindow([&designed](const TGuardedReport& r) { designed = r; });
    frm->Switcher().OpenReportDesigner(88);
    auto* view = dynamic_cast<TfrmReportBarcode*>(designed.Form());
    ASSERT_NE(view, nullptr);
    const auto doc = view->Report().generate();
    EXPECT_EQ(Bars(*doc).size(), 1u);
    // The item itself asks for digits, so their absence comes from the sheet's default.
    EXPECT_FALSE(reporttest::allTexts(*doc).contains(S("11111")));
    // Counts drawn shapes and hides the fixture's member of the same name within this test. A
    // single shape is the border of the single label.
    int boxes = 0;
    for (const report::Primitive& p : doc->pages.front().items) {
        boxes += std::holds_alternative<report::ShapeItem>(p);
    }
    EXPECT_EQ(boxes, 1);
}

}  // namespace

namespace {

// The catalogue's notes and barcode follow their boxes; its company block
// follows the letterhead preference.
TEST_F(ListingPrintOut, CatalogueShowsWhatItsBoxesAndTheLetterheadAsk) {
    Items("('A', 'Apple', 'PC', '11111', 1, 1)");
    dm().InvDatabase.exec(S("UPDATE Item SET Notes = 'Crisp and red' WHERE ItemID = 'A'"));
    dm().InvDatabase.exec(S("UPDATE Company SET CompName = 'Valdermok Traders'"));
    // The table is read again so that the report sees the company name changed by SQL just before.
    dm().tblCompany.close();
    dm().tblCompany.open();
    // There is no case of digits without a barcode: the form clears the digits when the barcode is
    // unticked, so the expectation below could not hold.
    const struct {
        bool notes, barcode, readable, letterhead;
    } cases[] = {{true, false, false, true}, {false, true, false, false}, {true, true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.notes << c.barcode << c.readable << c.letterhead);
        // Set before the report is made. The values go on, off and on again, so the company name
        // has to disappear and come back.
        RegSettings().LetterHead = c.letterhead;
        auto* form = Enter<TfrmInterfaceCatalog>(31);
        ASSERT_NE(form, nullptr);
        form->chkNotes->setChecked(c.notes);
        form->chkHumanReadable->setChecked(c.readable);
        form->chkBarCode->setChecked(c.barcode);
        form->tbReportClick();
        ASSERT_EQ(frm->GetActiveModule(), 57);
        const auto doc = Shown();
        const QStringList texts = reporttest::allTexts(*doc);
        EXPECT_TRUE(texts.contains(S("Apple")));
        EXPECT_EQ(texts.contains(S("Crisp and red")), c.notes);
        EXPECT_EQ(texts.contains(S("Barcode No :")), c.barcode);
        // One item was inserted, so one symbol at most can be printed.
        EXPECT_EQ(Bars(*doc).size(), c.barcode ? 1u : 0u);
        EXPECT_EQ(texts.contains(S("11111")), c.readable);
        EXPECT_EQ(texts.contains(S("Valdermok Traders")), c.letterhead);
        frm->ShowModule(13);
    }
}

}  // namespace
