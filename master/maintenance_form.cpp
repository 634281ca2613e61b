/*
 * Builds and runs a two-page frame for master records: one page with the list, plus a search where
 * the spec asks for one, and one page with a single record's card. A derived form fills the card
 * and the virtual hooks and calls BindTables once its entries exist; ActivateModule and
 * DeactivateModule then bracket the time it is on show. New, the moves and the way back to the
 * list ask CanLeaveModule first, so that typed changes are not lost. The handlers share the
 * table's current row, the record mode kept in the main window, and a snapshot of the card that
 * tells whether it was edited.
 */
#include "master/maintenance_form.h"

#include "app/icon_table.h"
#include "app/module_host.h"
#include "app/module_switcher.h"
#include "app/progress_ani.h"
#include "data/app_context.h"
#include "data/audit_log.h"
#include "data/data_modules.h"
#include "data/messages.h"
#include "data/pending_messages.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/input_values.h"
#include "platform/widgets/keyboard.h"
#include "platform/widgets/tab_cycle.h"
#include "platform/widgets/wait_cursor.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString kGridHint =
    S("|Start searching an entry by entering the initial characters of an entry and press Shift "
      "+ Enter or Ctrl + Enter to navigate.");
const QString kRefresh = S("Please refresh the database to reflect the most updated information.");

// The part before the bar becomes the tooltip, the rest the status text. "New|Create a new record"
// gives "New" and "Create a new record"; "New" or "New|" gives "New" for both. A leading bar, as
// in kGridHint, leaves the tooltip empty and fills the status text alone.
std::pair<QString, QString> splitHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        return {hint, hint};
    }
    const QString shortPart = hint.left(bar);
    const QString longPart = hint.mid(bar + 1);
    return {shortPart, longPart.isEmpty() ? shortPart : longPart};
}

// The toolbars and the query button take the interface font.
void useInterfaceFont(QWidget* widget) {
    // Without an application context or a configured font name the widget keeps the font it has.
    // Otherwise only the family changes; size and weight stay.
    if (AppContext::current() == nullptr || DisplayFormats().UIFontName.isEmpty()) {
        return;
    }
    QFont font = widget->font();
    font.setFamily(DisplayFormats().UIFontName);
    widget->setFont(font);
}

grid::DataGrid* newGrid(QWidget* parent, const QString& name) {
    auto* g = new grid::DataGrid(parent);
    g->setObjectName(name);
    g->setEditable(false);
    g->setMultiSelect(false);
    SetHint(g, kGridHint);
    return g;
}

}  // namespace

QToolBar* NewFrameToolBar(QWidget* parent, const char* name) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName(S(name));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    bar->setFloatable(false);
    useInterfaceFont(bar);
    return bar;
}

// Makes the action, puts it on the bar and gives it its keys. The key from the caption's mnemonic
// comes first, then the key passed in; a caption may have none, since "Save && New" holds a
// literal ampersand.
QAction* AddFrameButton(QToolBar* bar, QWidget* page, const char* name, const QString& caption,
                        const QString& hint, const QIcon& icon, const QKeySequence& key) {
    auto* action = new QAction(icon, caption, bar);
    action->setObjectName(S(name));
    SetHint(action, hint);
    bar->addAction(action);
    // The toolbar's keys act while the focus is on its page only, so that
    // both pages can offer "&New".
    if (const QKeySequence letter = QKeySequence::mnemonic(caption); !letter.isEmpty()) {
        action->setShortcut(letter);
    }
    widgets::giveKey(action, key);
    if (!action->shortcuts().isEmpty()) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The shortcut context counts from the widgets the action was added to. On the toolbar
        // alone the key would need the focus inside the bar; added to the page, it works from the
        // page's fields and grids too.
        page->addAction(action);
    }
    // The bar makes the button when the action is added, so it can be looked up only from here on.
    // The action "tbNew" gets a button named "tbNewButton".
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
        button->setObjectName(S(name) + S("Button"));
    }
    return action;
}

TFramePages NewFramePages(QWidget* form, const QString& panelName) {
    TFramePages p;
    p.panel = new QWidget(form);
    p.panel->setObjectName(panelName);
    p.nbMain = new QStackedWidget(p.panel);
    p.nbMain->setObjectName(S("nbMain"));
    p.pgDisplay = new QWidget(p.nbMain);
    p.pgDisplay->setObjectName(S("pgDisplay"));
    // Tab goes round the fields of a record, never on to the side bar.
    p.pgDetails = new widgets::TabCycle(p.nbMain);
    p.pgDetails->setObjectName(S("pgDetails"));
    // The first page added becomes the current one, so the frame starts on the list.
    p.nbMain->addWidget(p.pgDisplay);
    p.nbMain->addWidget(p.pgDetails);
    auto* outer = new QVBoxLayout(p.panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(p.nbMain);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(p.panel);
    return p;
}

// One pair of menus serves both toolbars, so First and Last need a single connection each. The
// owner deletes them.
TNavigationMenus NewNavigationMenus(QWidget* owner) {
    TNavigationMenus m;
    m.pmenuPrevious = new QMenu(owner);
    m.pmenuPrevious->setObjectName(S("pmenuPrevious"));
    m.miPrevious = m.pmenuPrevious->addAction(FormIcon(TFormIcon::Prior), S("&Previous"));
    m.miPrevious->setObjectName(S("miPrevious"));
    m.miFirst = m.pmenuPrevious->addAction(FormIcon(TFormIcon::First), S("&First"));
    m.miFirst->setObjectName(S("miFirst"));
    m.pmenuNext = new QMenu(owner);
    m.pmenuNext->setObjectName(S("pmenuNext"));
    m.miNext = m.pmenuNext->addAction(FormIcon(TFormIcon::Next), S("Ne&xt"));
    m.miNext->setObjectName(S("miNext"));
    m.miLast = m.pmenuNext->addAction(FormIcon(TFormIcon::Last), S("&Last"));
    m.miLast->setObjectName(S("miLast"));
    return m;
}

// Both actions must already be on the bar, or no button is found and the popup mode is not set. In
// that mode a click on the button itself still moves one record, and the arrow beside it opens the
// menu.
void AttachNavigationMenus(QToolBar* bar, QAction* up, QAction* down,
                           const TNavigationMenus& menus) {
    up->setMenu(menus.pmenuPrevious);
    down->setMenu(menus.pmenuNext);
    for (QAction* a : {up, down}) {
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
            b->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
}

void SetHint(QWidget* widget, const QString& hint) {
    const auto [shortPart, longPart] = splitHint(hint);
    widget->setToolTip(shortPart);
    widget->setStatusTip(longPart);
}

void SetHint(QAction* action, const QString& hint) {
    const auto [shortPart, longPart] = splitHint(hint);
    action->setToolTip(shortPart);
    action->setStatusTip(longPart);
}

// The derived constructor must finish the work with BindTables, because Table() and the column
// lists are virtual and do not reach the derived class while this one runs.
TMaintenanceForm::TMaintenanceForm(TModuleSwitcher& switcher, TMaintenanceFormSpec spec)
    : switcher_(switcher), spec_(std::move(spec)) {
    setObjectName(spec_.FormName);
    setWindowTitle(spec_.WindowCaption);

    const TFramePages pages = NewFramePages(this, spec_.PanelName);
    pnlMaintenance = pages.panel;
    nbMain = pages.nbMain;
    pgDisplay = pages.pgDisplay;
    pgDetails = pages.pgDetails;

    // The menus come before the pages, because both build methods attach them to their toolbars.
    navigation_ = NewNavigationMenus(this);
    pmenuPrevious = navigation_.pmenuPrevious;
    miPrevious = navigation_.miPrevious;
    miFirst = navigation_.miFirst;
    pmenuNext = navigation_.pmenuNext;
    miNext = navigation_.miNext;
    miLast = navigation_.miLast;

    buildDisplayPage();
    buildDetailsPage();
    // The form is 550 pixels wide; its boxes stretch with the panel.
    resize(550, 440);

    connect(miPrevious, &QAction::triggered, this, &TMaintenanceForm::tbUpClick);
    connect(miFirst, &QAction::triggered, this, &TMaintenanceForm::miFirstClick);
    connect(miNext, &QAction::triggered, this, &TMaintenanceForm::tbDownClick);
    connect(miLast, &QAction::triggered, this, &TMaintenanceForm::miLastClick);
    // Connected last, after the stack has its pages. Adding the first page already changes the
    // current widget, and UpdateButtons would then ask for Table() before the derived form exists.
    connect(nbMain, &QStackedWidget::currentChanged, this, [this] { UpdateButtons(); });
}

// The models are members and are destroyed before the base class deletes the child grids. Taking
// them off first keeps the grids from holding a model that is gone.
TMaintenanceForm::~TMaintenanceForm() {
    dxdbgList->setModel(nullptr);
    if (dxdbgSearch != nullptr) {
        dxdbgSearch->setModel(nullptr);
    }
}

QAction* TMaintenanceForm::addButton(QToolBar* bar, QWidget* page, const char* name,
                                     const QString& caption, const QString& hint, const QIcon& icon,
                                     const QKeySequence& key) {
    return AddFrameButton(bar, page, name, caption, hint, icon, key);
}

// Builds the list page. Without a search layout key the grid goes straight onto the page, and the
// tab and search widgets are not made; other methods test pcMain, pnlSearch or dxdbgSearch for
// null to tell the two layouts apart.
void TMaintenanceForm::buildDisplayPage() {
    tbarDisplay = NewFrameToolBar(pgDisplay, "tbarDisplay");
    tbNew = addButton(tbarDisplay, pgDisplay, "tbNew", S("&New"), S("New|Create a new record"),
                      FormIcon(TFormIcon::New));
    tbEdit = addButton(tbarDisplay, pgDisplay, "tbEdit", S("Detai&ls"),
                       S("Details|View record details"), FormIcon(TFormIcon::Edit));
    tbDelete = addButton(tbarDisplay, pgDisplay, "tbDelete", S("Delete"),
                         S("Delete|Delete current record"), FormIcon(TFormIcon::Delete),
                         widgets::CommandKeys::Delete);
    tbUp =
        addButton(tbarDisplay, pgDisplay, "tbUp", S("Previous"), S("Previous|Goto previous record"),
                  FormIcon(TFormIcon::Prior), widgets::CommandKeys::Previous);
    tbDown = addButton(tbarDisplay, pgDisplay, "tbDown", S("Next"), S("Next|Goto next record"),
                       FormIcon(TFormIcon::Next), widgets::CommandKeys::Next);

    dxdbgList = newGrid(pgDisplay, spec_.GridName);
    auto* column = new QVBoxLayout(pgDisplay);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tbarDisplay);
    if (spec_.SearchLayoutKey.isEmpty()) {
        column->addWidget(dxdbgList, 1);
    } else {
        pcMain = new QTabWidget(pgDisplay);
        pcMain->setObjectName(S("pcMain"));
        tsList = new QWidget(pcMain);
        tsList->setObjectName(S("tsList"));
        auto* list = new QVBoxLayout(tsList);
        list->setContentsMargins(0, 0, 0, 0);
        // The grid was made as a child of pgDisplay; this layout moves it under the List tab.
        list->addWidget(dxdbgList);
        tsSearch = new QWidget(pcMain);
        tsSearch->setObjectName(S("tsSearch"));
        pnlSearch = new widgets::FillPanel(tsSearch);
        pnlSearch->setObjectName(S("pnlSearch"));
        gbCriteria = new QGroupBox(S("Criteria"), pnlSearch);
        gbCriteria->setObjectName(S("gbCriteria"));
        dxfcbtnQuery = new QPushButton(S("&Query"), pnlSearch);
        dxfcbtnQuery->setObjectName(S("dxfcbtnQuery"));
        dxfcbtnQuery->setIcon(FormIcon(TFormIcon::Find));
        dxfcbtnQuery->setAutoDefault(false);
        SetHint(dxfcbtnQuery, S("|Click here to list the query result"));
        useInterfaceFont(dxfcbtnQuery);
        auto* criteria = new QHBoxLayout(pnlSearch);
        criteria->setContentsMargins(8, 8, 8, 8);
        criteria->addWidget(gbCriteria, 1);
        criteria->addWidget(dxfcbtnQuery, 0, Qt::AlignBottom);
        dxdbgSearch = newGrid(tsSearch, S("dxdbgSearch"));
        auto* search = new QVBoxLayout(tsSearch);
        search->setContentsMargins(0, 0, 0, 0);
        search->setSpacing(0);
        search->addWidget(pnlSearch);
        search->addWidget(dxdbgSearch, 1);
        pcMain->addTab(tsList, S("List"));
        pcMain->addTab(tsSearch, S("Search"));
        column->addWidget(pcMain, 1);
        // Connected after both tabs are added, since adding the first one changes the current tab
        // and pcMainChange would then run in the middle of construction.
        connect(pcMain, &QTabWidget::currentChanged, this, &TMaintenanceForm::pcMainChange);
        connect(dxfcbtnQuery, &QPushButton::clicked, this, &TMaintenanceForm::dxfcbtnQueryClick);
        connect(dxdbgSearch, &grid::DataGrid::doubleClicked, this, &TMaintenanceForm::tbEditClick);
        // Enter without a modifier opens the record. With Shift or Ctrl the handler returns false,
        // because those combinations steer the grid's search described in kGridHint.
        dxdbgSearch->setKeyHandler([this](QKeyEvent* event) {
            if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
                if (event->modifiers() == Qt::NoModifier) {
                    tbEditClick();
                    return true;
                }
            }
            return false;
        });
    }

    AttachNavigationMenus(tbarDisplay, tbUp, tbDown, navigation_);

    connect(tbNew, &QAction::triggered, this, &TMaintenanceForm::tbNewClick);
    connect(tbEdit, &QAction::triggered, this, &TMaintenanceForm::tbEditClick);
    connect(tbDelete, &QAction::triggered, this, &TMaintenanceForm::tbDeleteClick);
    connect(tbUp, &QAction::triggered, this, &TMaintenanceForm::tbUpClick);
    connect(tbDown, &QAction::triggered, this, &TMaintenanceForm::tbDownClick);
    connect(dxdbgList, &grid::DataGrid::doubleClicked, this, &TMaintenanceForm::listDoubleClicked);
    // Unlike the search grid, the list also takes the Delete key, because its current row is the
    // row of the table that would be deleted. Enter goes the way of a double click, so in an empty
    // list it starts a new record.
    dxdbgList->setKeyHandler([this](QKeyEvent* event) {
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
            tbDeleteClick();
            return true;
        }
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            event->modifiers() == Qt::NoModifier) {
            listDoubleClicked();
            return true;
        }
        return false;
    });
}

// Builds the card page with its empty containers: derived forms fill gbDetails and add their
// panels to CardLayout. The toolbar runs the same handlers as the list page's, which ask
// DetailsShown where the two pages differ.
void TMaintenanceForm::buildDetailsPage() {
    tbarDetails = NewFrameToolBar(pgDetails, "tbarDetails");
    tbDetailsNew = addButton(tbarDetails, pgDetails, "tbDetailsNew", S("&New"),
                             S("New|Create a new record"), FormIcon(TFormIcon::New));
    tbSaveClose = addButton(tbarDetails, pgDetails, "tbSaveClose", S("&Save"),
                            S("Save|Save current record"), FormIcon(TFormIcon::Save));
    tbSaveNew = addButton(tbarDetails, pgDetails, "tbSaveNew", S("Save && New"),
                          S("Save & New|Save current record and create a new record"),
                          FormIcon(TFormIcon::SaveNew), widgets::CommandKeys::SaveNew);
    tbDetailsDelete = addButton(tbarDetails, pgDetails, "tbDetailsDelete", S("Delete"),
                                S("Delete|Delete current record"), FormIcon(TFormIcon::Delete),
                                widgets::CommandKeys::Delete);
    tbDetailsUp = addButton(tbarDetails, pgDetails, "tbDetailsUp", S("Previous"),
                            S("Previous|Goto previous record"), FormIcon(TFormIcon::Prior),
                            widgets::CommandKeys::Previous);
    tbDetailsDown =
        addButton(tbarDetails, pgDetails, "tbDetailsDown", S("Next"), S("Next|Goto next record"),
                  FormIcon(TFormIcon::Next), widgets::CommandKeys::Next);
    // Alt+L goes back to the list, as "Detai&ls" came from it; Ctrl+L too,
    // as in the documents, whose fields keep L.
    tbCloseFile = addButton(tbarDetails, pgDetails, "tbCloseFile", S("&List"), spec_.ListHint,
                            FormIcon(TFormIcon::List), widgets::CommandKeys::List);
    AttachNavigationMenus(tbarDetails, tbDetailsUp, tbDetailsDown, navigation_);

    pnlHeader = new widgets::FillPanel(pgDetails);
    pnlHeader->setObjectName(S("pnlHeader"));
    gbDetails = new QGroupBox(S("Details"), pnlHeader);
    gbDetails->setObjectName(S("gbDetails"));
    auto* header = new QVBoxLayout(pnlHeader);
    header->setContentsMargins(8, 8, 8, 4);
    header->addWidget(gbDetails);
    pnlCard = new QWidget(pgDetails);
    pnlCard->setObjectName(S("pnlCard"));
    CardLayout = new QVBoxLayout(pnlCard);
    CardLayout->setContentsMargins(0, 0, 0, 0);

    auto* column = new QVBoxLayout(pgDetails);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tbarDetails);
    column->addWidget(pnlHeader);
    column->addWidget(pnlCard, 1);

    connect(tbDetailsNew, &QAction::triggered, this, &TMaintenanceForm::tbNewClick);
    connect(tbSaveClose, &QAction::triggered, this, &TMaintenanceForm::tbSaveCloseClick);
    connect(tbSaveNew, &QAction::triggered, this, &TMaintenanceForm::tbSaveNewClick);
    connect(tbDetailsDelete, &QAction::triggered, this, &TMaintenanceForm::tbDeleteClick);
    connect(tbDetailsUp, &QAction::triggered, this, &TMaintenanceForm::tbUpClick);
    connect(tbDetailsDown, &QAction::triggered, this, &TMaintenanceForm::tbDownClick);
    connect(tbCloseFile, &QAction::triggered, this, &TMaintenanceForm::tbCloseFileClick);
}

// Called from the derived constructor after its card and search criteria are built, because
// connectKeyboard looks through them. The search grid shows dm().queSearch, one query for all
// forms on this frame, which is why it is closed when a module is entered or left.
void TMaintenanceForm::BindTables() {
    connectKeyboard();
    listModel_ = std::make_unique<db::DataSetModel>(&Table());
    dxdbgList->setModel(listModel_.get());
    dxdbgList->setColumns(ListColumns());
    if (dxdbgSearch != nullptr) {
        searchModel_ = std::make_unique<db::DataSetModel>(&dm().queSearch);
        dxdbgSearch->setModel(searchModel_.get());
        dxdbgSearch->setColumns(SearchColumns());
    }
}

void TMaintenanceForm::connectKeyboard() {
    // The panel is docked in the main window, where no dialog answers
    // Enter: in an entry of the card it saves, in a criterion it queries.
    // A member with a box of its own gives that box its button afterwards.
    if (auto* save = qobject_cast<QAbstractButton*>(tbarDetails->widgetForAction(tbSaveClose))) {
        widgets::pressOnEnter(pgDetails, save);
    }
    if (dxfcbtnQuery != nullptr) {
        widgets::pressOnEnter(pnlSearch, dxfcbtnQuery);
        // The member's criteria were made after the button: Tab reaches it
        // after the last of them.
        QWidget* last = nullptr;
        for (QWidget* w : gbCriteria->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A bit test, not an equality: Qt::StrongFocus contains the TabFocus bit and passes,
            // while a label with no focus policy is skipped. The last match in child order wins.
            if (w->focusPolicy() & Qt::TabFocus) {
                last = w;
            }
        }
        if (last != nullptr) {
            QWidget::setTabOrder(last, dxfcbtnQuery);
        }
    }
}

// The result shows the list's columns unless a member overrides this, so its statement has to
// supply those fields.
std::vector<grid::GridColumn> TMaintenanceForm::SearchColumns() const {
    return ListColumns();
}

IMainWindow& TMaintenanceForm::MainWindow() const {
    return switcher_.MainWindow();
}

// Bundles what a write or delete needs, with the database and user read anew on each call. The
// progress object is made on first use and stays owned by the form, so the returned value must not
// outlive it.
TMaintenanceWork TMaintenanceForm::Work() const {
    if (!progress_) {
        progress_ = std::make_unique<TProgressAniProgress>();
    }
    return TMaintenanceWork{dm().InvDatabase, CurrentUser().UserID, AuditLog(), progress_.get(),
                            &dm().DenseRowsNotice};
}

std::uint8_t TMaintenanceForm::RecordMode() const {
    return MainWindow().RecordMode;
}

// The mode lives in the main window, not in the form, so a value left by another module can still
// be there. Set it before UpdateButtons or SaveRecord reads it.
void TMaintenanceForm::SetRecordMode(std::uint8_t mode) {
    MainWindow().RecordMode = mode;
}

bool TMaintenanceForm::DetailsShown() const {
    return nbMain->currentWidget() == pgDetails;
}

bool TMaintenanceForm::SearchShown() const {
    return pcMain != nullptr && pcMain->currentWidget() == tsSearch;
}

// A real change of page runs UpdateButtons through the stack's signal; asking for the page already
// shown does not. That is why callers set the mode first and also call UpdateButtons themselves.
void TMaintenanceForm::ShowDetailsPage(bool details) {
    nbMain->setCurrentWidget(details ? pgDetails : pgDisplay);
}

// The text is selected so that typing replaces it. A member may have no ID entry, and then the
// focus stays where it is.
void TMaintenanceForm::FocusId() {
    if (QLineEdit* id = IdEdit()) {
        id->setFocus();
        id->selectAll();
    }
}

void TMaintenanceForm::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyBackgroundFill(pnlHeader);
    if (pnlSearch != nullptr) {
        ApplyBackgroundFill(pnlSearch);
    }
}

// ------------------------------------------------------------ module protocol

void TMaintenanceForm::ActivateModule() {
    // The main window's grid menus, report title and header follow the bound grid, so they are set
    // afresh at each activation. The module always opens on the list page, never on a card left
    // from the last visit.
    IMainWindow& main = MainWindow();
    main.BindGrid(dxdbgList, spec_.LayoutKey);
    main.SetGridReportTitle(spec_.HeaderCaption);
    main.SetHeaderCaption(spec_.HeaderCaption);
    main.SetHeaderImage(spec_.HeaderImage);
    main.EnableGridMenus(true, true);
    ShowDetailsPage(false);
    if (pcMain != nullptr) {
        // Without the blocker, going back to the List tab would run pcMainChange and bind the grid
        // a second time. UpdateButtons at the end makes up for the silenced signal.
        const QSignalBlocker quiet(pcMain);
        pcMain->setCurrentWidget(tsList);
    }
    closeSearch();
    OnActivate();
    // Documents saved, voided or erased while the module was not shown
    // moved the totals the list shows (balances, period values); one
    // posted while it is shown moves them at once.
    TPostingNotice& postings = dm().PostingNotice;
    if (postings.CatchUp(&Table())) {
        readTableAgain();
    }
    // The connection is kept so that DeactivateModule can end it. Left in place, each new
    // activation would add another one, and a single posting would read the table several times.
    posted_ = connect(&postings, &TPostingNotice::Posted, this, [this] {
        dm().PostingNotice.CatchUp(&Table());
        readTableAgain();
    });
    // The quick entry dialogs would add records behind this module's back.
    main.EnableQuickEntryMenus(false);
    UpdateButtons();
}

QWidget* TMaintenanceForm::InitialFocus() {
    return dxdbgList;
}

// Undoes what ActivateModule set up. With the connection gone, postings cause no rereads while the
// module is hidden; the next activation catches up with them.
void TMaintenanceForm::DeactivateModule() {
    IMainWindow& main = MainWindow();
    CurrentUser().EndGrant(Member().ModuleRight);
    disconnect(posted_);
    main.EnableGridMenus(false, false);
    main.UnbindGrid();
    main.EnableQuickEntryMenus(true);
    closeSearch();
    OnDeactivate();
}

// Asked when leaving the module, and also before a new record, a move or the return to the list.
// An unchanged card passes without a question; otherwise the result of AskToSaveChanges decides,
// and every caller here stops on false.
bool TMaintenanceForm::CanLeaveModule() {
    if (!CardChanged()) {
        return true;
    }
    return AskToSaveChanges([this] { return saveAndShow(); },
                            [this] {
                                // The card shows the record again (or is empty
                                // again): a later question must not find the
                                // edits dropped here.
                                if (RecordMode() == rmNew) {
                                    ClearCard();
                                } else {
                                    LoadCard();
                                }
                                markCardStart();
                            });
}

// These two containers mark out the card: SaveRecord settles the inputs inside them, and the
// change test compares their values. An input placed elsewhere on the page would not count as a
// change.
std::vector<QWidget*> TMaintenanceForm::CardPanels() const {
    return {gbDetails, pnlCard};
}

// Compares values instead of keeping a flag, so an ID changed from A1 to A2 and back to A1 counts
// as unchanged. On the list page the answer is false. A member with data outside its inputs, such
// as a picture, has to override this.
bool TMaintenanceForm::CardChanged() const {
    return DetailsShown() && widgets::InputValues(CardPanels()) != cardStart_;
}

// Must follow each load, clear or save of the card. Otherwise the values just put there would look
// like edits, and the next move would ask about them.
void TMaintenanceForm::markCardStart() {
    cardStart_ = widgets::InputValues(CardPanels());
}

// The context is tested before dm() is used, so nothing is closed when there is no application
// context. Forms without a search leave the shared query alone.
void TMaintenanceForm::closeSearch() {
    if (dxdbgSearch != nullptr && AppContext::current() != nullptr) {
        dm().queSearch.close();
    }
}

// The order of the tests counts: a form without a search does not look at the shared query, and a
// closed query is not asked whether it is empty.
bool TMaintenanceForm::searchHasRows() const {
    return dxdbgSearch != nullptr && dm().queSearch.isOpen() && !dm().queSearch.isEmpty();
}

// ------------------------------------------------------------ operations

void TMaintenanceForm::UpdateButtons() {
    IMainWindow& main = MainWindow();
    const bool any = !Table().isEmpty();
    for (QAction* a : {tbDelete, tbUp, tbDown, tbDetailsDelete, tbDetailsUp, tbDetailsDown}) {
        a->setEnabled(any);
    }
    // Details stays available on an empty list, because ShowRecord then opens a blank card for a
    // new record.
    tbEdit->setEnabled(true);
    if (DetailsShown()) {
        main.CloseFieldChooser();
        main.EnableGridMenus(false, false);
        // A record not yet saved is not in the table. Delete would hit the table's current row
        // instead, which is some other record.
        if (RecordMode() == rmNew) {
            tbDelete->setEnabled(false);
            tbDetailsDelete->setEnabled(false);
        }
        return;
    }
    main.EnableGridMenus(true, true);
    // Delete and the moves work on the list's table, whose current row cannot be seen from the
    // Search tab, so they are off there. Details needs a result row to open.
    if (SearchShown()) {
        for (QAction* a : {tbDelete, tbUp, tbDown}) {
            a->setEnabled(false);
        }
        tbEdit->setEnabled(searchHasRows());
    }
}

// The mode comes first because UpdateButtons reads it, and the snapshot comes after the load. An
// empty table gives rmNew, so after the last record is deleted the card stands blank, and saving
// it adds a record.
void TMaintenanceForm::ShowRecord() {
    SetRecordMode(Table().isEmpty() ? rmNew : rmDetails);
    UpdateButtons();
    ShowDetailsPage(true);
    LoadCard();
    markCardStart();
    FocusId();
}

// Returns true only when WriteCard went through. A missing right, an input that cannot be settled
// or a failed check ends it early with nothing written and without a call to AfterSave.
bool TMaintenanceForm::SaveRecord() {
    const bool isNew = RecordMode() == rmNew;
    // The mode picks the right: rmNew asks for the right to add, any other mode for the right to
    // edit. The guard stays in scope until the method returns, so it covers the write.
    TRightGuard right(CurrentUser(), isNew ? Member().AddRight : Member().EditRight);
    if (!right) {
        return false;
    }
    // A look-up or date box still holding the caret counts as typed.
    if (QString why; !widgets::SettleInputs(CardPanels(), &why)) {
        ShowInfoMessage(why);
        return false;
    }
    if (!CheckCard()) {
        return false;
    }
    // The search result was read before this write and could show old values, so it is closed
    // instead of left standing.
    closeSearch();
    TPendingMessages messages;
    bool saved = false;
    try {
        WriteCard(Work(), isNew);
        saved = true;
    } catch (const std::exception& e) {
        // The failure is stored here and shown by ShowFailed after the try block, so the message
        // does not come up inside the handler.
        messages.AddOnFailure(MessageKind::Error,
                              MaintenanceErrorText(Member(), TMaintenanceAction::Save, e));
    }
    messages.ShowFailed();
    // Runs after a failed write as well, with the outcome as its argument. The snapshot, however,
    // is renewed only on success, so after a failure the typed changes still count as unsaved.
    AfterSave(saved);
    if (saved) {
        // What the card shows is what is stored now.
        markCardStart();
    }
    FocusId();
    return saved;
}

// The general way for members without a rule of their own; the location form, for one, overrides
// it.
void TMaintenanceForm::DeleteRow(const TMaintenanceWork& work) {
    DeleteMasterRecord(Member(), Table(), work);
}

// Asks no question and checks no right: tbDeleteClick does both beforehand. On the card page,
// ShowRecord then shows the row the table stands on, or a blank new card if none is left. This
// happens after a failed delete too.
void TMaintenanceForm::DeleteRecord() {
    closeSearch();
    TPendingMessages messages;
    try {
        DeleteRow(Work());
    } catch (const std::exception& e) {
        messages.AddOnFailure(MessageKind::Error,
                              MaintenanceErrorText(Member(), TMaintenanceAction::Delete, e));
    }
    messages.ShowFailed();
    AfterDelete();
    if (DetailsShown()) {
        ShowRecord();
    }
}

// ------------------------------------------------------------ handlers

void TMaintenanceForm::tbNewClick() {
    // A changed card is not dropped without a word, within the module as
    // little as when leaving it.
    if (!CanLeaveModule()) {
        return;
    }
    // The cleared card becomes the starting point, so leaving a new card in which nothing was
    // typed raises no question.
    SetRecordMode(rmNew);
    UpdateButtons();
    ShowDetailsPage(true);
    ClearCard();
    markCardStart();
    if (QLineEdit* id = IdEdit()) {
        id->setFocus();
    }
}

// From the list it opens the table's current row. From the Search tab the result row belongs to
// another dataset, so its key is looked up in the table first and the card then loads from there.
void TMaintenanceForm::tbEditClick() {
    if (!SearchShown()) {
        ShowRecord();
        return;
    }
    if (!searchHasRows()) {
        return;
    }
    // KeyFields can name several fields. The values are gathered in the same order as the names,
    // as locate pairs them.
    const QStringList fields = db::splitFieldList(spec_.KeyFields);
    QVariantList key;
    for (const QString& f : fields) {
        key << dm().queSearch.value(f);
    }
    db::DataSet& table = Table();
    if (!table.locate(spec_.KeyFields, key)) {
        // The query can find a record added after the table was read. One requery brings such rows
        // in; if the key is still missing, the user is told to refresh and no card opens.
        table.requery();
        if (!table.locate(spec_.KeyFields, key)) {
            ShowErrorMessage(kRefresh);
            return;
        }
    }
    ShowRecord();
}

// In spite of the name the card stays open: after a successful save it shows the stored record.
void TMaintenanceForm::tbSaveCloseClick() {
    UpdateButtons();
    saveAndShow();
}

// Showing the record again turns rmNew into rmDetails, so a second Save edits the record instead
// of adding it twice. On failure the card keeps what was typed.
bool TMaintenanceForm::saveAndShow() {
    const widgets::WaitCursor wait;
    if (!SaveRecord()) {
        return false;
    }
    ShowRecord();
    return true;
}

// SaveRecord has just renewed the snapshot, so the saved entries give tbNewClick no reason to ask
// about changes. After a failed save the card stays as it is.
void TMaintenanceForm::tbSaveNewClick() {
    UpdateButtons();
    const widgets::WaitCursor wait;
    if (SaveRecord()) {
        tbNewClick();
    }
}

void TMaintenanceForm::tbDeleteClick() {
    // The grid's Delete key calls this directly, whether or not the button is enabled, so an empty
    // table has to be caught here.
    if (Table().isEmpty()) {
        return;
    }
    // The question comes first, then the right, then the member's BeforeDelete, which can still
    // refuse, as for the default location. Whatever the outcome, the buttons are brought up to
    // date below.
    if (AskYesNo(spec_.DeleteQuestion) == MessageResult::Yes) {
        TRightGuard right(CurrentUser(), Member().EraseRight);
        if (right) {
            const widgets::WaitCursor wait;
            if (BeforeDelete()) {
                DeleteRecord();
            }
        }
    }
    UpdateButtons();
    if (!DetailsShown()) {
        dxdbgList->setFocus();
    }
}

// The four moves differ only in the DataSet method passed in, such as prior or last. Unsaved
// changes are settled before the row changes, because the card is loaded from the new row
// afterwards.
void TMaintenanceForm::moveTo(void (db::DataSet::*move)()) {
    if (!CanLeaveModule()) {
        return;
    }
    // A passing state: when the card is open, ShowRecord sets the mode again from the table, so
    // rmBrowse remains only for moves on the list.
    SetRecordMode(rmBrowse);
    UpdateButtons();
    (Table().*move)();
    if (DetailsShown()) {
        ShowRecord();
    } else {
        dxdbgList->setFocus();
    }
    MainWindow().RefreshGridNodes(dxdbgList);
}

void TMaintenanceForm::tbUpClick() {
    moveTo(&db::DataSet::prior);
}

void TMaintenanceForm::miFirstClick() {
    moveTo(&db::DataSet::first);
}

void TMaintenanceForm::tbDownClick() {
    moveTo(&db::DataSet::next);
}

void TMaintenanceForm::miLastClick() {
    moveTo(&db::DataSet::last);
}

void TMaintenanceForm::tbCloseFileClick() {
    if (!CanLeaveModule()) {
        return;
    }
    SetRecordMode(rmList);
    // The card page is still showing here, so this call turns the grid menus off. The page change
    // on the next line runs UpdateButtons again and turns them on for the list.
    UpdateButtons();
    ShowDetailsPage(false);
    dxdbgList->setFocus();
}

// The main window works with one bound grid at a time, so the field chooser is closed before the
// other grid is bound. Each grid has its own layout key, and so the two column layouts are kept
// apart.
void TMaintenanceForm::pcMainChange() {
    IMainWindow& main = MainWindow();
    main.CloseFieldChooser();
    if (SearchShown()) {
        main.BindGrid(dxdbgSearch, spec_.SearchLayoutKey);
    } else {
        main.BindGrid(dxdbgList, spec_.LayoutKey);
    }
    main.SetGridReportTitle(spec_.HeaderCaption);
    UpdateButtons();
}

void TMaintenanceForm::dxfcbtnQueryClick() {
    const widgets::WaitCursor wait;
    const auto [sql, values] = SearchStatement();
    db::DataSet& search = dm().queSearch;
    // The old result is closed before the statement and its values are replaced. Marking the money
    // fields and setting the columns wait until after open, when the new result's fields are
    // there.
    search.close();
    search.setSql(sql);
    search.setParameters(values);
    search.open();
    showAsMoney(search, SearchMoneyFields());
    dxdbgSearch->setColumns(SearchColumns());
    UpdateButtons();
}

// Rereads the rows and goes back to the record that was current, found by its key values. If that
// record is gone, the table stays where the requery left it. An open card is not reloaded, so
// typed changes survive.
void TMaintenanceForm::readTableAgain() {
    db::DataSet& table = Table();
    // A closed table has nothing to refresh, and one in the middle of an edit or insert must not
    // be reread under it.
    if (!table.isOpen() || table.state() != db::DataSetState::Browse) {
        return;
    }
    const QString keyFields = spec_.KeyFields;
    QVariantList key;
    if (!table.isEmpty() && !keyFields.isEmpty()) {
        for (const QString& f : db::splitFieldList(keyFields)) {
            key << table.value(f);
        }
    }
    const widgets::WaitCursor wait;
    table.requery();
    if (!key.isEmpty()) {
        table.locate(keyFields, key);
    }
}

// A double click in an empty list starts a new record instead of opening one.
void TMaintenanceForm::listDoubleClicked() {
    if (Table().isEmpty()) {
        tbNewClick();
    } else {
        tbEditClick();
    }
}
