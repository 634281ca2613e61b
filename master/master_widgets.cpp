/*
 * Supplies the widgets and small rules that the master-data forms have in common. The New...
 * builders hand each widget to its Qt parent, which owns it; the calling form connects the edits
 * and places them. RunQuickAdd wraps the save of a quick entry dialog and turns a thrown error
 * into a message. The two Apply functions keep cost, margin and price in step, and FillUnitList
 * walks the shared unit table and puts its cursor back afterwards.
 */
#include "master/master_widgets.h"

#include "app/picture_file.h"
#include "app/progress_ani.h"
#include "app/quantity_columns.h"
#include "data/app_context.h"
#include "data/audit_log.h"
#include "data/messages.h"
#include "data/pending_messages.h"
#include "data/tdm.h"
#include "data/users.h"
#include "master/rules/maintenance_frame.h"
#include "platform/db/dataset.h"
#include "platform/widgets/wait_cursor.h"

#include "master/rules/contact_rules.h"
#include "master/rules/item_rules.h"
#include "platform/grid/grid_types.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/money_edit.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

bool RunQuickAdd(const std::function<void(const TMaintenanceWork& work)>& add,
                 const std::function<QString(const std::exception& error)>& errorText) {
    // Declared outside the inner block so that it outlives the hourglass and the progress window:
    // both are gone by the time ShowFailed runs.
    TPendingMessages messages;
    bool added = false;
    {
        const widgets::WaitCursor wait;
        TProgressAniProgress progress;
        const TMaintenanceWork work{dm().InvDatabase, CurrentUser().UserID, AuditLog(), &progress,
                                    &dm().DenseRowsNotice};
        try {
            // Open grids over the dense rows hear of the new rows through
            // the notice; nothing re-reads them here, so no edit made in
            // them is lost.
            add(work);
            added = true;
        } catch (const std::exception& e) {
            // The text is made here, while the exception that errorText refers to still exists;
            // showing it waits until the block has closed.
            messages.AddOnFailure(MessageKind::Error, errorText(e));
        }
    }
    messages.ShowFailed();
    return added;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    if (buddy != nullptr) {
        l->setBuddy(buddy);
    }
    return l;
}

QLineEdit* NewEdit(QWidget* parent, const char* name, int width) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setMaxLength(width);
    return e;
}

widgets::MoneyEdit* NewMoneyEdit(QWidget* parent, const char* name, const QString& format) {
    auto* e = new widgets::MoneyEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setDisplayFormat(format);
    return e;
}

QString CurrencyFormat() {
    return AppContext::current() != nullptr
               ? DisplayFormats().CurrencyDisplayFormat
               : TDisplayFormats::FromLocale(QLocale()).CurrencyDisplayFormat;
}

QComboBox* NewPickList(QWidget* parent, const char* name, int width) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setEditable(true);
    // Enter on a typed text does not add it to the list; it stays the box's current text only.
    box->setInsertPolicy(QComboBox::NoInsert);
    // The line edit exists only once setEditable has run, so the limit has to be set after it.
    if (box->lineEdit() != nullptr) {
        box->lineEdit()->setMaxLength(width);
    }
    return box;
}

// Hands back two widgets: the panel as the result, for the caller's contents, and the tab page
// through `page`, which must not be null.
widgets::FillPanel* NewTabPanel(QTabWidget* tabs, QWidget** page, const char* pageName,
                                const char* panelName, const QString& title) {
    *page = new QWidget(tabs);
    (*page)->setObjectName(QString::fromUtf8(pageName));
    auto* panel = new widgets::FillPanel(*page);
    panel->setObjectName(QString::fromUtf8(panelName));
    auto* layout = new QVBoxLayout(*page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    tabs->addTab(*page, title);
    return panel;
}

namespace {

// The money columns the lists show: prices and costs, credit limits,
// document totals and the contacts' period values (PtdRecV, ...).
bool isMoneyColumn(const QString& field) {
    static const QStringList money{
        QStringLiteral("UCost"),    QStringLiteral("UPrice"),      QStringLiteral("OpenCost"),
        QStringLiteral("KitCost"),  QStringLiteral("CreditLimit"), QStringLiteral("GrossTotal"),
        QStringLiteral("NetTotal"), QStringLiteral("ShpCost"),     QStringLiteral("Discount$")};
    // Period values are told by their shape: PtdRecV starts with Ptd and ends with V, so it counts
    // as money; a Ptd field with another last letter does not.
    return money.contains(field) ||
           (field.startsWith(QLatin1String("Ptd")) && field.endsWith(QLatin1Char('V')));
}

}  // namespace

std::vector<grid::GridColumn> ListGridColumns(const std::vector<TListColumn>& columns) {
    std::vector<grid::GridColumn> result;
    for (const TListColumn& c : columns) {
        grid::GridColumn column;
        column.field = QString::fromUtf8(c.Field);
        // Reads the first character, so a caption may be empty but not null.
        column.caption = *c.Caption != '\0' ? QString::fromUtf8(c.Caption) : column.field;
        column.visible = c.Visible;
        column.readOnly = true;
        // One look for one kind of value in every list: money and a
        // percentage as their edits on the card show them, a price
        // schedule by its name, quantities in the quantity format.
        if (column.caption.endsWith(QLatin1Char('%'))) {
            column.displayFormat = PercentFormat;
        } else if (isMoneyColumn(column.field)) {
            column.displayFormat = CurrencyFormat();
        } else if (column.field == QLatin1String("PriceSchedule")) {
            // The value is an index into PriceScheduleNames, 0 being the first name. A null, a
            // text that is no number or a level outside the list keeps the grid's own text, so
            // at() stays within range.
            column.getText = [](const QVariant& value, const QModelIndex&, const QString& text) {
                bool number = false;
                const int level = value.toInt(&number);
                return number && level >= 0 && level < PriceScheduleNames().size()
                           ? PriceScheduleNames().at(level)
                           : text;
            };
        }
        result.push_back(column);
    }
    ShowQuantities(result);
    return result;
}

void FillUnitList(QComboBox* box) {
    // Clearing and refilling would otherwise report index changes to the form while the list is
    // half built.
    const QSignalBlocker quiet(box);
    box->clear();
    db::DataSet& units = dm().tblUOM;
    if (units.isOpen()) {
        // The table is shared through dm, so its current row is remembered and restored for
        // whoever else is placed on it.
        const auto bookmark = units.bookmark();
        for (units.first(); !units.eof(); units.next()) {
            box->addItem(units.asString(QStringLiteral("UOMID")));
        }
        units.gotoBookmark(bookmark);
    }
    // A QComboBox that is not editable selects the first entry added to it, hence the explicit
    // reset.
    box->setCurrentIndex(-1);
}

void ApplyPriceFromMargin(const widgets::MoneyEdit* UCost, const widgets::MoneyEdit* ProfitMargin,
                          widgets::MoneyEdit* UPrice) {
    // Without this, setting the price would emit valueChanged, and a form that ties the price to
    // ApplyMarginFromPrice would overwrite the margin just typed.
    const QSignalBlocker quiet(UPrice);
    UPrice->setValue(PriceFromMargin(UCost->value(), ProfitMargin->value()));
}

void ApplyMarginFromPrice(const widgets::MoneyEdit* UCost, widgets::MoneyEdit* ProfitMargin,
                          const widgets::MoneyEdit* UPrice) {
    // No value means that no margin can be worked out; the edit then keeps what it shows.
    if (const auto margin = MarginFromPrice(UCost->value(), UPrice->value())) {
        const QSignalBlocker quiet(ProfitMargin);
        ProfitMargin->setValue(*margin);
    }
}

TPictureBox::TPictureBox(QWidget* parent, QMenu* menu) : QLabel(parent), menu_(menu) {
    setFrameShape(QFrame::StyledPanel);
    setAlignment(Qt::AlignCenter);
}

// Bytes that do not decode, empty ones included, clear the box. A picture is scaled once, up or
// down, for the size the box has at this call: in a room of 100 by 100, one of 400 by 200 becomes
// 100 by 50.
void TPictureBox::SetPicture(const QByteArray& bytes) {
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        clear();
        return;
    }
    const QSize room = contentsRect().size().isEmpty() ? size() : contentsRect().size();
    setPixmap(
        QPixmap::fromImage(image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TPictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QLabel::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void TPictureBox::contextMenuEvent(QContextMenuEvent* event) {
    if (menu_ != nullptr) {
        menu_->exec(event->globalPos());
    } else {
        QLabel::contextMenuEvent(event);
    }
}

bool ChooseItemPicture(QWidget* parent, const std::function<QString()>& chooser,
                       QByteArray* bytes) {
    const QString path =
        chooser ? chooser()
                : AskPictureFile(parent, QStringLiteral("Add Item Photo - Valdermok Tallivex 2001"),
                                 QStringLiteral("Graphic Files|*.bmp"), QStringLiteral("bmp"));
    // An empty path means that nothing was chosen; the file is then not read and `bytes` stays as
    // it was.
    return !path.isEmpty() && ReadPictureFile(path, bytes);
}
