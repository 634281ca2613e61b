#include "stock/document_frame.h"

#include "app/icon_table.h"
#include "app/module_host.h"
#include "app/module_switcher.h"
#include "data/app_context.h"
#include "data/buffer_lines.h"
#include "data/messages.h"
#include "data/tdm.h"
#include "master/maintenance_form.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/input_values.h"
#include "platform/widgets/keyboard.h"
#include "platform/widgets/read_only_look.h"
#include "platform/widgets/tab_cycle.h"
#include "platform/widgets/wait_cursor.h"
#include "stock/document_frame_parts.h"
#include "stock/lines/picked_line_values.h"
#include "stock/offset_page.h"
#include "stock/unit_choice_model.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QStackedWidget>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <optional>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Whether the buffer holds a line worth keeping: one with an item, or one
// being typed.
bool bufferHoldsLines(const db::DataSet& buffer) {
    if (!buffer.isOpen()) {
        return false;
    }
    if ((buffer.state() == db::DataSetState::Edit || buffer.state() == db::DataSetState::Insert) &&
        buffer.isModified()) {
        return true;
    }
    const int item = buffer.fieldIndex(S("ItemID"));
    for (int row = 0; item >= 0 && row < buffer.recordCount(); ++row) {
        if (!buffer.valueAt(row, item).toString().trimmed().isEmpty()) {
            return true;
        }
    }
    return false;
}

// The page tabs of a document (its "Detail" or "Main", the lots page's
// "Offset") take no Tab stop: Tab and Shift+Tab go from box to box, so the
// keys typed next always land in one; a tab is chosen by its letter or the
// mouse. Asked each time the document shows, so that a kind's tabs made
// after the frame are kept out too.
void keepTabsOutOfTheTabOrder(QWidget* page) {
    for (QTabBar* bar : page->findChildren<QTabBar*>()) {
        bar->setFocusPolicy(Qt::NoFocus);
    }
}

}  // namespace

QString TypedLinesHint() {
    return S("Type an item ID here, or press Insert, to enter a line");
}

TDocumentFrame::TDocumentFrame(TModuleSwitcher& switcher, TDocumentFrameSpec spec)
    : switcher_(switcher), frameSpec_(std::move(spec)) {
    setObjectName(frameSpec_.FormName);
    setWindowTitle(frameSpec_.WindowCaption);

    const TFramePages pages = NewFramePages(this, frameSpec_.PanelName);
    pnlDocument = pages.panel;
    nbMain = pages.nbMain;
    pgDisplay = pages.pgDisplay;
    pgDetails = pages.pgDetails;

    const TNavigationMenus navigation = NewNavigationMenus(this);
    pmenuPrevious = navigation.pmenuPrevious;
    miPrevious = navigation.miPrevious;
    miFirst = navigation.miFirst;
    pmenuNext = navigation.pmenuNext;
    miNext = navigation.miNext;
    miLast = navigation.miLast;

    buildDisplayPage();
    buildDetailsToolBar();
    AttachNavigationMenus(tbarModule, tbUp, tbDown, navigation);
    AttachNavigationMenus(tbarMain, tbUp1, tbDown1, navigation);

    dxdbgDetail = new grid::DataGrid(pgDetails);
    dxdbgDetail->setObjectName(frameSpec_.LinesGridName);
    dxdbgDetail->setMultiSelect(false);
    dxdbgDetail->setKeyHandler([this](QKeyEvent* event) { return linesKey(event->key()); });

    connect(miPrevious, &QAction::triggered, this, &TDocumentFrame::tbUpClick);
    connect(miFirst, &QAction::triggered, this, &TDocumentFrame::miFirstClick);
    connect(miNext, &QAction::triggered, this, &TDocumentFrame::tbDownClick);
    connect(miLast, &QAction::triggered, this, &TDocumentFrame::miLastClick);
    connect(nbMain, &QStackedWidget::currentChanged, this, [this] {
        if (DetailsShown()) {
            keepTabsOutOfTheTabOrder(pgDetails);
        }
        UpdateButtons();
        RefreshHint();
    });
    if (nbOffset != nullptr) {
        connect(nbOffset, &QStackedWidget::currentChanged, this, &TDocumentFrame::RefreshHint);
    }
}

TDocumentFrame::~TDocumentFrame() {
    dxdbgList->setModel(nullptr);
    dxdbgDetail->setModel(nullptr);
}

void TDocumentFrame::buildDisplayPage() {
    tbarModule = NewFrameToolBar(pgDisplay, "tbarModule");
    tbNew = AddFrameButton(tbarModule, pgDisplay, "tbNew", S("&New"), S("New|Create a new record"),
                           FormIcon(TFormIcon::New));
    tbEdit = AddFrameButton(tbarModule, pgDisplay, "tbEdit", S("Detai&ls"),
                            S("Details|View record details"), FormIcon(TFormIcon::Edit));
    tbDelete = AddFrameButton(tbarModule, pgDisplay, "tbDelete", S("Delete"),
                              S("Delete|Delete current record"), FormIcon(TFormIcon::Delete),
                              widgets::CommandKeys::Delete);
    tbUp = AddFrameButton(tbarModule, pgDisplay, "tbUp", S("Previous"),
                          S("Previous|Goto previous record"), FormIcon(TFormIcon::Prior),
                          widgets::CommandKeys::Previous);
    tbDown = AddFrameButton(tbarModule, pgDisplay, "tbDown", S("Next"), S("Next|Goto next record"),
                            FormIcon(TFormIcon::Next), widgets::CommandKeys::Next);

    dxdbgList = new grid::DataGrid(pgDisplay);
    dxdbgList->setObjectName(frameSpec_.ListGridName);
    dxdbgList->setEditable(false);
    dxdbgList->setMultiSelect(frameSpec_.ListMultiSelect);
    dxdbgList->setRowSelect(true);
    if (frameSpec_.ListMultiSelect) {
        dxdbgList->setShowGridLines(false);
        dxdbgList->setRowIndicatorVisible(true);
    }
    // Voided documents stand out in red, except where the selection is.
    dxdbgList->setCellStyler(VoidedRowStyler([this]() -> db::DataSet& { return Header(); }));

    auto* column = new QVBoxLayout(pgDisplay);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tbarModule);
    column->addWidget(dxdbgList, 1);

    connect(tbNew, &QAction::triggered, this, &TDocumentFrame::tbNewClick);
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbDelete, &QAction::triggered, this, [this] { tbDeleteClick(); });
    connect(tbUp, &QAction::triggered, this, &TDocumentFrame::tbUpClick);
    connect(tbDown, &QAction::triggered, this, &TDocumentFrame::tbDownClick);
    connect(dxdbgList, &grid::DataGrid::fieldChooserClosed, this,
            [this] { MainWindow().ResetFieldChooserMenu(); });
    connect(dxdbgList, &grid::DataGrid::doubleClicked, this, &TDocumentFrame::listDoubleClicked);
    dxdbgList->setKeyHandler([this](QKeyEvent* event) {
        if (event->modifiers() != Qt::NoModifier) {
            return false;
        }
        if (event->key() == Qt::Key_Delete) {
            tbDeleteClick();
            return true;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            listDoubleClicked();
            return true;
        }
        return false;
    });
}

void TDocumentFrame::buildDetailsToolBar() {
    QWidget* host = pgDetails;
    if (frameSpec_.OffsetPage) {
        nbOffset = new QStackedWidget(pgDetails);
        nbOffset->setObjectName(S("nbOffset"));
        pgDefault = new QWidget(nbOffset);
        pgDefault->setObjectName(S("pgDefault"));
        nbOffset->addWidget(pgDefault);
        host = pgDefault;
        auto* pages = new QVBoxLayout(pgDetails);
        pages->setContentsMargins(0, 0, 0, 0);
        pages->addWidget(nbOffset);
    }
    tbarMain = NewFrameToolBar(host, "tbarMain");
    tbNew1 = AddFrameButton(tbarMain, host, "tbNew1", S("&New"), S("New|Create a new record"),
                            FormIcon(TFormIcon::New));
    const auto addOffset = [this, host] {
        tbOffset = AddFrameButton(tbarMain, host, "tbOffset", S("&Offset"),
                                  S("Offset|Display and offset available inventory items"),
                                  FormIcon(TFormIcon::Offset));
    };
    if (frameSpec_.OffsetPage && frameSpec_.OffsetAfterNew) {
        addOffset();
    }
    tbSaveClose = AddFrameButton(tbarMain, host, "tbSaveClose", S("&Save"), frameSpec_.SaveHint,
                                 FormIcon(TFormIcon::Save));
    tbSaveNew = AddFrameButton(tbarMain, host, "tbSaveNew", S("Save && New"),
                               S("Save & New|Save current record and create a new record"),
                               FormIcon(TFormIcon::SaveNew), widgets::CommandKeys::SaveNew);
    if (frameSpec_.OffsetPage && !frameSpec_.OffsetAfterNew) {
        addOffset();
    }
    tbDelete1 =
        AddFrameButton(tbarMain, host, "tbDelete1", S("Delete"), S("Delete|Delete current record"),
                       FormIcon(TFormIcon::Delete), widgets::CommandKeys::Delete);
    tbUp1 =
        AddFrameButton(tbarMain, host, "tbUp1", S("Previous"), S("Previous|Goto previous record"),
                       FormIcon(TFormIcon::Prior), widgets::CommandKeys::Previous);
    tbDown1 = AddFrameButton(tbarMain, host, "tbDown1", S("Next"), S("Next|Goto next record"),
                             FormIcon(TFormIcon::Next), widgets::CommandKeys::Next);
    // The fields keep L ("From &Location", "De&livery Address"): the list
    // is Ctrl+L.
    tbCloseFile = AddFrameButton(tbarMain, host, "tbCloseFile", S("List"), frameSpec_.ListHint,
                                 FormIcon(TFormIcon::List), widgets::CommandKeys::List);

    DetailsLayout = new QVBoxLayout(host);
    DetailsLayout->setContentsMargins(0, 0, 0, 0);
    DetailsLayout->setSpacing(0);
    DetailsLayout->addWidget(tbarMain);

    connect(tbNew1, &QAction::triggered, this, &TDocumentFrame::tbNewClick);
    connect(tbSaveClose, &QAction::triggered, this, &TDocumentFrame::tbSaveCloseClick);
    connect(tbSaveNew, &QAction::triggered, this, &TDocumentFrame::tbSaveNewClick);
    connect(tbDelete1, &QAction::triggered, this, [this] { tbDeleteClick(); });
    connect(tbUp1, &QAction::triggered, this, &TDocumentFrame::tbUpClick);
    connect(tbDown1, &QAction::triggered, this, &TDocumentFrame::tbDownClick);
    connect(tbCloseFile, &QAction::triggered, this, &TDocumentFrame::tbCloseFileClick);
}

// ------------------------------------------------------------ state

IMainWindow& TDocumentFrame::MainWindow() const {
    return switcher_.MainWindow();
}

std::uint8_t TDocumentFrame::RecordMode() const {
    return MainWindow().RecordMode;
}

void TDocumentFrame::SetRecordMode(std::uint8_t mode) {
    MainWindow().RecordMode = mode;
    RefreshHint();
}

void TDocumentFrame::RefreshHint() {
    // After the handler that changed the state has enabled, bound and
    // shown what it does; once however many steps asked.
    if (hintPending_) {
        return;
    }
    hintPending_ = true;
    QTimer::singleShot(0, this, [this] {
        hintPending_ = false;
        showPointerHint();
    });
}

void TDocumentFrame::showPointerHint() {
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    // The pointer elsewhere has a hint that is none of this document's.
    if (under == nullptr || !pnlDocument->isVisible() || !pnlDocument->isAncestorOf(under)) {
        return;
    }
    QString hint;
    for (QWidget* w = under; w != nullptr && w != pnlDocument; w = w->parentWidget()) {
        if (!w->statusTip().isEmpty()) {
            // A command gone grey does nothing to describe.
            if (w->isEnabled()) {
                hint = w->statusTip();
            }
            break;
        }
    }
    // The main window takes it as it takes the hint of a control entered.
    QStatusTipEvent tip(hint);
    QCoreApplication::sendEvent(pnlDocument, &tip);
}

bool TDocumentFrame::DetailsShown() const {
    return nbMain->currentWidget() == pgDetails;
}

bool TDocumentFrame::OffsetShown() const {
    return pgOffset != nullptr && nbOffset->currentWidget() == pgOffset;
}

void TDocumentFrame::RefreshList() {
    RequeryKeeping(Header(), KeyField());
}

// ------------------------------------------------------------ the lines grid

void TDocumentFrame::BindModels(db::DataSet& detail, std::vector<grid::GridColumn> listColumns) {
    Tdm& d = dm();
    ListModel = std::make_unique<db::DataSetModel>(&Header());
    // Columns before the model: a grid given a model first makes and
    // measures a column for every field of the (maybe twenty thousand)
    // documents, only to drop them.
    dxdbgList->setColumns(listColumns);
    dxdbgList->setModel(ListModel.get());
    BufferModel = std::make_unique<db::DataSetModel>(&d.tblDocDetails);
    DetailModel = std::make_unique<db::DataSetModel>(&detail);
    ItemModel = std::make_unique<db::DataSetModel>(&d.tblItem);
    LocationModel = std::make_unique<db::DataSetModel>(&d.tblLocation);
    UnitModel = std::make_unique<TUnitChoiceModel>(
        [&engine = d.lineEngine]() -> const std::vector<UnitChoice>& {
            return engine.unitChoices();
        });
    // The units offered follow the line the cursor is on and its item.
    connect(&d.lineEngine, &TLineEngine::unitChoicesChanged, this, [this] { UnitModel->reload(); });
    connect(BufferModel.get(), &db::DataSetModel::writeFailed, this,
            [](const QString& text) { ShowErrorMessage(text); });
}

void TDocumentFrame::SetLinesEntry(bool buffer, const QString& hint) {
    if (buffer) {
        // The look-ups of the lines (a hundred thousand items, say) are read
        // once the document is on the screen, while the user looks at it or
        // types its header, rather than at the first key of a line; a new
        // document brings them up to date with what other workstations
        // changed since.
        QTimer::singleShot(0, dxdbgDetail, [grid = dxdbgDetail] {
            if (!grid->isVisible()) {
                return;
            }
            std::optional<widgets::WaitCursor> wait;
            if (!grid->lookupsReady()) {
                wait.emplace();
            }
            grid->prepareLookups();
        });
    }
    dxdbgDetail->setEntryKeys(buffer);
    dxdbgDetail->setPlaceholderText(buffer ? hint : QString());
    // The hint also stands in the status bar while the pointer is over the
    // lines.
    dxdbgDetail->setStatusTip(buffer ? hint : QString());
    dxdbgDetail->setToolTip(QString());
    RefreshHint();
}

bool TDocumentFrame::linesKey(int key) {
    db::DataSet& buffer = dm().tblDocDetails;
    LineDeleteKey state;
    state.key = key;
    state.recordModeNew = RecordMode() == rmNew;
    state.editing = dxdbgDetail->isEditing();
    state.lineCount = buffer.isOpen() ? buffer.recordCount() : 0;
    state.linesFromPicks = LinesFromPicks();
    if (!LineDeleteKeyAsks(state)) {
        // A cell being edited takes the key itself; otherwise Delete
        // deletes nothing here (a saved document, lines made from picks).
        return key == Qt::Key_Delete && !state.editing;
    }
    if (AskYesNo(S("Do you want to delete this item?")) == MessageResult::Yes) {
        if (buffer.state() != db::DataSetState::Browse) {
            buffer.cancel();
        }
        if (!buffer.isEmpty()) {
            buffer.remove();
        }
    }
    return true;
}

// ------------------------------------------------------------ a changed document

widgets::InputTexts TDocumentFrame::documentInputs() const {
    return widgets::InputValues(DocumentPanels());
}

bool TDocumentFrame::SettleEntry() {
    if (QString why; !widgets::SettleInputs(DocumentPanels(), &why)) {
        ShowInfoMessage(why);
        return false;
    }
    if (!dxdbgDetail->isEditing()) {
        return true;
    }
    // The cell comes to the front, on whatever page or tab it lies, to be
    // taken or, refused, to be put right there.
    widgets::BringForward(dxdbgDetail, this);
    QString why;
    if (dxdbgDetail->commitEdit(&why)) {
        return true;
    }
    ShowInfoMessage(why);
    return false;
}

void TDocumentFrame::MarkDocumentStart() {
    documentStart_ = documentInputs();
}

bool TDocumentFrame::DocumentChanged() const {
    if (RecordMode() != rmNew || AppContext::current() == nullptr) {
        return false;
    }
    // Lots picked and not yet confirmed are the user's work as well.
    return bufferHoldsLines(dm().tblDocDetails) || dxdbgDetail->editorModified() ||
           (pgOffset != nullptr && pgOffset->HoldsPicks()) || documentInputs() != documentStart_;
}

void TDocumentFrame::DiscardDocument() {
    Tdm& d = dm();
    d.lineEngine.clear();
    d.NextLineNo = 1;
}

bool TDocumentFrame::mayLeaveDocument() {
    if (!DetailsShown() || !DocumentChanged()) {
        return true;
    }
    return AskToSaveChanges(
        [this] {
            // Yes saves what the screen shows: lots picked on the lots page
            // and not yet confirmed are taken as Confirm takes them, through
            // its checks; a Confirm refused has said why, saves nothing and
            // keeps the user on the page with the picks.
            if (OffsetShown() && !takeShownPicks()) {
                return false;
            }
            // A refused save keeps the document, and the user with it.
            if (!SaveDocument()) {
                return false;
            }
            RefreshList();
            Header().locate(KeyField(), {SavedDocumentKey()});
            MainWindow().RefreshGridNodes(dxdbgList);
            return true;
        },
        [this] { DiscardDocument(); });
}

bool TDocumentFrame::takeShownPicks() {
    if (!pgOffset->TakeTypedPick()) {
        return false;
    }
    db::DataSet& buffer = dm().tblDocDetails;
    // Only looked at: the lines were made of these very picks and stay as
    // the user left them. Confirm would make them again from the lots,
    // without what was typed into them since.
    if (bufferHoldsLines(buffer) && pgOffset->PicksConfirmed()) {
        nbOffset->setCurrentWidget(pgDefault);
        return true;
    }
    // Picks changed: where the lines are made again from them, a line whose
    // lot is still picked keeps what the user gave it.
    std::vector<PickedLineValues> kept;
    if (LinesFromPicks()) {
        kept = ReadPickedLineValues(buffer, editableLineFields());
    }
    if (!pgOffset->Confirm()) {
        return false;
    }
    try {
        PutBackPickedLineValues(buffer, kept);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

QStringList TDocumentFrame::editableLineFields() const {
    QStringList fields;
    if (!dxdbgDetail->isEditable()) {
        return fields;
    }
    for (const QString& id : dxdbgDetail->columnIds()) {
        const grid::GridColumn* c = dxdbgDetail->column(id);
        if (c != nullptr && !c->readOnly && c->editor != grid::EditorKind::None) {
            fields << c->field;
        }
    }
    return fields;
}

bool TDocumentFrame::CanLeaveModule() {
    return mayLeaveDocument();
}

QWidget* TDocumentFrame::InitialFocus() {
    return dxdbgList;
}

void TDocumentFrame::RefreshBackground() {
    TzqvForm::RefreshBackground();
    widgets::KeepReadOnlyLook(pgDetails);
}

// ------------------------------------------------------------ handlers

void TDocumentFrame::tbNewClick() {
    if (!mayLeaveDocument()) {
        return;
    }
    NewDocument();
    MarkDocumentStart();
}

void TDocumentFrame::tbSaveCloseClick() {
    UpdateButtons();
    if (!SaveDocument()) {
        return;
    }
    RefreshList();
    Header().locate(KeyField(), {SavedDocumentKey()});
    MainWindow().RefreshGridNodes(dxdbgList);
    tbEditClick();
    UpdateButtons();
    FocusDocument();
}

void TDocumentFrame::FocusDocument() {
    // The keyboard stays with the document just saved or begun: where the
    // kind put it, or else in its first field.
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && pgDetails->isAncestorOf(focus) && focus->isVisible()) {
        return;
    }
    if (QWidget* first = widgets::TabCycle::TabStop(pgDetails)) {
        first->setFocus(Qt::OtherFocusReason);
    }
}

void TDocumentFrame::tbSaveNewClick() {
    UpdateButtons();
    if (!SaveDocument()) {
        return;
    }
    RefreshList();
    MainWindow().RefreshGridNodes(dxdbgList);
    NewDocument();
    MarkDocumentStart();
    FocusDocument();
}

void TDocumentFrame::moveTo(void (db::DataSet::*move)()) {
    if (!mayLeaveDocument()) {
        return;
    }
    SetRecordMode(rmBrowse);
    UpdateButtons();
    (Header().*move)();
    if (DetailsShown()) {
        tbEditClick();
    } else {
        dxdbgList->setFocus();
    }
    MainWindow().RefreshGridNodes(dxdbgList);
}

void TDocumentFrame::tbUpClick() {
    moveTo(&db::DataSet::prior);
}

void TDocumentFrame::tbDownClick() {
    moveTo(&db::DataSet::next);
}

void TDocumentFrame::miFirstClick() {
    moveTo(&db::DataSet::first);
}

void TDocumentFrame::miLastClick() {
    moveTo(&db::DataSet::last);
}

void TDocumentFrame::tbCloseFileClick() {
    if (!mayLeaveDocument()) {
        return;
    }
    SetRecordMode(rmList);
    OnListShown();
    UpdateButtons();
    MainWindow().EnableQuickReport(!Header().isEmpty());
    nbMain->setCurrentWidget(pgDisplay);
    dxdbgList->setFocus();
}

void TDocumentFrame::listDoubleClicked() {
    if (Header().isEmpty()) {
        tbNewClick();
    } else {
        tbEditClick();
    }
}
