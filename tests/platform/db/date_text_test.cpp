#include "platform/db/date_text.h"

#include <gtest/gtest.h>

namespace {

// Every year of a format gets four digits; quoted text and the rest stay.
TEST(DateText, WidensEveryYearOfAFormat) {
    const struct {
        const char* format;
        const char* widened;
    } cases[] = {
        {"M/d/yy", "M/d/yyyy"},
        {"dd.MM.yy", "dd.MM.yyyy"},
        {"dd/MM/yyyy", "dd/MM/yyyy"},
        {"yy. M. d.", "yyyy. M. d."},
        {"d/M/y", "d/M/yyyy"},
        {"M/d/yy h:mm AP", "M/d/yyyy h:mm AP"},
        {"'yy' d MMM yy", "'yy' d MMM yyyy"},
        {"d 'o''yy' yy", "d 'o''yy' yyyy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(db::withFourDigitYear(QString::fromUtf8(c.format)), QString::fromUtf8(c.widened))
            << c.format;
    }
}

// The locales whose short date has a year of two digits show a date far
// from now with its century, and read as the locale writes the rest.
TEST(DateText, ShowsTheCenturyInEveryLocale) {
    const QDate date(2035, 1, 15);
    const struct {
        const char* locale;
        const char* shown;
    } cases[] = {
        {"en_US", "1/15/2035"},    {"de_DE", "15.01.2035"}, {"en_GB", "15/01/2035"},
        {"ko_KR", "2035. 1. 15."}, {"hi_IN", "15/1/2035"},  {"C", "15 Jan 2035"},
    };
    for (const auto& c : cases) {
        const QLocale locale(QString::fromUtf8(c.locale));
        EXPECT_EQ(db::shortDateText(date, locale), QString::fromUtf8(c.shown)) << c.locale;
        EXPECT_TRUE(db::shortDateTimeText(QDateTime(date, QTime(9, 5)), locale).contains(u"2035"))
            << c.locale;
    }
}

}  // namespace
