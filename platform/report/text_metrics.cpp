/*
 * Measures and wraps text in units of 1/720 inch and hands the results out in millimetres. The
 * measuring methods go through entry(), which keeps a font, its metrics and the widths measured so
 * far for a given spec. These caches change on lookup, so even a plain measurement modifies the
 * object.
 */
#include "platform/report/text_metrics.h"

#include <QTextLayout>

#include <cmath>

namespace report {

namespace {

constexpr qsizetype kCachedWidths = 100000;  // per font

}  // namespace

QFont TextMetrics::font(const FontSpec& spec) {
    // A size of 9 pt becomes 90 pixels. The lower bound of 1 is there because Qt rejects a pixel
    // size of zero or less.
    QFont f(spec.family);
    // 1 pt = 10 units of 1/720 inch.
    f.setPixelSize(std::max(1, int(std::lround(spec.pointSize * kUnitsPerInch / 72.0))));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setStrikeOut(spec.strikeOut);
    // Hinting would fit glyphs to one device's pixel grid and make widths differ between devices.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

TextMetrics::Entry& TextMetrics::entry(const FontSpec& spec) {
    // Most calls in a row ask for the font of the call before.
    if (last_ != nullptr && lastSpec_ == spec) {
        return *last_;
    }
    // The separator keeps the family name apart from the size; 9 pt bold ends in "9b---".
    const QString key = spec.family + QChar(0x1f) + QString::number(spec.pointSize) +
                        QChar(spec.bold ? u'b' : u'-') + QChar(spec.italic ? u'i' : u'-') +
                        QChar(spec.underline ? u'u' : u'-') + QChar(spec.strikeOut ? u's' : u'-');
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        const QFont f = font(spec);
        // Entries are allocated one by one, so the pointers in cache_ and last_ stay valid when
        // the vector grows.
        entries_.push_back(std::make_unique<Entry>(Entry{f, QFontMetricsF(f), {}}));
        it = cache_.insert(key, entries_.back().get());
    }
    lastSpec_ = spec;
    last_ = *it;
    return **it;
}

double TextMetrics::lineHeight(const FontSpec& spec) {
    return entry(spec).metrics.height() / kUnitsPerMm;
}

double TextMetrics::ascent(const FontSpec& spec) {
    return entry(spec).metrics.ascent() / kUnitsPerMm;
}

double TextMetrics::width(const FontSpec& spec, const QString& text) {
    Entry& e = entry(spec);
    auto it = e.widths.constFind(text);
    if (it == e.widths.constEnd()) {
        // Bounded, so that the largest listing does not keep every text
        // it printed.
        if (e.widths.size() >= kCachedWidths) {
            e.widths.clear();
        }
        // The cached width is in units; the conversion to millimetres happens on return.
        it = e.widths.insert(text, e.metrics.horizontalAdvance(text));
    }
    return *it / kUnitsPerMm;
}

QStringList TextMetrics::lines(const FontSpec& spec, const QString& text, double widthMm,
                               bool wrap) {
    QString normalized = text;
    // CRLF must be replaced before lone CR, or one line end would become two and add an empty
    // line.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(u'\r', u'\n');
    // Empty paragraphs are kept, so empty text still gives one empty line.
    const QStringList paragraphs = normalized.split(u'\n');
    if (!wrap) {
        return paragraphs;
    }
    Entry& e = entry(spec);
    const double widthUnits = std::max(1.0, widthMm * kUnitsPerMm);
    QStringList out;
    for (const QString& paragraph : paragraphs) {
        // Text that fits skips the costly layout and keeps its trailing spaces, unlike the wrapped
        // parts below.
        if (paragraph.isEmpty() || e.metrics.horizontalAdvance(paragraph) <= widthUnits) {
            out << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, e.font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            // The width has to be set before the next createLine(), since it decides where the
            // following line starts.
            line.setLineWidth(widthUnits);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            while (!part.isEmpty() && part.back().isSpace()) {
                part.chop(1);
            }
            out << part;
        }
        layout.endLayout();
    }
    return out;
}

}  // namespace report
