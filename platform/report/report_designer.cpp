/*
 * Runs the window in which a report layout is edited, previewed and saved. Edits go to a shared
 * design document, whose signals, along with the canvas's, refresh the section box, the property
 * target and the enabled or ticked state of the actions. The report that supplies data, and the
 * function that saves, come from the source handed to open(), so field lists and previews ask that
 * source each time. Actions are kept by object name, and menus, toolbars, icons and state updates
 * all look them up there, so they must be created before anything uses them.
 */
#include "platform/report/report_designer.h"

#include "platform/os/message_service.h"
#include "platform/report/design_canvas.h"
#include "platform/report/report.h"
#include "platform/report/report_viewer.h"

#include "platform/widgets/keyboard.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>

namespace report {

namespace {

// The fields of the report's pipelines, dragged onto a band as data fields.
class FieldTree : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;

  protected:
    // Offers only the private field type; mimeData() must build the same type for a drop target to
    // recognise it.
    QStringList mimeTypes() const override { return {QString::fromLatin1(kFieldMimeType)}; }
    // Packs the first dragged item as pipeline name, newline, field name in UTF-8: a field Total
    // under a pipeline Invoices gives "Invoices\nTotal". Only the front item counts, even if
    // several are passed. A top-level item is a pipeline and not a field, so it yields null, and
    // Qt then starts no drag.
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
        if (items.isEmpty() || items.front()->parent() == nullptr) {
            return nullptr;
        }
        auto* data = new QMimeData;
        data->setData(
            QString::fromLatin1(kFieldMimeType),
            (items.front()->parent()->text(0) + QLatin1Char('\n') + items.front()->text(0))
                .toUtf8());
        // Plain text carries the bare field name, for targets that take text and know nothing of
        // the private type.
        data->setText(items.front()->text(0));
        return data;
    }
};

// Builds the object name of a palette action from the kind's title by dropping spaces and hyphens,
// so a title like "Sub-Report" would give "kindSubReport". These names are keys in actions_, so
// two kinds whose titles differ only in those characters would share one entry.
QString kindActionName(ComponentKind kind) {
    QString title = componentKindTitle(kind);
    title.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    return QStringLiteral("kind") + title;
}

// Finds the section to edit inside the layout it is given, by name and not by a pointer kept from
// doc_. The edit functions passed to doc_->change() use it so that they work on the layout they
// receive.
Section* currentSection(Layout& l, const QString& name) {
    if (name.isEmpty()) {
        return &l.body;
    }
    // dynamic_cast turns both a missing component and one of another type into null, and either
    // falls back to the body, so the result is never null.
    auto* sub = dynamic_cast<SubReportComponent*>(l.component(name));
    return sub ? &sub->section() : &l.body;
}

}  // namespace

// Builds the widgets first, then the actions, then the menus that look those actions up, and only
// then connects signals whose handlers touch all of them. The closing updateActions() gives the
// actions their state for a document with no source yet.
ReportDesigner::ReportDesigner(QWidget* parent)
    : QMainWindow(parent), doc_(std::make_unique<DesignDocument>()) {
    setObjectName(QStringLiteral("ppdsgInv"));
    // Closing only hides the window, so whoever owns the designer can open another layout in it
    // later.
    setAttribute(Qt::WA_DeleteOnClose, false);

    canvas = new DesignCanvas(*doc_);
    viewer = new ReportViewer;
    viewer->setObjectName(QStringLiteral("dsgViewer"));
    lblPreview = new QLabel;
    lblPreview->setObjectName(QStringLiteral("lblPreview"));
    lblPreview->setAlignment(Qt::AlignCenter);
    lblPreview->setWordWrap(true);
    pnlPreview = new QWidget;
    pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
    // Parented to the preview panel and placed in its layout, so it shows only with the pages and
    // is not one of the main window's movable toolbars.
    tbarPreview = new QToolBar(pnlPreview);
    tbarPreview->setObjectName(QStringLiteral("tbarPreview"));
    tbarPreview->setIconSize(QSize(20, 20));
    lblPage = new QLabel(pnlPreview);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    auto* previewLayout = new QVBoxLayout(pnlPreview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(0);
    previewLayout->addWidget(tbarPreview);
    previewLayout->addWidget(viewer, 1);
    // The Preview tab shows one of two pages: the viewer with its toolbar, or a centred message
    // when there is nothing to render. showPreview() picks between them.
    previewPages = new QStackedWidget;
    previewPages->addWidget(pnlPreview);
    previewPages->addWidget(lblPreview);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("dsgTabs"));
    tabs->setDocumentMode(true);
    auto* design = new QWidget;
    cbSection = new QComboBox(design);
    cbSection->setObjectName(QStringLiteral("cbSection"));
    auto* sectionLabel = new QLabel(QStringLiteral("&Section:"), design);
    sectionLabel->setBuddy(cbSection);
    auto* sectionRow = new QHBoxLayout;
    sectionRow->setContentsMargins(4, 2, 4, 2);
    sectionRow->addWidget(sectionLabel);
    sectionRow->addWidget(cbSection, 1);
    auto* designLayout = new QVBoxLayout(design);
    designLayout->setContentsMargins(0, 0, 0, 0);
    designLayout->setSpacing(0);
    designLayout->addLayout(sectionRow);
    designLayout->addWidget(canvas, 1);
    // The order of these two calls fixes the tab numbers used elsewhere: 0 is the design, 1 is the
    // preview.
    tabs->addTab(design, QStringLiteral("Design"));
    tabs->addTab(previewPages, QStringLiteral("Preview"));
    setCentralWidget(tabs);

    properties = new DesignProperties(*doc_);
    // The callbacks read source_ when they are called, so the property grid follows whatever
    // report open() last set without being wired again.
    properties->setFieldSource([this] { return pipelineNames(); },
                               [this](const QString& p) { return fieldNames(p); });
    fieldList = new FieldTree;
    fieldList->setObjectName(QStringLiteral("lvFields"));
    fieldList->setHeaderLabel(QStringLiteral("Fields"));
    fieldList->setDragEnabled(true);
    fieldList->setDragDropMode(QAbstractItemView::DragOnly);
    fieldList->setToolTip(QStringLiteral("Drag a field onto a band to print it there"));

    auto* propertiesDock = new QDockWidget(QStringLiteral("Properties"), this);
    propertiesDock->setObjectName(QStringLiteral("dockProperties"));
    propertiesDock->setWidget(properties);
    // DockWidgetClosable is left out on purpose of the feature set: these docks can be moved or
    // floated, but have no close button.
    propertiesDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* fieldsDock = new QDockWidget(QStringLiteral("Fields"), this);
    fieldsDock->setObjectName(QStringLiteral("dockFields"));
    fieldsDock->setWidget(fieldList);
    fieldsDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::RightDockWidgetArea, propertiesDock);
    addDockWidget(Qt::RightDockWidgetArea, fieldsDock);
    tabifyDockWidget(propertiesDock, fieldsDock);
    propertiesDock->raise();

    // createMenus() fetches actions by name and reads paletteGroup, both of which createActions()
    // fills, so this order must stay.
    createActions();
    createMenus();
    // QMainWindow creates its status bar on the first call, so this makes it present from the
    // start for the actions' status tips.
    statusBar();
    // Shows, for example, "Page 2 of 7", or nothing while the viewer holds no pages. It is
    // captured by value in the handlers below because it goes out of scope with the constructor.
    const auto showPage = [this] {
        lblPage->setText(viewer->pageCount() > 0 ? QStringLiteral("  Page %1 of %2")
                                                       .arg(viewer->currentPage())
                                                       .arg(viewer->pageCount())
                                                 : QString());
    };
    connect(viewer, &ReportViewer::pageChanged, this, showPage);
    // The pages turn by the keys the program's other pages of a report
    // turn by, named in the hints.
    for (const auto& [name, text, step, key] :
         {std::tuple{"actFirstPage", "First Page", 0, widgets::CommandKeys::First},
          std::tuple{"actPriorPage", "Previous Page", 1, widgets::CommandKeys::Previous},
          std::tuple{"actNextPage", "Next Page", 2, widgets::CommandKeys::Next},
          std::tuple{"actLastPage", "Last Page", 3, widgets::CommandKeys::Last}}) {
        auto* a = tbarPreview->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(a->text());
        widgets::giveKey(a, key);
        // Registered like the other actions, so that action() finds the page buttons and
        // setIconProvider() gives them icons.
        actions_[a->objectName()] = a;
        // The init-capture copies step because C++17 does not let a lambda capture a structured
        // binding directly. The name, text and key are needed only while the action is built.
        connect(a, &QAction::triggered, this, [this, step = step, showPage] {
            switch (step) {
                case 0:
                    viewer->firstPage();
                    break;
                case 1:
                    viewer->previousPage();
                    break;
                case 2:
                    viewer->nextPage();
                    break;
                default:
                    viewer->lastPage();
            }
            showPage();
        });
    }
    tbarPreview->addWidget(lblPage);

    connect(doc_.get(), &DesignDocument::selectionChanged, this, &ReportDesigner::updateTarget);
    // An edit can add, remove or rename sub-reports and bands, so both the section list and the
    // band ticks are read again. The property target is left alone here.
    connect(doc_.get(), &DesignDocument::changed, this, [this] {
        fillSections();
        updateActions();
    });
    connect(doc_.get(), &DesignDocument::sectionChanged, this, [this] {
        fillSections();
        updateTarget();
        updateActions();
    });
    // The chosen band matters twice: it is the property target when no component is selected, and
    // it decides whether the group and child band commands are enabled.
    connect(canvas, &DesignCanvas::currentBandChanged, this, [this] {
        updateTarget();
        updateActions();
    });
    // Moves the palette tick back to Select once a component is placed. setChecked() does not emit
    // triggered, so the handler that calls setInsertKind() does not run from here.
    connect(canvas, &DesignCanvas::inserted, this,
            [this] { action(QStringLiteral("kindSelect"))->setChecked(true); });
    // activated fires only when the user picks an entry, so filling the box from code cannot
    // switch sections. Entry 0 is the main report, which the document knows by an empty name; the
    // others are passed by their text.
    connect(cbSection, &QComboBox::activated, this, [this](int index) {
        doc_->showSection(index <= 0 ? QString() : cbSection->itemText(index));
    });
    // Rendering hangs on the tab change itself, so a click on the tab, the Preview action and
    // showPreview() all take the same path.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1) {
            showPreview();
        }
    });
    connect(properties, &DesignProperties::refused, this, &ReportDesigner::tell);
    // Inserts a field without dragging. Pipeline rows are ignored, as they have no parent to name
    // the pipeline.
    connect(fieldList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item->parent() == nullptr) {
            return;
        }
        int band = canvas->currentBand();
        // With no band chosen the field goes to a Detail band. The loop does not stop at the first
        // match, so with several the last one wins; with none, band stays negative.
        if (band < 0) {
            const auto bands = doc_->bands();
            for (int i = 0; i < int(bands.size()); ++i) {
                if (bands[i].band->kind == BandKind::Detail) {
                    band = i;
                }
            }
        }
        // The default size depends on the layout's units: 1.25 by 0.2 inches, passed through
        // inches(), or 30 by 5 in the layout's other unit. The field lands at the band's top left
        // corner.
        const bool inchUnits = doc_->layout().units == Units::Inches;
        doc_->insert(
            ComponentKind::DBText, band,
            QRectF(QPointF(0, 0), inchUnits ? QSizeF(inches(1.25), inches(0.2)) : QSizeF(30, 5)),
            item->parent()->text(0), item->text(0));
    });
    updateActions();
}

// Members are destroyed before QWidget deletes its children, so doc_ goes while the canvas and the
// property grid still exist. With its signals blocked, nothing it emits reaches the handlers of a
// window that is half torn down.
ReportDesigner::~ReportDesigner() {
    // The canvas and the grid go with the window; the document must not
    // tell them of anything meanwhile.
    doc_->blockSignals(true);
}

// Returns null for an unknown name. Callers in this class use the result without a check, so a
// name they pass must match one registered during construction.
QAction* ReportDesigner::action(const QString& name) const {
    const auto found = actions_.find(name);
    return found == actions_.end() ? nullptr : found->second;
}

// Applies the icons at once to every registered action, asking by object name. An empty function
// clears them. Actions registered after this call would get no icon until it is called again.
void ReportDesigner::setIconProvider(std::function<QIcon(const QString&)> icons) {
    icons_ = std::move(icons);
    for (const auto& [name, act] : actions_) {
        act->setIcon(icons_ ? icons_(name) : QIcon());
    }
}

// Fills actions_ and paletteGroup. The local make() covers the common case: it names the action
// after its key in the map, sets the shortcut and tips, connects the slot and registers the
// result. Whether an action is enabled is settled later by updateActions().
void ReportDesigner::createActions() {
    const auto make = [this](const char* name, const QString& text, const QKeySequence& key,
                             const QString& tip, auto slot) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
        }
        a->setStatusTip(tip);
        a->setToolTip(tip);
        // Qt drops the checked argument for slots that take none, so plain commands and the on/off
        // ones with a bool parameter can share this connection.
        connect(a, &QAction::triggered, this, slot);
        actions_[a->objectName()] = a;
        return a;
    };
    make("actSave", QStringLiteral("&Save"), QKeySequence::Save,
         QStringLiteral("Save the layout in the company file"), [this] { save(); });
    make("actPreview", QStringLiteral("Pre&view"), QKeySequence(Qt::CTRL | Qt::Key_F9),
         QStringLiteral("Preview the layout over the report's data"),
         [this] { tabs->setCurrentIndex(1); });
    make("actDesign", QStringLiteral("&Design"), QKeySequence(Qt::CTRL | Qt::Key_F8),
         QStringLiteral("Back to the design"), [this] { tabs->setCurrentIndex(0); });
    make("actClose", QStringLiteral("&Close"), QKeySequence::Close,
         QStringLiteral("Close the designer"), [this] { close(); });
    // The undo stack keeps the enabled state and the wording of these two actions up to date
    // itself, which is why updateActions() never touches them.
    QAction* undo = doc_->undoStack().createUndoAction(this, QStringLiteral("&Undo"));
    undo->setObjectName(QStringLiteral("actUndo"));
    undo->setShortcut(QKeySequence::Undo);
    actions_[undo->objectName()] = undo;
    QAction* redo = doc_->undoStack().createRedoAction(this, QStringLiteral("&Redo"));
    redo->setObjectName(QStringLiteral("actRedo"));
    redo->setShortcut(QKeySequence::Redo);
    actions_[redo->objectName()] = redo;
    make("actCut", QStringLiteral("Cu&t"), QKeySequence::Cut,
         QStringLiteral("Cut the selected components"), [this] { cut(); });
    make("actCopy", QStringLiteral("&Copy"), QKeySequence::Copy,
         QStringLiteral("Copy the selected components"), [this] { copy(); });
    make("actPaste", QStringLiteral("&Paste"), QKeySequence::Paste,
         QStringLiteral("Paste into the chosen band"), [this] { paste(); });
    make("actDelete", QStringLiteral("&Delete"), QKeySequence::Delete,
         QStringLiteral("Delete the selected components"), [this] { doc_->deleteSelection(); });
    // Gathers the component names from the bands that doc_->bands() returns and selects them in
    // one call, so the selection is replaced as a whole and not built up step by step.
    make("actSelectAll", QStringLiteral("Select &All"), QKeySequence::SelectAll,
         QStringLiteral("Select every component of the section"), [this] {
             QStringList all;
             for (const DesignBand& b : doc_->bands()) {
                 for (const auto& c : b.band->components) {
                     all << c->name;
                 }
             }
             doc_->select(all);
         });
    using Edge = DesignDocument::Edge;
    make("actAlignLeft", QStringLiteral("Align &Left Edges"), QKeySequence(),
         QStringLiteral("Align the left edges with the first selected"),
         [this] { doc_->alignSelection(Edge::Left); });
    make("actAlignRight", QStringLiteral("Align &Right Edges"), QKeySequence(),
         QStringLiteral("Align the right edges with the first selected"),
         [this] { doc_->alignSelection(Edge::Right); });
    make("actAlignTop", QStringLiteral("Align &Top Edges"), QKeySequence(),
         QStringLiteral("Align the top edges with the first selected"),
         [this] { doc_->alignSelection(Edge::Top); });
    make("actAlignBottom", QStringLiteral("Align &Bottom Edges"), QKeySequence(),
         QStringLiteral("Align the bottom edges with the first selected"),
         [this] { doc_->alignSelection(Edge::Bottom); });
    make("actSameWidth", QStringLiteral("Same &Width"), QKeySequence(),
         QStringLiteral("Give the selection the first selected's width"),
         [this] { doc_->sameSize(true, false); });
    make("actSameHeight", QStringLiteral("Same &Height"), QKeySequence(),
         QStringLiteral("Give the selection the first selected's height"),
         [this] { doc_->sameSize(false, true); });
    make("actBringToFront", QStringLiteral("Bring to &Front"), QKeySequence(),
         QStringLiteral("Print the selection over the other components"),
         [this] { doc_->bringToFront(); });
    make("actSendToBack", QStringLiteral("Send to Bac&k"), QKeySequence(),
         QStringLiteral("Print the selection under the other components"),
         [this] { doc_->sendToBack(); });
    QAction* grid = make("actGrid", QStringLiteral("Show &Grid"), QKeySequence(),
                         QStringLiteral("Show the grid on the bands"),
                         [this](bool on) { canvas->setShowGrid(on); });
    // The tick is set after the connection, yet setChecked() emits toggled and not triggered, so
    // the slot does not run. The canvas keeps its own starting value; the same holds for the snap
    // setting below.
    grid->setCheckable(true);
    grid->setChecked(true);
    QAction* snap = make("actSnap", QStringLiteral("S&nap to Grid"), QKeySequence(),
                         QStringLiteral("Components move and size by the grid"),
                         [this](bool on) { doc_->snapToGrid = on; });
    snap->setCheckable(true);
    snap->setChecked(true);
    for (const auto& [name, text] :
         {std::pair{"actTitle", "&Title"}, std::pair{"actPageHeader", "Page &Header"},
          std::pair{"actPageFooter", "Page &Footer"}, std::pair{"actSummary", "&Summary"}}) {
        // The slot needs the action itself, which does not exist until make() returns. An empty
        // slot is passed first, then removed and replaced by one that captures the pointer.
        QAction* band = make(name, QString::fromLatin1(text), QKeySequence(),
                             QStringLiteral("Show or remove the band"), [] {});
        band->setCheckable(true);
        disconnect(band, &QAction::triggered, this, nullptr);
        connect(band, &QAction::triggered, this, [this, band] { toggleBand(band); });
    }
    make("actAddGroup", QStringLiteral("Add &Group..."), QKeySequence(),
         QStringLiteral("Add a group that breaks where a field changes"), [this] { addGroup(); });
    make("actRemoveGroup", QStringLiteral("&Remove Group"), QKeySequence(),
         QStringLiteral("Remove the group of the chosen band"), [this] { removeGroup(); });
    make("actAddChild", QStringLiteral("Add &Child Band"), QKeySequence(),
         QStringLiteral("Add a band that prints right after the chosen one"),
         [this] { addChildBand(); });
    make("actRemoveChild", QStringLiteral("Remove Child &Band"), QKeySequence(),
         QStringLiteral("Remove the chosen child band"), [this] { removeChildBand(); });

    paletteGroup = new QActionGroup(this);
    // Exclusive, so exactly one tool is ticked at a time: choosing a component kind clears Select
    // and the other way round.
    paletteGroup->setExclusive(true);
    // An empty insert kind is the canvas's selecting mode; the other palette entries set a kind
    // instead.
    QAction* select = make("kindSelect", QStringLiteral("Select"), QKeySequence(),
                           QStringLiteral("Select, move and size components"),
                           [this] { canvas->setInsertKind(std::nullopt); });
    select->setCheckable(true);
    select->setChecked(true);
    paletteGroup->addAction(select);
    for (ComponentKind kind : componentKinds()) {
        auto* a = new QAction(componentKindTitle(kind), this);
        a->setObjectName(kindActionName(kind));
        a->setCheckable(true);
        a->setToolTip(QStringLiteral("%1: click or drag on a band to place one")
                          .arg(componentKindTitle(kind)));
        a->setStatusTip(a->toolTip());
        connect(a, &QAction::triggered, this, [this, kind] { canvas->setInsertKind(kind); });
        paletteGroup->addAction(a);
        actions_[a->objectName()] = a;
    }
}

// Arranges the registered actions in menus and toolbars. The same QAction object is shared by
// both, so one change of tick or enabled state shows everywhere.
void ReportDesigner::createMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(action("actSave"));
    file->addAction(action("actPreview"));
    file->addAction(action("actDesign"));
    file->addSeparator();
    file->addAction(action("actClose"));
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    for (const char* name : {"actUndo", "actRedo", "", "actCut", "actCopy", "actPaste", "actDelete",
                             "", "actSelectAll"}) {
        if (*name == '\0') {
            edit->addSeparator();
        } else {
            edit->addAction(action(QString::fromLatin1(name)));
        }
    }
    QMenu* arrange = menuBar()->addMenu(QStringLiteral("&Arrange"));
    for (const char* name :
         {"actAlignLeft", "actAlignRight", "actAlignTop", "actAlignBottom", "", "actSameWidth",
          "actSameHeight", "", "actBringToFront", "actSendToBack", "", "actGrid", "actSnap"}) {
        if (*name == '\0') {
            arrange->addSeparator();
        } else {
            arrange->addAction(action(QString::fromLatin1(name)));
        }
    }
    QMenu* report = menuBar()->addMenu(QStringLiteral("&Report"));
    for (const char* name :
         {"actTitle", "actPageHeader", "actPageFooter", "actSummary", "", "actAddGroup",
          "actRemoveGroup", "", "actAddChild", "actRemoveChild"}) {
        if (*name == '\0') {
            report->addSeparator();
        } else {
            report->addAction(action(QString::fromLatin1(name)));
        }
    }

    // The components to place, chosen from the keyboard as from the
    // palette.
    QMenu* components = menuBar()->addMenu(QStringLiteral("&Components"));
    // Taken from the group, so a kind added to componentKinds() appears here and in the palette
    // toolbar without a change to this function.
    components->addActions(paletteGroup->actions());

    tbarDesign = addToolBar(QStringLiteral("Standard"));
    tbarDesign->setObjectName(QStringLiteral("tbarDesign"));
    for (const char* name : {"actSave", "actPreview", "", "actUndo", "actRedo", "", "actCut",
                             "actCopy", "actPaste", "actDelete"}) {
        if (*name == '\0') {
            tbarDesign->addSeparator();
        } else {
            tbarDesign->addAction(action(QString::fromLatin1(name)));
        }
    }
    tbarArrange = addToolBar(QStringLiteral("Arrange"));
    tbarArrange->setObjectName(QStringLiteral("tbarArrange"));
    for (const char* name :
         {"actAlignLeft", "actAlignRight", "actAlignTop", "actAlignBottom", "actSameWidth",
          "actSameHeight", "actBringToFront", "actSendToBack", "actGrid"}) {
        tbarArrange->addAction(action(QString::fromLatin1(name)));
    }
    // Starts a new toolbar row, so the palette gets its own line below the two command bars.
    addToolBarBreak();
    tbarPalette = addToolBar(QStringLiteral("Components"));
    tbarPalette->setObjectName(QStringLiteral("tbarPalette"));
    tbarPalette->addActions(paletteGroup->actions());
    for (QToolBar* bar : {tbarDesign, tbarArrange, tbarPalette}) {
        bar->setIconSize(QSize(20, 20));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}

// Replaces the edited layout and its source. Unsaved changes are settled first, and if the user
// cancels or the save fails it returns false with the old layout and source untouched.
bool ReportDesigner::open(const Layout& layout, DesignSource source) {
    if (!maybeSave()) {
        return false;
    }
    // Set before the layout, so any handler that runs during setLayout() already sees the new
    // source; updateActions(), for one, reads source_.save.
    source_ = std::move(source);
    doc_->setLayout(layout);
    // The band is an index into the band list of the section shown, so one left from the previous
    // layout would point at an unrelated band.
    canvas->setCurrentBand(-1);
    tabs->setCurrentIndex(0);
    fillFieldList();
    fillSections();
    updateTarget();
    updateActions();
    return true;
}

bool ReportDesigner::isModified() const {
    return doc_->isModified();
}

void ReportDesigner::tell(const QString& text) const {
    os::messageService().show({os::MessageKind::Information, messageTitle_, text});
}

// Returns true only when the source has a save function and that function reports success. Only
// then is the document marked as saved, so a failed save leaves it modified.
bool ReportDesigner::save() {
    if (!source_.save) {
        return false;
    }
    if (!source_.save(doc_->layout())) {
        return false;
    }
    doc_->markSaved();
    return true;
}

// Returns true when the caller may go on and drop the current layout. Yes depends on the outcome
// of save(), so a failed save stops the caller just as Cancel does.
bool ReportDesigner::maybeSave() {
    if (!doc_->isModified()) {
        return true;
    }
    const os::MessageResult answer = os::messageService().show(
        {os::MessageKind::QuestionCancel, messageTitle_,
         QStringLiteral("The layout of \"%1\" has changes that are not saved. Do you want to save "
                        "them?")
             .arg(source_.name)});
    switch (answer) {
        case os::MessageResult::Yes:
            return save();
        case os::MessageResult::No:
            // Dropped as the user asked: the next report starts clean.
            doc_->undoStack().clear();
            return true;
        default:
            return false;
    }
}

void ReportDesigner::closeEvent(QCloseEvent* event) {
    if (maybeSave()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void ReportDesigner::showDesign() {
    tabs->setCurrentIndex(0);
}

// Renders the current design through the source's report. Calling it while the preview is already
// up renders again, whereas setting the tab index alone would not, since no tab change is then
// signalled.
void ReportDesigner::showPreview() {
    if (tabs->currentIndex() != 1) {
        tabs->setCurrentIndex(1);  // comes back here through currentChanged
        return;
    }
    // Asked anew each time, because the report can be closed while its layout is still open here.
    // Both a missing function and a null report lead to the message page.
    Report* report = source_.report ? source_.report() : nullptr;
    if (report == nullptr) {
        lblPreview->setText(QStringLiteral(
            "The data of this report is gone: its report was closed. The layout can still be "
            "changed and saved; open the report again to preview it."));
        previewPages->setCurrentWidget(lblPreview);
        return;
    }
    // The report prints the layout being designed once, with its own
    // pipelines and hooks, and keeps its own layout.
    Layout own = report->layout();
    report->setLayout(doc_->layout());
    std::shared_ptr<Document> pages;
    QString error;
    // The exception is held as text and not passed on, so that the line after the handler still
    // puts the report's own layout back before the failure is shown.
    try {
        pages = report->generate();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    report->setLayout(std::move(own));
    if (!pages) {
        lblPreview->setText(QStringLiteral("The layout could not be previewed: %1").arg(error));
        previewPages->setCurrentWidget(lblPreview);
        return;
    }
    viewer->setDocument(pages);
    viewer->firstPage();
    lblPage->setText(
        QStringLiteral("  Page %1 of %2").arg(viewer->currentPage()).arg(viewer->pageCount()));
    previewPages->setCurrentWidget(pnlPreview);
}

// Empty when no report is available, which in turn leaves the field list empty without any special
// case there.
QStringList ReportDesigner::pipelineNames() const {
    QStringList names;
    if (Report* report = source_.report ? source_.report() : nullptr) {
        for (const Pipeline* p : report->pipelines()) {
            names << p->name();
        }
    }
    return names;
}

// An unknown pipeline and a missing report both give an empty list. addGroup() relies on that to
// fall back to typed input.
QStringList ReportDesigner::fieldNames(const QString& pipeline) const {
    Report* report = source_.report ? source_.report() : nullptr;
    Pipeline* p = report != nullptr ? report->pipeline(pipeline) : nullptr;
    return p != nullptr ? p->fieldNames() : QStringList();
}

// Lists pipelines with their fields beneath. It is a snapshot taken by open(), unlike the property
// grid's lists, which are fetched on demand.
void ReportDesigner::fillFieldList() {
    fieldList->clear();
    for (const QString& pipeline : pipelineNames()) {
        auto* top = new QTreeWidgetItem(fieldList, {pipeline});
        // Without the selectable and drag flags a pipeline row can only be expanded or collapsed,
        // in line with the parent checks made on drag and double-click.
        top->setFlags(Qt::ItemIsEnabled);
        for (const QString& field : fieldNames(pipeline)) {
            auto* item = new QTreeWidgetItem(top, {field});
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
    }
    fieldList->expandAll();
}

// Rebuilds the section box after any change to the document, as sub-reports may have come or gone.
void ReportDesigner::fillSections() {
    // Clearing and refilling moves the current index several times; blocking keeps those steps
    // from being signalled as changes.
    const QSignalBlocker block(cbSection);
    cbSection->clear();
    cbSection->addItem(QStringLiteral("Main report"));
    cbSection->addItems(doc_->subReportNames());
    // With sub-reports A and B and B being shown, findText() gives 2, since the main report holds
    // entry 0. A name not in the list gives -1, which leaves the box without a current entry.
    cbSection->setCurrentIndex(
        doc_->sectionName().isEmpty() ? 0 : cbSection->findText(doc_->sectionName()));
}

// Chooses what the property grid edits, most specific first: a single selected component, the band
// of the first of several, the chosen band, the sub-report shown, and otherwise a default target.
// It ends with updateActions(), because the selection also decides what is enabled.
void ReportDesigner::updateTarget() {
    DesignTarget target;
    const QStringList& selected = doc_->selection();
    if (selected.size() == 1) {
        target = {DesignTarget::Kind::Component, selected.front(), -1};
    } else if (!selected.isEmpty()) {
        statusBar()->showMessage(QStringLiteral("%1 components selected").arg(selected.size()));
        target = {DesignTarget::Kind::Band, QString(), doc_->bandOf(selected.front())};
    } else if (canvas->currentBand() >= 0) {
        target = {DesignTarget::Kind::Band, QString(), canvas->currentBand()};
    } else if (!doc_->sectionName().isEmpty()) {
        target = {DesignTarget::Kind::Section, doc_->sectionName(), -1};
    }
    properties->setTarget(target);
    updateActions();
}

// Recomputes action states from the document, the canvas, the clipboard and the source. It keeps
// nothing of its own, so extra calls do no harm. Undo and redo are not handled here.
void ReportDesigner::updateActions() {
    const int selected = int(doc_->selection().size());
    for (const char* name :
         {"actCut", "actCopy", "actDelete", "actBringToFront", "actSendToBack"}) {
        action(QString::fromLatin1(name))->setEnabled(selected > 0);
    }
    // These measure against the first selected component, so they need at least two.
    for (const char* name : {"actAlignLeft", "actAlignRight", "actAlignTop", "actAlignBottom",
                             "actSameWidth", "actSameHeight"}) {
        action(QString::fromLatin1(name))->setEnabled(selected > 1);
    }
    action(QStringLiteral("actPaste"))->setEnabled(!clipboard_.isEmpty());
    action(QStringLiteral("actSave"))->setEnabled(bool(source_.save));
    Section& s = doc_->section();
    const struct {
        const char* name;
        bool on;
    } bands[] = {{"actTitle", s.title.has_value()},
                 {"actPageHeader", s.pageHeader.has_value()},
                 {"actPageFooter", s.pageFooter.has_value()},
                 {"actSummary", s.summary.has_value()}};
    for (const auto& b : bands) {
        // Sets the tick from what the section holds. Since setChecked() does not emit triggered,
        // toggleBand() is not run by this and no edit is made.
        action(QString::fromLatin1(b.name))->setChecked(b.on);
    }
    const auto list = doc_->bands();
    const int band = canvas->currentBand();
    // The upper bound matters as well: an edit or a section switch can shorten the list while the
    // canvas still holds the old index.
    const bool chosen = band >= 0 && band < int(list.size());
    action(QStringLiteral("actRemoveGroup"))->setEnabled(chosen && list[band].group != nullptr);
    action(QStringLiteral("actAddChild"))->setEnabled(chosen);
    action(QStringLiteral("actRemoveChild"))
        ->setEnabled(chosen && list[band].band->kind == BandKind::Child);
}

// Adds or removes one of the four optional bands. Qt has already flipped the tick when triggered
// arrives, so isChecked() is the wanted state and not the old one.
void ReportDesigner::toggleBand(QAction* act) {
    const QString name = act->objectName();
    const bool on = act->isChecked();
    const QString section = doc_->sectionName();
    const double height = doc_->layout().units == Units::Inches ? inches(0.5) : 12.0;
    // The edit is labelled with the menu text less its mnemonic mark, so "Page &Header" becomes
    // "Page Header". text() returns a copy, so the action keeps its own.
    doc_->change(act->text().remove(QLatin1Char('&')), [&](Layout& l) {
        // Everything needed is taken as plain values beforehand, and the section is looked up in
        // the layout passed in.
        Section& s = *currentSection(l, section);
        std::optional<Band>& band = name == QLatin1String("actTitle")        ? s.title
                                    : name == QLatin1String("actPageHeader") ? s.pageHeader
                                    : name == QLatin1String("actPageFooter") ? s.pageFooter
                                                                             : s.summary;
        const BandKind kind = name == QLatin1String("actTitle")        ? BandKind::Title
                              : name == QLatin1String("actPageHeader") ? BandKind::PageHeader
                              : name == QLatin1String("actPageFooter") ? BandKind::PageFooter
                                                                       : BandKind::Summary;
        // An existing band is left as it is, with its components, when the wanted state is already
        // on. Turning a band off drops its components with it.
        if (on && !band) {
            band.emplace(kind, height);
        } else if (!on) {
            band.reset();
        }
    });
    // Adding or removing a band shifts the positions of those after it, so the old index may now
    // mean another band.
    canvas->setCurrentBand(-1);
    updateActions();
}

// Asks for the field to break on, then adds a group with a header and a footer. The pipeline's
// fields are offered in an editable list, so a name outside it can still be typed; without known
// fields a plain text prompt is used.
void ReportDesigner::addGroup() {
    Section& s = doc_->section();
    QStringList fields = fieldNames(s.pipeline);
    bool ok = false;
    const QString field =
        fields.isEmpty()
            ? QInputDialog::getText(this, QStringLiteral("Add Group"),
                                    QStringLiteral("Break &field:"), QLineEdit::Normal, QString(),
                                    &ok)
            : QInputDialog::getItem(this, QStringLiteral("Add Group"),
                                    QStringLiteral("Break &field:"), fields, 0, true, &ok);
    if (!ok || field.trimmed().isEmpty()) {
        return;
    }
    int n = 1;
    // Searches the layout, not just the current section, for the first free number: with Group1
    // and Group2 taken the new one is Group3, and a gap left by a removed group is filled.
    while (doc_->layout().group(QStringLiteral("Group%1").arg(n)) != nullptr) {
        ++n;
    }
    const QString section = doc_->sectionName();
    const double height = doc_->layout().units == Units::Inches ? inches(0.3) : 8.0;
    doc_->change(QStringLiteral("Add Group"), [&](Layout& l) {
        Group& g =
            currentSection(l, section)->addGroup(QStringLiteral("Group%1").arg(n), field.trimmed());
        g.header.height = height;
        g.footer.height = height;
    });
}

// Removes the group whose band is chosen, whichever of its bands that is, as the band list entry
// points to its group.
void ReportDesigner::removeGroup() {
    const auto list = doc_->bands();
    const int band = canvas->currentBand();
    if (band < 0 || band >= int(list.size()) || list[band].group == nullptr) {
        return;
    }
    // Copied because the pointer in the list refers to the group about to be erased; inside the
    // edit the group is found again by this name.
    const QString group = list[band].group->name;
    const QString section = doc_->sectionName();
    // Cleared before the edit, so handlers run by the change do not meet an index into bands that
    // are gone.
    canvas->setCurrentBand(-1);
    doc_->change(
        QStringLiteral("Remove Group"),
        [&](Layout& l) {
            auto& groups = currentSection(l, section)->groups;
            groups.erase(std::remove_if(groups.begin(), groups.end(),
                                        [&](const Group& g) { return g.name == group; }),
                         groups.end());
        },
        QStringList());
}

// Attaches a child to the chosen band, of whatever kind, including a band that is itself a child.
void ReportDesigner::addChildBand() {
    const int band = canvas->currentBand();
    if (doc_->bandAt(band) == nullptr) {
        return;
    }
    const QString section = doc_->sectionName();
    const double height = doc_->layout().units == Units::Inches ? inches(0.3) : 8.0;
    doc_->change(QStringLiteral("Add Child Band"), [&](Layout& l) {
        // The band list is built afresh from the layout passed in, so the same index reaches the
        // matching band there. This holds only while the section shown and the layout are
        // unchanged since the index was read.
        designBands(*currentSection(l, section))[band].band->addChild(QString(), height);
    });
}

// Removes the chosen band if it is a child. A child is stored in its parent's list of children, so
// the parent has to be found first.
void ReportDesigner::removeChildBand() {
    const int band = canvas->currentBand();
    const Band* child = doc_->bandAt(band);
    if (child == nullptr || child->kind != BandKind::Child) {
        return;
    }
    const QString section = doc_->sectionName();
    canvas->setCurrentBand(-1);
    doc_->change(
        QStringLiteral("Remove Child Band"),
        [&](Layout& l) {
            const auto bands = designBands(*currentSection(l, section));
            const Band* target = bands[band].band;
            // Its parent is the nearest band above that holds it.
            for (int i = band - 1; i >= 0; --i) {
                auto& children = bands[i].band->children;
                for (auto it = children.begin(); it != children.end(); ++it) {
                    if (&*it == target) {
                        children.erase(it);
                        // Leaves at once, since the erase invalidates the iterator and may leave
                        // pointers in the band list dangling.
                        return;
                    }
                }
            }
        },
        QStringList());
}

// Fills the designer's own clipboard_, not the system one. With nothing selected the earlier
// content stays, so it can still be pasted.
void ReportDesigner::copy() {
    if (!doc_->selection().isEmpty()) {
        clipboard_ = doc_->copySelection();
    }
    updateActions();
}

// The copy must come first, as it reads the selection that the deletion removes.
void ReportDesigner::cut() {
    copy();
    doc_->deleteSelection();
}

// Pastes into the chosen band, or into the last Detail band when the index matches no band. If
// there is no Detail either, the index is passed on as it was.
void ReportDesigner::paste() {
    int band = canvas->currentBand();
    if (doc_->bandAt(band) == nullptr) {
        const auto list = doc_->bands();
        for (int i = 0; i < int(list.size()); ++i) {
            if (list[i].band->kind == BandKind::Detail) {
                band = i;
            }
        }
    }
    doc_->paste(clipboard_, band);
}

}  // namespace report
