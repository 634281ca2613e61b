// The Bill Of Materials window, offscreen in the main window as the
// program makes it: a BOM typed, its materials picked and confirmed, saved,
// voided and erased, and what the window refuses and keeps.

#include "stock/bom_form.h"
#include "app/main_window.h"
#include "data/app_context.h"
#include "data/data_modules.h"
#include "data/document_numbering.h"
#include "data/query_texts.h"
#include "data/tdm.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/money_edit.h"
#include "stock/engine/assembly.h"
#include "stock/engine/stock_document_engine.h"
#include "stock/offset_page.h"
#include "tests/app/shell_fixture.h"
#include "tests/stock/forms/offset_picks.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <functional>

namespace {

using apptest::S;
using db::Currency;
using os::MessageKind;
using os::MessageResult;
using testsupport::money;
using testsupport::number;

// clerk may assemble but neither void nor erase; boss, an administrator,
// may do everything. Materials A (10 PC at 3.00) and B (5 PC at 4.50) at
// MAIN; KIT, counted in BOX and also in PC (twelve to the box), can be
// assembled and has a lot of its own; ItemID, named like the column, can
// be assembled too.
class BomFormTest : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        frm->Registry().Register<TfrmBOM>(112);
        path = companyFile("company.zqv",
                           {user("clerk", {S("BOM")}), user("boss", TUser::RightNames(), true)});
        db::Connection c;
        c.open(path);
        testsupport::CompanyBuilder(c)
            .unit(S("PC"))
            .unit(S("BOX"))
            .conversion(S("BOX"), S("PC"), 12)
            .location(S("MAIN"), true)
            .location(S("L2"))
            .item(S("A"), S("PC"))
            .item(S("B"), S("PC"))
            .item(S("KIT"), S("BOX"))
            .item(S("ItemID"), S("PC"));
        c.exec(S("UPDATE Item SET BOMContainer = 1 WHERE ItemID IN ('KIT', 'ItemID')"));
        c.exec(S("INSERT INTO Contact (Type, ID, Name) VALUES ('V', 'V1', 'V1')"));
        for (const auto& [item, uom, qty, cost] :
             {std::tuple{"A", "PC", 10.0, "3"}, std::tuple{"B", "PC", 5.0, "4.5"},
              std::tuple{"KIT", "BOX", 1.0, "20"}}) {
            stocktest::receiveLot(c, stocktest::line(item, "MAIN", qty, cost, uom));
        }
    }

    void logOn(const char* id) { openShown(path, id); }

    TfrmBOM* bom() {
        action("miBOM")->trigger();
        auto* form = frm->Switcher().FormAs<TfrmBOM>(112);
        EXPECT_NE(form, nullptr);
        return form;
    }

    // New, with the header of the worked example: `id`, KIT in BOX at
    // MAIN, labour 5 and other 1.
    TfrmBOM* newBom(const char* id = "KIT-1", const char* item = "KIT", const char* uom = "BOX") {
        TfrmBOM* form = bom();
        form->tbNew->trigger();
        fill(*form, id, item, uom);
        return form;
    }

    static void fill(TfrmBOM& form, const char* id, const char* item, const char* uom) {
        form.edBOMID->setText(S(id));
        EXPECT_TRUE(form.rxdblkItem->setKeyValue(S(item)));
        EXPECT_TRUE(form.rxdblkUOM->setKeyValue(S(uom)));
        EXPECT_TRUE(form.rxdblkLoc->setKeyValue(S("MAIN")));
        form.rxceLabourCost->setValue(money("5"));
        form.rxceOtherCost->setValue(money("1"));
    }

    // The materials of the worked example: 2 PC of A and 1 PC of B.
    void pickMaterials(TfrmBOM& form) {
        form.tbOffset->trigger();
        ASSERT_TRUE(form.OffsetShown());
        stocktest::pickLot(form, lotOf("A"), 2);
        stocktest::pickLot(form, lotOf("B"), 1);
        form.pgOffset->tbConfirm->trigger();
    }

    qint64 lotOf(const char* item) {
        return qint64(scalar(
            S("SELECT AutoKey FROM StockIn WHERE ItemID = '%1' ORDER BY AutoKey").arg(S(item))));
    }

    QStringList offeredItems(TfrmBOM& form) {
        QStringList items;
        form.pgOffset->Query().forEachRow(
            [&](const db::RowRef& row) { items << row.value(S("ItemID")).toString(); });
        items.sort();
        return items;
    }

    double scalar(const QString& sql) { return number(dm().InvDatabase, sql); }
    db::DataSet& buffer() { return dm().tblDocDetails; }

    QString path;
};

TEST_F(BomFormTest, TheWorkedExampleIsSavedVoidedAndErasedThroughTheWindow) {
    logOn("boss");
    TfrmBOM* form = newBom();
    EXPECT_EQ(form->pcDisplay->currentWidget(), form->tsMain);
    EXPECT_EQ(form->lblID->text(), S("Item : Item KIT"));
    EXPECT_EQ(frm->sbarPanel1->text(), S("OFFSET"));
    form->tbOffset->trigger();
    // The assembled item's own lot is never offered as a material.
    EXPECT_EQ(offeredItems(*form), (QStringList{S("A"), S("B")}));
    stocktest::pickLot(*form, lotOf("A"), 2);
    stocktest::pickLot(*form, lotOf("B"), 1);
    form->pgOffset->tbConfirm->trigger();
    EXPECT_EQ(form->pcDisplay->currentWidget(), form->tsDetails);
    ASSERT_EQ(buffer().recordCount(), 2);
    EXPECT_EQ(form->ceMaterialCost->value(), money("10.5"));
    EXPECT_EQ(form->ceTotalCost->value(), money("16.5"));
    // The total follows every cost typed.
    form->rxceOtherCost->setValue(money("2"));
    EXPECT_EQ(form->ceTotalCost->value(), money("17.5"));
    form->rxceOtherCost->setValue(money("1"));
    const QString remarks = S("first line\nsecond\nthird\nfourth\nfifth");
    form->mmRemarks->setPlainText(remarks);

    form->tbSaveClose->trigger();
    ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    EXPECT_EQ(dm().dmTran.tblBOM.asString(S("BOMID")), S("KIT-1"));
    EXPECT_EQ(form->edBOMID->text(), S("KIT-1"));
    EXPECT_FALSE(form->edBOMID->isEnabled());
    // The saved remarks can be scrolled and copied, not changed.
    EXPECT_EQ(form->mmRemarks->toPlainText(), remarks);
    EXPECT_TRUE(form->mmRemarks->isEnabled());
    EXPECT_TRUE(form->mmRemarks->isReadOnly());
    EXPECT_EQ(form->dxdbgDetail->recordCount(), 2);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM BOM WHERE MaterialCost = 10.5 AND TotalCost = 16.5 "
                       "AND IssDocNo = 1 AND RecDocNo = 4")),
              1);
    EXPECT_EQ(scalar(S("SELECT NetTotal FROM Issue WHERE DocNo = 1")), 16.5);
    EXPECT_EQ(scalar(S("SELECT ShpCost FROM Receive WHERE DocNo = 4")), 6);
    EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE ItemID = 'A'")), 8);
    EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE ItemID = 'B'")), 4);
    EXPECT_EQ(scalar(S("SELECT OnHand FROM Inventory WHERE ItemID = 'KIT' AND LocID = 'MAIN'")), 2);
    EXPECT_EQ(scalar(S("SELECT New_Cost FROM StockIn WHERE ItemID = 'KIT' AND DocNo = 4")), 16.5);

    // The print-out holds this BOM and its materials.
    form->PrepareReport();
    ASSERT_EQ(dm().dmReport.queBOM.recordCount(), 1);
    EXPECT_EQ(dm().dmReport.queBOMDetail.recordCount(), 2);

    boxes.answer(MessageResult::Yes);
    form->tbDelete1->trigger();
    EXPECT_EQ(scalar(S("SELECT Voided FROM BOM")), 1);
    EXPECT_TRUE(form->lblDocVoided->isVisible());
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Issue")), 0);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Receive WHERE DocNo = 4")), 0);
    EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE ItemID = 'A'")), 10);
    EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE ItemID = 'B'")), 5);
    EXPECT_EQ(scalar(S("SELECT OnHand FROM Inventory WHERE ItemID = 'KIT' AND LocID = 'MAIN'")), 1);

    boxes.answer(MessageResult::Yes);
    form->tbDelete1->trigger();
    EXPECT_EQ(scalar(S("SELECT count(*) FROM BOM")), 0);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM BOMDetail")), 0);
    EXPECT_EQ(frm->RecordMode, rmList);

    form->tbNew->trigger();
    EXPECT_TRUE(form->mmRemarks->toPlainText().isEmpty());
    EXPECT_FALSE(form->mmRemarks->isReadOnly());
}

// Each empty field is refused for itself, in the order of the window,
// before the lines are looked at; the control it is about gets the focus.
TEST_F(BomFormTest, AnIncompleteHeaderIsRefusedFieldByFieldInTheWindowsOrder) {
    logOn("clerk");
    TfrmBOM* form = bom();
    form->tbNew->trigger();
    form->tbOffset->trigger();
    EXPECT_EQ(boxes.last().text, S("Please select an item to be assembled first."));
    EXPECT_FALSE(form->OffsetShown());
    EXPECT_TRUE(form->rxdblkItem->hasFocus());
    // Only items that can be assembled are offered.
    EXPECT_FALSE(form->rxdblkItem->setKeyValue(S("A")));

    struct Step {
        std::function<void()> fill;
        const char* refusal;
        QWidget* focus;
    };
    const Step steps[] = {
        {[] {}, "Please enter a unique BOM ID.", form->edBOMID},
        {[&] { form->edBOMID->setText(S("  KIT-1 ")); },
         "Please select a proper location where the assembled item is to be deposited.",
         form->rxdblkLoc},
        {[&] { form->rxdblkLoc->setKeyValue(S("MAIN")); }, "Please select an item to be assembled.",
         form->rxdblkItem},
        {[&] { form->rxdblkItem->setKeyValue(S("KIT")); },
         "Please select a proper unit for the item to be assembled.", form->rxdblkUOM},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.refusal);
        s.fill();
        form->pcDisplay->setCurrentWidget(form->tsDetails);
        form->tbSaveClose->trigger();
        EXPECT_EQ(boxes.last().text, S(s.refusal));
        EXPECT_EQ(form->pcDisplay->currentWidget(), form->tsMain);
        EXPECT_TRUE(s.focus->hasFocus());
    }
    ASSERT_TRUE(form->rxdblkUOM->setKeyValue(S("PC")));
    form->tbSaveClose->trigger();
    EXPECT_EQ(boxes.last().text, S("There is no bill of materials details yet."));
    EXPECT_TRUE(form->OffsetShown());
    EXPECT_EQ(scalar(S("SELECT count(*) FROM BOM")), 0);
    EXPECT_EQ(frm->RecordMode, rmNew);
}

// A BOM ID already used (whatever its letter case) keeps everything typed
// and picked; another ID saves the same lines. The ID is text typed by the
// user: one named like the key column finds only itself.
TEST_F(BomFormTest, ADuplicateIdKeepsTheLinesAndTheTextKeyFindsOnlyItsBom) {
    logOn("clerk");
    TfrmBOM* form = newBom();
    pickMaterials(*form);
    form->tbSaveNew->trigger();
    ASSERT_EQ(frm->RecordMode, rmNew) << boxes.last().text.toStdString();
    EXPECT_TRUE(form->edBOMID->text().isEmpty());
    EXPECT_TRUE(buffer().isEmpty());

    fill(*form, "kit-1", "KIT", "PC");
    pickMaterials(*form);
    form->tbSaveClose->trigger();
    EXPECT_EQ(boxes.last().text, stock::DuplicateBomText());
    EXPECT_EQ(frm->RecordMode, rmNew);
    EXPECT_EQ(buffer().recordCount(), 2);
    EXPECT_EQ(form->pcDisplay->currentWidget(), form->tsMain);
    EXPECT_TRUE(form->edBOMID->hasFocus());
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Issue")), 1);
    EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE ItemID = 'A'")), 8);

    form->edBOMID->setText(S("BOMID"));
    form->tbSaveClose->trigger();
    ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    EXPECT_EQ(dm().dmTran.tblBOM.asString(S("BOMID")), S("BOMID"));
    EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE ItemID = 'A'")), 6);
    // One PC is a twelfth of the base unit.
    EXPECT_NEAR(scalar(S("SELECT OnHand FROM Inventory WHERE ItemID = 'KIT' AND LocID = 'MAIN'")),
                2 + 1.0 / 12, 1e-9);
    form->PrepareReport();
    ASSERT_EQ(dm().dmReport.queBOM.recordCount(), 1);
    EXPECT_EQ(dm().dmReport.queBOM.asString(S("BOMID")), S("BOMID"));

    // Moving through the list by the text key shows each BOM in turn.
    form->miFirstClick();
    EXPECT_EQ(form->edBOMID->text(), S("BOMID"));
    form->tbDownClick();
    EXPECT_EQ(form->edBOMID->text(), S("KIT-1"));
    EXPECT_EQ(form->rxdblkUOM->keyValue().toString(), S("BOX"));
    EXPECT_EQ(form->dxdbgDetail->recordCount(), 2);

    // An item no longer offered for assembly still shows on its BOMs.
    dm().InvDatabase.exec(S("UPDATE Item SET Discontinue = 1 WHERE ItemID = 'KIT'"));
    dm().dmLookup.queItem.requery();
    form->miFirstClick();
    form->tbDownClick();
    EXPECT_FALSE(form->rxdblkItem->keyValue().isValid());
    EXPECT_EQ(form->rxdblkItem->currentText(), S("KIT"));
    EXPECT_EQ(form->rxdblkUOM->currentText(), S("BOX"));
    EXPECT_EQ(form->lblID->text(), S("Item : Item KIT"));
}

TEST_F(BomFormTest, AnotherItemDropsTheMaterialsAndTheUnit) {
    logOn("clerk");
    TfrmBOM* form = newBom();
    pickMaterials(*form);
    ASSERT_EQ(buffer().recordCount(), 2);
    ASSERT_TRUE(form->rxdblkItem->setKeyValue(S("ItemID")));
    EXPECT_EQ(boxes.last().text, S("The offset items have been cleared from the details grid. "
                                   "Please perform the offset again."));
    EXPECT_TRUE(buffer().isEmpty());
    EXPECT_FALSE(form->rxdblkUOM->keyValue().isValid());
    EXPECT_EQ(form->ceMaterialCost->value(), Currency());
    EXPECT_EQ(form->ceTotalCost->value(), money("6"));
    EXPECT_EQ(form->lblID->text(), S("Item : Item ItemID"));
    // The page is read again for the new item: KIT's lot is a material of
    // the item called ItemID, whose name selects nothing by itself.
    form->tbOffset->trigger();
    EXPECT_EQ(offeredItems(*form), (QStringList{S("A"), S("B"), S("KIT")}));
}

// What the user types into the expiry date box of the assembled unit is
// what the BOM keeps: a box that takes a date by the keys never lets it go
// unsaid because its tick box was left alone.
TEST_F(BomFormTest, AnExpiryDateTypedIsKeptByTheSave) {
    logOn("clerk");
    TfrmBOM* form = newBom();
    pickMaterials(*form);
    form->pcDisplay->setCurrentWidget(form->tsMain);
    QCoreApplication::processEvents();
    const QDate expires(2027, 12, 31);
    const bool typable = form->dtpExpDate->isEnabled();
    form->edSerial->setFocus();
    QTest::keyClick(form->edSerial, Qt::Key_Tab);  // on to the tick box
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget() == form->dtpExpDate, typable);
    if (typable) {
        QTest::keyClicks(form->dtpExpDate, QLocale().toString(expires, QLocale::ShortFormat));
        QTest::keyClick(form->dtpExpDate, Qt::Key_Tab);
        EXPECT_EQ(form->dtpExpDate->date(), expires);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    if (typable) {
        // The date typed was taken and shown: the save keeps it.
        EXPECT_EQ(dm().dmTran.tblBOM.asDate(S("ExpDate")), expires);
        EXPECT_EQ(scalar(S("SELECT count(*) FROM BOM WHERE ExpDate IS NOT NULL")), 1);
    }
}

// Leaving the window asks about a BOM half entered; No drops it and gives
// the item list back to the windows that list every item.
TEST_F(BomFormTest, LeavingTheWindowMidwayAsksAndNoDropsTheNewBom) {
    logOn("boss");
    fake({7});
    TfrmBOM* form = newBom();
    pickMaterials(*form);
    const std::size_t shown = boxes.shown().size();
    boxes.answer(MessageResult::No);
    action("miIssue")->trigger();
    ASSERT_EQ(boxes.shown().size(), shown + 1);
    EXPECT_EQ(boxes.last().text, S("Do you want to save the changes?"));
    EXPECT_EQ(frm->Switcher().GetActiveModule(), 7);
    EXPECT_TRUE(frm->sbarPanel1->text().isEmpty());
    EXPECT_EQ(dm().dmLookup.queItem.sql(), querytext::lookupItems());

    // The form went with the module: the window comes back new.
    form = bom();
    ASSERT_NE(form, nullptr);
    form->tbNew->trigger();
    EXPECT_TRUE(buffer().isEmpty());
    EXPECT_FALSE(form->rxdblkItem->keyValue().isValid());
    EXPECT_FALSE(form->rxdblkItem->setKeyValue(S("A")));
    EXPECT_TRUE(form->rxdblkItem->setKeyValue(S("KIT")));
    form->tbOffset->trigger();
    EXPECT_EQ(offeredItems(*form), (QStringList{S("A"), S("B")}));
    EXPECT_EQ(scalar(S("SELECT count(*) FROM BOM")), 0);
}

// Two workstations assemble from one lot: the second save finds the lot
// changed, keeps its lines and offers the lots again within what is left.
TEST_F(BomFormTest, AMaterialLotChangedElsewhereKeepsTheLinesAndPicksAgain) {
    logOn("clerk");
    TfrmBOM* form = newBom();
    form->tbOffset->trigger();
    stocktest::pickLot(*form, lotOf("A"), 4);
    form->pgOffset->tbConfirm->trigger();
    stocktest::changeElsewhere(path, S("UPDATE StockIn SET Balance = 3 WHERE ItemID = 'A'"));
    form->tbSaveClose->trigger();
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(stocktest::isStaleLotText(boxes.last().text)) << boxes.last().text.toStdString();
    EXPECT_EQ(frm->RecordMode, rmNew);
    EXPECT_EQ(buffer().recordCount(), 1);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM BOM")), 0);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Issue")), 0);
    ASSERT_TRUE(form->OffsetShown());
    ASSERT_TRUE(form->pgOffset->Query().locate(S("AutoKey"), {lotOf("A")}));
    EXPECT_DOUBLE_EQ(form->pgOffset->Query().asDouble(S("Proposed")), 3);

    form->pgOffset->tbConfirm->trigger();
    EXPECT_EQ(form->ceMaterialCost->value(), money("9"));
    form->tbSaveClose->trigger();
    ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE ItemID = 'A'")), 0);
    EXPECT_EQ(scalar(S("SELECT TotalCost FROM BOM")), 15);
}

// A refused void says why and leaves the BOM live.
TEST_F(BomFormTest, AVoidAfterTheAssembledUnitWasIssuedIsRefusedAndChangesNothing) {
    logOn("boss");
    TfrmBOM* form = newBom();
    pickMaterials(*form);
    form->tbSaveClose->trigger();
    ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    // Another workstation issues half of the assembled box.
    stocktest::changeElsewhere(
        path, S("UPDATE StockIn SET Balance = 0.5 WHERE ItemID = 'KIT' AND DocNo = 4"));
    boxes.answer(MessageResult::Yes);
    form->tbDelete1->trigger();
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(boxes.last().text,
              S("Some items in this transaction have been issued out. You can only void this "
                "transaction if those associated issues are deleted first."));
    EXPECT_EQ(scalar(S("SELECT Voided FROM BOM")), 0);
    EXPECT_FALSE(form->lblDocVoided->isVisible());
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Issue")), 1);
    EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE ItemID = 'A'")), 8);
}

// A save while another workstation holds the file (its header checks read
// it first) says why and keeps the header and the materials; the next save
// goes through.
TEST_F(BomFormTest, ASaveWhileTheFileIsHeldElsewhereSaysWhyAndKeepsEverything) {
    logOn("clerk");
    TfrmBOM* form = newBom();
    pickMaterials(*form);
    stocktest::saveWhileHeldElsewhere(*form, path, boxes);
    EXPECT_EQ(frm->RecordMode, rmNew);
    EXPECT_EQ(form->edBOMID->text(), S("KIT-1"));
    EXPECT_EQ(buffer().recordCount(), 2);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM BOM")), 0);

    form->tbSaveClose->trigger();
    ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    EXPECT_EQ(scalar(S("SELECT TotalCost FROM BOM")), 16.5);
}

}  // namespace

// Materials picked for one item and not yet confirmed are no materials of
// another: the item typed anew in the header, the page shows the new
// item's materials, none picked, and never the new item's own lot.
// The lots are shown by location; the page opens with its cursor on the
// first lot shown, where the user starts typing, whatever the order the
// lots were read in (B at L2 came first, the last at WEST, shown last).
TEST_F(BomFormTest, ThePickPageStartsOnTheFirstLotShown) {
    {
        db::Connection c;
        c.open(path);
        testsupport::CompanyBuilder(c).location(S("WEST"));
        stocktest::receiveLot(c, stocktest::line("B", "L2", 3, "4.5", "PC"));
        stocktest::receiveLot(c, stocktest::line("A", "WEST", 2, "3", "PC"));
    }
    logOn("clerk");
    TfrmBOM* form = newBom();
    form->tbOffset->trigger();
    ASSERT_TRUE(form->OffsetShown());
    grid::DataGrid* grid = form->pgOffset->dxdbgOffset;
    const std::vector<int> shown = grid->proxy()->recordsInOrder();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(grid->currentSourceRow(), grid->proxy()->sourceIndexOfRecord(shown[0], 0).row());
    EXPECT_EQ(form->pgOffset->Query().asString(S("LocID")), S("L2"));
    QTest::keyClick(grid->view(), Qt::Key_Down);
    EXPECT_EQ(grid->currentSourceRow(), grid->proxy()->sourceIndexOfRecord(shown[1], 0).row());
}

TEST_F(BomFormTest, AnotherItemDropsMaterialsPickedButNotConfirmed) {
    logOn("clerk");
    TfrmBOM* form = newBom("K-2", "ItemID", "PC");
    form->pcDisplay->setCurrentWidget(form->tsDetails);
    form->dxdbgDetail->view()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(form->OffsetShown());
    db::DataSet& query = form->pgOffset->Query();
    stocktest::pickLot(*form, lotOf("KIT"), 1, "BOX");
    ASSERT_TRUE(query.locate(S("AutoKey"), {lotOf("KIT")}));
    ASSERT_DOUBLE_EQ(query.asDouble(S("Proposed")), 1);

    // Back on the header, KIT typed over the item and Tab.
    form->pcDisplay->setCurrentIndex(0);
    form->rxdblkItem->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), S("KIT"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(form->rxdblkItem->keyValue().toString(), S("KIT"));

    form->pcDisplay->setCurrentWidget(form->tsDetails);
    form->dxdbgDetail->view()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(form->OffsetShown());
    EXPECT_EQ(offeredItems(*form), (QStringList{S("A"), S("B")}))
        << "KIT's own lot is offered as a material of KIT";
    if (query.locate(S("AutoKey"), {lotOf("KIT")})) {
        EXPECT_DOUBLE_EQ(query.asDouble(S("Proposed")), 0)
            << "the pick made for the item ItemID is still there";
    }
}

// A header text that names no item, left on the Main tab while the user
// went on to the materials, is refused at Save where it stands: the Main
// tab comes to the front with the caret in that box, as every other
// refusal of the header does.
TEST_F(BomFormTest, AnItemTextThatNamesNothingIsShownWhereItStandsAtSave) {
    logOn("clerk");
    TfrmBOM* form = bom();
    form->tbNew->trigger();
    form->pcDisplay->setCurrentIndex(0);
    form->rxdblkItem->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), S("ZZ"));
    form->pcDisplay->setCurrentWidget(form->tsDetails);
    form->dxdbgDetail->view()->setFocus();
    boxes.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_TRUE(boxes.last().text.contains(S("ZZ"))) << boxes.last().text.toStdString();
    EXPECT_EQ(form->pcDisplay->currentWidget(), form->tsMain)
        << "the refused text stays on a tab not shown";
    EXPECT_TRUE(form->rxdblkItem->hasFocus());
    EXPECT_EQ(scalar(S("SELECT count(*) FROM BOM")), 0);
}

// A saved BOM whose item is no longer offered shows the item and its unit
// as texts; New starts from empty boxes, and Tab runs through the new
// header without a box refusing a text the user never typed.
TEST_F(BomFormTest, NewAfterABomOfAnItemNoLongerOfferedStartsFromEmptyBoxes) {
    logOn("boss");
    TfrmBOM* form = newBom();
    pickMaterials(*form);
    form->tbSaveClose->trigger();
    ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    dm().InvDatabase.exec(S("UPDATE Item SET Discontinue = 1 WHERE ItemID = 'KIT'"));
    dm().dmLookup.queItem.requery();
    form->miFirstClick();
    ASSERT_EQ(form->rxdblkItem->currentText(), S("KIT"));
    ASSERT_EQ(form->rxdblkUOM->currentText(), S("BOX"));

    form->tbNew->trigger();
    EXPECT_EQ(form->rxdblkItem->currentText(), QString());
    EXPECT_EQ(form->rxdblkUOM->currentText(), QString()) << "the saved BOM's unit is left";
    EXPECT_EQ(form->rxdblkLoc->currentText(), QString());
    form->pcDisplay->setCurrentIndex(0);
    for (widgets::LookupCombo* box : {form->rxdblkItem, form->rxdblkUOM, form->rxdblkLoc}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(box->hasFocus()) << "Tab is held by a text the program left";
    }
}
