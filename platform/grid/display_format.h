#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

namespace grid {

// A display format for numbers in the picture syntax the program's forms
// use: up to three sections "positive;negative;zero", digit placeholders
// "0" (always shown) and "#" (shown when significant), "." for the decimal
// point, "," anywhere in the integer part for group separators, and any
// other text (or text in quotes) copied as it stands. A negative section
// shows the value without its sign, so ",0.00;(,0.00)" puts negatives in
// parentheses. Dates and times take a Qt date format ("dd/MM/yyyy").
class DisplayFormat {
  public:
    DisplayFormat() = default;
    explicit DisplayFormat(const QString& pattern);

    const QString& pattern() const { return pattern_; }
    bool isEmpty() const { return pattern_.isEmpty(); }

    // Formats a number (double, integer or db::Currency, exactly to the
    // format's decimals), a date or a date-time. Returns a null string when
    // the format does not apply to the value (text, an empty format).
    QString format(const QVariant& value, const QLocale& locale = QLocale()) const;
    QString formatNumber(double value, const QLocale& locale = QLocale()) const;

    // The same picture as a spreadsheet number format code.
    QString spreadsheetFormat() const;

  private:
    struct Section {
        QString prefix;
        QString suffix;
        int minInt = 1;  // count of "0" in the integer part
        int minDec = 0;  // count of "0" after the point
        int maxDec = 0;  // count of "0" and "#" after the point
        bool grouping = false;
        bool hasDigits = false;
    };
    static Section parseSection(const QString& text);
    QString formatWith(const Section& s, const QString& digits, bool negativeWithoutSection,
                       const QLocale& locale) const;
    QString formatDecimal(long double value, bool exactCurrency, qint64 raw,
                          const QLocale& locale) const;

    QString pattern_;
    std::vector<Section> sections_;
};

}  // namespace grid
