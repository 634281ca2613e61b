/*
 * Turns a condition set into indented JSON and back. Reading works from the outside in: the byte
 * size, the JSON itself, format and version, table and list length, then one condition at a time
 * through readCondition; the first check that fails ends it with a reason. Results are gathered in
 * locals and moved to the caller's object only at the very end. Dates and times are written as
 * text and stay text when read, so a set that was read needs conditionsProblem with normalise
 * before buildConditionText can use it.
 */
#include "reports/engine/condition_set.h"

#include "platform/db/sql_value.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

namespace criteria {

namespace {

// Compared exactly, letter case included, with the file's format member. Changing this or kVersion
// makes readConditionSet refuse the sets saved with the earlier value.
const QString kFormat = QStringLiteral("Tallivex condition set");
constexpr int kVersion = 1;

// The variant's own type decides the JSON type, not the category of the field. Integers and
// doubles share the default branch, so an integer 5 is read back as the double 5.
QJsonValue toJson(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QDate:
            return db::dateToSql(value.toDate());
        case QMetaType::QDateTime:
            return db::dateTimeToSql(value.toDateTime());
        case QMetaType::QTime:
            return value.toTime().toString(QStringLiteral("HH:mm:ss"));
        case QMetaType::Bool:
            return value.toBool();
        case QMetaType::QString:
            return value.toString();
        default:
            return value.toDouble();
    }
}

// Reads one condition; an empty text when it is well formed.
QString readCondition(const QJsonValue& item, Condition* out) {
    if (!item.isObject()) {
        return QStringLiteral("a condition is not an object");
    }
    const QJsonObject o = item.toObject();
    const QJsonValue field = o.value(QLatin1String("field"));
    const QJsonValue caption = o.value(QLatin1String("condition"));
    const QJsonValue values = o.value(QLatin1String("values"));
    const QJsonValue indent = o.value(QLatin1String("indent"));
    const QJsonValue operation = o.value(QLatin1String("operation"));
    // An absent member reads as an undefined value, which fails these tests just as a wrong type
    // does.
    if (!field.isString() || !caption.isString() || !values.isArray() || !indent.isDouble() ||
        !operation.isString()) {
        return QStringLiteral(
            "a condition lacks its field, condition, values, indent or "
            "operation");
    }
    if (field.toString().size() > kMaxConditionText ||
        caption.toString().size() > kMaxConditionText) {
        return QStringLiteral("a text is too long");
    }
    const double level = indent.toDouble();
    // The range is tested first, so the conversion to int only sees numbers that fit. 1.5 converts
    // to 1, differs and is refused; 2.0 passes as level 2.
    if (level < 0 || level > kMaxConditions || level != int(level)) {
        return QStringLiteral("an indent is not a level");
    }
    Condition c;
    c.field = field.toString();
    c.caption = caption.toString();
    c.indent = int(level);
    if (operation.toString() == QLatin1String("and")) {
        c.operation = Operation::And;
    } else if (operation.toString() == QLatin1String("or")) {
        c.operation = Operation::Or;
    } else {
        return QStringLiteral("an operation is neither \"and\" nor \"or\"");
    }
    const QJsonArray list = values.toArray();
    // Only the upper bound is tested: the caption is not looked up here, so a count that does not
    // suit the template passes.
    if (list.size() > 2) {
        return QStringLiteral("a condition has more than two values");
    }
    // Each value keeps the type JSON gives it, so an ISO date goes in as a QString. Null, arrays
    // and objects are refused.
    for (const QJsonValue& v : list) {
        if (v.isString()) {
            if (v.toString().size() > kMaxConditionText) {
                return QStringLiteral("a text is too long");
            }
            c.values << v.toString();
        } else if (v.isDouble()) {
            c.values << v.toDouble();
        } else if (v.isBool()) {
            c.values << v.toBool();
        } else {
            return QStringLiteral("a value is not a text, a number or a Boolean");
        }
    }
    *out = std::move(c);
    return QString();
}

}  // namespace

bool readConditionSet(const QByteArray& bytes, ConditionSet* out, QString* error) {
    // Returns false so that a check can report and leave in one statement, with or without an
    // error pointer.
    const auto refuse = [error](const QString& reason) {
        if (error != nullptr) {
            *error = reason;
        }
        return false;
    };
    // Tested before parsing, which bounds the work the parser can be given.
    if (bytes.size() > kMaxConditionSetBytes) {
        return refuse(QStringLiteral("The file is too large for a condition set."));
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        return refuse(QStringLiteral("The file is not a condition set."));
    }
    const QJsonObject root = doc.object();
    // A missing or wrongly typed member reads as an empty text here and as 0 for the version
    // below. Neither is the expected value, so no type test is needed.
    if (root.value(QLatin1String("format")).toString() != kFormat) {
        return refuse(QStringLiteral("The file is not a condition set."));
    }
    if (root.value(QLatin1String("version")).toDouble() != kVersion) {
        return refuse(QStringLiteral("The condition set was written by another version."));
    }
    const QJsonValue table = root.value(QLatin1String("table"));
    const QJsonValue conditions = root.value(QLatin1String("conditions"));
    if (!table.isString() || table.toString().size() > kMaxConditionText || !conditions.isArray()) {
        return refuse(QStringLiteral("The condition set lacks its table or its conditions."));
    }
    const QJsonArray list = conditions.toArray();
    if (list.size() > kMaxConditions) {
        return refuse(
            QStringLiteral("The condition set holds more than %1 conditions.").arg(kMaxConditions));
    }
    ConditionSet set;
    set.table = table.toString();
    for (const QJsonValue& item : list) {
        Condition c;
        const QString problem = readCondition(item, &c);
        if (!problem.isEmpty()) {
            // The reasons of readCondition are lower-case fragments without a full stop because
            // they are placed inside this sentence.
            return refuse(QStringLiteral("The condition set is damaged: %1.").arg(problem));
        }
        set.conditions.push_back(std::move(c));
    }
    *out = std::move(set);
    return true;
}

QByteArray writeConditionSet(const ConditionSet& set) {
    QJsonArray list;
    for (const Condition& c : set.conditions) {
        QJsonArray values;
        for (const QVariant& v : c.values) {
            values.append(toJson(v));
        }
        // All five members are written even when values is empty or no condition follows, since
        // readCondition requires each of them.
        list.append(QJsonObject{
            {QStringLiteral("field"), c.field},
            {QStringLiteral("condition"), c.caption},
            {QStringLiteral("values"), values},
            {QStringLiteral("indent"), c.indent},
            {QStringLiteral("operation"),
             c.operation == Operation::And ? QStringLiteral("and") : QStringLiteral("or")},
        });
    }
    const QJsonObject root{{QStringLiteral("format"), kFormat},
                           {QStringLiteral("version"), kVersion},
                           {QStringLiteral("table"), set.table},
                           {QStringLiteral("conditions"), list}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

}  // namespace criteria
