#pragma once

// What the analysis forms share: the method and cut-date row of the stock
// ledger card and the stock valuation, the toolbar buttons and the
// programme's UI font on the labels that take it.

#include "app/icon_table.h"

#include <QKeySequence>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QToolBar;
class QToolButton;
class QWidget;
class TModuleSwitcher;
namespace db {
class DataSet;
}
namespace grid {
struct CellStyle;
}

// "Valuation Method :" with the three methods, and "By :" with a date
// picker that is off until the box is ticked.
struct TMethodAndDate {
    QLabel* Label;
    QComboBox* Combo;   // cbValuationMethod
    QCheckBox* ByDate;  // chkByDate
    QDateEdit* Date;    // dtpByDate
    QHBoxLayout* Row;   // the four in one row, for the caller's layout
};
TMethodAndDate MakeMethodAndDate(QWidget* parent);

// The picker follows its box; ticking it puts the cursor in the picker.
void EnableDatePicker(QCheckBox* box, QDateEdit* picker);

// A toolbar button with the program's icon, its hint and its status text,
// and `key` (one of widgets::CommandKeys) where its caption has no letter.
QToolButton* AddToolButton(QToolBar* bar, const char* name, const QString& caption,
                           const QString& hint, const QString& longHint, TFormIcon icon,
                           const QKeySequence& key = {});
// tbReport: "Report|Click here to generate current report".
QToolButton* AddReportButton(QToolBar* bar);

void UseUIFont(QWidget* widget);

// The main window's grid commands (export, field chooser) serve a criteria
// form's Result page only; another page closes the field chooser.
void GridMenusForPage(TModuleSwitcher& switcher, bool ResultShown);

// Shows a report view from its criteria form; an error of the view's
// entry (a database error while it costs) is shown, not passed on.
void ShowReportView(TModuleSwitcher& switcher, int view);

// The on-hand cell of the Inventory row `Row` of `Rows` in the colours of
// its stock state: red with white text at or below the minimum, yellow
// with black down to the reorder quantity. A sufficient stock is left as
// it is and gives false, for each grid to show it its own way.
bool ColourOnHandCell(const db::DataSet& Rows, int Row, grid::CellStyle& Style);
