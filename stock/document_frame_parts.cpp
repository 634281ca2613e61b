/*
 * Builds the parts that document windows have in common: the row colouring and label for voided
 * documents, the item list's filter, the batch pick list, the footer's boxes and the look-up
 * columns of the lines grid. A window calls these while it sets itself up and wires the results
 * together itself; no signal is connected here. Tables are reached through dm() or a callback at
 * the time of use, so nothing here holds on to a dataset. The look-up setters fill in a column the
 * caller owns, and the item and location ones also give it a hook that brings its rows up to date
 * with the company file.
 */
#include "stock/document_frame_parts.h"

#include "data/app_context.h"
#include "data/footer.h"
#include "data/pick_lists.h"
#include "data/tdm.h"
#include "master/master_widgets.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/widgets/money_edit.h"
#include "stock/lines/item_display_filter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

// The returned styler calls `header` anew for each record cell it colours, so it follows whatever
// table the callback gives at that moment. It reads by row number rather than from the current
// record, and never looks at the column, so a voided document is red across its whole row.
// Selected rows return early and keep the selection's colours, and a table without a Voided field
// is left uncoloured.
grid::DataGrid::CellStyler VoidedRowStyler(std::function<db::DataSet&()> header) {
    return [header = std::move(header)](const grid::CellInfo& info, grid::CellStyle& style) {
        if (info.kind != grid::RowKind::Record || info.selected || info.sourceRow < 0) {
            return;
        }
        const db::DataSet& rows = header();
        const int voided = rows.fieldIndex(QStringLiteral("Voided"));
        if (voided >= 0 && rows.valueAt(info.sourceRow, voided).toBool()) {
            style.background = QColor(255, 0, 0);
            style.foreground = Qt::white;
        }
    };
}

// Starts hidden, so the form has to show it when the document on screen is voided. The parent owns
// it.
QLabel* NewVoidedLabel(QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("*Voided*"), parent);
    label->setObjectName(QStringLiteral("lblDocVoided"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(red);
    label->hide();
    return label;
}

// The flags are read once, at the call, so a change of them shows only after this is called again.
// An empty predicate means nothing is to be hidden, and then an earlier filter has to be cleared
// or it would go on hiding items.
void ApplyItemDisplayFilter(db::DataSet& items) {
    const db::DataSet::Predicate shown = ItemDisplayPredicate(CurrentItemDisplayFlags());
    if (shown) {
        items.setFilter(shown);
        items.setFiltered(true);
    } else {
        items.clearFilter();
    }
}

// Gives an empty list while no company file is open. The texts come in rowid order, not
// alphabetically.
QStringList BatchPickItems() {
    QStringList batches;
    db::Connection& company = dm().InvDatabase;
    if (company.isOpen()) {
        // Group is an SQL keyword and needs its quotes as a column name.
        db::Statement st(
            company,
            QStringLiteral("SELECT Lookup FROM Lookup WHERE \"Group\" = ? ORDER BY rowid"));
        st.bind(1, PickListGroup::Batch);
        while (st.next()) {
            batches << st.value(0).toString();
        }
    }
    return batches;
}

// The boxes are children of `box`, and the returned struct only points at them, so it must not be
// used after `box` is gone. `box` must come without a layout, since one is installed on it here;
// call this once for each box.
TDocumentFooterEdits NewDocumentFooterEdits(QWidget* box) {
    TDocumentFooterEdits f;
    const QString money = CurrencyFormat();
    f.ceGrossTotal = NewMoneyEdit(box, "ceGrossTotal", money);
    f.ceGrossTotal->setReadOnly(true);
    f.lblGrossTotal =
        NewLabel(box, "lblGrossTotal", QStringLiteral("Gross Total :"), f.ceGrossTotal);
    f.ceDisc = NewMoneyEdit(box, "ceDisc", PercentFormat);
    // The discount amount is kept zero or negative; a negative percentage
    // would make it add to the total, and every save would be refused. One
    // above 100 would take more than the gross and turn the sale into a
    // payment.
    f.ceDisc->refuseBelow(db::Currency(), NegativeDiscountPercentText());
    f.ceDisc->refuseAbove(WholeDiscountPercent(), DiscountAboveWholeText());
    f.lblDisc = NewLabel(box, "lblDisc", QStringLiteral("Discount &% :"), f.ceDisc);
    f.ceDiscount = NewMoneyEdit(box, "ceDiscount", money);
    f.lblDiscount = NewLabel(box, "lblDiscount", QStringLiteral("Discount :"), f.ceDiscount);
    f.chkTax1 = new QCheckBox(QStringLiteral("Tax 1"), box);
    f.chkTax1->setObjectName(QStringLiteral("chkTax1"));
    f.ceTax1 = NewMoneyEdit(box, "ceTax1", PercentFormat);
    f.lblTax1 = NewLabel(box, "lblTax1", QStringLiteral("Tax 1 :"), f.ceTax1);
    f.chkTax2 = new QCheckBox(QStringLiteral("Tax 2"), box);
    f.chkTax2->setObjectName(QStringLiteral("chkTax2"));
    f.ceTax2 = NewMoneyEdit(box, "ceTax2", PercentFormat);
    f.lblTax2 = NewLabel(box, "lblTax2", QStringLiteral("Tax 2 :"), f.ceTax2);
    f.ceShpCost = NewMoneyEdit(box, "ceShpCost", money);
    f.lblShpCost =
        NewLabel(box, "lblShpCost", QStringLiteral("Shipment && Handling :"), f.ceShpCost);
    f.ceNetTotal = NewMoneyEdit(box, "ceNetTotal", money);
    f.ceNetTotal->setReadOnly(true);
    f.lblNetTotal = NewLabel(box, "lblNetTotal", QStringLiteral("Net Total :"), f.ceNetTotal);
    QFont totals = f.ceGrossTotal->font();
    // The context is tested first so that DisplayFormats() is not called without one; the totals
    // then keep their own font family and only turn bold.
    if (AppContext::current() != nullptr && !DisplayFormats().IconFontName.isEmpty()) {
        totals.setFamily(DisplayFormats().IconFontName);
    }
    totals.setBold(true);
    // The totals are computed, not typed, so neither Tab nor a click stops on them.
    for (widgets::MoneyEdit* e : {f.ceGrossTotal, f.ceNetTotal}) {
        e->setFocusPolicy(Qt::NoFocus);
        e->setFont(totals);
    }
    // Both tax boxes start locked, and ticking a tax does not unlock its box by anything done
    // here; the form has to do that.
    f.ceTax1->setLocked(true);
    f.ceTax2->setLocked(true);

    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(f.lblGrossTotal, 0, 0);
    grid->addWidget(f.ceGrossTotal, 0, 1);
    grid->addWidget(f.lblDisc, 0, 2);
    grid->addWidget(f.ceDisc, 0, 3);
    grid->addWidget(f.lblDiscount, 0, 4);
    grid->addWidget(f.ceDiscount, 0, 5);
    grid->addWidget(f.chkTax1, 1, 0);
    grid->addWidget(f.lblTax1, 1, 2);
    grid->addWidget(f.ceTax1, 1, 3);
    grid->addWidget(f.lblShpCost, 1, 4);
    grid->addWidget(f.ceShpCost, 1, 5);
    grid->addWidget(f.chkTax2, 2, 0);
    grid->addWidget(f.lblTax2, 2, 2);
    grid->addWidget(f.ceTax2, 2, 3);
    grid->addWidget(f.lblNetTotal, 2, 4);
    grid->addWidget(f.ceNetTotal, 2, 5);
    // Spare width goes to the columns of the totals and amounts; the percentages in column 3 stay
    // narrow.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(5, 1);
    // Tab order: the percentage, the amount, then each tax and the shipping.
    QWidget::setTabOrder(f.ceDisc, f.ceDiscount);
    // Each call places its second widget after its first, so the pairs have to run in chain order.
    // A box added in the middle needs the pair around it split in two.
    QWidget::setTabOrder(f.ceDiscount, f.chkTax1);
    QWidget::setTabOrder(f.chkTax1, f.ceTax1);
    QWidget::setTabOrder(f.ceTax1, f.ceShpCost);
    QWidget::setTabOrder(f.ceShpCost, f.chkTax2);
    QWidget::setTabOrder(f.chkTax2, f.ceTax2);
    return f;
}

// A blank name falls back to the default: "  " for the first tax gives "Tax 1" on the checkbox and
// "Tax 1 :" on the label.
void ShowTaxNames(const TDocumentFooterEdits& footer, const QString& tax1, const QString& tax2) {
    const auto caption = [](const QString& name, const char* fallback) {
        QString text = name.trimmed().isEmpty() ? QString::fromLatin1(fallback) : name.trimmed();
        // Qt takes a single & as a shortcut marker, so "R&D" is passed as "R&&D" for the checkbox
        // to show "R&D".
        return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    };
    const QString n1 = caption(tax1, "Tax 1");
    const QString n2 = caption(tax2, "Tax 2");
    footer.chkTax1->setText(n1);
    footer.lblTax1->setText(n1 + QStringLiteral(" :"));
    footer.chkTax2->setText(n2);
    footer.lblTax2->setText(n2 + QStringLiteral(" :"));
}

namespace {

db::DataSet& Items() {
    return dm().tblItem;
}

db::DataSet& Locations() {
    return dm().tblLocation;
}

// The look-up kept up with the company file's rows of `rows` (dm's list,
// found at each use).
void KeepUpWithFile(grid::LookupSource& lookup, db::DataSet& (*rows)()) {
    // Captures the function pointer, not a dataset, so the hook stays usable after this call
    // returns.
    lookup.catchUp = [rows](bool everything) { return CatchUpWithFile(rows(), everything); };
}

}  // namespace

void SetItemLookup(grid::GridColumn& column, QAbstractItemModel* items) {
    column.editor = grid::EditorKind::Lookup;
    column.lookup.model = items;
    column.lookup.keyField = QStringLiteral("ItemID");
    column.lookup.listFields = {QStringLiteral("ItemID"), QStringLiteral("ItemDesc")};
    column.lookup.unknownText = QString::fromUtf8(kUnknownItemText);
    KeepUpWithFile(column.lookup, Items);
    column.maxLength = 20;
}

// Searches by description but keeps the item's ID as the row's key, because two items may share a
// description and the text alone would not tell them apart; `severalText` is there for that case.
void SetItemDescLookup(grid::GridColumn& column, QAbstractItemModel* items) {
    column.editor = grid::EditorKind::Lookup;
    column.lookup.model = items;
    column.lookup.keyField = QStringLiteral("ItemID");
    column.lookup.resultField = QStringLiteral("ItemDesc");
    column.lookup.listFields = {QStringLiteral("ItemDesc"), QStringLiteral("ItemID")};
    column.lookup.rowKeyField = QStringLiteral("ItemID");
    column.lookup.unknownText = QString::fromUtf8(kUnknownItemDescText);
    column.lookup.severalText = QString::fromUtf8(kSeveralItemsDescText);
    // The cell takes an ID as well as a description.
    KeepUpWithFile(column.lookup, Items);
    column.maxLength = 50;
}

// Sets no length limit, unlike the item columns, so the column keeps the one it came with.
void SetLocationLookup(grid::GridColumn& column, QAbstractItemModel* locations) {
    column.editor = grid::EditorKind::Lookup;
    column.lookup.model = locations;
    column.lookup.keyField = QStringLiteral("LocID");
    column.lookup.listFields = {QStringLiteral("LocID"), QStringLiteral("LocDesc")};
    column.lookup.unknownText = QString::fromUtf8(kUnknownLocationText);
    KeepUpWithFile(column.lookup, Locations);
}

// Has no catch-up hook: the choices are just what `units` holds, so the caller must keep that
// model in step with the line's item.
void SetUnitLookup(grid::GridColumn& column, QAbstractItemModel* units) {
    column.editor = grid::EditorKind::Lookup;
    column.lookup.model = units;
    column.lookup.keyField = QStringLiteral("UOM");
    column.lookup.unknownText = QString::fromUtf8(kUnknownUnitText);
}
