// The keyboard of every window the program has, as a user meets it: no
// two controls answer to one Alt letter, every letter shown does what it
// shows (in a docked module before the main menu's), a module starts the
// keyboard in its first field, Tab follows the layout and Enter presses
// the window's default command.
//
// Every module form the program registers (module_forms.cpp) is checked
// for its letters and its first field without being listed here. A window's Tab order and its
// Enter key are checked for the rows of kWindows: a new form adds one row
// (its module number, or a `make` for a dialog) with the names of its
// controls.

#include "app/about_box.h"
#include "app/admin_password_form.h"
#include "app/associate_registry_form.h"
#include "app/backup_form.h"
#include "app/lookup_form.h"
#include "app/password_form.h"
#include "app/restore_form.h"
#include "app/user_management_form.h"
#include "app/welcome_form.h"
#include "master/address_form.h"
#include "master/name_form.h"
#include "master/quick_item_form.h"
#include "master/quick_master_forms.h"
#include "master/unit_form.h"
#include "platform/db/dataset.h"
#include "platform/report/report_designer.h"
#include "platform/widgets/side_bar.h"
#include "platform/widgets/tool_bar_layout.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/company_file.h"
#include "tests/windows/keyboard_check.h"
#include "tests/windows/looks_check.h"
#include "tests/windows/program_fixture.h"
#include "trade/engine/trade_document_kind.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

using apptest::S;

class KeyboardTest : public windowstest::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        activate(frm.get());
    }

    static void activate(QWidget* window) {
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    static QString report(const QStringList& problems) { return problems.join(QLatin1Char('\n')); }
};

// A new record on a maintenance module's card.
void newRecord(QWidget& scope) {
    auto* action = scope.findChild<QAction*>(S("tbNew"));
    ASSERT_NE(action, nullptr);
    action->trigger();
}

// ---------------------------------------------------------------- menus

TEST_F(KeyboardTest, EachMenuGivesEveryItemItsOwnLetter) {
    QStringList problems = keyboard::menuClashes(frm->menuBar());
    problems << keyboard::menuClashes(frm->pmenuGrid);
    EXPECT_TRUE(problems.isEmpty()) << report(problems).toStdString();
    EXPECT_EQ(keyboard::menuBarLetters(frm.get()), S("FMTDVRPH"));
}

// ---------------------------------------------------------------- modules

// Every module form of the program that the main window docks (those its
// commands open and the report views), as the user sees it on entry and on
// a new record: its own letters differ and are none of the menu bar's, and
// each letter shown, the menus' among them, reaches what shows it both
// with the focus where the module leaves it and from the side bar (Alt+D
// opens the Document menu wherever the focus is, never deletes a unit's
// conversion). No command that takes data away holds a menu's letter, the
// toolbar shows the letters its commands answer to, and each command of
// every toolbar, on whichever page, answers a key (its buttons take no Tab
// stop, so Delete, Previous, Next and List were left to the mouse).
TEST_F(KeyboardTest, EveryLetterOfAModuleAndOfTheMenusReachesWhatShowsIt) {
    std::vector<int> modules = dockedModules();
    // A report view of each kind of view form (the print-outs of the
    // documents share one, as do the cross-tab views): only their reports
    // differ.
    std::set<QString> viewForms;
    for (int n = 1; n <= LastModuleTableNumber; ++n) {
        if (!IsReportView(n) || !frm->Registry().IsRegistered(n)) {
            continue;
        }
        frm->ShowModule(n);
        const QWidget* view = frm->Switcher().Form(n);
        if (view != nullptr && viewForms.insert(S(view->metaObject()->className())).second) {
            modules.push_back(n);
        }
    }
    const QString menus = keyboard::menuBarLetters(frm.get());
    int checked = 0;
    for (int n : modules) {
        SCOPED_TRACE(n);
        frm->ShowModule(n);
        if (frm->GetActiveModule() != n) {
            ADD_FAILURE() << "module " << n << " could not be entered";
            continue;
        }
        ++checked;
        const auto entered = [this, n]() -> QWidget* {
            frm->ShowModule(13);
            frm->ShowModule(n);
            return frm->pnlDisplay;
        };
        QStringList problems = keyboard::mnemonicClashes(entered(), menus);
        problems << keyboard::destructiveLetters(frm->pnlDisplay, menus);
        problems << keyboard::hiddenToolBarLetters(frm->pnlDisplay);
        problems << keyboard::toolBarCommandsOutOfReach(frm->pnlDisplay);
        problems << keyboard::deadLetters(entered, frm->dxSideBar1);
        auto* newAction = frm->pnlDisplay->findChild<QAction*>(S("tbNew"));
        if (newAction != nullptr && newAction->isEnabled()) {
            const auto card = [&entered]() -> QWidget* {
                QWidget* scope = entered();
                newRecord(*scope);
                return scope;
            };
            for (const QString& p : keyboard::mnemonicClashes(card(), menus) +
                                        keyboard::destructiveLetters(frm->pnlDisplay, menus) +
                                        keyboard::hiddenToolBarLetters(frm->pnlDisplay) +
                                        keyboard::toolBarCommandsOutOfReach(frm->pnlDisplay) +
                                        keyboard::deadLetters(card, frm->dxSideBar1)) {
                problems << S("a new record: ") + p;
            }
        }
        frm->ShowModule(13);
        EXPECT_TRUE(problems.isEmpty()) << "module " << n << ":\n"
                                        << report(problems).toStdString();
    }
    EXPECT_GE(checked, 4);  // at least the shell's own: 10, 12, 13, 26
}

// Every module, entered from the side bar, leaves the keyboard in its
// first field or list: typing goes there at once, not to the side bar.
TEST_F(KeyboardTest, EveryModuleLeavesTheKeyboardInItsFirstField) {
    holdOnly(TUser::RightNames());
    for (const TMainCommand& command : MainCommands()) {
        const std::vector<int> docked = dockedModules();
        if (command.Kind != TCommandKind::Module ||
            std::find(docked.begin(), docked.end(), command.Module) == docked.end()) {
            continue;
        }
        SCOPED_TRACE(command.name().toStdString());
        // From another module, with the focus left on the side bar.
        frm->ShowModule(command.Module == 13 ? 10 : 13);
        frm->dxSideBar1->setFocus();
        QAction* open = frm->Action(command.name());
        ASSERT_NE(open, nullptr);
        open->trigger();
        ASSERT_EQ(frm->GetActiveModule(), command.Module);
        const QStringList problems = keyboard::entryFocusProblems(frm->pnlDisplay);
        EXPECT_TRUE(problems.isEmpty()) << command.name().toStdString() << ":\n"
                                        << report(problems).toStdString();
    }
}

// Every control a module shows, on its list and on a new record's card,
// is reached by Tab: none is left to the mouse, and no control keeps the
// Tab key for itself.
TEST_F(KeyboardTest, TabReachesEveryControlOfEveryModule) {
    for (int n : dockedModules()) {
        frm->ShowModule(n);
        ASSERT_EQ(frm->GetActiveModule(), n);
        QStringList problems = keyboard::unreachableByTab(frm->pnlDisplay);
        auto* newRecord = frm->pnlDisplay->findChild<QAction*>(S("tbNew"));
        if (newRecord != nullptr && newRecord->isEnabled()) {
            newRecord->trigger();
            for (const QString& p : keyboard::unreachableByTab(frm->pnlDisplay)) {
                problems << S("a new record: ") + p;
            }
            frm->ShowModule(13);
        }
        EXPECT_TRUE(problems.isEmpty()) << "module " << n << ":\n"
                                        << report(problems).toStdString();
    }
}

// Every module, on entry and on a new record: Tab and Shift+Tab go round
// its fields without landing on a toolbar's button (Shift+Tab from a
// document's Type went to List, Next and Previous, and what was typed there
// was lost), and Enter on a button the focus is on presses it, as Space
// does (the Multi-Dimensional Analysis Query's buttons did nothing).
TEST_F(KeyboardTest, ToolbarsTakeNoTabAndEnterPressesTheFocusedButton) {
    for (int n : dockedModules()) {
        QStringList problems;
        for (const bool record : {false, true}) {
            frm->ShowModule(13);
            frm->ShowModule(n);
            ASSERT_EQ(frm->GetActiveModule(), n);
            if (record) {
                auto* add = frm->pnlDisplay->findChild<QAction*>(S("tbNew"));
                if (add == nullptr || !add->isEnabled()) {
                    continue;
                }
                add->trigger();
            }
            for (const QString& p : keyboard::toolBarTabStops(frm->pnlDisplay) +
                                        keyboard::enterOnButtonProblems(frm->pnlDisplay)) {
                problems << (record ? S("a new record: ") : QString()) + p;
            }
        }
        frm->ShowModule(13);
        EXPECT_TRUE(problems.isEmpty()) << "module " << n << ":\n"
                                        << report(problems).toStdString();
    }
}

// ---------------------------------------------------------------- the table

struct WindowCase {
    const char* name;
    // A module shown in the main window ...
    int module = 0;
    // ... or a window made for the test (shown, not run modally).
    std::function<std::unique_ptr<QWidget>(TfrmMain&)> make = {};
    // Brings the window to the state checked (a page of its tabs).
    std::function<void(QWidget&)> prepare = {};
    // Tab from the first reaches the others in this order.
    QStringList tabs = {};
    // Enter in the first presses the second.
    std::vector<std::pair<QString, QString>> enter = {};
    // A dialog's default button.
    QString defaultButton = {};
};

template <typename Dialog>
std::function<std::unique_ptr<QWidget>(TfrmMain&)> dialog() {
    return [](TfrmMain& main) { return std::make_unique<Dialog>(&main); };
}

std::function<void(QWidget&)> page(int index, const char* pages = "pcUserManagement") {
    return [index, pages](QWidget& window) {
        auto* tabs = window.findChild<QTabWidget*>(S(pages));
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentIndex(index);
    };
}

// The search tab of a maintenance module.
void searchTab(QWidget& scope) {
    auto* list = scope.findChild<QAction*>(S("tbCloseFile"));
    ASSERT_NE(list, nullptr);
    list->trigger();
    auto* tabs = scope.findChild<QTabWidget*>(S("pcMain"));
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(scope.findChild<QWidget*>(S("tsSearch")));
}

// The Search and Reference tabs, on the stock and the trade forms alike:
// the way Tab walks through them and what Enter presses.
const QStringList kSearchTabChain = {S("cbSearchCategory"), S("cbSearchClass"), S("cbSearchGroup"),
                                     S("edSearchItemID"),   S("btnQuery"),      S("btnAdd")};
const std::vector<std::pair<QString, QString>> kSearchEnter = {
    {S("edSearchItemID"), S("btnQuery")}};
const QStringList kReferenceTabChain = {S("cbDocType"), S("ceDocNo"), S("bbtnFind"), S("bbtnAdd")};
const std::vector<std::pair<QString, QString>> kReferenceEnter = {{S("ceDocNo"), S("bbtnFind")}};

// A stock document module on a new document, showing `tab` of its pages.
std::function<void(QWidget&)> newDocument(int tab) {
    return [tab](QWidget& display) {
        newRecord(display);
        auto* tabs = display.findChild<QTabWidget*>(S("pcDisplay"));
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentIndex(tab);
    };
}

// A lot-taking stock document on a new document, its offset page shown
// with `tab` of its tabs in front.
std::function<void(QWidget&)> offsetPage(int tab) {
    return [tab](QWidget& display) {
        newRecord(display);
        auto* offset = display.findChild<QAction*>(S("tbOffset"));
        ASSERT_NE(offset, nullptr);
        offset->trigger();
        auto* tabs = display.findChild<QTabWidget*>(S("pcOffset"));
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentIndex(tab);
    };
}

// A new record on a contact module's card, its Contact Info tab shown.
void newRecordContactInfo(QWidget& scope) {
    newRecord(scope);
    auto* tabs = scope.findChild<QTabWidget*>(S("pcDetails"));
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(scope.findChild<QWidget*>(S("tsContactInfo")));
}

// The address book with the kind of owner chosen, so that its ID is open.
void ownerKind(QWidget& scope) {
    auto* type = scope.findChild<QComboBox*>(S("cbType"));
    ASSERT_NE(type, nullptr);
    type->setCurrentIndex(0);
}

// A user ID and a password typed, so that OK can be used.
void typed(QWidget& window) {
    for (const char* name : {"edtUserID", "edtPassword"}) {
        auto* entry = window.findChild<QLineEdit*>(S(name));
        ASSERT_NE(entry, nullptr);
        QTest::keyClicks(entry, S("x"));
    }
}

const std::vector<WindowCase>& windows() {
    static const std::vector<WindowCase> rows = {
        {.name = "User Management, page User Administration",
         .module = 12,
         .prepare = page(0),
         .tabs = {S("lvUsers"), S("edUserID"), S("edUserName"), S("edPassword"),
                  S("edPasswordConfirmation"), S("btnAdd"), S("btnDelete")},
         .enter = {{S("edUserName"), S("btnAdd")}, {S("edPasswordConfirmation"), S("btnAdd")}}},
        {.name = "User Management, page User ID & Password",
         .module = 12,
         .prepare = page(1),
         .tabs = {S("lvChangeUsers"), S("edChangeUserID"), S("edChangeUserName"),
                  S("edChangePassword"), S("edChangePasswordConfirmation"), S("btnProperties")},
         .enter = {{S("edChangeUserName"), S("btnProperties")}}},
        {.name = "Cross-tab criteria, page Advanced",
         .module = 127,
         .prepare = page(1, "pcFind"),
         .tabs = {S("qt_tabwidget_tabbar"), S("mmAdv")}},
        {.name = "Lookup Database",
         .module = 10,
         .tabs = {S("cbGroup"), S("edDesc"), S("btnAdd"), S("btnDelete")},
         .enter = {{S("edDesc"), S("btnAdd")}}},
        {.name = "Item, the card",
         .module = 1,
         .prepare = newRecord,
         .tabs = {S("edItemID"), S("edItemDesc"), S("chkBOMContainer"), S("ceUCost"), S("ceUPrice"),
                  S("ceProfitMargin"), S("edPriceAlias"), S("cbUOM"), S("cePurTax"),
                  S("cePurDiscount"), S("ceSlsTax"), S("ceSlsDiscount")},
         .enter = {{S("edItemDesc"), S("tbSaveCloseButton")}}},
        {.name = "Item, the search",
         .module = 1,
         .prepare = searchTab,
         .tabs = {S("edSearchItemID"), S("cbSearchCategory"), S("cbSearchClass"),
                  S("cbSearchGroup"), S("dxfcbtnQuery")},
         .enter = {{S("edSearchItemID"), S("dxfcbtnQuery")},
                   {S("cbSearchGroup"), S("dxfcbtnQuery")}}},
        {.name = "Unit of measurement, the card",
         .module = 5,
         .prepare = newRecord,
         .tabs = {S("edUOMID"), S("edUOMDesc"), S("cbUOM"), S("edFactor"), S("cbConvertedUOM"),
                  S("btnAdd"), S("chkAutoReverse"), S("btnDelete")},
         .enter = {{S("edUOMDesc"), S("tbSaveCloseButton")}, {S("edFactor"), S("btnAdd")}}},
        {.name = "Item quick entry",
         .make = dialog<TfrmQItem>(),
         .tabs = {S("edItemID"), S("edItemDesc"), S("chkBOMContainer"), S("cbUOM"), S("cbStkType"),
                  S("ceUCost"), S("ceProfitMargin"), S("ceUPrice"), S("edPriceAlias"), S("btnAdd"),
                  S("btnCancel")},
         .defaultButton = S("btnAdd")},
        {.name = "Stock Ledger Card",
         .module = 30,
         .tabs = {S("cbValuationMethod"), S("chkByDate"), S("lvItem"), S("chkLocationID")},
         .enter = {{S("cbValuationMethod"), S("tbReport")}, {S("chkLocationID"), S("tbReport")}}},
        {.name = "Stock Valuation",
         .module = 51,
         .tabs = {S("cbCategory"), S("cbClass"), S("cbGroup"), S("cbLocation"),
                  S("cbValuationMethod"), S("chkByDate")},
         .enter = {{S("cbCategory"), S("tbQuery")},
                   {S("cbLocation"), S("tbQuery")},
                   {S("cbValuationMethod"), S("tbQuery")}}},
        {.name = "Inventory Info",
         .module = 50,
         .tabs = {S("cbCategory"), S("cbClass"), S("cbGroup"), S("cbLocation")},
         .enter = {{S("cbCategory"), S("tbQuery")}, {S("cbLocation"), S("tbQuery")}}},
        {.name = "Stock Take", .module = 56, .tabs = {S("lvLocation")}},
        {.name = "Inventory Info, the limits", .module = 14},
        {.name = "Multi Dimensional Stock Movement, the documents",
         .module = 49,
         .tabs = {S("lvDoc"), S("dxfcbtnDoc")}},
        {.name = "Reorder Schedule",
         .module = 55,
         .tabs = {S("rbAll"), S("grid::GridView")},
         .enter = {{S("rbAll"), S("tbReport")}}},
        {.name = "Product Performance",
         .module = 113,
         .tabs = {S("lvTran"), S("cbBy"), S("seTop"), S("cbType"), S("chkFrom"), S("chkTo")},
         .enter = {{S("seTop"), S("tbQuery")}}},
        {.name = "Business Performance",
         .module = 114,
         .tabs = {S("lvTran"), S("cbBy"), S("seTop"), S("cbType"), S("chkFrom"), S("chkTo"),
                  S("cbTarget")},
         .enter = {{S("cbTarget"), S("tbQuery")}}},
        {.name = "Receive, a new receipt",
         .module = 6,
         .prepare = newDocument(0),
         .tabs = {S("cbType"), S("rxdblkContact"), S("dtpDate"), S("edRefNo"), S("cbStatus"),
                  S("grid::GridView"), S("ceDisc"), S("ceDiscount"), S("chkTax1"), S("ceShpCost"),
                  S("chkTax2")}},
        {.name = "Receive, the item search",
         .module = 6,
         .prepare = newDocument(2),
         .tabs = kSearchTabChain,
         .enter = kSearchEnter},
        {.name = "Receive, the reference copy",
         .module = 6,
         .prepare = newDocument(1),
         .tabs = kReferenceTabChain,
         .enter = kReferenceEnter},
        {.name = "Issue, a new issue",
         .module = 7,
         .prepare = newDocument(0),
         .tabs = {S("cbType"), S("rxdblkContact"), S("dtpDate"), S("edRefNo"), S("cbStatus"),
                  S("grid::GridView")}},
        {.name = "Issue, the offset page",
         .module = 7,
         .prepare = offsetPage(0),
         .tabs = {S("qt_tabwidget_tabbar"), S("grid::GridView")}},
        {.name = "Issue, the reference look-up",
         .module = 7,
         .prepare = offsetPage(1),
         .tabs = {S("cbDocType"), S("ceDocNo"), S("bbtnFind")},
         .enter = {{S("ceDocNo"), S("bbtnFind")}}},
        {.name = "Transfer, a new transfer",
         .module = 8,
         .prepare = newDocument(0),
         .tabs = {S("edRefNo"), S("rxdblkLocFrom"), S("rxdblkLocTo"), S("cbStatus"),
                  S("grid::GridView")}},
        {.name = "Adjustment, a new adjustment",
         .module = 15,
         .prepare = newDocument(0),
         .tabs = {S("cbStatus"), S("mmRemarks"), S("grid::GridView")}},
        {.name = "Adjustment, the offset page",
         .module = 15,
         .prepare = offsetPage(0),
         .tabs = {S("qt_tabwidget_tabbar"), S("grid::GridView")}},
        {.name = "Write-Off, a new write-off",
         .module = 28,
         .prepare = newDocument(0),
         .tabs = {S("cbStatus"), S("mmRemarks"), S("grid::GridView")}},
        {.name = "Write-Off, the offset page",
         .module = 28,
         .prepare = offsetPage(0),
         .tabs = {S("qt_tabwidget_tabbar"), S("grid::GridView")}},
        {.name = "Bill Of Materials, a new BOM",
         .module = 112,
         .prepare = newDocument(0),
         .tabs = {S("edBOMID"), S("rxdblkItem"), S("rxdblkUOM"), S("rxdblkLoc"), S("dtpDate"),
                  S("cbStatus"), S("cbBatch"), S("edSerial"), S("chkExpDate"), S("dtpExpDate"),
                  S("rxceLabourCost"), S("rxceOtherCost"), S("mmRemarks")}},
        {.name = "Opening Balance, a new document",
         .module = 29,
         .prepare = newDocument(0),
         .tabs = {S("cbType"), S("rxdblkContact"), S("dtpDate"), S("edRefNo"), S("cbStatus"),
                  S("grid::GridView")}},
        {.name = "Customer, the card",
         .module = 2,
         .prepare = newRecord,
         .tabs = {S("edID"), S("edName"), S("chkHold"), S("ceCreditLimit"), S("ceDiscount"),
                  S("cbPriceSchedule"), S("cbTerms"), S("cbBussType"), S("cbSalesPerson"),
                  S("cbRegion"), S("cbShipment")},
         .enter = {{S("edName"), S("tbSaveCloseButton")},
                   {S("ceCreditLimit"), S("tbSaveCloseButton")}}},
        {.name = "Customer, the contact info",
         .module = 2,
         .prepare = newRecordContactInfo,
         .tabs = {S("edPhone1"), S("edPhone2"), S("edFax"), S("btnContact"), S("edContact"),
                  S("edEmail"), S("edWeb")},
         .enter = {{S("edEmail"), S("tbSaveCloseButton")}}},
        {.name = "Customer, the search",
         .module = 2,
         .prepare = searchTab,
         .tabs = {S("cbSearchBussType"), S("cbSearchRegion"), S("cbSearchTerms"),
                  S("cbSearchSalesPerson"), S("edSearchID"), S("cbSearchPriceSchedule"),
                  S("dxfcbtnQuery")},
         .enter = {{S("edSearchID"), S("dxfcbtnQuery")}}},
        {.name = "Vendor, the card",
         .module = 3,
         .prepare = newRecord,
         .tabs = {S("edID"), S("edName"), S("ceCreditLimit"), S("ceDiscount"), S("cbPriceSchedule"),
                  S("edBankID"), S("cbTerms"), S("cbBussType"), S("cbSalesPerson"), S("cbRegion"),
                  S("cbShipment")},
         .enter = {{S("edBankID"), S("tbSaveCloseButton")}}},
        {.name = "Location, the card",
         .module = 4,
         .prepare = newRecord,
         .tabs = {S("edLocID"), S("edLocDesc"), S("edPhone1"), S("edPhone2"), S("edFax"),
                  S("btnContact"), S("edContact"), S("edEmail"), S("edWeb")},
         .enter = {{S("edLocDesc"), S("tbSaveCloseButton")}, {S("edWeb"), S("tbSaveCloseButton")}}},
        {.name = "Address book",
         .module = 18,
         .prepare = ownerKind,
         .tabs = {S("cbType"), S("rxdblkID"), S("memAddress")}},
        {.name = "Address",
         .make = dialog<TfrmAddress>(),
         .tabs = {S("edStreet"), S("edStreet2"), S("cbCity"), S("cbState"), S("edZip"),
                  S("cbCountry"), S("btnOK"), S("btnCancel")},
         .defaultButton = S("btnOK")},
        {.name = "Name",
         .make = dialog<TfrmName>(),
         .tabs = {S("cbTitle"), S("edFirst"), S("edMiddle"), S("edLast"), S("cbSuffix"), S("btnOK"),
                  S("btnCancel")},
         .defaultButton = S("btnOK")},
        {.name = "Customer quick entry",
         .make = dialog<TfrmQCustomer>(),
         .tabs = {S("edID"), S("edName"), S("cbPriceSchedule"), S("btnAdd"), S("btnCancel")},
         .defaultButton = S("btnAdd")},
        {.name = "Vendor quick entry",
         .make = dialog<TfrmQVendor>(),
         .tabs = {S("edID"), S("edName"), S("cbPriceSchedule"), S("btnAdd"), S("btnCancel")},
         .defaultButton = S("btnAdd")},
        {.name = "Location quick entry",
         .make = dialog<TfrmQLoc>(),
         .tabs = {S("edID"), S("edName"), S("btnAdd"), S("btnCancel")},
         .defaultButton = S("btnAdd")},
        {.name = "Log-on",
         .make = dialog<TfrmPassword>(),
         .prepare = typed,
         .tabs = {S("edtUserID"), S("edtPassword"), S("btnOK"), S("btnCancel")},
         .defaultButton = S("btnOK")},
        {.name = "Supervisor log-on",
         .make =
             [](TfrmMain& main) {
                 auto form = std::make_unique<TfrmPassword>(&main);
                 form->SetMode(TPasswordMode::Supervisor);
                 return std::unique_ptr<QWidget>(std::move(form));
             },
         .prepare = typed,
         .tabs = {S("edtUserID"), S("edtPassword"), S("btnOK")},
         .defaultButton = S("btnOK")},
        {.name = "Administrator set-up",
         .make = dialog<TfrmAdminPassword>(),
         .tabs = {S("edtUserName"), S("edtUserID"), S("edtPassword"), S("edtConfirmation"),
                  S("btnOK"), S("btnCancel")},
         .defaultButton = S("btnOK")},
        {.name = "Restore",
         .make = dialog<TfrmRestore>(),
         .tabs = {S("edSourceFile"), S("edDestDir"), S("btnSource"), S("btnDest")},
         .enter = {{S("edSourceFile"), S("lblRestore")}, {S("edDestDir"), S("lblRestore")}}},
        {.name = "Backup",
         .make =
             [](TfrmMain& main) {
                 return std::unique_ptr<QWidget>(
                     std::make_unique<TfrmBackup>(main.Switcher(), &main));
             },
         .tabs = {S("edZipFileName"), S("btnBrowse")},
         .enter = {{S("edZipFileName"), S("lblBackup")}}},
        {.name = "File types",
         .make = dialog<TfrmAssociateRegistry>(),
         .defaultButton = S("btnYes")},
        {.name = "Pick list", .make = dialog<TfrmLookup>(), .defaultButton = S("btnOK")},
        {.name = "Welcome",
         .make =
             [](TfrmMain& main) {
                 return std::unique_ptr<QWidget>(std::make_unique<TfrmWelcome>(main, &main));
             }},
        {.name = "About", .make = dialog<TfrmAbout>()},
        {.name = "Customize toolbar",
         .make =
             [](TfrmMain& main) {
                 return std::unique_ptr<QWidget>(std::make_unique<widgets::ToolBarCustomizeDialog>(
                     main.commandActions(), DefaultToolbarLayout(), DefaultToolbarLayout(), &main));
             }},
        {.name = "Report Designer window",
         .make =
             [](TfrmMain& main) {
                 // As the program's designer window is made: a window of
                 // its own over the main window.
                 auto designer = std::make_unique<report::ReportDesigner>(&main);
                 designer->setWindowFlag(Qt::Window);
                 return std::unique_ptr<QWidget>(std::move(designer));
             }},
        {.name = "Customize side bar",
         .make =
             [](TfrmMain& main) {
                 return std::unique_ptr<QWidget>(
                     std::make_unique<widgets::SideBarCustomizeDialog>(*main.dxSideBar1, &main));
             }},
    };
    return rows;
}

// A trade document module on a new document, showing `tab` of pcMain.
std::function<void(QWidget&)> newTradeDocument(int tab) {
    return [tab](QWidget& display) {
        newRecord(display);
        auto* tabs = display.findChild<QTabWidget*>(S("pcMain"));
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentIndex(tab);
    };
}

// A trade document module on a new document, its offset page shown.
void tradeOffsetPage(QWidget& display) {
    newRecord(display);
    auto* offset = display.findChild<QAction*>(S("tbOffset"));
    ASSERT_NE(offset, nullptr);
    offset->trigger();
}

// The eight trade documents, each on its Main, Order Info, Reference and
// Search tab and on its offset page; what differs comes from their kind.
std::vector<WindowCase> tradeWindows() {
    std::vector<WindowCase> rows;
    for (const TradeDocumentKindInfo& kind : TradeKinds()) {
        WindowCase main{
            .name = kind.caption, .module = kind.module, .prepare = newTradeDocument(0)};
        if (kind.party == TradeParty::PerDocument) {
            main.tabs << S("cbType");
        }
        main.tabs << S("rxdblkContact") << S("dtpDate") << S("cbStatus") << S("grid::GridView");
        if (kind.money) {
            main.tabs << S("ceDisc") << S("ceDiscount") << S("chkTax1") << S("ceShpCost")
                      << S("chkTax2");
        }
        rows.push_back(main);
        WindowCase info{
            .name = kind.caption, .module = kind.module, .prepare = newTradeDocument(1)};
        info.tabs << S("cbBillingAdd") << S("mmBillingAdd");
        if (kind.orderBox != nullptr) {
            info.tabs << S(kind.orderBox);
        }
        info.tabs << S("cbTerms") << S("cbAttention") << S("cbTakenBy") << S("cbRemarks")
                  << S("chkDelAdd") << S("edRefNo") << S("cbShipment") << S("cbSlsPerson")
                  << S("cbInst");
        rows.push_back(info);
        rows.push_back({.name = kind.caption,
                        .module = kind.module,
                        .prepare = newTradeDocument(2),
                        .tabs = kReferenceTabChain,
                        .enter = kReferenceEnter});
        rows.push_back({.name = kind.caption,
                        .module = kind.module,
                        .prepare = newTradeDocument(3),
                        .tabs = kSearchTabChain,
                        .enter = kSearchEnter});
        rows.push_back({.name = kind.caption,
                        .module = kind.module,
                        .prepare = tradeOffsetPage,
                        .tabs = {S("qt_tabwidget_tabbar"), S("grid::GridView")}});
    }
    return rows;
}

// Every row of the table: the windows above and the trade documents'.
std::vector<WindowCase> allWindows() {
    std::vector<WindowCase> all = windows();
    for (WindowCase& row : tradeWindows()) {
        all.push_back(std::move(row));
    }
    return all;
}

// The window of `row` shown in the state the row looks at: a module in the
// main window, or a window made into `made`, shown and active. Returns
// the part looked at (the module's panel, or the window made); nullptr
// when the module could not be entered.
QWidget* showRow(TfrmMain& main, const WindowCase& row, std::unique_ptr<QWidget>& made) {
    QWidget* scope = nullptr;
    if (row.module != 0) {
        main.ShowModule(row.module);
        if (main.GetActiveModule() != row.module) {
            return nullptr;
        }
        scope = main.pnlDisplay;
    } else {
        made = row.make(main);
        made->show();
        QApplication::setActiveWindow(made.get());
        if (!QTest::qWaitForWindowActive(made.get())) {
            return nullptr;
        }
        scope = made.get();
    }
    if (row.prepare) {
        row.prepare(*scope);
    }
    return scope;
}

TEST_F(KeyboardTest, WindowsTabInLayoutOrderAndEnterPressesTheirCommand) {
    for (const WindowCase& row : allWindows()) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QWidget> made;
        QWidget* scope = showRow(*frm, row, made);
        ASSERT_NE(scope, nullptr);
        QWidget* window = made ? made.get() : frm.get();
        // A window shows none of its menu bar's letters (a module those of
        // the main window); a dialog, which has none, may show the main
        // window's, but never on a command that takes data away.
        const QString own = keyboard::menuBarLetters(window);
        QStringList problems = keyboard::mnemonicClashes(scope, own);
        problems << keyboard::destructiveLetters(scope, keyboard::menuBarLetters(frm.get()) + own);
        problems << keyboard::hiddenToolBarLetters(scope);
        problems << keyboard::toolBarCommandsOutOfReach(scope);
        problems << keyboard::tabChainProblems(window, row.tabs);
        for (const auto& [entry, target] : row.enter) {
            problems << keyboard::enterProblems(window, entry, target);
        }
        if (!row.defaultButton.isEmpty()) {
            problems << keyboard::defaultButtonProblems(window, row.defaultButton);
        }
        // Every dialog, whether or not its row names the button: centred on
        // the main window, with a default button.
        if (qobject_cast<QDialog*>(made.get()) != nullptr) {
            problems << looks::dialogProblems(made.get(), frm.get());
        }
        if (made) {
            made->close();
            activate(frm.get());
        }
        // Each letter shown, tried on the window made anew; a module's
        // and the menus' also from the side bar.
        std::unique_ptr<QWidget> again;
        problems << keyboard::deadLetters(
            [&]() -> QWidget* {
                QWidget* fresh = nullptr;
                if (row.module != 0) {
                    frm->ShowModule(13);
                    frm->ShowModule(row.module);
                    fresh = frm->pnlDisplay;
                } else {
                    if (again) {
                        again->close();
                    }
                    again = row.make(*frm);
                    again->show();
                    activate(again.get());
                    fresh = again.get();
                }
                if (row.prepare) {
                    row.prepare(*fresh);
                }
                return fresh;
            },
            row.module != 0 ? frm->dxSideBar1 : nullptr);
        if (again) {
            again->close();
            again.reset();
            activate(frm.get());
        }
        EXPECT_TRUE(problems.isEmpty()) << row.name << ":\n" << report(problems).toStdString();
    }
}

// Every window of the table, in the state its row shows (a document's
// Reference or Search page, a lots page, a dialog's tabs): Ctrl+Tab and
// Ctrl+Shift+Tab, Ctrl+Page Down and Ctrl+Page Up turn its pages from each
// control Tab stops at (a date box, a combo box, the lines among them),
// and change no value it shows.
TEST_F(KeyboardTest, PageKeysTurnEveryWindowsPagesAndChangeNoValue) {
    for (const WindowCase& row : allWindows()) {
        SCOPED_TRACE(row.name);
        // A module made anew, its pages as it shows them first.
        frm->ShowModule(13);
        std::unique_ptr<QWidget> made;
        QWidget* scope = showRow(*frm, row, made);
        ASSERT_NE(scope, nullptr);
        const QStringList problems = keyboard::pageKeyProblems(scope);
        if (made) {
            made->close();
            activate(frm.get());
        }
        EXPECT_TRUE(problems.isEmpty()) << row.name << ":\n" << report(problems).toStdString();
    }
}

// ---------------------------------------------------------------- letters users missed

// The control of that name that is shown (the offset page has its own).
template <typename T>
T* shown(QWidget& display, const char* name) {
    for (T* w : display.findChildren<T*>(S(name))) {
        if (w->isVisible()) {
            return w;
        }
    }
    return nullptr;
}

// The letters users pressed in vain, each with the focus where the module
// left it: the module's own letter acts and no menu of the main window
// opens.
TEST_F(KeyboardTest, TheLettersUsersPressedInVainAct) {
    const auto focusOn = [](const char* name) {
        return [name](TfrmMain&, QWidget&) {
            QWidget* focus = QApplication::focusWidget();
            return focus != nullptr && focus->objectName() == S(name);
        };
    };
    const struct {
        const char* name;
        int module;
        std::function<void(QWidget&)> prepare;
        const char* typeInto;  // the entry the user typed into first, if any
        Qt::Key letter;
        std::function<bool(TfrmMain&, QWidget&)> acted;
    } cases[] = {
        {"Report Designer: Alt+E designs",
         107,
         {},
         nullptr,
         Qt::Key_E,
         [this](TfrmMain&, QWidget&) {
             return boxes.texts() == std::vector<QString>{S("Please select a report to design.")};
         }},
        {"customer card: Alt+E goes to the credit limit", 2, newRecord, "edID", Qt::Key_E,
         focusOn("ceCreditLimit")},
        {"customer card: Alt+I goes to the price schedule", 2, newRecord, "edID", Qt::Key_I,
         focusOn("cbPriceSchedule")},
        {"location card: Alt+L goes back to the list", 4, newRecord, "edLocID", Qt::Key_L,
         [](TfrmMain&, QWidget& display) {
             auto* pages = display.findChild<QStackedWidget*>(S("nbMain"));
             return pages != nullptr && pages->currentWidget()->objectName() == S("pgDisplay");
         }},
        {"location card: Alt+I goes to the ID", 4, newRecord, "edLocDesc", Qt::Key_I,
         focusOn("edLocID")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        frm->ShowModule(13);
        frm->ShowModule(c.module);
        ASSERT_EQ(frm->GetActiveModule(), c.module);
        QWidget& display = *frm->pnlDisplay;
        if (c.prepare) {
            c.prepare(display);
        }
        if (c.typeInto != nullptr) {
            auto* entry = shown<QWidget>(display, c.typeInto);
            ASSERT_NE(entry, nullptr);
            entry->setFocus();
            QTest::keyClicks(entry, S("1"));
        }
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        ASSERT_TRUE(display.isAncestorOf(focus));
        QTest::keyClick(focus, c.letter, Qt::AltModifier);
        QWidget* popup = QApplication::activePopupWidget();
        EXPECT_EQ(popup, nullptr) << "a menu opened";
        if (popup != nullptr) {
            popup->close();
            activate(frm.get());
        }
        EXPECT_TRUE(c.acted(*frm, display));
    }
}

// ---------------------------------------------------------------- the unit card

// The units PK and PC, nothing converted between them yet.
class UnitCardLettersTest : public windowstest::ProgramWindowsTest {
  protected:
    void SetUp() override {
        ProgramWindowsTest::SetUp();
        openCompany(
            [](db::Connection& c) { testsupport::CompanyBuilder(c).unit(S("PC")).unit(S("PK")); });
    }

    // The factor from `from` to `to` in the company file; 0 for none.
    static double stored(const char* from, const char* to) {
        return dm()
            .InvDatabase
            .scalar(S("SELECT Factor FROM Conversion WHERE UOMID = ? AND ConvertedUOM = ?"),
                    {S(from), S(to)})
            .toDouble();
    }

    // Alt and `letter` pressed where the focus is: the menu it opens (closed
    // again with Escape), if any.
    QWidget* pressAlt(Qt::Key letter) {
        QWidget* focus = QApplication::focusWidget();
        EXPECT_NE(focus, nullptr);
        if (focus == nullptr) {
            return nullptr;
        }
        QTest::keyClick(focus, letter, Qt::AltModifier);
        // A button's letter clicks a moment after the key.
        QTest::qWait(300);
        QWidget* menu = QApplication::activePopupWidget();
        if (menu != nullptr) {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
        // The offscreen platform leaves the closed menu active; a desktop
        // gives the main window back its keys.
        QApplication::setActiveWindow(frm.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(frm.get()));
        return menu;
    }
};

// As the users tried it: Maintenance, Unit Of Measurement, PK's card, 10
// PC added with Alt+A, then Alt+D for the Document menu. The menu opens and
// the conversion (and its reverse) stay stored; no question was asked.
TEST_F(UnitCardLettersTest, AltDAfterAddingAConversionOpensTheDocumentMenu) {
    frm->dxSideBar1->setFocus();
    QTest::keyClick(frm->dxSideBar1, Qt::Key_M, Qt::AltModifier);
    QWidget* maintenance = QApplication::activePopupWidget();
    ASSERT_NE(maintenance, nullptr);
    QTest::keyClick(maintenance, Qt::Key_U);
    ASSERT_EQ(frm->GetActiveModule(), 5);
    QApplication::setActiveWindow(frm.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));

    // PK, the second unit of the list, opened with Enter.
    QWidget* list = QApplication::focusWidget();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    auto* form = frm->Switcher().FormAs<TfrmUomMtn>(5);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->edFactor->isVisible());
    ASSERT_EQ(form->cbUOM->currentText(), S("PK"));

    // 10, PC: typed into the factor, Tab, typed into the converted unit.
    QTest::mouseClick(form->edFactor, Qt::LeftButton, {}, QPoint(6, form->edFactor->height() / 2));
    QTest::keyClicks(form->edFactor, S("10"));
    QTest::keyClick(form->edFactor, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->cbConvertedUOM);
    QTest::keyClicks(form->cbConvertedUOM, S("PC"));
    ASSERT_EQ(form->cbConvertedUOM->currentText(), S("PC"));

    EXPECT_EQ(pressAlt(Qt::Key_A), nullptr);
    ASSERT_DOUBLE_EQ(stored("PK", "PC"), 10);
    ASSERT_DOUBLE_EQ(stored("PC", "PK"), 0.1);
    // The row PK -> PC 10 is the one chosen.
    ASSERT_EQ(dm().tblConversion.asString(S("UOMID")), S("PK"));
    ASSERT_EQ(dm().tblConversion.asString(S("ConvertedUOM")), S("PC"));

    boxes.clear();
    QWidget* menu = pressAlt(Qt::Key_D);
    EXPECT_NE(menu, nullptr);
    EXPECT_EQ(menu, frm->findChild<QMenu*>(S("mnuDocument")));
    EXPECT_DOUBLE_EQ(stored("PK", "PC"), 10);
    EXPECT_DOUBLE_EQ(stored("PC", "PK"), 0.1);
    EXPECT_TRUE(boxes.texts().empty());
}

// A module opened with the menu's keys takes the next keys itself: they
// no longer go to the side bar the user started from.
TEST_F(KeyboardTest, AModuleOpenedWithTheMenuKeysTakesTheNextKeys) {
    holdOnly(TUser::RightNames());
    const struct {
        const char* name;
        Qt::Key menu;
        Qt::Key item;
        int module;
    } cases[] = {
        {"Global Cost/Price Change", Qt::Key_M, Qt::Key_G, 109},
        {"Preferences", Qt::Key_P, Qt::Key_P, 26},
        {"Inventory Info", Qt::Key_M, Qt::Key_Y, 14},
        {"Price Schedule", Qt::Key_M, Qt::Key_S, 27},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frm->ShowModule(13);
        frm->dxSideBar1->setFocus();
        QTest::keyClick(frm->dxSideBar1, c.menu, Qt::AltModifier);
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, c.item);
        ASSERT_EQ(frm->GetActiveModule(), c.module);
        // The offscreen platform leaves the closed menu active; a desktop
        // gives the main window back its keys.
        activate(frm.get());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(frm->pnlDisplay->isAncestorOf(focus)) << focus->objectName().toStdString();
        EXPECT_TRUE(keyboard::entryFocusProblems(frm->pnlDisplay).isEmpty());
        if (c.module == 26) {
            // Its first box, "Quotation" of the delivery addresses, ticks.
            auto* box = qobject_cast<QCheckBox*>(focus);
            ASSERT_NE(box, nullptr);
            const bool was = box->isChecked();
            QTest::keyClick(box, Qt::Key_Space);
            EXPECT_NE(box->isChecked(), was);
        }
    }
}

// Report > Report Designer, chosen with the menu's keys, shows that the
// switch is on: its entry checked with a mark (a switch's icon stays on the
// buttons, which show pressed), and a note in the status bar for as long
// as the report entries open the designer. Chosen again, it is off and
// the reports open as before.
TEST_F(KeyboardTest, TheReportDesignerSwitchShowsItIsOnWhileItIs) {
    holdOnly(TUser::RightNames());
    std::vector<QObject*> designed;
    frm->SetReportDesignerWindow(
        [&designed](const TGuardedReport& r) { designed.push_back(r.Form()); });
    // The menus' keys, one menu after another, from the side bar (a
    // module's own letters come before the menus').
    const auto choose = [this](std::initializer_list<Qt::Key> keys) {
        frm->dxSideBar1->setFocus();
        QTest::keyClick(frm->dxSideBar1, *keys.begin(), Qt::AltModifier);
        for (auto key = keys.begin() + 1; key != keys.end(); ++key) {
            QWidget* menu = QApplication::activePopupWidget();
            ASSERT_NE(menu, nullptr);
            QTest::keyClick(menu, *key);
        }
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        activate(frm.get());
    };
    QAction* toggle = frm->Action(S("miReportDesigner"));
    auto* bar = frm->findChild<QStatusBar*>(S("sbarMain"));
    ASSERT_NE(bar, nullptr);
    const auto note = [bar] {
        for (QLabel* label : bar->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text().contains(S("Report Designer"))) {
                return label->text();
            }
        }
        return QString();
    };
    // The user's toolbar, with the switch placed on it.
    widgets::applyToolBarLayout(frm->tbMain,
                                DefaultToolbarLayout() + QStringList{toggle->objectName()},
                                frm->commandActions());
    auto* button = qobject_cast<QToolButton*>(frm->tbMain->widgetForAction(toggle));
    ASSERT_NE(button, nullptr);

    const struct {
        const char* name;
        bool on;
        int shown;  // the module Report > Analysis > Reorder Schedule shows
    } cases[] = {{"switched on", true, 107}, {"switched off", false, 55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frm->ShowModule(13);
        designed.clear();
        choose({Qt::Key_R, Qt::Key_R});
        EXPECT_EQ(toggle->isChecked(), c.on);
        EXPECT_TRUE(toggle->isCheckable());
        // A menu shows a switch with an icon by a frame round the icon
        // only; without it, by its check mark.
        EXPECT_FALSE(toggle->isIconVisibleInMenu());
        EXPECT_FALSE(toggle->icon().isNull());
        EXPECT_EQ(button->isChecked(), c.on);
        EXPECT_EQ(note(),
                  c.on ? S("Report Designer is on: reports open in the designer.") : QString());
        choose({Qt::Key_R, Qt::Key_A, Qt::Key_R});
        EXPECT_EQ(frm->GetActiveModule(), c.shown);
        EXPECT_EQ(designed.size(), c.on ? 1u : 0u);
    }
}

// Restore: a source typed and Tab, then the destination typed goes into
// the destination box (not to the source's "..." button), so the restore
// aims where the user said.
TEST_F(KeyboardTest, TheRestoreWindowTakesTheDestinationTypedAfterTheSource) {
    TfrmRestore window(frm.get());
    window.show();
    activate(&window);
    ASSERT_EQ(QApplication::focusWidget(), window.edSourceFile);
    QTest::keyClicks(window.edSourceFile, S("/backups/Monday.zqb"));
    QTest::keyClick(window.edSourceFile, Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), S("/restored"));
    EXPECT_EQ(window.edSourceFile->text(), S("/backups/Monday.zqb"));
    EXPECT_EQ(window.edDestDir->text(), S("/restored"));
    window.close();
}

}  // namespace
