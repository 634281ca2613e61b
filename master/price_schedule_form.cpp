#include "master/price_schedule_form.h"

#include "app/icon_table.h"
#include "app/module_host.h"
#include "app/module_switcher.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "data/users.h"
#include "master/maintenance_form.h"
#include "master/rules/price_schedule_grid.h"
#include "platform/db/currency.h"
#include "platform/format/display_format.h"
#include "platform/widgets/money_edit.h"
#include "platform/widgets/wait_cursor.h"

#include <QAction>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString kRight = S("PriceSchedule");

QString currencyFormat() {
    return AppContext::current() != nullptr ? DisplayFormats().CurrencyDisplayFormat : QString();
}

// Money shown as currency and edited with four decimals; the key columns
// of a row grey with white text, as they cannot be edited.
class PriceScheduleDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(TPriceScheduleModel::LevelRole).toInt() != 3) {
            option->font.setBold(true);
            return;
        }
        const int column = index.column();
        if (TPriceScheduleModel::IsMoneyColumn(column)) {
            option->text =
                display::formatValue(index.data(TPriceScheduleModel::ValueRole), currencyFormat());
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        } else if (column <= TPriceScheduleModel::colItemID) {
            option->backgroundBrush = QColor(Qt::gray);
            option->palette.setColor(QPalette::Text, Qt::white);
        }
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* edit = new widgets::MoneyEdit(parent);
        edit->setDisplayFormat(S(",0.0000"));
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<widgets::MoneyEdit*>(editor)->setValue(
            db::Currency::fromDouble(index.data(TPriceScheduleModel::ValueRole).toDouble()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        model->setData(index,
                       QVariant::fromValue(static_cast<widgets::MoneyEdit*>(editor)->value()));
    }
};

}  // namespace

TfrmPriceSchedule::TfrmPriceSchedule(TModuleSwitcher& switcher) : switcher_(switcher) {
    setObjectName(S("frmPriceSchedule"));
    setWindowTitle(S("Price Schedule"));
    pnlPriceSchedule = new QWidget(this);
    pnlPriceSchedule->setObjectName(S("pnlPriceSchedule"));

    tbPriceSchedule = new QToolBar(pnlPriceSchedule);
    tbPriceSchedule->setObjectName(S("tbPriceSchedule"));
    tbPriceSchedule->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbPriceSchedule->setMovable(false);
    if (AppContext::current() != nullptr && !DisplayFormats().UIFontName.isEmpty()) {
        QFont font = tbPriceSchedule->font();
        font.setFamily(DisplayFormats().UIFontName);
        tbPriceSchedule->setFont(font);
    }
    const auto button = [this](const char* name, const QString& caption, const QString& hint,
                               TFormIcon icon, const char* key) {
        QAction* a = tbPriceSchedule->addAction(FormIcon(icon), caption);
        a->setObjectName(S(name));
        SetHint(a, hint);
        if (key != nullptr) {
            a->setShortcut(QKeySequence(S(key)));
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            pnlPriceSchedule->addAction(a);
        }
        return a;
    };
    tbSave =
        button("tbSave", S("&Save"), S("Save|Save all changes made"), TFormIcon::Save, "Alt+S");
    tbExpandAll = button("tbExpandAll", S("E&xpand All"), S("Expand All|Open every group"),
                         TFormIcon::MoveDown, "Alt+X");
    tbCollapseAll = button("tbCollapseAll", S("Collapse All"), S("Collapse All|Close every group"),
                           TFormIcon::MoveUp, nullptr);
    connect(tbSave, &QAction::triggered, this, &TfrmPriceSchedule::tbSaveClick);
    connect(tbExpandAll, &QAction::triggered, this, &TfrmPriceSchedule::tbExpandAllClick);
    connect(tbCollapseAll, &QAction::triggered, this, &TfrmPriceSchedule::tbCollapseAllClick);

    dxdbgPriceSchedule = new QTreeView(pnlPriceSchedule);
    dxdbgPriceSchedule->setObjectName(S("dxdbgPriceSchedule"));
    dxdbgPriceSchedule->setItemDelegate(new PriceScheduleDelegate(dxdbgPriceSchedule));
    dxdbgPriceSchedule->setUniformRowHeights(true);
    dxdbgPriceSchedule->setAlternatingRowColors(true);
    dxdbgPriceSchedule->setEditTriggers(QAbstractItemView::DoubleClicked |
                                        QAbstractItemView::EditKeyPressed |
                                        QAbstractItemView::AnyKeyPressed);
    dxdbgPriceSchedule->setSelectionBehavior(QAbstractItemView::SelectItems);

    auto* v = new QVBoxLayout(pnlPriceSchedule);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(tbPriceSchedule);
    v->addWidget(dxdbgPriceSchedule, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlPriceSchedule);
    resize(800, 480);
}

TfrmPriceSchedule::~TfrmPriceSchedule() {
    dxdbgPriceSchedule->setModel(nullptr);
}

void TfrmPriceSchedule::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(S("Price Schedule"));
    main.SetHeaderImage(20);
    dxdbgPriceSchedule->setModel(nullptr);
    model_ = std::make_unique<TPriceScheduleModel>(dm().InvDatabase);
    dxdbgPriceSchedule->setModel(model_.get());
    for (int column : {int(TPriceScheduleModel::colName), int(TPriceScheduleModel::colItemDesc),
                       int(TPriceScheduleModel::colLocDesc)}) {
        dxdbgPriceSchedule->setColumnHidden(column, true);
    }
    dxdbgPriceSchedule->header()->resizeSection(0, 260);
    // A new customer, vendor, item or location adds rows: the groups are
    // read again and the edits stay.
    notice_ = connect(&dm().DenseRowsNotice, &TDenseRowsNotice::DenseRowsChanged, this, [this] {
        if (model_) {
            model_->Reload();
        }
    });
}

void TfrmPriceSchedule::DeactivateModule() {
    CurrentUser().EndGrant(kRight);
    disconnect(notice_);
    // Leaving drops what was not saved.
    dxdbgPriceSchedule->setModel(nullptr);
    model_.reset();
}

void TfrmPriceSchedule::tbSaveClick() {
    if (!model_) {
        return;
    }
    dxdbgPriceSchedule->setFocus();  // an open editor hands its value over first
    QString error;
    {
        const widgets::WaitCursor hourglass;
        try {
            model_->SaveEdits();
        } catch (const std::exception& e) {
            error = UpgradeErrorText(e);
        }
    }
    if (!error.isEmpty()) {
        ShowErrorMessage(error);
    }
}

void TfrmPriceSchedule::tbExpandAllClick() {
    if (!model_) {
        return;
    }
    const widgets::WaitCursor hourglass;
    if (model_->RowTotal() <= ExpandAllRows) {
        dxdbgPriceSchedule->expandAll();
        for (int i = 0; i < model_->rowCount(); ++i) {
            dxdbgPriceSchedule->expandRecursively(model_->index(i, 0));
        }
        return;
    }
    // Millions of rows would not fit in memory: the locations and items
    // open, each contact group is read when the user opens it.
    for (int i = 0; i < model_->rowCount(); ++i) {
        dxdbgPriceSchedule->expandRecursively(model_->index(i, 0), 1);
    }
    switcher_.MainWindow().SetStatusText(
        S("The price schedule holds %L1 rows: open a contact group to see its rows.")
            .arg(model_->RowTotal()));
}

void TfrmPriceSchedule::tbCollapseAllClick() {
    dxdbgPriceSchedule->collapseAll();
}
