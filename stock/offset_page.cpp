/*
 * Builds the page on which lots are picked for a document, and keeps track of whether the picks
 * shown are the ones last confirmed. QuantityPage and WriteOffPage describe two column layouts,
 * and the constructor turns a spec into toolbar, lot grid and Reference tab over the caller's data
 * set. Rebuild reads the lots; the user's picks then live as unsaved changes in that data set
 * until DiscardPicks or Close drops them. Confirm hands over to the form through OnConfirm and
 * records the picks in confirmedPicks_, which PicksConfirmed later compares with the page.
 */
#include "stock/offset_page.h"

#include "app/grid_binding.h"
#include "app/icon_table.h"
#include "app/quantity_columns.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/tdm.h"
#include "data/utilities.h"
#include "master/maintenance_form.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/widgets/keyboard.h"
#include "platform/widgets/wait_cursor.h"
#include "stock/document_frame_parts.h"
#include "stock/item_search_tabs.h"
#include "stock/unit_choice_model.h"

#include <QAction>
#include <QCoreApplication>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Every column starts read-only and without an editor; the page specs then open the ones picks are
// made in. Band is a position in spec.Bands: 0 for Proposed, 1 for Info.
grid::GridColumn column(const char* field, const char* caption, int band, bool visible = true,
                        const char* name = "") {
    grid::GridColumn c;
    c.field = S(field);
    c.caption = S(caption);
    c.name = S(name);
    c.band = band;
    c.visible = visible;
    c.readOnly = true;
    c.editor = grid::EditorKind::None;
    return c;
}

// What tells one lot from another, in band "Info" of every page: where it
// lies, what it is, the document it came in by (two lots of one item at
// one location differ by it) and when.
void addLotColumns(std::vector<grid::GridColumn>& c, const std::vector<grid::GridColumn>& costs) {
    c.push_back(column("LocID", "Location", 1));
    c.push_back(column("ItemID", "Item ID", 1));
    c.push_back(column("ItemDesc", "Description", 1));
    for (grid::GridColumn cost : costs) {
        cost.displayFormat = DisplayFormats().Amount4DisplayFormat;
        c.push_back(cost);
    }
    c.push_back(column("Type", "Type", 1));
    c.push_back(column("DocNo", "Doc No", 1));
    c.push_back(column("Category", "Category", 1));
    c.push_back(column("Class", "Class", 1));
    c.push_back(column("ProductGroup", "Group", 1));
    c.push_back(column("TranDate", "Date", 1));
    c.push_back(column("Batch", "Batch", 1));
    c.push_back(column("SerialNo", "Serial No", 1));
    c.push_back(column("ExpDate", "Expiration Date", 1));
}

}  // namespace

// The page for taking a quantity from lots: All, Proposed and ProposedUOM can be edited, the rest
// is read-only. groupBy is a field name, and an empty one leaves the lots ungrouped.
TOffsetPageSpec TOffsetPage::QuantityPage(const QString& proposedCaption, const QString& groupBy) {
    TOffsetPageSpec spec;
    spec.Bands = {grid::GridBand(S("Proposed")), grid::GridBand(S("Info"))};
    std::vector<grid::GridColumn>& c = spec.Columns;
    grid::GridColumn all = column("All", "All", 0);
    all.editor = grid::EditorKind::Check;
    all.readOnly = false;
    c.push_back(all);
    grid::GridColumn proposed = column("Proposed", "", 0);
    proposed.caption = proposedCaption;
    proposed.editor = grid::EditorKind::Number;
    proposed.readOnly = false;
    proposed.displayFormat = QuantityDisplayFormat;
    c.push_back(proposed);
    // The unit the quantity is taken in, among the lot item's units; a
    // unit that is not among them still shows.
    grid::GridColumn unit = column("ProposedUOM", "Unit", 0, true, "ProductUOM");
    unit.editor = grid::EditorKind::Lookup;
    unit.readOnly = false;
    unit.lookup.keyField = S("UOM");
    unit.lookup.unknownText = S(kUnknownUnitText);
    unit.getText = [](const QVariant& value, const QModelIndex&, const QString& text) {
        return text.trimmed().isEmpty() ? value.toString() : text;
    };
    c.push_back(unit);
    for (grid::GridColumn q : {column("Balance", "Balance", 1), column("Qty", "Qty", 1)}) {
        q.displayFormat = QuantityDisplayFormat;
        c.push_back(q);
    }
    c.push_back(column("UOM", "Unit", 1, true, "LotUOM"));
    // The lot's cost per lot unit, at which the line is taken.
    addLotColumns(c, {column("New_Cost", "Cost", 1)});
    c.push_back(column("Num", "Num", 1, false));
    c.push_back(column("AutoKey", "AutoKey", 1, false));
    grid::GridColumn originalQty = column("Original_Qty", "Original Qty", 1, false);
    originalQty.displayFormat = QuantityDisplayFormat;
    c.push_back(originalQty);
    c.push_back(column("Factor", "Factor", 1, false));
    grid::GridColumn original = column("Original_Cost", "Original Cost", 1, false);
    original.displayFormat = DisplayFormats().Amount4DisplayFormat;
    c.push_back(original);
    c.push_back(column("Action", "Action", 1, false));
    // Hidden as a column, yet its field supplies the preview text the constructor sets up.
    c.push_back(column("Notes", "Notes", 1, false));
    c.push_back(column("ConvertedFactor", "Converted Factor", 1, false));
    c.push_back(column("ProposedFactor", "Proposed Factor", 1, false));
    if (!groupBy.isEmpty()) {
        spec.Grouping = {{groupBy, Qt::AscendingOrder}};
    }
    // Each total is paired with the unit column its quantity is counted in: Proposed with
    // ProposedUOM, Balance and Qty with the lot's UOM.
    spec.Summaries = {
        grid::SummaryItem(S("AutoKey"), grid::SummaryKind::Count, S("0"), S("All")),
        QuantityTotal(S("Proposed"), S("ProposedUOM")),
        QuantityTotal(S("Balance"), S("UOM")),
        QuantityTotal(S("Qty"), S("UOM")),
    };
    return spec;
}

// The page for writing lots down: the user edits a cost, ProposedCost, and not a quantity. No
// column is named ProductUOM, so the constructor attaches no unit choices, and without a Grouping
// the lots stand in one flat list.
TOffsetPageSpec TOffsetPage::WriteOffPage() {
    TOffsetPageSpec spec;
    spec.ConfirmHint = S("Confirm|Confirm write-off items and close");
    spec.Bands = {grid::GridBand(S("Proposed")), grid::GridBand(S("Info"))};
    std::vector<grid::GridColumn>& c = spec.Columns;
    grid::GridColumn all = column("All", "All", 0);
    all.editor = grid::EditorKind::Check;
    all.readOnly = false;
    c.push_back(all);
    grid::GridColumn proposed = column("ProposedCost", "Proposed", 0);
    proposed.editor = grid::EditorKind::Money;
    proposed.readOnly = false;
    proposed.displayFormat = DisplayFormats().Amount4DisplayFormat;
    c.push_back(proposed);
    for (grid::GridColumn cost :
         {column("Original_Cost", "Original Cost", 1), column("New_Cost", "Current Cost", 1)}) {
        cost.displayFormat = DisplayFormats().Amount4DisplayFormat;
        c.push_back(cost);
    }
    for (grid::GridColumn q : {column("Balance", "Balance", 1), column("Qty", "Qty", 1)}) {
        q.displayFormat = QuantityDisplayFormat;
        c.push_back(q);
    }
    c.push_back(column("UOM", "Unit", 1, true, "LotUOM"));
    // Its costs stand in band "Proposed" and first in "Info".
    addLotColumns(c, {});
    c.push_back(column("Num", "Num", 1, false));
    c.push_back(column("AutoKey", "AutoKey", 1, false));
    c.push_back(column("Factor", "Factor", 1, false));
    c.push_back(column("Action", "Action", 1, false));
    // On this page Proposed is the hidden adjustment quantity; the visible column captioned
    // Proposed is ProposedCost.
    grid::GridColumn adjustment = column("Proposed", "Adjustment", 1, false);
    adjustment.displayFormat = QuantityDisplayFormat;
    c.push_back(adjustment);
    c.push_back(column("ProposedUOM", "ProposedUOM", 1, false));
    c.push_back(column("Notes", "Notes", 1, false));
    c.push_back(column("ConvertedFactor", "Converted Factor", 1, false));
    c.push_back(column("ProposedFactor", "Proposed Factor", 1, false));
    spec.Summaries = {
        grid::SummaryItem(S("AutoKey"), grid::SummaryKind::Count, S("0"), S("All")),
        QuantityTotal(S("Balance"), S("UOM")),
        QuantityTotal(S("Qty"), S("UOM")),
    };
    return spec;
}

// The data set stays the caller's and must outlive the page, as the grid's model and the picks
// work on it directly. spec is moved from, so the body reads spec_.
TOffsetPage::TOffsetPage(db::DataSet& query, TOffsetPageSpec spec, QWidget* parent)
    : QWidget(parent), query_(query), spec_(std::move(spec)) {
    setObjectName(S("pgOffset"));
    tbarOffset = NewFrameToolBar(this, "tbarOffset");
    tbConfirm = AddFrameButton(tbarOffset, this, "tbConfirm", S("Conf&irm"), spec_.ConfirmHint,
                               FormIcon(TFormIcon::Confirm));
    tbAutoPrev =
        AddFrameButton(tbarOffset, this, "tbAutoPrev", S("&AutoPreview"),
                       S("Auto Preview|Enable auto preview to display notes for each item, if any"),
                       FormIcon(TFormIcon::AutoPreview));
    tbAutoPrev->setCheckable(true);
    tbClear = AddFrameButton(tbarOffset, this, "tbClear", S("Clear"),
                             S("Clear|Close and clear all selected content"),
                             FormIcon(TFormIcon::Clear), widgets::CommandKeys::Delete);
    tbExpandAll = AddFrameButton(tbarOffset, this, "tbExpandAll", S("E&xpand All"),
                                 S("Expand All|Show the lots of every group"),
                                 FormIcon(TFormIcon::ExpandAll));
    tbCollapseAll =
        AddFrameButton(tbarOffset, this, "tbCollapseAll", S("C&ollapse All"),
                       S("Collapse All|Show the groups only"), FormIcon(TFormIcon::CollapseAll));

    pcOffset = new QTabWidget(this);
    pcOffset->setObjectName(S("pcOffset"));
    tsOffset = new QWidget(pcOffset);
    tsOffset->setObjectName(spec_.OffsetTabName);
    dxdbgOffset = new grid::DataGrid(tsOffset);
    dxdbgOffset->setObjectName(S("dxdbgOffset"));
    dxdbgOffset->setMultiSelect(false);
    dxdbgOffset->setRowSelect(false);
    dxdbgOffset->setEditable(true);
    // Tab goes from a lot's tick to its quantity and unit and on to the
    // next lot, as in a document's lines.
    dxdbgOffset->setEntryKeys(true);
    auto* lots = new QVBoxLayout(tsOffset);
    lots->setContentsMargins(0, 0, 0, 0);
    lots->addWidget(dxdbgOffset);
    tsRef = new TfrmReferenceTab(pcOffset);
    tsRef->setObjectName(spec_.ReferenceTabName);
    pcOffset->addTab(tsOffset, S("Offset"));
    pcOffset->addTab(tsRef, S("Reference"));

    model_ = std::make_unique<db::DataSetModel>(&query_);
    // The model gets a function and not a list, so it can ask lotPicks for the present choices
    // when it is reloaded.
    units_ = std::make_unique<TUnitChoiceModel>(
        []() -> const std::vector<UnitChoice>& { return dm().lotPicks.unitChoices(); });
    // The units offered follow the lot the cursor is on.
    connect(&query_, &db::DataSet::currentRowChanged, this, [this] { units_->reload(); });
    connect(&query_, &db::DataSet::wasReset, this, [this] { units_->reload(); });
    connect(model_.get(), &db::DataSetModel::writeFailed, this,
            [](const QString& text) { ShowErrorMessage(text); });
    // The specs are made without a page, so the unit lookup gets its model here, before the
    // columns go to the grid. The change is made in spec_ itself, so Rebuild can set the same
    // columns again.
    for (grid::GridColumn& c : spec_.Columns) {
        if (c.id() == QLatin1String("ProductUOM")) {
            c.lookup.model = units_.get();
        }
    }
    dxdbgOffset->setModel(model_.get());
    dxdbgOffset->setBands(spec_.Bands);
    dxdbgOffset->setColumns(spec_.Columns);
    dxdbgOffset->setGrouping(spec_.Grouping);
    dxdbgOffset->setSortOrder(spec_.Sorting);
    dxdbgOffset->setSummaries(spec_.Summaries);
    dxdbgOffset->setFooterVisible(true);
    dxdbgOffset->setGroupFootersVisible(!spec_.Grouping.empty());
    dxdbgOffset->setPreviewField(S("Notes"), 3, 250);
    dxdbgOffset->setPreviewVisible(false);
    KeepGridLayout(dxdbgOffset, spec_.LayoutKey);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(tbarOffset);
    page->addWidget(pcOffset, 1);

    connect(tbConfirm, &QAction::triggered, this, &TOffsetPage::tbConfirmClick);
    connect(tbClear, &QAction::triggered, this, &TOffsetPage::tbClearClick);
    connect(tbAutoPrev, &QAction::triggered, this, &TOffsetPage::tbAutoPrevClick);
    connect(tbExpandAll, &QAction::triggered, this, &TOffsetPage::tbExpandAllClick);
    connect(tbCollapseAll, &QAction::triggered, this, &TOffsetPage::tbCollapseAllClick);
    connect(pcOffset, &QTabWidget::currentChanged, this, &TOffsetPage::tabShown);
}

TOffsetPage::~TOffsetPage() {
    // The grid is a child widget and is destroyed in the QWidget destructor, after model_ and
    // units_ are gone, so it must let go of the model while that still exists.
    dxdbgOffset->setModel(nullptr);
}

// Reads the lots with a new query and returns false, with the error shown and the data set closed,
// when that fails. The earlier lots and their confirmation are gone in either case.
bool TOffsetPage::Rebuild(const QString& sql, const QVariantMap& parameters) {
    const widgets::WaitCursor wait;
    confirmedPicks_.reset();
    // A quantity or a cost brought into its lot's range is said where the
    // user looks while picking.
    disconnect(clamped_);
    clamped_ =
        connect(&dm().lotPicks, &TLotPicks::proposedClamped, this, [this](const QString& text) {
            // lotPicks belongs to the shared data module, so a hidden page can get notices raised
            // for another one and must let them pass.
            if (isVisible()) {
                QStatusTipEvent tip(text);
                QCoreApplication::sendEvent(dxdbgOffset, &tip);
            }
        });
    try {
        query_.close();
        query_.setSql(sql);
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
            query_.setParameter(it.key(), it.value());
        }
        query_.open();
    } catch (const std::exception& e) {
        // A closed data set counts as one without picks in HoldsPicks, DiscardPicks and
        // PicksOnPage, so the page can still be used after the failure.
        query_.close();
        ShowErrorMessage(QString::fromUtf8(e.what()));
        return false;
    }
    dxdbgOffset->setColumns(spec_.Columns);
    if (!spec_.Grouping.empty()) {
        dxdbgOffset->expandAll();
    }
    // The lots are read in one order and shown in another: the user starts
    // on the first lot shown.
    dxdbgOffset->setCurrentToFirstRecord();
    return true;
}

// Works in two steps: cancel() gives up the row being edited, then cancelBatch() drops the changes
// already posted but not saved. On a closed data set there is neither, but the confirmation is
// still forgotten.
void TOffsetPage::DiscardPicks() {
    confirmedPicks_.reset();
    if (!query_.isOpen()) {
        return;
    }
    if (query_.state() != db::DataSetState::Browse) {
        query_.cancel();
    }
    query_.cancelBatch();
}

// A pick can be at three stages: posted in a row, in the row still being edited, or as text in the
// cell editor that the data set has not received. One is enough for true.
bool TOffsetPage::HoldsPicks() const {
    return query_.isOpen() &&
           (query_.hasPendingUpdates() || query_.isModified() || dxdbgOffset->editorModified());
}

void TOffsetPage::Close() {
    // Discarding comes first because DiscardPicks leaves a data set alone once it is closed.
    DiscardPicks();
    query_.close();
}

void TOffsetPage::ShowOffsetTab() {
    pcOffset->setCurrentWidget(tsOffset);
    // Called directly because currentChanged is not emitted when the lot tab was already in front.
    tabShown();
    dxdbgOffset->setFocus();
}

void TOffsetPage::ResetReference() {
    tsRef->Reset();
}

// Moves text still in the cell editor into the data set; a refusal shows the grid's reason and
// returns false, and the caller must then stop.
bool TOffsetPage::TakeTypedPick() {
    QString why;
    if (!dxdbgOffset->commitEdit(&why)) {
        ShowInfoMessage(why);
        return false;
    }
    return true;
}

// Compares the page with the snapshot of the last successful Confirm. With 5 confirmed, a change
// to 6 gives false, and going back to 5 gives true again if the other values match. PicksOnPage
// posts a row edit in progress, so the call can change the data set's state.
bool TOffsetPage::PicksConfirmed() {
    return confirmedPicks_.has_value() && PicksOnPage(query_) == *confirmedPicks_;
}

bool TOffsetPage::Confirm() {
    // A quantity still being typed counts; one that is no number stays in
    // its cell, told, and nothing is confirmed.
    if (!TakeTypedPick()) {
        return false;
    }
    // A Confirm refused may have made some of the lines already: they are
    // of no picks the page holds.
    confirmedPicks_.reset();
    // A page without OnConfirm counts as confirmed at once; false from the form leaves
    // confirmedPicks_ empty, so PicksConfirmed says false.
    if (OnConfirm && !OnConfirm()) {
        return false;
    }
    // Taken after OnConfirm, so changes the form makes to the lots while confirming belong to the
    // snapshot.
    confirmedPicks_ = PicksOnPage(query_);
    return true;
}

void TOffsetPage::tbConfirmClick() {
    Confirm();
}

void TOffsetPage::tbClearClick() {
    // Clear drops every pick, a quantity being typed with them.
    dxdbgOffset->cancelEdit();
    if (OnClear) {
        OnClear();
    }
}

void TOffsetPage::tbAutoPrevClick() {
    // Qt toggles a checkable action before it emits triggered, so isChecked() is already the new
    // state.
    dxdbgOffset->setPreviewVisible(tbAutoPrev->isChecked());
}

void TOffsetPage::tbExpandAllClick() {
    dxdbgOffset->expandAll();
}

void TOffsetPage::tbCollapseAllClick() {
    dxdbgOffset->collapseAll();
}

void TOffsetPage::tabShown() {
    // The picks are confirmed from the lots, not from a document looked at.
    const bool lots = pcOffset->currentWidget() == tsOffset;
    // Clear, Expand All and Collapse All are left as they are on either tab.
    tbConfirm->setEnabled(lots);
    tbAutoPrev->setEnabled(lots);
}
