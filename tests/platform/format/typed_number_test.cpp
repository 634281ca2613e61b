#include "platform/format/typed_number.h"

#include "tests/support/test_support.h"
#include "tests/support/typed_number_cases.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <span>

namespace {

using display::ReadTypedDouble;
using display::ReadTypedMoney;
using display::ReadTypedNumber;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// More texts than every place is tried with, read by the same rules
// (tests/support/typed_number_cases.h).
const testsupport::TypedNumberCase kMoreTexts[] = {
    {"1,500", "1500", "1.5"},
    {"-0,5", "-0.5", "-0.5"},
    {"1.234.567", "1234567", "1234567"},
    {"1,234,567", "1234567", "1234567"},
    {"1,234,567.25", "1234567.25", "1234567.25"},
    {"1234.567", "1234.567", "1234.567"},
    {"1234,567", "1234.567", "1234.567"},
    {"  7 ", "7", "7"},
    {"+3", "3", "3"},
    {"-0", "0", "0"},
    {"007.50", "7.5", "7.5"},
    // A mark at either end, as the text is being typed or started.
    {"12.", "12", "12"},
    {"12,", "12", "12"},
    {".5", "0.5", "0.5"},
    {",5", "0.5", "0.5"},
    // No number.
    {"555-0300", "", ""},
    {"1.2.3", "", ""},
    {"1,2,3", "", ""},
    {"1.234.5", "", ""},
    {"1,23,456", "", ""},
    {"1.234,5.6", "", ""},
    {"12a", "", ""},
    {"1e3", "", ""},
    {"1 234", "", ""},
    {"--5", "", ""},
    {"5-", "", ""},
    {"-", "", ""},
    {".", "", ""},
    {"", "", ""},
};

TEST(TypedNumber, IsReadAsTheLocaleWritesItOrByItsOnlyReading) {
    for (const char* name : {"C", "en_US", "en_GB", "ja_JP", "de_DE", "da_DK"}) {
        const QLocale locale(S(name));
        using Cases = std::span<const testsupport::TypedNumberCase>;
        for (const Cases cases : {Cases(testsupport::kTypedNumbers), Cases(kMoreTexts)}) {
            for (const testsupport::TypedNumberCase& c : cases) {
                EXPECT_EQ(ReadTypedNumber(S(c.typed), locale), testsupport::ReadAs(c, locale))
                    << c.typed << " in " << name;
            }
        }
    }
}

// A locale that groups by a space (fr_FR) or writes neither a point nor a
// comma as its group separator (de_CH): a point or a comma it does not
// write is taken only where the two readings agree. A locale that groups
// otherwise than by three is read as it groups, and by three as well.
TEST(TypedNumber, TwoReadingsThatDifferAreNoNumber) {
    const struct {
        const char* locale;
        const char* typed;
        const char* read;
    } cases[] = {
        {"fr_FR", "1 234,5", "1234.5"},
        {"fr_FR", "1\u00a0234,5", "1234.5"},
        {"fr_FR", "1\u202f234,5", "1234.5"},
        {"fr_FR", "1,500", "1.5"},
        {"fr_FR", "12.50", "12.5"},
        {"fr_FR", "1.234,5", "1234.5"},
        {"fr_FR", "1.500", ""},
        {"de_CH", "1\u2019234.5", "1234.5"},
        {"de_CH", "1.500", "1.5"},
        {"de_CH", "12,50", "12.5"},
        {"de_CH", "1,500", ""},
        {"hi_IN", "12,34,567.5", "1234567.5"},
        {"hi_IN", "1,234,567.5", "1234567.5"},
        {"hi_IN", "12,50", "12.5"},
        {"es_ES", "1234.567", "1234567"},
        {"es_ES", "12.345,5", "12345.5"},
        {"es_ES", "12.50", "12.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadTypedNumber(S(c.typed), QLocale(S(c.locale))), S(c.read))
            << c.typed << " in " << c.locale;
    }
}

// A box shows a number the way its locale writes it; read back, it is the
// same number, grouped or not, in every script of digits.
TEST(TypedNumber, WhatABoxShowsIsReadBack) {
    for (const char* name :
         {"C", "en_US", "de_DE", "fr_FR", "de_CH", "es_ES", "pl_PL", "ar_EG", "hi_IN", "fa_IR"}) {
        const QLocale grouped(S(name));
        QLocale plain = grouped;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        for (const double v : {1234567.25, -0.5, 0.0001, 37.916666666666664}) {
            for (const QLocale& l : {grouped, plain}) {
                const QString shown = l.toString(v, 'f', QLocale::FloatingPointShortest);
                double read = 0;
                EXPECT_TRUE(ReadTypedDouble(shown, l, &read)) << shown.toStdString() << " " << name;
                EXPECT_EQ(read, v) << shown.toStdString() << " " << name;
            }
        }
    }
}

TEST(TypedNumber, MoneyTakesFourDecimalsAndSaysWhatItRefuses) {
    const QLocale en(S("en_US"));
    const struct {
        const char* typed;
        const char* value;  // empty: refused
        const char* why;
    } cases[] = {
        {"12.3456", "12.3456", ""},
        {"12.34560", "12.3456", ""},
        {"-0.0001", "-0.0001", ""},
        {"99999999999999.9999", "99999999999999.9999", ""},
        {"12.34567", "", "\"12.34567\" has more than 4 decimals."},
        {"123456789012345", "", "\"123456789012345\" is too large a number."},
        {" 555-0300 ", "", "\"555-0300\" is not a number."},
        {"", "", "\"\" is not a number."},
    };
    for (const auto& c : cases) {
        db::Currency value;
        QString why;
        const bool taken = ReadTypedMoney(S(c.typed), en, &value, &why);
        EXPECT_EQ(taken, *c.value != '\0') << c.typed;
        if (taken) {
            EXPECT_EQ(value, testsupport::money(c.value)) << c.typed;
        } else {
            EXPECT_EQ(why, S(c.why)) << c.typed;
        }
    }
}

TEST(TypedNumber, QuantitiesTakeEveryDecimalButNoEndlessValue) {
    const QLocale de(S("de_DE"));
    double value = 0;
    EXPECT_TRUE(ReadTypedDouble(S("0,333333333333333333"), de, &value));
    EXPECT_EQ(value, 1.0 / 3.0);
    QString why;
    const QString huge = S("1") + QString(400, QLatin1Char('0'));
    EXPECT_FALSE(ReadTypedDouble(huge, de, &value, &why));
    EXPECT_EQ(why, S("\"%1\" is too large a number.").arg(huge));
    EXPECT_FALSE(ReadTypedDouble(S("1.2.3"), de, &value, &why));
    EXPECT_EQ(why, S("\"1.2.3\" is not a number."));
}

}  // namespace
