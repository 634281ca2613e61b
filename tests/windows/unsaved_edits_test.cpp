// Windows that keep what the user typed until Save ask before they are
// left with it unsaved, as the documents do: Yes saves (and stays when the
// save is refused), No drops, Cancel stays with everything typed. The
// master-data cards (item, customer, vendor, location, unit) and the
// company record ask the same.

#include "app/preferences_form.h"
#include "data/reg_settings.h"
#include "master/maintenance_form.h"
#include "master/price_schedule_form.h"
#include "platform/grid/data_grid.h"
#include "stock/document_frame.h"
#include "tests/windows/program_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <ostream>

namespace {

using apptest::S;
using os::MessageResult;

const QString kQuestion = S("Do you want to save the changes?");

// One window that keeps the user's edits until Save. A card is changed by
// typing `typed` over its entry `entry` (the preferences by ticking
// "Invoice To Issue", the price schedule by typing C1's "Price 1"); `stored`
// reads what the company file then holds, `typed` as text.
struct EditingWindow {
    const char* name;
    const char* command;
    int module;
    const char* entry = nullptr;
    const char* typed = nullptr;
    const char* stored = nullptr;
};

const EditingWindow kPreferences{.name = "Preferences",
                                 .command = "miPreferences",
                                 .module = 26,
                                 .typed = "1",
                                 .stored = "SELECT Inv_Issue FROM Preference"};
const EditingWindow kPriceSchedule{.name = "PriceSchedule",
                                   .command = "miPriceSchedule",
                                   .module = 27,
                                   .typed = "12.5",
                                   .stored = "SELECT Price1 FROM PriceSchedule WHERE ID = 'C1'"};
const EditingWindow kItem{.name = "Item",
                          .command = "miItem",
                          .module = 1,
                          .entry = "edItemDesc",
                          .typed = "Blue widget",
                          .stored = "SELECT ItemDesc FROM Item WHERE ItemID = 'A1'"};
const EditingWindow kCustomer{.name = "Customer",
                              .command = "miCustomer",
                              .module = 2,
                              .entry = "edName",
                              .typed = "Ann Smith",
                              .stored = "SELECT Name FROM Contact WHERE Type = 'C' AND ID = 'C1'"};
const EditingWindow kVendor{.name = "Vendor",
                            .command = "miVendor",
                            .module = 3,
                            .entry = "edName",
                            .typed = "Bolt Supply",
                            .stored = "SELECT Name FROM Contact WHERE Type = 'V' AND ID = 'V1'"};
const EditingWindow kLocation{.name = "Location",
                              .command = "miLocation",
                              .module = 4,
                              .entry = "edLocDesc",
                              .typed = "Back room",
                              .stored = "SELECT LocDesc FROM Location WHERE LocID = 'L1'"};
const EditingWindow kUnit{.name = "Unit",
                          .command = "miUOM",
                          .module = 5,
                          .entry = "edUOMDesc",
                          .typed = "Pieces",
                          .stored = "SELECT UOMDesc FROM UOM WHERE UOMID = 'PC'"};
const EditingWindow kCompany{.name = "Company",
                             .command = "miCompanyInfo",
                             .module = 11,
                             .entry = "edCompName",
                             .typed = "Acme Trading",
                             .stored = "SELECT CompName FROM Company"};

void PrintTo(const EditingWindow& window, std::ostream* os) {
    *os << window.name;
}

// Whether `value` read from the company file is `typed`: as a number where
// it is one (a tick, a price), else as text.
bool holds(const QVariant& value, const char* typed) {
    bool number = false;
    const double wanted = S(typed).toDouble(&number);
    return number ? value.toDouble() == wanted : value.toString() == S(typed);
}

struct LeaveCase {
    EditingWindow window;
    MessageResult answer;
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.window.name << '/' << c.answer;
}

// A location L1, the customer C1, the vendor V1 and the item A1 counted in
// PC: one price-schedule row for each contact.
class UnsavedEditsWindows : public windowstest::ProgramWindowsTest {
  protected:
    void SetUp() override {
        ProgramWindowsTest::SetUp();
        openSmallCompany();
    }

    void enter(const EditingWindow& window) {
        action(window.command)->trigger();
        ASSERT_EQ(int(frm->GetActiveModule()), window.module) << boxes.last().text.toStdString();
    }

    // Leaves by the menu's keys from where the focus is: Alt+M, then U for
    // the units of measure (I for the items from the units).
    void leave(const EditingWindow& window) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_M, Qt::AltModifier);
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr) << "no menu opened from " << focus->objectName().toStdString();
        QTest::keyClick(menu, window.module == kUnit.module ? Qt::Key_I : Qt::Key_U);
        // The offscreen platform leaves the closed menu active; a desktop
        // gives the main window back its keys.
        QApplication::setActiveWindow(frm.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    }

    // A card's entry, where the main window shows it.
    QLineEdit* entry(const EditingWindow& window) {
        return window.entry != nullptr ? frm->pnlDisplay->findChild<QLineEdit*>(S(window.entry))
                                       : nullptr;
    }
    // A master-data card is opened from its list with Enter, on the first
    // record; the company record is shown as entered.
    void open(const EditingWindow& window) {
        if (window.module <= kUnit.module) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key_Return);
        }
        if (window.entry != nullptr) {
            QLineEdit* edit = entry(window);
            ASSERT_NE(edit, nullptr);
            ASSERT_TRUE(edit->isVisible()) << window.entry;
        }
    }
    // The entry clicked into, its text selected with Ctrl+A and typed over.
    void typeInto(QLineEdit* edit, const char* text) {
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(6, edit->height() / 2));
        ASSERT_EQ(QApplication::focusWidget(), edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (*text == '\0') {
            QTest::keyClick(edit, Qt::Key_Backspace);
        }
        QTest::keyClicks(edit, S(text));
    }

    // "Invoice To Issue" on the "Transaction Posting" page, reached and
    // ticked with the mouse.
    QCheckBox* invoiceToIssue() {
        auto* form = frm->Switcher().FormAs<TfrmPreferences>(26);
        return form != nullptr ? form->FlagBox(S("Inv_Issue")) : nullptr;
    }
    void tickInvoiceToIssue() {
        auto* form = frm->Switcher().FormAs<TfrmPreferences>(26);
        ASSERT_NE(form, nullptr);
        QTabBar* tabs = form->pcPreferences->tabBar();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == S("Transaction Posting")) {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            }
        }
        QCheckBox* box = invoiceToIssue();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        ASSERT_TRUE(box->isChecked());
    }

    // The price schedule's grid, every group open, on C1's "Price 1".
    grid::DataGrid* priceGrid() {
        auto* form = frm->Switcher().FormAs<TfrmPriceSchedule>(27);
        return form != nullptr ? form->dxdbgPriceSchedule : nullptr;
    }
    int c1Row(grid::DataGrid* prices) {
        prices->expandAll();
        for (int row : prices->proxy()->recordsInOrder()) {
            if (prices->cellText(row, S("ID")) == S("C1")) {
                return row;
            }
        }
        return -1;
    }
    // Types 12.5 into C1's "Price 1" and leaves it in the cell's editor,
    // as a user who goes straight to the menu does.
    void typePrice() {
        grid::DataGrid* prices = priceGrid();
        ASSERT_NE(prices, nullptr);
        const int row = c1Row(prices);
        ASSERT_GE(row, 0);
        prices->setCurrentSourceRow(row);
        prices->setCurrentColumn(S("Price1"));
        prices->view()->setFocus();
        for (const char* c = kPriceSchedule.typed; *c != '\0'; ++c) {
            QTest::keyClick(QApplication::focusWidget(), *c);
        }
        ASSERT_TRUE(prices->isEditing());
    }

    void edit(const EditingWindow& window) {
        if (window.module == 26) {
            tickInvoiceToIssue();
        } else if (window.module == 27) {
            typePrice();
        } else {
            QLineEdit* edit = entry(window);
            ASSERT_NE(edit, nullptr);
            typeInto(edit, window.typed);
        }
    }
    // What the company file holds of the edit.
    bool stored(const EditingWindow& window) {
        const bool held = holds(dm().InvDatabase.scalar(S(window.stored)), window.typed);
        // The preferences are held in memory as well.
        return window.module == 26 ? held && RegSettings().Inv_Issue : held;
    }
    // What the window shows of it.
    bool shown(const EditingWindow& window) {
        if (window.module == 26) {
            return invoiceToIssue()->isChecked();
        }
        if (window.module == 27) {
            grid::DataGrid* prices = priceGrid();
            return prices->cellText(c1Row(prices), S("Price1")) == S("12.50");
        }
        QLineEdit* edit = entry(window);
        return edit != nullptr && edit->isVisible() && edit->text() == S(window.typed);
    }
};

class UnsavedEditsTest : public UnsavedEditsWindows,
                         public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(UnsavedEditsTest, LeavingByTheMenuAsksWhetherToSave) {
    const auto& [window, answer] = GetParam();
    // Nothing changed: left without a question.
    enter(window);
    open(window);
    leave(window);
    const int away = frm->GetActiveModule();
    EXPECT_NE(away, window.module);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();

    enter(window);
    open(window);
    edit(window);
    boxes.answer(answer);
    leave(window);
    ASSERT_EQ(boxes.shown().size(), 1u) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().text, kQuestion);
    EXPECT_EQ(boxes.unansweredQuestions(), 0);
    EXPECT_EQ(stored(window), answer == MessageResult::Yes);
    if (answer == MessageResult::Cancel) {
        // Still there, with what was typed.
        EXPECT_EQ(int(frm->GetActiveModule()), window.module);
        EXPECT_TRUE(shown(window));
        return;
    }
    EXPECT_EQ(int(frm->GetActiveModule()), away);
    // Entered again: the window shows what the file holds, and nothing is
    // left to ask about.
    enter(window);
    open(window);
    EXPECT_EQ(shown(window), answer == MessageResult::Yes);
    boxes.clear();
    leave(window);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
}

std::string caseName(const ::testing::TestParamInfo<LeaveCase>& info) {
    const char* answer = info.param.answer == MessageResult::Yes  ? "Yes"
                         : info.param.answer == MessageResult::No ? "No"
                                                                  : "Cancel";
    return std::string(info.param.window.name) + answer;
}

std::vector<LeaveCase> leaveCases() {
    std::vector<LeaveCase> cases;
    for (const EditingWindow& window :
         {kPreferences, kPriceSchedule, kItem, kCustomer, kVendor, kLocation, kUnit, kCompany}) {
        for (MessageResult answer :
             {MessageResult::Yes, MessageResult::No, MessageResult::Cancel}) {
            cases.push_back({window, answer});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Windows, UnsavedEditsTest, ::testing::ValuesIn(leaveCases()), caseName);

// Within a card too, List, New and Previous or Next ask before a changed
// card is dropped: Cancel stays with what was typed, No drops it and goes,
// Yes saves it and goes.
TEST_F(UnsavedEditsWindows, MovingWithinACardAsksToo) {
    struct Way {
        const char* name;
        QAction* TMaintenanceForm::*command;
    };
    const Way ways[] = {{"List", &TMaintenanceForm::tbCloseFile},
                        {"New", &TMaintenanceForm::tbDetailsNew},
                        {"Next", &TMaintenanceForm::tbDetailsDown}};
    enter(kItem);
    auto* form = frm->Switcher().FormAs<TMaintenanceForm>(kItem.module);
    ASSERT_NE(form, nullptr);
    for (const Way& way : ways) {
        for (MessageResult answer :
             {MessageResult::Cancel, MessageResult::No, MessageResult::Yes}) {
            SCOPED_TRACE(std::string(way.name) + " " + std::to_string(int(answer)));
            if (!form->DetailsShown() || frm->RecordMode == rmNew) {
                form->tbCloseFile->trigger();
                form->dxdbgList->setFocus();
                open(kItem);
            }
            const QString typed = S("%1 %2").arg(S(way.name)).arg(int(answer));
            typeInto(entry(kItem), typed.toUtf8().constData());
            boxes.clear();
            boxes.answer(answer);
            (form->*way.command)->trigger();
            ASSERT_EQ(boxes.shown().size(), 1u) << boxes.last().text.toStdString();
            EXPECT_EQ(boxes.last().text, kQuestion);
            EXPECT_EQ(dm().InvDatabase.scalar(S(kItem.stored)).toString() == typed,
                      answer == MessageResult::Yes);
            if (answer == MessageResult::Cancel) {
                EXPECT_TRUE(form->DetailsShown());
                EXPECT_EQ(entry(kItem)->text(), typed);
                // Put back as stored, for the next case.
                boxes.answer(MessageResult::No);
                form->tbCloseFile->trigger();
            }
        }
    }
}

// A save refused (the row was changed at another workstation meanwhile)
// keeps the window and the price typed, and says why.
TEST_F(UnsavedEditsWindows, ARefusedSaveKeepsTheWindow) {
    enter(kPriceSchedule);
    typePrice();
    dm().InvDatabase.exec(S("UPDATE PriceSchedule SET Price1 = 3 WHERE ID = 'C1'"));
    boxes.answer(MessageResult::Yes);
    leave(kPriceSchedule);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown().front().text, kQuestion);
    EXPECT_EQ(boxes.last().kind, os::MessageKind::Error);
    EXPECT_EQ(int(frm->GetActiveModule()), 27);
    EXPECT_TRUE(shown(kPriceSchedule));
}

// A card whose save is refused (the item's description emptied) keeps the
// card, says why and puts the focus where it is to be put right; the file
// keeps what it held.
TEST_F(UnsavedEditsWindows, ARefusedCardSaveKeepsTheCard) {
    enter(kItem);
    open(kItem);
    QLineEdit* description = entry(kItem);
    ASSERT_NE(description, nullptr);
    const QString before = dm().InvDatabase.scalar(S(kItem.stored)).toString();
    typeInto(description, "");
    boxes.answer(MessageResult::Yes);
    leave(kItem);
    ASSERT_EQ(boxes.shown().size(), 2u) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.shown().front().text, kQuestion);
    EXPECT_EQ(boxes.last().kind, os::MessageKind::Information);
    EXPECT_EQ(int(frm->GetActiveModule()), kItem.module);
    EXPECT_TRUE(description->isVisible());
    EXPECT_TRUE(description->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), description);
    EXPECT_EQ(dm().InvDatabase.scalar(S(kItem.stored)).toString(), before);
}

// Open Company asks once, though it leaves the module on its way to the
// welcome window: No drops the card's edit there.
TEST_F(UnsavedEditsWindows, OpeningAnotherCompanyAsksOnce) {
    enter(kCustomer);
    open(kCustomer);
    edit(kCustomer);
    boxes.answer(MessageResult::No);
    // The welcome window is modal; it is closed as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    closer.start(20);
    action("miOpenCompany")->trigger();
    closer.stop();
    ASSERT_EQ(boxes.shown().size(), 1u) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().text, kQuestion);
    EXPECT_EQ(boxes.unansweredQuestions(), 0);
    EXPECT_NE(int(frm->GetActiveModule()), kCustomer.module);
    EXPECT_FALSE(stored(kCustomer));
}

// Closing the program with unsaved edits asks the same: Cancel keeps it
// open with the edit, Yes saves it and closes.
class ClosingTheProgramTest : public UnsavedEditsWindows,
                              public ::testing::WithParamInterface<EditingWindow> {};

TEST_P(ClosingTheProgramTest, AsksWhetherToSave) {
    const EditingWindow& window = GetParam();
    enter(window);
    open(window);
    edit(window);
    boxes.answer(MessageResult::Cancel);
    EXPECT_FALSE(frm->close());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().text, kQuestion);
    EXPECT_TRUE(frm->isVisible());
    EXPECT_TRUE(shown(window));
    EXPECT_FALSE(stored(window));

    boxes.clear();
    boxes.answer(MessageResult::Yes);
    EXPECT_TRUE(frm->close());
    ASSERT_EQ(boxes.shown().size(), 1u) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().text, kQuestion);
    // The company file is closed: read it afresh.
    db::Connection file;
    file.open(dir.file(S("company.zqv")));
    EXPECT_TRUE(holds(file.scalar(S(window.stored)), window.typed));
}

INSTANTIATE_TEST_SUITE_P(Windows, ClosingTheProgramTest,
                         ::testing::Values(kPreferences, kLocation, kCompany),
                         [](const ::testing::TestParamInfo<EditingWindow>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- page tabs

// Clicks, on every tab widget shown under `root`, each tab but the one in
// front, one after the other from the next on, as a user looks through a
// card's pages; the focus stays where the clicks leave it.
void clickThroughPages(QWidget* root) {
    for (QTabWidget* pages : root->findChildren<QTabWidget*>()) {
        QTabBar* tabs = pages->tabBar();
        if (!tabs->isVisible()) {
            continue;
        }
        const int shown = tabs->currentIndex();
        for (int i = 1; i < tabs->count(); ++i) {
            const int tab = (shown + i) % tabs->count();
            if (tabs->isTabVisible(tab) && tabs->isTabEnabled(tab)) {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
                ASSERT_EQ(pages->currentIndex(), tab) << pages->objectName().toStdString();
            }
        }
    }
}

struct PagedCard {
    EditingWindow window;
    // When the record shown was last saved.
    const char* modifiedAt;
};

void PrintTo(const PagedCard& card, std::ostream* os) {
    *os << card.window.name;
}

class PageTabsTest : public UnsavedEditsWindows, public ::testing::WithParamInterface<PagedCard> {};

// A record's card shown and its pages looked through by their tabs, then
// New by its key, Alt+N: nothing was changed, so nothing is asked (a Yes
// would store the record again) and the record stays as stored. Only an
// edit makes the question.
TEST_P(PageTabsTest, LookingThroughACardsPagesChangesNothing) {
    const auto& [window, modifiedAt] = GetParam();
    enter(window);
    auto* form = frm->Switcher().FormAs<TMaintenanceForm>(window.module);
    ASSERT_NE(form, nullptr);
    open(window);
    const QVariant stored = dm().InvDatabase.scalar(S(modifiedAt));
    // The user clicks into the first box of the page in front, which the
    // pages turned then hide (a money box shows its plain figure while it
    // has the focus).
    auto* pages = frm->pnlDisplay->findChild<QTabWidget*>(S("pcDetails"));
    ASSERT_NE(pages, nullptr);
    for (QLineEdit* box : pages->currentWidget()->findChildren<QLineEdit*>()) {
        if (box->isVisible() && box->isEnabled() && !box->isReadOnly()) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            ASSERT_TRUE(box->hasFocus() || box->parentWidget()->hasFocus())
                << box->objectName().toStdString();
            break;
        }
    }
    clickThroughPages(frm->pnlDisplay);
    boxes.answer(MessageResult::Yes);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(frm->RecordMode, rmNew);
    EXPECT_EQ(dm().InvDatabase.scalar(S(modifiedAt)), stored);

    // An edit still asks, the pages looked through after it as well.
    boxes.clear();
    form->tbCloseFile->trigger();
    form->dxdbgList->setFocus();
    open(window);
    edit(window);
    clickThroughPages(frm->pnlDisplay);
    boxes.answer(MessageResult::No);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().text, kQuestion);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, PageTabsTest,
    ::testing::Values(
        PagedCard{kItem, "SELECT ModifiedAt FROM Item WHERE ItemID = 'A1'"},
        PagedCard{kCustomer, "SELECT ModifiedAt FROM Contact WHERE Type = 'C' AND ID = 'C1'"},
        PagedCard{kVendor, "SELECT ModifiedAt FROM Contact WHERE Type = 'V' AND ID = 'V1'"},
        PagedCard{kUnit, "SELECT ModifiedAt FROM UOM WHERE UOMID = 'PC'"}),
    [](const ::testing::TestParamInfo<PagedCard>& info) {
        return std::string(info.param.window.name);
    });

// The company card and the preferences, looked through by their page
// tabs, are left without a question; a new document's pages likewise.
TEST_F(UnsavedEditsWindows, LookingThroughAWindowsPagesIsNoChangeToAskAbout) {
    for (const EditingWindow& window : {kCompany, kPreferences}) {
        SCOPED_TRACE(window.name);
        enter(window);
        clickThroughPages(frm->pnlDisplay);
        leave(window);
        EXPECT_NE(frm->GetActiveModule(), window.module);
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    }
    for (const char* command : {"miReceive", "miIssue", "miInvoice"}) {
        SCOPED_TRACE(command);
        action(command)->trigger();
        auto* document =
            dynamic_cast<TDocumentFrame*>(frm->Switcher().Form(frm->GetActiveModule()));
        ASSERT_NE(document, nullptr);
        document->tbNew->trigger();
        clickThroughPages(frm->pnlDisplay);
        boxes.answer(MessageResult::Yes);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
        boxes.clear();
    }
}

}  // namespace
