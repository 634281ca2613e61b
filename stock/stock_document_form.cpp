/*
 * Carries a stock document through listing, entry, saving, voiding and erasing, while derived
 * forms supply the header fields and tables through virtual hooks such as Header() and
 * CollectHeader(). A new document's lines live in the buffer dm().tblDocDetails until takeLines()
 * hands them to the stock engine; a saved one is read from Detail(). With an offset page the lines
 * come from picked lots, and confirmed_ keeps a second copy of them that has to be emptied when
 * the buffer's lines are dropped. RecordMode() selects the editable or the read-only state, so it
 * is set before grids and buttons are refreshed.
 */
#include "stock/stock_document_form.h"

#include "app/icon_table.h"
#include "app/lookup_form.h"
#include "app/module_host.h"
#include "app/module_switcher.h"
#include "app/quantity_columns.h"
#include "data/app_context.h"
#include "data/buffer_lines.h"
#include "data/footer.h"
#include "data/lot_picks.h"
#include "data/messages.h"
#include "data/pick_lists.h"
#include "data/tdm.h"
#include "data/users.h"
#include "master/maintenance_form.h"
#include "master/master_widgets.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/wait_cursor.h"
#include "stock/document_frame_parts.h"
#include "stock/engine/picked_lines.h"
#include "stock/engine/stock_out_documents.h"
#include "stock/item_search_tabs.h"
#include "stock/lines/item_display_filter.h"
#include "stock/lines/stale_picks.h"
#include "stock/offset_page.h"
#include "stock/unit_choice_model.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Used for the const char* entries of the kind table: a null pointer becomes a null QString, so
// callers need no test of their own.
QString L1(const char* text) {
    return text == nullptr ? QString() : QString::fromUtf8(text);
}

// The field is the dataset column that is read, the name an id for the grid column that can differ
// from it, as with ItemID and ProductID. Code that addresses a grid cell must use the id when
// there is one; writeNewDocument() translates for that reason.
grid::GridColumn column(const char* field, const char* caption, grid::EditorKind editor,
                        const char* name = "") {
    grid::GridColumn c;
    c.field = S(field);
    c.caption = S(caption);
    c.name = S(name);
    c.editor = editor;
    return c;
}

}  // namespace

namespace {

TDocumentFrameSpec frameSpec(const TStockDocumentFormSpec& spec) {
    TDocumentFrameSpec f;
    f.FormName = spec.FormName;
    f.WindowCaption = spec.WindowCaption;
    f.PanelName = ModuleInfo(stock::StockKind(spec.Kind).module).PanelName();
    f.ListGridName = spec.ListGridName;
    f.LinesGridName = spec.LinesGridName;
    f.OffsetPage = spec.OffsetPage;
    return f;
}

}  // namespace

// The base class is initialised before spec_, so frameSpec() reads the parameter while it is still
// whole and the move comes afterwards. From then on the parameter must not be read; use spec_
// instead.
TfrmStockDocument::TfrmStockDocument(TModuleSwitcher& switcher, TStockDocumentFormSpec spec)
    : TDocumentFrame(switcher, frameSpec(spec)), spec_(std::move(spec)) {
    buildDetailsPage();
    resize(760, 520);
}

TfrmStockDocument::~TfrmStockDocument() = default;

void TfrmStockDocument::buildDetailsPage() {
    // The pages of nbOffset exist in forms with an offset page. There the document goes on
    // pgDefault, so that the offset page can replace it as a whole; otherwise it sits directly on
    // pgDetails.
    QWidget* host = pgDefault != nullptr ? pgDefault : pgDetails;
    pnlHeader = new widgets::FillPanel(host);
    pnlHeader->setObjectName(S("pnlHeader"));
    HeaderLayout = new QVBoxLayout(pnlHeader);
    HeaderLayout->setContentsMargins(8, 8, 8, 4);
    rxlblStatus = NewLabel(pnlHeader, "rxlblStatus", S("Status :"));
    cbStatus = NewPickList(pnlHeader, "cbStatus", 20);
    rxlblStatus->setBuddy(cbStatus);
    HookPickList(cbStatus, Kind().statusPickList, rxlblStatus);
    lblDocVoided = NewVoidedLabel(pnlHeader);

    pcDisplay = new QTabWidget(host);
    pcDisplay->setObjectName(S("pcDisplay"));
    tsDetail = new QWidget(pcDisplay);
    tsDetail->setObjectName(S("tsDetail"));
    // Computed and read-only columns are grey, except where the cursor is:
    // the extended amount of typed lines, and everything but the notes,
    // batch, serial number and expiry of lines made from picked lots (those
    // too while they cannot be edited).
    dxdbgDetail->setCellStyler([this](const grid::CellInfo& info, grid::CellStyle& style) {
        if (info.kind != grid::RowKind::Record || info.selected || info.focused) {
            return;
        }
        // With an offset page a column is grey unless it is one of the four editable ones and line
        // editing is on, so a saved document's lines are grey throughout. In typed documents the
        // id Extended is tested, which is the same whether the field behind it is ExtPrice or
        // ExtCost.
        const bool grey = spec_.OffsetPage ? !(lineEditing_ && editableLineColumn(info.column))
                                           : info.column == S("Extended");
        if (grey) {
            style.background = QColor(128, 128, 128);
            style.foreground = Qt::white;
        }
    });
    auto* lines = new QVBoxLayout(tsDetail);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addWidget(dxdbgDetail);
    pcDisplay->addTab(tsDetail, S("Detail"));
    // The reference and search tabs are created together or not at all. Other methods rely on this
    // when they test one of the two pointers and then use both.
    if (spec_.TypedLines) {
        tsReference = new TfrmReferenceTab(*this, pcDisplay);
        tsSearch = new TfrmItemSearchTab(*this, pcDisplay);
        pcDisplay->addTab(tsReference, S("Reference"));
        pcDisplay->addTab(tsSearch, S("Search"));
    }

    pnlFooter = new widgets::FillPanel(host);
    pnlFooter->setObjectName(S("pnlFooter"));
    FooterLayout = new QVBoxLayout(pnlFooter);
    FooterLayout->setContentsMargins(8, 4, 8, 8);

    DetailsLayout->addWidget(pnlHeader);
    DetailsLayout->addWidget(pcDisplay, 1);
    DetailsLayout->addWidget(pnlFooter);
    if (spec_.OffsetPage) {
        connect(tbOffset, &QAction::triggered, this, &TfrmStockDocument::tbOffsetClick);
        // A double click on the lines of a new document opens the offset page.
        connect(dxdbgDetail, &grid::DataGrid::doubleClicked, this, [this] {
            if (RecordMode() == rmNew) {
                tbOffsetClick();
            }
        });
    }
}

// Runs at the first activation rather than in the constructor, because Detail() and ListColumns()
// are overridden by derived forms and a virtual call made during base construction would not reach
// them. The flag keeps later activations from binding the models again.
void TfrmStockDocument::bindTables() {
    if (tablesBound_) {
        return;
    }
    tablesBound_ = true;
    BindModels(Detail(), ListColumns());
    bindLines(false);
}

QString TfrmStockDocument::KeyField() const {
    return L1(Kind().keyColumn);
}

// Gives 0 when no document is current. The void, erase and state calls pass this number on, so
// tbDeleteClick() checks for an empty header before it starts any of them.
qint64 TfrmStockDocument::CurrentDocNo() const {
    db::DataSet& header = Header();
    return header.isEmpty() ? 0 : header.asInt(L1(Kind().keyColumn));
}

// The key as a QVariant, for use as a query parameter. An empty header gives an invalid variant,
// not 0 as in CurrentDocNo().
QVariant TfrmStockDocument::CurrentKey() const {
    db::DataSet& header = Header();
    return header.isEmpty() ? QVariant() : header.value(L1(Kind().keyColumn));
}

void TfrmStockDocument::RefreshBackground() {
    TDocumentFrame::RefreshBackground();
    ApplyBackgroundFill(pnlHeader);
    ApplyBackgroundFill(pnlFooter);
    if (tsSearch != nullptr) {
        ApplyBackgroundFill(tsSearch->pnlSearch);
        ApplyBackgroundFill(tsReference->pnlDocHeader);
    }
}

// ------------------------------------------------------------ the lines grid

bool TfrmStockDocument::editableLineColumn(const QString& field) const {
    // The comparison ignores case, so a column id written in another case still matches. This list
    // decides both which cells bindLines() opens for editing and which ones the cell styler leaves
    // white, keeping the two in step.
    for (const char* f : {"Notes", "Batch", "SerialNo", "ExpDate"}) {
        if (field.compare(QLatin1String(f), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

std::vector<TListColumn> TfrmStockDocument::OffsetLineColumns() const {
    return {{"ItemID", "Item ID"},
            {"ItemDesc", "Description"},
            {"LocID", "Location"},
            {"UOM", "Unit"},
            {"ExpDate", "Expiration Date"},
            {"Qty", "Qty"},
            {"Notes", "Notes"},
            {"Batch", "Batch"},
            {"SerialNo", "Serial No"}};
}

// Rebuilds the lines grid for one of two sources: the entry buffer of a new document, or the
// stored detail rows. The buffer calls its money fields UPrice and ExtPrice where the stored rows
// have UCost and ExtCost, so model and columns must be switched together. It has to be called
// again after lineEditing_ or batches_ changes if the columns are to follow, which is what
// EnableLineEditing() does for the former.
void TfrmStockDocument::bindLines(bool buffer) {
    using grid::EditorKind;
    std::vector<grid::GridColumn> columns;
    if (spec_.OffsetPage) {
        // The cost columns are kept, hidden, for the field chooser.
        std::vector<TListColumn> fields = OffsetLineColumns();
        fields.push_back({buffer ? "UPrice" : "UCost", spec_.LineCostShown ? "Cost" : "Unit Cost",
                          spec_.LineCostShown});
        fields.push_back({buffer ? "ExtPrice" : "ExtCost", "Extended", false});
        fields.push_back({buffer ? "Original_Price" : "Original_Cost", "Original Cost", false});
        columns = ListGridColumns(fields);
        for (grid::GridColumn& c : columns) {
            if (c.field.startsWith(QLatin1String("U")) ||
                c.field.startsWith(QLatin1String("Ext")) ||
                c.field.startsWith(QLatin1String("Original"))) {
                c.displayFormat = DisplayFormats().Amount4DisplayFormat;
            }
            // Columns that fail this test stay as ListGridColumns() made them. The item, location,
            // unit and quantity belong to the picked lot and are changed through the offset page,
            // not in the grid.
            if (!buffer || !lineEditing_ || !editableLineColumn(c.field)) {
                continue;
            }
            c.readOnly = false;
            c.editor = c.field == QLatin1String("Notes")     ? EditorKind::Memo
                       : c.field == QLatin1String("ExpDate") ? EditorKind::Date
                       : c.field == QLatin1String("Batch")   ? EditorKind::PickList
                                                             : EditorKind::Text;
            if (c.field == QLatin1String("Batch")) {
                c.pickItems = batches_;
            }
            if (c.field == QLatin1String("Batch") || c.field == QLatin1String("SerialNo")) {
                c.maxLength = 20;
            }
        }
        dxdbgDetail->setModel(buffer ? static_cast<QAbstractItemModel*>(BufferModel.get())
                                     : DetailModel.get());
        dxdbgDetail->setColumns(columns);
        // Both conditions are needed: a new document whose picks are not yet confirmed has a
        // buffer but nothing to edit, and a saved one is not edited here at all.
        dxdbgDetail->setEditable(buffer && lineEditing_);
        dxdbgDetail->setRowSelect(!buffer);
        // Lines come from picks only: none is typed below them.
        dxdbgDetail->setAllowAppend(false);
        SetLinesEntry(buffer, spec_.LinesHint);
        return;
    }
    grid::GridColumn item = column("ItemID", "Item ID", EditorKind::Lookup, "ProductID");
    SetItemLookup(item, ItemModel.get());
    columns.push_back(item);
    grid::GridColumn desc = column("ItemDesc", "Description", EditorKind::Lookup, "ProductDesc");
    SetItemDescLookup(desc, ItemModel.get());
    columns.push_back(desc);
    grid::GridColumn loc = column("LocID", "Location", EditorKind::Lookup, "ProductLocation");
    SetLocationLookup(loc, LocationModel.get());
    columns.push_back(loc);
    columns.push_back(column("Notes", "Notes", EditorKind::Memo));
    grid::GridColumn batch = column("Batch", "Batch", EditorKind::PickList);
    batch.pickItems = batches_;
    batch.maxLength = 20;
    columns.push_back(batch);
    grid::GridColumn serial = column("SerialNo", "Serial No", EditorKind::Text);
    serial.maxLength = 20;
    columns.push_back(serial);
    columns.push_back(column("ExpDate", "Expiry Date", EditorKind::Date));
    columns.push_back(column("Qty", "Qty", EditorKind::Number));
    grid::GridColumn unit = column("UOM", "Unit", EditorKind::Lookup, "ProductUOM");
    SetUnitLookup(unit, UnitModel.get());
    columns.push_back(unit);
    // The field follows the source, but the id stays UnitCost. Code that looks the column up by
    // id, such as the focus table in writeNewDocument(), therefore works without knowing which
    // source is bound.
    grid::GridColumn cost =
        column(buffer ? "UPrice" : "UCost", "Unit Cost", EditorKind::Money, "UnitCost");
    cost.displayFormat = DisplayFormats().Amount4DisplayFormat;
    columns.push_back(cost);
    for (const auto& [field, caption] :
         {std::pair{"Discount", "Discount %"}, std::pair{"Tax", "Tax %"}}) {
        grid::GridColumn c = column(field, caption, EditorKind::Money);
        c.displayFormat = DisplayFormats().AmountDisplayFormat;
        if (QLatin1String(field) == QLatin1String("Discount")) {
            // Below 0 or above 100 is refused where it is typed, as in the
            // footer.
            c.check = DiscountCellCheck();
        }
        columns.push_back(c);
    }
    // Computed from the quantity, the cost, the discount and the tax: never
    // typed over.
    grid::GridColumn ext =
        column(buffer ? "ExtPrice" : "ExtCost", "Extended", EditorKind::None, "Extended");
    ext.displayFormat = CurrencyFormat();
    ext.readOnly = true;
    columns.push_back(ext);
    if (!buffer) {
        // A saved line shows what was stored with it (the description as
        // it was then), nothing looked up anew.
        for (grid::GridColumn& c : columns) {
            c.readOnly = true;
            c.editor = EditorKind::None;
            c.lookup = grid::LookupSource();
        }
    }
    ShowQuantities(columns);
    dxdbgDetail->setModel(buffer ? static_cast<QAbstractItemModel*>(BufferModel.get())
                                 : DetailModel.get());
    dxdbgDetail->setColumns(columns);
    // The three settings follow from one flag: a new document has editable cells and can grow by a
    // row, while a saved one is selected by whole rows and takes no additions.
    dxdbgDetail->setEditable(buffer);
    dxdbgDetail->setRowSelect(!buffer);
    dxdbgDetail->setAllowAppend(buffer);
    SetLinesEntry(buffer, TypedLinesHint());
}

namespace {

// Tells TakeBufferLines() which members receive the buffer's money values, since the names differ
// between buffer and document line. The pointers are given by position, in the order unit,
// original and extended cost, so they must not be rearranged.
const TBufferLineMoney<stock::StockDocumentLine> kStockLineMoney{
    &stock::StockDocumentLine::UCost, &stock::StockDocumentLine::Original_Cost,
    &stock::StockDocumentLine::ExtCost};

}  // namespace

// Turns the buffer into the lines to be saved, leaving out those that KeepsLine() rejects for this
// kind of document. An empty result is what makes saveDocument() stop with the message about
// missing lines.
std::vector<stock::StockDocumentLine> TfrmStockDocument::takeLines() {
    std::vector<stock::StockDocumentLine> lines =
        TakeBufferLines(dm().tblDocDetails, kStockLineMoney,
                        [this](const stock::StockDocumentLine& l) { return KeepsLine(Kind(), l); });
    // A line made from a pick takes the lot as the offset page read it;
    // the save fails whole when the lot no longer is so.
    for (stock::StockDocumentLine& l : lines) {
        for (const stock::StockDocumentLine& c : confirmed_) {
            // Key 0 marks a line that has no picked lot, and two such lines must not be matched
            // with each other. Suppose lot 41 was confirmed with balance 10: the line with
            // StockInKey 41 gets Balance 10 here, whatever the lot holds by now, and the engine
            // can compare the two.
            if (l.StockInKey != 0 && c.StockInKey == l.StockInKey) {
                l.Balance = c.Balance;
                l.New_Cost = c.New_Cost;
                l.ConvertedFactor = c.ConvertedFactor;
                break;
            }
        }
    }
    return lines;
}

// The default way to store a document, called through writeNewDocument(). The status is set after
// CollectHeader(), so the combo box in this class has the last word on it. The key is assigned on
// success alone; after a failure the caller's variant is unchanged.
stock::StockDocumentResult TfrmStockDocument::SaveNewDocument(
    const std::vector<stock::StockDocumentLine>& lines, QVariant& key) {
    stock::StockDocumentHeader header;
    CollectHeader(header);
    header.Status = cbStatus->currentText();
    stock::StockDocumentResult result =
        stock::SaveStockDocument(stock::StockDocumentContext::Current(), spec_.Kind, header, lines);
    if (result.ok) {
        key = result.DocNo;
    }
    return result;
}

bool TfrmStockDocument::writeNewDocument(const std::vector<stock::StockDocumentLine>& lines) {
    // Reset before the attempt so that a refusal from an earlier save cannot count for this one.
    // saveDocument() reads the flag afterwards to decide whether it may move the focus.
    refusalFocused_ = false;
    QVariant key;
    stock::StockDocumentResult result = SaveNewDocument(lines, key);
    if (result.ok) {
        SavedKey = key;
        result.messages.ShowCommitted();
        return true;
    }
    result.messages.ShowFailed();
    // A refusal about a certain line goes to its row and cell. A refusal without a line number, or
    // about a header field, goes through FocusField() instead.
    if (result.focus == stock::StockField::Lines && result.line >= 0) {
        refusalFocused_ = true;
        pcDisplay->setCurrentWidget(tsDetail);
        dxdbgDetail->setCurrentSourceRow(result.line);
        if (!result.column.isEmpty()) {
            static const std::pair<const char*, const char*> columns[] = {
                {"ItemID", "ProductID"}, {"ItemDesc", "ProductDesc"}, {"LocID", "ProductLocation"},
                {"UOM", "ProductUOM"},   {"UCost", "UnitCost"},       {"ExtCost", "Extended"}};
            // Starts with the field name itself, which stands when the table has no entry for it.
            // A refusal about UCost thus ends at the column UnitCost, while one about Batch stays
            // at Batch.
            QString id = result.column;
            for (const auto& [field, column] : columns) {
                if (result.column.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) {
                    id = QLatin1String(column);
                }
            }
            dxdbgDetail->setCurrentColumn(id);
        }
        dxdbgDetail->setFocus();
    } else {
        FocusField(result.focus);
    }
    return false;
}

// If the derived form has no control for the field, refusalFocused_ stays false and saveDocument()
// falls back on its usual focus after a save. The tab is switched before the focus is set, because
// a widget on a hidden page cannot show it.
void TfrmStockDocument::FocusField(stock::StockField field) {
    QWidget* control = FieldControl(field);
    if (control == nullptr) {
        return;
    }
    // A control on a tab of the document (the assembly's Main tab) comes
    // to the front with it.
    for (int i = 0; i < pcDisplay->count(); ++i) {
        if (pcDisplay->widget(i)->isAncestorOf(control)) {
            pcDisplay->setCurrentIndex(i);
        }
    }
    control->setFocus();
    refusalFocused_ = true;
}

// Knows the status box alone. A derived form overrides this to add its own header controls and has
// to handle the status too, or call this version for it.
QWidget* TfrmStockDocument::FieldControl(stock::StockField field) const {
    return field == stock::StockField::Status ? cbStatus : nullptr;
}

// Tells the user that there is nothing to save and leads to where lines are made: the grid for
// typed documents, the offset page for picked ones. tbOffsetClick() then reads the lots again,
// because the buffer may be empty at this point.
void TfrmStockDocument::noLines() {
    ShowInfoMessage(L1(Kind().noLinesText));
    pcDisplay->setCurrentIndex(0);
    dxdbgDetail->setFocus();
    if (spec_.OffsetPage) {
        tbOffsetClick();
    }
}

// ------------------------------------------------------------ module protocol

void TfrmStockDocument::ActivateModule() {
    // The models must be bound before the list grid is handed to the main window and before
    // OpenTables() fills the datasets. The report button is set after OpenTables(), since it
    // depends on whether the header has rows.
    bindTables();
    IMainWindow& main = MainWindow();
    main.BindGrid(dxdbgList, L1(Kind().layoutKey));
    main.SetGridReportTitle(L1(Kind().title));
    main.SetHeaderCaption(L1(Kind().title));
    main.SetHeaderImage(spec_.HeaderImage);
    main.EnableGridMenus(true, true);
    OpenTables();
    main.EnableQuickReport(!Header().isEmpty());
    Tdm& d = dm();
    // The price settings are shared through dm() with other modules, so what the last one left
    // there is cleared before lines can be priced here.
    d.PriceLevel = 0;
    d.PriceContactType.clear();
    d.PriceContactID.clear();
    // Scans are ignored while lines come from picked lots.
    d.OffsetMode = spec_.OffsetPage;
    ApplyItemDisplayFilter(d.tblItem);
    nbMain->setCurrentWidget(pgDisplay);
    if (nbOffset != nullptr) {
        nbOffset->setCurrentWidget(pgDefault);
    }
    d.queSearch.close();
    fillBatchPickList();
    if (tsSearch != nullptr) {
        tsSearch->Reset();
    }
    OnActivate();
    UpdateButtons();
}

void TfrmStockDocument::DeactivateModule() {
    IMainWindow& main = MainWindow();
    // Ends the grant of this module's right when the user leaves, so that it does not carry over
    // into the next module. The shared item and contact filters are lifted below for the same
    // reason.
    CurrentUser().EndGrant(L1(Kind().right));
    main.EnableQuickReport(false);
    main.EnableGridMenus(false, false);
    main.UnbindGrid();
    Tdm& d = dm();
    d.tblItem.clearFilter();
    d.tblContact.clearFilter();
    d.queSearch.close();
    d.queReference.close();
    if (pgOffset != nullptr) {
        // Leaving drops the new document, and with it the picks.
        main.SetStatusText({});
        confirmed_.clear();
        pgOffset->Close();
    }
    OnDeactivate();
}

// The list is kept in batches_ as well as set on the grid, because bindLines() builds its columns
// anew and would otherwise lose the items.
void TfrmStockDocument::fillBatchPickList() {
    batches_ = BatchPickItems();
    dxdbgDetail->setColumnPickItems(S("Batch"), batches_);
}

void TfrmStockDocument::PrepareReport() {
    const widgets::WaitCursor wait;
    // A form without a report query returns null here, and there is then nothing to prepare.
    db::DataSet* header = ReportHeaderQuery();
    if (header == nullptr) {
        return;
    }
    // Closed first because the statement and its parameter are about to be replaced. Table and
    // column names cannot be bound as parameters, so they are put into the text as quoted
    // identifiers.
    header->close();
    // The key is bound, never spliced into the text.
    header->setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                       .arg(db::quoteIdentifier(L1(Kind().headerTable)),
                            db::quoteIdentifier(L1(Kind().keyColumn))));
    header->setParameters({CurrentKey()});
    header->open();
    // The detail query is found by name: the header query's object name with Detail added. If it
    // is already open it still holds the rows of the document reported before, so it must be read
    // again after the header.
    if (db::DataSet* detail = dm().dmReport.find(header->objectName() + S("Detail"))) {
        if (detail->isOpen()) {
            detail->requery();
        } else {
            detail->open();
        }
    }
}

// ------------------------------------------------------------ operations

void TfrmStockDocument::UpdateButtons() {
    IMainWindow& main = MainWindow();
    // This describes the document list, not the page in front. With twelve documents listed and
    // New pressed, it is true and the delete buttons are enabled at first; the block for new
    // documents further down then disables them, as an unsaved document cannot be deleted.
    const bool any = !Header().isEmpty();
    for (QAction* a : {tbDelete, tbEdit, tbUp, tbDown, tbDelete1, tbUp1, tbDown1}) {
        a->setEnabled(any);
    }
    if (tbOffset != nullptr) {
        tbOffset->setEnabled(DetailsShown() && RecordMode() == rmNew);
    }
    if (!DetailsShown()) {
        main.EnableGridMenus(true, true);
        return;
    }
    main.CloseFieldChooser();
    main.EnableGridMenus(false, false);
    const bool isNew = RecordMode() == rmNew;
    if (isNew) {
        tbDelete->setEnabled(false);
        tbDelete1->setEnabled(false);
    }
    tbSaveClose->setEnabled(isNew);
    tbSaveNew->setEnabled(isNew);
    if (tbOffset != nullptr) {
        tbOffset->setEnabled(isNew);
    }
}

void TfrmStockDocument::EnableHeader(bool Enabled) {
    // HeaderInputs() is supplied by the derived form, so a header control missing from its list
    // keeps its state when the document turns read-only. The status box belongs to this class and
    // is handled after the loop.
    for (QWidget* w : HeaderInputs()) {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            // Read-only rather than disabled: remarks longer than the box
            // can still be scrolled and copied.
            memo->setEnabled(true);
            memo->setReadOnly(!Enabled);
        } else {
            w->setEnabled(Enabled);
        }
    }
    cbStatus->setEnabled(Enabled);
    // A document being entered cannot be voided yet, so the label is hidden without a look at the
    // header, whose current row may be another, saved document.
    if (Enabled) {
        lblDocVoided->hide();
    } else {
        db::DataSet& header = Header();
        lblDocVoided->setVisible(!header.isEmpty() && header.asBool(S("Voided")));
    }
}

void TfrmStockDocument::EnableLookupLabels(bool Enabled) {
    rxlblStatus->setEnabled(Enabled);
    rxlblStatus->setToolTip(Enabled ? S("Click here to edit the status list") : QString());
}

// The entry point for saving; the steps are in saveDocument(), whose name differs in the first
// letter alone. An exception from any of them becomes a message and a false result, so callers
// have one kind of failure to deal with.
bool TfrmStockDocument::SaveDocument() {
    try {
        return saveDocument();
    } catch (const std::exception& e) {
        // A step before or after the write that reads the file and cannot
        // (the header's checks, the items of the lines as the buffer moves
        // over them): nothing was written, and the header and every line
        // stay for the next try.
        ShowErrorMessage(QString::fromUtf8(e.what()));
        return false;
    }
}

bool TfrmStockDocument::saveDocument() {
    if (RecordMode() != rmNew) {
        return false;
    }
    // A cell still being typed in counts.
    if (!SettleEntry()) {
        return false;
    }
    db::DataSet& buffer = dm().tblDocDetails;
    // A row still open in the buffer is posted so that takeLines() sees it. Abort is the database
    // layer's silent refusal: the unfinished row is given up and the save goes on with the
    // remaining lines. Other exceptions pass up to SaveDocument().
    if (buffer.state() == db::DataSetState::Edit || buffer.state() == db::DataSetState::Insert) {
        try {
            buffer.post();
        } catch (const db::Abort&) {
            buffer.cancel();
        }
    }
    // Comes before the lines are taken, so a missing header entry is reported first and nothing
    // has been changed when the save stops here.
    if (!CheckHeader()) {
        pcDisplay->setCurrentIndex(0);
        return false;
    }
    const std::vector<stock::StockDocumentLine> lines = takeLines();
    if (lines.empty()) {
        noLines();
        return false;
    }
    bool saved = false;
    {
        const widgets::WaitCursor wait;
        saved = writeNewDocument(lines);
    }
    if (saved) {
        dm().lineEngine.clear();
        dm().NextLineNo = 1;
        ClearTotals();
        if (spec_.OffsetPage) {
            // The picks are in the file now; the next Offset reads the lots
            // again.
            confirmed_.clear();
            pgOffset->Close();
            EnableLineEditing(false);
        }
    } else if (spec_.OffsetPage && rereadStalePicks()) {
        return false;
    }
    // A failed save keeps the header, the footer and every line entered,
    // so that the user can mend what was refused and save again; a
    // refusal about one control leaves the focus there.
    if (saved || !refusalFocused_) {
        pcDisplay->setCurrentIndex(0);
        FocusAfterSave();
    }
    return saved;
}

// Called after a failed save to find out whether changed lots were the cause. False means the
// picks still match the file, and the ordinary handling of a refusal goes on. True means the
// offset page is now in front, so the caller must return without moving the focus back to the
// lines.
bool TfrmStockDocument::rereadStalePicks() {
    std::vector<PickedLot> picks;
    for (const stock::StockDocumentLine& l : confirmed_) {
        PickedLot p;
        p.StockInKey = l.StockInKey;
        p.Balance = l.Balance;
        // Balance and cost are taken as they were at confirmation. If a lot was confirmed at
        // balance 10 and another sale has since left 4, the comparison with the file differs and
        // the page is rebuilt.
        p.New_Cost = l.New_Cost;
        picks.push_back(p);
    }
    if (!PickedLotsChanged(dm().InvDatabase, picks)) {
        return false;
    }
    // The lines stay until the user confirms the picks again: the offset
    // page is left only by Confirm or Clear.
    if (pgOffset->Rebuild(offsetSql_, offsetParameters_)) {
        ReapplyConfirmed(confirmed_);
    }
    nbOffset->setCurrentWidget(pgOffset);
    pgOffset->ShowOffsetTab();
    return true;
}

// ------------------------------------------------------------ the offset page

void TfrmStockDocument::BuildOffsetPage(db::DataSet& query, TOffsetPageSpec spec) {
    // Meant for forms whose specification sets OffsetPage, since nbOffset must exist. Saving and
    // clearing use pgOffset without testing it, so such a form has to call this before the user
    // can reach them. The page becomes a child of nbOffset, while the query is passed by reference
    // and has to outlive it.
    pgOffset = new TOffsetPage(query, std::move(spec), nbOffset);
    nbOffset->addWidget(pgOffset);
    pgOffset->OnConfirm = [this] { return tbConfirmClick(); };
    pgOffset->OnClear = [this] { tbClearClick(); };
}

// The default offers the lots of the base query without parameters. An override can return false
// to refuse, for instance while a choice it depends on is missing, and tbOffsetClick() then leaves
// the page as it is.
bool TfrmStockDocument::OffsetQuery(QString& sql, QVariantMap& parameters) {
    sql = TLotPicks::baseSql();
    parameters.clear();
    return true;
}

void TfrmStockDocument::ReapplyConfirmed(const std::vector<stock::StockDocumentLine>& lines) {
    stock::ReapplyPicks(pgOffset->Query(), lines);
}

std::vector<stock::StockDocumentLine> TfrmStockDocument::ConfirmLines() {
    return stock::ConfirmPicks(pgOffset->Query());
}

void TfrmStockDocument::tbOffsetClick() {
    if (pgOffset == nullptr || RecordMode() != rmNew) {
        return;
    }
    // The cell being typed in is taken first; a text in it that names
    // nothing keeps the lines in front, to be put right.
    if (!SettleEntry()) {
        return;
    }
    QString sql;
    QVariantMap parameters;
    if (!OffsetQuery(sql, parameters)) {
        return;
    }
    // Picks confirmed into lines are kept as they are. A document without
    // lines has its lots read again, so that none shows a balance or cost
    // another workstation has changed since; picks still on the page (a
    // save refused for want of lines comes back here) are put back on
    // them, within what each lot now holds. Lots of another choice (a
    // from-location, an item to assemble) are read afresh, without picks.
    const bool sameLots = sql == offsetSql_ && parameters == offsetParameters_;
    // Stays empty unless lots of the same choice are about to be read again while the page holds
    // picks. They are collected before Rebuild(), because afterwards the query has fresh rows.
    std::vector<stock::StockDocumentLine> picks;
    // Any one of three reasons leads to a new read: the page was never filled, the choice has
    // changed, or the document has no lines yet. If two lines are confirmed and the choice is the
    // same, the page is simply shown again with its picks.
    if (!pgOffset->Query().isOpen() || !sameLots || dm().tblDocDetails.isEmpty()) {
        if (sameLots && pgOffset->HoldsPicks()) {
            picks = ConfirmLines();
        }
        // Remembered so that the next click can tell whether the choice has changed, and so that
        // rereadStalePicks() can repeat the same query after a failed save.
        offsetSql_ = sql;
        offsetParameters_ = parameters;
        if (!pgOffset->Rebuild(sql, parameters)) {
            return;
        }
    }
    nbOffset->setCurrentWidget(pgOffset);
    pgOffset->ShowOffsetTab();
    // Put back once the page shows, where a pick brought down to its lot's
    // new balance is said.
    ReapplyConfirmed(picks);
}

// Replaces the buffer's contents instead of adding to them: confirming a second time after
// changing a pick must not leave the first set of lines in front of the new one.
void TfrmStockDocument::fillBuffer(const std::vector<stock::StockDocumentLine>& lines) {
    Tdm& d = dm();
    // The lines are priced from their lots, not by the line engine.
    d.lineEngine.clear();
    d.NextLineNo = 1;
    stock::AppendPickedLines(d.tblDocDetails, lines);
}

// Moves the picks from the offset page into the document. The result goes back to the page through
// OnConfirm and tells it whether the confirmation took place.
bool TfrmStockDocument::tbConfirmClick() {
    std::vector<stock::StockDocumentLine> lines;
    try {
        const widgets::WaitCursor wait;
        lines = ConfirmLines();
        fillBuffer(lines);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
        return false;
    }
    // Assigned once the lines have been made and written to the buffer without an exception.
    // takeLines() and rereadStalePicks() later rely on this copy for the balance and cost at
    // confirmation.
    confirmed_ = std::move(lines);
    // Picked lines bypass the line engine, so the total is added up here. Two lots with extended
    // costs of 12.50 and 7.25 show 19.75; no picks at all show zero.
    db::Currency total;
    for (const stock::StockDocumentLine& l : confirmed_) {
        total += l.ExtCost;
    }
    ShowLinesTotal(total);
    EnableLineEditing(!confirmed_.empty());
    nbOffset->setCurrentWidget(pgDefault);
    pcDisplay->setCurrentWidget(tsDetail);
    dxdbgDetail->setFocus();
    return true;
}

void TfrmStockDocument::tbClearClick() {
    DropLinesAndPicks();
    nbOffset->setCurrentWidget(pgDefault);
}

void TfrmStockDocument::DropLinesAndPicksTold() {
    DropLinesAndPicks();
    // The lots on the page were of the choice before: Offset reads anew.
    nbOffset->setCurrentWidget(pgDefault);
    ShowInfoMessage(
        S("The offset items have been cleared from the details grid. Please perform the "
          "offset again."));
}

// Returns a new document to the state before any pick: buffer, confirmed_, the marks on the offset
// page and the total shown are reset together. If one of them were left out, the total or a later
// save would speak of lots no longer chosen. It needs pgOffset to exist.
void TfrmStockDocument::DropLinesAndPicks() {
    Tdm& d = dm();
    if (!d.tblDocDetails.isEmpty()) {
        d.lineEngine.clear();
        d.NextLineNo = 1;
    }
    confirmed_.clear();
    EnableLineEditing(false);
    pgOffset->DiscardPicks();
    ShowLinesTotal(db::Currency());
}

void TfrmStockDocument::EnableLineEditing(bool Enabled) {
    lineEditing_ = Enabled;
    // The columns are built again because the right to edit is part of each column's definition.
    // The record mode selects the source, so a call made while a saved document is shown keeps its
    // stored rows in the grid.
    bindLines(RecordMode() == rmNew);
}

namespace {

// Runs a void or an erase under the hourglass and shows what the engine
// has to say once its transaction has ended.
void runShowing(const std::function<stock::StockDocumentResult()>& work) {
    stock::StockDocumentResult result;
    {
        const widgets::WaitCursor wait;
        result = work();
    }
    if (result.ok) {
        result.messages.ShowCommitted();
    } else {
        result.messages.ShowFailed();
    }
}

}  // namespace

// This and the two methods below are the points where a derived form can replace the engine's work
// on the current document, while the questions, messages and refreshing stay common.
stock::StockDocumentResult TfrmStockDocument::VoidCurrentDocument() {
    return stock::VoidStockDocument(stock::StockDocumentContext::Current(), spec_.Kind,
                                    CurrentDocNo());
}

stock::StockDocumentResult TfrmStockDocument::EraseCurrentDocument() {
    return stock::EraseStockDocument(stock::StockDocumentContext::Current(), spec_.Kind,
                                     CurrentDocNo());
}

stock::StockDocumentState TfrmStockDocument::CurrentDocumentState() {
    return stock::ReadStockDocumentState(stock::StockDocumentContext::Current(), spec_.Kind,
                                         CurrentDocNo());
}

void TfrmStockDocument::VoidDocument() {
    runShowing([this] { return VoidCurrentDocument(); });
    // Whatever happened, the rows shown are read again, so that nothing
    // of a failed void stays on screen.
    RefreshList();
    // The details page does not follow the refreshed list by itself. Opening the document again
    // loads its header and shows the voided label if the void succeeded.
    if (DetailsShown() && !Header().isEmpty()) {
        tbEditClick();
    }
}

void TfrmStockDocument::EraseDocument() {
    // The current row is tested after the refresh, since the erase may have removed the last
    // document. If others remain, the details page moves on to the one that is now current.
    runShowing([this] { return EraseCurrentDocument(); });
    RefreshList();
    if (Header().isEmpty()) {
        // Nothing is left to show on the details page.
        tbCloseFileClick();
        return;
    }
    if (DetailsShown()) {
        tbEditClick();
    } else {
        dxdbgList->setFocus();
    }
}

// ------------------------------------------------------------ handlers

void TfrmStockDocument::NewDocument() {
    // Set first, because UpdateButtons() and tbOffsetClick() ask for the mode. NewHeader() comes
    // last, so that the derived form fills in its defaults after the shared fields, the lines and
    // the price settings have been cleared.
    SetRecordMode(rmNew);
    IMainWindow& main = MainWindow();
    main.EnableQuickReport(false);
    EnableLookupLabels(true);
    if (pgOffset != nullptr) {
        main.SetStatusText(S("OFFSET"));
        nbOffset->setCurrentWidget(pgDefault);
        pgOffset->ResetReference();
        pgOffset->ShowOffsetTab();
        confirmed_.clear();
        // Set directly and not through EnableLineEditing(), as the grid is bound a few steps
        // further on anyway. It must precede that call, which reads the flag.
        lineEditing_ = false;
    }
    nbMain->setCurrentWidget(pgDetails);
    pcDisplay->setCurrentIndex(0);
    if (tsReference != nullptr) {
        pcDisplay->setTabVisible(pcDisplay->indexOf(tsReference), true);
        pcDisplay->setTabVisible(pcDisplay->indexOf(tsSearch), true);
        tsReference->Reset();
    }
    UpdateButtons();
    EnableHeader(true);
    Tdm& d = dm();
    d.NextLineNo = 1;
    d.lineEngine.clear();
    bindLines(true);
    d.PriceLevel = 0;
    d.PriceContactType.clear();
    d.PriceContactID.clear();
    cbStatus->setCurrentText(QString());
    NewHeader();
}

void TfrmStockDocument::tbEditClick() {
    if (Header().isEmpty()) {
        return;
    }
    SetRecordMode(rmDetails);
    MainWindow().EnableQuickReport(true);
    EnableLookupLabels(false);
    pcDisplay->setCurrentIndex(0);
    if (pgOffset != nullptr) {
        MainWindow().SetStatusText({});
        nbOffset->setCurrentWidget(pgDefault);
        lineEditing_ = false;
    }
    // A saved document takes no more lines, so the tabs that add them are hidden. NewDocument()
    // shows them again.
    if (tsReference != nullptr) {
        pcDisplay->setTabVisible(pcDisplay->indexOf(tsReference), false);
        pcDisplay->setTabVisible(pcDisplay->indexOf(tsSearch), false);
    }
    bindLines(false);
    nbMain->setCurrentWidget(pgDetails);
    cbStatus->setCurrentText(Header().asString(S("Status")));
    // The derived form fills its controls before EnableHeader(false) locks them and decides on the
    // voided label from the current header row.
    ShowHeader();
    EnableHeader(false);
    UpdateButtons();
}

void TfrmStockDocument::tbDeleteClick() {
    db::DataSet& header = Header();
    if (header.isEmpty()) {
        return;
    }
    const stock::StockDocumentKindInfo& kind = Kind();
    // Another workstation may have voided or erased the document since the
    // list was read: ask about it as it stands in the file now.
    const stock::StockDocumentState state = CurrentDocumentState();
    // The state decides what deleting means: a live document is voided, one already voided is
    // erased, and one made by an assembly is refused. Removing a live document altogether
    // therefore takes two rounds, each with its own question and its own right.
    switch (state) {
        case stock::StockDocumentState::Missing:
            RefreshList();
            ShowInfoMessage(stock::DeletedElsewhereText());
            break;
        case stock::StockDocumentState::AssemblyMade:
            ShowInfoMessage(L1(kind.assemblyRefusal));
            return;
        case stock::StockDocumentState::Voided:
            if (AskYesNo(L1(kind.eraseQuestion)) == MessageResult::Yes) {
                // The right is requested after the user has agreed, so that a No costs no password
                // or refusal. The guard lives to the end of this block and so covers the whole
                // erase, including the refresh of the list.
                const TRightGuard right(CurrentUser(), S("EraseTransaction"));
                if (right) {
                    EraseDocument();
                }
            }
            break;
        case stock::StockDocumentState::Live:
            if (AskYesNo(L1(kind.voidQuestion)) == MessageResult::Yes) {
                const TRightGuard right(CurrentUser(), S("VoidTransaction"));
                if (right) {
                    VoidDocument();
                }
            }
            break;
    }
    UpdateButtons();
    EnableHeader(false);
    // The header is tested again here, since the refresh may have left the list empty and a report
    // would have no document to print.
    MainWindow().EnableQuickReport(!header.isEmpty());
    if (!DetailsShown()) {
        dxdbgList->setFocus();
    }
}

void TfrmStockDocument::OnListShown() {
    if (pgOffset != nullptr) {
        MainWindow().SetStatusText({});
    }
}

// The base class drops the entry first; then the picks go, both the confirmed copy and the marks
// on the page. Otherwise the next document could start with lots chosen for this one.
void TfrmStockDocument::DiscardDocument() {
    TDocumentFrame::DiscardDocument();
    if (pgOffset != nullptr) {
        confirmed_.clear();
        pgOffset->DiscardPicks();
        EnableLineEditing(false);
    }
}
