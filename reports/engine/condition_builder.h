#pragma once

#include "reports/engine/condition_vocabulary.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QVariant>

#include <vector>

struct FieldCatalogue;

// The condition editor's model and the builder of its condition text: the
// body of a WHERE clause, as the criteria forms put it into their memo.
namespace criteria {

// A value shown to the user under one text and written under another
// ("Customer " stands for "C").
struct PickEntry {
    QString shown;
    QString value;
};

// A field the editor offers: a column of the criteria's table.
struct ConditionField {
    QString name;   // the column
    QString label;  // what the user reads
    Category category = Category::Unknown;
    std::vector<PickEntry> pickList;  // empty: the value is typed
    // The table the column belongs to when it is not the form's own (a
    // contact's address type is the address's column).
    QString table = {};
};

// The fields of one criteria form: its table and its columns.
struct ConditionFields {
    QString table;
    std::vector<ConditionField> fields;

    const ConditionField* field(const QString& name) const;  // letter case ignored
};

// The fields of a catalogue (field_catalogues.h), each in the category of
// its column's type in the company file. With typePickList the field Type
// is a text field whose values are "Customer " for "C" and "Vendor " for
// "V".
ConditionFields conditionFields(const FieldCatalogue& catalogue, bool typePickList);

enum class Operation { And, Or };

// One condition of the editor. Values by category: text (QString),
// number (double or integer), date (QDate), Boolean (bool), time
// (QTime); as many as the template takes.
struct Condition {
    QString field;    // column name
    QString caption;  // the template's caption, "~" included
    QVariantList values;
    int indent = 0;  // nesting level, 0 at the outside
    // How this condition joins the next one.
    Operation operation = Operation::And;

    friend bool operator==(const Condition&, const Condition&) = default;
};

// What the date parameters are computed from.
struct DateContext {
    QDate today = QDate::currentDate();
    Qt::DayOfWeek firstDayOfWeek = QLocale().firstDayOfWeek();
};

// The dates of :SYSTODAY and the other parameters on `context`, by name.
QDate systemDate(const QString& parameter, const DateContext& context);

// The condition text of `conditions` over `fields`: each condition its
// template's filter text, the field as "Table"."Column", each value
// written as a literal of its category (text quoted, apostrophes doubled;
// dates as quoted ISO dates; numbers with "."; Booleans 1 and 0); joined
// by "and" or "or", with parentheses around deeper indented runs. Empty
// for no conditions. Raises EValdermok for a field, template or value
// that does not fit (conditionsProblem tells first).
QString buildConditionText(const ConditionFields& fields, const std::vector<Condition>& conditions,
                           const DateContext& context = DateContext());

// What is wrong with a condition for these fields (unknown field, a
// template its category does not offer, a value missing or of the wrong
// kind, an indent below 0 or more than one deeper than the condition
// before it); empty when nothing is. Values read from a file come as
// JSON gives them (dates as ISO text): normalise converts them to the
// values the builder takes.
QString conditionsProblem(const ConditionFields& fields, std::vector<Condition>& conditions,
                          bool normalise = false);

// The line the editor shows for a condition: the field's label, the
// caption and the values (":Value1 and :Value2" for two), in the user's
// locale; the caption's underlined words as rich text when `rich`.
QString captionLine(const ConditionField& field, const ConditionTemplate& tmpl,
                    const QVariantList& values, bool rich = false,
                    const QLocale& locale = QLocale());

// One value as the user reads it.
QString displayValue(const ConditionField& field, const QVariant& value,
                     const QLocale& locale = QLocale());

}  // namespace criteria
