#pragma once

// Pieces the stock and the trade document forms share on screen: the unit
// look-up of a line, the red of voided documents in a list, the "*Voided*"
// label, the item display filter on the item table and the batch pick
// list of the lines grid. Each document frame builds its own pages around
// them; a rule mended here is mended for every document.

#include "app/lookup_binding.h"
#include "platform/grid/data_grid.h"

#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QWidget;
namespace db {
class DataSet;
}
namespace widgets {
class MoneyEdit;
}

// A list grid's cell styler: rows whose `Voided` is true in red with white
// text, except where the selection is. `header` gives the data set the
// grid shows (asked at each paint, so a form may rebind it).
grid::DataGrid::CellStyler VoidedRowStyler(std::function<db::DataSet&()> header);

// The bold red "*Voided*" label of a document header, hidden.
QLabel* NewVoidedLabel(QWidget* parent);

// Puts the preferences' item display filter on `items` (dm's tblItem), or
// takes it off when every item is shown.
void ApplyItemDisplayFilter(db::DataSet& items);

// What the look-up cells of a document's lines say of a typed text that
// names no item, location or unit ("%1": the text, which stays in the cell
// to be put right).
inline constexpr const char* kUnknownItemText = "There is no item with the ID \"%1\".";
inline constexpr const char* kUnknownItemDescText = "There is no item described as \"%1\".";
inline constexpr const char* kUnknownLocationText = "There is no location with the ID \"%1\".";
inline constexpr const char* kUnknownUnitText = "\"%1\" is not a unit of this item.";
// What a description cell says of a description several items share, the
// list opening on them.
inline constexpr const char* kSeveralItemsDescText =
    "\"%1\" describes several items: choose one from the list.";

// The look-ups of a typed line, alike in every document's lines: the item
// by its ID, the item by its description (a description typed or picked
// chooses the item it describes; one that several items share opens the
// list on them), the location and the unit (among the units `units` offers
// for the line). `items` and `locations` are dm's tblItem and tblLocation:
// an ID or description they lack is looked for in the file before it is
// refused, and when the file has it (added on another workstation) the
// table is read again and takes it.
void SetItemLookup(grid::GridColumn& column, QAbstractItemModel* items);
void SetItemDescLookup(grid::GridColumn& column, QAbstractItemModel* items);
void SetLocationLookup(grid::GridColumn& column, QAbstractItemModel* locations);
void SetUnitLookup(grid::GridColumn& column, QAbstractItemModel* units);

// The texts of the batch pick list (Lookup group 28) in table order; empty
// while no company file is open.
QStringList BatchPickItems();

// The footer edits of a document with a discount, two taxes and shipping,
// laid out in three rows on `box` (gross, discount % and amount; tax 1 and
// shipping; tax 2 and net). Gross and net are read-only, out of the tab
// order and bold; the rates start locked (read-only and silver).
struct TDocumentFooterEdits {
    QLabel* lblGrossTotal;
    widgets::MoneyEdit* ceGrossTotal;
    QLabel* lblDisc;
    widgets::MoneyEdit* ceDisc;
    QLabel* lblDiscount;
    widgets::MoneyEdit* ceDiscount;
    QCheckBox* chkTax1;
    QLabel* lblTax1;
    widgets::MoneyEdit* ceTax1;
    QCheckBox* chkTax2;
    QLabel* lblTax2;
    widgets::MoneyEdit* ceTax2;
    QLabel* lblShpCost;
    widgets::MoneyEdit* ceShpCost;
    QLabel* lblNetTotal;
    widgets::MoneyEdit* ceNetTotal;
};
TDocumentFooterEdits NewDocumentFooterEdits(QWidget* box);

// The tax names on their boxes and labels ("Tax 1" and "Tax 2" for blank
// names); an "&" in a name shows as itself.
void ShowTaxNames(const TDocumentFooterEdits& footer, const QString& tax1, const QString& tax2);
