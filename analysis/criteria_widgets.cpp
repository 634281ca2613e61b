/*
 * Builds the controls that the analysis criteria forms have in common and carries a form over to
 * its report. The builder functions create widgets under the parent they are given and hand back
 * pointers, keeping no state of their own; connecting signals is left to the caller. Opening a
 * report is deferred to the event loop, and a failure there leads back to the criteria. Cell
 * colouring reads one data row and writes only to the style passed in.
 */
#include "analysis/criteria_widgets.h"

#include "analysis/engine/costing.h"
#include "analysis/engine/stock_watch.h"
#include "app/module_switcher.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/schema_upgrade.h"
#include "data/utilities.h"
#include "platform/db/dataset.h"
#include "platform/grid/grid_types.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/keyboard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

TMethodAndDate MakeMethodAndDate(QWidget* parent) {
    TMethodAndDate m;
    m.Label = new QLabel(QStringLiteral("V&aluation Method :"), parent);
    m.Label->setObjectName(QStringLiteral("lblValuationMethod"));
    m.Combo = new QComboBox(parent);
    m.Combo->setObjectName(QStringLiteral("cbValuationMethod"));
    // A method's position in the list is its index for MethodFromIndex, so the combo's current
    // index can be turned straight back into a method. That function answers FIFO for an index
    // outside its table: a fourth pass, with i = 3, would list FIFO twice.
    for (int i = 0; i < 3; ++i) {
        m.Combo->addItem(
            QString::fromLatin1(costing::MethodInfo(costing::MethodFromIndex(i)).Caption));
    }
    m.Combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m.Label->setBuddy(m.Combo);
    m.ByDate = new QCheckBox(QStringLiteral("&By :"), parent);
    m.ByDate->setObjectName(QStringLiteral("chkByDate"));
    m.Date = widgets::NewDateEdit(parent, QStringLiteral("dtpByDate"));
    m.Date->setDate(QDate::currentDate());
    // Matches the box, which starts unticked; EnableDatePicker keeps the two in step after that.
    m.Date->setEnabled(false);
    // Created without a parent, so it belongs to no one until the caller adds it to a layout.
    m.Row = new QHBoxLayout;
    m.Row->addWidget(m.Label);
    m.Row->addWidget(m.Combo);
    m.Row->addSpacing(16);
    m.Row->addWidget(m.ByDate);
    m.Row->addWidget(m.Date);
    m.Row->addStretch(1);
    return m;
}

void EnableDatePicker(QCheckBox* box, QDateEdit* picker) {
    // Enabling comes first because Qt gives no focus to a disabled widget.
    picker->setEnabled(box->isChecked());
    if (box->isChecked()) {
        picker->setFocus();
    }
}

QToolButton* AddToolButton(QToolBar* bar, const char* name, const QString& caption,
                           const QString& hint, const QString& longHint, TFormIcon icon,
                           const QKeySequence& key) {
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(22, 22));
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setStatusTip(longHint);
    b->setIcon(FormIcon(icon));
    b->setAutoRaise(true);
    // Set on the button as well, since a tool button added through addWidget does not take over
    // the bar's style.
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    widgets::giveKey(b, key);
    bar->addWidget(b);
    return b;
}

QToolButton* AddReportButton(QToolBar* bar) {
    // R and P are the main menu's letters, O the valuation's Options.
    return AddToolButton(bar, "tbReport", QStringLiteral("R&eport"), QStringLiteral("Report"),
                         QStringLiteral("Click here to generate current report"),
                         TFormIcon::Report);
}

void UseUIFont(QWidget* widget) {
    // Works on a copy of the current font, so size and weight stay as they were and only the
    // family changes.
    QFont font = widget->font();
    font.setFamily(DisplayFormats().UIFontName);
    widget->setFont(font);
}

void GridMenusForPage(TModuleSwitcher& switcher, bool ResultShown) {
    IMainWindow& main = switcher.MainWindow();
    if (!ResultShown) {
        main.CloseFieldChooser();
    }
    main.EnableGridMenus(ResultShown, ResultShown);
}

void ShowReportView(TModuleSwitcher& switcher, int view) {
    // After the button's click has returned: a view that fails to enter
    // frees its criteria form, button and all.
    QTimer::singleShot(0, switcher.DisplayPanel(), [&switcher, view] {
        // Runs from the event loop, where no caller could catch an exception, so both attempts
        // handle their own.
        try {
            switcher.ShowModule(view);
        } catch (const std::exception& e) {
            ShowErrorMessage(UpgradeErrorText(e));
            // Back to the criteria rather than an empty window.
            try {
                // Tried once only: if this fails too, the error is shown and nothing further is
                // opened.
                switcher.ShowModule(ReportBackTarget(view));
            } catch (const std::exception& again) {
                ShowErrorMessage(UpgradeErrorText(again));
            }
        }
    });
}

bool ColourOnHandCell(const db::DataSet& Rows, int Row, grid::CellStyle& Style) {
    auto at = [&](const char* field) {
        return Rows.valueAt(Row, Rows.fieldIndex(QString::fromLatin1(field)));
    };
    switch (stockwatch::StockState(at("OnHand"), at("ReorderQty"), at("MinQty"))) {
        case stockwatch::TStockState::AtOrBelowMinimum:
            Style.background = QColor(Qt::red);
            Style.foreground = QColor(Qt::white);
            return true;
        case stockwatch::TStockState::Reorder:
            Style.background = QColor(Qt::yellow);
            Style.foreground = QColor(Qt::black);
            return true;
        // Style has not been touched on this path.
        case stockwatch::TStockState::Sufficient:
            break;
    }
    return false;
}
