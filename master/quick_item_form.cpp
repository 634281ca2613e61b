/*
 * Lets the user add an item from a short set of fields. The Add button collects the edits into a
 * TQuickItem, has the card made from it checked, and saves that card through RunQuickAdd. The
 * dialog stays open afterwards: a success empties it for the next item, a failure leaves the
 * entries for correction. Cost, margin and price follow each other through valueChanged, and the
 * edit being set is kept silent so that the two rules do not call each other.
 */
#include "master/quick_item_form.h"

#include "app/icon_table.h"
#include "app/progress_ani.h"
#include "data/app_context.h"
#include "data/audit_log.h"
#include "data/messages.h"
#include "data/pending_messages.h"
#include "data/tdm.h"
#include "data/users.h"
#include "master/master_widgets.h"
#include "platform/db/dataset.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/money_edit.h"
#include "platform/widgets/wait_cursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The & in the text marks the letter that, with Alt, moves the focus to the buddy: "De&fault"
// answers F, as "&Description" already has D. The letters have to stay distinct across the whole
// dialog, its check box and buttons included.
QLabel* caption(QWidget* parent, const char* name, const char* text, QWidget* buddy) {
    auto* l = new QLabel(S(text), parent);
    l->setObjectName(S(name));
    l->setBuddy(buddy);
    return l;
}

}  // namespace

TfrmQItem::TfrmQItem(QWidget* parent) : TzqvForm(parent) {
    setObjectName(S("frmQItem"));
    setWindowTitle(S("Item Quick Entry Form"));
    setModal(true);

    pnlQItem = new widgets::FillPanel(this);
    pnlQItem->setObjectName(S("pnlQItem"));
    const QString currency = DisplayFormats().CurrencyDisplayFormat;
    const QString percent = S(",0.00;(,0.00)");

    auto* gbDetails = new QGroupBox(S("Details"), pnlQItem);
    gbDetails->setObjectName(S("gbDetails"));
    edItemID = new QLineEdit(gbDetails);
    edItemID->setObjectName(S("edItemID"));
    edItemID->setMaxLength(20);
    edItemDesc = new QLineEdit(gbDetails);
    edItemDesc->setObjectName(S("edItemDesc"));
    edItemDesc->setMaxLength(50);
    chkBOMContainer = new QCheckBox(S("&BOM Container?"), gbDetails);
    chkBOMContainer->setObjectName(S("chkBOMContainer"));
    auto* details = new QGridLayout(gbDetails);
    details->addWidget(caption(gbDetails, "lblItemID", "&Item ID :", edItemID), 0, 0);
    details->addWidget(edItemID, 0, 1);
    details->addWidget(chkBOMContainer, 0, 2);
    details->addWidget(caption(gbDetails, "lblItemDesc", "&Description :", edItemDesc), 1, 0);
    details->addWidget(edItemDesc, 1, 1, 1, 2);
    details->setColumnStretch(1, 1);

    auto* gbUOM = new QGroupBox(S("Unit Of Measurement"), pnlQItem);
    gbUOM->setObjectName(S("gbUOM"));
    // Not editable, so the unit is an entry of the list or nothing at all.
    cbUOM = new QComboBox(gbUOM);
    cbUOM->setObjectName(S("cbUOM"));
    cbStkType = new QComboBox(gbUOM);
    cbStkType->setObjectName(S("cbStkType"));
    // Fields() stores the index of the chosen entry as StkType, so the order of this list carries
    // meaning.
    cbStkType->addItems(StockTypes());
    auto* unit = new QGridLayout(gbUOM);
    unit->addWidget(caption(gbUOM, "lblUOM", "De&fault :", cbUOM), 0, 0);
    unit->addWidget(cbUOM, 0, 1);
    unit->addWidget(caption(gbUOM, "lblStkType", "Stock T&ype :", cbStkType), 1, 0);
    unit->addWidget(cbStkType, 1, 1);
    unit->setColumnStretch(1, 1);

    auto* gbCost = new QGroupBox(S("Cost"), pnlQItem);
    gbCost->setObjectName(S("gbCost"));
    const auto money = [gbCost](const char* name, const QString& format) {
        auto* e = new widgets::MoneyEdit(gbCost);
        e->setObjectName(S(name));
        e->setDisplayFormat(format);
        return e;
    };
    ceUCost = money("ceUCost", currency);
    ceProfitMargin = money("ceProfitMargin", percent);
    ceUPrice = money("ceUPrice", currency);
    ceKitCost = money("ceKitCost", currency);
    ceKitCost->hide();
    edPriceAlias = new QLineEdit(gbCost);
    edPriceAlias->setObjectName(S("edPriceAlias"));
    edPriceAlias->setMaxLength(20);
    auto* cost = new QGridLayout(gbCost);
    cost->addWidget(caption(gbCost, "lblUCost", "&Unit Cost :", ceUCost), 0, 0);
    cost->addWidget(ceUCost, 0, 1);
    cost->addWidget(caption(gbCost, "lblProfitMargin", "Profit &Margin % :", ceProfitMargin), 1, 0);
    cost->addWidget(ceProfitMargin, 1, 1);
    cost->addWidget(caption(gbCost, "lblUPrice", "Unit &Price :", ceUPrice), 2, 0);
    cost->addWidget(ceUPrice, 2, 1);
    cost->addWidget(caption(gbCost, "lblPriceAlias", "Price Alia&s :", edPriceAlias), 3, 0);
    cost->addWidget(edPriceAlias, 3, 1);

    imgPhoto = new TPictureBox(pnlQItem);
    imgPhoto->setObjectName(S("imgPhoto"));
    // SetPicture scales to the size the box has when it is called, so the size is fixed
    // beforehand.
    imgPhoto->setFixedSize(110, 110);
    connect(imgPhoto, &TPictureBox::doubleClicked, this, &TfrmQItem::imgPhotoDblClick);
    imgPhoto->setToolTip(S("Item Photo"));
    imgPhoto->setStatusTip(S("Double click to add a photo"));

    btnAdd = new QPushButton(FormIcon(TFormIcon::Add), S("&Add"), pnlQItem);
    btnAdd->setObjectName(S("btnAdd"));
    btnAdd->setDefault(true);
    btnCancel = new QPushButton(FormIcon(TFormIcon::Cancel), S("&Cancel"), pnlQItem);
    btnCancel->setObjectName(S("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto* grid = new QGridLayout(pnlQItem);
    grid->addWidget(gbDetails, 0, 0, 1, 2);
    grid->addWidget(gbUOM, 1, 0);
    grid->addWidget(imgPhoto, 1, 1, 2, 1, Qt::AlignCenter);
    grid->addWidget(gbCost, 2, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlQItem);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmQItem::btnAddClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A changed cost goes to the margin's handler too: the price follows cost and margin, and only
    // a changed price moves the margin.
    connect(ceUCost, &widgets::MoneyEdit::valueChanged, this, &TfrmQItem::ceProfitMarginChange);
    connect(ceProfitMargin, &widgets::MoneyEdit::valueChanged, this,
            &TfrmQItem::ceProfitMarginChange);
    connect(ceUPrice, &widgets::MoneyEdit::valueChanged, this, &TfrmQItem::ceUPriceChange);

    // The units as they are when the dialog is made.
    FillUnitList(cbUOM);
    // Gives a new dialog the same state as after a successful add; it touches nearly every edit,
    // so they must exist by now.
    ClearFields();
    RefreshBackground();
}

void TfrmQItem::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyBackgroundFill(pnlQItem);
}

void TfrmQItem::ClearFields() {
    edItemID->clear();
    edItemDesc->clear();
    edPriceAlias->clear();
    chkBOMContainer->setChecked(false);
    for (widgets::MoneyEdit* e : {ceUCost, ceProfitMargin, ceUPrice, ceKitCost}) {
        // Otherwise zeroing the cost would run the price rule while the margin still holds the
        // previous item's value.
        const QSignalBlocker quiet(e);
        e->setValue(db::Currency());
    }
    cbStkType->setCurrentIndex(0);
    // No unit is preselected, so the last item's unit is not carried over unnoticed.
    cbUOM->setCurrentIndex(-1);
    // picture_ is what gets saved, imgPhoto only what is seen; they have to be emptied and set
    // together.
    picture_.clear();
    imgPhoto->clear();
}

TQuickItem TfrmQItem::Fields() const {
    TQuickItem q;
    q.ItemID = edItemID->text();
    q.ItemDesc = edItemDesc->text();
    q.BOMContainer = chkBOMContainer->isChecked();
    q.UOM = cbUOM->currentIndex() >= 0 ? cbUOM->currentText() : QString();
    // currentIndex() is -1 when nothing is chosen; the stock type then becomes 0, the first in the
    // list.
    q.StkType = std::max(0, cbStkType->currentIndex());
    q.UCost = ceUCost->value();
    q.ProfitMargin = ceProfitMargin->value();
    q.UPrice = ceUPrice->value();
    q.PriceAlias = edPriceAlias->text();
    // The bytes as read from the file, not the scaled picture in the box.
    q.Picture = picture_;
    return q;
}

void TfrmQItem::btnAddClick() {
    // Taken once, so the card that is checked and the card that is saved come from the same
    // entries.
    const TQuickItem fields = Fields();
    const TItemCheck check = CheckItemCard(QuickItemCard(fields));
    if (!check.Passed()) {
        ShowInfoMessage(check.Message);
        if (check.Field == TItemField::ItemDesc) {
            edItemDesc->setFocus();
        } else if (check.Field == TItemField::UOM) {
            cbUOM->setFocus();
            cbUOM->showPopup();
        } else {
            // A failed check on any field other than the description or the unit leads to the item
            // ID.
            edItemID->setFocus();
        }
        return;
    }
    if (RunQuickAdd(
            [&fields](const TMaintenanceWork& work) {
                // `fields` can be captured by reference, since RunQuickAdd calls this before it
                // returns.
                SaveItem(work, dm().tblItem, QuickItemCard(fields), true);
            },
            [](const std::exception& e) {
                // The error arrives as a plain std::exception, so the cast finds out whether it
                // came from the database and gives null if not. A duplicate key gets a text of its
                // own; every other error is worded by MaintenanceErrorText.
                const auto* error = dynamic_cast<const db::DbError*>(&e);
                return error != nullptr && error->kind() == db::ErrorKind::DuplicateKey
                           ? QuickItemDuplicateText
                           : MaintenanceErrorText(MaintenanceMember::Item(),
                                                  TMaintenanceAction::Save, e);
            })) {
        ClearFields();
    }
    // Runs after success and failure alike. After a failure the ID is still there and selected, so
    // typing replaces it.
    edItemID->setFocus();
    edItemID->selectAll();
}

void TfrmQItem::ceProfitMarginChange() {
    ApplyPriceFromMargin(ceUCost, ceProfitMargin, ceUPrice);
}

void TfrmQItem::ceUPriceChange() {
    ApplyMarginFromPrice(ceUCost, ceProfitMargin, ceUPrice);
}

void TfrmQItem::imgPhotoDblClick() {
    // A local buffer, so that a cancelled or failed choice leaves the picture chosen earlier in
    // place. The new one reaches the item only when Add saves it.
    QByteArray bytes;
    if (ChooseItemPicture(this, ChoosePictureFile, &bytes)) {
        picture_ = bytes;
        imgPhoto->SetPicture(picture_);
    }
}
