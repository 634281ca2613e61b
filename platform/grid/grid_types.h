#pragma once

#include <QColor>
#include <QFont>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QAbstractItemModel;

namespace grid {

// Roles the grid reads from the model it shows.
// The stored value (db::Currency, QDate, bool ...) used for sorting,
// grouping, summing and exporting; the same role as db::DataSetModel's.
// Models without it are read through Qt::EditRole.
inline constexpr int ValueRole = Qt::UserRole + 1;
// Optional header role naming a column's field, for models other than
// db::DataSetModel (which the grid asks directly); otherwise a column is
// found by its header text.
inline constexpr int FieldNameRole = Qt::UserRole + 2;

enum class Look { Standard = 0, Flat = 1, UltraFlat = 2 };

enum class EditorKind {
    Auto,  // from the value: check box for bool, date for dates, number, money, text
    None,  // never edited
    Text,
    Number,
    Money,  // db::Currency, four decimals at most
    Check,
    Date,
    PickList,  // text with a drop-down of suggested values (GridColumn::pickItems)
    Lookup,    // a value chosen from another model (GridColumn::lookup)
    Memo       // text of several lines
};

enum class SummaryKind { None, Count, Sum, Min, Max, Average };

// A column whose value is picked from another model, as a unit among an
// item's conversions or an item among all items.
struct LookupSource {
    QPointer<QAbstractItemModel> model;
    QString keyField;        // column of `model` matched against the row's key
    QString resultField;     // column of `model` the cell shows; empty: keyField
    QStringList listFields;  // columns shown in the drop-down; empty: resultField
    // The row's field that holds the key and receives a picked key; empty:
    // the column's own field. A description column that picks an item by
    // description sets its field to the description and this to the item ID.
    QString rowKeyField;
    int dropDownRows = 8;
    // What the cell says when the text typed into it names no row of
    // `model` ("%1": the text); empty: a general text.
    QString unknownText;
    // What it says of a text that several rows of `model` show (a
    // description two items share), the list opening on them to choose
    // from ("%1": the text); empty: a general text.
    QString severalText;
    // Brings `model` up to date with the file it was read from: the rows
    // added and removed since (on another workstation), and with `true`
    // the rows changed since as well, which takes a look at every row of
    // the file. Asked for the rows added before a text that names no row
    // of `model` is refused or a completion is taken in place of the text
    // typed, then for the rows changed while the text still names none,
    // and for every change before the list drops down; true when `model`
    // changed. Empty: `model` is all there is.
    std::function<bool(bool everything)> catchUp;
};

struct GridColumn {
    QString field;    // column of the model (field name)
    QString caption;  // empty: the model's header text, else the field name
    QString name;     // identity in stored layouts; empty: the field name
    int width = 0;    // pixels; 0: from the caption
    bool visible = true;
    Qt::Alignment alignment = {};  // 0: from the model (numbers right)
    QString displayFormat;         // see DisplayFormat
    EditorKind editor = EditorKind::Auto;
    bool readOnly = false;
    int maxLength = 0;  // text editors; 0: no limit
    QStringList pickItems;
    LookupSource lookup;
    QColor background;  // invalid: the grid's colours
    QColor foreground;
    int band = -1;  // index into the grid's bands; -1: the first band
    int row = 0;    // line of the record this column sits on (records of several lines)
    bool allowGrouping = true;
    bool allowSorting = true;
    // Why a value typed into a number or money cell is refused (beyond the
    // bounds of what the column holds); empty when it is taken. A refused
    // text stays in the cell, told, as one that is no number does.
    std::function<QString(const QVariant& value)> check;
    // Text shown instead of the formatted value (the column's get-text
    // handler); receives the value and the model index of the cell.
    std::function<QString(const QVariant& value, const QModelIndex& index, const QString& text)>
        getText;

    QString id() const { return name.isEmpty() ? field : name; }
};

struct GridBand {
    GridBand() = default;
    GridBand(const QString& caption, bool visible = true, Qt::Alignment alignment = Qt::AlignCenter)
        : caption(caption), visible(visible), alignment(alignment) {}

    QString caption;
    bool visible = true;
    Qt::Alignment alignment = Qt::AlignCenter;
};

// A total shown in the grid's footer and/or in the footer of every group.
struct SummaryItem {
    SummaryItem() = default;
    SummaryItem(const QString& field, SummaryKind kind, const QString& format = QString(),
                const QString& column = QString(), bool inFooter = true, bool inGroupFooter = true)
        : field(field),
          kind(kind),
          format(format),
          column(column),
          inFooter(inFooter),
          inGroupFooter(inGroupFooter) {}

    QString field;  // values that are counted or summed
    SummaryKind kind = SummaryKind::Sum;
    QString format;  // DisplayFormat pattern; empty: the column's display format
    QString column;  // id of the column it is shown under; empty: the column of `field`
    bool inFooter = true;
    bool inGroupFooter = true;
    // The field naming the unit each value is counted in (quantities of
    // several units): a total is shown, followed by that unit, only where
    // the records with a value other than 0 share one unit; else none.
    // Empty: the values need no unit.
    QString unitField;

    // The id of the column the total is shown under.
    QString shownUnder() const { return column.isEmpty() ? field : column; }
};

enum class RowKind { Record = 0, Group = 1, GroupFooter = 2 };

// What a cell-style callback is told about the cell being drawn.
struct CellInfo {
    QModelIndex index;  // index of the model shown (invalid on group and footer rows)
    int sourceRow = -1;
    QString column;  // column id
    RowKind kind = RowKind::Record;
    int level = 0;  // group level (group and footer rows)
    bool selected = false;
    bool focused = false;
};

// Colours and font a cell is drawn with; a callback may change them.
struct CellStyle {
    QColor background;
    QColor foreground;
    QFont font;
};

}  // namespace grid
