/*
 * Runs the eight trade documents with one form, whose labels, columns, tables and money footer
 * follow the record of its kind. Building makes the widgets first and binds tables only when an
 * AppContext exists; ActivateModule then opens the tables and sets the filters. NewDocument fills
 * the details page over the line buffer, while tbEditClick fills it from the stored header and its
 * lines, and RecordMode() tells the handlers which of the two is going on. Amounts typed in the
 * footer go to footer_, which answers through showFooter. saveDocument hands the form to the
 * actions object, for which CollectHeader and TakeBufferLines gather the document and FocusRefusal
 * leads the user to a refused field.
 */
#include "trade/trade_document_form.h"

#include "app/icon_table.h"
#include "app/lookup_binding.h"
#include "app/lookup_form.h"
#include "app/module_host.h"
#include "app/module_registry.h"
#include "app/module_switcher.h"
#include "app/quantity_columns.h"
#include "data/app_context.h"
#include "data/document_numbering.h"
#include "data/exceptions.h"
#include "data/footer.h"
#include "data/messages.h"
#include "data/pick_lists.h"
#include "data/query_texts.h"
#include "data/reg_settings.h"
#include "data/tdm.h"
#include "data/users.h"
#include "master/master_widgets.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/anchors.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/money_edit.h"
#include "platform/widgets/wait_cursor.h"
#include "stock/document_frame_parts.h"
#include "stock/item_search_tabs.h"
#include "stock/unit_choice_model.h"
#include "trade/engine/trade_contact.h"
#include "trade/engine/trade_line_grid.h"
#include "trade/trade_document_actions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

using db::Currency;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Decodes UTF-8 in spite of its name. Null gives an empty string, so an optional text of the kind
// table can be passed without a test.
QString L1(const char* text) {
    return text == nullptr ? QString() : QString::fromUtf8(text);
}

// Labels whose letters the kind table gives but which would answer to a
// letter of the main menu (D, V, P ...) or of the document toolbar (&New,
// &Offset, &Save): each gets a letter of its own.
QString ownLetter(const char* text) {
    static const std::pair<const char*, const char*> mended[] = {
        {"Order &No. :", "Ord&er No. :"},
        {"Order &No :", "Ord&er No :"},
        {"Quotation &No :", "&Quotation No :"},
        {"Your Ref &No :", "Yo&ur Ref No :"},
        {"Ref N&o :", "Ref No :"},
        {"Our Ref N&o :", "Our Ref No :"},
        {"Our Ref N&o. :", "Our Ref No. :"},
    };
    // The whole text must match, so a label that differs by one blank or dot keeps the letter of
    // the kind table. A match either moves the letter ("Order &No :" becomes "Ord&er No :") or
    // drops it ("Ref N&o :" becomes "Ref No :"). A null label equals no entry and ends as an empty
    // string.
    for (const auto& [from, to] : mended) {
        if (qstrcmp(text, from) == 0) {
            return S(to);
        }
    }
    return L1(text);
}

// The document's number box cannot take the focus, so its label has no
// letter to offer.
QString withoutLetter(const char* text) {
    QString t = L1(text);
    t.remove(QLatin1Char('&'));
    return t;
}

// The name is what the width and lock lists of bindLines compare with c.id(): ProductID for the
// column of field ItemID. A column without a name, such as Qty, is found there by its field.
grid::GridColumn column(const char* field, const char* caption, grid::EditorKind editor, int band,
                        int row, const char* name = "") {
    grid::GridColumn c;
    c.field = S(field);
    c.caption = S(caption);
    c.name = S(name);
    c.editor = editor;
    c.band = band;
    c.row = row;
    return c;
}

// Compares whole names: "Discount$" is an amount and belongs here, "Discount" is a percentage and
// belongs to isPercentField.
bool isMoneyField(const QString& field) {
    for (const char* f : {"GrossTotal", "NetTotal", "Discount$", "ShpCost"}) {
        if (field == QLatin1String(f)) {
            return true;
        }
    }
    return false;
}

bool isPercentField(const QString& field) {
    for (const char* f : {"Discount", "Tax1%", "Tax2%"}) {
        if (field == QLatin1String(f)) {
            return true;
        }
    }
    return false;
}

// The list grid's columns: the first header row, the second, and the
// columns the field chooser offers; every money column in its format.
std::vector<grid::GridColumn> listColumns(const TradeDocumentKindInfo& kind) {
    std::vector<grid::GridColumn> columns;
    const auto add = [&columns](std::span<const TradeListColumn> list, int row, bool visible) {
        for (const TradeListColumn& l : list) {
            grid::GridColumn c;
            c.field = L1(l.field);
            // An entry without a caption shows its field name, so the field has to be set first.
            c.caption = l.caption != nullptr ? L1(l.caption) : c.field;
            c.row = row;
            c.visible = visible;
            c.readOnly = true;
            c.editor = grid::EditorKind::None;
            if (isMoneyField(c.field)) {
                c.displayFormat = DisplayFormats().CurrencyDisplayFormat;
            } else if (isPercentField(c.field)) {
                c.displayFormat = PercentFormat;
            }
            columns.push_back(c);
        }
    };
    add(kind.listFirstRow, 0, true);
    add(kind.listSecondRow, 1, true);
    add(kind.listHidden, 0, false);
    return columns;
}

const QString kCustomer = QStringLiteral("Customer");
const QString kVendor = QStringLiteral("Vendor");

}  // namespace

namespace {

TDocumentFrameSpec frameSpec(const TradeDocumentKindInfo& kind) {
    TDocumentFrameSpec f;
    // Drops the first four letters of the class name and puts "frm" in their place: "TfrmInvoice"
    // gives "frmInvoice".
    f.FormName = S("frm") + L1(kind.className).mid(4);
    f.WindowCaption = L1(kind.caption);
    f.PanelName = ModuleInfo(kind.module).PanelName();
    f.ListGridName = L1(kind.listGrid);
    f.LinesGridName = L1(kind.lineGrid);
    f.ListMultiSelect = true;
    f.SaveHint = S("Save|Save current document");
    f.ListHint = S("List|List all documents");
    f.OffsetPage = true;
    f.OffsetAfterNew = true;
    return f;
}

}  // namespace

TfrmTradeDocument::TfrmTradeDocument(TModuleSwitcher& switcher, TradeDocumentKind kind)
    : TDocumentFrame(switcher, frameSpec(TradeKind(kind))), kind_(TradeKind(kind)) {
    // The details page must stand before footer_ is connected, because showFooter writes to its
    // edits. Table binding and the offset page wait for an AppContext; without one the form is
    // only its widgets, which is why issueMode and ApplyPanelBackground test for the context
    // again.
    pmenuPrevious->setObjectName(S("pmenuUp"));
    pmenuNext->setObjectName(S("pmenuDown"));
    buildDetailsPage();
    resize(860, 600);

    connect(&footer_, &TradeFooter::changed, this, &TfrmTradeDocument::showFooter);

    if (AppContext::current() != nullptr) {
        bindTables();
        buildOffsetPage();
    }
    AnchorTotals();
    RefreshBackground();
}

TfrmTradeDocument::~TfrmTradeDocument() {
    // The members of this class go before the child widgets, which the base class destroys last.
    // The combo must therefore let go of contactModel_ while that model still exists, and footer_
    // must no longer reach showFooter.
    disconnect(&footer_, nullptr, this, nullptr);
    rxdblkContact->setLookup(nullptr, QString());
}

// ------------------------------------------------------------ building

void TfrmTradeDocument::buildDetailsPage() {
    pcMain = new QTabWidget(pgDefault);
    pcMain->setObjectName(S("pcMain"));
    tsMain = new QWidget(pcMain);
    tsMain->setObjectName(S("tsMain"));
    // The order of the build calls matters: buildOrderInfo hooks the pick list of cbStatus, which
    // buildHeader makes, and the tab order at the end needs ceDisc from buildFooter.
    buildHeader(tsMain);
    dxdbgDetail->setCellStyler([this](const grid::CellInfo& info, grid::CellStyle& style) {
        if (info.focused) {
            return;
        }
        // The grid hands over column ids, while LineCellPaint knows the amount by its field, so
        // "Extended" is turned into ExtPrice. The other renamed columns (ProductID,
        // ProductLocation and so on) need no such step: neither their ids nor their fields are on
        // the list of columns left white.
        const QString field = info.column == S("Extended") ? S("ExtPrice") : info.column;
        // Issue mode counts only for a new document. The lines of a saved one are all read-only
        // anyway, so there just "Extended" turns grey.
        if (LineCellPaint(field, info.selected, info.kind != grid::RowKind::Record,
                          issueMode() && RecordMode() == rmNew) == TradeCellPaint::GreyWhite) {
            style.background = QColor(128, 128, 128);
            style.foreground = Qt::white;
        }
    });
    buildFooter(tsMain);
    auto* mainColumn = new QVBoxLayout(tsMain);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);
    mainColumn->addWidget(pnlHeader);
    mainColumn->addWidget(dxdbgDetail, 1);
    mainColumn->addWidget(pnlFooter);
    pcMain->addTab(tsMain, S("Main"));

    buildOrderInfo();
    buildLineTabs();

    // Tab order of the Main tab: the header as it reads, the lines, the
    // footer.
    std::vector<QWidget*> order;
    if (cbType != nullptr) {
        order.push_back(cbType);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{rxdblkContact, dtpDate, cbStatus,
                                                      dxdbgDetail->view(), ceDisc}) {
        order.push_back(w);
    }
    // setTabOrder places the second widget right after the first, so the pairs must be linked from
    // front to back: 0 with 1, then 1 with 2.
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    DetailsLayout->addWidget(pcMain, 1);
}

void TfrmTradeDocument::buildHeader(QWidget* page) {
    pnlHeader = new widgets::FillPanel(page);
    pnlHeader->setObjectName(S("pnlHeader"));
    edNumber = NewEdit(pnlHeader, kind_.numberBox, 12);
    // The number is never typed: NewDocument and tbEditClick write it, and CollectHeader reads it
    // back from this text.
    edNumber->setReadOnly(true);
    edNumber->setEnabled(false);
    edNumber->setFocusPolicy(Qt::NoFocus);
    edNumber->setAlignment(Qt::AlignRight);
    lblNumber = NewLabel(pnlHeader, "lblNumber", withoutLetter(kind_.numberLabel));
    dtpDate = widgets::NewDateEdit(pnlHeader, S("dtpDate"));
    lblDate = NewLabel(pnlHeader, "lblDate", S("Dat&e :"), dtpDate);
    if (kind_.party == TradeParty::PerDocument) {
        cbType = new QComboBox(pnlHeader);
        cbType->setObjectName(S("cbType"));
        // The order of the entries is a rule: cbTypeChange and tbEditClick take index 0 for type C
        // and index 1 for type V. The index goes back to -1 before the signal is connected, so
        // building the box runs no handler.
        cbType->addItems({kCustomer, kVendor});
        cbType->setCurrentIndex(-1);
        lblType = NewLabel(pnlHeader, "lblType", S("T&ype :"), cbType);
        connect(cbType, &QComboBox::currentIndexChanged, this, &TfrmTradeDocument::cbTypeChange);
    }
    rxdblkContact = new widgets::LookupCombo(pnlHeader);
    rxdblkContact->setObjectName(S("rxdblkContact"));
    rxdblkContact->setMinimumWidth(140);
    rxdblkContact->setDropDownRows(8);
    lblContact = NewLabel(pnlHeader, "lblContact", L1(kind_.contactLabel), rxdblkContact);
    lblContactName = new QLabel(pnlHeader);
    lblContactName->setObjectName(L1(kind_.contactNameLabel));
    lblContactName->setMinimumWidth(220);
    lblDocVoided = NewVoidedLabel(pnlHeader);
    cbStatus = NewPickList(pnlHeader, "cbStatus", 20);
    rxlblStatus = NewLabel(pnlHeader, "rxlblStatus", S("Status :"), cbStatus);

    auto* grid = new QGridLayout(pnlHeader);
    grid->setContentsMargins(8, 8, 8, 4);
    // With the type box the contact takes columns 2 and 3, col ends at 4, the name spans 4 and 5,
    // and the number stands in 6 and 7. Without it col ends at 2 and the number stands in 4 and 5.
    // Column col + 1, under the name, takes the spare width.
    int col = 0;
    if (cbType != nullptr) {
        grid->addWidget(lblType, 0, col++);
        grid->addWidget(cbType, 0, col++);
    }
    grid->addWidget(lblContact, 0, col++);
    grid->addWidget(rxdblkContact, 0, col++);
    grid->addWidget(lblContactName, 0, col, 1, 2);
    grid->addWidget(lblNumber, 0, col + 2);
    grid->addWidget(edNumber, 0, col + 3);
    grid->addWidget(lblDate, 1, 0);
    grid->addWidget(dtpDate, 1, 1);
    grid->addWidget(rxlblStatus, 1, 2);
    grid->addWidget(cbStatus, 1, 3);
    grid->addWidget(lblDocVoided, 1, col + 2, 1, 2);
    grid->setColumnStretch(col + 1, 1);
    connect(rxdblkContact, &widgets::LookupCombo::keyChanged, this,
            &TfrmTradeDocument::rxdblkContactChange);
}

void TfrmTradeDocument::buildFooter(QWidget* page) {
    pnlFooter = new widgets::FillPanel(page);
    pnlFooter->setObjectName(S("pnlFooter"));
    auto* box = new QWidget(pnlFooter);
    box->setObjectName(S("pnlTotals"));
    totals_ = NewDocumentFooterEdits(box);
    // These members are second names for the edits in totals_, not copies of the edits. totals_
    // stays in use as a whole, for ShowTaxNames.
    lblGrossTotal = totals_.lblGrossTotal;
    ceGrossTotal = totals_.ceGrossTotal;
    lblDisc = totals_.lblDisc;
    ceDisc = totals_.ceDisc;
    lblDiscount = totals_.lblDiscount;
    ceDiscount = totals_.ceDiscount;
    chkTax1 = totals_.chkTax1;
    lblTax1 = totals_.lblTax1;
    ceTax1 = totals_.ceTax1;
    chkTax2 = totals_.chkTax2;
    lblTax2 = totals_.lblTax2;
    ceTax2 = totals_.ceTax2;
    lblShpCost = totals_.lblShpCost;
    ceShpCost = totals_.ceShpCost;
    lblNetTotal = totals_.lblNetTotal;
    ceNetTotal = totals_.ceNetTotal;
    auto* layout = new QVBoxLayout(pnlFooter);
    layout->setContentsMargins(8, 4, 8, 8);
    layout->addWidget(box);
    // The delivery order carries no money: its footer is kept, for the
    // line engine, but never shown.
    pnlFooter->setVisible(kind_.money);

    // Each edit passes its value to the footer model and does no arithmetic of its own; the
    // results come back through changed(). Gross and net get no connection here, since the model
    // and the line engine set them.
    connect(ceDisc, &widgets::MoneyEdit::valueChanged, this,
            [this](Currency value) { footer_.setDiscountPercent(value); });
    connect(ceDiscount, &widgets::MoneyEdit::valueChanged, this,
            [this](Currency value) { footer_.setDiscountAmount(value); });
    connect(ceTax1, &widgets::MoneyEdit::valueChanged, this,
            [this](Currency value) { footer_.setTax1(value); });
    connect(ceTax2, &widgets::MoneyEdit::valueChanged, this,
            [this](Currency value) { footer_.setTax2(value); });
    connect(ceShpCost, &widgets::MoneyEdit::valueChanged, this,
            [this](Currency value) { footer_.setShippingCost(value); });
    // Both boxes share one handler, which tells them apart by the pointer it is given.
    connect(chkTax1, &QCheckBox::toggled, this, [this] { chkTax1Click(chkTax1); });
    connect(chkTax2, &QCheckBox::toggled, this, [this] { chkTax1Click(chkTax2); });
}

void TfrmTradeDocument::buildOrderInfo() {
    pnlOrderInfo =
        NewTabPanel(pcMain, &tsOrderInfo, "tsOrderInfo", "pnlOrderInfo", S("Order Info"));
    QWidget* p = pnlOrderInfo;
    cbBillingAdd = NewPickList(p, "cbBillingAdd", 20);
    lblBillingAdd = NewLabel(p, "lblBillingAdd", S("Billing Address :"), cbBillingAdd);
    mmBillingAdd = new QPlainTextEdit(p);
    mmBillingAdd->setObjectName(S("mmBillingAdd"));
    mmBillingAdd->setTabChangesFocus(true);
    chkDelAdd = new QCheckBox(S("De&livery Address :"), p);
    chkDelAdd->setObjectName(S("chkDelAdd"));
    cbDelAdd = NewPickList(p, "cbDelAdd", 20);
    mmAddress = new QPlainTextEdit(p);
    mmAddress->setObjectName(S("mmAddress"));
    mmAddress->setTabChangesFocus(true);
    for (QPlainTextEdit* memo : {mmBillingAdd, mmAddress}) {
        // Room for five lines and 12 pixels more: a line spacing of 16 gives a height of 92.
        memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 5 + 12);
    }
    // A kind without an order box leaves edOrdNo null, so whoever uses it later has to test it
    // first, as the layout, EnableHeader, NewDocument, tbEditClick, CollectHeader and FocusRefusal
    // do.
    if (kind_.orderBox != nullptr) {
        edOrdNo = NewEdit(p, kind_.orderBox, 20);
        lblOrdNo = NewLabel(p, "lblOrdNo", ownLetter(kind_.orderLabel), edOrdNo);
    }
    edRefNo = NewEdit(p, "edRefNo", 20);
    lblRef = NewLabel(p, "lblRef", ownLetter(kind_.refLabel), edRefNo);
    cbTerms = NewPickList(p, "cbTerms", 30);
    rxlblTerms = NewLabel(p, "rxlblTerms", S("Pa&yment Terms :"), cbTerms);
    cbAttention = NewPickList(p, "cbAttention", 50);
    rxlblAttention = NewLabel(p, "rxlblAttention", S("Attention :"), cbAttention);
    cbTakenBy = NewPickList(p, "cbTakenBy", 50);
    rxlblTakenBy = NewLabel(p, "rxlblTakenBy", L1(kind_.takenByLabel), cbTakenBy);
    cbRemarks = NewPickList(p, "cbRemarks", 20);
    rxlblRemarks = NewLabel(p, "rxlblRemarks", S("Remarks :"), cbRemarks);
    cbShipment = NewPickList(p, "cbShipment", 20);
    rxlblShipment = NewLabel(p, "rxlblShipment", S("Ship V&ia :"), cbShipment);
    cbSlsPerson = NewPickList(p, "cbSlsPerson", 50);
    rxlblSlsPerson = NewLabel(p, "rxlblSlsPerson", S("S&ales Person :"), cbSlsPerson);
    cbInst = NewPickList(p, "cbInst", 20);
    rxlblInst = NewLabel(p, "rxlblInst", S("Del. Instru&ction :"), cbInst);

    // Left: the billing address, the order and reference numbers and who
    // is concerned; right: the delivery address and how it travels.
    auto* grid = new QGridLayout(p);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(10);
    int row = 0;
    grid->addWidget(lblBillingAdd, row, 0);
    grid->addWidget(cbBillingAdd, row, 1);
    grid->addWidget(chkDelAdd, row, 3);
    grid->addWidget(cbDelAdd, row, 4);
    ++row;
    grid->addWidget(mmBillingAdd, row, 0, 1, 2);
    grid->addWidget(mmAddress, row, 3, 1, 2);
    ++row;
    // The row is used even without an order box, because the reference number stands on its right
    // half.
    if (edOrdNo != nullptr) {
        grid->addWidget(lblOrdNo, row, 0);
        grid->addWidget(edOrdNo, row, 1);
    }
    grid->addWidget(lblRef, row, 3);
    grid->addWidget(edRefNo, row, 4);
    ++row;
    grid->addWidget(rxlblTerms, row, 0);
    grid->addWidget(cbTerms, row, 1);
    grid->addWidget(rxlblShipment, row, 3);
    grid->addWidget(cbShipment, row, 4);
    ++row;
    grid->addWidget(rxlblAttention, row, 0);
    grid->addWidget(cbAttention, row, 1);
    grid->addWidget(rxlblSlsPerson, row, 3);
    grid->addWidget(cbSlsPerson, row, 4);
    ++row;
    grid->addWidget(rxlblTakenBy, row, 0);
    grid->addWidget(cbTakenBy, row, 1);
    grid->addWidget(rxlblInst, row, 3);
    grid->addWidget(cbInst, row, 4);
    ++row;
    grid->addWidget(rxlblRemarks, row, 0);
    grid->addWidget(cbRemarks, row, 1);
    // The empty row below the last one takes the spare height and keeps the fields together at the
    // top. Column 2 is the gap between the halves; columns 1 and 4 share the spare width equally.
    grid->setRowStretch(row + 1, 1);
    grid->setColumnMinimumWidth(2, 16);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);

    // Tab order: down the left column, then down the right one.
    std::vector<QWidget*> order = {cbBillingAdd, mmBillingAdd};
    if (edOrdNo != nullptr) {
        order.push_back(edOrdNo);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{cbTerms, cbAttention, cbTakenBy, cbRemarks,
                                                      chkDelAdd, cbDelAdd, mmAddress, edRefNo,
                                                      cbShipment, cbSlsPerson, cbInst}) {
        order.push_back(w);
    }
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    // The pick lists behind the combo boxes, each with its link label.
    HookPickList(cbTerms, PickListGroup::PaymentTerm, rxlblTerms);
    HookPickList(cbShipment, PickListGroup::Shipment, rxlblShipment);
    HookPickList(cbAttention, PickListGroup::Attention, rxlblAttention);
    HookPickList(cbSlsPerson, PickListGroup::SalesPerson, rxlblSlsPerson);
    HookPickList(cbTakenBy, PickListGroup::TakenBy, rxlblTakenBy);
    // cbStatus stands in the header of the Main tab, and its list depends on the kind; the other
    // pick lists are the same for each kind.
    HookPickList(cbStatus, kind_.statusGroup, rxlblStatus);
    HookPickList(cbInst, PickListGroup::DeliveryInstructions, rxlblInst);
    HookPickList(cbRemarks, PickListGroup::Remarks, rxlblRemarks);

    // Runs on the user's click and also when NewDocument or tbEditClick changes the box.
    // DeliveryBoxClicked decides from the contact, the address types now in the list and the two
    // indexes kept by rxdblkContactChange. The list and the memo open only in a new document, so
    // showing a saved one with its box ticked leaves them locked.
    connect(chkDelAdd, &QCheckBox::toggled, this, [this](bool ticked) {
        const QVariant key = rxdblkContact->keyValue();
        TradeAddressLists lists;
        for (int i = 0; i < cbDelAdd->count(); ++i) {
            lists.Types << cbDelAdd->itemText(i);
        }
        lists.BillingAddIndex = BillingAddIndex;
        lists.DelAddIndex = DelAddIndex;
        const TradeDeliveryBox box =
            DeliveryBoxClicked(dm().InvDatabase, ContactType(),
                               key.isNull() ? QString() : key.toString(), lists, ticked);
        cbDelAdd->setEnabled(box.ListEnabled && RecordMode() == rmNew);
        {
            // Without the blocker the new selection would run cbDelAddChange, which looks the
            // address up by itself; the memo is to show the text in box.Memo, written below.
            const QSignalBlocker quiet(cbDelAdd);
            cbDelAdd->setCurrentIndex(box.Selection);
        }
        mmAddress->setReadOnly(!box.MemoEditable || RecordMode() != rmNew);
        mmAddress->setFocusPolicy(box.MemoEditable ? Qt::StrongFocus : Qt::NoFocus);
        mmAddress->setPlainText(box.Memo);
    });
    // editTextChanged comes on a choice, on typing and on setEditText alike, and each time the
    // memo is replaced. Code that has a memo text of its own must therefore write the list first
    // and the memo after it, as tbEditClick does.
    connect(cbDelAdd, &QComboBox::editTextChanged, this, [this] { cbDelAddChange(cbDelAdd); });
    connect(cbBillingAdd, &QComboBox::editTextChanged, this,
            [this] { cbDelAddChange(cbBillingAdd); });
}

void TfrmTradeDocument::bindTables() {
    BindModels(Detail(), listColumns(kind_));
    // The model works on the shared tblContact, so the type filter that ActivateModule or
    // cbTypeChange puts on that table decides which contacts this combo offers. ID is the key; ID
    // and Name are the columns shown.
    contactModel_ = std::make_unique<db::DataSetModel>(&dm().tblContact);
    BindLookup(*rxdblkContact, *contactModel_, S("ID"), {S("ID"), S("Name")});
    bindLines(false);
}

// The lines grid: three lines a record in four bands (the delivery order
// without the two of money). Over the buffer its item, description,
// location and unit are look-ups; over a saved document's lines they show
// the stored values and nothing is edited.
void TfrmTradeDocument::bindLines(bool buffer) {
    using grid::EditorKind;
    std::vector<grid::GridColumn> columns;
    const bool money = kind_.money;
    // The two numbers are the band and the row within it. Item, description and quantity share row
    // 0 of the first band, and the notes take the row below them.
    grid::GridColumn item = column("ItemID", "Item ID", EditorKind::Lookup, 0, 0, "ProductID");
    SetItemLookup(item, ItemModel.get());
    columns.push_back(item);
    grid::GridColumn desc =
        column("ItemDesc", "Description", EditorKind::Lookup, 0, 0, "ProductDesc");
    SetItemDescLookup(desc, ItemModel.get());
    columns.push_back(desc);
    columns.push_back(column("Qty", "Qty", EditorKind::Number, 0, 0));
    columns.push_back(column("Notes", "Notes", EditorKind::Memo, 0, 1));
    grid::GridColumn unit = column("UOM", "Unit", EditorKind::Lookup, 1, 0, "ProductUOM");
    SetUnitLookup(unit, UnitModel.get());
    columns.push_back(unit);
    grid::GridColumn loc = column("LocID", "Location", EditorKind::Lookup, 1, 1, "ProductLocation");
    SetLocationLookup(loc, LocationModel.get());
    columns.push_back(loc);
    columns.push_back(column("ExpDate", "Expiration Date", EditorKind::Date, 1, 2));
    // Without money, batch and serial number move into the second band.
    grid::GridColumn batch =
        column("Batch", "Batch", EditorKind::PickList, money ? 2 : 1, money ? 1 : 0);
    // batches_ is filled by ActivateModule. The first call, from the constructor, comes before
    // that, so ActivateModule also gives the list to the grid itself.
    batch.pickItems = batches_;
    batch.maxLength = 20;
    grid::GridColumn serial =
        column("SerialNo", "Serial No", EditorKind::Text, money ? 2 : 1, money ? 2 : 1);
    serial.maxLength = 20;
    if (money) {
        grid::GridColumn price = column("UPrice", "Unit Price", EditorKind::Money, 2, 0);
        price.displayFormat = DisplayFormats().Amount4DisplayFormat;
        columns.push_back(price);
    }
    columns.push_back(batch);
    columns.push_back(serial);
    if (money) {
        grid::GridColumn disc = column("Discount", "Discount %", EditorKind::Money, 3, 0);
        disc.displayFormat = DisplayFormats().AmountDisplayFormat;
        // Below 0 or above 100 is refused where it is typed, as in the footer.
        disc.check = DiscountCellCheck();
        columns.push_back(disc);
        grid::GridColumn tax = column("Tax", "Tax %", EditorKind::Money, 3, 1);
        tax.displayFormat = DisplayFormats().AmountDisplayFormat;
        columns.push_back(tax);
        grid::GridColumn ext = column("ExtPrice", "Extended", EditorKind::None, 3, 2, "Extended");
        // Money, as the footer and the stock documents' lines show it.
        ext.displayFormat = CurrencyFormat();
        ext.readOnly = true;
        columns.push_back(ext);
    }
    // Widths that leave each band room for the longest caption of its
    // three rows.
    for (grid::GridColumn& c : columns) {
        // Compared by id, so the item column is listed as ProductID and not as ItemID. Columns
        // that are not listed, such as Notes, SerialNo and Tax, keep the width they were made
        // with.
        static const std::pair<const char*, int> widths[] = {
            {"ProductID", 110}, {"ProductDesc", 220}, {"Qty", 70},   {"ProductUOM", 150},
            {"UPrice", 120},    {"Discount", 120},    {"Batch", 120}};
        for (const auto& [id, width] : widths) {
            if (c.id() == QLatin1String(id)) {
                c.width = width;
            }
        }
    }
    if (!buffer) {
        // A saved line shows what was stored with it (the description as
        // it was then), nothing looked up anew.
        for (grid::GridColumn& c : columns) {
            c.readOnly = true;
            c.editor = EditorKind::None;
            c.lookup = grid::LookupSource();
        }
    } else if (issueMode()) {
        // Issue mode: the item, its place, its unit and quantity come from
        // the lots taken.
        for (grid::GridColumn& c : columns) {
            // None of these five, nor the fields behind them, is on the editable list of
            // LineCellPaint, which paints them grey in issue mode. A column locked or freed here
            // needs the matching change there, or its colour will mislead the user.
            for (const char* locked :
                 {"ProductID", "ProductDesc", "ProductLocation", "ProductUOM", "Qty"}) {
                if (c.id() == QLatin1String(locked)) {
                    c.readOnly = true;
                    c.editor = EditorKind::None;
                }
            }
        }
    }
    std::vector<grid::GridBand> bands = {grid::GridBand(S("Item")),
                                         grid::GridBand(S("Unit and Location"))};
    if (money) {
        bands.push_back(grid::GridBand(S("Price")));
        bands.push_back(grid::GridBand(S("Amount")));
    }
    // The columns go in between the models, so that the grid measures them
    // once, on the rows it shows: the model first would have the grid make
    // and measure a column for every field first.
    ShowQuantities(columns);
    dxdbgDetail->setModel(nullptr);
    dxdbgDetail->setBands(bands);
    dxdbgDetail->setColumns(columns);
    // The two models are of different classes, so the cast gives both branches of the choice one
    // pointer type.
    dxdbgDetail->setModel(buffer ? static_cast<QAbstractItemModel*>(BufferModel.get())
                                 : DetailModel.get());
    const bool editable = buffer;
    dxdbgDetail->setEditable(editable);
    // A saved document is marked by whole rows, as no cell of it can be edited. Typing may add a
    // row only to a buffer outside issue mode; in issue mode lines come from the lots taken on the
    // offset page.
    dxdbgDetail->setRowSelect(!buffer);
    dxdbgDetail->setAllowAppend(buffer && !issueMode());
    SetLinesEntry(buffer, issueMode()
                              ? S("Double click on the grid to display and offset available "
                                  "inventory items")
                              : TypedLinesHint());
}

// ------------------------------------------------------------ state

bool TfrmTradeDocument::issueMode() const {
    // Asked of the settings on each call and not kept, whereas dm().OffsetMode holds the answer
    // from the last ActivateModule. Without an AppContext there are no settings to read, and the
    // answer is false.
    return AppContext::current() != nullptr && TradeOffsetMode(kind_, RegSettings());
}

db::DataSet& TfrmTradeDocument::Header() const {
    // The data set is found by its name: a headerTable of "Invoice" gives "tblInvoice" here and
    // "tblInvoiceDetail" in Detail(). Each kind therefore needs both data sets under names made
    // this way.
    db::DataSet* ds = dm().findDataSet(S("tbl") + L1(kind_.headerTable));
    Q_ASSERT(ds != nullptr);
    return *ds;
}

db::DataSet& TfrmTradeDocument::Detail() const {
    db::DataSet* ds = dm().findDataSet(S("tbl") + L1(kind_.headerTable) + S("Detail"));
    Q_ASSERT(ds != nullptr);
    return *ds;
}

qint64 TfrmTradeDocument::CurrentDocNo() const {
    db::DataSet& header = Header();
    // This is the row the list stands on, not the number in edNumber, which in a new document
    // belongs to a document not yet stored. 0 means that the list is empty.
    return header.isEmpty() ? 0 : header.asInt(S("DocNo"));
}

QString TfrmTradeDocument::ContactType() const {
    // -1 tells TradeContactType that no type is chosen, which is also what the kinds without a
    // type box pass.
    return TradeContactType(kind_, cbType != nullptr ? cbType->currentIndex() : -1);
}

void TfrmTradeDocument::RefreshBackground() {
    TDocumentFrame::RefreshBackground();
    ApplyPanelBackground();
}

void TfrmTradeDocument::ApplyPanelBackground() {
    if (AppContext::current() == nullptr) {
        return;
    }
    ApplyBackgroundFill(pnlHeader);
    // The footer of a kind without money is never shown, so it needs no fill.
    if (kind_.money) {
        ApplyBackgroundFill(pnlFooter);
    }
    ApplyBackgroundFill(pnlOrderInfo);
    ApplyBackgroundFill(tsReference->pnlDocHeader);
    ApplyBackgroundFill(tsSearch->pnlSearch);
}

void TfrmTradeDocument::AnchorTotals() {
    for (QWidget* w : {static_cast<QWidget*>(ceGrossTotal), static_cast<QWidget*>(ceShpCost),
                       static_cast<QWidget*>(ceNetTotal)}) {
        // The minimum is only ever raised: 80 with a size hint of 110 becomes 110, and 120 stays
        // 120. The layout can then not squeeze an amount below the width its edit asks for.
        w->setMinimumWidth(std::max(w->minimumWidth(), w->sizeHint().width()));
    }
}

// ------------------------------------------------------------ footer

Currency TfrmTradeDocument::grossTotal() const {
    // The line engine's reads and writes go to the model and not to the edits, so they do not
    // depend on what is being shown. What it writes reaches the edits through showFooter.
    return footer_.grossTotal();
}
void TfrmTradeDocument::setGrossTotal(Currency value) {
    footer_.setGrossTotal(value);
}
Currency TfrmTradeDocument::discount() const {
    return footer_.discount();
}
Currency TfrmTradeDocument::tax1() const {
    return footer_.tax1();
}
Currency TfrmTradeDocument::tax2() const {
    return footer_.tax2();
}
Currency TfrmTradeDocument::shippingCost() const {
    return footer_.shippingCost();
}
Currency TfrmTradeDocument::netTotal() const {
    return footer_.netTotal();
}
void TfrmTradeDocument::setNetTotal(Currency value) {
    footer_.setNetTotal(value);
}
Currency TfrmTradeDocument::discountPercent() const {
    return footer_.discountPercent();
}
void TfrmTradeDocument::ceDiscChange() {
    footer_.ceDiscChange();
}

// The edits show the model's values as they are; writing them runs no rule
// a second time.
void TfrmTradeDocument::showFooter() {
    const TradeFooter::Values& v = footer_.values();
    const std::pair<widgets::MoneyEdit*, Currency> shown[] = {
        {ceGrossTotal, v.gross}, {ceDisc, v.discPercent}, {ceDiscount, v.discount},
        {ceTax1, v.tax1},        {ceTax2, v.tax2},        {ceShpCost, v.shipping},
        {ceNetTotal, v.net}};
    for (const auto& [edit, value] : shown) {
        // The blocker matters most for ceDiscount: its signal would derive the percentage again
        // from the rounded amount, so the value the user typed could shift. It ends with each turn
        // of the loop, and the edit reacts to typing again.
        const QSignalBlocker quiet(edit);
        edit->setValue(value);
    }
    for (const auto& [box, ticked] :
         {std::pair{chkTax1, v.applyTax1}, std::pair{chkTax2, v.applyTax2}}) {
        // An unblocked tick would call chkTax1Click and thereby take the company's present rate. A
        // document stored with 7 percent would then show 8 if the company had moved to 8 since.
        const QSignalBlocker quiet(box);
        box->setChecked(ticked);
    }
    ceTax1->setLocked(!footer_.taxRateEditable(1));
    ceTax2->setLocked(!footer_.taxRateEditable(2));
}

void TfrmTradeDocument::chkTax1Click(QCheckBox* box) {
    // 0 stands for a box that is neither of the two; the model then changes no rate and only works
    // the net out again.
    footer_.setTaxApplied(box == chkTax1 ? 1 : box == chkTax2 ? 2 : 0, box->isChecked());
}

// ------------------------------------------------------------ contact

void TfrmTradeDocument::rxdblkContactChange() {
    // ContactChanged works out everything that hangs on the contact, and the rest of this method
    // writes its answer to the form. It also runs when tbEditClick sets the key of a saved
    // document, so whatever it fills in there has to be overwritten with the stored values
    // afterwards.
    Tdm& d = dm();
    TradeContactInput input;
    input.Kind = &kind_;
    input.TypeIndex = cbType != nullptr ? cbType->currentIndex() : -1;
    const QVariant key = rxdblkContact->keyValue();
    input.ContactID = key.isNull() ? QString() : key.toString();
    // Without a key there is no contact row to read, so input.Contact stays as it was made and
    // only the kind, the type and the delivery box count.
    if (!key.isNull()) {
        input.Contact =
            ContactDefaultsOf([this](const QString& field) { return rxdblkContact->value(field); });
    }
    input.DeliveryTicked = chkDelAdd->isChecked();
    const TradeContactChange change = ContactChanged(d.InvDatabase, input);
    lblContactName->setText(change.Name);
    lblContactName->setVisible(change.ShowName);
    if (change.DiscPercent) {
        // Through the edit, so the percentage's rule moves amount and net.
        ceDisc->setValue(*change.DiscPercent);
    }
    cbTerms->setEditText(change.Terms);
    cbSlsPerson->setEditText(change.SalesPerson);
    cbAttention->setEditText(change.Attention);
    cbShipment->setEditText(change.Shipment);
    // The line engine needs the contact's price terms before the next line is priced.
    ApplyPriceContext(d.lineEngine, change.Price);
    // Kept for the handler of chkDelAdd, which passes them on when the box is clicked later,
    // together with the types then in the list.
    BillingAddIndex = change.Lists.BillingAddIndex;
    DelAddIndex = change.Lists.DelAddIndex;
    for (QComboBox* list : {cbDelAdd, cbBillingAdd}) {
        // Emptying and refilling change the edit text, and each change would otherwise run
        // cbDelAddChange and look an address up for a passing value.
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems(change.Lists.Types);
    }
    {
        const QSignalBlocker quiet(cbDelAdd);
        // Set after the filling, because adding entries to an empty combo can make the first of
        // them current. A selection of -1 means no address type, and then the text is emptied too.
        cbDelAdd->setCurrentIndex(change.DeliverySelection);
        if (change.DeliverySelection < 0) {
            cbDelAdd->setEditText(QString());
        }
    }
    {
        const QSignalBlocker quiet(cbBillingAdd);
        cbBillingAdd->setCurrentIndex(change.BillingSelection);
        if (change.BillingSelection < 0) {
            cbBillingAdd->setEditText(QString());
        }
    }
    // The memos come from the same answer as the selections, which were made quietly above and so
    // have not filled them.
    mmAddress->setPlainText(change.DeliveryMemo);
    mmBillingAdd->setPlainText(change.BillingMemo);
    // A saved document shows the discount it was saved with.
    if (!change.DiscountRefusal.isEmpty() && RecordMode() == rmNew) {
        ShowInfoMessage(change.DiscountRefusal);
    }
}

void TfrmTradeDocument::cbDelAddChange(QComboBox* list) {
    // Serves both address lists, in spite of its name. The text of the list that sent the change,
    // chosen or typed, is the address type to look up, and the memo belonging to that list loses
    // whatever stood in it.
    const QVariant key = rxdblkContact->keyValue();
    const QString text =
        AddressMemoText(dm().InvDatabase, ContactType(), key.isNull() ? QString() : key.toString(),
                        list->currentText());
    (list == cbBillingAdd ? mmBillingAdd : mmAddress)->setPlainText(text);
}

void TfrmTradeDocument::cbTypeChange() {
    if (cbType == nullptr) {
        return;
    }
    Tdm& d = dm();
    // Index 0 filters by C and any other index by V. The filter keeps its own copy of the letter,
    // because it goes on working after this method has ended.
    const QString type = cbType->currentIndex() == 0 ? S("C") : S("V");
    d.tblContact.setFilter(
        [type](const db::RowRef& row) { return row.value(QStringLiteral("Type")) == type; });
    d.tblContact.setFiltered(true);
    rxdblkContact->clearKey();
    lblContactName->clear();
    // The indexes belong to the lists of the contact just dropped, so they must go with it, or a
    // click on chkDelAdd would pass them on for a list that is now empty.
    BillingAddIndex = -1;
    DelAddIndex = -1;
    for (QComboBox* list : {cbDelAdd, cbBillingAdd}) {
        list->setCurrentIndex(-1);
        list->clear();
        list->setEditText(QString());
    }
    // Cleared after the lists, whose changes run cbDelAddChange and can write to the memos.
    mmAddress->clear();
    mmBillingAdd->clear();
    d.PriceLevel = 0;
    d.PriceContactType.clear();
    d.PriceContactID.clear();
}

// ------------------------------------------------------------ module protocol

void TfrmTradeDocument::ActivateModule() {
    IMainWindow& main = MainWindow();
    const QString caption = L1(kind_.caption);
    main.BindGrid(dxdbgList, L1(kind_.layoutKey));
    main.SetGridReportTitle(caption);
    main.SetHeaderCaption(caption);
    main.SetHeaderImage(kind_.image);
    main.EnableGridMenus(true, true);
    Tdm& d = dm();
    // The tables have to be open before Header() is asked whether it holds a document, here and in
    // UpdateButtons at the end.
    d.OpenModuleTables(kind_.module);
    main.EnableQuickReport(!Header().isEmpty());
    d.PriceLevel = 0;
    d.OffsetMode = TradeOffsetMode(kind_, RegSettings());
    ApplyItemDisplayFilter(d.tblItem);
    nbMain->setCurrentWidget(pgDisplay);
    nbOffset->setCurrentIndex(0);
    pcMain->setCurrentIndex(0);
    enterLineTabs();
    batches_ = BatchPickItems();
    // The member serves the next bindLines; this call serves the columns the grid already has.
    dxdbgDetail->setColumnPickItems(S("Batch"), batches_);
    // A kind with one fixed party sets its contact filter here, once for the whole visit. With a
    // type box the filter follows the box, in cbTypeChange.
    if (kind_.party != TradeParty::PerDocument) {
        const QString type = TradeContactType(kind_);
        d.tblContact.setFilter(
            [type](const db::RowRef& row) { return row.value(QStringLiteral("Type")) == type; });
        d.tblContact.setFiltered(true);
    }
    UpdateButtons();
}

void TfrmTradeDocument::DeactivateModule() {
    IMainWindow& main = MainWindow();
    // Undoes what ActivateModule set up: the right granted to the user ends, the list grid is let
    // go and the offset page is closed. tblItem and tblContact are reached through dm() and not
    // owned by the form, so a filter left on them would outlast the visit.
    CurrentUser().EndGrant(L1(kind_.right));
    main.EnableQuickReport(false);
    main.EnableGridMenus(false, false);
    main.UnbindGrid();
    main.SetStatusText(QString());
    offsetClose();
    Tdm& d = dm();
    d.tblItem.clearFilter();
    d.tblContact.clearFilter();
}

void TfrmTradeDocument::PrepareReport() {
    const widgets::WaitCursor wait;
    const QString headerSql = querytext::tradeDocumentHeader(L1(kind_.headerTable));
    // The report of this kind is recognised by its header query: the entry whose text equals the
    // one made for headerTable is used, and the rest are passed over. If no entry matches, nothing
    // is prepared.
    for (const querytext::DocumentReportQuery& q : querytext::documentReportQueries()) {
        if (q.headerSql != headerSql) {
            continue;
        }
        db::DataSet* header = dm().dmReport.find(q.header);
        if (header == nullptr) {
            return;
        }
        // Closed first, then given its text and its parameter, and only then opened, so that it
        // reads the document the list stands on.
        header->close();
        // The number is bound, never spliced into the text.
        header->setSql(querytext::withCondition(
            headerSql, db::quoteIdentifier(L1(kind_.headerTable)) + S(".DocNo = ?")));
        header->setParameters({CurrentDocNo()});
        header->open();
        if (db::DataSet* detail = dm().dmReport.find(q.detail)) {
            // A detail set still open holds rows read before the header changed, so it is read
            // again.
            if (detail->isOpen()) {
                detail->requery();
            } else {
                detail->open();
            }
        }
        return;
    }
}

// ------------------------------------------------------------ methods

void TfrmTradeDocument::UpdateButtons() {
    IMainWindow& main = MainWindow();
    const bool any = !Header().isEmpty();
    // Void and erase need the engine's routines.
    const bool engine = TradeDocumentActions() != nullptr;
    // The states for the list are set first; further down the details page narrows them. Moving
    // and editing need at least one stored document.
    for (QAction* a : {tbEdit, tbUp, tbDown, tbUp1, tbDown1}) {
        a->setEnabled(any);
    }
    tbDelete->setEnabled(any && engine);
    tbDelete1->setEnabled(any && engine);
    for (QAction* a : {tbNew, tbNew1, tbCloseFile}) {
        a->setEnabled(true);
    }
    // On the list the work ends here: the grid menus belong to the list grid, and Save and Offset
    // are left as they are.
    if (!DetailsShown()) {
        main.EnableGridMenus(true, true);
        return;
    }
    main.CloseFieldChooser();
    main.EnableGridMenus(false, false);
    const bool isNew = RecordMode() == rmNew;
    // A new document is not stored yet, so there is nothing to void or erase, whatever the list
    // behind it holds.
    if (isNew) {
        tbDelete->setEnabled(false);
        tbDelete1->setEnabled(false);
    }
    tbSaveClose->setEnabled(isNew && engine);
    tbSaveNew->setEnabled(isNew && engine);
    tbOffset->setEnabled(isNew && pgOffset != nullptr);
}

void TfrmTradeDocument::EnableHeader(bool Enabled) {
    std::vector<QWidget*> editors = {
        chkTax1,    chkTax2,    rxdblkContact, dtpDate,     ceDisc,       edRefNo,
        cbStatus,   cbShipment, cbTerms,       cbSlsPerson, cbDelAdd,     cbBillingAdd,
        cbTakenBy,  cbInst,     cbAttention,   cbRemarks,   ceGrossTotal, ceDiscount,
        ceNetTotal, ceTax1,     ceTax2,        ceShpCost,   chkDelAdd};
    if (edOrdNo != nullptr) {
        editors.push_back(edOrdNo);
    }
    if (cbType != nullptr) {
        editors.push_back(cbType);
    }
    for (QWidget* w : editors) {
        w->setEnabled(Enabled);
    }
    if (Enabled) {
        // The loop has just opened the list along with the rest; this closes it again unless the
        // delivery box is ticked. The memo follows the same rule through its read-only state,
        // which still lets its text be read and copied.
        cbDelAdd->setEnabled(chkDelAdd->isChecked());
    }
    mmAddress->setReadOnly(!Enabled || !chkDelAdd->isChecked());
    mmBillingAdd->setReadOnly(!Enabled);
    db::DataSet& header = Header();
    // Header() stands on a row of the list even while a new document is typed, and that row may be
    // voided. The label therefore also needs the header to be locked, which is the case only for a
    // saved document. The test for an empty table comes before the field is read.
    lblDocVoided->setVisible(!Enabled && !header.isEmpty() && header.asBool(S("Voided")));
}

void TfrmTradeDocument::EnableLookupLabels(bool Enabled) {
    for (QLabel* label : {rxlblStatus, rxlblTerms, rxlblAttention, rxlblShipment, rxlblTakenBy,
                          rxlblSlsPerson, rxlblRemarks, rxlblInst}) {
        label->setEnabled(Enabled);
        label->setToolTip(Enabled ? S("Click here to display selections") : QString());
    }
}

// ------------------------------------------------------------ handlers

void TfrmTradeDocument::NewDocument() {
    // The mode comes first, because UpdateButtons, the cell colours and the handler of chkDelAdd
    // all go by it.
    SetRecordMode(rmNew);
    IMainWindow& main = MainWindow();
    main.EnableQuickReport(false);
    EnableLookupLabels(true);
    UpdateButtons();
    pcMain->setCurrentWidget(tsMain);
    showLineTabs(true);
    nbMain->setCurrentWidget(pgDetails);
    // Asked a second time because UpdateButtons goes by DetailsShown(), and the details page has
    // only now come to the front; this call sets Save and Offset.
    UpdateButtons();
    EnableHeader(true);

    Tdm& d = dm();
    {
        // Shown, not reserved: the save takes the counter again.
        const qint64 number = NewDocumentCounter(
            d.InvDatabase,
            DocumentNumberingKind{kind_.counterColumn, kind_.headerTable, kind_.kindNoun});
        // Read again so that the tax names, rates and ticks used below are those now in the file,
        // not the ones from when the table was opened.
        d.tblCompany.requery();
        edNumber->setText(QString::number(number));
    }

    // Numbering and engine start over before the grid is bound to the buffer, so nothing of the
    // document typed before is carried into this one.
    d.NextLineNo = 1;
    d.lineEngine.clear();
    bindLines(true);
    const bool issue = issueMode();
    main.SetStatusText(issue ? S("OFFSET") : QString());
    offsetNewDocument();

    lblContactName->clear();
    dtpDate->setDate(QDate::currentDate());
    if (edOrdNo != nullptr) {
        edOrdNo->clear();
    }
    edRefNo->clear();
    for (QComboBox* box : {cbStatus, cbAttention, cbRemarks, cbShipment, cbTakenBy, cbTerms,
                           cbSlsPerson, cbInst, cbDelAdd, cbBillingAdd}) {
        // clear() drops the entries as well as the choice. The two address lists get theirs back
        // from rxdblkContactChange once a contact is chosen.
        box->clear();
        box->setEditText(QString());
    }
    mmAddress->clear();
    mmAddress->setReadOnly(true);
    mmBillingAdd->clear();

    db::DataSet& company = d.tblCompany;
    ShowTaxNames(totals_, company.asString(S("Tax1")), company.asString(S("Tax2")));
    // The rates must be known before newDocument, which gives each ticked box its rate. With Tax1%
    // at 7 and ApplyTax1 set, the footer opens with a first tax of 7; in the reverse order it
    // would take the rate held before.
    footer_.setCompanyRates(company.asCurrency(S("Tax1%")), company.asCurrency(S("Tax2%")));
    footer_.newDocument(company.asBool(S("ApplyTax1")), company.asBool(S("ApplyTax2")));

    chkDelAdd->setChecked(TradePreference(RegSettings(), kind_.delAddrPreference));
    // setChecked sends no signal when the box already has the wanted state, so the handler cannot
    // be relied on here and the list and memo are set by hand.
    cbDelAdd->setEnabled(chkDelAdd->isChecked());
    mmAddress->setReadOnly(!chkDelAdd->isChecked());

    if (cbType != nullptr) {
        {
            // Blocked and then called by hand, so that cbTypeChange runs exactly once, even if the
            // box already stood at Customer.
            const QSignalBlocker quiet(cbType);
            cbType->setCurrentIndex(0);
        }
        cbTypeChange();
        cbType->setFocus();
    } else {
        rxdblkContact->clearKey();
        rxdblkContact->setFocus();
    }
    d.PriceLevel = 0;
    // A kind with one party knows its contact type from the start; with a type box the price
    // context begins with none.
    d.PriceContactType = cbType != nullptr ? QString() : TradeContactType(kind_);
    d.PriceContactID.clear();
}

void TfrmTradeDocument::tbEditClick() {
    // Shows the document the list stands on; in spite of the name nothing in it can be changed.
    // tbDeleteClick calls it too, to show the row that is current after a refresh.
    db::DataSet& header = Header();
    if (header.isEmpty()) {
        return;
    }
    // Set before any field is filled, because filling runs handlers: this mode makes them keep the
    // delivery address locked and leave out the message about a refused discount.
    SetRecordMode(rmDetails);
    IMainWindow& main = MainWindow();
    main.EnableQuickReport(true);
    EnableLookupLabels(false);
    main.SetStatusText(QString());
    pcMain->setCurrentIndex(0);
    showLineTabs(false);
    nbMain->setCurrentWidget(pgDetails);
    bindLines(false);

    if (cbType != nullptr) {
        {
            const QSignalBlocker quiet(cbType);
            cbType->setCurrentIndex(header.asString(S("Type")) == QLatin1String("C") ? 0 : 1);
        }
        // The contact filter must fit the stored type before the key is set below, or the contact
        // might not be among the rows offered. This call also clears the contact and both
        // addresses, so the stored ones have to follow it.
        cbTypeChange();
    }
    // Setting the key runs rxdblkContactChange, which fills in the contact's present terms, sales
    // person, attention, shipment, addresses and discount. The lines below replace these with what
    // the document was stored with, so they must stay after this one.
    rxdblkContact->setKeyValue(header.asString(S("ID")));

    edNumber->setText(QString::number(header.asInt(S("DocNo"))));
    dtpDate->setDate(header.asDate(S("TranDate")));
    edRefNo->setText(header.asString(S("RefNo")));
    const std::pair<QComboBox*, const char*> texts[] = {
        {cbStatus, "Status"},       {cbShipment, "Shipment"},         {cbTerms, "Terms"},
        {cbSlsPerson, "SlsPerson"}, {cbBillingAdd, "BillingAddType"}, {cbInst, "Inst"},
        {cbRemarks, "Remarks"},     {cbAttention, "Attention"}};
    for (const auto& [box, field] : texts) {
        box->setEditText(header.asString(S(field)));
    }
    // Written after cbBillingAdd, whose new text has just put the contact's present address into
    // this memo. The address stored with the document has to win.
    mmBillingAdd->setPlainText(header.asString(S("BillingAddr")));
    // The same order holds for delivery: the tick fills list and memo, the stored type then looks
    // an address up, and the stored address comes last.
    chkDelAdd->setChecked(header.asBool(S("ShowDelAdd")));
    cbDelAdd->setEditText(header.asString(S("DeliveryAddType")));
    mmAddress->setPlainText(header.asString(S("DeliveryAddr")));
    if (edOrdNo != nullptr) {
        // The column depends on the kind, as it does for cbTakenBy below; FocusRefusal lists the
        // names it may be told for these two boxes.
        edOrdNo->setText(header.asString(L1(kind_.orderColumn)));
    }
    cbTakenBy->setEditText(header.asString(L1(kind_.takenByColumn)));

    if (kind_.money) {
        // The tax names stored with the document are shown, not the company's present ones, which
        // NewDocument uses.
        ShowTaxNames(totals_, header.asString(S("Tax1")), header.asString(S("Tax2")));
        TradeFooter::Values v;
        v.applyTax1 = header.asBool(S("ApplyTax1"));
        v.applyTax2 = header.asBool(S("ApplyTax2"));
        v.tax1 = header.asCurrency(S("Tax1%"));
        v.tax2 = header.asCurrency(S("Tax2%"));
        v.shipping = header.asCurrency(S("ShpCost"));
        v.discPercent = header.asCurrency(S("Discount"));
        v.discount = header.asCurrency(S("Discount$"));
        v.gross = header.asCurrency(S("GrossTotal"));
        v.net = header.asCurrency(S("NetTotal"));
        // The stored values exactly: nothing is derived from them.
        footer_.load(v);
    }
    // Comes after the filling, so that no edit opened by a handler on the way stays open; it also
    // shows the voided label if the document has been voided.
    EnableHeader(false);
    UpdateButtons();
}

std::vector<QWidget*> TfrmTradeDocument::DocumentPanels() const {
    return {pnlHeader, pnlFooter, pnlOrderInfo};
}

void TfrmTradeDocument::DiscardDocument() {
    TDocumentFrame::DiscardDocument();
    offsetClose();
}

void TfrmTradeDocument::OnListShown() {
    MainWindow().SetStatusText(QString());
}

void TfrmTradeDocument::showActionError(const std::exception& error) {
    ShowErrorMessage(QString::fromUtf8(error.what()));
}

void TfrmTradeDocument::tbDeleteClick() {
    // Deleting takes two rounds: a live document is voided first, and only one already voided can
    // be erased for good. Each round needs a Yes and its own right. Whatever happens, the list is
    // read again before the method goes on.
    db::DataSet& header = Header();
    ITradeDocumentActions* actions = TradeDocumentActions();
    if (header.isEmpty() || actions == nullptr) {
        return;
    }
    {
        const widgets::WaitCursor wait;
        bool deletedElsewhere = false;
        try {
            // Read again from the file: another workstation may have voided
            // or erased the document since the list was read.
            const qint64 docNo = CurrentDocNo();
            switch (actions->State(kind_, docNo)) {
                case TradeDocumentState::Missing:
                    deletedElsewhere = true;
                    break;
                case TradeDocumentState::Voided:
                    if (AskYesNo(S("This document has already been voided. Do you want to "
                                   "permanently delete it?")) == MessageResult::Yes) {
                        // The guard lasts to the end of this block, so the right covers this one
                        // call. If it is not given, nothing is erased and the document stays
                        // voided.
                        const TRightGuard right(CurrentUser(), S("EraseTransaction"));
                        if (right) {
                            // The returned result is not looked at, because the routine shows its
                            // own refusals; the refresh below brings the display up to date either
                            // way.
                            actions->Erase(kind_, docNo);
                        }
                    }
                    break;
                case TradeDocumentState::Live:
                    if (AskYesNo(S("Are you sure that you want to void this document?")) ==
                        MessageResult::Yes) {
                        const TRightGuard right(CurrentUser(), S("VoidTransaction"));
                        if (right) {
                            actions->Void(kind_, docNo);
                        }
                    }
                    break;
            }
        } catch (const db::DbError& error) {
            // The document can also vanish between the question and the change. That ends like the
            // Missing state, with the message after the refresh instead of an error text.
            if (error.kind() == db::ErrorKind::StaleRow) {
                deletedElsewhere = true;
            } else {
                // Refreshed before the message, so that the list behind it already shows what the
                // file holds.
                RefreshList();
                showActionError(error);
            }
        } catch (const std::exception& error) {
            // Not shown by the routine that raised it: a busy file, a lost
            // connection.
            RefreshList();
            showActionError(error);
        }
        RefreshList();
        if (deletedElsewhere) {
            ShowInfoMessage(
                S("Some records have already been permanently deleted by some "
                  "network users since you opened this database. Your display will "
                  "now be updated."));
        }
    }
    MainWindow().RefreshGridNodes(dxdbgList);
    if (DetailsShown()) {
        // Erasing the last document leaves nothing to show, so the details page closes. Otherwise
        // the page is filled from the row the refresh left current, which after erasing is another
        // document.
        if (header.isEmpty()) {
            tbCloseFileClick();
            return;
        }
        tbEditClick();
    }
    UpdateButtons();
    // Also needed on the list, where tbEditClick has not run: it brings the voided label in line
    // with the current row.
    EnableHeader(false);
    MainWindow().EnableQuickReport(!header.isEmpty());
    if (!DetailsShown()) {
        dxdbgList->setFocus();
    }
}

bool TfrmTradeDocument::SaveDocument() {
    return saveDocument();
}

bool TfrmTradeDocument::saveDocument() {
    ITradeDocumentActions* actions = TradeDocumentActions();
    // Only a new document can be saved. False means that nothing was stored and the document stays
    // as typed.
    if (actions == nullptr || RecordMode() != rmNew) {
        return false;
    }
    // A cell still being typed in counts.
    if (!SettleEntry()) {
        return false;
    }
    TradeActionResult result;
    try {
        const widgets::WaitCursor wait;
        // The actions object gets the form itself, so it can ask for header and lines and can
        // point at a refused field.
        result = actions->Save(*this);
    } catch (const std::exception& error) {
        showActionError(error);
        return false;
    }
    // Told of a refusal as well as of a success, before the two ways part.
    offsetAfterSave(result.ok);
    if (!result.ok) {
        // The header, the footer and every line stay for the user to mend.
        return false;
    }
    // The stored number can differ from the one shown: if edNumber says 105 and another
    // workstation saves its 105 first, this one may be stored as 106.
    savedDocNo_ = result.DocNo;
    // Cleared only after a success. After a refusal the engine and the numbering must still fit
    // the lines that stay on the screen.
    dm().lineEngine.clear();
    dm().NextLineNo = 1;
    return true;
}

// ------------------------------------------------------------ what a save takes

trade::TradeDocumentHeader TfrmTradeDocument::CollectHeader() const {
    trade::TradeDocumentHeader h;
    // This is the number shown, which is not reserved; text that is not a number gives 0.
    h.DocNo = edNumber->text().toLongLong();
    h.Type = ContactType();
    const QVariant id = rxdblkContact->keyValue();
    h.ID = id.isNull() ? QString() : id.toString();
    h.TranDate = dtpDate->date();
    h.RefNo = edRefNo->text();
    h.Status = cbStatus->currentText();
    h.Shipment = cbShipment->currentText();
    h.Attention = cbAttention->currentText();
    h.Remarks = cbRemarks->currentText();
    h.Terms = cbTerms->currentText();
    h.SlsPerson = cbSlsPerson->currentText();
    h.ShowDelAdd = chkDelAdd->isChecked();
    h.DeliveryAddType = cbDelAdd->currentText().trimmed();
    h.BillingAddType = cbBillingAdd->currentText().trimmed();
    h.BillingAddr = mmBillingAdd->toPlainText().trimmed();
    h.DeliveryAddr = mmAddress->toPlainText().trimmed();
    // A kind without an order box hands over an empty text, so the reader of the header needs no
    // test for the kind.
    h.OrderNo = edOrdNo != nullptr ? edOrdNo->text() : QString();
    h.TakenBy = cbTakenBy->currentText();
    h.Inst = cbInst->currentText();
    // Taken whole from the model and not from the edits, in the same form in which tbEditClick
    // gives it back to load().
    h.Footer = footer_.values();
    return h;
}

std::vector<trade::TradeDocumentLine> TfrmTradeDocument::TakeBufferLines() {
    // The lines come from the buffer table and not from the grid, which is why saveDocument
    // settles the cell being typed in first.
    std::vector<trade::TradeDocumentLine> lines = trade::TakeTradeBufferLines(dm().tblDocDetails);
    // A line made from a lot takes the lot as the offset page read it.
    trade::AttachPicks(lines, confirmed_);
    return lines;
}

void TfrmTradeDocument::FocusRefusal(trade::TradeField field, int line, const QString& column) {
    // Most refusals concern the Main tab, so it comes to the front first; the header case may
    // change to Order Info and the offset case opens its own page.
    pcMain->setCurrentWidget(tsMain);
    switch (field) {
        case trade::TradeField::ContactType:
            if (cbType != nullptr) {
                cbType->setFocus();
                cbType->showPopup();
            }
            break;
        case trade::TradeField::Contact:
            rxdblkContact->setFocus();
            break;
        case trade::TradeField::Date:
            dtpDate->setFocus();
            break;
        case trade::TradeField::Header: {
            // Keyed by stored column names, which differ between kinds: OrderNo, YourQuoNo and
            // YourRefNo all lead to edOrdNo, TakenBy and PreparedBy both to cbTakenBy. A box this
            // kind lacks is null and is passed over; a name not listed leaves the focus where it
            // is.
            const std::pair<const char*, QWidget*> boxes[] = {{"RefNo", edRefNo},
                                                              {"Status", cbStatus},
                                                              {"Shipment", cbShipment},
                                                              {"Attention", cbAttention},
                                                              {"Remarks", cbRemarks},
                                                              {"Terms", cbTerms},
                                                              {"SlsPerson", cbSlsPerson},
                                                              {"TakenBy", cbTakenBy},
                                                              {"PreparedBy", cbTakenBy},
                                                              {"Inst", cbInst},
                                                              {"OrderNo", edOrdNo},
                                                              {"YourQuoNo", edOrdNo},
                                                              {"YourRefNo", edOrdNo},
                                                              {"DeliveryAddType", cbDelAdd},
                                                              {"BillingAddType", cbBillingAdd},
                                                              {"Discount$", ceDiscount}};
            for (const auto& [name, box] : boxes) {
                if (box != nullptr &&
                    column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                    if (box->parentWidget() != nullptr && box->window() == window()) {
                        // cbStatus and ceDiscount stand on the Main tab, the other boxes on Order
                        // Info. The tab has to change before setFocus, so that the box is visible
                        // when it takes the focus.
                        pcMain->setCurrentWidget(tsMain->isAncestorOf(box) ? tsMain : tsOrderInfo);
                    }
                    box->setFocus();
                    break;
                }
            }
            break;
        }
        case trade::TradeField::Lines: {
            // A negative line means that no single line is to blame; the grid then keeps its
            // current row.
            if (line >= 0) {
                dxdbgDetail->setCurrentSourceRow(line);
            }
            // Turns stored field names into the grid's column ids: a refusal of LocID moves to
            // ProductLocation. A name not listed, such as Qty or Batch, is already the id and is
            // used as it stands; an empty one leaves the column alone.
            static const std::pair<const char*, const char*> columns[] = {
                {"ItemID", "ProductID"},
                {"ItemDesc", "ProductDesc"},
                {"LocID", "ProductLocation"},
                {"UOM", "ProductUOM"},
                {"ExtPrice", "Extended"}};
            QString id = column;
            for (const auto& [stored, shown] : columns) {
                if (column.compare(QLatin1String(stored), Qt::CaseInsensitive) == 0) {
                    id = QLatin1String(shown);
                }
            }
            if (!id.isEmpty()) {
                dxdbgDetail->setCurrentColumn(id);
            }
            dxdbgDetail->setFocus();
            break;
        }
        case trade::TradeField::Offset:
            tbOffsetClick();
            break;
        case trade::TradeField::None:
            break;
    }
}

// ------------------------------------------------------------ the eight kinds

TfrmQuotation::TfrmQuotation(TModuleSwitcher& switcher)
    : TfrmTradeDocument(switcher, TradeDocumentKind::Quotation) {}
TfrmSalesOrder::TfrmSalesOrder(TModuleSwitcher& switcher)
    : TfrmTradeDocument(switcher, TradeDocumentKind::SalesOrder) {}
TfrmDeliveryOrder::TfrmDeliveryOrder(TModuleSwitcher& switcher)
    : TfrmTradeDocument(switcher, TradeDocumentKind::DeliveryOrder) {}
TfrmCashOrder::TfrmCashOrder(TModuleSwitcher& switcher)
    : TfrmTradeDocument(switcher, TradeDocumentKind::CashOrder) {}
TfrmInvoice::TfrmInvoice(TModuleSwitcher& switcher)
    : TfrmTradeDocument(switcher, TradeDocumentKind::Invoice) {}
TfrmPurchaseOrder::TfrmPurchaseOrder(TModuleSwitcher& switcher)
    : TfrmTradeDocument(switcher, TradeDocumentKind::PurchaseOrder) {}
TfrmCreditNote::TfrmCreditNote(TModuleSwitcher& switcher)
    : TfrmTradeDocument(switcher, TradeDocumentKind::CreditNote) {}
TfrmDebitNote::TfrmDebitNote(TModuleSwitcher& switcher)
    : TfrmTradeDocument(switcher, TradeDocumentKind::DebitNote) {}

// The constructors above add nothing but their kind, and the module key is read from the same
// record that the frame uses, so the two cannot differ. A further kind needs a record for
// TradeKind, a class with its constructor and a line here.
void RegisterTradeDocumentForms(TModuleRegistry& registry) {
    registry.Register<TfrmQuotation>(TradeKind(TradeDocumentKind::Quotation).module);
    registry.Register<TfrmSalesOrder>(TradeKind(TradeDocumentKind::SalesOrder).module);
    registry.Register<TfrmDeliveryOrder>(TradeKind(TradeDocumentKind::DeliveryOrder).module);
    registry.Register<TfrmCashOrder>(TradeKind(TradeDocumentKind::CashOrder).module);
    registry.Register<TfrmInvoice>(TradeKind(TradeDocumentKind::Invoice).module);
    registry.Register<TfrmPurchaseOrder>(TradeKind(TradeDocumentKind::PurchaseOrder).module);
    registry.Register<TfrmCreditNote>(TradeKind(TradeDocumentKind::CreditNote).module);
    registry.Register<TfrmDebitNote>(TradeKind(TradeDocumentKind::DebitNote).module);
}
