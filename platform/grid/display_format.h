#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

namespace grid {

// A column's display format, in the notation the program's forms and
// reports share ("#,0.00;(#,0.00)", "dd/mm/yyyy"); formatting is the one
// formatter of platform/format, so a grid and a report print a value alike.
class DisplayFormat {
  public:
    DisplayFormat() = default;
    explicit DisplayFormat(const QString& pattern) : pattern_(pattern) {}

    const QString& pattern() const { return pattern_; }
    bool isEmpty() const { return pattern_.isEmpty(); }

    // Formats a number (money exactly), a date or a date-time. Returns a
    // null string when the format does not apply to the value (text, no
    // value, an empty format).
    QString format(const QVariant& value, const QLocale& locale = QLocale()) const;
    QString formatNumber(double value, const QLocale& locale = QLocale()) const;

    // The same picture as a spreadsheet number format code.
    QString spreadsheetFormat() const;

  private:
    QString pattern_;
};

}  // namespace grid
