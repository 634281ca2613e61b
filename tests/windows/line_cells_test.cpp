// The cells of a document's lines as fast typists meet them: what is typed
// into a cell is taken as typed or stays there to be put right, whatever
// key, click or command comes next, in every kind whose lines are typed.

#include "data/app_context.h"
#include "data/pick_lists.h"
#include "platform/db/sql_value.h"
#include "platform/grid/lookup_edit.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/tab_cycle.h"
#include "tests/stock/forms/offset_picks.h"
#include "tests/windows/document_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// A text typed into a line's cell and what the line stores of it.
struct TypedCell {
    const char* column;
    const char* typed;
    const char* field;
    const char* stored;
};

class LineCellsTest : public TypedKindTest {
  protected:
    // The line cell being typed in, if any.
    QLineEdit* editor() const { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }
    // Puts the cursor on a line's cell, the grid focused, as a click would.
    void goTo(int row, const char* column) {
        form->dxdbgDetail->setCurrentSourceRow(row);
        form->dxdbgDetail->setCurrentColumn(S(column));
        view()->setFocus();
        QCoreApplication::processEvents();
    }
    bool hasColumn(const char* column) const {
        const auto& order = GetParam().tabOrder;
        return std::any_of(order.begin(), order.end(),
                           [column](const char* c) { return S(c) == S(column); });
    }
    // Two lines typed: A1, quantity 1, and B2, quantity 2.
    void twoLines() {
        chooseParty(GetParam());
        view()->setFocus();
        typeLine("A1", "1");
        press(Qt::Key_Down);
        typeLine("B2", "2");
    }
    // The cell the kind types its unit price into.
    const char* priceColumn() const {
        return hasColumn("UnitCost") ? "UnitCost" : hasColumn("UPrice") ? "UPrice" : nullptr;
    }
    // A line typed (the document's lists read), then the items N8
    // ("Hinge, brass") and N9 and the location L7 added on another
    // workstation, and B2 described "Gate latch" there (saved with the
    // time of the change, as the item window saves it).
    void addedElsewhereAfterALine() {
        chooseParty(GetParam());
        view()->setFocus();
        typeLine("A1", "1");
        ASSERT_TRUE(form->dxdbgDetail->lookupsReady());
        db::Connection other;
        other.open(path);
        testsupport::CompanyBuilder(other).item(S("N8"), S("PC")).item(S("N9"), S("BOX"));
        other.exec(S("UPDATE Item SET ItemDesc = 'Hinge, brass' WHERE ItemID = 'N8'"));
        testsupport::CompanyBuilder(other).location(S("L7"));
        other.exec(S("UPDATE Item SET ItemDesc = 'Gate latch', ModifiedAt = ? WHERE ItemID = 'B2'"),
                   {db::dateTimeToSql(QDateTime::currentDateTime())});
    }
    // The look-up cell open in the grid, its list open or not.
    grid::LookupEdit* lookupCell() const {
        for (auto* open : view()->findChildren<grid::LookupEdit*>()) {
            if (open->isVisible()) {
                return open;
            }
        }
        return nullptr;
    }
    // A box of the document outside the lines that takes typing.
    QLineEdit* headerBox() const {
        for (QLineEdit* edit : form->pgDetails->findChildren<QLineEdit*>()) {
            if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly() &&
                !view()->isAncestorOf(edit) && (edit->focusPolicy() & Qt::ClickFocus)) {
                return edit;
            }
        }
        return nullptr;
    }
};

// Home and End stay on the line, going to its first and last cell as in a
// spreadsheet; Ctrl+Home and Ctrl+End go to the first and the last line.
// Typing after Home goes into the line the user is on, never over another.
TEST_P(LineCellsTest, HomeAndEndStayOnTheLine) {
    chooseParty(GetParam());
    view()->setFocus();
    typeLine("A1", "5");
    press(Qt::Key_Down);
    ASSERT_EQ(buffer().recordCount(), 2);
    ASSERT_EQ(line(), 1);

    press(Qt::Key_End);
    EXPECT_EQ(line(), 1);
    EXPECT_NE(column(), S("ProductID"));
    press(Qt::Key_Home);
    EXPECT_EQ(line(), 1);
    EXPECT_EQ(column(), S("ProductID"));
    type("B2");
    press(Qt::Key_Tab);
    ASSERT_EQ(buffer().recordCount(), 2);
    EXPECT_EQ(bufferValue(0, "ItemID").toString(), S("A1"));
    EXPECT_EQ(bufferValue(0, "Qty").toDouble(), 5);
    EXPECT_EQ(bufferValue(1, "ItemID").toString(), S("B2"));

    press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(line(), 0);
    EXPECT_EQ(column(), S("ProductID"));
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(line(), 1);
    EXPECT_NE(column(), S("ProductID"));

    // Both lines are saved, each as typed.
    form->tbSaveClose->trigger();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    ASSERT_EQ(form->dxdbgDetail->recordCount(), 2);
    EXPECT_EQ(form->dxdbgDetail->cellText(0, S("ProductID")), S("A1"));
    EXPECT_EQ(form->dxdbgDetail->cellText(1, S("ProductID")), S("B2"));
}

// Every way of saving settles the cell being typed in first: a text that
// names no item stops the save with the cell's own words, the cursor in
// that cell and the text there to be put right, nothing written; a click
// elsewhere keeps the text in its cell, told, as Tab does.
TEST_P(LineCellsTest, EveryWayOfSavingSettlesTheCellFirst) {
    chooseParty(GetParam());
    view()->setFocus();
    typeLine("A1", "5");
    const int listed = form->dxdbgList->recordCount();

    struct Way {
        const char* name;
        std::function<void()> save;
    };
    const Way ways[] = {
        {"Save", [this] { form->tbSaveClose->trigger(); }},
        {"Alt+S", [] { press(Qt::Key_S, Qt::AltModifier); }},
        {"Save & New", [this] { form->tbSaveNew->trigger(); }},
        {"Yes to leaving by List",
         [this] {
             boxes.answer(MessageResult::Yes);
             form->tbCloseFile->trigger();
         }},
    };
    struct Typed {
        const char* where;
        int line;
        const char* text;
    };
    const Typed texts[] = {{"a new line", 1, "XYZ"}, {"over the item of a line", 0, "A1X"}};
    for (const Typed& typed : texts) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(typed.where) + ", " + way.name);
            goTo(0, "ProductID");
            if (typed.line == 1) {
                press(Qt::Key_Down);
                ASSERT_EQ(line(), 1);
            }
            type(typed.text);
            boxes.clear();
            way.save();
            const QString refusal = S("There is no item with the ID \"%1\".").arg(S(typed.text));
            EXPECT_EQ(boxes.last().text, refusal);
            EXPECT_EQ(frm->RecordMode, rmNew);
            EXPECT_TRUE(form->DetailsShown());
            EXPECT_EQ(form->dxdbgList->recordCount(), listed);
            ASSERT_NE(editor(), nullptr);
            EXPECT_EQ(editor()->text(), S(typed.text));
            EXPECT_EQ(editor()->selectedText(), S(typed.text));
            EXPECT_EQ(line(), typed.line);
            EXPECT_EQ(column(), S("ProductID"));
            EXPECT_EQ(bufferValue(0, "ItemID").toString(), S("A1"));
            EXPECT_EQ(bufferValue(0, "Qty").toDouble(), 5);
            press(Qt::Key_Escape);
        }
    }

    // A click on another line, or on a box of the document, leaves the
    // text in its cell, told; the save then stops at it.
    goTo(0, "ProductID");
    press(Qt::Key_Down);
    type("XYZ");
    const QString refusal = S("There is no item with the ID \"XYZ\".");
    view()->scrollToTop();
    QCoreApplication::processEvents();
    const QRect first =
        view()->visualRect(view()->model()->index(0, view()->currentIndex().column()));
    ASSERT_TRUE(first.isValid());
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, first.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(line(), 1);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), S("XYZ"));
    EXPECT_EQ(frm->StatusPanelText(0), refusal);

    QLineEdit* box = headerBox();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->dxdbgDetail->isEditing());
    grid::LookupEdit* cell = nullptr;
    for (auto* open : view()->findChildren<grid::LookupEdit*>()) {
        cell = open->isVisible() ? open : cell;
    }
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(), S("XYZ"));
    boxes.clear();
    form->tbSaveClose->trigger();
    EXPECT_EQ(boxes.last().text, refusal);
    EXPECT_EQ(QApplication::focusWidget(), cell);
    EXPECT_EQ(form->dxdbgList->recordCount(), listed);

    // Put right, the line is taken and the document saved.
    type("B2");
    press(Qt::Key_Tab);
    boxes.clear();
    form->tbSaveClose->trigger();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(form->dxdbgList->recordCount(), listed + 1);
    ASSERT_EQ(form->dxdbgDetail->recordCount(), 2);
    EXPECT_EQ(form->dxdbgDetail->cellText(1, S("ProductID")), S("B2"));
    // The keyboard stays with the document.
    EXPECT_TRUE(form->pgDetails->isAncestorOf(QApplication::focusWidget()));
}

// What the status bar says of a text that names nothing goes once the
// text is put right and taken, dropped with Escape, or the document saved.
TEST_P(LineCellsTest, TheWordAboutARefusedTextGoesWithIt) {
    chooseParty(GetParam());
    view()->setFocus();
    typeLine("A1", "2");
    struct Cell {
        const char* column;
        const char* wrong;
        const char* refusal;
        const char* right;
    };
    const Cell cells[] = {
        {"ProductID", "XYZ", "There is no item with the ID \"XYZ\".", "B2"},
        {"ProductUOM", "4.20", "\"4.20\" is not a unit of this item.", "PC"},
        {"ProductLocation", "L9", "There is no location with the ID \"L9\".", "L2"},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.column);
        for (const char* how : {"put right", "Escape", "Save"}) {
            SCOPED_TRACE(how);
            goTo(0, c.column);
            type(c.wrong);
            press(Qt::Key_Tab);
            ASSERT_EQ(frm->StatusPanelText(0), S(c.refusal));
            if (S(how) == S("put right")) {
                type(c.right);
                press(Qt::Key_Tab);
                EXPECT_FALSE(form->dxdbgDetail->isEditing());
            } else if (S(how) == S("Escape")) {
                press(Qt::Key_Escape);
            } else {
                type(c.right);
                form->tbSaveNew->trigger();
                EXPECT_EQ(frm->RecordMode, rmNew);
                chooseParty(GetParam());
                view()->setFocus();
                typeLine("A1", "2");
            }
            EXPECT_NE(frm->StatusPanelText(0), S(c.refusal));
        }
    }
}

// Past the last box of the document Tab comes back into the document, and
// never reaches the side bar, where the next keys would be lost.
TEST_P(LineCellsTest, TabGoesRoundTheDocument) {
    chooseParty(GetParam());
    QWidget* last = widgets::TabCycle::TabStop(form->pgDetails, false);
    ASSERT_NE(last, nullptr);
    last->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), widgets::TabCycle::TabStop(form->pgDetails));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), last);
}

// A text that names nothing stays in its cell whatever key the user leaves
// it by: the page keys and Ctrl+Home / Ctrl+End move the cursor as the
// arrows do, and like the arrows they must leave the text where it is,
// told, the line as it was.
TEST_P(LineCellsTest, PagingOrJumpingKeepsARefusedText) {
    twoLines();
    ASSERT_EQ(buffer().recordCount(), 2);

    struct Cell {
        const char* column;
        const char* wrong;
        const char* told;  // how the status bar's word begins
    };
    const Cell cells[] = {
        {"ProductID", "XYZ", "There is no item with the ID \"XYZ\"."},
        {"ExpDate", "15", "\"15\" is not a date."},
        {"Qty", "abc", "\"abc\" is not a number."},
    };
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int from;  // the line the key would leave
    };
    const Key keys[] = {
        {Qt::Key_PageUp, Qt::NoModifier, 1},
        {Qt::Key_PageDown, Qt::NoModifier, 0},
        {Qt::Key_Home, Qt::ControlModifier, 1},
        {Qt::Key_End, Qt::ControlModifier, 0},
    };
    for (const Cell& cell : cells) {
        for (const Key& k : keys) {
            SCOPED_TRACE(std::string(cell.column) + " key " + std::to_string(k.key) + " mods " +
                         std::to_string(int(k.mods)));
            goTo(k.from, cell.column);
            type(cell.wrong);
            ASSERT_NE(editor(), nullptr);
            press(k.key, k.mods);
            EXPECT_TRUE(form->dxdbgDetail->isEditing());
            EXPECT_NE(editor(), nullptr);
            EXPECT_EQ(editor() != nullptr ? editor()->text() : QString(), S(cell.wrong));
            EXPECT_EQ(line(), k.from);
            EXPECT_EQ(column(), S(cell.column));
            EXPECT_TRUE(frm->StatusPanelText(0).startsWith(S(cell.told)))
                << frm->StatusPanelText(0).toStdString();
            EXPECT_EQ(bufferValue(0, "ItemID").toString(), S("A1"));
            EXPECT_EQ(bufferValue(1, "ItemID").toString(), S("B2"));
            EXPECT_EQ(bufferValue(0, "Qty").toDouble(), 1);
            EXPECT_EQ(bufferValue(1, "Qty").toDouble(), 2);
            if (form->dxdbgDetail->isEditing()) {
                press(Qt::Key_Escape);
            }
        }
    }
}

// Opening the item or description cell of a line only to look at it (F2,
// a double click) and leaving it as it was changes nothing on the line: the
// notes, unit price and unit the user typed stay.
TEST_P(LineCellsTest, ALookUpCellOpenedAndLeftUnchangedKeepsTheLine) {
    chooseParty(GetParam());
    view()->setFocus();
    typeLine("C3", "5");
    goTo(0, "Notes");
    type("urgent");
    press(Qt::Key_Tab);
    ASSERT_EQ(bufferValue(0, "Notes").toString(), S("urgent"));
    goTo(0, "ProductUOM");
    type("PC");
    press(Qt::Key_Tab);
    ASSERT_EQ(bufferValue(0, "UOM").toString(), S("PC"));
    const char* price = priceColumn();
    if (price != nullptr) {
        goTo(0, price);
        type("3.75");
        press(Qt::Key_Tab);
        ASSERT_EQ(bufferValue(0, "UPrice").value<db::Currency>(), money("3.75"));
    }

    for (const char* cell : {"ProductID", "ProductDesc"}) {
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
            SCOPED_TRACE(std::string(cell) + " " + std::to_string(key));
            goTo(0, cell);
            press(Qt::Key_F2);
            ASSERT_NE(editor(), nullptr);
            press(key);
            EXPECT_FALSE(form->dxdbgDetail->isEditing());
            EXPECT_EQ(bufferValue(0, "ItemID").toString(), S("C3"));
            EXPECT_EQ(bufferValue(0, "Notes").toString(), S("urgent"));
            EXPECT_EQ(bufferValue(0, "UOM").toString(), S("PC"));
            EXPECT_EQ(bufferValue(0, "Qty").toDouble(), 5);
            if (price != nullptr) {
                EXPECT_EQ(bufferValue(0, "UPrice").value<db::Currency>(), money("3.75"))
                    << bufferValue(0, "UPrice").value<db::Currency>().toString().toStdString();
            }
        }
    }
}

// The typed kinds with a lots page (Offset): the trade documents.
class OffsetCellTest : public LineCellsTest {};

std::vector<DocumentKind> typedKindsWithLots() {
    std::vector<DocumentKind> kinds;
    for (const DocumentKind& k : typedKinds()) {
        if (k.tabOrder != kStockTyped) {
            kinds.push_back(k);
        }
    }
    return kinds;
}

// Offset, pressed with a text in a line cell that names no item, leaves
// the text where it is, told, as a save does: the lots page neither hides
// it nor drops it when its picks are confirmed.
TEST_P(OffsetCellTest, OffsetKeepsARefusedTextInItsCell) {
    ASSERT_TRUE(form->tbOffset != nullptr && form->tbOffset->isVisible());
    chooseParty(GetParam());
    view()->setFocus();
    typeLine("A1", "1");
    press(Qt::Key_Down);
    type("XYZ");
    form->tbOffset->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view()->isVisible());
    EXPECT_TRUE(form->dxdbgDetail->isEditing());
    EXPECT_NE(editor(), nullptr);
    EXPECT_EQ(editor() != nullptr ? editor()->text() : QString(), S("XYZ"));
    EXPECT_EQ(line(), 1);

    if (!view()->isVisible()) {
        // The lots page came up: a lot picked and confirmed must not take
        // the text away unsaid.
        stocktest::pickLot(form->pgOffset->Query(), lotAt("L1"), 2);
        form->pgOffset->tbConfirm->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->dxdbgDetail->isEditing());
        EXPECT_EQ(editor() != nullptr ? editor()->text() : QString(), S("XYZ"));
        if (!form->dxdbgDetail->isEditing()) {
            // The word about the text is left behind with nothing to say it of.
            EXPECT_NE(frm->StatusPanelText(0), S("There is no item with the ID \"XYZ\"."));
        }
    }
}

// Look-up lists in which a longer name comes before a shorter one that
// begins it: the item BOXES ("Box 12") before BOX ("Box"), the location
// MAINS before MAIN, and among the units of every item counted in PC the
// unit BOXES before BOX (the fixture's unit).
class LookupOrderTest : public LineCellsTest {
  protected:
    void addToCompany(db::Connection& c) override {
        testsupport::CompanyBuilder(c)
            .unit(S("BOXES"))
            .conversion(S("PC"), S("BOXES"), 12)
            .conversion(S("PC"), S("BOX"), 10)
            .location(S("MAINS"))
            .location(S("MAIN"))
            .item(S("BOXES"), S("PC"))
            .item(S("BOX"), S("PC"));
        c.exec(S("UPDATE Item SET ItemDesc = 'Box 12' WHERE ItemID = 'BOXES'"));
        c.exec(S("UPDATE Item SET ItemDesc = 'Box' WHERE ItemID = 'BOX'"));
    }
};

// A text that names a row exactly, letter case aside, is that row whatever
// the order of the list, whether the cell is left by Tab, Enter or Down;
// the completion offered after a shorter text is only an offer, taken when
// the text typed names no row itself.
TEST_P(LookupOrderTest, ATextThatNamesARowIsThatRowWhateverTheListsOrder) {
    chooseParty(GetParam());
    view()->setFocus();
    typeLine("A1", "1");
    const TypedCell cells[] = {
        {"ProductID", "box", "ItemID", "BOX"},
        {"ProductID", "boxe", "ItemID", "BOXES"},
        {"ProductID", "BOX", "ItemID", "BOX"},
        {"ProductDesc", "box", "ItemID", "BOX"},
        {"ProductDesc", "box 1", "ItemID", "BOXES"},
        {"ProductDesc", "BOX", "ItemID", "BOX"},
        {"ProductLocation", "main", "LocID", "MAIN"},
        {"ProductLocation", "mains", "LocID", "MAINS"},
        {"ProductLocation", "MAIN", "LocID", "MAIN"},
        {"ProductUOM", "box", "UOM", "BOX"},
        {"ProductUOM", "boxe", "UOM", "BOXES"},
        {"ProductUOM", "BOX", "UOM", "BOX"},
    };
    for (const TypedCell& cell : cells) {
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Down}) {
            SCOPED_TRACE(std::string(cell.column) + " " + cell.typed + " " + std::to_string(key));
            goTo(0, cell.column);
            type(cell.typed);
            press(key);
            EXPECT_FALSE(form->dxdbgDetail->isEditing());
            EXPECT_EQ(bufferValue(0, cell.field).toString(), S(cell.stored));
        }
    }
}

// A text that only begins a name of the list names nothing, however it
// came to be left so: typed, its completion taken away by Backspace, or
// pasted over the cell's text. Whatever key leaves it, it stays in its
// cell, told, and the line keeps its item, location and unit.
TEST_P(LookupOrderTest, ATextThatOnlyBeginsANameIsRefused) {
    chooseParty(GetParam());
    view()->setFocus();
    typeLine("A1", "1");
    goTo(0, "ProductUOM");
    type("PC");
    press(Qt::Key_Tab);
    ASSERT_EQ(bufferValue(0, "UOM").toString(), S("PC"));
    const QString location = bufferValue(0, "LocID").toString();
    struct Cell {
        const char* column;
        const char* begun;  // begins a name, or a key, of the list
        const char* refusal;
    };
    const Cell cells[] = {
        {"ProductID", "bo", "There is no item with the ID \"bo\"."},
        {"ProductID", "BOXE", "There is no item with the ID \"BOXE\"."},
        {"ProductDesc", "bo", "There is no item described as \"bo\"."},
        {"ProductDesc", "Box 1", "There is no item described as \"Box 1\"."},
        {"ProductLocation", "mai", "There is no location with the ID \"mai\"."},
        {"ProductUOM", "bo", "\"bo\" is not a unit of this item."},
    };
    enum class Way { BackspacedCompletion, Pasted };
    for (const Cell& cell : cells) {
        for (Way way : {Way::BackspacedCompletion, Way::Pasted}) {
            for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Down}) {
                SCOPED_TRACE(std::string(cell.column) + " " + cell.begun + " " +
                             (way == Way::Pasted ? "pasted" : "backspaced") + " " +
                             std::to_string(key));
                goTo(0, cell.column);
                if (way == Way::Pasted) {
                    QGuiApplication::clipboard()->setText(S(cell.begun));
                    press(Qt::Key_F2);
                    press(Qt::Key_V, Qt::ControlModifier);
                } else {
                    type(cell.begun);
                    // The rest the list offers, taken away.
                    ASSERT_NE(editor(), nullptr);
                    ASSERT_TRUE(editor()->hasSelectedText()) << editor()->text().toStdString();
                    press(Qt::Key_Backspace);
                }
                ASSERT_NE(editor(), nullptr);
                ASSERT_EQ(editor()->text(), S(cell.begun));
                press(key);
                EXPECT_TRUE(form->dxdbgDetail->isEditing());
                EXPECT_EQ(editor() != nullptr ? editor()->text() : QString(), S(cell.begun));
                EXPECT_EQ(line(), 0);
                EXPECT_EQ(frm->StatusPanelText(0), S(cell.refusal));
                EXPECT_EQ(bufferValue(0, "ItemID").toString(), S("A1"));
                EXPECT_EQ(bufferValue(0, "LocID").toString(), location);
                EXPECT_EQ(bufferValue(0, "UOM").toString(), S("PC"));
                if (form->dxdbgDetail->isEditing()) {
                    press(Qt::Key_Escape);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LookupOrderTest, ::testing::ValuesIn(typedKinds()), kindName);

// Two items under one description (BOX and BOXES, both "Storage box"),
// and an item whose description is long.
class SharedDescriptionTest : public LineCellsTest {
  protected:
    void addToCompany(db::Connection& c) override {
        testsupport::CompanyBuilder(c)
            .item(S("BOXES"), S("PC"))
            .item(S("BOX"), S("PC"))
            .item(S("HB10"), S("PC"));
        c.exec(S("UPDATE Item SET ItemDesc = 'Storage box' WHERE ItemID IN ('BOX', 'BOXES')"));
        c.exec(S("UPDATE Item SET ItemDesc = ? WHERE ItemID = 'HB10'"), {S(kLong)});
    }
    static constexpr const char* kLong = "Hex bolt M10 x 50 zinc plated, DIN 933";
    // The item IDs the open list shows, in its order.
    QStringList listed(grid::LookupEdit* cell) const {
        QStringList ids;
        QAbstractItemModel* m = cell->popupView()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            for (int c = 0; c < m->columnCount(); ++c) {
                if (cell->popupView()->isColumnHidden(c)) {
                    continue;
                }
                const QString text = m->index(r, c).data().toString();
                if (!text.contains(QLatin1Char(' '))) {
                    ids << text;
                }
            }
        }
        return ids;
    }
};

// A description that several items share names none of them alone: leaving
// it opens the list on those items, and the line takes the one the user
// chooses there; nothing is chosen for the user, not by a save either.
TEST_P(SharedDescriptionTest, ADescriptionOfSeveralItemsWaitsForAChoice) {
    chooseParty(GetParam());
    view()->setFocus();
    typeLine("A1", "1");
    const auto several = [](const char* text) {
        return S("\"%1\" describes several items: choose one from the list.").arg(S(text));
    };
    struct Way {
        const char* typed;
        const char* shown;  // with the rest the list offers
        Qt::Key key;
        int pick;  // how many rows down the list the user goes
        const char* chosen;
    };
    const Way ways[] = {
        {"storage box", "storage box", Qt::Key_Tab, 0, "BOX"},
        {"Storage box", "Storage box", Qt::Key_Return, 1, "BOXES"},
        {"STORAGE BOX", "STORAGE BOX", Qt::Key_Down, 0, "BOX"},
        {"stor", "storage box", Qt::Key_Tab, 1, "BOXES"},
        {"storage", "storage box", Qt::Key_Return, 0, "BOX"},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(std::string(way.typed) + " " + std::to_string(way.key));
        const QString before = bufferValue(0, "ItemID").toString();
        goTo(0, "ProductDesc");
        type(way.typed);
        press(way.key);
        grid::LookupEdit* cell = lookupCell();
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(form->dxdbgDetail->isEditing());
        EXPECT_EQ(line(), 0);
        EXPECT_EQ(bufferValue(0, "ItemID").toString(), before);
        EXPECT_EQ(frm->StatusPanelText(0), several(way.shown));
        ASSERT_TRUE(cell->isPopupVisible());
        EXPECT_EQ(listed(cell), (QStringList{S("BOX"), S("BOXES")}));
        for (int k = 0; k < way.pick; ++k) {
            press(Qt::Key_Down);
        }
        press(Qt::Key_Return);
        EXPECT_FALSE(cell->isPopupVisible());
        press(way.key);
        EXPECT_FALSE(form->dxdbgDetail->isEditing());
        EXPECT_EQ(bufferValue(0, "ItemID").toString(), S(way.chosen));
        EXPECT_EQ(bufferValue(0, "ItemDesc").toString(), S("Storage box"));
    }

    // Tab in the list takes the row it is on and moves on.
    goTo(0, "ProductDesc");
    type("storage box");
    press(Qt::Key_Tab);
    ASSERT_NE(lookupCell(), nullptr);
    ASSERT_TRUE(lookupCell()->isPopupVisible());
    press(Qt::Key_Down);
    press(Qt::Key_Tab);
    EXPECT_FALSE(form->dxdbgDetail->isEditing());
    EXPECT_NE(column(), S("ProductDesc"));
    EXPECT_EQ(bufferValue(0, "ItemID").toString(), S("BOXES"));

    // A save does not choose either: it stops at the cell, which F4 opens
    // on the same items.
    goTo(0, "ProductID");
    type("A1");
    press(Qt::Key_Return);
    goTo(0, "ProductDesc");
    type("storage box");
    boxes.clear();
    form->tbSaveClose->trigger();
    EXPECT_EQ(boxes.last().text, several("storage box"));
    EXPECT_EQ(frm->RecordMode, rmNew);
    EXPECT_EQ(bufferValue(0, "ItemID").toString(), S("A1"));
    grid::LookupEdit* cell = lookupCell();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), cell);
    press(Qt::Key_F4);
    ASSERT_TRUE(cell->isPopupVisible());
    EXPECT_EQ(listed(cell), (QStringList{S("BOX"), S("BOXES")}));
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);

    // The description of an item picked by its ID stays that item's.
    goTo(0, "ProductID");
    type("BOXES");
    press(Qt::Key_Tab);
    EXPECT_EQ(column(), S("ProductDesc"));
    press(Qt::Key_F2);
    press(Qt::Key_Tab);
    EXPECT_FALSE(form->dxdbgDetail->isEditing());
    EXPECT_EQ(bufferValue(0, "ItemID").toString(), S("BOXES"));
}

// The list of a description cell shows the descriptions whole, and the
// list of an ID cell too.
TEST_P(SharedDescriptionTest, TheListShowsDescriptionsWhole) {
    chooseParty(GetParam());
    view()->setFocus();
    typeLine("A1", "1");
    for (const char* column : {"ProductDesc", "ProductID"}) {
        SCOPED_TRACE(column);
        goTo(0, column);
        press(Qt::Key_F2);
        press(Qt::Key_F4);
        grid::LookupEdit* cell = lookupCell();
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(cell->isPopupVisible());
        QTreeView* list = cell->popupView();
        QAbstractItemModel* m = list->model();
        bool seen = false;
        for (int r = 0; r < m->rowCount(); ++r) {
            for (int c = 0; c < m->columnCount(); ++c) {
                const QString text = m->index(r, c).data().toString();
                if (list->isColumnHidden(c) || text != S(kLong)) {
                    continue;
                }
                seen = true;
                list->scrollTo(m->index(r, c));
                const QRect shown = list->visualRect(m->index(r, c));
                const int needed = list->fontMetrics().horizontalAdvance(text);
                EXPECT_GE(shown.width(), needed + 6) << shown.width() << " " << needed;
                EXPECT_LE(shown.right(), list->viewport()->width());
            }
        }
        EXPECT_TRUE(seen);
        press(Qt::Key_Escape);
        press(Qt::Key_Escape);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SharedDescriptionTest, ::testing::ValuesIn(typedKinds()), kindName);

// An item added on another workstation after the document's list of items
// was read: its ID or its description, typed into a line, finds it in the
// file, and the line takes it, without File > Refresh Database; so does
// the description an item was given there. A text that the file does not
// hold either is refused as before.
TEST_P(LineCellsTest, AnItemAddedElsewhereIsTaken) {
    ASSERT_NO_FATAL_FAILURE(addedElsewhereAfterALine());
    const TypedCell cells[] = {
        {"ProductID", "n9", "ItemID", "N9"},
        {"ProductDesc", "hinge, brass", "ItemID", "N8"},
        {"ProductDesc", "gate latch", "ItemID", "B2"},
        {"ProductLocation", "L7", "LocID", "L7"},
    };
    for (const TypedCell& cell : cells) {
        SCOPED_TRACE(cell.column);
        goTo(0, cell.column);
        type(cell.typed);
        press(Qt::Key_Tab);
        EXPECT_FALSE(form->dxdbgDetail->isEditing()) << frm->StatusPanelText(0).toStdString();
        EXPECT_EQ(bufferValue(0, cell.field).toString(), S(cell.stored));
    }
    // The item's own unit came with it.
    EXPECT_EQ(bufferValue(0, "UOM").toString(), S("PC"));

    // Not in the file either: refused.
    goTo(0, "ProductID");
    type("N7");
    press(Qt::Key_Return);
    EXPECT_TRUE(form->dxdbgDetail->isEditing());
    EXPECT_EQ(frm->StatusPanelText(0), S("There is no item with the ID \"N7\"."));
    // Added meanwhile, the same text is taken at the next try.
    {
        db::Connection other;
        other.open(path);
        testsupport::CompanyBuilder(other).item(S("N7"), S("PC"));
    }
    press(Qt::Key_Return);
    EXPECT_FALSE(form->dxdbgDetail->isEditing()) << frm->StatusPanelText(0).toStdString();
    EXPECT_EQ(bufferValue(0, "ItemID").toString(), S("N7"));

    // And the document saves with it.
    boxes.clear();
    form->tbSaveClose->trigger();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    ASSERT_EQ(form->dxdbgDetail->recordCount(), 1);
    EXPECT_EQ(form->dxdbgDetail->cellText(0, S("ProductID")), S("N7"));
    EXPECT_EQ(form->dxdbgDetail->cellText(0, S("ProductLocation")), S("L7"));
}

// Items and a location added on another workstation after the document's
// lists were read: the list an item or a location cell drops down shows
// them, without File > Refresh Database and before any of them was typed,
// and the row picked from it by the keyboard is the line's.
TEST_P(LineCellsTest, ADroppedDownListShowsWhatWasAddedElsewhere) {
    ASSERT_NO_FATAL_FAILURE(addedElsewhereAfterALine());
    struct Dropped {
        const char* column;
        Qt::Key key;  // Down: Alt+Down
        const char* added;
        const char* field;
    };
    const Dropped cases[] = {
        {"ProductID", Qt::Key_F4, "N9", "ItemID"},
        {"ProductLocation", Qt::Key_Down, "L7", "LocID"},
    };
    for (const Dropped& c : cases) {
        SCOPED_TRACE(c.column);
        goTo(0, c.column);
        press(Qt::Key_F2);
        press(c.key, c.key == Qt::Key_Down ? Qt::AltModifier : Qt::NoModifier);
        grid::LookupEdit* cell = lookupCell();
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(cell->isPopupVisible());
        QTreeView* list = cell->popupView();
        QAbstractItemModel* m = list->model();
        const auto names = [m](int row, const char* key) {
            for (int k = 0; k < m->columnCount(); ++k) {
                if (m->index(row, k).data().toString() == S(key)) {
                    return true;
                }
            }
            return false;
        };
        bool listed = false;
        for (int r = 0; r < m->rowCount(); ++r) {
            listed = listed || names(r, c.added);
        }
        EXPECT_TRUE(listed);
        // Picked by the keyboard: down the list to the row added.
        for (int r = 0; r < m->rowCount() && !names(list->currentIndex().row(), c.added); ++r) {
            press(Qt::Key_Down);
        }
        ASSERT_TRUE(names(list->currentIndex().row(), c.added));
        press(Qt::Key_Return);
        EXPECT_FALSE(cell->isPopupVisible());
        press(Qt::Key_Tab);
        EXPECT_FALSE(form->dxdbgDetail->isEditing()) << frm->StatusPanelText(0).toStdString();
        EXPECT_EQ(bufferValue(0, c.field).toString(), S(c.added));
    }
}

// K100 to K400, described "Hinge, brass plated" for K100, and the location
// W100 in the lists: a text typed that only begins them is completed.
class CompletionCellsTest : public LineCellsTest {
  protected:
    void addToCompany(db::Connection& c) override {
        testsupport::CompanyBuilder b(c);
        for (const char* id : {"K100", "K200", "K300", "K400"}) {
            b.item(S(id), S("PC"));
        }
        b.location(S("W100"));
        c.exec(S("UPDATE Item SET ItemDesc = 'Hinge, brass plated' WHERE ItemID = 'K100'"));
    }
};

// A text typed that the list only completes (k10 typed, K100 offered) is
// looked for in the file before the completion is taken: the item or
// location added on another workstation since the list was read whose ID
// (or description) is the text typed is the one the line takes, whatever
// key leaves the cell. Where the file holds no such key, the completion is
// taken as before.
TEST_P(CompletionCellsTest, AKeyAddedElsewhereWinsOverTheCompletion) {
    chooseParty(GetParam());
    view()->setFocus();
    typeLine("A1", "1");
    ASSERT_TRUE(form->dxdbgDetail->lookupsReady());
    struct Leaving {
        const char* added;  // by the other workstation just before: an item, or a location
        const char* column;
        const char* typed;
        const char* offered;  // the completion shown
        Qt::Key key;
        const char* field;
        const char* stored;
    };
    // Each key is added just before it is typed: a list read again for one
    // case would hold the next one's too.
    const Leaving cases[] = {
        {"K10", "ProductID", "k10", "k100", Qt::Key_Tab, "ItemID", "K10"},
        {"K20", "ProductID", "k20", "k200", Qt::Key_Return, "ItemID", "K20"},
        {"K30", "ProductID", "k30", "k300", Qt::Key_Down, "ItemID", "K30"},
        {"N8", "ProductDesc", "hinge, brass", "hinge, brass plated", Qt::Key_Tab, "ItemID", "N8"},
        {"W10", "ProductLocation", "w10", "w100", Qt::Key_Tab, "LocID", "W10"},
        // No K40 in the file either: completed.
        {nullptr, "ProductID", "k40", "k400", Qt::Key_Tab, "ItemID", "K400"},
    };
    for (const Leaving& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.typed);
        if (c.added != nullptr) {
            // The other workstation.
            db::Connection other;
            other.open(path);
            testsupport::CompanyBuilder b(other);
            if (S(c.column) == S("ProductLocation")) {
                b.location(S(c.added));
            } else {
                b.item(S(c.added), S("PC"));
            }
            if (S(c.column) == S("ProductDesc")) {
                other.exec(S("UPDATE Item SET ItemDesc = ? WHERE ItemID = ?"),
                           {S(c.typed), S(c.added)});
            }
        }
        goTo(0, c.column);
        type(c.typed);
        ASSERT_NE(editor(), nullptr);
        EXPECT_EQ(editor()->text(), S(c.offered));
        press(c.key);
        EXPECT_FALSE(form->dxdbgDetail->isEditing()) << frm->StatusPanelText(0).toStdString();
        EXPECT_EQ(bufferValue(0, c.field).toString(), S(c.stored));
    }

    // The document saves with what was taken.
    goTo(0, "ProductID");
    boxes.clear();
    form->tbSaveClose->trigger();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    ASSERT_EQ(form->dxdbgDetail->recordCount(), 1);
    EXPECT_EQ(form->dxdbgDetail->cellText(0, S("ProductID")), S("K400"));
    EXPECT_EQ(form->dxdbgDetail->cellText(0, S("ProductLocation")), S("W10"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, LineCellsTest, ::testing::ValuesIn(typedKinds()), kindName);

INSTANTIATE_TEST_SUITE_P(Kinds, CompletionCellsTest, ::testing::ValuesIn(typedKinds()), kindName);

INSTANTIATE_TEST_SUITE_P(Kinds, OffsetCellTest, ::testing::ValuesIn(typedKindsWithLots()),
                         kindName);

// Batches the company has used, offered by the batch cell's list.
class BatchCellTest : public LineCellsTest {
  protected:
    void addToCompany(db::Connection& c) override {
        for (const char* batch : {"LOT-A", "LOT-B", "LOT-C"}) {
            c.exec(S("INSERT INTO Lookup (Lookup, \"Group\") VALUES ('%1', %2)")
                       .arg(S(batch))
                       .arg(PickListGroup::Batch));
        }
    }
};

// A batch typed into its cell is what the line keeps, whatever key leaves
// the cell: the page keys move between the lines as the arrows do, and
// never put a batch of the list in place of the one typed.
TEST_P(BatchCellTest, ThePageKeysKeepTheBatchTyped) {
    twoLines();
    ASSERT_EQ(buffer().recordCount(), 2);
    for (const auto& [key, from] : {std::pair{Qt::Key_PageDown, 0}, std::pair{Qt::Key_PageUp, 1}}) {
        SCOPED_TRACE(key);
        goTo(from, "Batch");
        type("B-0042");
        press(key);
        if (form->dxdbgDetail->isEditing()) {
            press(Qt::Key_Return);
        }
        EXPECT_EQ(bufferValue(from, "Batch").toString(), S("B-0042"));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, BatchCellTest, ::testing::ValuesIn(typedKinds()), kindName);

// Every line grid with a description or a date cell: the typed kinds, and
// an issue whose lines come from the lots picked. B2 is priced apart from
// A1, so that a line shows whose prices it took.
class LineGridCellsTest : public DocumentKindTest {
  protected:
    void addToCompany(db::Connection& c) override {
        c.exec(S("UPDATE Item SET UCost = 7, UPrice = 9 WHERE ItemID = 'B2'"));
    }
    // A first line: typed (A1, quantity 2), or picked from A1's lot at L1.
    void makeLine() {
        const DocumentKind& kind = GetParam();
        chooseParty(kind);
        if (kind.typed) {
            view()->setFocus();
            typeLine("A1", "2");
            return;
        }
        auto* stockForm = dynamic_cast<TfrmStockDocument*>(form);
        ASSERT_NE(stockForm, nullptr);
        form->tbOffset->trigger();
        stocktest::pickLot(*stockForm, lotAt("L1"), 2);
        stockForm->pgOffset->tbConfirm->trigger();
        ASSERT_EQ(buffer().recordCount(), 1);
    }
    void goTo(int row, const char* column) {
        form->dxdbgDetail->setCurrentSourceRow(row);
        form->dxdbgDetail->setCurrentColumn(S(column));
        view()->setFocus();
        QCoreApplication::processEvents();
    }
    widgets::DateCellEdit* dateEditor() const {
        return qobject_cast<widgets::DateCellEdit*>(QApplication::focusWidget());
    }
};

// A description typed into a line chooses the item it describes, its
// prices with it; a line never keeps one item under another's description.
// A date cell takes a whole date typed: Up and Down take it and move
// between the lines, never stepping the date; Alt+Down and F4 open the
// calendar; a text that is no date stays in the cell, told; a date emptied
// is stored empty.
TEST_P(LineGridCellsTest, DescriptionsChooseTheirItemAndDatesAreTypedWhole) {
    const DocumentKind& kind = GetParam();
    makeLine();
    if (kind.typed) {
        for (const auto& [typed, item] :
             {std::pair{"Item B2", "B2"}, std::pair{"item a1", "A1"}, std::pair{"ITEM B2", "B2"}}) {
            SCOPED_TRACE(typed);
            goTo(0, "ProductDesc");
            type(typed);
            press(Qt::Key_Tab);
            EXPECT_EQ(bufferValue(0, "ItemID").toString(), S(item));
            EXPECT_EQ(bufferValue(0, "ItemDesc").toString(), S("Item ") + S(item));
            const db::Currency price = bufferValue(0, "UPrice").value<db::Currency>();
            if (S(item) == S("B2")) {
                EXPECT_TRUE(price == money("7") || price == money("9"))
                    << price.toString().toStdString();
            } else {
                EXPECT_TRUE(price == money("2.5") || price == money("4"))
                    << price.toString().toStdString();
            }
        }
    }

    const QDate date(2027, 1, 15);
    const QString dateText = QLocale().toString(date, QLocale::ShortFormat);
    // A part of a date is no date: it stays, told, whichever key.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        goTo(0, "ExpDate");
        type("15");
        press(key);
        ASSERT_NE(dateEditor(), nullptr);
        EXPECT_EQ(dateEditor()->text(), S("15"));
        EXPECT_EQ(line(), 0);
        EXPECT_TRUE(frm->StatusPanelText(0).startsWith(S("\"15\" is not a date.")))
            << frm->StatusPanelText(0).toStdString();
        EXPECT_TRUE(bufferValue(0, "ExpDate").isNull());
        press(Qt::Key_Escape);
    }
    // A whole date typed is that date; Down takes it and moves on.
    goTo(0, "ExpDate");
    type(dateText.toUtf8().constData());
    press(Qt::Key_Down);
    EXPECT_FALSE(form->dxdbgDetail->isEditing());
    EXPECT_EQ(bufferValue(0, "ExpDate").toDate(), date);
    EXPECT_EQ(line(), kind.typed ? 1 : 0);
    // The calendar by Alt+Down or F4: Escape leaves the date, a day
    // chosen by the keys is taken.
    for (const auto& [key, mods] : {std::pair{Qt::Key_Down, Qt::KeyboardModifiers(Qt::AltModifier)},
                                    std::pair{Qt::Key_F4, Qt::KeyboardModifiers()}}) {
        goTo(0, "ExpDate");
        press(Qt::Key_F2);
        ASSERT_NE(dateEditor(), nullptr);
        widgets::DateCellEdit* cell = dateEditor();
        press(key, mods);
        ASSERT_NE(cell->calendarPopup(), nullptr);
        EXPECT_TRUE(cell->calendarPopup()->isVisible());
        press(Qt::Key_Escape);
        EXPECT_TRUE(cell->calendarPopup() == nullptr || !cell->calendarPopup()->isVisible());
        EXPECT_EQ(cell->date(), date);
        press(key, mods);
        press(Qt::Key_Right);
        press(Qt::Key_Return);
        EXPECT_EQ(cell->date(), date.addDays(1));
        press(Qt::Key_Escape);
    }
    goTo(0, "ExpDate");
    press(Qt::Key_F2);
    press(Qt::Key_F4);
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_EQ(bufferValue(0, "ExpDate").toDate(), date.addDays(1));
    // Emptied by Delete over the whole date, it is stored empty.
    goTo(0, "ExpDate");
    press(Qt::Key_F2);
    press(Qt::Key_Delete);
    press(Qt::Key_Return);
    EXPECT_TRUE(bufferValue(0, "ExpDate").isNull() ||
                !bufferValue(0, "ExpDate").toDate().isValid());

    // What is saved is what was typed.
    boxes.clear();
    form->tbSaveClose->trigger();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    ASSERT_EQ(frm->RecordMode, rmDetails);
    ASSERT_GE(form->dxdbgDetail->recordCount(), 1);
    EXPECT_FALSE(form->dxdbgDetail->cellValue(0, S("ExpDate")).toDate().isValid());
    if (kind.typed) {
        EXPECT_EQ(form->dxdbgDetail->cellText(0, S("ProductID")), S("B2"));
        EXPECT_EQ(form->dxdbgDetail->cellText(0, S("ProductDesc")), S("Item B2"));
    }
}

std::vector<DocumentKind> kindsWithDateOrDescriptionCells() {
    std::vector<DocumentKind> kinds = typedKinds();
    for (const DocumentKind& k : kKinds) {
        if (std::string(k.name) == "Issue") {
            kinds.push_back(k);
        }
    }
    return kinds;
}

INSTANTIATE_TEST_SUITE_P(Kinds, LineGridCellsTest,
                         ::testing::ValuesIn(kindsWithDateOrDescriptionCells()), kindName);

}  // namespace
