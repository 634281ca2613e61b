/*
 * Turns a list of conditions on table fields into the text of an SQL filter, and each condition
 * into a caption line for people to read. conditionFields derives the offered fields and their
 * categories from a catalogue and the company schema. A field's category then decides which
 * templates apply, which values fit and how a value is written. conditionsProblem checks the list
 * and can convert values read from a file; buildConditionText runs that check before it fills each
 * template's placeholders and joins the results by operation and indent. SQL literals are written
 * in fixed forms, while displayValue and captionLine follow the locale passed in.
 */
#include "reports/engine/condition_builder.h"

#include "data/exceptions.h"
#include "data/field_catalogues.h"
#include "platform/db/connection.h"
#include "platform/db/date_text.h"
#include "platform/db/sql_value.h"

#include <QTime>

#include <cmath>

namespace criteria {

namespace {

// Goes by the stored type, not by whether a conversion would work: the text "5" and a boolean both
// count as not numeric.
bool isNumeric(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

bool isIntegral(const QVariant& v) {
    return isNumeric(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

QString textLiteral(QString text) {
    // A NUL would end the statement's text early in SQLite.
    text.remove(QChar(0));
    // Doubling the quotes keeps a quote in the value from ending the literal: O'Brien becomes
    // 'O''Brien'.
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString numberLiteral(const QVariant& value) {
    if (isIntegral(value)) {
        return QString::number(value.toLongLong());
    }
    // The C locale's "." whatever the user's locale.
    return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
}

QDate dateOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime) {
        return value.toDateTime().date();
    }
    return value.toDate();
}

// Keeps the time of day when the value carries one; a plain date is written without a time.
QString dateLiteral(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime) {
        return textLiteral(db::dateTimeToSql(value.toDateTime()));
    }
    return textLiteral(db::dateToSql(value.toDate()));
}

// Whether `value` is a value of the field's category as the builder takes it.
bool fitsCategory(const ConditionField& field, const QVariant& value) {
    // A pick list overrides the category: the value must be a string equal, case included, to the
    // stored value of one entry, not to its shown text.
    if (!field.pickList.empty()) {
        for (const PickEntry& entry : field.pickList) {
            if (value.typeId() == QMetaType::QString && value.toString() == entry.value) {
                return true;
            }
        }
        return false;
    }
    switch (field.category) {
        case Category::Number:
        case Category::Unit:
            // NaN and the infinities are numeric by type but have no form as a number literal, so
            // they are refused here.
            return isNumeric(value) && std::isfinite(value.toDouble());
        case Category::Boolean:
            return value.typeId() == QMetaType::Bool;
        case Category::Date:
            return (value.typeId() == QMetaType::QDate && value.toDate().isValid()) ||
                   (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid());
        case Category::Time:
            return value.typeId() == QMetaType::QTime && value.toTime().isValid();
        case Category::Text:
        case Category::Memo:
        case Category::Unknown:
            return value.typeId() == QMetaType::QString;
    }
    return false;
}

// A value as JSON hands it over, converted to the builder's kind; an
// invalid variant when it cannot be.
QVariant fromFileValue(const ConditionField& field, const QVariant& value) {
    // Pick list values stay the strings they are, even for a number field, because fitsCategory
    // compares them as strings.
    if (!field.pickList.empty()) {
        return value;
    }
    switch (field.category) {
        case Category::Date:
            if (value.typeId() == QMetaType::QString) {
                const QString text = value.toString();
                // The length tells the two forms apart: ten characters are read as a date alone,
                // any other length as a date with a time.
                if (text.size() == 10) {
                    return db::dateFromSql(text);
                }
                return db::dateTimeFromSql(text);
            }
            break;
        case Category::Time:
            if (value.typeId() == QMetaType::QString) {
                // Text that is no time gives an invalid QTime, which fitsCategory then refuses.
                return QTime::fromString(value.toString(), Qt::ISODate);
            }
            break;
        case Category::Number:
        case Category::Unit:
            if (isNumeric(value)) {
                // The bound lies just below 2^53 (about 9.007e15), up to which a double holds
                // every whole number exactly and the cast to qlonglong cannot overflow. So 5.0
                // becomes 5, while 5.25 stays a double.
                const double d = value.toDouble();
                // Whole numbers stay whole ("5", not "5.0").
                if (std::abs(d) < 9.0e15 && d == std::floor(d)) {
                    return QVariant(qlonglong(d));
                }
                return QVariant(d);
            }
            break;
        default:
            break;
    }
    return value;
}

QString valueLiteral(const ConditionField& field, const ConditionTemplate& tmpl,
                     const QVariant& value) {
    // A number chosen from a pick list is still a number.
    if (!field.pickList.empty() && field.category != Category::Number) {
        return textLiteral(tmpl.prefix + value.toString() + tmpl.suffix);
    }
    switch (field.category) {
        case Category::Number:
        case Category::Unit:
            return numberLiteral(value);
        case Category::Boolean:
            return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case Category::Date:
            return dateLiteral(value);
        case Category::Time:
            // A fixed 24-hour form without milliseconds: five past two in the afternoon becomes
            // '14:05:00'.
            return textLiteral(value.toTime().toString(QStringLiteral("HH:mm:ss")));
        case Category::Text:
        case Category::Memo:
        case Category::Unknown:
            break;
    }
    // The template's prefix and suffix go inside the quotes, so a prefix and suffix of "%" turn
    // abc into '%abc%'.
    return textLiteral(tmpl.prefix + value.toString() + tmpl.suffix);
}

// Steps back to the latest first day of the week, which may be the day itself. Adding 7 keeps the
// remainder from going negative: for a Wednesday (3) and weeks from Sunday (7), (3 - 7 + 7) % 7
// gives 3 days back.
QDate startOfWeek(const QDate& day, Qt::DayOfWeek first) {
    return day.addDays(-((day.dayOfWeek() - int(first) + 7) % 7));
}

// Goes to day 1 before adding the months, so addMonths never has to shorten a day such as the 31st
// to fit the target month.
QDate startOfMonth(const QDate& day, int monthsLater) {
    return QDate(day.year(), day.month(), 1).addMonths(monthsLater);
}

QString qualifiedField(const QString& table, const QString& column) {
    return db::quoteIdentifier(table) + QLatin1Char('.') + db::quoteIdentifier(column);
}

// The filter text with each placeholder replaced: the text is read once,
// so a value holding ":Value" stays as the user wrote it.
QString fill(const QString& filter, const std::function<QString(const QString&)>& replacement) {
    QString out;
    for (qsizetype i = 0; i < filter.size();) {
        if (filter.at(i) == QLatin1Char(':')) {
            qsizetype end = i + 1;
            // Takes the longest run of name characters, so ":Value1" is read whole and not as
            // ":Value" followed by a 1.
            while (end < filter.size() &&
                   (filter.at(end).isLetterOrNumber() || filter.at(end) == QLatin1Char('_'))) {
                ++end;
            }
            const QString name = filter.mid(i + 1, end - i - 1);
            const QString text = name.isEmpty() ? QString() : replacement(name);
            // Null and empty differ here: a null replacement means the name is unknown and leaves
            // the colon and the name in the text, while an empty one would remove the placeholder.
            if (!text.isNull()) {
                out += text;
                i = end;
                continue;
            }
        }
        out += filter.at(i);
        ++i;
    }
    return out;
}

}  // namespace

// Takes the first match. The pointer leads into the `fields` vector, so it holds only while that
// vector is unchanged.
const ConditionField* ConditionFields::field(const QString& name) const {
    for (const ConditionField& f : fields) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &f;
        }
    }
    return nullptr;
}

ConditionFields conditionFields(const FieldCatalogue& catalogue, bool typePickList) {
    ConditionFields result;
    result.table = catalogue.table;
    const schema::Table* table = schema::findTable(schema::companyTables(), catalogue.table);
    for (const CatalogueField& f : catalogue.fields) {
        ConditionField field{f.name, f.label, Category::Unknown, {}, {}};
        // A field whose table or column the schema does not know is still offered; it stays
        // Unknown, and its values are handled as text.
        if (const schema::Column* column = table ? table->column(f.name) : nullptr) {
            field.category = categoryOf(column->type);
        }
        // Set after the schema lookup so that it wins over the column's own type: the field then
        // accepts just "C" or "V", and these are written as quoted text.
        if (typePickList && f.name.compare(QLatin1String("Type"), Qt::CaseInsensitive) == 0) {
            field.category = Category::Text;
            field.pickList = {{QStringLiteral("Customer "), QStringLiteral("C")},
                              {QStringLiteral("Vendor "), QStringLiteral("V")}};
        }
        result.fields.push_back(std::move(field));
    }
    return result;
}

// Resolves a placeholder name, ignoring case, against the context's today; an unknown name gives
// an invalid date. With weeks from Monday and today Wednesday 15 May, SYSThisWeek1 is 13 May,
// SYSNextWeek1 is 20 May and SYSNextWeek8 is 27 May, the day after next week ends. Likewise
// SYSNextMon1 is 1 June and SYSNextMon32 is 1 July, the day after next month ends.
QDate systemDate(const QString& parameter, const DateContext& context) {
    const QDate today = context.today;
    const QDate thisWeek = startOfWeek(today, context.firstDayOfWeek);
    const struct {
        const char* name;
        QDate date;
    } dates[] = {
        {"SYSTODAY", today},
        {"SYSYESTERDAY", today.addDays(-1)},
        {"SYSTOMORROW", today.addDays(1)},
        {"SYSTODP2", today.addDays(2)},
        {"SYSTODP8", today.addDays(8)},
        {"SYSTODM7", today.addDays(-7)},
        {"SYSLastWeek1", thisWeek.addDays(-7)},
        {"SYSThisWeek1", thisWeek},
        {"SYSNextWeek1", thisWeek.addDays(7)},
        {"SYSNextWeek8", thisWeek.addDays(14)},
        {"SYSLastMon1", startOfMonth(today, -1)},
        {"SYSThisMon1", startOfMonth(today, 0)},
        {"SYSNextMon1", startOfMonth(today, 1)},
        {"SYSNextMon32", startOfMonth(today, 2)},
    };
    for (const auto& d : dates) {
        if (parameter.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0) {
            return d.date;
        }
    }
    return QDate();
}

// Returns the message for the first problem found, numbering conditions from 1, or a null string
// when all is well. With `normalise` the values are converted in place as the loop goes, so after
// a problem the earlier ones have already been changed.
QString conditionsProblem(const ConditionFields& fields, std::vector<Condition>& conditions,
                          bool normalise) {
    int previousIndent = 0;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        Condition& c = conditions[i];
        const int number = int(i) + 1;
        const ConditionField* field = fields.field(c.field);
        if (field == nullptr) {
            return QStringLiteral("Condition %1 names the field \"%2\", which is not offered here.")
                .arg(number)
                .arg(c.field);
        }
        const ConditionTemplate* tmpl = findTemplate(field->category, c.caption);
        if (tmpl == nullptr) {
            // Both texts go in through one arg call, so a "%3" inside the caption is not mistaken
            // for the label's place.
            return QStringLiteral("Condition %1: \"%2\" is not a condition of the field \"%3\".")
                .arg(number)
                .arg(plainCaption(c.caption), field->label);
        }
        // The first condition must stand at level 0, and a later one may go one level deeper than
        // its predecessor or back out by several. Indents 0, 1, 2, 0 pass; 0, 2 is refused.
        if (c.indent < 0 || c.indent > (i == 0 ? 0 : previousIndent + 1)) {
            return QStringLiteral("Condition %1 is indented deeper than the one before it.")
                .arg(number);
        }
        previousIndent = c.indent;
        // The exact count lets the builder take the first and second value without checking again.
        if (c.values.size() != tmpl->valueCount()) {
            return QStringLiteral("Condition %1 needs %2 value(s).")
                .arg(number)
                .arg(tmpl->valueCount());
        }
        for (QVariant& value : c.values) {
            const QVariant converted = normalise ? fromFileValue(*field, value) : value;
            if (!fitsCategory(*field, converted)) {
                return QStringLiteral(
                           "Condition %1 holds a value that does not suit the field "
                           "\"%2\".")
                    .arg(number)
                    .arg(field->label);
            }
            value = converted;
        }
    }
    return QString();
}

// Parentheses come from changes of indent. Conditions A, B, C, D at indents 0, 1, 1, 0 with the
// operations and, or, and give "A and (B or C) and D". An empty list gives an empty text; a list
// that fails the check throws EValdermok.
QString buildConditionText(const ConditionFields& fields, const std::vector<Condition>& conditions,
                           const DateContext& context) {
    // The check takes its list by non-const reference and may write to the values, so it works on
    // a copy and the caller's list stays as it was.
    std::vector<Condition> checked = conditions;
    const QString problem = conditionsProblem(fields, checked);
    if (!problem.isEmpty()) {
        throw EValdermok(problem);
    }
    QString text;
    int level = 0;
    for (std::size_t i = 0; i < checked.size(); ++i) {
        const Condition& c = checked[i];
        if (i == 0) {
            text += QString(c.indent, QLatin1Char('('));
        } else {
            // The order matters: groups close before the operator and open after it, so that the
            // operator stands between the groups.
            if (c.indent < level) {
                text += QString(level - c.indent, QLatin1Char(')'));
            }
            // An operation belongs to the condition before the joint, so the last condition's
            // operation is not used.
            text += checked[i - 1].operation == Operation::And ? QStringLiteral(" and ")
                                                               : QStringLiteral(" or ");
            if (c.indent > level) {
                text += QString(c.indent - level, QLatin1Char('('));
            }
        }
        level = c.indent;

        // Both lookups can be dereferenced because conditionsProblem has already found this field
        // and this template.
        const ConditionField& field = *fields.field(c.field);
        const ConditionTemplate& tmpl = *findTemplate(field.category, c.caption);
        text += fill(tmpl.filter, [&](const QString& name) -> QString {
            if (name == QLatin1String("Field")) {
                // A field that names its own table is qualified with it; the others use the table
                // of the whole set.
                return qualifiedField(field.table.isEmpty() ? fields.table : field.table,
                                      field.name);
            }
            if (name == QLatin1String("Value") || name == QLatin1String("Value1")) {
                return valueLiteral(field, tmpl, c.values.value(0));
            }
            if (name == QLatin1String("Value2")) {
                return valueLiteral(field, tmpl, c.values.value(1));
            }
            // Gives the day after the value with its time dropped, so 14:30 on the 15th becomes
            // the 16th. Compared with "less than", this covers the whole 15th whatever time a row
            // holds.
            if (name == QLatin1String("DayAfterValue")) {
                return textLiteral(db::dateToSql(dateOf(c.values.value(0)).addDays(1)));
            }
            // Any other name is tried as a system date; the null string for an unknown one makes
            // `fill` leave the placeholder as written.
            const QDate date = systemDate(name, context);
            return date.isValid() ? textLiteral(db::dateToSql(date)) : QString();
        });
    }
    // Closes the groups still open after the last condition, as when the list ends at indent 2.
    text += QString(level, QLatin1Char(')'));
    return text;
}

// Looks for the value in the pick list first and shows that entry's text; without a match the
// value's own type, not the field's category, picks the format.
QString displayValue(const ConditionField& field, const QVariant& value, const QLocale& locale) {
    for (const PickEntry& entry : field.pickList) {
        if (entry.value == value.toString()) {
            return entry.shown;
        }
    }
    switch (value.typeId()) {
        case QMetaType::QDate:
            return db::shortDateText(value.toDate(), locale);
        case QMetaType::QDateTime:
            return db::shortDateTimeText(value.toDateTime(), locale);
        case QMetaType::QTime:
            return locale.toString(value.toTime(), QLocale::ShortFormat);
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::Double:
        case QMetaType::Float:
            return locale.toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        default:
            break;
    }
    if (isIntegral(value)) {
        return locale.toString(value.toLongLong());
    }
    return value.toString();
}

// Joins label, caption and values, with " and " between the values: a caption reading "between"
// with 5 and 10 ends in "between 5 and 10".
QString captionLine(const ConditionField& field, const ConditionTemplate& tmpl,
                    const QVariantList& values, bool rich, const QLocale& locale) {
    // In rich text the label and values are escaped so that a "<" in them shows as a character;
    // the caption gets its rich form from richCaption instead.
    const auto text = [rich](const QString& plain) { return rich ? plain.toHtmlEscaped() : plain; };
    QString line = text(field.label) + QLatin1Char(' ') +
                   (rich ? richCaption(tmpl.caption) : plainCaption(tmpl.caption));
    for (int i = 0; i < values.size(); ++i) {
        line += i == 0 ? QStringLiteral(" ") : QStringLiteral(" and ");
        line += text(displayValue(field, values.at(i), locale));
    }
    return line;
}

}  // namespace criteria
