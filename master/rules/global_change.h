#pragma once

// The global cost and price change: one arithmetic operation on a column of
// a selection of items (with the dependent column recomputed) or on chosen
// prices and discounts of a selection of price-schedule rows. Both run as
// set-based statements with every value bound, each change in one
// transaction, money rounded to four decimals half to even as it is stored.

#include "platform/db/currency.h"

#include <QString>
#include <QVariantList>

#include <array>
#include <utility>
#include <vector>

namespace db {
class Connection;
}
class TProgress;

// The operations of the lists, by list index.
enum class TChangeOperation { Plus = 0, Minus = 1, Multiply = 2, Divide = 3 };
const std::vector<QString>& ChangeOperationTexts();  // "Plus (+)" .. "Divide (/)"

// A column that one operation changes by a value.
struct TColumnChange {
    TChangeOperation Operation = TChangeOperation::Multiply;
    db::Currency Value;
};

// ----- items

// The item's money columns the change and its recompute act on.
enum class TCostField { UCost = 0, ProfitMargin = 1, UPrice = 2 };
// "unit cost", "profit margin", "unit price": the words of the messages.
QString CostFieldWords(TCostField field);

// A range of keys chosen by a "From :" and a "To :" box: both ticked and
// different, from..to; both and equal, that key alone; one of them, the
// open range; neither, no condition. A ticked box with no key chosen
// compares with the empty text.
struct TKeyRange {
    bool UseFrom = false;
    QString From;
    bool UseTo = false;
    QString To;
    bool Used() const { return UseFrom || UseTo; }
};

// Which items change: by ID range, or by classification (each ticked text
// compared for equality; none ticked: every item).
struct TItemSelection {
    bool ByClassification = false;
    TKeyRange Items;
    bool UseClass = false;
    QString Class;
    bool UseCategory = false;
    QString Category;
    bool UseGroup = false;
    QString ProductGroup;
};

struct TItemChange {
    TCostField Changed = TCostField::UCost;
    TColumnChange Change;
    TCostField Dependent = TCostField::UPrice;  // never equal to Changed
    TItemSelection Selection;
};

// What the form must ask or refuse before the item change, for a value of
// zero: the refusal of a division ("Please enter a non-zero value for unit
// cost division.") or the question ("Are you sure that you want to apply a
// zero value to the unit cost?"); both empty for a value that is not zero.
struct TZeroValueCheck {
    QString Refusal;
    QString Question;
};
TZeroValueCheck CheckItemChangeValue(const TItemChange& change);

// The condition of the selection (empty for every item) and its values.
std::pair<QString, QVariantList> ItemSelectionSql(const TItemSelection& selection);
// The two statements: the change of the chosen column, then the recompute
// of the dependent one. An item whose divisor is 0 (a cost of 0 for the
// margin, a margin of -100 for the cost) keeps its dependent value.
std::vector<std::pair<QString, QVariantList>> ItemChangeStatements(const TItemChange& change);
// Runs both statements in one transaction (joined to an open one); raises
// after the rollback, so a failure of either leaves every item as it was.
// Returns the number of items changed.
int ApplyItemChange(db::Connection& c, const TItemChange& change);

inline const QString ItemChangeDoneText =
    QStringLiteral("The cost/price for the selected items have been updated.");

// ----- price schedules

// Price1, Discount1, .. Price4, Discount4, in this order.
inline constexpr int PriceScheduleColumnCount = 8;
const std::array<QString, PriceScheduleColumnCount>& PriceScheduleColumns();
// "Price 1", "Discount 1", ..: the boxes' captions without the colon.
QString PriceScheduleColumnCaption(int column);

struct TPriceScheduleChange {
    std::array<bool, PriceScheduleColumnCount> Ticked{};
    std::array<TColumnChange, PriceScheduleColumnCount> Changes{};
    TKeyRange Customers;  // "Customer"
    TKeyRange Vendors;    // "Or Vendor"
    TKeyRange Locations;  // "And Location"
};

// "Please select at least one of the prices/discounts to update the Price
// Schedule." when no box is ticked, else empty.
QString CheckPriceScheduleColumns(const TPriceScheduleChange& change);
// The zero check of one ticked column (empty texts when its value is not 0).
TZeroValueCheck CheckPriceScheduleValue(const TPriceScheduleChange& change, int column);

// (customer rows OR vendor rows) AND location rows, each part left out
// when none of its boxes is ticked; empty for every row.
std::pair<QString, QVariantList> PriceScheduleSelectionSql(const TPriceScheduleChange& change);
// "Price1 = RoundMoney(Price1 * ?), .." of the ticked columns, and values.
std::pair<QString, QVariantList> PriceScheduleSetSql(const TPriceScheduleChange& change);

// How many rows (by key) one statement of the price-schedule change
// covers: the progress window steps after each, several times a second
// on a company of ten million rows.
inline constexpr qint64 PriceScheduleRun = 200000;

// Changes the selected rows in one transaction (joined to an open one),
// a run of keys at a time so that `progress` (may be null) steps while it
// works. Raises after the rollback. Returns the number of rows changed.
qint64 ApplyPriceScheduleChange(db::Connection& c, const TPriceScheduleChange& change,
                                TProgress* progress);

inline const QString PriceScheduleChangeDoneText =
    QStringLiteral("The Price Schedule has been updated.");
