/*
 * Pins down how a list of conditions on a table's fields becomes SQL text, and how such a list is
 * saved and read back. A sample table with at least one field per category feeds a build helper,
 * which hands the conditions and a fixed calendar day to the builder, and the resulting SQL is
 * compared letter by letter. The same fields then serve for captions, for conditions that have to
 * be refused and for the JSON round trip. One test takes its fields from the real catalogues
 * instead, to check the category each column gets.
 */
#include "reports/engine/condition_builder.h"
#include "reports/engine/condition_set.h"

#include "data/exceptions.h"
#include "data/field_catalogues.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QTime>

#include <map>

namespace {

using namespace criteria;

using C = Category;

// A table with a field of every category, and the pick-list field Type.
ConditionFields sampleFields() {
    // A pick-list entry pairs the label shown with the value stored. Conditions carry the stored
    // value ("V"), while captions show the label, trailing space included.
    return {QStringLiteral("Doc"),
            {{"Name", "Name", C::Text, {}},
             {"Notes", "Notes", C::Memo, {}},
             {"Day", "Day", C::Date, {}},
             {"At", "At", C::Time, {}},
             {"Qty", "Qty", C::Number, {}},
             {"Weight", "Weight", C::Unit, {}},
             {"Done", "Done", C::Boolean, {}},
             {"Pic", "Pic", C::Unknown, {}},
             {"Type", "Type", C::Text, {{"Customer ", "C"}, {"Vendor ", "V"}}}}};
}

// A Wednesday; weeks start on Monday unless a case says otherwise.
DateContext wednesday() {
    // A fixed day keeps the relative templates repeatable: this week runs from 14 to 20 January,
    // and last month falls in the previous year.
    return {QDate(2002, 1, 16), Qt::Monday};
}

QString build(const std::vector<Condition>& conditions, const DateContext& context = wednesday()) {
    return buildConditionText(sampleFields(), conditions, context);
}

// The last day of a year, so that adding one day has to carry into the next month and year: "on
// date" ends before 2002-01-01.
const QDate kNewYearsEve(2001, 12, 31);

// The offered counts add up to 62, fewer than the 67 templates held, so the total and the counts
// per category have to be updated separately when a template is added.
TEST(ConditionVocabulary, HoldsSixtySevenTemplatesAndOffersMemoFieldsTheEmptinessOnly) {
    EXPECT_EQ(conditionTemplates().size(), 67u);
    const std::map<Category, std::size_t> offered{{C::Text, 12}, {C::Memo, 2},   {C::Date, 18},
                                                  {C::Time, 6},  {C::Number, 9}, {C::Boolean, 4},
                                                  {C::Unit, 9},  {C::Unknown, 2}};
    for (const auto& [category, count] : offered) {
        EXPECT_EQ(offeredTemplates(category).size(), count) << int(category);
    }
    // Captions are compared as an ordered list, so the order in which the templates are offered
    // counts too.
    QStringList memo;
    for (const ConditionTemplate* t : offeredTemplates(C::Memo)) {
        memo << t->caption;
    }
    EXPECT_EQ(memo, (QStringList{"is empty", "is not empty"}));
    // Tildes mark the part of a caption to stress. The plain form drops them; the rich form turns
    // them into underline tags and escapes the rest, so a literal "<today>" stays text and does
    // not become a tag.
    EXPECT_EQ(plainCaption(QStringLiteral("is ~on or after~")), QStringLiteral("is on or after"));
    EXPECT_EQ(richCaption(QStringLiteral("is ~<today>~ & so")),
              QStringLiteral("is <u>&lt;today&gt;</u> &amp; so"));
}

// Every offered template of every category once: its text, "F" standing
// for the qualified field.
TEST(ConditionBuilder, WritesEveryTemplateOfEveryCategory) {
    // Day ranges exclude their upper end, so the last 7 days run from 9 January up to but not
    // including the 16th, and the next 7 start on the 17th and stop before the 24th. Only
    // "between" includes both ends.
    const struct {
        const char* field;
        const char* caption;
        QVariantList values;
        // Each capital F in this text is replaced by the qualified field, so the expected SQL must
        // not contain that letter for any other reason.
        const char* expected;
    } cases[] = {
        {"Name", "contains", {"ab"}, "F LIKE '%ab%'"},
        {"Name", "begins with", {"ab"}, "F LIKE 'ab%'"},
        {"Name", "ends with", {"ab"}, "F LIKE '%ab'"},
        {"Name", "is (exactly)", {"ab"}, "F = 'ab'"},
        {"Name", "doesn't contain", {"ab"}, "NOT (F LIKE '%ab%')"},
        {"Name", "is empty", {}, "F IS NULL"},
        {"Name", "is not empty", {}, "F IS NOT NULL"},
        {"Name", "more than", {"ab"}, "F > 'ab'"},
        {"Name", "less than", {"ab"}, "F < 'ab'"},
        {"Name", "at least", {"ab"}, "F >= 'ab'"},
        {"Name", "at most", {"ab"}, "F <= 'ab'"},
        {"Name", "is ~blank or empty~", {}, "(F = '' or F IS NULL)"},
        {"Notes", "is empty", {}, "F IS NULL"},
        {"Notes", "is not empty", {}, "F IS NOT NULL"},
        {"Day", "is empty", {}, "F IS NULL"},
        {"Day", "is not empty", {}, "F IS NOT NULL"},
        {"Day",
         "between",
         {kNewYearsEve, QDate(2002, 1, 2)},
         "((F >= '2001-12-31') and (F <= '2002-01-02'))"},
        {"Day", "is ~yesterday~", {}, "((F >= '2002-01-15') and (F < '2002-01-16'))"},
        {"Day", "is ~today~", {}, "((F >= '2002-01-16') and (F < '2002-01-17'))"},
        {"Day", "is ~tomorrow~", {}, "((F >= '2002-01-17') and (F < '2002-01-18'))"},
        {"Day", "is in the ~last 7 days~", {}, "((F < '2002-01-16') and (F >= '2002-01-09'))"},
        {"Day", "is in the ~next 7 days~", {}, "((F >= '2002-01-17') and (F < '2002-01-24'))"},
        {"Day", "is on the ~last week~", {}, "((F < '2002-01-14') and (F >= '2002-01-07'))"},
        {"Day", "is on ~this week~", {}, "((F < '2002-01-21') and (F >= '2002-01-14'))"},
        {"Day", "is on the ~next week~", {}, "((F < '2002-01-28') and (F >= '2002-01-21'))"},
        {"Day", "is in ~last month~", {}, "((F < '2002-01-01') and (F >= '2001-12-01'))"},
        {"Day", "is in ~this month~", {}, "((F < '2002-02-01') and (F >= '2002-01-01'))"},
        {"Day", "is in the ~next month~", {}, "((F < '2002-03-01') and (F >= '2002-02-01'))"},
        {"Day", "is ~on date~", {kNewYearsEve}, "((F >= '2001-12-31') and (F < '2002-01-01'))"},
        {"Day", "is ~on~", {kNewYearsEve}, "F = '2001-12-31'"},
        {"Day", "is ~on or after~", {kNewYearsEve}, "F >= '2001-12-31'"},
        {"Day", "is ~on or before~", {kNewYearsEve}, "F <= '2001-12-31'"},
        {"At", "is (exactly)", {QTime(13, 5)}, "F = '13:05:00'"},
        {"At", "is empty", {}, "F IS NULL"},
        {"At", "is not empty", {}, "F IS NOT NULL"},
        {"At", "after", {QTime(13, 5)}, "F >= '13:05:00'"},
        {"At", "before", {QTime(13, 5)}, "F <= '13:05:00'"},
        {"At",
         "between",
         {QTime(8, 0), QTime(17, 30, 15)},
         "((F >= '08:00:00') and (F <= '17:30:15'))"},
        {"Qty", "is empty", {}, "F IS NULL"},
        {"Qty", "is not empty", {}, "F IS NOT NULL"},
        {"Qty", "more than", {2.5}, "F > 2.5"},
        {"Qty", "less than", {-0.125}, "F < -0.125"},
        {"Qty", "at least", {qlonglong(7)}, "F >= 7"},
        {"Qty", "at most", {1e-7}, "F <= 1e-07"},
        {"Qty", "between", {1, 3}, "((F >= 1) and (F <= 3))"},
        {"Qty", "equals", {0.1}, "F = 0.1"},
        {"Qty", "not equal to", {100}, "F <> 100"},
        {"Done", "is empty", {}, "F IS NULL"},
        {"Done", "is not empty", {}, "F IS NOT NULL"},
        {"Done", "equals", {true}, "F = 1"},
        {"Done", "not equal to", {false}, "F <> 0"},
        {"Weight", "is empty", {}, "F IS NULL"},
        {"Weight", "is not empty", {}, "F IS NOT NULL"},
        {"Weight", "more than", {2.5}, "F > 2.5"},
        {"Weight", "less than", {2.5}, "F < 2.5"},
        {"Weight", "at least", {2.5}, "F >= 2.5"},
        {"Weight", "at most", {2.5}, "F <= 2.5"},
        {"Weight", "between", {2, 2.5}, "((F >= 2) and (F <= 2.5))"},
        {"Weight", "equals", {2.5}, "F = 2.5"},
        {"Weight", "not equal to", {2.5}, "F <> 2.5"},
        {"Pic", "is empty", {}, "F IS NULL"},
        {"Pic", "is not empty", {}, "F IS NOT NULL"},
    };
    // Counts the rows per category, to be held against what the vocabulary offers.
    std::map<Category, int> covered;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.caption);
        const QString field = QString::fromLatin1(c.field);
        QString expected = QString::fromUtf8(c.expected);
        expected.replace(QLatin1Char('F'), QStringLiteral("\"Doc\".\"%1\"").arg(field));
        // Each case is a single condition at indent 0, so neither an operator nor joining
        // parentheses appear around the template's own text.
        EXPECT_EQ(build({{field, QString::fromUtf8(c.caption), c.values}}), expected);
        ++covered[sampleFields().field(field)->category];
    }
    // A newly offered template without a row above fails here. Only counts are compared, so each
    // caption must appear just once per category; a category without rows reads as 0.
    for (int category = 0; category < CategoryCount; ++category) {
        EXPECT_EQ(covered[Category(category)], int(offeredTemplates(Category(category)).size()))
            << category;
    }
}

// The operation joins a condition to the one after it, not to the one before, so the last
// condition's operation does not show in the text. The indent is the absolute nesting level.
Condition cond(const char* field, const char* caption, QVariantList values, int indent = 0,
               Operation op = Operation::And) {
    return {QString::fromLatin1(field), QString::fromLatin1(caption), std::move(values), indent,
            op};
}

// A rise in indent opens a parenthesis after the operator, and a fall closes them before the next
// operator. Indents 0, 1, 2, 0 thus give "1 or (2 and (3)) or 4", where the last "or" comes from
// the third condition.
TEST(ConditionBuilder, JoinsNestsQuotesAndWritesValuesAsTheDatabaseReadsThem) {
    const auto O = Operation::Or;
    const struct {
        const char* what;
        // Typed values must come through literally: an apostrophe is doubled, and text that looks
        // like a template placeholder must not be filled in a second time.
        std::vector<Condition> conditions;
        // For a value with a time of day, the lower bound keeps the time, 23:59:00, while the
        // upper bound is still the start of the following day.
        const char* expected;
    } cases[] = {
        {"nothing", {}, ""},
        {"an indented run",
         {cond("Name", "contains", {"a"}, 0), cond("Qty", "equals", {1}, 1, O),
          cond("Qty", "equals", {2}, 1), cond("Done", "equals", {true}, 0)},
         "\"Doc\".\"Name\" LIKE '%a%' and (\"Doc\".\"Qty\" = 1 or \"Doc\".\"Qty\" = 2) and "
         "\"Doc\".\"Done\" = 1"},
        {"nesting left open and two levels closed at once",
         {cond("Qty", "equals", {1}, 0, O), cond("Qty", "equals", {2}, 1),
          cond("Qty", "equals", {3}, 2, O), cond("Qty", "equals", {4}, 0)},
         "\"Doc\".\"Qty\" = 1 or (\"Doc\".\"Qty\" = 2 and (\"Doc\".\"Qty\" = 3)) or "
         "\"Doc\".\"Qty\" = 4"},
        {"nesting closed at the end",
         {cond("Qty", "equals", {1}, 0), cond("Qty", "equals", {2}, 1)},
         "\"Doc\".\"Qty\" = 1 and (\"Doc\".\"Qty\" = 2)"},
        {"an apostrophe",
         {cond("Name", "contains", {"o'neil"})},
         "\"Doc\".\"Name\" LIKE '%o''neil%'"},
        {"a placeholder typed as a value",
         {cond("Name", "is (exactly)", {":Field :Value1"})},
         "\"Doc\".\"Name\" = ':Field :Value1'"},
        {"Type's pick list", {cond("Type", "is (exactly)", {"V"})}, "\"Doc\".\"Type\" = 'V'"},
        {"a time of day on a date column",
         {cond("Day", "is ~on date~", {QDateTime(kNewYearsEve, QTime(23, 59))})},
         "((\"Doc\".\"Day\" >= '2001-12-31 23:59:00') and (\"Doc\".\"Day\" < '2002-01-01'))"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(build(c.conditions), QString::fromUtf8(c.expected)) << c.what;
    }
}

TEST(ConditionBuilder, WeeksStartOnTheLocalesDayAndDatesIgnoreTheLocale) {
    // With Sunday as first day, the week holding Wednesday the 16th runs from the 13th up to the
    // 20th, one day earlier than with Monday.
    const DateContext sunday{QDate(2002, 1, 16), Qt::Sunday};
    EXPECT_EQ(build({cond("Day", "is on ~this week~", {})}, sunday),
              "((\"Doc\".\"Day\" < '2002-01-20') and (\"Doc\".\"Day\" >= '2002-01-13'))");
    // On a Sunday with weeks starting on Monday, this week began six days ago.
    const DateContext onSunday{QDate(2002, 1, 20), Qt::Monday};
    // Last week is therefore 7 to 13 January. Counting this Sunday as part of the coming week
    // would give 14 to 20 January instead.
    EXPECT_EQ(build({cond("Day", "is on the ~last week~", {})}, onSunday),
              "((\"Doc\".\"Day\" < '2002-01-14') and (\"Doc\".\"Day\" >= '2002-01-07'))");

    // A default-constructed QLocale captures the current default, which is shared by the whole
    // process and is put back below. The checks in between use EXPECT, so a failed comparison
    // still reaches the line that restores it.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // German writes a decimal comma, which SQL would read as a separator, so numbers in the text
    // need the point whatever the locale.
    EXPECT_EQ(
        build({cond("Qty", "between", {1234.5, -0.25}), cond("Day", "is ~on~", {kNewYearsEve})}),
        "((\"Doc\".\"Qty\" >= 1234.5) and (\"Doc\".\"Qty\" <= -0.25)) and "
        "\"Doc\".\"Day\" = '2001-12-31'");
    const ConditionFields fields = sampleFields();
    // Captions are for people and do follow the locale: the same 1234.5 appears as 1.234,5.
    EXPECT_EQ(
        captionLine(*fields.field("Qty"), *findTemplate(C::Number, "between"), {1234.5, -0.25}),
        QStringLiteral("Qty between 1.234,5 and -0,25"));
    QLocale::setDefault(previous);
    // The condition holds the stored "C", and the caption looks up its pick-list label.
    EXPECT_EQ(captionLine(*fields.field("Type"), *findTemplate(C::Text, "is (exactly)"), {"C"}),
              QStringLiteral("Type is (exactly) Customer "));
    // The last argument asks for the rich caption, with the stressed part underlined.
    EXPECT_EQ(captionLine(*fields.field("Day"), *findTemplate(C::Date, "is ~today~"), {}, true),
              QStringLiteral("Day is <u>today</u>"));
}

// Conditions that do not fit must end in an exception instead of SQL text.
TEST(ConditionBuilder, RefusesWhatDoesNotFitTheFields) {
    const struct {
        const char* what;
        // The indent has to start at 0 and may rise by at most one per condition, so 0 followed by
        // 2 is refused. A number must be a finite numeric value: "1,5" is text, and infinity is
        // turned down as well.
        std::vector<Condition> conditions;
    } cases[] = {
        {"unknown field", {cond("Nope", "is empty", {})}},
        {"a memo's text template", {cond("Notes", "contains", {"x"})}},
        {"a template of another category", {cond("Qty", "contains", {"x"})}},
        {"a value missing", {cond("Qty", "between", {1})}},
        {"text for a number", {cond("Qty", "equals", {"1,5"})}},
        {"not a pick-list value", {cond("Type", "is (exactly)", {"X"})}},
        {"an invalid date", {cond("Day", "is ~on~", {QDate()})}},
        {"an infinite number", {cond("Qty", "equals", {qInf()})}},
        {"an indent jump", {cond("Qty", "equals", {1}), cond("Qty", "equals", {2}, 2)}},
        {"an indented first", {cond("Qty", "equals", {1}, 1)}},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(build(c.conditions), EValdermok) << c.what;
    }
}

// Remarks is Text on the invoice table but Memo on the adjustment table, so the category has to
// follow the column of the table and not the field's name.
TEST(ConditionFieldsOfCatalogues, TakeTheirCategoryFromTheSchema) {
    const ConditionFields invoice = conditionFields(*findFieldCatalogue("tblInvoice"), false);
    EXPECT_EQ(invoice.table, QStringLiteral("Invoice"));
    const std::map<QString, Category> expected{{"TranDate", C::Date},   {"Remarks", C::Text},
                                               {"Inst", C::Text},       {"BillingAddr", C::Memo},
                                               {"NetTotal", C::Number}, {"Discount$", C::Number},
                                               {"DocNo", C::Number},    {"Voided", C::Boolean}};
    for (const auto& [name, category] : expected) {
        // ASSERT ends the test on a missing field, before the next line would read through a null
        // pointer.
        ASSERT_NE(invoice.field(name), nullptr) << name.toStdString();
        EXPECT_EQ(invoice.field(name)->category, category) << name.toStdString();
    }
    EXPECT_EQ(conditionFields(*findFieldCatalogue("tblAdj"), false).field("Remarks")->category,
              C::Memo);
    // Passing true gives the Type field its pick list of two entries.
    const ConditionFields issue = conditionFields(*findFieldCatalogue("tblIssue"), true);
    EXPECT_EQ(issue.field("Type")->pickList.size(), 2u);
    EXPECT_TRUE(invoice.field("ID")->pickList.empty());
}

// ------------------------------------------------------------ condition sets

TEST(ConditionSets, RoundTripEveryKindOfValue) {
    // The values are chosen for what JSON could lose: both kinds of quote, the seconds of a time,
    // a whole number beside a fraction, a flag, and dates, for which JSON has no type.
    ConditionSet set{
        QStringLiteral("Doc"),
        {cond("Name", "contains", {"o'neil \"x\""}, 0, Operation::Or),
         cond("Day", "between", {kNewYearsEve, QDate(2002, 1, 2)}, 1),
         cond("At", "after", {QTime(13, 5, 7)}, 1), cond("Qty", "between", {qlonglong(1), 2.5}, 0),
         cond("Done", "equals", {true}), cond("Type", "is (exactly)", {"C"})}};
    ConditionSet read;
    QString error;
    // ASSERT, because the checks below mean nothing on a set that was not read.
    ASSERT_TRUE(readConditionSet(writeConditionSet(set), &read, &error)) << error.toStdString();
    ConditionFields fields = sampleFields();
    // An empty string means that the conditions fit the fields.
    EXPECT_EQ(conditionsProblem(fields, read.conditions, true), QString());
    EXPECT_EQ(read, set);
}

TEST(ConditionSets, RefuseWhatIsNotOneLeavingTheTargetAlone) {
    // The object is left open after a comma, so that each case can add its own last member and the
    // closing brace.
    const QByteArray head =
        R"({"format": "Tallivex condition set", "version": 1, "table": "Doc", )";
    // Wraps one condition in the array and closes the object, so a case differs from a well-formed
    // set only inside that condition.
    const auto one = [&](const char* condition) {
        return head + R"("conditions": [)" + condition + "]}";
    };
    const struct {
        const char* what;
        // The reader is given no fields, so these refusals rest on the form alone. An indent of
        // 0.5 is a valid JSON number, for instance, but not a whole one.
        QByteArray bytes;
    } cases[] = {
        {"not JSON", "{\"format\""},
        {"an array", "[]"},
        {"another format", R"({"format": "x", "version": 1, "table": "", "conditions": []})"},
        {"another version",
         R"({"format": "Tallivex condition set", "version": 2, "table": "", "conditions": []})"},
        {"no conditions", head + R"("x": 1})"},
        {"a condition not an object", one("1")},
        {"a member missing",
         one(R"({"field": "Qty", "values": [], "indent": 0, "operation": "and"})")},
        {"an unknown operation",
         one(R"({"field": "Qty", "condition": "is empty", "values": [], "indent": 0, "operation": "xor"})")},
        {"a fractional indent",
         one(R"({"field": "Qty", "condition": "is empty", "values": [], "indent": 0.5, "operation": "and"})")},
        {"three values",
         one(R"({"field": "Qty", "condition": "between", "values": [1, 2, 3], "indent": 0, "operation": "and"})")},
        {"a null value",
         one(R"({"field": "Qty", "condition": "equals", "values": [null], "indent": 0, "operation": "and"})")},
        {"too large", QByteArray(kMaxConditionSetBytes + 1, ' ')},
    };
    for (const auto& c : cases) {
        // The target starts with contents of its own, so even a partial write before the refusal
        // would show in the comparison.
        ConditionSet target{QStringLiteral("kept"), {cond("Qty", "is empty", {})}};
        const ConditionSet before = target;
        QString error;
        EXPECT_FALSE(readConditionSet(c.bytes, &target, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(target, before) << c.what;
    }
    // Well formed, but not for these fields: the editor's check tells.
    ConditionSet set;
    // The date is an ordinary JSON string, so reading succeeds. Whether it suits a date field can
    // be judged only with the fields at hand, and there 31.12.2001 is refused.
    ASSERT_TRUE(readConditionSet(
        one(R"({"field": "Day", "condition": "is ~on~", "values": ["31.12.2001"], "indent": 0, "operation": "and"})"),
        &set));
    ConditionFields fields = sampleFields();
    EXPECT_FALSE(conditionsProblem(fields, set.conditions, true).isEmpty());
}

}  // namespace
