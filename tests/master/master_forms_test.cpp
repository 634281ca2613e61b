/*
 * Drives the item card, the unit card and the quick item dialog inside the main frame and checks
 * them from two sides: what the widgets show and what SQL finds in the company file. SetUp builds
 * a fresh file and opens it as clerk. The two module forms are reached through their menu actions,
 * the dialog is constructed directly, and the tests then fill widgets and call click handlers or
 * SaveRecord. Message boxes and the log-on prompt are scripted, so a Yes or a supervisor's log-on
 * has to be queued before the call that asks for it.
 */
#include "data/audit_log.h"
#include "data/dense_rows_notice.h"
#include "master/item_form.h"
#include "master/quick_item_form.h"
#include "master/unit_form.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/money_edit.h"
#include "tests/app/shell_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

namespace {

using apptest::S;
using db::Currency;
using os::MessageKind;
using os::MessageResult;
using os::ShownMessage;
using testsupport::money;

// AddMtn_ItemRecord is absent. Tests that save a new item on the card either add it through
// holdOnly or have boss log on; with it in this list no log-on would be needed and the supervisor
// test would fail at its first assertion.
const QStringList kClerkRights{S("Mtn_Item"),
                               S("Mtn_UOM"),
                               S("EditMtn_ItemRecord"),
                               S("EraseMtn_ItemRecord"),
                               S("AddMtn_UOMRecord"),
                               S("EditMtn_UOMRecord"),
                               S("EraseMtn_UOMRecord"),
                               S("AddMtn_UOMConversion"),
                               S("EraseMtn_UOMConversion")};

// clerk (who may not add items) logged on; boss, an administrator with
// every right, can lend his for one action. Two units, two locations, a
// customer and a vendor, and the items NUT (cost 0, price 10) and BOLT.
class MasterFormsTest : public apptest::ShellTest {
  protected:
    // Only the price is set, so the cost keeps the builder's default, which the stored-price test
    // expects to read as zero.
    static testsupport::CompanyBuilder::ItemPrices nutPrices() {
        testsupport::CompanyBuilder::ItemPrices p;
        p.uPrice = money("10");
        return p;
    }

    // The base class comes first because frm is used right after it. The numbers 1 and 5 must
    // match those that items() and units() pass to FormAs.
    void SetUp() override {
        ShellTest::SetUp();
        frm->Registry().Register<TfrmItemMtn>(1);
        frm->Registry().Register<TfrmUomMtn>(5);
        // An empty callback is enough here: the tests look only at whether miQuickItem is enabled.
        frm->SetQuickEntryDialog(TfrmMain::TQuickEntry::Item, [] {});
        path = companyFile("company.zqv",
                           {user("clerk", kClerkRights), user("boss", TUser::RightNames(), true)});
        {
            // This connection lives only inside the block, so it is gone before the application
            // opens the same file.
            db::Connection c;
            c.open(path);
            testsupport::CompanyBuilder(c)
                .unit(S("PCS"))
                .unit(S("BOX"))
                .location(S("MAIN"), true)
                .location(S("SHOP"))
                .contact(S("C"), S("C1"))
                .contact(S("V"), S("V1"))
                .item(S("BOLT"), S("PCS"))
                .item(S("NUT"), S("PCS"), nutPrices());
            // Both items get the class in capitals; the search test types it in small letters and
            // still expects two rows.
            c.exec(S("UPDATE Item SET Class = 'PARTS', Discontinue = 0"));
        }
        ASSERT_TRUE(openAs(path, "clerk"));
        frm->show();
        // Qt reports hasFocus() only for a widget in the active window, so the focus checks would
        // fail if the frame were not active before a test begins.
        QApplication::setActiveWindow(frm.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    }

    // A failed lookup is reported with EXPECT, not ASSERT, because a fatal GoogleTest assertion
    // cannot be used in a function that returns a value.
    TfrmItemMtn* items() {
        action("miItem")->trigger();
        auto* form = frm->Switcher().FormAs<TfrmItemMtn>(1);
        EXPECT_NE(form, nullptr);
        return form;
    }
    TfrmUomMtn* units() {
        action("miUOM")->trigger();
        auto* form = frm->Switcher().FormAs<TfrmUomMtn>(5);
        EXPECT_NE(form, nullptr);
        return form;
    }

    // Reads through the application's own connection, so it sees the same database the forms write
    // to.
    QVariant scalar(const char* sql) { return dm().InvDatabase.scalar(S(sql)); }
    // Returns the whole log in the order written, so comparing it with a list also proves that no
    // other event was logged.
    QList<int> events() {
        QList<int> result;
        db::Statement st(dm().InvDatabase, S("SELECT Event FROM Log ORDER BY rowid"));
        while (st.next()) {
            result << st.value(0).toInt();
        }
        return result;
    }
    // A new item on the card, ready to save.
    static void fillNew(TfrmItemMtn* f, const char* id) {
        f->tbNewClick();
        f->edItemID->setText(S(id));
        f->edItemDesc->setText(S("Washer"));
        f->cbUOM->setCurrentIndex(f->cbUOM->findText(S("PCS")));
    }

    QString path;
};

// ----- the item module

TEST_F(MasterFormsTest, ANewItemIsSavedWithItsDenseRowsAndShown) {
    TfrmItemMtn* f = items();
    EXPECT_EQ(frm->lblHeaderCaption->text(), S("Item"));
    EXPECT_FALSE(action("miQuickItem")->isEnabled());  // no quick items behind the module's back
    // The right is granted after the module is open; the save below must pass without a log-on or
    // a message.
    holdOnly(kClerkRights + QStringList{S("AddMtn_ItemRecord")});

    fillNew(f, "WASH");
    EXPECT_EQ(frm->RecordMode, rmNew);
    EXPECT_TRUE(f->cbUOM->isEnabled());
    EXPECT_TRUE(f->chkSerialized->isChecked());
    EXPECT_FALSE(f->tbDetailsDelete->isEnabled());
    // The price is never typed: cost 8 with a margin of 25 % gives 8 x 1.25 = 10, which the query
    // below reads back as 10.0.
    f->ceUCost->setValue(money("8"));
    f->ceProfitMargin->setValue(money("25"));
    f->tbSaveCloseClick();

    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(frm->RecordMode, rmDetails);
    EXPECT_FALSE(f->cbUOM->isEnabled());  // the base unit is fixed once saved
    EXPECT_EQ(f->edItemID->text(), S("WASH"));
    EXPECT_TRUE(f->edItemID->hasFocus());
    EXPECT_EQ(scalar("SELECT UPrice || '/' || Serialized FROM Item WHERE ItemID = 'WASH'"),
              S("10.0/1"));
    // One row for each location, MAIN and SHOP.
    EXPECT_EQ(scalar("SELECT count(*) FROM Inventory WHERE ItemID = 'WASH'").toInt(), 2);
    // Two locations times two trading partners, C1 and V1, make four rows.
    EXPECT_EQ(scalar("SELECT count(*) FROM PriceSchedule WHERE ItemID = 'WASH'").toInt(), 4);
    EXPECT_EQ(events(), QList<int>{LogEvent::ItemAdded});
    EXPECT_EQ(f->dxdbgList->recordCount(), 3);

    f->tbCloseFileClick();
    EXPECT_EQ(frm->RecordMode, rmList);
    // Closing the card only returns to the list, still within the item module. Quick entry comes
    // back once another module is shown.
    frm->ShowModule(13);
    EXPECT_TRUE(action("miQuickItem")->isEnabled());
}

TEST_F(MasterFormsTest, TheCardsChecksStopTheSaveWithTheirMessageAndFocus) {
    TfrmItemMtn* f = items();
    holdOnly(kClerkRights + QStringList{S("AddMtn_ItemRecord")});
    // Each case spoils one field of a card that is otherwise ready to save, so the message can
    // come only from that field's check. A null tab means that the case does not check which tab
    // is in front.
    const struct {
        const char* name;
        std::function<void(TfrmItemMtn*)> spoil;
        const char* message;
        std::function<QWidget*(TfrmItemMtn*)> focus;
        QWidget* (*tab)(TfrmItemMtn*);
    } cases[] = {
        {"quote in the ID", [](TfrmItemMtn* c) { c->edItemID->setText(S("AB'12")); },
         "This is not a valid item ID. Please enter a valid item ID.",
         [](TfrmItemMtn* c) -> QWidget* { return c->edItemID; }, nullptr},
        {"no description", [](TfrmItemMtn* c) { c->edItemDesc->setText(S("  ")); },
         "Please enter a proper item description.",
         [](TfrmItemMtn* c) -> QWidget* { return c->edItemDesc; }, nullptr},
        {"letter in an EAN-13",
         [](TfrmItemMtn* c) {
             c->cbBarcodeType->setCurrentIndex(3);
             c->edBarcodeNo->setText(S("40063A"));
         },
         "EAN-13 (European Article Numbering) can only consist of integer numbers.",
         [](TfrmItemMtn* c) -> QWidget* { return c->edBarcodeNo; },
         [](TfrmItemMtn* c) -> QWidget* { return c->tsProduct; }},
        // A discount the card shows as stored, outside 0 to 100.
        {"a sales discount above the whole",
         [](TfrmItemMtn* c) {
             // Starts on the other tab, so the check below proves that the refusal itself brings
             // tsGeneral forward; a field on a hidden tab could not take the focus.
             c->pcDetails->setCurrentWidget(c->tsProduct);
             c->ceSlsDiscount->setValue(money("150"));
         },
         "The Sales Discount % cannot be above 100: a discount of more than the whole would turn "
         "the sale into a payment. Please enter 100 or less.",
         [](TfrmItemMtn* c) -> QWidget* { return c->ceSlsDiscount; },
         [](TfrmItemMtn* c) -> QWidget* { return c->tsGeneral; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New asks about the card the last case left refused; No drops it.
        fillNew(f, "WASH");
        // From the second case on, New has asked its question by now. Clearing the record here,
        // after fillNew and before the save, leaves only the save's own message to compare.
        boxes.clear();
        c.spoil(f);
        EXPECT_FALSE(f->SaveRecord());
        EXPECT_EQ(boxes.shown(),
                  (std::vector<ShownMessage>{{MessageKind::Information, S(c.message)}}));
        EXPECT_TRUE(c.focus(f)->hasFocus());
        if (c.tab != nullptr) {
            EXPECT_EQ(f->pcDetails->currentWidget(), c.tab(f));
        }
        // BOLT and NUT only: a refused card has written no item.
        EXPECT_EQ(scalar("SELECT count(*) FROM Item").toInt(), 2);
    }
}

TEST_F(MasterFormsTest, ASupervisorLendsTheRightForOneSaveAndTheLogNamesHim) {
    TfrmItemMtn* f = items();
    ASSERT_FALSE(CurrentUser().AddMtn_ItemRecord);
    // A grant that ends at a check of the card still ends.
    prompt->logOn(S("boss"), S("secret"));
    // The card is filled and then loses its description, so the save has a log-on at hand but
    // fails at a check. The acting user must be clerk again afterwards, or later work would be
    // logged under boss.
    fillNew(f, "WASH");
    f->edItemDesc->clear();
    EXPECT_FALSE(f->SaveRecord());
    EXPECT_EQ(CurrentUser().ActingUserID, S("clerk"));

    // The earlier log-on went with the refused save, so the second try needs one of its own.
    prompt->logOn(S("boss"), S("secret"));
    f->edItemDesc->setText(S("Washer"));
    EXPECT_TRUE(f->SaveRecord());
    EXPECT_EQ(CurrentUser().ActingUserID, S("clerk"));
    // The two records differ on purpose of the check: the log names boss, who lent the right,
    // while the item's CreatedBy and ModifiedBy both name clerk, who did the work.
    EXPECT_EQ(scalar("SELECT UserID FROM Log").toString(), S("boss"));
    EXPECT_EQ(scalar("SELECT CreatedBy || ModifiedBy FROM Item WHERE ItemID = 'WASH'").toString(),
              S("clerkclerk"));

    // Refused: nothing written, nothing said beyond the log-on.
    prompt->cancelLogOn();
    fillNew(f, "WASH2");
    boxes.clear();
    EXPECT_FALSE(f->SaveRecord());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(scalar("SELECT count(*) FROM Item").toInt(), 3);
}

TEST_F(MasterFormsTest, AStoredPriceIsShownAndKeptAsStored) {
    TfrmItemMtn* f = items();
    ASSERT_TRUE(dm().tblItem.locate(S("ItemID"), {S("NUT")}));
    f->tbEditClick();
    // NUT has a price but no cost. Had loading the card run the pricing rule, cost 0 would have
    // turned the price into 0, and the save below would have stored that over the 10.
    EXPECT_EQ(f->ceUCost->value(), Currency());
    EXPECT_EQ(f->ceUPrice->value(), money("10"));
    f->edItemDesc->setText(S("Nut, hex"));
    EXPECT_TRUE(f->SaveRecord());
    EXPECT_EQ(
        testsupport::number(dm().InvDatabase, S("SELECT UPrice FROM Item WHERE ItemID = 'NUT'")),
        10.0);
    EXPECT_EQ(events(), QList<int>{LogEvent::ItemEdited});

    // The rules run on the user's edits.
    f->ceUCost->setValue(money("8"));
    // Cost and margin set the price: 8 x 1.25 = 10.
    f->ceProfitMargin->setValue(money("25"));
    EXPECT_EQ(f->ceUPrice->value(), money("10"));
    // The other way round, a typed price sets the margin: 12 / 8 = 1.5, so 50 %.
    f->ceUPrice->setValue(money("12"));
    EXPECT_EQ(f->ceProfitMargin->value(), money("50"));
    // Without a cost there is no margin to compute: it stays.
    f->ceUCost->setValue(Currency());
    // The margin of 50 % still applies, and 0 x 1.5 is 0. Typing 7 next cannot update the margin,
    // since that would divide by a cost of zero.
    EXPECT_EQ(f->ceUPrice->value(), Currency());
    f->ceUPrice->setValue(money("7"));
    EXPECT_EQ(f->ceProfitMargin->value(), money("50"));
}

TEST_F(MasterFormsTest, TheSearchListsMatchesAndARowGoneElsewhereAsksForARefresh) {
    TfrmItemMtn* f = items();
    // Nothing has been searched for yet, so there is no row for Edit or Delete to act on.
    f->pcMain->setCurrentWidget(f->tsSearch);
    EXPECT_FALSE(f->tbEdit->isEnabled());
    EXPECT_FALSE(f->tbDelete->isEnabled());
    f->cbSearchClass->setEditText(S("parts"));
    f->dxfcbtnQueryClick();
    EXPECT_EQ(f->dxdbgSearch->recordCount(), 2);
    EXPECT_TRUE(f->tbEdit->isEnabled());
    EXPECT_EQ(frm->BoundGrid(), f->dxdbgSearch);

    f->edSearchItemID->setText(S("nut"));
    f->dxfcbtnQueryClick();
    ASSERT_EQ(f->dxdbgSearch->recordCount(), 1);
    f->tbEditClick();
    EXPECT_TRUE(f->DetailsShown());
    EXPECT_EQ(f->edItemID->text(), S("NUT"));

    // Items another workstation added since the list was read: found after
    // one re-read; one it deleted again meanwhile: the refresh message.
    f->tbCloseFileClick();
    // Written by plain SQL past tblItem, which therefore does not know these rows. They carry
    // PARTS because that class is still in the search box.
    dm().InvDatabase.exec(
        S("INSERT INTO Item (ItemID, ItemDesc, UOM, Class) VALUES ('NEW', "
          "'New', 'PCS', 'PARTS'), ('GONE', 'Gone', 'PCS', 'PARTS')"));
    // The order matters: GONE is searched for last, so its row is still listed when it is deleted
    // and Edit is clicked.
    for (const char* id : {"NEW", "GONE"}) {
        f->edSearchItemID->setText(S(id));
        f->dxfcbtnQueryClick();
        ASSERT_EQ(f->dxdbgSearch->recordCount(), 1) << id;
    }
    dm().InvDatabase.exec(S("DELETE FROM Item WHERE ItemID = 'GONE'"));
    f->tbEditClick();
    EXPECT_EQ(boxes.last(),
              (ShownMessage{MessageKind::Error,
                            S("Please refresh the database to reflect the most updated "
                              "information.")}));
    EXPECT_FALSE(f->DetailsShown());
    f->edSearchItemID->setText(S("NEW"));
    f->dxfcbtnQueryClick();
    f->tbEditClick();
    EXPECT_EQ(f->edItemID->text(), S("NEW"));
}

TEST_F(MasterFormsTest, DeletingAnItemThatALotHoldsChangesNothing) {
    TfrmItemMtn* f = items();
    dm().InvDatabase.exec(
        S("INSERT INTO StockIn (ItemID, Type, DocNo, Num, LocID, Qty, Factor, "
          "UOM, Balance) VALUES ('NUT', 'R', 1, 1, 'MAIN', 5, 1, 'PCS', 5)"));
    // The lot above refers to NUT, so its delete must fail even after the Yes, and both Inventory
    // rows must still be there.
    ASSERT_TRUE(dm().tblItem.locate(S("ItemID"), {S("NUT")}));
    boxes.answer(MessageResult::Yes);
    f->tbDeleteClick();
    EXPECT_EQ(boxes.texts(),
              (std::vector<QString>{S("Are you sure that you want to delete this item?"),
                                    MaintenanceMember::Item().RelatedText}));
    EXPECT_EQ(scalar("SELECT count(*) FROM Inventory WHERE ItemID = 'NUT'").toInt(), 2);
    EXPECT_EQ(dm().tblItem.recordCount(), 2);

    ASSERT_TRUE(dm().tblItem.locate(S("ItemID"), {S("BOLT")}));
    boxes.answer(MessageResult::Yes);
    f->tbDeleteClick();
    EXPECT_EQ(scalar("SELECT count(*) FROM Item WHERE ItemID = 'BOLT'").toInt(), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM PriceSchedule WHERE ItemID = 'BOLT'").toInt(), 0);
    // One event for two attempts: the refused delete of NUT left no trace in the log.
    EXPECT_EQ(events(), QList<int>{LogEvent::ItemDeleted});
}

TEST_F(MasterFormsTest, APictureIsTakenAsReadOrRefusedWithAMessage) {
    TfrmItemMtn* f = items();
    ASSERT_TRUE(dm().tblItem.locate(S("ItemID"), {S("NUT")}));
    f->tbEditClick();
    // The name says bitmap but the content is text, so a check of the extension alone would let it
    // through.
    const QString text = dir.file(S("notes.bmp"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no picture here");
    }
    QString chosen = text;
    // The lambda holds chosen by reference, so assigning a new path later changes what the next
    // double click picks.
    f->ChoosePictureFile = [&chosen] { return chosen; };
    f->imgPhotoDblClick();
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(boxes.last().text.endsWith(S("is not a picture that can be shown.")));
    EXPECT_FALSE(f->Card().PictureChanged);

    chosen = dir.file(S("nut.bmp"));
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(chosen, "BMP"));
    f->imgPhotoDblClick();
    ASSERT_TRUE(f->SaveRecord());
    QFile stored(chosen);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // Compares bytes, not pixels: the file must be stored as it was read, and encoding it anew
    // could break this.
    EXPECT_EQ(ReadItemPicture(dm().InvDatabase, S("NUT")), stored.readAll());
}

// ----- the unit module

TEST_F(MasterFormsTest, AUnitComesWithItsNativeConversionAndConversionsAreAddedAtOnce) {
    TfrmUomMtn* f = units();
    EXPECT_EQ(frm->lblHeaderCaption->text(), S("Unit Of Measurement"));
    f->tbNewClick();
    EXPECT_EQ(f->edUOMID->maxLength(), 10);
    f->edUOMID->setText(S("KG"));
    f->tbSaveCloseClick();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(f->ChosenUnit(), S("KG"));
    EXPECT_EQ(dm().tblConversion.recordCount(), 1);  // (KG, KG, 1)
    // The unit is not offered as a target for itself, which leaves PCS and BOX.
    EXPECT_EQ(f->cbConvertedUOM->findText(S("KG")), -1);
    EXPECT_EQ(f->cbConvertedUOM->count(), 2);

    // Keys that are no part of a number are dropped as they are typed.
    f->edFactor->setFocus();
    // The letter and the second point are dropped, and the first point becomes the locale's
    // decimal sign, so five keys leave 2.5.
    QTest::keyClicks(f->edFactor, S("2a.5."));
    EXPECT_EQ(f->edFactor->text(), S("2") + QLocale().decimalPoint() + S("5"));
    f->cbConvertedUOM->setCurrentIndex(f->cbConvertedUOM->findText(S("PCS")));
    f->btnAddClick();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(dm().tblConversion.recordCount(), 2);
    EXPECT_TRUE(f->edFactor->text().isEmpty());
    // Adding KG to PCS with 2.5 also writes the reverse pair, PCS to KG, with 1 / 2.5 = 0.4. The
    // log still gets a single ConversionAdded for the two.
    EXPECT_EQ(scalar("SELECT Factor FROM Conversion WHERE UOMID = 'PCS' AND ConvertedUOM = 'KG'")
                  .toDouble(),
              1 / 2.5);
    EXPECT_EQ(events(), (QList<int>{LogEvent::UnitAdded, LogEvent::ConversionAdded}));

    // The native conversion stays while the unit does.
    ASSERT_TRUE(dm().tblConversion.locate(S("ConvertedUOM"), {S("KG")}));
    f->btnDeleteClick();
    EXPECT_EQ(boxes.last().text, S("You are not allowed to delete the native conversion."));
    EXPECT_EQ(dm().tblConversion.recordCount(), 2);
}

TEST_F(MasterFormsTest, AUnitsNewIDIsRefusedWhileItemsUseIt) {
    TfrmUomMtn* f = units();
    // BOLT and NUT are both measured in PCS, so renaming it would leave them without their unit.
    ASSERT_TRUE(dm().tblUOM.locate(S("UOMID"), {S("PCS")}));
    f->tbEditClick();
    f->edUOMID->setText(S("EA"));
    EXPECT_FALSE(f->SaveRecord());
    EXPECT_EQ(boxes.last(), (ShownMessage{MessageKind::Error, db::relatedRecordsText(S("Item"))}));
    EXPECT_EQ(scalar("SELECT count(*) FROM UOM WHERE UOMID = 'PCS'").toInt(), 1);
    EXPECT_EQ(f->edUOMID->text(), S("EA"));  // the card keeps what was typed

    f->edUOMID->setText(S("K G"));
    EXPECT_FALSE(f->SaveRecord());
    EXPECT_EQ(boxes.last().text, S("This is not a valid UOM ID. Please enter a valid UOM ID."));
}

// ----- the quick item dialog

TEST_F(MasterFormsTest, TheQuickItemDialogAddsItemsOneAfterTheOther) {
    // A grid over the price schedule holds an edit of its own meanwhile.
    db::DataSet& grid = dm().dmMtn.quePriceSch;
    // The posted edit stays pending in the data set and is not yet in the file, so re-reading the
    // grid would lose it. That makes it a probe for what the dialog does to open grids.
    grid.open();
    grid.edit();
    grid.setValue(S("Price1"), QVariant::fromValue(money("3")));
    grid.post();
    ASSERT_TRUE(grid.hasPendingUpdates());
    QSignalSpy notices(&dm().DenseRowsNotice, &TDenseRowsNotice::DenseRowsChanged);

    TfrmQItem dialog(frm.get());
    EXPECT_EQ(dialog.windowTitle(), S("Item Quick Entry Form"));
    EXPECT_TRUE(dialog.btnAdd->isDefault());
    dialog.edItemID->setText(S("X1"));
    dialog.edItemDesc->setText(S("Washer"));
    dialog.cbUOM->setCurrentIndex(dialog.cbUOM->findText(S("PCS")));
    // The price follows from cost and margin as on the card: 4 x 1.5 = 6. Unlike the card, which
    // starts with Serialized checked, the dialog stores 0 for it.
    dialog.ceUCost->setValue(money("4"));
    dialog.ceProfitMargin->setValue(money("50"));
    dialog.btnAddClick();

    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(scalar("SELECT UPrice || '/' || Serialized || '/' || BarcodeType FROM Item WHERE "
                     "ItemID = 'X1'"),
              S("6.0/0/0"));
    EXPECT_EQ(scalar("SELECT count(*) FROM PriceSchedule WHERE ItemID = 'X1'").toInt(), 4);
    EXPECT_TRUE(dialog.edItemID->text().isEmpty());
    EXPECT_EQ(dialog.cbUOM->currentIndex(), -1);
    // One notice for the whole item, not one for each dense row written.
    EXPECT_EQ(notices.size(), 1);
    EXPECT_TRUE(grid.hasPendingUpdates());  // told, not re-read: the edit is still there

    // Differs from the stored X1 only in letter case and must still count as a duplicate.
    dialog.edItemID->setText(S("x1"));
    dialog.edItemDesc->setText(S("Again"));
    dialog.cbUOM->setCurrentIndex(0);
    dialog.btnAddClick();
    EXPECT_EQ(boxes.last(), (ShownMessage{MessageKind::Error, QuickItemDuplicateText}));
    EXPECT_EQ(dialog.edItemID->text(), S("x1"));  // kept for correction
    EXPECT_EQ(scalar("SELECT count(*) FROM Item").toInt(), 3);
    // Drops the edit that was held pending, so it is not left in the shared data set.
    grid.cancelBatch();
}

}  // namespace
