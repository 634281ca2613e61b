// The document windows as people who enter documents all day drive them:
// keys and clicks on the real lines grid, focus where the user leaves it,
// in the main window as the program makes it. One table runs over every
// document kind (the invoice twice: typed, and in issue mode, its lines
// taken from lots).

#include "platform/grid/lookup_edit.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/tab_cycle.h"
#include "stock/transfer_form.h"
#include "tests/windows/document_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <functional>
#include <tuple>
#include <vector>

namespace {

// An empty lines grid says how to start; typing into it starts the first
// line in its first editable cell (the item), not in whatever column the
// cursor was; a blank line added by Down is dropped when the user moves
// back up (by Up, Ctrl+Home, a click or Escape) and no other line changes;
// the footer follows the lines and the save stores them.
TEST_P(DocumentKindTest, TypedLinesSurviveMovingAboutAndBlankLinesGo) {
    const DocumentKind& kind = GetParam();
    EXPECT_FALSE(form->dxdbgDetail->placeholderText().isEmpty());
    EXPECT_EQ(form->dxdbgDetail->recordCount(), 0);
    view()->setFocus();
    if (!kind.typed) {
        // Lines come from lots: typing, Insert or Down make none.
        type("A");
        press(Qt::Key_Insert);
        press(Qt::Key_Down);
        EXPECT_TRUE(buffer().isEmpty());
        EXPECT_TRUE(boxes.shown().empty());
        return;
    }
    chooseParty(kind);
    view()->setFocus();
    typeLine("A1", "500");
    ASSERT_EQ(buffer().recordCount(), 1);
    EXPECT_EQ(bufferValue(0, "ItemID").toString(), S("A1"));
    EXPECT_EQ(bufferValue(0, "Qty").toDouble(), 500);
    const QVariant extended = bufferValue(0, "ExtPrice");

    struct Back {
        const char* how;
        std::function<void(DocumentWindowTest&)> move;
    };
    const Back ways[] = {
        {"Up", [](DocumentWindowTest&) { press(Qt::Key_Up); }},
        {"Ctrl+Home", [](DocumentWindowTest&) { press(Qt::Key_Home, Qt::ControlModifier); }},
        {"Escape", [](DocumentWindowTest&) { press(Qt::Key_Escape); }},
        {"a click on line 1",
         [](DocumentWindowTest& t) {
             // Scrolled into sight, as the user would, in the small window
             // of the test.
             t.view()->scrollToTop();
             QCoreApplication::processEvents();
             const QModelIndex first =
                 t.view()->model()->index(0, t.view()->currentIndex().column());
             const QRect cell = t.view()->visualRect(first);
             ASSERT_TRUE(cell.isValid());
             QTest::mouseClick(t.view()->viewport(), Qt::LeftButton, {}, cell.center());
             QCoreApplication::processEvents();
         }},
    };
    for (const Back& back : ways) {
        SCOPED_TRACE(back.how);
        press(Qt::Key_Down);
        ASSERT_EQ(buffer().recordCount(), 2);
        EXPECT_EQ(line(), 1);
        EXPECT_EQ(column(), S("ProductID"));
        back.move(*this);
        EXPECT_EQ(buffer().recordCount(), 1);
        EXPECT_EQ(bufferValue(0, "ItemID").toString(), S("A1"));
        EXPECT_EQ(bufferValue(0, "Qty").toDouble(), 500);
        EXPECT_EQ(bufferValue(0, "ExtPrice"), extended);
        if (widgets::MoneyEdit* total = gross()) {
            EXPECT_EQ(QVariant::fromValue(total->value()), extended);
        }
        EXPECT_TRUE(inGrid());
    }

    // A second line typed after the first, then saved whole.
    press(Qt::Key_Down);
    typeLine("B2", "2");
    form->tbSaveClose->trigger();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(frm->RecordMode, rmDetails);
    EXPECT_EQ(form->dxdbgDetail->recordCount(), 2);
}

// Tab and Shift+Tab go through every editable cell of a line in the order
// shown, on to the next line, and leave the lines only from the last cell
// of the last line (Ctrl+Tab turns the document's page); nothing typed in
// the lines reaches the footer.
TEST_P(TypedKindTest, TabVisitsEveryEditableCellAndLeavesOnlyAtTheEnd) {
    const DocumentKind& kind = GetParam();
    view()->setFocus();
    typeLine("A1", "3");
    press(Qt::Key_Down);
    typeLine("B2", "4");

    // Line 1 from its first cell: every editable cell in turn, then line 2.
    form->dxdbgDetail->setCurrentSourceRow(0);
    form->dxdbgDetail->setCurrentColumn(S("ProductID"));
    view()->setFocus();
    QStringList visited{column()};
    for (std::size_t i = 1; i < kind.tabOrder.size(); ++i) {
        press(Qt::Key_Tab);
        ASSERT_TRUE(inGrid()) << visited.join(QLatin1Char(',')).toStdString();
        visited << column();
    }
    QStringList expected;
    for (const char* c : kind.tabOrder) {
        expected << S(c);
    }
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(line(), 0);
    press(Qt::Key_Tab);
    EXPECT_TRUE(inGrid());
    EXPECT_EQ(line(), 1);
    EXPECT_EQ(column(), S("ProductID"));
    // Back over the end of line 1.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(line(), 0);
    EXPECT_EQ(column(), S(kind.tabOrder.back()));

    // An editor's Tab hands its text over and goes on the same way.
    press(Qt::Key_Tab);
    tabTo("Qty");
    type("6");
    press(Qt::Key_Tab);
    EXPECT_TRUE(inGrid());
    EXPECT_EQ(bufferValue(1, "Qty").toDouble(), 6);
    EXPECT_EQ(line(), 1);

    // A digit typed into the computed Extended cell changes nothing and
    // goes nowhere else.
    if (gross() != nullptr) {
        form->dxdbgDetail->setCurrentColumn(S("Extended"));
        const QVariant extended = bufferValue(1, "ExtPrice");
        const db::Currency total = gross()->value();
        type("99");
        EXPECT_TRUE(inGrid());
        EXPECT_EQ(bufferValue(1, "ExtPrice"), extended);
        EXPECT_EQ(gross()->value(), total);
    }

    // From the last cell of the last line Tab goes on to a new line, in its
    // first cell; from a blank line there is none to add, and Tab past its
    // last cell leaves the lines for the next box of the document (never
    // for anything beside it); nothing typed after that was typed into a
    // line.
    form->dxdbgDetail->setCurrentColumn(S(kind.tabOrder.back()));
    press(Qt::Key_Tab);
    EXPECT_TRUE(inGrid());
    EXPECT_EQ(line(), 2);
    EXPECT_EQ(column(), S("ProductID"));
    for (std::size_t i = 0; i < kind.tabOrder.size(); ++i) {
        press(Qt::Key_Tab);
    }
    EXPECT_FALSE(inGrid());
    EXPECT_TRUE(form->pgDetails->isAncestorOf(QApplication::focusWidget()));
    // Ctrl+Tab turns to the document's next page from any cell.
    form->dxdbgDetail->setCurrentColumn(S("ProductID"));
    view()->setFocus();
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(inGrid());
    EXPECT_FALSE(view()->isVisible());
    // The lines typed are as they were; a blank one holds nothing.
    ASSERT_GE(buffer().recordCount(), 2);
    EXPECT_EQ(bufferValue(0, "ItemID").toString(), S("A1"));
    EXPECT_EQ(bufferValue(1, "ItemID").toString(), S("B2"));
    EXPECT_EQ(bufferValue(1, "Qty").toDouble(), 6);
    for (int r = 2; r < buffer().recordCount(); ++r) {
        EXPECT_TRUE(bufferValue(r, "ItemID").toString().isEmpty());
    }
}

// The look-up cells of a line (item, description, location, unit) are
// typed into: Up and Down take what was typed, as Enter does, and go to
// the line above or below; they never step through the look-up's list.
TEST_P(TypedKindTest, ArrowKeysInALookUpCellTakeWhatWasTyped) {
    const DocumentKind& kind = GetParam();
    chooseParty(kind);
    view()->setFocus();
    typeLine("B2", "1");
    press(Qt::Key_Down);
    ASSERT_EQ(line(), 1);
    ASSERT_EQ(column(), S("ProductID"));
    type("A1");
    press(Qt::Key_Down);
    EXPECT_EQ(bufferValue(1, "ItemID").toString(), S("A1"));
    EXPECT_EQ(line(), 2);
    press(Qt::Key_Up);
    ASSERT_EQ(buffer().recordCount(), 2);
    ASSERT_EQ(line(), 1);

    struct Cell {
        const char* column;
        const char* typed;
        const char* field;
        const char* stored;
    };
    std::vector<Cell> cells = {{"ProductLocation", "l2", "LocID", "L2"},
                               {"ProductUOM", "PC", "UOM", "PC"},
                               {"ProductLocation", "L1", "LocID", "L1"}};
    if (kind.tabOrder != kStockTyped) {
        // The trade documents pick the item by its description too.
        cells.push_back({"ProductDesc", "Item B2", "ItemID", "B2"});
    }
    for (const Cell& cell : cells) {
        SCOPED_TRACE(cell.column);
        form->dxdbgDetail->setCurrentSourceRow(1);
        form->dxdbgDetail->setCurrentColumn(S(cell.column));
        view()->setFocus();
        type(cell.typed);
        press(Qt::Key_Up);
        EXPECT_EQ(line(), 0);
        EXPECT_EQ(column(), S(cell.column));
        EXPECT_EQ(bufferValue(1, cell.field).toString(), S(cell.stored));
        EXPECT_EQ(bufferValue(0, "ItemID").toString(), S("B2"));
        EXPECT_EQ(bufferValue(0, "LocID").toString(), S("L1"));
    }
    EXPECT_EQ(buffer().recordCount(), 2);
}

// The unit cell offers the units of its own line's item, whichever line
// the cursor came from: boxes and pieces on the line of an item counted in
// boxes, pieces alone on the line of one counted in pieces.
TEST_P(TypedKindTest, TheUnitCellOffersTheUnitsOfItsLinesItem) {
    chooseParty(GetParam());
    view()->setFocus();
    typeLine("A1", "1");
    press(Qt::Key_Down);
    typeLine("C3", "1");
    const auto offered = [this](int row) {
        form->dxdbgDetail->setCurrentSourceRow(row);
        form->dxdbgDetail->setCurrentColumn(S("ProductUOM"));
        view()->setFocus();
        press(Qt::Key_F2);
        QStringList units;
        if (auto* editor = qobject_cast<grid::LookupEdit*>(QApplication::focusWidget())) {
            press(Qt::Key_F4);
            if (QTreeView* list = editor->popupView(); list != nullptr && list->isVisible()) {
                for (int i = 0; i < list->model()->rowCount(); ++i) {
                    units << list->model()->index(i, 0).data().toString();
                }
                press(Qt::Key_Escape);
            }
        }
        press(Qt::Key_Escape);
        return units;
    };
    EXPECT_EQ(offered(1), (QStringList{S("BOX"), S("PC")}));
    EXPECT_EQ(offered(0), QStringList{S("PC")});
    EXPECT_EQ(offered(1), (QStringList{S("BOX"), S("PC")}));
    EXPECT_EQ(bufferValue(0, "UOM").toString(), S("PC"));
    EXPECT_EQ(bufferValue(1, "UOM").toString(), S("BOX"));
}

// A mistyped item ID stays in its cell, selected for putting right, and
// the status bar says that no item has it; neither Tab, Enter nor an arrow
// moves on with an empty item. Put right, it goes on.
TEST_P(TypedKindTest, AMistypedItemIdStaysToBePutRight) {
    chooseParty(GetParam());
    view()->setFocus();
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Down, Qt::Key_Up}) {
        SCOPED_TRACE(key);
        type("XYZ");
        press(key);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), S("XYZ"));
        EXPECT_EQ(editor->selectedText(), S("XYZ"));
        EXPECT_EQ(column(), S("ProductID"));
        EXPECT_EQ(line(), 0);
        EXPECT_EQ(frm->StatusPanelText(0), S("There is no item with the ID \"XYZ\"."));
        EXPECT_TRUE(bufferValue(0, "ItemID").toString().isEmpty());
        press(Qt::Key_Escape);
    }
    type("XYZ");
    press(Qt::Key_Tab);
    type("A1");
    press(Qt::Key_Tab);
    EXPECT_NE(column(), S("ProductID"));
    EXPECT_EQ(line(), 0);
    EXPECT_EQ(bufferValue(0, "ItemID").toString(), S("A1"));
    EXPECT_EQ(buffer().recordCount(), 1);
}

// A changed new document is not dropped without a word: List and New ask
// "Do you want to save the changes?"; Cancel stays with everything typed,
// No drops it, Yes saves it (and stays when the save is refused). An
// unchanged one is left without a question.
TEST_P(DocumentKindTest, LeavingAChangedDocumentAsksFirst) {
    const DocumentKind& kind = GetParam();
    // Unchanged: no question.
    form->tbCloseFile->trigger();
    EXPECT_FALSE(form->DetailsShown());
    EXPECT_TRUE(boxes.shown().empty());
    form->tbNew->trigger();

    auto* status = form->pnlDocument->findChild<QComboBox*>(S("cbStatus"));
    ASSERT_NE(status, nullptr);
    status->setFocus();
    type("Late");
    const QString question = S("Do you want to save the changes?");

    boxes.answer(MessageResult::Cancel);
    form->tbCloseFile->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().text, question);
    EXPECT_TRUE(form->DetailsShown());
    EXPECT_EQ(frm->RecordMode, rmNew);
    EXPECT_EQ(status->currentText(), S("Late"));

    boxes.answer(MessageResult::Cancel);
    form->tbNew->trigger();
    EXPECT_EQ(status->currentText(), S("Late"));

    // Yes with nothing to save: the save's refusal, and the document stays.
    boxes.clear();
    boxes.answer(MessageResult::Yes);
    form->tbCloseFile->trigger();
    ASSERT_GE(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown().front().text, question);
    EXPECT_TRUE(form->DetailsShown());
    EXPECT_EQ(status->currentText(), S("Late"));

    boxes.clear();
    boxes.answer(MessageResult::No);
    form->tbCloseFile->trigger();
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_FALSE(form->DetailsShown());
    form->tbNew->trigger();
    EXPECT_EQ(status->currentText(), QString());
    EXPECT_EQ(boxes.shown().size(), 1u);

    if (kind.typed) {
        // A typed line alone is a change too; Yes saves it.
        chooseParty(kind);
        view()->setFocus();
        typeLine("A1", "2");
        const int listed = form->dxdbgList->recordCount();
        boxes.clear();
        boxes.answer(MessageResult::Yes);
        form->tbNew->trigger();
        ASSERT_EQ(boxes.shown().size(), 1u) << boxes.last().text.toStdString();
        EXPECT_EQ(frm->RecordMode, rmNew);
        EXPECT_TRUE(buffer().isEmpty());
        EXPECT_EQ(form->dxdbgList->recordCount(), listed + 1);
    }
}

// Tab and Shift+Tab go round a new document's boxes and lines, and round
// its lots page, without stopping on a page tab ("Detail", "Main",
// "Offset"), where the keys typed next would do nothing; the tabs are
// chosen with their letters or the mouse.
TEST_P(DocumentKindTest, TabAndShiftTabNeverStopOnAPageTab) {
    const auto walk = [this](QWidget* first) {
        ASSERT_NE(first, nullptr);
        for (const auto& [key, modifiers] : {std::pair{Qt::Key_Tab, Qt::NoModifier},
                                             std::pair{Qt::Key_Backtab, Qt::ShiftModifier}}) {
            SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
            first->setFocus(Qt::TabFocusReason);
            QStringList visited;
            for (int i = 0; i < 60; ++i) {
                press(key, modifiers);
                QWidget* focus = QApplication::focusWidget();
                ASSERT_NE(focus, nullptr);
                visited << focus->objectName();
                EXPECT_EQ(qobject_cast<QTabBar*>(focus), nullptr)
                    << "stopped on the tabs of "
                    << focus->parentWidget()->objectName().toStdString() << " after "
                    << visited.join(S(", ")).toStdString();
                if (focus == first || !form->pnlDocument->isAncestorOf(focus)) {
                    break;
                }
            }
        }
    };
    walk(widgets::TabCycle::TabStop(form->pgDetails));
    if (form->tbOffset != nullptr) {
        chooseParty(GetParam());
        form->tbOffset->trigger();
        // The assembly's lots wait for the item to assemble.
        if (form->OffsetShown()) {
            walk(form->pgOffset->dxdbgOffset->view());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DocumentKindTest, ::testing::ValuesIn(kKinds), kindName);
INSTANTIATE_TEST_SUITE_P(Kinds, TypedKindTest, ::testing::ValuesIn(typedKinds()), kindName);

// ---------------------------------------------------------------- one kind each

// A module entered from the menu leaves the focus in its list, so that its
// letters work at once: Alt+N starts a new document.
TEST_F(DocumentWindowTest, EnteringAModuleLeavesTheKeyboardInItsList) {
    for (const auto& [command, module] :
         {std::pair{"miReceive", 6}, std::pair{"miInvoice", 9}, std::pair{"miUOM", 1}}) {
        SCOPED_TRACE(command);
        frm->menuBar()->setFocus();
        action(command)->trigger();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_TRUE(frm->Switcher().DisplayPanel()->isAncestorOf(QApplication::focusWidget()))
            << QApplication::focusWidget()->objectName().toStdString();
        if (module != 1) {
            press(Qt::Key_N, Qt::AltModifier);
            EXPECT_EQ(frm->RecordMode, rmNew);
            boxes.answer(MessageResult::No);
            dynamic_cast<TDocumentFrame*>(frm->Switcher().Form(module))->tbCloseFile->trigger();
        }
    }
}

// The Notes cell opens its memo on a key; Tab hands the memo's text over
// and goes on to the next cell, and the keyboard goes on working there.
TEST_F(DocumentWindowTest, TheNotesMemoLetsTheKeyboardGoOn) {
    for (const auto& [command, module, next] :
         {std::tuple{"miReceive", 6, "Batch"}, std::tuple{"miQuotation", 22, "ProductUOM"}}) {
        SCOPED_TRACE(command);
        form = enter(command, module);
        form->tbNew->trigger();
        view()->setFocus();
        typeLine("A1", "1");
        form->dxdbgDetail->setCurrentColumn(S("ProductID"));
        tabTo("Notes");
        type("fragile");
        EXPECT_NE(qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()), nullptr);
        press(Qt::Key_Tab);
        EXPECT_EQ(bufferValue(0, "Notes").toString(), S("fragile"));
        EXPECT_EQ(QApplication::focusWidget(), view());
        EXPECT_EQ(column(), S(next));
        // Shift+Tab back and the arrows still move the cursor.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(column(), S("Notes"));
        press(Qt::Key_Down);
        EXPECT_EQ(buffer().recordCount(), 2);
        press(Qt::Key_Up);
        EXPECT_EQ(buffer().recordCount(), 1);
        EXPECT_EQ(line(), 0);
        boxes.answer(MessageResult::No);
        form->tbCloseFile->trigger();
    }
}

// The computed Extended cell cannot be typed over: what is saved is the
// quantity times the cost.
TEST_F(DocumentWindowTest, TheExtendedCellTakesNoTyping) {
    form = enter("miOpeningBalance", 29);
    form->tbNew->trigger();
    // A click into the empty lines starts the first line at its item.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_EQ(buffer().recordCount(), 1);
    EXPECT_EQ(column(), S("ProductID"));
    EXPECT_TRUE(inGrid());
    typeLine("A1", "500");
    tabTo("UnitCost");
    type("0.1");
    press(Qt::Key_Return);
    form->dxdbgDetail->setCurrentColumn(S("Extended"));
    type("99");
    press(Qt::Key_Return);
    EXPECT_EQ(bufferValue(0, "ExtPrice").value<db::Currency>(), money("50"));
    form->tbSaveClose->trigger();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(scalar(S("SELECT ExtCost FROM OpeningBalanceDetail")), 50);
    EXPECT_EQ(scalar(S("SELECT UCost FROM OpeningBalanceDetail")), 0.1);
}

// A date typed into a document's header as the box shows dates is the date
// the save stores, also when Save is clicked on the toolbar with the caret
// still in the box; a text that is no date is refused there and then:
// nothing is saved, the status bar says why, the caret stays in the date.
TEST_F(DocumentWindowTest, TheHeaderDateTypedIsTheDateSaved) {
    for (const auto& [command, module, table, party] :
         {std::tuple{"miReceive", 6, "Receive", "V1"},
          std::tuple{"miQuotation", 22, "Quotation", "C1"}}) {
        SCOPED_TRACE(command);
        form = enter(command, module);
        form->tbNew->trigger();
        auto* contact = form->pnlDocument->findChild<widgets::LookupCombo*>(S("rxdblkContact"));
        ASSERT_TRUE(contact->setKeyValue(S(party)));
        view()->setFocus();
        typeLine("A1", "2");
        auto* date = qobject_cast<widgets::DateEdit*>(
            form->pnlDocument->findChild<QDateEdit*>(S("dtpDate")));
        ASSERT_NE(date, nullptr);
        QSignalSpy refused(date, &widgets::DateEdit::entryRefused);
        // Tab from the contact, as the header is filled in.
        contact->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 4 && QApplication::focusWidget() != date; ++i) {
            press(Qt::Key_Tab);
        }
        ASSERT_EQ(QApplication::focusWidget(), date);
        QWidget* save = form->tbarMain->widgetForAction(form->tbSaveClose);
        ASSERT_NE(save, nullptr);
        const double saved = scalar(S("SELECT count(*) FROM %1").arg(S(table)));

        QTest::keyClicks(date, S("31/02/2025"));
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_EQ(refused.count(), 1);
        EXPECT_EQ(frm->RecordMode, rmNew);
        EXPECT_EQ(scalar(S("SELECT count(*) FROM %1").arg(S(table))), saved);
        EXPECT_EQ(QApplication::focusWidget(), date);
        EXPECT_TRUE(statusHint().startsWith(S("\"31/02/2025\" is not a date")))
            << statusHint().toStdString();

        const QDate wanted(2025, 1, 15);
        QTest::keyClicks(date, QLocale().toString(wanted, date->displayFormat()));
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
        EXPECT_EQ(frm->RecordMode, rmDetails);
        EXPECT_EQ(
            dm().InvDatabase
                .scalar(S("SELECT TranDate FROM %1 ORDER BY DocNo DESC LIMIT 1").arg(S(table)))
                .toDate(),
            wanted);
        form->tbCloseFile->trigger();
    }
}

// A last line without an item is dropped by the save, and the line before
// it is saved once.
TEST_F(DocumentWindowTest, ALastLineWithoutAnItemIsDroppedAndNothingSavedTwice) {
    form = enter("miQuotation", 22);
    form->tbNew->trigger();
    auto* contact = form->pnlDocument->findChild<widgets::LookupCombo*>(S("rxdblkContact"));
    ASSERT_TRUE(contact->setKeyValue(S("C1")));
    view()->setFocus();
    typeLine("A1", "2");
    // The line's extended shows as money, as the footer's totals do.
    EXPECT_EQ(form->dxdbgDetail->cellText(0, S("Extended")),
              form->pnlDocument->findChild<QLineEdit*>(S("ceGrossTotal"))->text());
    press(Qt::Key_Down);
    tabTo("Notes");
    type("call first");
    press(Qt::Key_Tab);
    ASSERT_EQ(buffer().recordCount(), 2);
    form->tbSaveClose->trigger();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(scalar(S("SELECT count(*) FROM QuotationDetail")), 1);
    EXPECT_EQ(scalar(S("SELECT sum(Qty) FROM QuotationDetail")), 2);
}

// A positive amount typed into "Discount :" is the discount it names: it
// shows (2.00), its percentage 15.38, the net falls by it (taxed at the
// company's 6 %), and the save stores it negative. A negative percentage
// would make the amount add to the total: it is refused where it is typed,
// Tab staying on the percentage, which keeps its 0. Shift+Tab from the
// percentage goes back to the lines, past the read-only gross total.
TEST_F(DocumentWindowTest, ADiscountTypedWithoutItsSignLowersTheNet) {
    dm().InvDatabase.exec(S("UPDATE Company SET ApplyTax1 = 1, \"Tax1%\" = 6"));
    const struct {
        const char* command;
        int module;
        const char* table;
        const char* party;
        const char* qty;  // 13.00 at the price (4.00) or the cost (2.50)
    } kinds[] = {{"miQuotation", 22, "Quotation", "C1", "3.25"},
                 {"miReceive", 6, "Receive", "V1", "5.2"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.command);
        form = enter(k.command, k.module);
        form->tbNew->trigger();
        auto* contact = form->pnlDocument->findChild<widgets::LookupCombo*>(S("rxdblkContact"));
        ASSERT_TRUE(contact->setKeyValue(S(k.party)));
        const auto edit = [this](const char* name) {
            return form->pnlDocument->findChild<widgets::MoneyEdit*>(S(name));
        };
        widgets::MoneyEdit* percent = edit("ceDisc");
        widgets::MoneyEdit* amount = edit("ceDiscount");
        widgets::MoneyEdit* net = edit("ceNetTotal");
        // The documents of the kind, newest first.
        const auto stored = [&](const char* column) {
            return scalar(
                S("SELECT %1 FROM %2 ORDER BY DocNo DESC LIMIT 1").arg(S(column), S(k.table)));
        };
        const double saved = scalar(S("SELECT count(*) FROM %1").arg(S(k.table)));
        view()->setFocus();
        typeLine("A1", k.qty);
        ASSERT_EQ(gross()->value(), money("13"));

        QTest::mouseClick(percent, Qt::LeftButton, {}, QPoint(6, percent->height() / 2));
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), percent);
        type("-10");
        press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), percent);
        EXPECT_EQ(percent->value(), db::Currency());
        EXPECT_EQ(amount->value(), db::Currency());
        EXPECT_EQ(statusHint(),
                  S("The Discount % cannot be below 0: a negative discount would add to the total "
                    "instead of taking from it. Please enter 0 or more."));
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
        EXPECT_EQ(scalar(S("SELECT count(*) FROM %1").arg(S(k.table))), saved);
        press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), amount);

        type("2");
        press(Qt::Key_Tab);
        EXPECT_EQ(amount->text(), S("(2.00)"));
        EXPECT_EQ(amount->value(), money("-2"));
        EXPECT_EQ(percent->text(), S("15.38"));
        EXPECT_EQ(net->value(), money("11.66"));

        percent->setFocus();
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(inGrid()) << QApplication::focusWidget()->objectName().toStdString();

        form->tbSaveClose->trigger();
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
        EXPECT_EQ(stored("\"Discount$\""), -2);
        EXPECT_EQ(stored("Discount"), 15.3846);
        EXPECT_EQ(stored("NetTotal"), 11.66);
    }
}

// The status bar's hint follows the document while the pointer rests
// where it is: the lines' "Type an item ID..." goes when the document is
// saved (its lines take no typing then) and comes back with New; Delete's
// hint goes when New greys the command.
TEST_F(DocumentWindowTest, TheStatusBarHintFollowsTheDocument) {
    // The whole toolbar in sight, on the test's screen.
    frm->move(0, 0);
    frm->resize(frm->screen()->availableSize());
    QCoreApplication::processEvents();
    form = enter("miQuotation", 22);
    form->tbNew->trigger();
    pointAt(view()->viewport());
    EXPECT_EQ(statusHint(), TypedLinesHint());
    auto* contact = form->pnlDocument->findChild<widgets::LookupCombo*>(S("rxdblkContact"));
    ASSERT_TRUE(contact->setKeyValue(S("C1")));
    view()->setFocus();
    typeLine("A1", "2");
    form->tbSaveClose->trigger();
    ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    EXPECT_EQ(statusHint(), QString());

    pointAt(form->tbarMain->widgetForAction(form->tbDelete1));
    EXPECT_EQ(statusHint(), S("Delete current record"));
    form->dxdbgDetail->setFocus();
    press(Qt::Key_N, Qt::AltModifier);
    ASSERT_EQ(frm->RecordMode, rmNew);
    EXPECT_EQ(statusHint(), QString());

    pointAt(view()->viewport());
    EXPECT_EQ(statusHint(), TypedLinesHint());
}

// A new document whose lines come from lots says how to start them, in
// the grid and in the status bar, in its own words; the write-off, the
// adjustment's twin, in the adjustment's.
TEST_F(DocumentWindowTest, EmptyPickedLinesSayHowToStartThem) {
    const QString offset =
        S("Double click on the grid to display and offset available inventory items");
    const QString adjust = S("Double click on the grid to display and adjust inventory items");
    const struct {
        const char* command;
        int module;
        QString hint;
    } kinds[] = {
        {"miIssue", 7, offset},
        {"miTransfer", 8,
         S("Double click on the grid to display and transfer available inventory items from "
           "selected location")},
        {"miAdjustment", 15, adjust},
        {"miWriteOff", 28, adjust},
        {"miBOM", 112, offset},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.command);
        form = enter(k.command, k.module);
        form->tbNew->trigger();
        EXPECT_EQ(form->dxdbgDetail->placeholderText(), k.hint);
        // The tab that holds the lines in front (the assembly's header has
        // a tab of its own).
        for (QWidget* page = form->dxdbgDetail; page->parentWidget() != nullptr;
             page = page->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
                tabs != nullptr && tabs->indexOf(page) >= 0) {
                tabs->setCurrentWidget(page);
            }
        }
        pointAt(view()->viewport());
        EXPECT_EQ(statusHint(), k.hint);
        form->tbCloseFile->trigger();
    }
}

// Boxes that take no typing look it and can be read: on a new document of
// every kind (its totals, its number), and on saved ones, whose every
// figure is greyed and whose remarks take no typing.
TEST_F(DocumentWindowTest, BoxesThatTakeNoTypingLookItAndRead) {
    for (const DocumentKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        form = enter(kind.command, kind.module);
        form->tbNew->trigger();
        EXPECT_EQ(looks::boxesHardToTell(form->pgDetails), QStringList());
        form->tbCloseFile->trigger();
    }

    const auto saved = [this](const char* what) {
        SCOPED_TRACE(what);
        ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
        EXPECT_EQ(looks::boxesHardToTell(form->pgDetails), QStringList());
    };
    // A receipt of the company's, from its list.
    form = enter("miReceive", 6);
    form->dxdbgList->view()->setFocus();
    press(Qt::Key_Return);
    saved("receipt");

    form = enter("miQuotation", 22);
    form->tbNew->trigger();
    ASSERT_TRUE(form->pnlDocument->findChild<widgets::LookupCombo*>(S("rxdblkContact"))
                    ->setKeyValue(S("C1")));
    view()->setFocus();
    typeLine("A1", "2");
    form->tbSaveClose->trigger();
    saved("quotation");

    form = enter("miAdjustment", 15);
    auto* adjustment = dynamic_cast<TfrmAdjustment*>(form);
    ASSERT_NE(adjustment, nullptr);
    form->tbNew->trigger();
    adjustment->mmRemarks->setFocus();
    type("Counted twice");
    form->tbOffset->trigger();
    stocktest::pickLot(*adjustment, lotAt("L1"), 4);
    adjustment->pgOffset->tbConfirm->trigger();
    form->tbSaveClose->trigger();
    saved("adjustment");
    EXPECT_EQ(adjustment->mmRemarks->toPlainText(), S("Counted twice"));
}

// Lines made from picks take Tab on the cells the user may still change
// (expiry, notes, batch, serial number) and nowhere else.
TEST_F(DocumentWindowTest, OffsetLinesTakeTabOnTheirOwnCells) {
    TfrmIssue* issue = newIssue();
    ASSERT_NE(issue, nullptr);
    form->tbOffset->trigger();
    const qint64 l1 = lotAt("L1");
    const qint64 l2 = lotAt("L2");
    stocktest::pickLot(*issue, l1, 2);
    stocktest::pickLot(*issue, l2, 1);
    issue->pgOffset->tbConfirm->trigger();
    ASSERT_EQ(buffer().recordCount(), 2);
    form->dxdbgDetail->setCurrentSourceRow(0);
    form->dxdbgDetail->setCurrentColumn(S("ItemID"));
    view()->setFocus();
    QStringList visited;
    for (int i = 0; i < 8 && inGrid(); ++i) {
        press(Qt::Key_Tab);
        if (inGrid()) {
            visited << QString::number(line()) + S(":") + column();
        }
    }
    EXPECT_EQ(visited, (QStringList{"0:ExpDate", "0:Notes", "0:Batch", "0:SerialNo", "1:ExpDate",
                                    "1:Notes", "1:Batch", "1:SerialNo"}));
    press(Qt::Key_Tab);
    EXPECT_FALSE(inGrid());
}

// Alt+O shows the pick page with the keyboard in its lots: Space ticks
// the lot at the cursor, Tab goes on to its quantity.
TEST_F(DocumentWindowTest, ThePickPageTakesTheKeysAtOnce) {
    TfrmIssue* issue = issueOnItsLots();
    ASSERT_NE(issue, nullptr);
    ASSERT_TRUE(issue->pgOffset->isVisible());
    grid::DataGrid* lots = issue->pgOffset->dxdbgOffset;
    EXPECT_EQ(QApplication::focusWidget(), lots->view());
    lots->setCurrentColumn(S("All"));
    const int row = lots->currentSourceRow();
    ASSERT_GE(row, 0);
    press(Qt::Key_Space);
    EXPECT_TRUE(issue->pgOffset->Query().value(S("All")).toBool());
    press(Qt::Key_Tab);
    EXPECT_EQ(lots->currentColumn(), S("Proposed"));
    EXPECT_EQ(lots->currentSourceRow(), row);
}

// The pick page's unit cell is typed into as the lines' look-ups are: Down
// takes the unit typed and moves on; a unit the lot's item has not stays
// in the cell with the reason.
TEST_F(DocumentWindowTest, ThePickPagesUnitTakesWhatWasTyped) {
    TfrmIssue* issue = issueOnItsLots();
    ASSERT_NE(issue, nullptr);
    grid::DataGrid* lots = issue->pgOffset->dxdbgOffset;
    ASSERT_EQ(QApplication::focusWidget(), lots->view());
    const std::vector<int> shown = lots->proxy()->recordsInOrder();
    ASSERT_EQ(shown.size(), 2u);
    const int row = shown.front();
    lots->setCurrentSourceRow(row);
    lots->setCurrentColumn(S("ProductUOM"));
    type("KG");
    press(Qt::Key_Down);
    EXPECT_TRUE(lots->isEditing());
    EXPECT_EQ(lots->currentSourceRow(), row);
    EXPECT_EQ(frm->StatusPanelText(0), S("\"KG\" is not a unit of this item."));
    press(Qt::Key_Escape);
    type("pc");
    press(Qt::Key_Down);
    EXPECT_FALSE(lots->isEditing());
    EXPECT_NE(lots->currentSourceRow(), row);
    db::DataSet& query = issue->pgOffset->Query();
    EXPECT_EQ(query.valueAt(row, query.fieldIndex(S("ProposedUOM"))).toString(), S("PC"));
}

// Lots picked on a new adjustment's page (its header needs nothing typed)
// are the document's work as much as typed lines: leaving the module before
// Confirm asks first, whether the quantity was taken by Enter or is still
// in its cell; Cancel keeps the page and the picks.
TEST_F(DocumentWindowTest, LeavingThePickPageWithLotsPickedAsksFirst) {
    const auto pickAndLeave = [this](bool leftInCell) {
        SCOPED_TRACE(leftInCell ? "quantity still in its cell" : "quantity taken by Enter");
        form = enter("miAdjustment", 15);
        ASSERT_NE(form, nullptr);
        auto* adjustment = dynamic_cast<TfrmAdjustment*>(form);
        ASSERT_NE(adjustment, nullptr);
        form->tbNew->trigger();
        adjustment->mmRemarks->setFocus();
        press(Qt::Key_O, Qt::AltModifier);
        ASSERT_TRUE(adjustment->OffsetShown());
        grid::DataGrid* lots = adjustment->pgOffset->dxdbgOffset;
        db::DataSet& query = adjustment->pgOffset->Query();
        const qint64 l1 = lotAt("L1");
        ASSERT_NO_FATAL_FAILURE(stocktest::goToQuantity(*adjustment->pgOffset, l1));
        ASSERT_EQ(QApplication::focusWidget(), lots->view());
        type("4");
        if (!leftInCell) {
            press(Qt::Key_Return);
            ASSERT_TRUE(query.locate(S("AutoKey"), {l1}));
            ASSERT_DOUBLE_EQ(query.asDouble(S("Proposed")), 4);
        }

        boxes.clear();
        boxes.answer(MessageResult::Cancel);
        action("miReceive")->trigger();
        EXPECT_EQ(boxes.shown().size(), 1u);
        ASSERT_EQ(frm->Switcher().GetActiveModule(), 15) << "the picks went without a word";
        EXPECT_TRUE(adjustment->OffsetShown());
        lots->commitEdit();
        ASSERT_TRUE(query.locate(S("AutoKey"), {l1}));
        EXPECT_DOUBLE_EQ(query.asDouble(S("Proposed")), 4);
        adjustment->pgOffset->tbClear->trigger();
    };
    pickAndLeave(false);
    pickAndLeave(true);
}

// An issue to C1 with a lot picked but not confirmed, and the module left:
// the question comes, and Yes (save) saves the pick as Confirm takes it.
TEST_F(DocumentWindowTest, SavingWhenLeavingThePickPageKeepsThePicks) {
    TfrmIssue* issue = issueOnItsLots();
    ASSERT_NE(issue, nullptr);
    const qint64 l1 = lotAt("L1");
    ASSERT_NO_FATAL_FAILURE(stocktest::goToQuantity(*issue->pgOffset, l1));
    type("4");
    press(Qt::Key_Return);

    boxes.clear();
    boxes.answer(MessageResult::Yes);
    action("miReceive")->trigger();
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown().front().text, S("Do you want to save the changes?"));
    EXPECT_EQ(boxes.shown().size(), 1u) << boxes.last().text.toStdString();
    EXPECT_EQ(frm->Switcher().GetActiveModule(), 6);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Issue")), 1);
    EXPECT_EQ(scalar(S("SELECT SUM(Qty) FROM IssueDetail")), 4);
    EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE AutoKey = %1").arg(l1)), 6);
}

// A quantity above what the lot holds is brought down to the balance, one
// below 0 up to 0; the user who typed 12 (or -2) is told why the cell now
// shows 10 (or 0), not left to find the change on the confirmed line.
TEST_F(DocumentWindowTest, APickAboveTheBalanceIsToldWhenBroughtDown) {
    TfrmIssue* issue = issueOnItsLots();
    ASSERT_NE(issue, nullptr);
    db::DataSet& query = issue->pgOffset->Query();
    const qint64 l1 = lotAt("L1");
    for (const auto& [typed, kept] : {std::pair{"12", 10.0}, std::pair{"-2", 0.0}}) {
        SCOPED_TRACE(typed);
        ASSERT_NO_FATAL_FAILURE(stocktest::goToQuantity(*issue->pgOffset, l1));
        boxes.clear();
        QStatusTipEvent clear{QString()};
        QCoreApplication::sendEvent(frm.get(), &clear);
        type(typed);
        press(Qt::Key_Return);
        ASSERT_TRUE(query.locate(S("AutoKey"), {l1}));
        ASSERT_DOUBLE_EQ(query.asDouble(S("Proposed")), kept);  // the lot holds 10
        EXPECT_TRUE(!statusHint().isEmpty() || !boxes.shown().empty())
            << typed << " typed became " << kept << " without a word";
    }
}

// A lot whose balance another program stored as a text that is no number:
// its pick page shows that text, not 0; a quantity typed on it stays as
// typed, the status bar saying where the file holds no number, and
// Confirm refuses the pick by that place instead of confirming nothing
// (which left the save to say there were no lines). Nothing is written.
TEST_F(DocumentWindowTest, ALotWhoseBalanceIsNoNumberIsShownAsItIsAndItsPickRefusedWhereItLies) {
    const qint64 l1 = lotAt("L1");
    dm().InvDatabase.exec(S("UPDATE StockIn SET Balance = 'abc' WHERE AutoKey = ?"), {l1});
    const QString refusal = S("The value in StockIn (AutoKey %1): Balance is not a number and "
                              "cannot be used. Please correct it.")
                                .arg(l1);
    TfrmIssue* issue = issueOnItsLots();
    ASSERT_NE(issue, nullptr);
    db::DataSet& query = issue->pgOffset->Query();
    ASSERT_TRUE(query.locate(S("AutoKey"), {l1}));
    EXPECT_EQ(issue->pgOffset->dxdbgOffset->cellText(query.recNo(), S("Balance")), S("abc"));

    ASSERT_NO_FATAL_FAILURE(stocktest::goToQuantity(*issue->pgOffset, l1));
    QStatusTipEvent clear{QString()};
    QCoreApplication::sendEvent(frm.get(), &clear);
    type("4");
    press(Qt::Key_Return);
    ASSERT_TRUE(query.locate(S("AutoKey"), {l1}));
    EXPECT_DOUBLE_EQ(query.asDouble(S("Proposed")), 4);
    EXPECT_EQ(statusHint(), refusal);

    boxes.clear();
    issue->pgOffset->tbConfirm->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().text, refusal);
    EXPECT_TRUE(issue->OffsetShown());
    EXPECT_TRUE(buffer().isEmpty());
    EXPECT_EQ(dm().InvDatabase.scalar(S("SELECT Balance FROM StockIn WHERE AutoKey = ?"), {l1})
                  .toString(),
              S("abc"));
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Issue")), 0);
}

// Another module, and the end of the program, ask about a changed
// document too; Cancel keeps it on screen.
TEST_F(DocumentWindowTest, LeavingTheModuleOrTheProgramAsksFirst) {
    form = enter("miReceive", 6);
    form->tbNew->trigger();
    view()->setFocus();
    typeLine("A1", "3");

    boxes.answer(MessageResult::Cancel);
    action("miIssue")->trigger();
    EXPECT_EQ(frm->Switcher().GetActiveModule(), 6);
    EXPECT_EQ(buffer().recordCount(), 1);

    boxes.answer(MessageResult::Cancel);
    frm->close();
    EXPECT_TRUE(frm->isVisible());
    EXPECT_EQ(buffer().recordCount(), 1);
    EXPECT_EQ(boxes.shown().size(), 2u);

    boxes.answer(MessageResult::No);
    action("miIssue")->trigger();
    EXPECT_EQ(frm->Switcher().GetActiveModule(), 7);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Receive")), 2);
}

// The write-off window shows, lists, voids and reports write-offs, never
// the adjustments its layout is borrowed from.
TEST_F(DocumentWindowTest, TheWriteOffWindowActsOnWriteOffsOnly) {
    // An adjustment and a write-off, each of lot L1.
    form = enter("miAdjustment", 15);
    auto* adjustment = dynamic_cast<TfrmAdjustment*>(form);
    ASSERT_NE(adjustment, nullptr);
    const qint64 l1 = lotAt("L1");
    form->tbNew->trigger();
    form->tbOffset->trigger();
    stocktest::pickLot(*adjustment, l1, 4);
    adjustment->pgOffset->tbConfirm->trigger();
    form->tbSaveClose->trigger();
    ASSERT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();

    form = enter("miWriteOff", 28);
    auto* writeOff = dynamic_cast<TfrmWriteOff*>(form);
    ASSERT_NE(writeOff, nullptr);
    EXPECT_EQ(form->dxdbgList->recordCount(), 0);
    EXPECT_EQ(form->dxdbgList->caption(S("WriteOffID")), S("Write-Off ID"));
    form->tbNew->trigger();
    form->tbOffset->trigger();
    db::DataSet& page = writeOff->pgOffset->Query();
    ASSERT_TRUE(page.locate(S("AutoKey"), {l1}));
    page.edit();
    page.setValue(S("ProposedCost"), QVariant::fromValue(money("2")));
    page.post();
    writeOff->pgOffset->tbConfirm->trigger();
    form->tbSaveClose->trigger();
    ASSERT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(writeOff->lblID->text(), S("Write-Off ID : 1"));
    EXPECT_EQ(form->dxdbgDetail->recordCount(), 1);
    EXPECT_EQ(form->dxdbgDetail->cellValue(0, S("Qty")).toDouble(), 6);  // the lot's balance

    // The list holds the write-off; Delete on its row voids it and leaves
    // the adjustment alone.
    form->tbCloseFile->trigger();
    EXPECT_EQ(form->dxdbgList->recordCount(), 1);
    form->dxdbgList->view()->setFocus();
    boxes.answer(MessageResult::Yes);
    press(Qt::Key_Delete);
    EXPECT_EQ(scalar(S("SELECT Voided FROM WriteOff")), 1);
    EXPECT_EQ(scalar(S("SELECT Voided FROM Adjustment")), 0);

    // Entered afresh, the same.
    action("miReceive")->trigger();
    form = enter("miWriteOff", 28);
    EXPECT_EQ(form->dxdbgList->recordCount(), 1);
    form->tbEdit->trigger();
    EXPECT_EQ(form->dxdbgDetail->recordCount(), 1);
}

}  // namespace

// A transfer takes lots of its From location only: lots picked at L1 and
// not yet confirmed go when the user types L2 over L1, and Offset then
// shows the lots of L2, none picked, not those of L1 with their picks.
TEST_F(DocumentWindowTest, AnotherFromLocationDropsPicksNotYetConfirmed) {
    auto* transfer = dynamic_cast<TfrmTransfer*>(enter("miTransfer", 8));
    ASSERT_NE(transfer, nullptr);
    form = transfer;
    form->tbNew->trigger();
    const auto typeFrom = [&](const char* location) {
        transfer->rxdblkLocFrom->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        type(location);
        press(Qt::Key_Tab);
        ASSERT_EQ(transfer->rxdblkLocFrom->keyValue().toString(), S(location));
    };
    typeFrom("L1");
    press(Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(transfer->OffsetShown());
    db::DataSet& query = transfer->pgOffset->Query();
    const qint64 l1 = lotAt("L1");
    const qint64 l2 = lotAt("L2");
    ASSERT_NO_FATAL_FAILURE(stocktest::goToQuantity(*transfer->pgOffset, l1));
    type("4");
    press(Qt::Key_Return);
    ASSERT_TRUE(query.locate(S("AutoKey"), {l1}));
    ASSERT_DOUBLE_EQ(query.asDouble(S("Proposed")), 4);

    typeFrom("L2");
    press(Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(transfer->OffsetShown());
    EXPECT_FALSE(query.locate(S("AutoKey"), {l1}))
        << "the lot of L1, 4 picked, is offered on a transfer from L2";
    EXPECT_TRUE(query.locate(S("AutoKey"), {l2}));
}
