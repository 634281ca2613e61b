/*
 * Keeps the condition templates as one compact table and looks them up. On the first call of
 * conditionTemplates, makeTemplates spreads each row over its categories; the vector never changes
 * afterwards, so the pointers that offeredTemplates and findTemplate return into it stay valid
 * while the program runs. A column type leads through categoryOf to a category, the category to
 * its offered templates, and a caption to one of these. The caption with its tildes is thus a
 * lookup key as well as a text, and the last two functions turn it into what the user sees.
 */
#include "reports/engine/condition_vocabulary.h"

#include <initializer_list>

namespace criteria {

namespace {

using C = Category;

// A template as the vocabulary lists it once for all the categories it
// serves; the memo categories of the first five take usage 1.
struct Row {
    // Conditions and saved sets hold this text, so rewording a caption makes findTemplate miss it
    // for sets saved earlier.
    const char* caption;
    const char* filter;
    // With "contains" the value abc is to become %abc%, with "begins with" abc%.
    const char* prefix;
    const char* suffix;
    // An initializer_list does not own its elements, so a Row is for use inside makeTemplates
    // only; the texts that leave it are copied into QStrings.
    std::initializer_list<Category> categories;
    bool memoToo = false;  // also offered to memo fields under usage 1
};

std::vector<ConditionTemplate> makeTemplates() {
    // The filters for named days, weeks and months include their start and exclude their end, so
    // neighbours meet without overlapping: today ends at :SYSTOMORROW, where tomorrow begins.
    // "between" includes both ends. The last 7 days stop before :SYSTODAY and the next 7 begin at
    // :SYSTOMORROW, so today is in neither.
    const std::initializer_list<Row> rows = {
        {"contains", ":Field LIKE :Value", "%", "%", {C::Text}, true},
        {"begins with", ":Field LIKE :Value", "", "%", {C::Text}, true},
        {"ends with", ":Field LIKE :Value", "%", "", {C::Text}, true},
        {"is (exactly)", ":Field = :Value", "", "", {C::Text, C::Time}, true},
        {"doesn't contain", "NOT (:Field LIKE :Value)", "%", "%", {C::Text}, true},
        {"is empty",
         ":Field IS NULL",
         "",
         "",
         {C::Text, C::Memo, C::Date, C::Time, C::Number, C::Boolean, C::Unit, C::Unknown}},
        {"is not empty",
         ":Field IS NOT NULL",
         "",
         "",
         {C::Text, C::Memo, C::Date, C::Time, C::Number, C::Boolean, C::Unit, C::Unknown}},
        {"more than", ":Field > :Value", "", "", {C::Text, C::Number, C::Unit}},
        {"less than", ":Field < :Value", "", "", {C::Text, C::Number, C::Unit}},
        {"at least", ":Field >= :Value", "", "", {C::Text, C::Number, C::Unit}},
        {"at most", ":Field <= :Value", "", "", {C::Text, C::Number, C::Unit}},
        {"is ~blank or empty~", "(:Field = '' or :Field IS NULL)", "", "", {C::Text}},
        {"after", ":Field >= :Value", "", "", {C::Time}},
        {"before", ":Field <= :Value", "", "", {C::Time}},
        {"between",
         "((:Field >= :Value1) and (:Field <= :Value2))",
         "",
         "",
         {C::Time, C::Date, C::Number, C::Unit}},
        {"is ~yesterday~",
         "((:Field >= :SYSYESTERDAY) and (:Field < :SYSTODAY))",
         "",
         "",
         {C::Date}},
        {"is ~today~", "((:Field >= :SYSTODAY) and (:Field < :SYSTOMORROW))", "", "", {C::Date}},
        {"is ~tomorrow~", "((:Field >= :SYSTOMORROW) and (:Field < :SYSTODP2))", "", "", {C::Date}},
        {"is in the ~last 7 days~",
         "((:Field < :SYSTODAY) and (:Field >= :SYSTODM7))",
         "",
         "",
         {C::Date}},
        {"is in the ~next 7 days~",
         "((:Field >= :SYSTOMORROW) and (:Field < :SYSTODP8))",
         "",
         "",
         {C::Date}},
        // Last week ends where this week starts, as last month ends where
        // this month starts; ending it at today would take this week's
        // first days too.
        {"is on the ~last week~",
         "((:Field < :SYSThisWeek1) and (:Field >= :SYSLastWeek1))",
         "",
         "",
         {C::Date}},
        {"is on ~this week~",
         "((:Field < :SYSNextWeek1) and (:Field >= :SYSThisWeek1))",
         "",
         "",
         {C::Date}},
        {"is on the ~next week~",
         "((:Field < :SYSNextWeek8) and (:Field >= :SYSNextWeek1))",
         "",
         "",
         {C::Date}},
        {"is in ~last month~",
         "((:Field < :SYSThisMon1) and (:Field >= :SYSLastMon1))",
         "",
         "",
         {C::Date}},
        {"is in ~this month~",
         "((:Field < :SYSNextMon1) and (:Field >= :SYSThisMon1))",
         "",
         "",
         {C::Date}},
        {"is in the ~next month~",
         "((:Field < :SYSNextMon32) and (:Field >= :SYSNextMon1))",
         "",
         "",
         {C::Date}},
        // Dates are ISO text: the day ends where the next day's date begins.
        {"is ~on date~", "((:Field >= :Value) and (:Field < :DayAfterValue))", "", "", {C::Date}},
        {"is ~on~", ":Field = :Value", "", "", {C::Date}},
        {"is ~on or after~", ":Field >= :Value", "", "", {C::Date}},
        {"is ~on or before~", ":Field <= :Value", "", "", {C::Date}},
        {"equals", ":Field = :Value", "", "", {C::Boolean, C::Number, C::Unit}},
        {"not equal to", ":Field <> :Value", "", "", {C::Boolean, C::Number, C::Unit}},
    };
    std::vector<ConditionTemplate> all;
    const auto add = [&all](const Row& row, Category category, int usage) {
        all.push_back({category, QString::fromUtf8(row.caption), QString::fromUtf8(row.filter),
                       QString::fromUtf8(row.prefix), QString::fromUtf8(row.suffix), usage});
    };
    // Row order is kept, and with it the order in which a category's templates are offered. "is
    // (exactly)" yields three templates: Text and Time with usage 0, then Memo with usage 1.
    for (const Row& row : rows) {
        for (Category category : row.categories) {
            add(row, category, 0);
        }
        // Usage 1 keeps these out of offeredTemplates, which leaves a memo field with "is empty"
        // and "is not empty".
        if (row.memoToo) {
            add(row, C::Memo, 1);
        }
    }
    return all;
}

}  // namespace

Category categoryOf(schema::Type type) {
    // Without a default branch, a compiler that checks enum switches can point out a type added
    // later. Binary ends as Unknown, which is offered only the two emptiness templates.
    switch (type) {
        case schema::Type::Text:
            return C::Text;
        case schema::Type::Memo:
            return C::Memo;
        case schema::Type::Long:
        case schema::Type::Short:
        case schema::Type::Integer:
        case schema::Type::Counter:
        case schema::Type::Double:
        case schema::Type::Currency:
            return C::Number;
        case schema::Type::YesNo:
            return C::Boolean;
        case schema::Type::Date:
        case schema::Type::DateTime:
            return C::Date;
        case schema::Type::Binary:
            break;
    }
    return C::Unknown;
}

int ConditionTemplate::valueCount() const {
    // ":Value" is also the start of ":Value1", so this test must come first; otherwise "between"
    // would count as one value. ":DayAfterValue" matches neither text, its colon being before
    // "Day", so "is ~on date~" counts 1 through its own ":Value".
    if (filter.contains(QLatin1String(":Value1"))) {
        return 2;
    }
    return filter.contains(QLatin1String(":Value")) ? 1 : 0;
}

const std::vector<ConditionTemplate>& conditionTemplates() {
    static const std::vector<ConditionTemplate> templates = makeTemplates();
    return templates;
}

std::vector<const ConditionTemplate*> offeredTemplates(Category category) {
    std::vector<const ConditionTemplate*> offered;
    for (const ConditionTemplate& t : conditionTemplates()) {
        if (t.category == category && t.usage == 0) {
            offered.push_back(&t);
        }
    }
    return offered;
}

const ConditionTemplate* findTemplate(Category category, const QString& caption) {
    // Searching the offered templates means that "contains" is not found for Memo, although the
    // table holds it with usage 1. "is today" without its tildes gives nullptr too.
    for (const ConditionTemplate* t : offeredTemplates(category)) {
        if (t->caption == caption) {
            return t;
        }
    }
    return nullptr;
}

QString plainCaption(const QString& caption) {
    // remove() changes the string in place, hence the copy.
    QString plain = caption;
    return plain.remove(QLatin1Char('~'));
}

QString richCaption(const QString& caption) {
    QString rich;
    bool underlined = false;
    QString run;
    const auto flush = [&] {
        // Escaped run by run before the underline tags are added; escaping the finished text would
        // make the tags themselves visible.
        const QString escaped = run.toHtmlEscaped();
        rich += underlined ? QStringLiteral("<u>") + escaped + QStringLiteral("</u>") : escaped;
        run.clear();
    };
    // Each tilde closes a run and flips the underlining. "is ~today~" gives "is " plain, "today"
    // underlined and an empty plain run that adds nothing. After an unpaired tilde the rest is
    // underlined.
    for (const QChar c : caption) {
        if (c == QLatin1Char('~')) {
            flush();
            underlined = !underlined;
        } else {
            run += c;
        }
    }
    // The text after the last tilde, or the whole caption when it has none, is still waiting in
    // run.
    flush();
    return rich;
}

}  // namespace criteria
