#pragma once

#include "data/schema.h"

#include <QString>

#include <vector>

// The condition vocabulary of every condition editor of the program: the
// field categories and the 67 condition templates, as one table.
namespace criteria {

// Which templates a field gets, by the type of its column.
enum class Category { Text, Memo, Date, Time, Number, Boolean, Unit, Unknown };
inline constexpr int CategoryCount = 8;

// Text columns "Text", memo columns "Memo", dates "Date", every kind of
// number and money "Number", Yes/No "Boolean", anything else "Unknown".
// No column type gives "Time" or "Unit".
Category categoryOf(schema::Type type);

// One template: a caption the user reads (words between "~" are shown
// underlined), a filter text with the placeholders :Field, :Value, :Value1,
// :Value2, :DayAfterValue and the date parameters (:SYSTODAY, ...), and the
// text put around the user's value.
struct ConditionTemplate {
    Category category;
    QString caption;
    QString filter;
    QString prefix;
    QString suffix;
    // Only templates of usage 0 are offered (the memo templates that take
    // a value carry 1).
    int usage = 0;

    // How many values the user gives: 0, 1 or 2 (:Value1 and :Value2).
    int valueCount() const;
};

// The 67 templates in 8 categories.
const std::vector<ConditionTemplate>& conditionTemplates();
// The templates offered for a category (usage 0), in table order.
std::vector<const ConditionTemplate*> offeredTemplates(Category category);
// The offered template of a category with this caption (exactly as in the
// table, "~" included), or nullptr.
const ConditionTemplate* findTemplate(Category category, const QString& caption);

// The caption as the user reads it: "is ~today~" becomes "is today".
QString plainCaption(const QString& caption);
// The caption as rich text, the words between "~" underlined and the rest
// escaped.
QString richCaption(const QString& caption);

}  // namespace criteria
