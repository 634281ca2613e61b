/*
 * Builds the main window and ties its commands to what they do. The rows of MainCommands() drive
 * it: each becomes a QAction shared by the menus, toolbar and side bar, and a trigger passes
 * through runCommand, which picks the module switcher, a named handler or the grid commands and
 * then works out anew what is enabled. companyOpen_, the requests made by modules and the designer
 * switch decide availability. A right lent for a module lasts while that module is shown, tracked
 * by grantModule_ and grantRight_. Actions must exist before the bars look them up, and the
 * company file is closed only after preferences and grid layouts are saved.
 */
#include "app/main_window.h"

#include "app/about_box.h"
#include "app/backup_form.h"
#include "app/grid_binding.h"
#include "app/help.h"
#include "app/icon_table.h"
#include "app/info_form.h"
#include "app/progress_ani.h"
#include "app/scanner_input.h"
#include "data/app_context.h"
#include "data/footer.h"
#include "data/messages.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/serial/scanner_port.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/keyboard.h"
#include "platform/widgets/side_bar.h"
#include "platform/widgets/tool_bar_layout.h"
#include "platform/widgets/wait_cursor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

TfrmMain* gMainWindow = nullptr;

// Holds the toolbar's entries joined by commas. loadLayouts splits them at the same character, so
// no entry may contain a comma.
const QString kToolbarButtons = QStringLiteral("Buttons");
const QString kSideBarLayout = QStringLiteral("Layout");

QString sideBarKey() {
    return TRegEdit::SettingsKey + QStringLiteral("Sidebar");
}

// Status panel 0 is as wide as the screen less 80 pixels, but gives way
// when the window is narrower, so that it never forces the window wider.
class TStatusPanel : public QLabel {
  public:
    // The Preferred policy lets the layout shrink the label below its size hint, down to the
    // minimum hint.
    explicit TStatusPanel(QWidget* parent) : QLabel(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // A negative width counts as 0, which covers a screen narrower than the 80 pixels taken off.
    // updateGeometry makes the status bar's layout ask for the size hint again; without it a new
    // width would not take effect.
    void setPanelWidth(int width) {
        width_ = std::max(0, width);
        updateGeometry();
    }
    QSize sizeHint() const override { return {width_, QLabel::sizeHint().height()}; }
    // The zero width here is what lets a long hint be cut off. QLabel's own minimum would follow
    // the text and push the window wider.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

  private:
    int width_ = 0;
};

// Splits at the first bar only: "Activate Barcode Scanner Port|Connect your barcode scanner and
// activate" gives the caption before the bar and the sentence after it. A text without a bar
// serves as both parts, and a further bar stays in the long part.
std::pair<QString, QString> splitHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        return {hint, hint};
    }
    return {hint.left(bar), hint.mid(bar + 1)};
}

// The tool tip gets the short part and the status tip the long one, which event() later puts into
// status panel 0.
void setHint(QAction* action, const QString& hint) {
    const auto [shortHint, longHint] = splitHint(hint);
    action->setToolTip(shortHint);
    action->setStatusTip(longHint);
    // Where the caption repeats in several menus ("&Receive" enters the
    // module, prints the report and opens the cross-tab), the short hint
    // names the command in the lists of the customize dialogs.
    if (shortHint != longHint) {
        action->setIconText(shortHint);
    }
}

// The order matters: app() is asked only once a context is known to exist, and a context may exist
// without its data module.
bool hasDataModule() {
    return AppContext::current() != nullptr && app().dm != nullptr;
}

// True when some command of `menu` or of its submenus can run.
bool AnyCommandEnabled(const QMenu* menu) {
    // A submenu is judged by its contents and not by its own enabled flag, because that flag is
    // what GreyIdleSubmenus derives from the result. A menu with nothing but separators and hidden
    // commands gives false.
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible()) {
            continue;
        }
        if (a->menu() != nullptr ? AnyCommandEnabled(a->menu()) : a->isEnabled()) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Sets the flags from the innermost submenu outwards. Plain commands are left alone, so
// UpdateCommands must have set their state before; a submenu comes back to life as soon as one
// visible command below it can run.
void GreyIdleSubmenus(QMenu* menu) {
    for (QAction* a : menu->actions()) {
        if (a->menu() != nullptr) {
            GreyIdleSubmenus(a->menu());
            a->setEnabled(AnyCommandEnabled(a->menu()));
        }
    }
}

TfrmMain* frmMainWindow() {
    return gMainWindow;
}

// ---------------------------------------------------------------- creation

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(ProductTitle);
    setWindowIcon(ApplicationIcon());

    // Comes first because the switcher puts its module forms into pnlDisplay, which is made here.
    createCentre();
    switcher_ = std::make_unique<TModuleSwitcher>(pnlDisplay, *this);
    // Commands of the switcher itself (Quick Report) ask the same guard as
    // the menu commands.
    switcher_->SetRightGuard([](const QString& right) { return CurrentUser().CheckRight(right); });
    // The counterpart of the guard above: a right that CheckRight lent for a command of the
    // switcher can be ended by its name.
    switcher_->SetActingUserReset([](const QString& right) { CurrentUser().EndGrant(right); });
    // The shell's own module forms; the program registers the others.
    Registry().Register<TfrmInfo>(13);
    // The number is the key by which the switcher and commandAvailable look a module up. A command
    // whose module number is not registered stays disabled.
    Registry().Register<TfrmBackup>(108);
    shellWindows_ = MakeShellWindows();

    ComPort = new serial::ScannerPort(this);
    ComPort->setObjectName(QStringLiteral("ComPort"));
    connect(ComPort, &serial::ScannerPort::codeScanned, this, &TfrmMain::ComPortRxDone);
    // The port may have closed because of the error, so the command's mark and caption are brought
    // up to date before the message box holds things up.
    connect(ComPort, &serial::ScannerPort::errorOccurred, this, [this](const QString& message) {
        updateScannerCommand();
        ShowErrorMessage(message);
    });

    // The order of these calls is fixed: the menus, toolbar, side bar and status bar look actions
    // up by name, the grid commands need the context menu that createMenus makes, and loadLayouts
    // replaces the default layouts, so it comes after both bars.
    createActions();
    createMenus();
    gridCommands_ = std::make_unique<TGridCommands>(
        this, [this](const QString& name) { return Action(name); }, pmenuGrid);
    createToolbar();
    createSideBar();
    createStatusBar();
    loadLayouts();

    // The fonts of the program on the bars, the side bar and the header.
    if (AppContext::current() != nullptr) {
        const QString family = DisplayFormats().UIFontName;
        for (QWidget* widget : std::initializer_list<QWidget*>{menuBar(), tbMain, dxSideBar1}) {
            QFont font = widget->font();
            font.setFamily(family);
            widget->setFont(font);
        }
        // Only the family changes here, so the caption keeps the bold, enlarged look that
        // createCentre gave it.
        QFont caption = lblHeaderCaption->font();
        caption.setFamily(family);
        lblHeaderCaption->setFont(caption);
        QFont hints = QToolTip::font();
        hints.setFamily(family);
        QToolTip::setFont(hints);
    }

    // However small the window is made, every menu of the menu bar stays in
    // sight. The menu bar's width does not count towards the window's
    // minimum, the status bar's does (and it has nothing of its own to
    // squeeze, unlike the centre, whose minimum comes from its module).
    statusBar()->setMinimumWidth(menuBar()->sizeHint().width());

    TRegEdit& settings = RegSettings();
    // The stored function captures this window, so the destructor has to clear it; otherwise a
    // later change of style would call into a destroyed window.
    settings.ApplyToolbarStyle = [this](bool flat) { SetToolbarFlat(flat); };
    SetToolbarFlat(settings.FlatToolbar);

    SetProgressAniOwner(this);
    updateScannerCommand();
    UpdateCommands();
    // Set last, so frmMainWindow() returns null rather than a half-built window to code that runs
    // during construction.
    gMainWindow = this;
}

TfrmMain::~TfrmMain() {
    // The pointer is cleared only if it still names this window, so a window created later keeps
    // its entry.
    if (gMainWindow == this) {
        gMainWindow = nullptr;
    }
    // At the end of the program the context or its settings may be gone before the window, hence
    // both tests before they are touched.
    if (AppContext::current() != nullptr && app().settings != nullptr) {
        RegSettings().ApplyToolbarStyle = nullptr;
    }
    if (hasDataModule()) {
        // The host's callbacks from AttachDataModule capture this window. An empty host drops them
        // while the data module lives on.
        dm().lineEngine.setHost({});
    }
    // Layout changes still waiting are written while their grids exist.
    SaveGridLayouts();
    // The module forms go while the display panel still exists.
    switcher_.reset();
}

void TfrmMain::createCentre() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlMain"));
    splMain = new QSplitter(Qt::Horizontal, central);
    splMain->setObjectName(QStringLiteral("splMain"));

    auto* right = new QWidget(splMain);
    right->setObjectName(QStringLiteral("pnlWork"));

    pnlCaption = new QWidget(right);
    pnlCaption->setObjectName(QStringLiteral("pnlCaption"));
    // Leaves room for the 32-pixel picture with its margins of 4 above and below, 40 in all. A
    // larger picture or margin needs a larger height here.
    pnlCaption->setFixedHeight(44);
    pnlCaptionBack = new widgets::FillPanel(pnlCaption);
    pnlCaptionBack->setObjectName(QStringLiteral("pnlCaptionBack"));
    pnlCaptionBack->setFill(HeaderBackground(), widgets::FillPanel::FillStyle::Picture,
                            widgets::FillPanel::TileMode::Stretch);
    imgHeading = new QLabel(pnlCaptionBack);
    imgHeading->setObjectName(QStringLiteral("imgHeading"));
    imgHeading->setFixedSize(32, 32);
    lblHeaderCaption = new QLabel(pnlCaptionBack);
    lblHeaderCaption->setObjectName(QStringLiteral("lblHeaderCaption"));
    QFont captionFont = lblHeaderCaption->font();
    captionFont.setBold(true);
    // Scaled from the platform's font rather than set outright: 10 points become 15.
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.5);
    lblHeaderCaption->setFont(captionFont);
    // Dark text on the light header strip.
    QPalette ink = lblHeaderCaption->palette();
    ink.setColor(QPalette::WindowText, QColor(0x1f, 0x3b, 0x63));
    lblHeaderCaption->setPalette(ink);
    auto* header = new QHBoxLayout(pnlCaptionBack);
    header->setContentsMargins(6, 4, 6, 4);
    header->addWidget(imgHeading);
    header->addWidget(lblHeaderCaption, 1);
    auto* captionBox = new QVBoxLayout(pnlCaption);
    captionBox->setContentsMargins(0, 0, 0, 0);
    captionBox->addWidget(pnlCaptionBack);

    pnlDisplay = new QWidget(right);
    pnlDisplay->setObjectName(QStringLiteral("pnlDisplay"));
    auto* display = new QVBoxLayout(pnlDisplay);
    display->setContentsMargins(0, 0, 0, 0);
    // The module shown answers its own Alt letters: its toolbars show the
    // letters their commands answer to, and a toolbar's letter acts without
    // taking the keyboard from the field being typed in. No module shows a
    // letter of the menu bar, so each letter does one thing wherever the
    // focus is; a letter the module does not show goes on to the menus.
    widgets::serveLettersFirst(pnlDisplay);
    display->setSpacing(0);

    auto* work = new QVBoxLayout(right);
    work->setContentsMargins(0, 0, 0, 0);
    work->setSpacing(0);
    work->addWidget(pnlCaption);
    // The stretch of 1 gives the module all the height that the fixed header leaves.
    work->addWidget(pnlDisplay, 1);

    auto* main = new QVBoxLayout(central);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(splMain);
    setCentralWidget(central);
}

// Makes one action for each row of the command table and files it in actions_ under the row's
// name. The name is the key for menus, bars and handlers, so it must be unique: a second row of
// the same name would replace the first in the map.
void TfrmMain::createActions() {
    auto* looks = new QActionGroup(this);
    looks->setExclusive(true);
    for (const TMainCommand& command : MainCommands()) {
        auto* action = new QAction(command.caption(), this);
        action->setObjectName(command.name());
        if (!command.Shortcut.empty()) {
            // The text is passed with its length, so it need not end in a zero character.
            action->setShortcut(QKeySequence(
                QString::fromLatin1(command.Shortcut.data(), qsizetype(command.Shortcut.size()))));
        }
        action->setIcon(CommandIcon(command.name()));
        setHint(action, command.hint());
        action->setCheckable(command.Checkable);
        action->setChecked(command.Checked);
        if (command.Checkable && command.Kind == TCommandKind::Module) {
            // A switch (the report designer's): a menu draws its icon in
            // place of the check mark and shows it on by a faint frame
            // round that icon only. The menu shows the mark; the buttons
            // show the icon, pressed while it is on.
            action->setIconVisibleInMenu(false);
        }
        // Joining the exclusive group makes Qt uncheck the other look commands when one of them is
        // checked.
        if (command.name().startsWith(QLatin1String("miLook"))) {
            looks->addAction(action);
        }
        // The connection keeps a pointer to the row, not a copy, so the table returned by
        // MainCommands() must stay in place as long as the window lives.
        const TMainCommand* row = &command;
        // triggered comes from a click, a shortcut or trigger(), but not from setChecked. That is
        // why the code can correct a check mark without running the command a second time.
        connect(action, &QAction::triggered, this, [this, row] { runCommand(*row); });
        actions_[command.name()] = action;
    }
    // formClose uses this pointer without a test, so the command table must hold a row of this
    // name.
    miFieldChooser = Action(QStringLiteral("miFieldChooser"));
}

// Creates menus as the rows ask for them, so the order of the command table is the order on
// screen. A submenu takes its place where its first command stands.
void TfrmMain::createMenus() {
    menuBar()->setObjectName(QStringLiteral("barMainMenu"));
    std::map<QString, QMenu*> menus;
    for (const TMainCommand& command : MainCommands()) {
        // Each row needs at least one level here, since menu stays null for an empty path and is
        // used after the loop.
        const QStringList path = command.menuPath();
        QMenu* menu = nullptr;
        QString key;
        // When a row starts a new submenu, its separator belongs in front of that submenu in the
        // parent menu. The flag keeps the code after the loop from adding another one inside.
        bool separatorTaken = false;
        for (const QString& level : path) {
            // The key holds the whole path, so submenus with the same caption under different
            // menus stay apart: levels A and B give "/A" and then "/A/B".
            key += QLatin1Char('/') + level;
            auto found = menus.find(key);
            if (found == menus.end()) {
                QMenu* created = nullptr;
                if (menu == nullptr) {
                    created = menuBar()->addMenu(level);
                } else {
                    if (command.SeparatorBefore && !menu->actions().isEmpty()) {
                        menu->addSeparator();
                    }
                    separatorTaken = true;
                    created = menu->addMenu(level);
                }
                created->setObjectName(QStringLiteral("mnu") + PlainCaption(level).remove(' '));
                found = menus.emplace(key, created).first;
            }
            menu = found->second;
        }
        if (command.SeparatorBefore && !separatorTaken && !menu->actions().isEmpty()) {
            menu->addSeparator();
        }
        menu->addAction(Action(command.name()));
    }

    // The grid's context menu shares the View menu's commands, in the same
    // submenus ("Export All" and "Export Selected" hold the same four
    // formats, and only their submenu tells them apart).
    pmenuGrid = new QMenu(this);
    pmenuGrid->setObjectName(QStringLiteral("pmenuGrid"));
    // Keyed by the last level only, because the context menu drops the menu bar's top level: a
    // path of View and "Export All" becomes the submenu "Export All" directly in pmenuGrid, and a
    // path of one level puts the command into pmenuGrid itself.
    std::map<QString, QMenu*> gridMenus;
    for (const TMainCommand& command : MainCommands()) {
        if (command.Kind != TCommandKind::Grid) {
            continue;
        }
        // Needs no test for an empty menu, because QMenu by default hides a leading separator and
        // shows neighbouring ones as one.
        if (command.SeparatorBefore) {
            pmenuGrid->addSeparator();
        }
        const QStringList path = command.menuPath();
        QMenu* menu = pmenuGrid;
        if (path.size() > 1) {
            // A reference into the map: the first row of a submenu finds null, and the menu
            // created for it is stored in place for the rows that follow.
            QMenu*& sub = gridMenus[path.last()];
            if (sub == nullptr) {
                sub = pmenuGrid->addMenu(path.last());
                sub->setObjectName(QStringLiteral("pmenuGrid") +
                                   PlainCaption(path.last()).remove(' '));
            }
            menu = sub;
        }
        menu->addAction(Action(command.name()));
    }

    // A submenu none of whose commands can run now is greyed like them,
    // checked each time the menu holding it opens.
    QList<QMenu*> holders{pmenuGrid};
    for (QAction* top : menuBar()->actions()) {
        if (top->menu() != nullptr) {
            holders << top->menu();
        }
    }
    // Connecting the top menus is enough, since GreyIdleSubmenus goes down through the deeper
    // levels itself. With the menu as context object the connection ends together with it.
    for (QMenu* holder : holders) {
        connect(holder, &QMenu::aboutToShow, holder, [holder] { GreyIdleSubmenus(holder); });
    }
}

void TfrmMain::createToolbar() {
    tbMain = addToolBar(QStringLiteral("Main Toolbar"));
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setIconSize(QSize(24, 24));
    tbMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    widgets::applyToolBarLayout(tbMain, DefaultToolbarLayout(), commandActions());
}

void TfrmMain::createSideBar() {
    dxSideBar1 = new widgets::SideBar(splMain);
    dxSideBar1->setObjectName(QStringLiteral("dxSideBar1"));
    // The splitter already holds the work panel from createCentre; position 0 puts the side bar in
    // front of it, which the stretch factors and sizes below rely on.
    splMain->insertWidget(0, dxSideBar1);
    splMain->setStretchFactor(0, 0);
    splMain->setStretchFactor(1, 1);
    widgets::SideBarLayout layout;
    for (const TSideBarDefault& group : DefaultSideBarGroups()) {
        for (const QString& item : group.Items) {
            dxSideBar1->addStoreItem(item, Action(item));
        }
        layout.groups.push_back({group.Caption, group.Items});
    }
    // These go into the store of known items but into no default group, so the default layout does
    // not show them.
    for (const QString& item : ExtraSideBarItems()) {
        dxSideBar1->addStoreItem(item, Action(item));
    }
    dxSideBar1->setDefaultLayout(layout);
    dxSideBar1->resetLayout();
    // Wide enough for its longest item; the display panel takes the rest.
    splMain->setSizes({dxSideBar1->sizeHint().width(), 1000});
    // Connected only after resetLayout, so that setting up the default cannot overwrite the stored
    // layout before loadLayouts has read it.
    connect(dxSideBar1, &widgets::SideBar::layoutChanged, this, &TfrmMain::saveSideBarLayout);
}

void TfrmMain::createStatusBar() {
    sbarMain = new QStatusBar(this);
    sbarMain->setObjectName(QStringLiteral("sbarMain"));
    sbarMain->setSizeGripEnabled(true);
    auto* panel0 = new TStatusPanel(sbarMain);
    sbarPanel0 = panel0;
    sbarPanel0->setObjectName(QStringLiteral("sbarPanel0"));
    sbarPanel1 = new QLabel(sbarMain);
    sbarPanel1->setObjectName(QStringLiteral("sbarPanel1"));
    sbarPanel1->setAlignment(Qt::AlignCenter);
    sbarPanel1->setFrameShape(QFrame::StyledPanel);
    sbarPanel1->setMinimumWidth(0);
    // With stretch 0 this panel gets the width of its size hint, and the second panel, with
    // stretch 1, takes what is left.
    sbarMain->addWidget(sbarPanel0, 0);
    sbarMain->addWidget(sbarPanel1, 1);
    // While the designer switch is on, the report entries open no report:
    // the status bar says so for as long as it lasts.
    sbarDesigner = new QLabel(sbarMain);
    sbarDesigner->setObjectName(QStringLiteral("sbarDesigner"));
    sbarDesigner->setText(QStringLiteral("Report Designer is on: reports open in the designer."));
    sbarDesigner->setFrameShape(QFrame::StyledPanel);
    sbarMain->addPermanentWidget(sbarDesigner);
    QAction* designer = Action(QStringLiteral("miReportDesigner"));
    // Set by hand once, because toggled reports changes only and not the state the switch starts
    // with.
    sbarDesigner->setVisible(designer->isChecked());
    // toggled, unlike triggered, is also sent for setChecked, so the notice disappears too when
    // runModuleCommand releases the switch after a refused right.
    connect(designer, &QAction::toggled, sbarDesigner, &QLabel::setVisible);
    setStatusBar(sbarMain);
    updateStatusPanelWidth();
}

void TfrmMain::updateStatusPanelWidth() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        // The cast relies on createStatusBar having made this label as a TStatusPanel. A screen
        // 1280 pixels wide gives a hint of 1200.
        static_cast<TStatusPanel*>(sbarPanel0)->setPanelWidth(screen->geometry().width() - 80);
    }
}

// The width depends on the screen and not on the window, so it is worked out again here in case
// the window now lies on a screen of another size.
void TfrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    updateStatusPanelWidth();
}

// Panel 0 shows the hints and panel 1 the text from SetStatusText; any number other than 0 reads
// panel 1.
QString TfrmMain::StatusPanelText(int panel) const {
    return panel == 0 ? sbarPanel0->text() : sbarPanel1->text();
}

bool TfrmMain::event(QEvent* event) {
    // The long part of a hint goes to panel 0, not over both panels.
    if (event->type() == QEvent::StatusTip) {
        // Qt sends an empty tip when the pointer leaves a command, which clears the panel again.
        sbarPanel0->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// ---------------------------------------------------------------- layouts

void TfrmMain::loadLayouts() {
    TRegEdit& settings = RegSettings();
    const QString buttons =
        settings.ReadStringValue(TRegRoot::CurrentUser, TRegEdit::ToolbarKey, kToolbarButtons);
    // An empty value means no layout was stored, and the default set by createToolbar stays.
    if (!buttons.isEmpty()) {
        widgets::applyToolBarLayout(tbMain, buttons.split(QLatin1Char(',')), commandActions());
    }
    const QString bar =
        settings.ReadStringValue(TRegRoot::CurrentUser, sideBarKey(), kSideBarLayout);
    if (!bar.isEmpty() && !dxSideBar1->restoreLayout(bar)) {
        qWarning("the stored side bar layout cannot be read; the default is used");
    }
}

// Called once the customize dialog has been accepted, whereas the side bar is saved on each
// layoutChanged signal.
void TfrmMain::saveToolbarLayout() {
    RegSettings().WriteStringValue(TRegRoot::CurrentUser, TRegEdit::ToolbarKey, kToolbarButtons,
                                   widgets::toolBarLayout(tbMain).join(QLatin1Char(',')));
}

void TfrmMain::saveSideBarLayout() {
    RegSettings().WriteStringValue(TRegRoot::CurrentUser, sideBarKey(), kSideBarLayout,
                                   dxSideBar1->saveLayout());
}

void TfrmMain::SetToolbarFlat(bool Flat) {
    widgets::setToolBarFlat(tbMain, Flat);
}

bool TfrmMain::ToolbarFlat() const {
    return widgets::isToolBarFlat(tbMain);
}

void TfrmMain::CustomizeToolbar() {
    widgets::ToolBarCustomizeDialog dialog(commandActions(), widgets::toolBarLayout(tbMain),
                                           DefaultToolbarLayout(), this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Read before the layout is applied and set again afterwards, so the style survives whatever
    // the new layout does to the buttons.
    const bool flat = ToolbarFlat();
    widgets::applyToolBarLayout(tbMain, dialog.editedLayout(), commandActions());
    SetToolbarFlat(flat);
    saveToolbarLayout();
}

void TfrmMain::RestoreDefaultInterfaceSettings() {
    if (AskYesNo(QStringLiteral(
            "Are you sure that you want to restore to the default interface settings?")) !=
        MessageResult::Yes) {
        return;
    }
    {
        // The inner block ends the hourglass before the closing message comes up.
        widgets::WaitCursor wait;
        TRegEdit& settings = RegSettings();
        settings.ResetInterfaceSettings();
        RestoreDefaultGridLayouts(BoundGrid());
        widgets::applyToolBarLayout(tbMain, DefaultToolbarLayout(), commandActions());
        // Stored again at once: the reset removed the stored style, which
        // a start without it reads as flat.
        settings.StoreFlatToolbar(false);
        SetToolbarFlat(false);
    }
    ShowInfoMessage(QStringLiteral(
        "Most of the inactive grid settings have been restored to their default layouts. "
        "However, some of the interfaces such as the toolbar and the side bar or those active "
        "grid displays would require you to manually adjust their layouts."));
}

// ---------------------------------------------------------------- services

void TfrmMain::BindGrid(grid::DataGrid* Grid, const QString& LayoutKey) {
    // This and the grid methods after it only pass the call on. gridCommands_ holds the state of
    // the bound grid, so nothing about it is kept in the window.
    gridCommands_->BindGrid(Grid, LayoutKey);
}

void TfrmMain::UnbindGrid() {
    gridCommands_->UnbindGrid();
}

void TfrmMain::SetGridReportTitle(const QString& Title) {
    gridCommands_->SetGridReportTitle(Title);
}

void TfrmMain::EnableGridMenus(bool Enabled, bool AllowFieldChooser) {
    gridCommands_->EnableGridMenus(Enabled, AllowFieldChooser);
}

void TfrmMain::RefreshGridNodes(grid::DataGrid* Grid) {
    gridCommands_->RefreshGridNodes(Grid);
}

void TfrmMain::CloseFieldChooser() {
    gridCommands_->CloseFieldChooser();
}

void TfrmMain::ResetFieldChooserMenu() {
    gridCommands_->ResetFieldChooserMenu();
}

void TfrmMain::SyncGridMenus(grid::DataGrid* Grid) {
    gridCommands_->SyncGridMenus(Grid);
}

void TfrmMain::ShowGridFieldChooser(grid::DataGrid* Grid, bool Show) {
    gridCommands_->ShowGridFieldChooser(Grid, Show);
}

grid::DataGrid* TfrmMain::BoundGrid() const {
    return gridCommands_->BoundGrid();
}

void TfrmMain::SetReportHost(IReportHost* host) {
    switcher_->SetReportHost(host);
}

void TfrmMain::ShowModule(int N) {
    switcher_->ShowModule(N);
}

void TfrmMain::SetHeaderCaption(const QString& Text) {
    lblHeaderCaption->setText(Text);
}

void TfrmMain::SetHeaderImage(int Index) {
    // An index without a picture clears the label, so the previous module's picture does not stay
    // in the header.
    const QIcon icon = SidebarSmallImage(Index);
    if (icon.isNull()) {
        imgHeading->clear();
    } else {
        imgHeading->setPixmap(icon.pixmap(32, 32));
    }
}

void TfrmMain::SetStatusText(const QString& Text) {
    sbarPanel1->setText(Text);
}

void TfrmMain::EnableQuickReport(bool Enabled) {
    // Records a request, no more: commandAvailable also wants the shown module to have a
    // registered print view before the command is enabled.
    quickReportRequested_ = Enabled;
    UpdateCommands();
}

void TfrmMain::EnableQuickEntryMenus(bool Enabled) {
    // The request covers the four quick entries together, yet each one also needs a dialog set
    // through SetQuickEntryDialog.
    quickEntryRequested_ = Enabled;
    UpdateCommands();
}

void TfrmMain::SetDesignerReport(const TGuardedReport& Report) {
    designerReport_ = Report;
}

void TfrmMain::ShowReportDesigner() {
    // Does nothing until SetReportDesignerWindow has supplied a function. The report passed is the
    // one last given to SetDesignerReport.
    if (designerWindow_) {
        designerWindow_(designerReport_);
    }
}

void TfrmMain::StyleLinkLabel(QLabel* Label) {
    if (Label == nullptr) {
        return;
    }
    QFont font = Label->font();
    if (AppContext::current() != nullptr && !DisplayFormats().IconFontName.isEmpty()) {
        font.setFamily(DisplayFormats().IconFontName);
    }
    Label->setFont(font);
    QPalette palette = Label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    Label->setPalette(palette);
    Label->setCursor(Qt::PointingHandCursor);
}

void TfrmMain::SetShellWindows(std::unique_ptr<IShellWindows> windows) {
    // Null brings the shell's own windows back instead of leaving none, because commandAvailable
    // and runHandler use the pointer without a test.
    shellWindows_ = windows ? std::move(windows) : MakeShellWindows();
    UpdateCommands();
}

void TfrmMain::SetQuickEntryDialog(TQuickEntry which, std::function<void()> showModal) {
    // An empty function removes the entry, so an entry found in the map can be called, and
    // commandAvailable need only ask whether it is there.
    if (showModal) {
        quickEntries_[which] = std::move(showModal);
    } else {
        quickEntries_.erase(which);
    }
    UpdateCommands();
}

void TfrmMain::SetReportDesignerWindow(std::function<void(const TGuardedReport&)> show) {
    designerWindow_ = std::move(show);
}

void TfrmMain::AttachDataModule() {
    // Gives the line engine callbacks rather than values, so it learns which module is shown at
    // the moment it asks. They capture this window and are taken back in the destructor.
    dm().lineEngine.setHost({[this] { return int(GetActiveModule()); },
                             [this]() -> IDocumentFooter* {
                                 // Gives null when no form is there or when the form shown has no
                                 // document footer, so the engine has to expect null.
                                 return dynamic_cast<IDocumentFooter*>(
                                     switcher_->Form(GetActiveModule()));
                             },
                             [this](const QString& text) {
                                 // Not inside the change of the line's field
                                 // (a cell being written): once it is done.
                                 QTimer::singleShot(0, this, [text] { ShowInfoMessage(text); });
                             }});
}

// ---------------------------------------------------------------- commands

QAction* TfrmMain::Action(const QString& name) const {
    // An unknown name gives null. Callers with a fixed name use the result directly and so depend
    // on the table having that row.
    const auto found = actions_.find(name);
    return found == actions_.end() ? nullptr : found->second;
}

QList<QAction*> TfrmMain::commandActions() const {
    QList<QAction*> list;
    for (const TMainCommand& command : MainCommands()) {
        list << Action(command.name());
    }
    return list;
}

// Decides on availability alone and does not ask for the user's rights; those are checked when the
// command runs.
bool TfrmMain::commandAvailable(const TMainCommand& command) const {
    // Answered before the company test, so NeedsCompany has no effect on a grid command.
    if (command.Kind == TCommandKind::Grid) {
        // Enabled by the module that bound its grid.
        return gridCommands_->CommandEnabled(command.name());
    }
    if (command.NeedsCompany && !companyOpen_) {
        return false;
    }
    const TModuleRegistry& registry = switcher_->Registry();
    if (command.Kind == TCommandKind::Module) {
        // With the designer switch on, a registered design module is enough, even if the report's
        // own module is not registered. With it off, only the module itself counts.
        if (command.DesignerCode != 0 && Action(QStringLiteral("miReportDesigner"))->isChecked() &&
            registry.IsRegistered(command.DesignerCode)) {
            return true;
        }
        return registry.IsRegistered(command.Module);
    }
    const QString name = command.name();
    if (name == QLatin1String("miNewCompany") || name == QLatin1String("miOpenCompany")) {
        return shellWindows_->Available(TShellWindow::Welcome);
    }
    if (name == QLatin1String("miBackup")) {
        return shellWindows_->Available(TShellWindow::Backup);
    }
    if (name == QLatin1String("miRestore")) {
        return shellWindows_->Available(TShellWindow::Restore);
    }
    if (name == QLatin1String("miQuickReport")) {
        // Offered only when the shown module's print view can be shown.
        const int view = ModuleInfo(GetActiveModule()).QuickReportView;
        // A view of 0 means the module has no print view.
        return quickReportRequested_ && view != 0 && registry.IsRegistered(view);
    }
    if (name == QLatin1String("miQuickItem")) {
        return quickEntryRequested_ && quickEntries_.contains(TQuickEntry::Item);
    }
    if (name == QLatin1String("miQuickCustomer")) {
        return quickEntryRequested_ && quickEntries_.contains(TQuickEntry::Customer);
    }
    if (name == QLatin1String("miQuickVendor")) {
        return quickEntryRequested_ && quickEntries_.contains(TQuickEntry::Vendor);
    }
    if (name == QLatin1String("miQuickLocation")) {
        return quickEntryRequested_ && quickEntries_.contains(TQuickEntry::Location);
    }
    // Handlers not named above, such as miExit and miAbout, depend on nothing beyond the company
    // test.
    return true;
}

// Must be called after a change to anything commandAvailable looks at: the open company, the
// module shown, the designer switch or the dialogs supplied. runCommand does so after a command,
// and the setters above do it themselves.
void TfrmMain::UpdateCommands() {
    for (const TMainCommand& command : MainCommands()) {
        QAction* action = Action(command.name());
        action->setEnabled(commandAvailable(command));
        if (command.AdministratorOnly) {
            // companyOpen_ is tested first, so the user is asked about only while a company is
            // open; without one the command is hidden.
            action->setVisible(companyOpen_ && CurrentUser().Administrator);
        }
    }
}

// The one place the actions' triggers lead to. Exceptions stop here and become a message, because
// Qt does not support letting them pass through its signal delivery.
void TfrmMain::runCommand(const TMainCommand& command) {
    try {
        switch (command.Kind) {
            case TCommandKind::Module:
                runModuleCommand(command);
                break;
            case TCommandKind::Handler:
                runHandler(command.name());
                break;
            case TCommandKind::Grid:
                gridCommands_->RunCommand(command.name());
                break;
        }
    } catch (const std::exception& e) {
        ShowErrorMessage(UpgradeErrorText(e));
    }
    // miExit closes the window inside this very call. Once closing has begun the company file is
    // shut, and the states are left as they are.
    if (!closing_) {
        UpdateCommands();
    }
}

void TfrmMain::runModuleCommand(const TMainCommand& command) {
    QAction* action = Action(command.name());
    if (!commandAvailable(command)) {
        // Qt has already checked the action when triggered arrives, so a refused switch has to be
        // released by hand.
        if (command.Checkable) {
            action->setChecked(false);
        }
        return;
    }
    // UpdateCommands hides such a command from other users; this test also holds if the action is
    // triggered while its visibility is out of date.
    if (command.AdministratorOnly && !CurrentUser().Administrator) {
        return;
    }
    const QString right = command.right();
    if (command.Checkable) {
        // The report designer switch: released, the report entries open
        // their modules again; pressed, it shows the designer module.
        if (!action->isChecked()) {
            return;
        }
        if (!right.isEmpty() && !CurrentUser().CheckRight(right)) {
            action->setChecked(false);
            return;
        }
        showGuardedModule(command.Module, right);
        return;
    }
    if (!right.isEmpty() && !CurrentUser().CheckRight(right)) {
        return;
    }
    if (command.DesignerCode != 0 && Action(QStringLiteral("miReportDesigner"))->isChecked()) {
        // Designing needs the designer's right as well as the report's:
        // a supervisor's grant of it ended with the designer module, and
        // the switch may still be down.
        const QString designer = QStringLiteral("Report_Designer");
        if (!CurrentUser().CheckRight(designer)) {
            // The report's right was checked first and may have been lent, so it is ended when the
            // designer's right is refused.
            CurrentUser().EndGrant(right);
            return;
        }
        try {
            switcher_->OpenReportDesigner(command.DesignerCode);
        } catch (...) {
            // Both grants end before the exception travels on to runCommand; otherwise they would
            // outlast the failed opening.
            CurrentUser().EndGrant(designer);
            CurrentUser().EndGrant(right);
            throw;
        }
        // The grants covered opening the report in the designer.
        CurrentUser().EndGrant(designer);
        CurrentUser().EndGrant(right);
        return;
    }
    showGuardedModule(command.Module, right);
}

// Shows module N and ties a lent right to its stay on screen. The caller must have passed
// CheckRight for a right that is not empty; an empty one means none is needed. Afterwards the
// grant is either recorded for N, to be ended when another module takes its place, or ended at
// once because N did not come up.
void TfrmMain::showGuardedModule(int N, const QString& right) {
    // CheckRight has let the user through, so a right the user does not hold in person must have
    // been lent.
    const bool lent = !right.isEmpty() && !CurrentUser().HasRight(right);
    // Taken before the switch, because the calls below can set the acting user back.
    const QString acting = lent ? CurrentUser().ActingUserID : QString();
    try {
        switcher_->ShowModule(N);
    } catch (...) {
        // If showing fails, the new grant ends at once. The older one ends only if its module is
        // no longer the one shown.
        if (lent) {
            CurrentUser().EndGrant(right);
        }
        if (grantModule_ != 0 && grantModule_ != GetActiveModule()) {
            endModuleGrant();
        }
        throw;
    }
    // 0 means no grant is recorded. If module 5 was opened on a lent right and 7 is now shown, the
    // grant for 5 ends; if 5 would not be left and is still shown, it keeps its grant.
    if (grantModule_ != 0 && grantModule_ != GetActiveModule()) {
        endModuleGrant();
    }
    if (!lent) {
        return;
    }
    // ShowModule can return without an error and still leave another module in place. The grant
    // for N is then of no use and is ended below.
    if (GetActiveModule() == N) {
        // The module left may have ended its own grant just now, which set
        // the acting user back after this module's right was lent.
        CurrentUser().ActingUserID = acting;
        grantModule_ = TModuleNo(N);
        grantRight_ = right;
    } else {
        CurrentUser().EndGrant(right);
    }
}

void TfrmMain::endModuleGrant() {
    // Without an open company the record is only cleared, and the user object is not called.
    if (companyOpen_) {
        CurrentUser().EndGrant(grantRight_);
    }
    grantModule_ = 0;
    grantRight_.clear();
}

// Runs a quick entry dialog under its right. The conditions of commandAvailable are tested again,
// so a trigger that comes after they changed does nothing.
void TfrmMain::showQuickEntry(TQuickEntry which, const QString& right) {
    const auto found = quickEntries_.find(which);
    if (!companyOpen_ || !quickEntryRequested_ || found == quickEntries_.end()) {
        return;
    }
    // Stays in scope to the end of the method, and so for as long as the dialog is open.
    const TRightGuard guard(CurrentUser(), right);
    if (!guard) {
        return;
    }
    // A copy, so the function stays alive while it runs even if SetQuickEntryDialog replaces or
    // removes the entry in the meantime.
    const std::function<void()> show = found->second;
    if (which != TQuickEntry::Customer && which != TQuickEntry::Vendor) {
        show();
        return;
    }
    // The dialog looks up every contact, whatever the module shown filters.
    db::DataSet& contacts = dm().tblContact;
    // Remembers whether the filter was on, so it is switched back only if it was switched off
    // here. That happens on both ways out, after a normal return and after an exception.
    const bool filtered = contacts.isOpen() && contacts.isFiltered();
    if (filtered) {
        contacts.setFiltered(false);
    }
    try {
        show();
    } catch (...) {
        if (filtered) {
            contacts.setFiltered(true);
        }
        throw;
    }
    if (filtered) {
        contacts.setFiltered(true);
    }
}

// Picks the action by the command's name, so the strings must match the command table; a name not
// listed does nothing. The branches test their conditions again, as the enabled state dates from
// the last UpdateCommands.
void TfrmMain::runHandler(const QString& name) {
    if (name == QLatin1String("miNewCompany") || name == QLatin1String("miOpenCompany")) {
        if (!shellWindows_->Available(TShellWindow::Welcome) ||
            !switcher_->CanLeaveActiveModule()) {
            return;
        }
        // The empty right means that module 13 is shown without a grant; a grant held by the
        // module left ends on the way.
        showGuardedModule(13, {});
        shellWindows_->ShowWelcome(*this,
                                   name == QLatin1String("miNewCompany")
                                       ? TWelcomeMode::NewCompany
                                       : TWelcomeMode::OpenCompany,
                                   companyOpen_ ? AppPaths().DataFile : QString());
    } else if (name == QLatin1String("miRefreshDatabase")) {
        RefreshDatabase();
    } else if (name == QLatin1String("miBackup")) {
        if (!companyOpen_ || !shellWindows_->Available(TShellWindow::Backup) ||
            !switcher_->CanLeaveActiveModule()) {
            return;
        }
        // Asked only after the module shown has agreed to be left, so the user is not asked for a
        // right in vain.
        const TRightGuard guard(CurrentUser(), QStringLiteral("Backup"));
        if (!guard) {
            return;
        }
        showGuardedModule(13, {});
        shellWindows_->ShowBackup(*this, false);
    } else if (name == QLatin1String("miRestore")) {
        if (!companyOpen_ || !shellWindows_->Available(TShellWindow::Restore) ||
            !switcher_->CanLeaveActiveModule()) {
            return;
        }
        const TRightGuard guard(CurrentUser(), QStringLiteral("Restore"));
        if (!guard) {
            return;
        }
        shellWindows_->ShowRestore(*this, QString());
    } else if (name == QLatin1String("miExit")) {
        close();
    } else if (name == QLatin1String("miQuickItem")) {
        showQuickEntry(TQuickEntry::Item, QStringLiteral("AddMtn_ItemRecord"));
    } else if (name == QLatin1String("miQuickCustomer")) {
        showQuickEntry(TQuickEntry::Customer, QStringLiteral("AddMtn_CustomerRecord"));
    } else if (name == QLatin1String("miQuickVendor")) {
        showQuickEntry(TQuickEntry::Vendor, QStringLiteral("AddMtn_VendorRecord"));
    } else if (name == QLatin1String("miQuickLocation")) {
        showQuickEntry(TQuickEntry::Location, QStringLiteral("AddMtn_LocationRecord"));
    } else if (name == QLatin1String("miQuickReport")) {
        if (companyOpen_ && quickReportRequested_) {
            switcher_->QuickReport();
        }
    } else if (name == QLatin1String("miActivateScanner")) {
        ToggleScannerPort();
    } else if (name == QLatin1String("miRestoreDefaults")) {
        RestoreDefaultInterfaceSettings();
    } else if (name == QLatin1String("miCustomize")) {
        CustomizeToolbar();
    } else if (name == QLatin1String("miContents")) {
        ShowHelpContents();
    } else if (name == QLatin1String("miFeatures")) {
        OpenMailTo(ProductFeedbackAddress);
    } else if (name == QLatin1String("miAbout")) {
        ShowAboutBox();
    }
}

// ---------------------------------------------------------------- company files

bool TfrmMain::OpenCompanyFile(const QString& Path) {
    // Paints at once, because the work below keeps the event loop from doing it.
    repaint();
    if (companyOpen_ && GetActiveModule() != 0 && GetActiveModule() != 13) {
        // The module shown leaves while its tables still belong to the
        // file it was working on.
        widgets::WaitCursor wait;
        showGuardedModule(13, {});
    }
    // The window goes into its state without a company before the new file is touched. If the
    // log-on is refused or opening fails, flag, title and commands are already right and need no
    // repair.
    setCompanyOpen(false);
    // The record is dropped without EndGrant, as a grant from the previous file means nothing to
    // the next one.
    grantModule_ = 0;
    grantRight_.clear();
    setWindowTitle(ProductTitle);
    UpdateCommands();

    // The log-on dialogs come up in here, so no hourglass over them; the
    // data module shows its own while it opens the tables.
    AppPaths().SetDataFile(Path);
    dm().ConnectCompanyFile();
    bool opened = false;
    try {
        // False and an exception are kept apart: both abandon the file, but false is returned to
        // the caller as a plain refusal, while the exception travels on with its message.
        opened = dm().OpenCompany(true);
    } catch (...) {
        dm().AbandonCompanyFile();
        throw;
    }
    if (!opened) {
        dm().AbandonCompanyFile();
        return false;
    }

    {
        widgets::WaitCursor wait;
        setWindowTitle(ProductTitle + QStringLiteral(" - ") + AppPaths().DataName);
        setCompanyOpen(true);
        UpdateCommands();
        // The active window may be a dialog lying over this one. It is null when none of the
        // program's windows has the focus.
        if (QWidget* active = QApplication::activeWindow()) {
            active->repaint();
        }
        // The grid commands stay off until a module binds a grid and enables them.
        EnableGridMenus(false, false);
        showGuardedModule(13, {});
        TRegEdit& settings = RegSettings();
        // The stored list is read first, so the current file is added to it rather than to an
        // outdated one.
        settings.ReadRecentFiles();
        settings.AddCurrentFileToRecent();
    }
    // Amounts another program left beyond the range of money do not keep
    // the file shut; the user learns where they lie.
    const QString beyondRange = dm().TakeMoneyBeyondRangeText();
    if (!beyondRange.isEmpty()) {
        ShowWarningMessage(beyondRange);
    }

    const TRegEdit& settings = RegSettings();
    // With both options off the check of the stock levels is skipped altogether. With at least one
    // on, it receives both flags and decides which levels count.
    if ((settings.CheckReorderQty || settings.CheckMinQty) &&
        dm().CheckReorderLevels(settings.CheckReorderQty, settings.CheckMinQty)) {
        const QString levels = QStringLiteral(
            "Some of the inventory items have fallen below either the Reoder Quantity or Minimum "
            "Quantity level.");
        // Offered only when the module can be shown.
        if (CurrentUser().InventoryInfo && Registry().IsRegistered(14)) {
            if (AskYesNoWarning(levels +
                                QStringLiteral(" Do you want to display the Inventory Info module "
                                               "now?")) == MessageResult::Yes) {
                // Passes no right, because the user's InventoryInfo was tested just above.
                showGuardedModule(14, {});
            }
        } else {
            ShowWarningMessage(levels);
        }
    }
    UpdateCommands();
    return true;
}

// Brings the window in line with a file that was opened or closed elsewhere: grant, flag, title
// and commands. It does not call the data module, which must already be in the new state.
void TfrmMain::CompanyFileChanged(bool Open) {
    const widgets::WaitCursor wait;
    grantModule_ = 0;
    grantRight_.clear();
    setCompanyOpen(Open);
    setWindowTitle(Open ? ProductTitle + QStringLiteral(" - ") + AppPaths().DataName
                        : ProductTitle);
    UpdateCommands();
    if (Open) {
        showGuardedModule(13, {});
    }
}

void TfrmMain::setCompanyOpen(bool open) {
    companyOpen_ = open;
    // The home pane stays shown behind the welcome screen while a file is
    // chosen; it must not go on saying that one is open.
    if (auto* info = switcher_->FormAs<TfrmInfo>(13)) {
        info->ShowCompanyState(open);
    }
}

void TfrmMain::RefreshDatabase() {
    if (!companyOpen_) {
        return;
    }
    widgets::WaitCursor wait;
    // Collected before anything is reopened, so the progress display knows its number of steps.
    // Data sets on other connections are left out.
    std::vector<db::DataSet*> sets;
    for (db::DataSet* set : dm().allDataSets()) {
        if (set->connection() == &dm().InvDatabase) {
            sets.push_back(set);
        }
    }
    TfrmProgressAni& progress = frmProgressAni();
    progress.Restart(int(sets.size()));
    progress.ShowNow();
    // Its destructor hides the progress window on every way out, also when reopening a table
    // throws.
    struct HideProgress {
        ~HideProgress() { frmProgressAni().hide(); }
    } hide;
    for (db::DataSet* set : sets) {
        // Closed sets stay closed but still count as a step: with 40 sets of which 25 are open, 25
        // are reopened and the display still reaches 40.
        if (set->isOpen()) {
            set->close();
            set->open();
        }
        progress.StepIt();
    }
}

// ---------------------------------------------------------------- scanner

void TfrmMain::updateScannerCommand() {
    QAction* action = Action(QStringLiteral("miActivateScanner"));
    const bool connected = ComPort->isOpen();
    // The mark follows the port and not the click. If opening fails, Qt has already checked the
    // action, and this takes the mark off again.
    action->setChecked(connected);
    if (connected) {
        action->setText(QStringLiteral("De-&activate Barcode Scanner Port"));
        setHint(action,
                QStringLiteral("De-activate Barcode Scanner Port|Disconnect your barcode scanner"));
        action->setIcon(FormIcon(TFormIcon::Connected));
    } else {
        action->setText(QStringLiteral("&Activate Barcode Scanner Port"));
        setHint(action,
                QStringLiteral("Activate Barcode Scanner Port|Connect your barcode scanner and "
                               "activate"));
        action->setIcon(CommandIcon(QStringLiteral("miActivateScanner")));
    }
}

void TfrmMain::ToggleScannerPort() {
    // Asks the port for its state, since the action's mark has already changed by the time the
    // handler runs.
    reopenScannerPort(!ComPort->isOpen());
}

// For changed settings: an open port is closed and opened again with them, while a port the user
// left off stays off.
void TfrmMain::ReconnectScannerPort() {
    if (ComPort->isOpen()) {
        reopenScannerPort(true);
    }
}

void TfrmMain::reopenScannerPort(bool open) {
    // Carried out of the block so that the hourglass is gone before the message box appears.
    QString error;
    {
        widgets::WaitCursor wait;
        ComPort->close();
        if (open) {
            // Read afresh at each opening, so the port does not keep settings from an earlier one.
            ComPort->setSettings(ScannerSettingsFromRegistry(RegSettings()));
            if (!ComPort->open()) {
                error = ComPort->errorString();
            }
        }
        updateScannerCommand();
    }
    if (!error.isEmpty()) {
        ShowErrorMessage(error);
    }
}

void TfrmMain::ComPortRxDone(const QString& Text) {
    // Only a new document takes scanned lines: a saved one shown, a list
    // or a master-data record must not get lines behind the user's back,
    // and neither may a document taking its lines from lots.
    if (!companyOpen_ || RecordMode != 1 || ModuleInfo(GetActiveModule()).QuickReportView == 0) {
        return;
    }
    Tdm& data = dm();
    if (data.OffsetMode) {
        return;
    }
    // Codes arrive from the port's signal and not through runCommand, so exceptions have to be
    // caught here as well.
    try {
        // The setting is read for each code, so a change to it applies from the next scan.
        AddScannedLine(data, Text, RegSettings().UseBarcodeNo);
    } catch (const std::exception& e) {
        ShowErrorMessage(UpgradeErrorText(e));
    }
}

// ---------------------------------------------------------------- closing

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Lets the closing steps run once. A further close event, such as one that quitting the
    // application may send, is simply accepted.
    if (!closing_) {
        // A changed new document is asked about before anything closes.
        if (companyOpen_ && !switcher_->CanLeaveActiveModule()) {
            event->ignore();
            return;
        }
        // Set before formClose, which may trigger the field chooser command; runCommand then
        // leaves out its UpdateCommands.
        closing_ = true;
        formClose();
    }
    event->accept();
}

// Saves and shuts down in a fixed order: preferences and grid layouts are written while the
// company file is still open, then the file and the scanner port are closed, and the application
// is asked to quit last.
void TfrmMain::formClose() {
    if (companyOpen_) {
        // A failure to save is reported but does not stop the closing.
        try {
            dm().SavePreferences();
        } catch (const std::exception& e) {
            ShowErrorMessage(UpgradeErrorText(e));
        }
    }
    if (miFieldChooser->isChecked()) {
        // Triggered rather than unchecked, because setChecked would change the mark without
        // running the command behind it.
        miFieldChooser->trigger();
    }
    SaveGridLayouts();
    if (hasDataModule()) {
        dm().CloseCompanyFile();
    }
    // From here on endModuleGrant no longer calls the user object, which matters while the
    // remaining forms are taken down.
    companyOpen_ = false;
    if (ComPort->isOpen()) {
        ComPort->close();
    }
    // Asks the event loop to end even if other windows are still open, which closing this one
    // alone would not do.
    QCoreApplication::quit();
}
