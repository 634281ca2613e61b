/*
 * Runs the main window, frm, through opening, refreshing, switching and closing company files, and
 * checks what the user would see: title, active module, header, status bar, toolbar, side bar and
 * message boxes. A test typically builds a company file, alters it through a connection of its
 * own, queues the log-on and message box answers, then opens the file and compares. Answers must
 * be queued before the call that asks for them, since the dialogs come up while that call runs.
 * The steps of a test share the window, dm() and RegSettings(), so a mode set for one step has to
 * be put back before the next. The lock file test repeats one scenario over a table of cases, and
 * the scanner tests feed codes either straight to the window's handler or through a
 * pseudo-terminal pair.
 */
#include "app/main_window.h"
#include "app/icon_table.h"
#include "app/main_commands.h"
#include "app/progress_ani.h"
#include "app/scanner_input.h"
#include "platform/db/file_lock.h"
#include "platform/grid/data_grid.h"
#include "platform/serial/scanner_port.h"
#include "platform/widgets/side_bar.h"
#include "platform/widgets/tool_bar_layout.h"
#include "tests/app/shell_fixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <fcntl.h>
#include <unistd.h>

namespace {

using apptest::S;
using os::MessageKind;
using os::MessageResult;
using os::ShownMessage;

// Shared by the plain warning and the question, which appends its own sentence. It is compared
// with the box character for character.
const QString kLevels =
    S("Some of the inventory items have fallen below either the Reoder Quantity or Minimum "
      "Quantity level.");

// Adds nothing to the shell fixture; it only gives these tests a suite name of their own.
class MainWindowTest : public apptest::ShellTest {};

TEST_F(MainWindowTest, OpeningACompanyFile) {
    EXPECT_EQ(frm->windowTitle(), S("Valdermok Tallivex 2001"));
    // Module 0 stands for no module before a company is open; a successful opening ends in module
    // 13.
    EXPECT_EQ(frm->GetActiveModule(), 0);
    EXPECT_EQ(frm->RecordMode, 0);

    // A new file: whoever opens it first becomes its administrator.
    const QString path = companyFile("Acme Trading.zqv");
    // The file was made without users, so the opening asks for an administrator instead of a
    // log-on. The four answers have to wait in the prompt before OpenCompanyFile is called.
    prompt->administrator({S("Boss"), S("BOSS"), S("pw"), S("pw")});
    ASSERT_TRUE(frm->OpenCompanyFile(path));
    EXPECT_EQ(frm->windowTitle(), S("Valdermok Tallivex 2001 - Acme Trading.zqv"));
    EXPECT_EQ(frm->GetActiveModule(), 13);
    EXPECT_EQ(frm->lblHeaderCaption->text(), S("Infomercial"));
    EXPECT_FALSE(frm->imgHeading->pixmap().isNull());
    // The list holds this one path and nothing else, so it must have been empty when the test
    // began.
    EXPECT_EQ(RegSettings().ReadRecentFiles(), QStringList{path});
    EXPECT_TRUE(frm->Action(S("miUserManagement"))->isVisible());
    EXPECT_TRUE(boxes.shown().empty());

    // Another file goes first in the list; a cancelled log-on refuses
    // the opening and leaves no company open.
    const QString other = companyFile("other.zqv", {user("clerk")});
    // The first company is still open here: opening another file needs no explicit close before
    // it. The clerk is no administrator, so the user management command disappears again.
    ASSERT_TRUE(openAs(other, "clerk"));
    EXPECT_EQ(RegSettings().ReadRecentFiles(), (QStringList{other, path}));
    EXPECT_FALSE(frm->Action(S("miUserManagement"))->isVisible());

    EXPECT_FALSE(frm->OpenCompanyFile(path));  // no answers: the log-on is cancelled
    // The company that was open before the cancelled attempt is gone too; the window does not fall
    // back to it.
    EXPECT_FALSE(frm->CompanyOpen());
    EXPECT_EQ(frm->windowTitle(), S("Valdermok Tallivex 2001"));
    // A command that needs an open company is disabled again, not just left without effect.
    EXPECT_FALSE(frm->Action(S("miRefreshDatabase"))->isEnabled());
}

// A company file holding amounts beyond the range of money (another
// program wrote them) opens: they show as the end of the range, the user
// is told once, after the opening, which table, row and field hold them,
// and the file keeps them as they were.
TEST_F(MainWindowTest, AFileHoldingAmountsBeyondTheRangeOpensAndSaysWhere) {
    const QString path = companyFile("odd.zqv", {user("clerk")});
    {
        // The block ends this connection's life before the window opens the same file.
        db::Connection file;
        file.open(path);
        testsupport::CompanyBuilder(file).contact(S("C"), S("JOE")).contact(S("V"), S("ACME"));
        // The limit is about 9.22e14, so 1e20, -1.8e15 and 1e16 all lie beyond it, one of them on
        // the negative side. Plain SQL stores them as they are.
        file.exec(S("UPDATE Contact SET CreditLimit = 1e20 WHERE ID = 'JOE'"));
        file.exec(S("UPDATE Contact SET PtdRecV = -1.8e15 WHERE ID = 'ACME'"));
        file.exec(S("UPDATE Company SET CompNo = 'ACME01', \"Tax1%\" = 1e16"));
    }
    ASSERT_TRUE(openAs(path, "clerk"));
    EXPECT_TRUE(frm->CompanyOpen());
    // One box covers all three amounts. Its order is part of the comparison: Company before
    // Contact, and within Contact the row of type C before the row of type V. Each row is named by
    // its key fields.
    EXPECT_EQ(boxes.shown(),
              (std::vector<ShownMessage>{
                  {MessageKind::Warning,
                   S("Some amounts in this company file are beyond the largest amount there can "
                     "be, 922,337,203,685,477.5807 either way. They are shown as that amount, and "
                     "the file keeps them unchanged; please correct them:\n\n"
                     "Company (CompNo ACME01): Tax1%\n"
                     "Contact (Type C, ID JOE): CreditLimit\n"
                     "Contact (Type V, ID ACME): PtdRecV")}}));
    Tdm& data = dm();
    EXPECT_EQ(data.tblCompany.asCurrency(S("Tax1%")), db::Currency::max());
    ASSERT_TRUE(data.tblContact.locate(S("Type;ID"), {S("C"), S("JOE")}));
    EXPECT_EQ(data.tblContact.asCurrency(S("CreditLimit")), db::Currency::max());
    ASSERT_TRUE(data.tblContact.locate(S("Type;ID"), {S("V"), S("ACME")}));
    // The negative end mirrors the positive one, -922,337,203,685,477.5807, which is what "either
    // way" in the message promises.
    EXPECT_EQ(data.tblContact.asCurrency(S("PtdRecV")), -db::Currency::max());
    // Read again, they are not told again.
    data.tblContact.requery();
    EXPECT_TRUE(data.TakeMoneyBeyondRangeText().isEmpty());
    // An edit of another field of the row writes that field alone; one of
    // the amount itself replaces it.
    ASSERT_TRUE(data.tblContact.locate(S("Type;ID"), {S("C"), S("JOE")}));
    data.tblContact.edit();
    data.tblContact.setValue(S("Name"), S("Joe's"));
    data.tblContact.post();
    // This asks the database for the stored number, not the data set for the one it shows. Finding
    // 1e20 and not the end of the range proves that posting the new name did not write the shown
    // CreditLimit back.
    EXPECT_EQ(data.InvDatabase.scalar(S("SELECT CreditLimit * 1 FROM Contact WHERE ID = 'JOE'"))
                  .toDouble(),
              1e20);
    // The cursor is still on JOE after the post, so no second locate is needed.
    data.tblContact.edit();
    data.tblContact.setValue(S("CreditLimit"), 5000.0);
    data.tblContact.post();
    EXPECT_EQ(data.InvDatabase.scalar(S("SELECT CreditLimit * 1 FROM Contact WHERE ID = 'JOE'"))
                  .toDouble(),
              5000.0);
    // The edits of contacts have not touched the company row, which keeps its 1e16.
    EXPECT_EQ(data.InvDatabase.scalar(S("SELECT \"Tax1%\" * 1 FROM Company")).toDouble(), 1e16);
}

// An opening that fails leaves no lock file beside the company file; one
// that was there before stays.
TEST_F(MainWindowTest, AFailedOpeningLeavesNoLockFile) {
    const QString cancelled = companyFile("cancelled.zqv", {user("clerk")});
    EXPECT_FALSE(frm->OpenCompanyFile(cancelled));  // no answers: the log-on is cancelled
    EXPECT_FALSE(QFileInfo::exists(cancelled + S(".lock")));

    const QString broken = companyFile("broken.zqv", {user("clerk")});
    {
        db::Connection file;
        file.open(broken);
        file.exec(S("DROP TABLE Lookup"));
    }
    // The log-on is answered here so that the missing table, not a cancelled log-on, stops the
    // opening. This failure is thrown, where a cancelled log-on returns false.
    prompt->logOn(S("clerk"), S("secret"));
    EXPECT_THROW(frm->OpenCompanyFile(broken), db::DbError);
    EXPECT_FALSE(QFileInfo::exists(broken + S(".lock")));

    // An empty file that nobody has locked is enough, as its mere presence before the attempt
    // decides that it stays. After an opening that succeeds, such a leftover does go on leaving;
    // see the LeftBefore case below.
    QFile before(cancelled + S(".lock"));
    ASSERT_TRUE(before.open(QIODevice::WriteOnly));
    before.close();
    EXPECT_FALSE(frm->OpenCompanyFile(cancelled));
    EXPECT_TRUE(QFileInfo::exists(cancelled + S(".lock")));
    EXPECT_FALSE(frm->CompanyOpen());
}

// Runs the same short stock through four combinations of preferences, user right and answer, and
// checks both the box shown and the module the opening ends in.
TEST_F(MainWindowTest, TheReorderCheckAsksOrWarnsByRight) {
    const struct {
        const char* name;
        bool reorderQty, minQty;
        // Without this right the user cannot be offered the module, so the text comes as a plain
        // warning with no question.
        bool holdsInventoryInfo;
        // None means that no answer is queued, for the cases where no question may come up.
        MessageResult answer;
        std::vector<ShownMessage> boxes;
        int module;
    } cases[] = {
        {"both off", false, false, true, MessageResult::None, {}, 13},
        {"question, yes",
         true,
         false,
         true,
         MessageResult::Yes,
         {{MessageKind::WarningQuestion,
           kLevels + S(" Do you want to display the Inventory Info module now?")}},
         14},
        {"question, no",
         false,
         true,
         true,
         MessageResult::No,
         {{MessageKind::WarningQuestion,
           kLevels + S(" Do you want to display the Inventory Info module now?")}},
         13},
        {"no right", true, true, false, MessageResult::None, {{MessageKind::Warning, kLevels}}, 13},
    };
    // Module 14 is where the answer Yes leads, so it is set up before the first case runs.
    fake({14});
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a file of its own, reorder0.zqv to reorder3.zqv, so no user or preference
        // carries over from the case before.
        const QString path =
            companyFile(qPrintable(QStringLiteral("reorder%1.zqv").arg(n++)),
                        {user("clerk", c.holdsInventoryInfo ? QStringList{S("InventoryInfo")}
                                                            : QStringList{})});
        {
            db::Connection file;
            file.open(path);
            testsupport::CompanyBuilder(file)
                .unit(S("PCS"))
                .location(S("MAIN"), true)
                .item(S("BOLT"), S("PCS"));
            // 5 on hand is below both 10 and 8, so either check alone would fire. The outcome then
            // depends only on the preferences, the right and the answer.
            file.exec(S("UPDATE Inventory SET OnHand = 5, ReorderQty = 10, MinQty = 8"));
            file.exec(S("UPDATE Preference SET CheckReorderQty = ?, CheckMinQty = ?"),
                      {c.reorderQty, c.minQty});
        }
        // Boxes of the case before would spoil the exact comparison. The clearing comes first and
        // the answer is queued after it.
        boxes.clear();
        if (c.answer != MessageResult::None) {
            boxes.answer(c.answer);
        }
        ASSERT_TRUE(openAs(path, "clerk"));
        EXPECT_EQ(boxes.shown(), c.boxes);
        EXPECT_EQ(frm->GetActiveModule(), c.module);
        // The Yes case ends in module 14; going back to 13 gives the next case the usual starting
        // point.
        frm->ShowModule(13);
    }
}

TEST_F(MainWindowTest, HeaderStatusBarAndToolbarServices) {
    frm->SetHeaderCaption(S("Report : Invoice"));
    EXPECT_EQ(frm->lblHeaderCaption->text(), S("Report : Invoice"));
    frm->SetHeaderImage(picture::Invoice);
    EXPECT_FALSE(frm->imgHeading->pixmap().isNull());
    // Both ends of the range are tried: -1 lies just before the first picture, and
    // SidebarImageCount is one past the last, since the indexes run from 0.
    frm->SetHeaderImage(-1);
    EXPECT_TRUE(frm->imgHeading->pixmap().isNull());
    frm->SetHeaderImage(SidebarImageCount);  // none there: cleared too
    EXPECT_TRUE(frm->imgHeading->pixmap().isNull());

    frm->SetStatusText(S("OFFSET"));
    EXPECT_EQ(frm->StatusPanelText(1), S("OFFSET"));
    // The long part of a command's hint goes to panel 0.
    QStatusTipEvent tip(frm->Action(S("miActivateScanner"))->statusTip());
    // This is the event Qt sends when the mouse rests on a command, so no menu has to be opened
    // for it.
    QCoreApplication::sendEvent(frm.get(), &tip);
    EXPECT_EQ(frm->StatusPanelText(0), S("Connect your barcode scanner and activate"));
    EXPECT_EQ(frm->Action(S("miActivateScanner"))->toolTip(), S("Activate Barcode Scanner Port"));
    // Panel 0 follows the screen, not the window.
    frm->resize(500, 400);
    // On a screen 1920 wide the hint is 1840, even though the window has just been made 500 wide.
    EXPECT_EQ(frm->sbarPanel0->sizeHint().width(), frm->screen()->geometry().width() - 80);

    QLabel link;
    frm->StyleLinkLabel(&link);
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);

    // Starting from the raised style makes sure that the flat one seen below comes from the stored
    // value.
    frm->SetToolbarFlat(false);
    EXPECT_FALSE(frm->ToolbarFlat());
    // Loading the settings applies the stored style.
    RegSettings().WriteBoolValue(TRegRoot::CurrentUser, TRegEdit::ToolbarKey, S("Flat"), true);
    // The window itself is not called here, so loading the settings has to reach the toolbar by
    // itself.
    RegSettings().LoadSettings();
    EXPECT_TRUE(frm->ToolbarFlat());
}

// The status bar says what a command does, never where it sits in the
// menus; a hint of a module's controls goes when the module goes.
TEST_F(MainWindowTest, HintsDescribeTheCommandsAndGoWithTheirModule) {
    // Walks the whole command table, so a newly added command is held to the same rules: an action
    // of its own, a hint that is not empty, and a tooltip that differs from the hint.
    for (const TMainCommand& command : MainCommands()) {
        const QAction* a = frm->Action(command.name());
        ASSERT_NE(a, nullptr) << command.name().toStdString();
        const QString described = a->statusTip();
        EXPECT_FALSE(described.isEmpty()) << command.name().toStdString();
        // A ">" would be the mark of a menu path such as "File > Open".
        EXPECT_FALSE(described.contains(S(">"))) << described.toStdString();
        EXPECT_NE(described, a->toolTip()) << command.name().toStdString();
        // The "&" marks the access key in a menu caption and would show as a plain character in a
        // tooltip.
        EXPECT_FALSE(a->toolTip().contains(u'&')) << a->toolTip().toStdString();
    }
    // The export items' captions are the same in both submenus; their
    // tooltips tell them apart.
    EXPECT_NE(frm->Action(S("miExportAllXls"))->toolTip(),
              frm->Action(S("miExportSelectedXls"))->toolTip());

    fake({10, 26});
    ASSERT_TRUE(openAs(companyFile("company.zqv", {user("boss", {}, true)}), "boss"));
    frm->ShowModule(10);
    ASSERT_EQ(frm->GetActiveModule(), 10);
    // Any child will do. Qt passes a status tip event up from the control through its parents
    // until one takes it, and here that must end at the window's panel 0.
    QWidget* control = frm->pnlDisplay->findChild<QWidget*>();
    ASSERT_NE(control, nullptr);
    QStatusTipEvent tip(S("Press F2 to edit."));
    QCoreApplication::sendEvent(control, &tip);
    EXPECT_EQ(frm->StatusPanelText(0), S("Press F2 to edit."));
    // Nothing sends an empty tip here, so the change of module alone must clear the panel.
    frm->ShowModule(26);
    EXPECT_EQ(frm->StatusPanelText(0), QString());
}

// The customize dialog lists every command under a name of its own: the
// Receive module, its report and its cross-tab, or the Item module and the
// item's quick entry, are told apart.
TEST_F(MainWindowTest, TheToolbarDialogNamesEveryCommandOnce) {
    // The dialog is only built, never shown; its command list is filled by the constructor.
    widgets::ToolBarCustomizeDialog dialog(frm->commandActions(), DefaultToolbarLayout(),
                                           DefaultToolbarLayout(), frm.get());
    QStringList seen;
    for (int row = 0; row < dialog.lstCommands->count(); ++row) {
        const QString text = dialog.lstCommands->item(row)->text();
        EXPECT_FALSE(seen.contains(text)) << text.toStdString() << " is listed twice";
        seen << text;
    }
    EXPECT_TRUE(seen.contains(S("Quick Item")));
    EXPECT_TRUE(seen.contains(S("Receive Report")));
}

// A submenu whose commands cannot run is greyed when its menu opens: the
// export submenus of the View menu without a grid to export, and open
// again with one.
TEST_F(MainWindowTest, SubmenusWithoutACommandToRunAreGreyed) {
    fake({10});
    ASSERT_TRUE(openAs(companyFile("company.zqv", {user("boss", {}, true)}), "boss"));
    QMenu* view = frm->findChild<QMenu*>(S("mnuView"));
    ASSERT_NE(view, nullptr);
    QAction* exportAll = nullptr;
    // The submenu is found by a command it holds, so the test does not depend on its caption.
    for (QAction* a : view->actions()) {
        if (a->menu() != nullptr && a->menu()->actions().contains(action("miExportAllXls"))) {
            exportAll = a;
        }
    }
    ASSERT_NE(exportAll, nullptr);
    ASSERT_EQ(frm->GetActiveModule(), 13);  // the Infomercial: no grid
    // The greying is worked out when the menu is about to open. Emitting the signal by hand does
    // that without a popup on the screen.
    emit view->aboutToShow();
    EXPECT_FALSE(exportAll->isEnabled());

    grid::DataGrid grid;
    frm->BindGrid(&grid);
    // This enables the export commands themselves; the submenu above them follows at the next
    // aboutToShow, hence the second emit.
    frm->EnableGridMenus(true, true);
    ASSERT_TRUE(action("miExportAllXls")->isEnabled());
    emit view->aboutToShow();
    EXPECT_TRUE(exportAll->isEnabled());
    // The grid is a local variable, so the window has to let go of it before the test returns and
    // destroys it.
    frm->UnbindGrid();
}

// Every item of every group shows its caption whole at the window's size,
// and the bar never scrolls sideways.
TEST_F(MainWindowTest, TheSideBarShowsEveryCaptionWhole) {
    frm->resize(1024, 768);
    frm->show();
    // Widths mean something only once the window is really on the screen and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    widgets::SideBar* bar = frm->dxSideBar1;
    for (int g = 0; g < bar->groupCount(); ++g) {
        bar->setOpenGroup(g);
        // Lets the layout settle after the change of group; otherwise the old widths would be
        // measured.
        QApplication::processEvents();
        // A button at least as wide as its size hint has room for its full caption.
        EXPECT_GE(bar->groupButton(g)->width(), bar->groupButton(g)->sizeHint().width());
        // itemButton returns null past the last item, which ends the loop.
        for (int i = 0; QToolButton* item = bar->itemButton(i); ++i) {
            EXPECT_GE(item->width(), item->sizeHint().width()) << item->text().toStdString();
        }
        auto* items = bar->findChild<QScrollArea*>(S("sbItems"));
        ASSERT_NE(items, nullptr);
        EXPECT_FALSE(items->horizontalScrollBar()->isVisible()) << "group " << g;
    }
    // "Global Cost/Price Change" is among them.
    bar->setOpenGroup(2);
    QApplication::processEvents();
    // An item button's object name is "sbItem_" followed by the name of its command.
    EXPECT_NE(bar->findChild<QToolButton*>(S("sbItem_miGlobalCostChange")), nullptr);
}

TEST_F(MainWindowTest, LayoutsAreStoredAndRestoreDefaultsPutsTheToolbarBack) {
    // The user's own toolbar and side bar come back in the next window.
    widgets::applyToolBarLayout(frm->tbMain, {S("miAbout"), S("-"), S("miItem")},
                                frm->commandActions());
    frm->dxSideBar1->addGroup(S("Mine"));
    // The new group comes after the three standard ones, 0 to 2, so its index is 3.
    frm->dxSideBar1->addItem(3, S("miBackup"));
    // (The toolbar is stored by its Customize dialog; here by hand.)
    RegSettings().WriteStringValue(TRegRoot::CurrentUser, TRegEdit::ToolbarKey, S("Buttons"),
                                   S("miAbout,-,miItem"));
    const widgets::SideBarLayout bar = frm->dxSideBar1->barLayout();
    // The old window must be gone before the new one is built. A plain assignment would construct
    // the new window first, so it would read the layouts before the old one had finished with
    // them.
    frm.reset();
    frm = std::make_unique<TfrmMain>();
    EXPECT_EQ(widgets::toolBarLayout(frm->tbMain),
              (QStringList{S("miAbout"), S("-"), S("miItem")}));
    EXPECT_EQ(frm->dxSideBar1->barLayout(), bar);

    // No: nothing changes.
    boxes.answer(MessageResult::No);
    frm->RestoreDefaultInterfaceSettings();
    // Still the user's own three entries: two commands and a separator.
    EXPECT_EQ(widgets::toolBarLayout(frm->tbMain).size(), 3);
    EXPECT_TRUE(RegSettings().KeyExists(TRegRoot::CurrentUser, TRegEdit::ToolbarKey));

    // Drops the first question from the record, so the count of two below covers just the second
    // call: its question and the message that follows.
    boxes.clear();
    boxes.answer(MessageResult::Yes);
    frm->RestoreDefaultInterfaceSettings();
    EXPECT_EQ(widgets::toolBarLayout(frm->tbMain), DefaultToolbarLayout());
    EXPECT_FALSE(frm->ToolbarFlat());
    EXPECT_FALSE(RegSettings().FlatToolbar);
    EXPECT_FALSE(
        RegSettings().KeyExists(TRegRoot::CurrentUser, TRegEdit::SettingsKey + S("Sidebar")));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0],
              (ShownMessage{MessageKind::Question,
                            S("Are you sure that you want to restore to the default interface "
                              "settings?")}));
    EXPECT_EQ(boxes.shown()[1].kind, MessageKind::Information);

    // The standard style outlives a restart.
    RegSettings().LoadSettings();
    // The settings have just been read back from the store, so the style of the new window comes
    // from what was saved and not from a value left in memory.
    frm.reset();
    frm = std::make_unique<TfrmMain>();
    EXPECT_FALSE(frm->ToolbarFlat());
}

// Adds rows behind the back of the open tables and checks that the refresh command, and nothing
// before it, makes them show.
TEST_F(MainWindowTest, RefreshDatabaseReopensTheOpenTables) {
    ASSERT_TRUE(openAs(companyFile("company.zqv", {user("clerk")}), "clerk"));
    ASSERT_TRUE(dm().tblItem.isOpen());
    const int before = dm().tblItem.recordCount();
    // The unit goes in before the item that names it. Both inserts go straight to the database, so
    // tblItem keeps its old count until it is read again.
    dm().InvDatabase.exec(S("INSERT INTO UOM (UOMID, UOMDesc) VALUES ('BOX', 'Box')"));
    dm().InvDatabase.exec(S("INSERT INTO Item (ItemID, ItemDesc, UOM) VALUES ('NEW', 'n', 'BOX')"));
    EXPECT_EQ(dm().tblItem.recordCount(), before);
    // The test does not care whether this table is open, only that the refresh leaves it as it
    // was.
    const bool receiveOpen = dm().tblReceive.isOpen();
    frm->Action(S("miRefreshDatabase"))->trigger();
    EXPECT_EQ(dm().tblItem.recordCount(), before + 1);
    EXPECT_EQ(dm().tblReceive.isOpen(), receiveOpen);  // closed tables stay closed
    // The progress window must be hidden again once the work is done, with its bar run to the end.
    EXPECT_FALSE(frmProgressAni().isVisible());
    EXPECT_EQ(frmProgressAni().dxfpbMain->value(), frmProgressAni().dxfpbMain->maximum());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(MainWindowTest, ClosingSavesThePreferencesAndDisconnects) {
    ASSERT_TRUE(openAs(companyFile("company.zqv", {user("clerk")}), "clerk"));
    // Changed in memory only; it is the closing that has to write it to the Preference table.
    RegSettings().UseBarcodeNo = true;
    // Taken before the closing, so the test does not depend on what AppPaths() holds afterwards.
    const QString path = AppPaths().DataFile;
    frm->close();
    EXPECT_FALSE(dm().InvDatabase.isOpen());
    EXPECT_FALSE(frm->CompanyOpen());
    // A new connection shows what really reached the file, as the program's own is closed by now.
    db::Connection file;
    file.open(path);
    EXPECT_EQ(file.scalar(S("SELECT UseBarcodeNo FROM Preference")).toInt(), 1);
}

// Who else has the company file open when the program leaves it (closed,
// or another company file opened in it), and whether a lock file was
// already beside it (left by a program that ended otherwise).
struct ClosingCase {
    // Also used as the suffix of the test name, so GoogleTest wants it unique and made of letters,
    // digits and underscores.
    const char* name;
    bool otherWorkstation;
    bool leftBefore;
    // True leaves the first file by opening a second one in the same window; false closes the
    // window.
    bool anotherCompany;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of ClosingCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const ClosingCase& c, std::ostream* os) {
    *os << c.name;
}

class ClosingLockFileTest : public apptest::ShellTest,
                            public ::testing::WithParamInterface<ClosingCase> {};

// Leaving the company file takes away the lock file the program kept
// beside it, unless another workstation still has the file open: that
// workstation's lock then stands (a schema upgrade or a restore is still
// kept out), and the lock file goes when it closes in turn.
TEST_P(ClosingLockFileTest, TheLockFileGoesWithTheLastWorkstation) {
    const ClosingCase& c = GetParam();
    const QString path = companyFile("company.zqv", {user("clerk")});
    const QString lockFile = db::FileLock::lockFileFor(path);
    if (c.leftBefore) {
        QFile left(lockFile);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(openAs(path, "clerk"));
    // Whether or not the file was there before, it must exist while the company is open; otherwise
    // its absence at the end would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(lockFile));
    // Declared for every case, but it holds a lock only where the case asks for another
    // workstation.
    db::FileLock other(path);
    if (c.otherWorkstation) {
        // This succeeds while the program has the file open, so the two locks can stand side by
        // side.
        ASSERT_TRUE(other.lockShared());
    }
    if (c.anotherCompany) {
        const QString next = companyFile("next.zqv", {user("clerk")});
        ASSERT_TRUE(openAs(next, "clerk"));
        EXPECT_TRUE(QFileInfo::exists(db::FileLock::lockFileFor(next)));
    } else {
        frm->close();
        EXPECT_FALSE(dm().InvDatabase.isOpen());
    }
    // One check covers all cases: the file is left exactly when the other workstation still holds
    // its lock. For LeftBefore that means gone, for OtherWorkstation still there.
    EXPECT_EQ(QFileInfo::exists(lockFile), c.otherWorkstation);
    if (c.otherWorkstation) {
        db::FileLock restore(path);
        // The refusal shows that the lock left standing really works and is not just a file on
        // disk.
        EXPECT_FALSE(restore.lockExclusive());
        EXPECT_EQ(other.mode(), db::FileLock::Mode::Shared);
        // The program has left and the attempt above got no lock, so this holder is the last one
        // and may take the file away.
        EXPECT_TRUE(other.removeIfUnused());
        EXPECT_FALSE(QFileInfo::exists(lockFile));
    }
}

// The cases show up under names such as
// Holders/ClosingLockFileTest.TheLockFileGoesWithTheLastWorkstation/Alone.
INSTANTIATE_TEST_SUITE_P(Holders, ClosingLockFileTest,
                         ::testing::Values(ClosingCase{"Alone", false, false, false},
                                           ClosingCase{"LeftBefore", false, true, false},
                                           ClosingCase{"OtherWorkstation", true, false, false},
                                           ClosingCase{"AnotherCompanyOpened", false, false, true},
                                           ClosingCase{"AnotherCompanyOpenedOtherWorkstation", true,
                                                       false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the barcode scanner

class ScannerTest : public apptest::ShellTest {
  protected:
    // Prepares two items, of which only NUT-10 is given a barcode number, so the line a scan adds
    // tells which field was matched. It leaves the window in a document module, entering a new
    // document.
    void SetUp() override {
        ShellTest::SetUp();
        const QString path = companyFile("company.zqv", {user("clerk")});
        {
            db::Connection file;
            file.open(path);
            testsupport::CompanyBuilder(file)
                .unit(S("PCS"))
                .location(S("MAIN"), true)
                .item(S("BOLT-10"), S("PCS"))
                .item(S("NUT-10"), S("PCS"));
            file.exec(S("UPDATE Item SET BarcodeNo = '4006381333931' WHERE ItemID = 'NUT-10'"));
        }
        fake({6, 1});
        ASSERT_TRUE(openAs(path, "clerk"));
        frm->ShowModule(6);   // a document module ...
        // Set after ShowModule, so that a change of module cannot overwrite it.
        frm->RecordMode = 1;  // ... entering a new document
    }

    // Returns the item IDs of the document lines in row order, or an empty list when there are
    // none. It moves the buffer's cursor and leaves it on the last row.
    QStringList lines() {
        QStringList items;
        db::DataSet& buffer = dm().tblDocDetails;
        for (int row = 0; row < buffer.recordCount(); ++row) {
            buffer.moveTo(row);
            items << buffer.asString(S("ItemID"));
        }
        return items;
    }
};

// Calls the window's handler directly, without a port, to test only the decision whether a code
// becomes a line. The first two cases add one; each of the others has one reason not to.
TEST_F(ScannerTest, AScanAddsALineOnlyToANewDocument) {
    const struct {
        const char* name;
        const char* code;
        bool useBarcodeNo;
        int module;
        int recordMode;
        bool offset;
        QStringList lines;
    } cases[] = {
        {"item ID, other case", "bolt-10", false, 6, 1, false, {S("BOLT-10")}},
        {"barcode number", "4006381333931", true, 6, 1, false, {S("NUT-10")}},
        {"an item ID while barcode numbers are used", "BOLT-10", true, 6, 1, false, {}},
        {"a barcode number while item IDs are used", "4006381333931", false, 6, 1, false, {}},
        {"unknown code", "NOPE", false, 6, 1, false, {}},
        {"offset mode", "BOLT-10", false, 6, 1, true, {}},
        {"a saved document shown", "BOLT-10", false, 6, 2, false, {}},
        {"the list", "BOLT-10", false, 6, 4, false, {}},
        {"not a document module", "BOLT-10", false, 1, 1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the line a case before may have added, so each case is compared from an empty
        // document.
        dm().lineEngine.clear();
        frm->ShowModule(c.module);
        frm->RecordMode = std::uint8_t(c.recordMode);
        dm().OffsetMode = c.offset;
        RegSettings().UseBarcodeNo = c.useBarcodeNo;
        frm->ComPortRxDone(S(c.code));
        EXPECT_EQ(lines(), c.lines);
        // This runs after lines() has walked the buffer, so it also shows that the walk does not
        // post the open row.
        if (!c.lines.isEmpty()) {
            // Left open for the user to finish the line.
            EXPECT_EQ(dm().tblDocDetails.state(), db::DataSetState::Insert);
        }
        // The next case calls ShowModule before it sets this flag, so the mode is put back here to
        // keep it out of that call.
        dm().OffsetMode = false;
    }
    // Codes that match nothing, or come at the wrong moment, are dropped without a message.
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ScannerTest, TheStoredPortSettingsAreRead) {
    TRegEdit& settings = RegSettings();
    auto set = [&](const char* name, const char* value) {
        settings.WriteStringValue(TRegRoot::CurrentUser, ScannerSettingsKey(), S(name), S(value));
    };
    // With nothing stored the result equals a default-constructed set of settings.
    EXPECT_EQ(ScannerSettingsFromRegistry(settings), serial::ScannerPortSettings{});
    set("Port", "COM2");
    set("BaudRate", "Custom");
    // Used only because BaudRate says "Custom"; the number is kept under a name of its own.
    settings.WriteIntValue(TRegRoot::CurrentUser, ScannerSettingsKey(), S("CustomBaudRate"), 31250);
    set("DataBits", "7");
    set("StopBits", "1.5");
    set("Parity", "Even");
    set("FlowControl", "Software");
    serial::ScannerPortSettings expected;
    // Windows port names count from 1 and the Linux devices from 0, so COM2 becomes ttyS1.
    expected.portName = S("/dev/ttyS1");
    expected.baudRate = 31250;
    expected.dataBits = QSerialPort::Data7;
    expected.stopBits = QSerialPort::OneAndHalfStop;
    expected.parity = QSerialPort::EvenParity;
    expected.flowControl = QSerialPort::SoftwareControl;
    EXPECT_EQ(ScannerSettingsFromRegistry(settings), expected);

    set("Port", "/dev/ttyUSB0");
    set("BaudRate", "19200");
    set("DataBits", "nine");  // unreadable: the default stays
    // A name that is already a device path is taken as it stands.
    expected.portName = S("/dev/ttyUSB0");
    // The custom rate of 31250 is still stored, but a plain BaudRate makes it count for nothing.
    expected.baudRate = 19200;
    // Back to the default of 8, not the 7 read before: each call starts afresh. Stop bits, parity
    // and flow control are still stored and keep their values.
    expected.dataBits = QSerialPort::Data8;
    EXPECT_EQ(ScannerSettingsFromRegistry(settings), expected);
}

// A scanner on one end of a socat pseudo-terminal pair, the port of the
// main window on the other.
TEST_F(ScannerTest, ACodeFromThePortBecomesOneLine) {
    const QString socat = QStandardPaths::findExecutable(S("socat"));
    if (socat.isEmpty()) {
        GTEST_SKIP() << "socat is not installed";
    }
    const QString device = dir.file(S("scanner"));
    const QString host = dir.file(S("host"));
    QProcess pair;
    // socat makes two joined terminals and links them under the given names. Raw mode without echo
    // passes the bytes on unchanged and returns none to the sender.
    pair.start(socat, {S("-d"), S("-d"), S("pty,raw,echo=0,link=") + device,
                       S("pty,raw,echo=0,link=") + host});
    ASSERT_TRUE(pair.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    // A started process does not mean that the links exist yet, so they are polled for up to 10
    // seconds.
    while (!(QFileInfo::exists(device) && QFileInfo::exists(host)) && clock.elapsed() < 10000) {
        QTest::qWait(10);
    }
    ASSERT_TRUE(QFileInfo::exists(device) && QFileInfo::exists(host));
    // The test writes on the "host" link and the window opens the "device" one. O_NOCTTY keeps the
    // terminal from becoming the controlling one of the test process.
    const int scanner = ::open(QFile::encodeName(host).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(scanner, 0);
    // A failed ASSERT inside a lambda leaves only the lambda: the test is marked as failed but its
    // body runs on.
    auto scan = [&](const QByteArray& bytes) {
        ASSERT_EQ(::write(scanner, bytes.constData(), size_t(bytes.size())), bytes.size());
    };
    auto waitForLines = [&](int count) {
        QElapsedTimer wait;
        wait.start();
        while (lines().size() < count && wait.elapsed() < 10000) {
            // qWait runs the event loop, without which the port's data would never reach the
            // window.
            QTest::qWait(20);
        }
        QTest::qWait(100);  // and nothing more follows
    };

    // Has to be stored before the command is triggered, as the port to open is taken from the
    // settings.
    RegSettings().WriteStringValue(TRegRoot::CurrentUser, ScannerSettingsKey(), S("Port"), device);
    QAction* activate = frm->Action(S("miActivateScanner"));
    activate->trigger();
    ASSERT_TRUE(frm->ComPort->isOpen()) << boxes.last().text.toStdString();
    EXPECT_TRUE(activate->isChecked());
    EXPECT_EQ(activate->text(), S("De-&activate Barcode Scanner Port"));
    EXPECT_EQ(activate->statusTip(), S("Disconnect your barcode scanner"));

    dm().lineEngine.clear();
    // The code comes in two pieces with a pause between them. The window must collect them until
    // the carriage return and add one line, not two.
    scan("bolt-");
    QTest::qWait(50);
    scan("10\r");
    waitForLines(1);
    EXPECT_EQ(lines(), QStringList{S("BOLT-10")});

    // Unknown codes, offset mode and a saved document add nothing.
    scan("NOPE\r");
    dm().OffsetMode = true;
    scan("BOLT-10\r");
    // The bytes are handled only while events run. Switching the mode back without this wait would
    // let the code be judged under the wrong mode.
    QTest::qWait(200);
    dm().OffsetMode = false;
    frm->RecordMode = 2;
    scan("BOLT-10\r");
    QTest::qWait(200);
    EXPECT_EQ(lines(), QStringList{S("BOLT-10")});

    RegSettings().UseBarcodeNo = true;
    frm->RecordMode = 1;
    // This scan ends in two characters, CR and LF; the LF must not count as a code of its own.
    scan("4006381333931\r\n");
    // BOLT-10 from the first scan is still there, so the second line is the new one.
    waitForLines(2);
    EXPECT_EQ(lines(), (QStringList{S("BOLT-10"), S("NUT-10")}));

    activate->trigger();
    EXPECT_FALSE(frm->ComPort->isOpen());
    EXPECT_FALSE(activate->isChecked());
    EXPECT_EQ(activate->text(), S("&Activate Barcode Scanner Port"));
    EXPECT_TRUE(boxes.shown().empty());

    ::close(scanner);
    // socat is asked to end and killed if it has not done so in 5 seconds, so the QProcess object
    // is not destroyed while it still runs.
    pair.terminate();
    if (!pair.waitForFinished(5000)) {
        pair.kill();
        pair.waitForFinished();
    }
}

TEST_F(ScannerTest, APortThatCannotOpenIsTold) {
    // The path lies in the test's own directory and is never created, so the opening is bound to
    // fail on any machine.
    RegSettings().WriteStringValue(TRegRoot::CurrentUser, ScannerSettingsKey(), S("Port"),
                                   dir.file(S("no-such-device")));
    QAction* activate = frm->Action(S("miActivateScanner"));
    activate->trigger();
    EXPECT_FALSE(frm->ComPort->isOpen());
    // The check mark must follow the real state of the port, not the click.
    EXPECT_FALSE(activate->isChecked());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageKind::Error);
}

}  // namespace
