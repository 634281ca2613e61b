/*
 * Adds everything particular to items to the shared maintenance form: the card with its three
 * tabs, the search criteria, the list columns and the row colours. The constructor builds the
 * controls, connects the price rules and only then binds the tables. A record goes from the table
 * through LoadCard into the controls, and back through Card, which gathers them into one value
 * that CheckCard checks and WriteCard saves. Edits of cost, margin and price recompute one another
 * through signals, so the methods that fill the card block these signals. The picture is held in
 * picture_, with pictureChanged_ telling whether it differs from what was loaded.
 */
#include "master/item_form.h"

#include "app/icon_table.h"
#include "app/lookup_form.h"
#include "data/app_context.h"
#include "data/footer.h"
#include "data/messages.h"
#include "data/pick_lists.h"
#include "data/tdm.h"
#include "master/master_widgets.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/money_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

constexpr int kPictureSize = 120;

// Describes the item form to the shared base class. It's called for the base constructor's
// argument, before any member of this form exists, so it must stay a free function that uses
// nothing of the form.
TMaintenanceFormSpec itemSpec() {
    TMaintenanceFormSpec spec;
    spec.Member = &MaintenanceMember::Item();
    spec.FormName = S("frmItemMtn");
    spec.WindowCaption = S("Inventory File");
    spec.PanelName = S("pnlMaintenanceItem");
    spec.GridName = S("dxdbgItem");
    spec.HeaderCaption = S("Item");
    spec.HeaderImage = picture::Item;
    spec.LayoutKey = S("Maintenance\\Item");
    spec.SearchLayoutKey = S("Maintenance\\Search\\Item");
    spec.ListHint = S("List|List all items");
    spec.DeleteQuestion = S("Are you sure that you want to delete this item?");
    spec.KeyFields = S("ItemID");
    return spec;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(S(name));
    return c;
}

QGroupBox* box(QWidget* parent, const char* name, const QString& title) {
    auto* b = new QGroupBox(title, parent);
    b->setObjectName(S(name));
    return b;
}

// Surrounding blanks are dropped, so an entry of blanks alone counts as empty, both on the card
// and in the search.
QString text(const QComboBox* box) {
    return box->currentText().trimmed();
}

// An empty table has no current row to read, so the amount is zero then.
db::Currency currencyOf(const db::DataSet& ds, const char* field) {
    return ds.isEmpty() ? db::Currency() : ds.asCurrency(S(field));
}

}  // namespace

// The group boxes, layouts and grids that the builders fill come from the base class. The builders
// depend on one another: buildHeader creates the tab widget the next three add pages to, and
// buildSearch hooks up pick lists that buildProduct created.
TfrmItemMtn::TfrmItemMtn(TModuleSwitcher& switcher) : TMaintenanceForm(switcher, itemSpec()) {
    buildHeader();
    buildGeneral();
    buildProduct();
    buildOthers();
    buildSearch();

    // Cost and margin share a handler, since a change of either leads to a new price. A change of
    // the price takes the other handler and leads to a new margin. The cost itself is only an
    // input to both rules.
    connect(ceUCost, &widgets::MoneyEdit::valueChanged, this, &TfrmItemMtn::ceProfitMarginChange);
    connect(ceProfitMargin, &widgets::MoneyEdit::valueChanged, this,
            &TfrmItemMtn::ceProfitMarginChange);
    connect(ceUPrice, &widgets::MoneyEdit::valueChanged, this, &TfrmItemMtn::ceUPriceChange);
    connect(miAddPhoto, &QAction::triggered, this, &TfrmItemMtn::imgPhotoDblClick);
    connect(ClearPhoto1, &QAction::triggered, this, &TfrmItemMtn::ClearPhoto1Click);

    // Discontinued items red, assembled ones blue, in both grids; a selected
    // row keeps the selection's colours.
    const auto styler = [](grid::DataGrid* g) {
        // The returned function keeps the grid it was made for, because it has to read other cells
        // of the same row than the one being drawn. Each of the two grids therefore gets its own.
        return [g](const grid::CellInfo& cell, grid::CellStyle& style) {
            // Rows that aren't records, and those without a source row, have no fields to ask for.
            if (cell.kind != grid::RowKind::Record || cell.selected || cell.sourceRow < 0) {
                return;
            }
            const QVariant discontinue = g->cellValue(cell.sourceRow, S("Discontinue"));
            // A row without a value in this field keeps the normal colours, and BOMContainer isn't
            // looked at either.
            if (discontinue.isNull()) {
                return;
            }
            // Tested first, so an item that is both discontinued and assembled is drawn red, not
            // blue.
            if (discontinue.toBool()) {
                style.background = QColor(255, 0, 0);
                style.foreground = Qt::white;
            } else if (g->cellValue(cell.sourceRow, S("BOMContainer")).toBool()) {
                style.background = QColor(51, 102, 153);
                style.foreground = Qt::white;
            }
        };
    };
    dxdbgList->setCellStyler(styler(dxdbgList));
    dxdbgSearch->setCellStyler(styler(dxdbgSearch));

    // Follows the building and the connections, so that controls, handlers and stylers are all in
    // place when the tables are bound.
    BindTables();
    RefreshBackground();
}

// Fills the part of the card that stays visible whichever tab is shown, then creates the tab
// widget.
void TfrmItemMtn::buildHeader() {
    edItemID = NewEdit(gbDetails, "edItemID", 20);
    // Room for the twenty characters of an ID, no more: the description
    // takes the width.
    edItemID->setMaximumWidth(edItemID->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 16);
    lblItemID = NewLabel(gbDetails, "lblItemID", S("&Item ID :"), edItemID);
    edItemDesc = NewEdit(gbDetails, "edItemDesc", 50);
    // "Des&cription": Alt+D opens the main window's Document menu.
    lblItemDesc = NewLabel(gbDetails, "lblItemDesc", S("Des&cription :"), edItemDesc);
    chkBOMContainer = check(gbDetails, "chkBOMContainer", S("BOM Container?"));
    auto* grid = new QGridLayout(gbDetails);
    // In the order the keyboard takes them: ID, description, the box.
    grid->addWidget(lblItemID, 0, 0);
    grid->addWidget(edItemID, 0, 1);
    grid->addWidget(lblItemDesc, 1, 0);
    grid->addWidget(edItemDesc, 1, 1, 1, 2);
    grid->addWidget(chkBOMContainer, 2, 1);
    grid->setColumnStretch(2, 1);

    // Has to exist before buildGeneral, buildProduct and buildOthers run, as each adds its page to
    // it.
    pcDetails = new QTabWidget(pnlCard);
    pcDetails->setObjectName(S("pcDetails"));
    CardLayout->setContentsMargins(8, 0, 8, 8);
    CardLayout->addWidget(pcDetails);
}

// The page with amounts, default unit, taxes and discounts, and the photo. The edits get their
// formats here, but the rules between cost, margin and price are connected in the constructor.
void TfrmItemMtn::buildGeneral() {
    pnlGeneral = NewTabPanel(pcDetails, &tsGeneral, "tsGeneral", "pnlGeneral", S("General"));
    const QString currency = CurrencyFormat();

    QGroupBox* gbCost = box(pnlGeneral, "gbCost", S("Cost"));
    ceUCost = NewMoneyEdit(gbCost, "ceUCost", currency);
    ceUPrice = NewMoneyEdit(gbCost, "ceUPrice", currency);
    ceProfitMargin = NewMoneyEdit(gbCost, "ceProfitMargin", PercentFormat);
    edPriceAlias = NewEdit(gbCost, "edPriceAlias", 20);
    auto* cost = new QGridLayout(gbCost);
    cost->addWidget(NewLabel(gbCost, "lblUCost", S("&Unit Cost :"), ceUCost), 0, 0);
    cost->addWidget(ceUCost, 0, 1);
    cost->addWidget(NewLabel(gbCost, "lblUPrice", S("Unit Price :"), ceUPrice), 1, 0);
    cost->addWidget(ceUPrice, 1, 1);
    cost->addWidget(NewLabel(gbCost, "lblProfitMargin", S("Profit Margin % :"), ceProfitMargin), 2,
                    0);
    cost->addWidget(ceProfitMargin, 2, 1);
    cost->addWidget(NewLabel(gbCost, "lblPriceAlias", S("Price Alias :"), edPriceAlias), 3, 0);
    cost->addWidget(edPriceAlias, 3, 1);

    QGroupBox* gbUOM = box(pnlGeneral, "gbUOM", S("Unit Of Measurement"));
    // Stays empty until OnActivate fills it. It isn't editable, so only a listed unit can be
    // chosen.
    cbUOM = new QComboBox(gbUOM);
    cbUOM->setObjectName(S("cbUOM"));
    // Hidden and in no layout, but not idle: LoadCard puts the stored KitCost into it and Card
    // takes it out again, so saving an existing item keeps the amount. Without it each save would
    // need another source for that field.
    ceKitCost = NewMoneyEdit(gbUOM, "ceKitCost", currency);
    ceKitCost->hide();
    auto* unit = new QGridLayout(gbUOM);
    unit->addWidget(NewLabel(gbUOM, "lblUOM", S("Default :"), cbUOM), 0, 0);
    unit->addWidget(cbUOM, 0, 1);
    unit->setColumnStretch(1, 1);

    QGroupBox* gbVariation = box(pnlGeneral, "gbVariation", S("Variation"));
    cePurTax = NewMoneyEdit(gbVariation, "cePurTax", PercentFormat);
    cePurDiscount = NewMoneyEdit(gbVariation, "cePurDiscount", PercentFormat);
    ceSlsTax = NewMoneyEdit(gbVariation, "ceSlsTax", PercentFormat);
    ceSlsDiscount = NewMoneyEdit(gbVariation, "ceSlsDiscount", PercentFormat);
    // The lines of documents take these discounts: below 0 one would add
    // to the total, above 100 turn the sale into a payment.
    for (const auto& [edit, field] : {std::pair{cePurDiscount, TItemField::PurDiscount},
                                      std::pair{ceSlsDiscount, TItemField::SlsDiscount}}) {
        // Both limits come with a text that contains the caption of the field, so that the user
        // can tell the purchase discount from the sales discount. The two taxes aren't in this
        // loop and get no limits here.
        edit->refuseBelow(db::Currency(), NegativeDiscountPercentText(ItemDiscountCaption(field)));
        edit->refuseAbove(WholeDiscountPercent(),
                          DiscountAboveWholeText(ItemDiscountCaption(field)));
    }
    auto* variation = new QGridLayout(gbVariation);
    variation->addWidget(NewLabel(gbVariation, "lblPurTax", S("Purchase Tax % :"), cePurTax), 0, 0);
    variation->addWidget(cePurTax, 0, 1);
    variation->addWidget(
        NewLabel(gbVariation, "lblPurDiscount", S("Purchase Discount % :"), cePurDiscount), 1, 0);
    variation->addWidget(cePurDiscount, 1, 1);
    variation->addWidget(NewLabel(gbVariation, "lblSlsTax", S("Sales Tax % :"), ceSlsTax), 2, 0);
    variation->addWidget(ceSlsTax, 2, 1);
    variation->addWidget(
        NewLabel(gbVariation, "lblSlsDiscount", S("Sales Discount % :"), ceSlsDiscount), 3, 0);
    variation->addWidget(ceSlsDiscount, 3, 1);

    // Created before the picture box, whose constructor takes the menu.
    pmenuPhoto = new QMenu(this);
    pmenuPhoto->setObjectName(S("pmenuPhoto"));
    miAddPhoto = pmenuPhoto->addAction(FormIcon(TFormIcon::Picture), S("&Add Photo"));
    miAddPhoto->setObjectName(S("miAddPhoto"));
    ClearPhoto1 = pmenuPhoto->addAction(FormIcon(TFormIcon::Clear), S("&Clear Photo"));
    ClearPhoto1->setObjectName(S("ClearPhoto1"));
    imgPhoto = new TPictureBox(pnlGeneral, pmenuPhoto);
    imgPhoto->setObjectName(S("imgPhoto"));
    imgPhoto->setFixedSize(kPictureSize, kPictureSize);
    // The double click and the menu entry "Add Photo" run the same handler, so both ways of
    // choosing a picture behave alike.
    connect(imgPhoto, &TPictureBox::doubleClicked, this, &TfrmItemMtn::imgPhotoDblClick);
    SetHint(imgPhoto, S("Item Photo|Double click, or right click, to add a photo"));

    auto* layout = new QGridLayout(pnlGeneral);
    layout->addWidget(gbCost, 0, 0);
    layout->addWidget(gbUOM, 1, 0);
    layout->addWidget(gbVariation, 0, 1);
    layout->addWidget(imgPhoto, 1, 1, Qt::AlignCenter);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
}

// The page with classification, barcode and alert flags. The three pick lists are only created
// here; buildSearch connects them to their groups and captions.
void TfrmItemMtn::buildProduct() {
    pnlProduct = NewTabPanel(pcDetails, &tsProduct, "tsProduct", "pnlProduct", S("Product"));
    QGroupBox* gbClassification = box(pnlProduct, "gbClassification", S("Classification"));
    cbStkType = new QComboBox(gbClassification);
    cbStkType->setObjectName(S("cbStkType"));
    // The position in this list is what the record stores: Card writes the current index as
    // StkType and LoadCard uses the stored number as an index. Reordering StockTypes would give
    // existing items another type.
    cbStkType->addItems(StockTypes());
    cbCategory = NewPickList(gbClassification, "cbCategory", 20);
    cbClass = NewPickList(gbClassification, "cbClass", 20);
    cbGroup = NewPickList(gbClassification, "cbGroup", 20);
    lblCategory = NewLabel(gbClassification, "lblCategory", S("Category :"), cbCategory);
    lblClass = NewLabel(gbClassification, "lblClass", S("Class :"), cbClass);
    lblGroup = NewLabel(gbClassification, "lblGroup", S("Group :"), cbGroup);
    edBarcodeNo = NewEdit(gbClassification, "edBarcodeNo", 36);
    cbBarcodeType = new QComboBox(gbClassification);
    cbBarcodeType->setObjectName(S("cbBarcodeType"));
    // As with the stock type, the index is the stored value, so the order of BarcodeTypes has to
    // stay as it is. Only the text of each type goes into the list.
    for (const TBarcodeType& type : BarcodeTypes()) {
        cbBarcodeType->addItem(type.Text);
    }
    chkReadable = check(gbClassification, "chkReadable", S("Print Readable?"));
    // Never shown and in no layout. It carries the stored flag from LoadCard to Card, so that
    // saving an existing item doesn't alter it.
    chkSerialized = check(gbClassification, "chkSerialized", S("Serialized?"));
    chkSerialized->hide();
    auto* classes = new QGridLayout(gbClassification);
    classes->addWidget(NewLabel(gbClassification, "lblStkType", S("Stock T&ype :"), cbStkType), 0,
                       0);
    classes->addWidget(cbStkType, 0, 1);
    classes->addWidget(lblCategory, 1, 0);
    classes->addWidget(cbCategory, 1, 1);
    classes->addWidget(lblClass, 2, 0);
    classes->addWidget(cbClass, 2, 1);
    classes->addWidget(lblGroup, 3, 0);
    classes->addWidget(cbGroup, 3, 1);
    classes->addWidget(NewLabel(gbClassification, "lblBarcodeNo", S("&Barcode No :"), edBarcodeNo),
                       4, 0);
    classes->addWidget(edBarcodeNo, 4, 1);
    classes->addWidget(
        NewLabel(gbClassification, "lblBarcodeType", S("Barcode Type :"), cbBarcodeType), 5, 0);
    classes->addWidget(cbBarcodeType, 5, 1);
    classes->addWidget(chkReadable, 6, 1);
    classes->setColumnStretch(1, 1);
    classes->setRowStretch(7, 1);

    QGroupBox* gbAlert = box(pnlProduct, "gbAlert", S("Alert"));
    chkDiscontinue = check(gbAlert, "chkDiscontinue", S("Discontinue?"));
    chkPerishable = check(gbAlert, "chkPerishable", S("Perishable?"));
    auto* alert = new QVBoxLayout(gbAlert);
    alert->addWidget(chkDiscontinue);
    alert->addWidget(chkPerishable);
    alert->addStretch(1);

    auto* layout = new QGridLayout(pnlProduct);
    layout->addWidget(gbClassification, 0, 0);
    layout->addWidget(gbAlert, 0, 1, Qt::AlignTop);
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);
}

// The page with the document notes and the dimensions. The notes take the spare height, as they
// alone have a stretch factor.
void TfrmItemMtn::buildOthers() {
    pnlOthers = NewTabPanel(pcDetails, &tsOthers, "tsOthers", "pnlOthers", S("Others"));
    QGroupBox* gbNotes = box(pnlOthers, "gbNotes", S("Document Notes"));
    memNotes = new QPlainTextEdit(gbNotes);
    memNotes->setObjectName(S("memNotes"));
    // The Tab key leaves the notes for the next control, as it does elsewhere on the card, and
    // doesn't put a tab character into the text.
    memNotes->setTabChangesFocus(true);
    auto* notes = new QGridLayout(gbNotes);
    notes->addWidget(NewLabel(gbNotes, "lblNotes", S("Notes :"), memNotes), 0, 0, Qt::AlignTop);
    notes->addWidget(memNotes, 0, 1);

    QGroupBox* gbDimensions = box(pnlOthers, "gbDimensions", S("Dimensions"));
    // The four dimensions are plain text: LoadCard and Card pass them on as strings, and nothing
    // in this form reads them as numbers.
    edWeight = NewEdit(gbDimensions, "edWeight", 20);
    edHeight = NewEdit(gbDimensions, "edHeight", 20);
    edWidth = NewEdit(gbDimensions, "edWidth", 20);
    edLength = NewEdit(gbDimensions, "edLength", 20);
    auto* dims = new QGridLayout(gbDimensions);
    dims->addWidget(NewLabel(gbDimensions, "lblWeight", S("&Weight :"), edWeight), 0, 0);
    dims->addWidget(edWeight, 0, 1);
    dims->addWidget(NewLabel(gbDimensions, "lblHeight", S("Height :"), edHeight), 0, 2);
    dims->addWidget(edHeight, 0, 3);
    dims->addWidget(NewLabel(gbDimensions, "lblWidth", S("Width :"), edWidth), 1, 0);
    dims->addWidget(edWidth, 1, 1);
    dims->addWidget(NewLabel(gbDimensions, "lblLength", S("Length :"), edLength), 1, 2);
    dims->addWidget(edLength, 1, 3);

    auto* layout = new QVBoxLayout(pnlOthers);
    layout->addWidget(gbNotes, 1);
    layout->addWidget(gbDimensions);
}

// Runs after buildProduct because the table of hooks below also names the pick lists and captions
// of the card; called earlier, it would hand over pointers that aren't set yet.
void TfrmItemMtn::buildSearch() {
    edSearchItemID = NewEdit(gbCriteria, "edSearchItemID", 20);
    cbSearchCategory = NewPickList(gbCriteria, "cbSearchCategory", 20);
    cbSearchClass = NewPickList(gbCriteria, "cbSearchClass", 20);
    cbSearchGroup = NewPickList(gbCriteria, "cbSearchGroup", 20);
    lblSearchCategory =
        NewLabel(gbCriteria, "lblSearchCategory", S("Category :"), cbSearchCategory);
    lblSearchClass = NewLabel(gbCriteria, "lblSearchClass", S("Class :"), cbSearchClass);
    lblSearchGroup = NewLabel(gbCriteria, "lblSearchGroup", S("Group :"), cbSearchGroup);
    auto* grid = new QGridLayout(gbCriteria);
    grid->addWidget(NewLabel(gbCriteria, "lblSearchItemID", S("Item ID :"), edSearchItemID), 0, 0);
    grid->addWidget(edSearchItemID, 0, 1);
    grid->addWidget(lblSearchCategory, 0, 2);
    grid->addWidget(cbSearchCategory, 0, 3);
    grid->addWidget(lblSearchClass, 1, 0);
    grid->addWidget(cbSearchClass, 1, 1);
    grid->addWidget(lblSearchGroup, 1, 2);
    grid->addWidget(cbSearchGroup, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // The pick lists of the card and of the search, their captions links.
    const struct {
        QComboBox* box;
        QLabel* label;
        int group;
    } hooks[] = {
        {cbCategory, lblCategory, PickListGroup::Category},
        {cbClass, lblClass, PickListGroup::Class},
        {cbGroup, lblGroup, PickListGroup::ProductGroup},
        {cbSearchCategory, lblSearchCategory, PickListGroup::Category},
        {cbSearchClass, lblSearchClass, PickListGroup::Class},
        {cbSearchGroup, lblSearchGroup, PickListGroup::ProductGroup},
    };
    // Each group serves two boxes. PickListGroup::Class, for example, is hooked to cbClass on the
    // card and to cbSearchClass in the search, so both offer entries of the same group.
    for (const auto& h : hooks) {
        HookPickList(h.box, h.group, h.label);
    }
}

// The base class paints what it owns; the panels of the three tabs are known only here. The
// constructor calls this after the builders, when the panels exist.
void TfrmItemMtn::RefreshBackground() {
    TMaintenanceForm::RefreshBackground();
    for (widgets::FillPanel* panel : {pnlGeneral, pnlProduct, pnlOthers}) {
        ApplyBackgroundFill(panel);
    }
}

// The table belongs to the data module and is shared with other forms, so a reference is returned
// and nothing here owns or closes it. Loading, saving and deleting all go through it.
db::DataSet& TfrmItemMtn::Table() {
    return dm().tblItem;
}

// The columns of the grid in their order, each with field name, caption and a flag. The names must
// match the fields of the table. Discontinue and BOMContainer are also the names by which the row
// styler asks for its values.
std::vector<grid::GridColumn> TfrmItemMtn::ListColumns() const {
    return ListGridColumns({
        {"ItemID", "Item ID", true},
        {"Barcode", "", false},
        {"OpenBal", "Opening Balance", true},
        {"OpenCost", "Opening Cost", false},
        {"BalQty", "Balance", true},
        {"UOM", "Unit", true},
        {"Perishable", "", true},
        {"ItemDesc", "Description", true},
        {"Category", "", true},
        {"Class", "", true},
        {"ProductGroup", "Group", true},
        {"UCost", "Unit Cost", true},
        {"UPrice", "Unit Price", true},
        {"Discontinue", "", true},
        {"PriceAlias", "Price Alias", true},
        {"BarcodeNo", "Barcode No", true},
        {"PurDiscount", "Purchase Discount %", false},
        {"PurTax", "Purchase Tax %", false},
        {"SlsDiscount", "Sales Discount %", false},
        {"SlsTax", "Sales Tax %", false},
        {"ProfitMargin", "Profit Margin %", false},
        {"BarcodeType", "Barcode Type", false},
        {"ReadableBarcodeNo", "Readable Barcode No", false},
        {"Weight", "", false},
        {"Height", "", false},
        {"Width", "", false},
        {"Length", "", false},
        {"Voided", "", false},
        {"CreatedBy", "Created By", true},
        {"CreatedAt", "Created At", false},
        {"StkType", "Stock Type", false},
        {"BOMContainer", "BOM Container?", true},
    });
}

// ------------------------------------------------------------ the card

void TfrmItemMtn::OnActivate() {
    pcDetails->setCurrentWidget(tsGeneral);
    // LoadCard looks up the unit of an item by its text in this list, so the list has to be filled
    // before a record can show its unit.
    FillUnitList(cbUOM);
    edSearchItemID->clear();
}

// Gives a blank card to start from, with the first tab in front. Every value is set explicitly,
// hidden controls included, because Card reads them all and a leftover would end up in the next
// item saved.
void TfrmItemMtn::ClearCard() {
    for (QLineEdit* e :
         {edItemID, edItemDesc, edPriceAlias, edBarcodeNo, edWeight, edHeight, edWidth, edLength}) {
        e->clear();
    }
    memNotes->clear();
    for (QComboBox* c : {cbCategory, cbClass, cbGroup}) {
        // Both calls are needed. If no entry is current but the user has typed a text, the index
        // is already -1 and setting it again changes nothing, so the typed text has to be emptied
        // separately.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    // The rules are not for values the card sets itself.
    for (widgets::MoneyEdit* e : {ceUCost, ceUPrice, ceProfitMargin, ceKitCost, cePurTax,
                                  cePurDiscount, ceSlsTax, ceSlsDiscount}) {
        const QSignalBlocker quiet(e);
        e->setValue(db::Currency());
    }
    for (QCheckBox* c : {chkBOMContainer, chkReadable, chkDiscontinue, chkPerishable}) {
        c->setChecked(false);
    }
    // The one flag that starts ticked; it's hidden, so the user can't change it, and WriteCard
    // sets the same value for a new item.
    chkSerialized->setChecked(true);
    cbBarcodeType->setCurrentIndex(0);
    cbStkType->setCurrentIndex(0);
    // No unit is chosen, which Card passes on as an empty text. The box is enabled because the
    // unit of an item not yet saved is still open.
    cbUOM->setCurrentIndex(-1);
    cbUOM->setEnabled(true);
    // Bytes, flag and display are reset together. A flag left over from the item before would make
    // CardChanged report an edit on an untouched card.
    picture_.clear();
    pictureChanged_ = false;
    imgPhoto->clear();
    pcDetails->setCurrentWidget(tsGeneral);
}

// Shows the current record, or blanks, zeros and cleared boxes when the table is empty. Nothing is
// written to the table here.
void TfrmItemMtn::LoadCard() {
    const db::DataSet& t = Table();
    const bool empty = t.isEmpty();
    // This helper and the next one test for the empty table before reading, so the lines below can
    // name their fields without a check of their own.
    const auto str = [&t, empty](const char* field) {
        return empty ? QString() : t.asString(S(field));
    };
    const auto flag = [&t, empty](const char* field) { return !empty && t.asBool(S(field)); };
    edItemID->setText(str("ItemID"));
    edItemDesc->setText(str("ItemDesc"));
    chkBOMContainer->setChecked(flag("BOMContainer"));
    // A stored price is shown as stored: the rules run on the user's
    // edits only, never while a record is loaded.
    const std::pair<widgets::MoneyEdit*, const char*> amounts[] = {
        {ceUCost, "UCost"},     {ceUPrice, "UPrice"},           {ceProfitMargin, "ProfitMargin"},
        {ceKitCost, "KitCost"}, {cePurTax, "PurTax"},           {cePurDiscount, "PurDiscount"},
        {ceSlsTax, "SlsTax"},   {ceSlsDiscount, "SlsDiscount"},
    };
    for (const auto& [e, field] : amounts) {
        // Needed because of the order of the list above: the margin is set after the price, and
        // its signal would run the margin rule and put a computed price over the stored one. The
        // block lasts for one pass of the loop.
        const QSignalBlocker quiet(e);
        e->setValue(currencyOf(t, field));
    }
    edPriceAlias->setText(str("PriceAlias"));
    // The search is for the whole text and ignores case. A unit missing from the list gives -1,
    // and the box then shows no unit.
    cbUOM->setCurrentIndex(cbUOM->findText(str("UOM"), Qt::MatchFixedString));
    // The base unit is fixed once the item is saved.
    cbUOM->setEnabled(empty);
    // The stored number is taken directly as the position in the list; an empty table shows the
    // first type.
    cbStkType->setCurrentIndex(empty ? 0 : int(t.asInt(S("StkType"))));
    // Set as text and not by index, so that a stored category, class or group shows even if it's
    // no longer in its pick list.
    cbCategory->setEditText(str("Category"));
    cbClass->setEditText(str("Class"));
    cbGroup->setEditText(str("ProductGroup"));
    edBarcodeNo->setText(str("BarcodeNo"));
    cbBarcodeType->setCurrentIndex(empty ? 0 : int(t.asInt(S("BarcodeType"))));
    chkReadable->setChecked(flag("ReadableBarcodeNo"));
    chkSerialized->setChecked(flag("Serialized"));
    chkDiscontinue->setChecked(flag("Discontinue"));
    chkPerishable->setChecked(flag("Perishable"));
    memNotes->setPlainText(str("Notes"));
    edWeight->setText(str("Weight"));
    edHeight->setText(str("Height"));
    edWidth->setText(str("Width"));
    edLength->setText(str("Length"));
    // The picture of the item shown, read for it alone.
    picture_ = empty ? QByteArray() : ReadItemPicture(dm().InvDatabase, str("ItemID"));
    // What was just read is the stored state, so it counts as unchanged until the user picks or
    // clears a photo.
    pictureChanged_ = false;
    imgPhoto->SetPicture(picture_);
}

// Gathers the whole card, hidden controls included, into one value without touching the table.
// CheckCard and WriteCard both start from it, so what is checked and what is saved are read in the
// same way.
TItemCard TfrmItemMtn::Card() const {
    TItemCard c;
    c.ItemID = edItemID->text();
    c.ItemDesc = edItemDesc->text();
    c.BOMContainer = chkBOMContainer->isChecked();
    c.UCost = ceUCost->value();
    c.UPrice = ceUPrice->value();
    c.ProfitMargin = ceProfitMargin->value();
    c.KitCost = ceKitCost->value();
    c.PriceAlias = edPriceAlias->text();
    // Without a current entry the unit is passed on as an empty text.
    c.UOM = cbUOM->currentIndex() >= 0 ? cbUOM->currentText() : QString();
    c.PurDiscount = cePurDiscount->value();
    c.PurTax = cePurTax->value();
    c.SlsDiscount = ceSlsDiscount->value();
    c.SlsTax = ceSlsTax->value();
    // A combo box without a current entry reports -1. The stored number must not be negative, so
    // that case becomes 0, the first type; the barcode type below is treated the same way.
    c.StkType = std::max(0, cbStkType->currentIndex());
    c.Category = text(cbCategory);
    c.Class = text(cbClass);
    c.ProductGroup = text(cbGroup);
    c.BarcodeType = std::max(0, cbBarcodeType->currentIndex());
    c.BarcodeNo = edBarcodeNo->text();
    c.ReadableBarcodeNo = chkReadable->isChecked();
    c.Serialized = chkSerialized->isChecked();
    c.Discontinue = chkDiscontinue->isChecked();
    c.Perishable = chkPerishable->isChecked();
    c.Notes = memNotes->toPlainText();
    c.Weight = edWeight->text();
    c.Height = edHeight->text();
    c.Width = edWidth->text();
    c.Length = edLength->text();
    // Bytes and flag belong together: empty bytes with the flag set mean that the photo was
    // removed, while the flag unset means that the user didn't touch it.
    c.Picture = picture_;
    c.PictureChanged = pictureChanged_;
    return c;
}

// Tells the user about the first thing found wrong and takes them to the field. Returns true only
// if the check passed, in which case nothing on the screen changes.
bool TfrmItemMtn::CheckCard() {
    const TItemCheck check = CheckItemCard(Card());
    if (check.Passed()) {
        return true;
    }
    ShowInfoMessage(check.Message);
    // The focus is set after the message has been closed. Item ID and description lie above the
    // tabs and can take it at once; for the other fields their tab has to be brought to the front
    // first, since a control on a hidden page isn't visible.
    switch (check.Field) {
        case TItemField::ItemID:
            edItemID->setFocus();
            break;
        case TItemField::ItemDesc:
            edItemDesc->setFocus();
            break;
        case TItemField::UOM:
            pcDetails->setCurrentWidget(tsGeneral);
            cbUOM->setFocus();
            // Opens the list at once, so that a unit can be picked without another click.
            cbUOM->showPopup();
            break;
        case TItemField::BarcodeNo:
            pcDetails->setCurrentWidget(tsProduct);
            edBarcodeNo->setFocus();
            // With the whole number selected, the next key typed replaces it.
            edBarcodeNo->selectAll();
            break;
        case TItemField::PurDiscount:
        case TItemField::SlsDiscount:
            pcDetails->setCurrentWidget(tsGeneral);
            (check.Field == TItemField::PurDiscount ? cePurDiscount : ceSlsDiscount)->setFocus();
            break;
        case TItemField::None:
            break;
    }
    return false;
}

// Saves the card through SaveItem, for a new item as well as for an existing one. The card is read
// anew from the controls, so CheckCard must have passed on the same state before.
void TfrmItemMtn::WriteCard(const TMaintenanceWork& work, bool New) {
    TItemCard card = Card();
    // Neither field has a visible control, so a new item gets fixed starting values here, whatever
    // the hidden controls still hold from a record shown earlier. An existing item keeps the
    // values LoadCard read.
    if (New) {
        card.Serialized = true;
        card.KitCost = db::Currency();
    }
    SaveItem(work, Table(), card, New);
    // Reached only if SaveItem returned. If it throws, the flag stays set and the chosen photo
    // still counts as an unsaved change.
    pictureChanged_ = false;
}

// The photo is kept in a member and has its own flag, so it's added to what the base class finds.
// It counts only while the details are shown.
bool TfrmItemMtn::CardChanged() const {
    return TMaintenanceForm::CardChanged() || (DetailsShown() && pictureChanged_);
}

void TfrmItemMtn::DeleteRow(const TMaintenanceWork& work) {
    DeleteItem(work, Table());
}

// With the last item gone there is no saved record whose unit must stay fixed, so the box LoadCard
// disabled is opened again. While items remain, its state is left alone.
void TfrmItemMtn::AfterDelete() {
    if (Table().isEmpty()) {
        cbUOM->setEnabled(true);
    }
}

// ------------------------------------------------------------ handlers

void TfrmItemMtn::ceProfitMarginChange() {
    // Reached from the cost edit as well as from the margin edit. ClearCard and LoadCard don't get
    // here with the values they set, because they block the signals of the edits.
    ApplyPriceFromMargin(ceUCost, ceProfitMargin, ceUPrice);
}

void TfrmItemMtn::ceUPriceChange() {
    // Gets the same three edits in the same order as the other rule, but starts from the price the
    // user typed.
    ApplyMarginFromPrice(ceUCost, ceProfitMargin, ceUPrice);
}

// The chosen bytes go into a local first, so that a cancelled choice leaves the current photo and
// its flag as they were. The new photo is only shown here; it's stored when the card is saved.
void TfrmItemMtn::imgPhotoDblClick() {
    QByteArray bytes;
    if (ChooseItemPicture(this, ChoosePictureFile, &bytes)) {
        picture_ = bytes;
        pictureChanged_ = true;
        imgPhoto->SetPicture(picture_);
    }
}

// Removes the photo from the card only. The flag tells the save that the empty bytes are a
// decision of the user and not merely an item without a photo.
void TfrmItemMtn::ClearPhoto1Click() {
    picture_.clear();
    pictureChanged_ = true;
    imgPhoto->clear();
}

// Gathers the four criteria and lets ItemSearchSql turn them into a statement and the list of
// values that goes with it. The pick list texts are trimmed; the item ID is passed on exactly as
// typed.
std::pair<QString, QVariantList> TfrmItemMtn::SearchStatement() const {
    TItemSearch search;
    search.Category = text(cbSearchCategory);
    search.Class = text(cbSearchClass);
    search.ProductGroup = text(cbSearchGroup);
    search.ItemID = edSearchItemID->text();
    return ItemSearchSql(search);
}

// The names must be spelled as in ListColumns, where all three fields appear.
QStringList TfrmItemMtn::SearchMoneyFields() const {
    return {S("UPrice"), S("UCost"), S("OpenCost")};
}
