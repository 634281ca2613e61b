// Random conditions on every document kind's fields, built into text and
// run through the read-only connection in the kind's list, header and
// cross-tab texts, pick the rows that an evaluation of the same
// conditions here picks.

#include "reports/engine/condition_builder.h"
#include "reports/engine/criteria_kinds.h"

#include "data/field_catalogues.h"
#include "data/query_texts.h"
#include "platform/db/sql_value.h"
#include "tests/data/tdm_test_support.h"

#include <rapidcheck.h>

#include <map>
#include <optional>

namespace {

using namespace criteria;

// Three-valued, as SQL: nullopt is unknown.
using Truth = std::optional<bool>;

// The opposite of unknown is still unknown. That is why "doesn't contain" does not pick a row
// whose field is NULL.
Truth notOf(Truth a) {
    return a ? Truth(!*a) : std::nullopt;
}
// One false operand settles the result even when the other is unknown; without a false, an unknown
// operand makes the whole unknown.
Truth andOf(Truth a, Truth b) {
    if ((a && !*a) || (b && !*b)) {
        return false;
    }
    return a && b ? Truth(true) : std::nullopt;
}
// The mirror of andOf: one true operand settles it. "Blank or empty" relies on this for NULL,
// where the comparison is unknown but the NULL test is true.
Truth orOf(Truth a, Truth b) {
    if ((a && *a) || (b && *b)) {
        return true;
    }
    return a && b ? Truth(false) : std::nullopt;
}

// SQLite's LIKE: ASCII letters without regard to case, % any run, _ one.
bool like(const QString& text, const QString& pattern) {
    // QString lowers letters beyond ASCII too, which SQLite's LIKE does not. The texts used here
    // are plain ASCII, so both agree; keep the pools that way.
    const QString t = text.toLower();
    const QString p = pattern.toLower();
    // Says whether the text from i on matches the pattern from j on. It is a std::function because
    // the lambda has to call itself.
    std::function<bool(int, int)> match = [&](int i, int j) -> bool {
        if (j == p.size()) {
            return i == t.size();
        }
        // Tries every length for the run, the empty one and the whole rest included. For "zeta"
        // against "%ta", k = 0 and k = 1 fail on the "t", and k = 2 matches to the end.
        if (p.at(j) == QLatin1Char('%')) {
            for (int k = i; k <= t.size(); ++k) {
                if (match(k, j + 1)) {
                    return true;
                }
            }
            return false;
        }
        // The length check comes first, since it guards the read of t.at(i) and also stops "_"
        // from matching past the end.
        return i < t.size() && (p.at(j) == QLatin1Char('_') || p.at(j) == t.at(i)) &&
               match(i + 1, j + 1);
    };
    return match(0, 0);
}

// Stored dates, generated dates and the builder's context are all measured from this day, so the
// outcome does not depend on the clock.
const QDate kToday(2002, 1, 16);  // a Wednesday; weeks start on Monday

// The stored value of a field compared with a condition's value: text
// ignoring case (the columns are NOCASE), dates as their ISO text,
// numbers and flags by value. nullopt when the stored value is NULL.
std::optional<int> compare(const ConditionField& field, const QVariant& stored,
                           const QVariant& value) {
    if (!stored.isValid()) {
        return std::nullopt;
    }
    // Reduces each comparison to -1, 0 or 1, so that holds() can express its operators as tests on
    // one number.
    const auto sign = [](auto a, auto b) { return a < b ? -1 : (a > b ? 1 : 0); };
    switch (field.category) {
        case Category::Number:
            return sign(stored.toDouble(), value.toDouble());
        case Category::Boolean:
            return sign(stored.toInt(), value.toBool() ? 1 : 0);
        case Category::Date:
            // ISO dates have a fixed width with the year first, so their text order is also their
            // calendar order.
            return sign(stored.toString(), db::dateToSql(value.toDate()));
        default:
            // The remaining categories compare as text, in step with fill and anyValue, whose
            // default branches supply text as well. A category that needs other values has to be
            // added in all three places.
            return sign(stored.toString().toLower(), value.toString().toLower());
    }
}

// Works out one condition for one stored value by its caption, independently of the SQL templates,
// so that an error in a template shows up as a difference in the rows.
Truth holds(const ConditionField& field, const Condition& c, const QVariant& stored) {
    const QString caption = plainCaption(c.caption);
    // value() gives an invalid QVariant past the end of the list, so captions with fewer than two
    // values need no special case.
    const QVariant v1 = c.values.value(0);
    const QVariant v2 = c.values.value(1);
    // A NULL field gives unknown without running the test, just as a comparison with NULL does in
    // SQL.
    const auto cmp = [&](const QVariant& value, auto test) -> Truth {
        const std::optional<int> r = compare(field, stored, value);
        return r ? Truth(test(*r)) : std::nullopt;
    };
    const auto likeIt = [&](const QString& pattern) -> Truth {
        return stored.isValid() ? Truth(like(stored.toString(), pattern)) : std::nullopt;
    };
    // Includes the first day and excludes the last, so neighbouring ranges such as yesterday and
    // today do not share a day.
    const auto inRange = [&](const QDate& from, const QDate& to) {
        return andOf(cmp(from, [](int r) { return r >= 0; }), cmp(to, [](int r) { return r < 0; }));
    };
    // dayOfWeek counts Monday as 1, so Wednesday is 3 and 1 - 3 steps back two days, to 14
    // January. The Monday here has to agree with the context given to the builder.
    const QDate weekStart = kToday.addDays(1 - kToday.dayOfWeek());
    const QDate monthStart(kToday.year(), kToday.month(), 1);
    // Emptiness is known even for NULL, so these two captions return plain true or false and not
    // unknown.
    if (caption == "is empty")
        return !stored.isValid();
    if (caption == "is not empty")
        return stored.isValid();
    if (caption == "contains")
        return likeIt("%" + v1.toString() + "%");
    if (caption == "begins with")
        return likeIt(v1.toString() + "%");
    if (caption == "ends with")
        return likeIt("%" + v1.toString());
    if (caption == "doesn't contain")
        return notOf(likeIt("%" + v1.toString() + "%"));
    if (caption == "is (exactly)" || caption == "equals" || caption == "is on")
        return cmp(v1, [](int r) { return r == 0; });
    if (caption == "not equal to")
        return cmp(v1, [](int r) { return r != 0; });
    if (caption == "more than")
        return cmp(v1, [](int r) { return r > 0; });
    if (caption == "less than")
        return cmp(v1, [](int r) { return r < 0; });
    if (caption == "at least" || caption == "is on or after")
        return cmp(v1, [](int r) { return r >= 0; });
    if (caption == "at most" || caption == "is on or before")
        return cmp(v1, [](int r) { return r <= 0; });
    // The null QString compares as the empty text, which covers a stored "". For a NULL field the
    // first operand is unknown and the second decides.
    if (caption == "is blank or empty")
        return orOf(cmp(QString(), [](int r) { return r == 0; }), !stored.isValid());
    // Both ends count. The generated values are not put in order, so "between 7 and 1.5" is a
    // possible case and picks nothing.
    if (caption == "between")
        return andOf(cmp(v1, [](int r) { return r >= 0; }), cmp(v2, [](int r) { return r <= 0; }));
    if (caption == "is yesterday")
        return inRange(kToday.addDays(-1), kToday);
    if (caption == "is today")
        return inRange(kToday, kToday.addDays(1));
    if (caption == "is tomorrow")
        return inRange(kToday.addDays(1), kToday.addDays(2));
    // From 9 to 15 January: today is left out, as it is from the next 7 days below.
    if (caption == "is in the last 7 days")
        return inRange(kToday.addDays(-7), kToday);
    if (caption == "is in the next 7 days")
        return inRange(kToday.addDays(1), kToday.addDays(8));
    if (caption == "is on the last week")
        return inRange(weekStart.addDays(-7), weekStart);
    if (caption == "is on this week")
        return inRange(weekStart, weekStart.addDays(7));
    if (caption == "is on the next week")
        return inRange(weekStart.addDays(7), weekStart.addDays(14));
    // Starting from the first of the month keeps the steps exact, since no day has to be shortened
    // to fit a shorter month: 1 January goes back to 1 December 2001.
    if (caption == "is in last month")
        return inRange(monthStart.addMonths(-1), monthStart);
    if (caption == "is in this month")
        return inRange(monthStart, monthStart.addMonths(1));
    if (caption == "is in the next month")
        return inRange(monthStart.addMonths(1), monthStart.addMonths(2));
    if (caption == "is on date")
        return inRange(v1.toDate(), v1.toDate().addDays(1));
    // A template without a branch above fails the test loudly instead of passing as a row not
    // picked, so a new caption needs its evaluation here.
    ADD_FAILURE() << "no evaluation for " << caption.toStdString();
    return std::nullopt;
}

// The conditions evaluated as the text reads: deeper indented runs in
// parentheses, "and" before "or".
Truth evaluate(const ConditionFields& fields, const std::vector<Condition>& conditions,
               const std::map<QString, QVariant>& row) {
    // Tokens: a truth, "(", ")", "and", "or".
    struct Token {
        // Only a 'v' token uses its value; for the others it stays unknown and is not read.
        char kind;  // 'v', '(', ')', '&', '|'
        Truth value;
    };
    std::vector<Token> tokens;
    // The number of parentheses open at this point.
    int level = 0;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        const Condition& c = conditions[i];
        if (i > 0) {
            // Closing comes before the operator and opening after it. Indents 0, 1, 2, 0 give v |
            // ( v & ( v ) ) | v when the operations are or, and, or.
            for (; level > c.indent; --level)
                tokens.push_back({')', {}});
            // The operator belongs to the condition before it, so the operation of the last
            // condition is not used.
            tokens.push_back({conditions[i - 1].operation == Operation::And ? '&' : '|', {}});
        }
        for (; level < c.indent; ++level)
            tokens.push_back({'(', {}});
        const ConditionField& field = *fields.field(c.field);
        const auto found = row.find(field.name);
        // A field that the row does not hold is treated as NULL.
        tokens.push_back({'v', holds(field, c, found == row.end() ? QVariant() : found->second)});
    }
    // Closes whatever the last condition left open, so that the parentheses balance for the parser
    // below.
    for (; level > 0; --level)
        tokens.push_back({')', {}});

    // One reading position shared by the three lambdas; each of them leaves it just after what it
    // has read.
    std::size_t pos = 0;
    // Declared before it is defined, because primary calls it for a parenthesis while it is itself
    // built on andExpr, which uses primary.
    std::function<Truth()> orExpr;
    const auto primary = [&]() -> Truth {
        if (tokens[pos].kind == '(') {
            ++pos;
            const Truth t = orExpr();
            ++pos;  // ')'
            return t;
        }
        return tokens[pos++].value;
    };
    const auto andExpr = [&]() -> Truth {
        Truth t = primary();
        while (pos < tokens.size() && tokens[pos].kind == '&') {
            ++pos;
            // The operand is parsed as an argument, so its tokens are consumed even when t is
            // already false. A shortcut here would leave pos in the middle of the expression.
            t = andOf(t, primary());
        }
        return t;
    };
    // Works on whole "and" groups, which makes "and" bind more tightly: a | b & c is read as a |
    // (b & c).
    orExpr = [&]() -> Truth {
        Truth t = andExpr();
        while (pos < tokens.size() && tokens[pos].kind == '|') {
            ++pos;
            t = orOf(t, andExpr());
        }
        return t;
    };
    // Needs at least one condition, because primary reads a token without checking the end. The
    // property generates one to four.
    return orExpr();
}

// Leads from a document's table to the data set of its cross-tab. The test looks tables up with
// at(), so a kind whose table is absent here throws.
const std::map<QString, QString> kCrossTabOfTable{{"Quotation", "dstXTQuo"},
                                                  {"Sales", "dstXTSO"},
                                                  {"DO", "dstXTDO"},
                                                  {"CashOrder", "dstXTCO"},
                                                  {"Invoice", "dstXTInv"},
                                                  {"Purchase", "dstXTPO"},
                                                  {"CN", "dstXTCN"},
                                                  {"DN", "dstXTDN"},
                                                  {"Receive", "dstXTRec"},
                                                  {"Issue", "dstXTIss"},
                                                  {"Transfer", "dstXTTransfer"},
                                                  {"BOM", "dstXTBOM"},
                                                  {"OpeningBalance", "dstXTOpen"},
                                                  {"Adjustment", "dstXTAdj"},
                                                  {"WriteOff", "dstXTWO"}};

// Holds both "" and a null string: fill stores the first as empty text and the second as NULL, two
// cases the emptiness templates tell apart. Pools indexed by i in fill need six entries, since i
// runs from 0 to 5.
const QStringList kTexts{"abc", "ABD", "o'neil", "zeta", "", QString()};
const QStringList kContactIDs{"abc", "ABD", "o'neil"};
const QList<double> kNumbers{0, 1.5, -2, 10, 100.25, 7};
// Days around today, along with -10 for 6 January, just before last week, and -40 for 7 December,
// in last month.
const QList<int> kDayOffsets{-1, 0, 1, -10, -40, 9};

// Stores known rows for every document kind and keeps a copy in memory, so one set of data answers
// both the SQL and the evaluation above.
class CriteriaProperty : public testsupport::TdmTest {
  protected:
    void SetUp() override {
        TdmTest::SetUp();
        // A failed ASSERT in SetUp keeps the test body from running without an open file.
        ASSERT_TRUE(open(newCompanyFile(QStringLiteral("prop.zqv"))));
        db::Connection& c = module().InvDatabase;
        for (const char* type : {"C", "V"}) {
            // Two types by three IDs make six contacts, one for each pair that fill writes into
            // the documents.
            for (const QString& id : kContactIDs) {
                c.exec(QStringLiteral("INSERT INTO Contact (Type, ID, Name) VALUES (?, ?, ?)"),
                       {QString::fromLatin1(type), id, id + QStringLiteral(" Ltd")});
            }
        }
        // The bill of materials names items, units and locations by key.
        c.execScript(QStringLiteral("PRAGMA foreign_keys = OFF"));
        for (const TCriteriaKind& kind : DocumentCriteriaKinds()) {
            fill(kind);
        }
        // SQLite does not check rows already stored when enforcement is switched on again, so the
        // made-up keys stay in place.
        c.execScript(QStringLiteral("PRAGMA foreign_keys = ON"));
    }

    // Six rows of every field, each a mix of the pools, NULL and "" among them.
    void fill(const TCriteriaKind& kind) {
        const FieldCatalogue& catalogue = *findFieldCatalogue(kind.Catalogue);
        const ConditionFields fields = conditionFields(catalogue, kind.TypePickList);
        const schema::Table& table = *schema::findTable(schema::companyTables(), fields.table);
        // The first list column identifies a document. The test uses the same column to compare
        // the rows picked.
        const QString key = kind.ListColumns.front().Field;
        auto& rows = rows_[kind.Module];
        for (int r = 0; r < 6; ++r) {
            std::map<QString, QVariant> row;
            // The key differs for each row and takes the column's type, "B1" to "B6" or 1 to 6, so
            // the keys picked name their rows without doubt.
            row[key] = table.column(key)->type == schema::Type::Text
                           ? QVariant(QStringLiteral("B%1").arg(r + 1))
                           : QVariant(r + 1);
            int f = 0;
            for (const ConditionField& field : fields.fields) {
                ++f;
                if (field.name == key) {
                    continue;
                }
                // Over the six rows a field meets each index once, and neighbouring fields are out
                // of step: in row 0, field 1 gets index 1 and field 2 gets index 2. Conditions on
                // different fields therefore pick different rows.
                const int i = (r + f) % 6;
                switch (field.category) {
                    case Category::Number:
                        row[field.name] = kNumbers[i];
                        break;
                    case Category::Boolean:
                        row[field.name] = i % 2;
                        break;
                    case Category::Date:
                        row[field.name] =
                            i == 5 ? QVariant()
                                   : QVariant(db::dateToSql(kToday.addDays(kDayOffsets[i])));
                        break;
                    case Category::Memo:
                        // Memo fields are offered only the emptiness templates, so having some
                        // text or none is all that matters.
                        row[field.name] = i % 2 ? QVariant() : QVariant(QStringLiteral("a memo"));
                        break;
                    default:
                        row[field.name] = kTexts[i].isNull() ? QVariant() : QVariant(kTexts[i]);
                }
            }
            // Every document names a contact, so the joined texts keep it.
            if (table.column(QStringLiteral("Type")) && table.column(QStringLiteral("ID"))) {
                // Overwrites what the pools gave. Since r % 2 and r % 3 run together, the six rows
                // name six different contacts, all of them inserted in SetUp.
                row[QStringLiteral("Type")] = r % 2 ? QStringLiteral("V") : QStringLiteral("C");
                row[QStringLiteral("ID")] = kContactIDs[r % 3];
            }
            // Names and values are collected in the same pass over the map, so each placeholder
            // lines up with its column.
            QStringList names;
            QVariantList values;
            for (const auto& [name, value] : row) {
                names << db::quoteIdentifier(name);
                values << value;
            }
            module().InvDatabase.exec(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(db::quoteIdentifier(fields.table), names.join(QStringLiteral(", ")),
                         QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                values);
            rows.push_back(std::move(row));
        }
    }

    // The stored rows by the kind's Module, in the order inserted; an invalid QVariant stands for
    // NULL.
    std::map<int, std::vector<std::map<QString, QVariant>>> rows_;
};

// Sorting leaves the order of the rows out of the comparison but keeps duplicates, so a join that
// returned a document twice would fail. Numeric keys sort as text, the same way on both sides.
QStringList sortedKeys(db::DataSet& ds, const QString& field) {
    QStringList keys;
    for (int r = 0; r < ds.recordCount(); ++r) {
        keys << ds.valueAt(r, ds.fieldIndex(field)).toString();
    }
    keys.sort();
    return keys;
}

// Draws from rapidcheck with the * operator, so it may be called only while a property is running.
QVariant anyValue(const ConditionField& field) {
    // The pick list goes first, because the builder refuses a value that is not on it.
    if (!field.pickList.empty()) {
        return *rc::gen::element(QStringLiteral("C"), QStringLiteral("V"));
    }
    switch (field.category) {
        case Category::Number:
            // 3.0 is in no stored row, so equality with it picks nothing.
            return *rc::gen::element(0.0, 1.5, -2.0, 7.0, 3.0, 100.25);
        case Category::Boolean:
            return *rc::gen::arbitrary<bool>();
        case Category::Date:
            // The upper end is exclusive: 45 days back to 11 days ahead, which reaches past the
            // stored dates on both sides.
            return kToday.addDays(*rc::gen::inRange(-45, 12));
        default:
            // "%" and "b_" act as wildcards inside a pattern: "contains b_" finds both "abc" and
            // "ABD", as it needs one more character after the b.
            return *rc::gen::element(QStringLiteral("a"), QStringLiteral("ab"),
                                     QStringLiteral("ABD"), QStringLiteral("o'"),
                                     QStringLiteral("zeta"), QString(), QStringLiteral("%"),
                                     QStringLiteral("b_"));
    }
}

TEST_F(CriteriaProperty, RandomConditionsPickTheRowsTheyDescribeInEveryText) {
    Tdm& dm = module();
    // Must name the same day and first weekday that holds() works with, or the relative ranges
    // would differ.
    const DateContext context{kToday, Qt::Monday};
    const bool ok = rc::check("conditions select their rows", [&] {
        const TCriteriaKind& kind = DocumentCriteriaKinds()[*rc::gen::inRange<std::size_t>(0, 15)];
        const ConditionFields fields =
            conditionFields(*findFieldCatalogue(kind.Catalogue), kind.TypePickList);
        std::vector<Condition> conditions;
        const int count = *rc::gen::inRange(1, 5);
        for (int i = 0; i < count; ++i) {
            const ConditionField& field =
                fields.fields[*rc::gen::inRange<std::size_t>(0, fields.fields.size())];
            // Choosing only among the offered templates keeps the conditions acceptable to the
            // builder, so a case does not end in its exception.
            const auto offered = offeredTemplates(field.category);
            const ConditionTemplate& tmpl =
                *offered[*rc::gen::inRange<std::size_t>(0, offered.size())];
            Condition c{field.name,
                        tmpl.caption,
                        {},
                        0,
                        *rc::gen::arbitrary<bool>() ? Operation::And : Operation::Or};
            for (int v = 0; v < tmpl.valueCount(); ++v) {
                c.values << anyValue(field);
            }
            // Picks from 0 to one above the previous indent, but no deeper than 3. The last + 1 is
            // there because the range excludes its end: after indent 1 the choice is 0, 1 or 2.
            c.indent =
                i == 0 ? 0 : *rc::gen::inRange(0, std::min(conditions.back().indent + 1, 3) + 1);
            conditions.push_back(std::move(c));
        }
        const QString text = buildConditionText(fields, conditions, context);
        // Shown with a failing case, so that the SQL can be read beside the generated conditions.
        RC_LOG() << kind.Caption.toStdString() << ": " << text.toStdString() << '\n';

        QStringList expected;
        const QString key = kind.ListColumns.front().Field;
        for (const auto& row : rows_.at(kind.Module)) {
            // Unknown counts as not picked, as in a WHERE clause.
            if (evaluate(fields, conditions, row).value_or(false)) {
                expected << row.at(key).toString();
            }
        }
        expected.sort();

        // The same condition text goes through the list, the report header and the cross-tab, and
        // each has to return exactly the expected keys.
        RunCriteriaList(dm, kind, text);
        RC_ASSERT(sortedKeys(dm.dmGeneral.queSample, key) == expected);
        RunCriteriaReport(dm, kind, text);
        db::DataSet& header = *CriteriaDataSet(dm, kind.ReportQueries.front().DataSet);
        RC_ASSERT(sortedKeys(header, key) == expected);
        const QString crossTabName = kCrossTabOfTable.at(fields.table);
        db::DataSet& crossTab = *dm.dmReport1.find(crossTabName);
        // The condition is added to the original query text each time, so conditions from earlier
        // cases do not pile up.
        QString base;
        for (const querytext::NamedQuery& q : querytext::crossTabQueries()) {
            if (q.name == crossTabName) {
                base = q.sql;
            }
        }
        // The data set is reused from case to case, so it is closed before its SQL changes and
        // opened again to run the new text.
        crossTab.close();
        crossTab.setSql(querytext::withCondition(base, text));
        crossTab.open();
        // The cross-tab carries the document's key under the name Transaction.
        RC_ASSERT(sortedKeys(crossTab, QStringLiteral("Transaction")) == expected);
    });
    // rapidcheck reports the outcome as a bool, and this makes it count as a test failure.
    EXPECT_TRUE(ok);
}

}  // namespace
