#pragma once

#include "platform/report/report_layout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStringList>

namespace report {

// Text is measured and drawn in one device-independent unit, 1/720 inch,
// with fonts sized in that unit: a page measures the same on the screen,
// the printer and in a PDF. Needs a QGuiApplication (fonts).
class TextMetrics {
  public:
    static constexpr double kUnitsPerInch = 720.0;
    static constexpr double kUnitsPerMm = kUnitsPerInch / 25.4;

    static QFont font(const FontSpec& spec);

    double lineHeight(const FontSpec& spec);                  // mm
    double ascent(const FontSpec& spec);                      // mm
    double width(const FontSpec& spec, const QString& text);  // mm
    // The lines the text prints as: split at line breaks and, when wrap
    // is set, broken at word boundaries (or anywhere in a word too long)
    // to fit the width.
    QStringList lines(const FontSpec& spec, const QString& text, double widthMm, bool wrap);

  private:
    struct Entry {
        QFont font;
        QFontMetricsF metrics;
        // Widths already measured in this font (units): a report prints
        // the same texts again and again, each measured once for its
        // layout and once more for clipping.
        QHash<QString, double> widths;
    };
    Entry& entry(const FontSpec& spec);

    QHash<QString, Entry*> cache_;
    std::vector<std::unique_ptr<Entry>> entries_;
    FontSpec lastSpec_;
    Entry* last_ = nullptr;
};

}  // namespace report
