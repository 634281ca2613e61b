/*
 * Checks that the widths TextMetrics returns equal those QFontMetricsF gives directly for the same
 * font and text. One TextMetrics object serves the whole test, so widths it has kept from earlier
 * calls are in play when later ones are asked for.
 */
#include "platform/report/text_metrics.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

namespace {

using report::FontSpec;
using report::TextMetrics;

FontSpec spec(double points, bool bold = false, bool italic = false) {
    FontSpec f;
    f.pointSize = points;
    f.bold = bold;
    f.italic = italic;
    return f;
}

// The reference value: the advance is divided by kUnitsPerMm because width answers in millimetres.
double measured(const FontSpec& f, const QString& text) {
    return QFontMetricsF(TextMetrics::font(f)).horizontalAdvance(text) / TextMetrics::kUnitsPerMm;
}

// A width measured once is kept for its font alone: asked again in turns
// with other fonts, each text in each font is what that font measures.
TEST(TextMetrics, WidthsKeptPerFontAndText) {
    TextMetrics metrics;
    // The later fonts each differ from the first in one property, so mixing up bold, italic or
    // even half a point would give a wrong width.
    const FontSpec fonts[] = {spec(10), spec(10, true), spec(10, false, true), spec(20),
                              spec(10.5)};
    const QString texts[] = {QStringLiteral("Invoice 10,000"), QStringLiteral("W"),
                             QStringLiteral("i"), QString()};
    for (int round = 0; round < 2; ++round) {
        for (const QString& text : texts) {
            for (const FontSpec& f : fonts) {
                EXPECT_DOUBLE_EQ(metrics.width(f, text), measured(f, text))
                    << "round " << round << ", " << f.pointSize << " pt" << (f.bold ? " bold" : "")
                    << (f.italic ? " italic" : "") << ": " << text.toStdString();
            }
        }
    }
    EXPECT_GT(metrics.width(spec(20), texts[0]), metrics.width(spec(10), texts[0]));
    EXPECT_NE(metrics.width(spec(10, true), texts[0]), metrics.width(spec(10), texts[0]));
}

}  // namespace
