#include "platform/grid/display_format.h"

#include "platform/db/currency.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace grid {

namespace {

bool isPlaceholder(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// Splits at ';' outside quotes.
QStringList splitSections(const QString& pattern) {
    QStringList sections;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote) {
                quote = QChar();
            }
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            sections << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    sections << cur;
    return sections;
}

// Literal text with quotes removed.
QString unquote(const QString& text) {
    QString out;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            } else {
                out += c;
            }
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

// Literal text as a spreadsheet format writes it: plain where it may be,
// quoted otherwise.
QString spreadsheetLiteral(const QString& text) {
    if (text.isEmpty()) {
        return text;
    }
    static const QString plain = QStringLiteral("$-+/():!^&'~{}<>= ");
    bool simple = true;
    for (QChar c : text) {
        if (!plain.contains(c)) {
            simple = false;
        }
    }
    if (simple) {
        return text;
    }
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

}  // namespace

DisplayFormat::DisplayFormat(const QString& pattern) : pattern_(pattern) {
    if (pattern.isEmpty()) {
        return;
    }
    for (const QString& s : splitSections(pattern).mid(0, 3)) {
        sections_.push_back(parseSection(s));
    }
}

DisplayFormat::Section DisplayFormat::parseSection(const QString& text) {
    Section s;
    // The digit part runs from the first placeholder to the last one (or
    // the decimal point right after it); the rest is literal text.
    int first = -1;
    int last = -1;
    QChar quote;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            }
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (isPlaceholder(c)) {
            if (first < 0) {
                first = i;
            }
            last = i;
        }
    }
    if (first < 0) {
        s.prefix = unquote(text);
        s.minInt = 0;
        return s;
    }
    // Group separators and the point before the first placeholder belong to
    // the digit part (",0.00", ".00").
    while (first > 0 &&
           (text.at(first - 1) == QLatin1Char(',') || text.at(first - 1) == QLatin1Char('.'))) {
        --first;
    }
    s.hasDigits = true;
    s.prefix = unquote(text.left(first));
    s.suffix = unquote(text.mid(last + 1));
    const QString digits = text.mid(first, last - first + 1);
    const int point = digits.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? digits : digits.left(point);
    const QString decPart = point < 0 ? QString() : digits.mid(point + 1);
    s.minInt = int(intPart.count(QLatin1Char('0')));
    s.grouping = intPart.contains(QLatin1Char(','));
    s.minDec = int(decPart.count(QLatin1Char('0')));
    s.maxDec = s.minDec + int(decPart.count(QLatin1Char('#')));
    // "0.#0" still shows the second decimal: zeros after a # count as
    // required up to their position.
    const int lastZero = int(decPart.lastIndexOf(QLatin1Char('0')));
    if (lastZero >= 0) {
        s.minDec = lastZero + 1;
    }
    return s;
}

QString DisplayFormat::formatWith(const Section& s, const QString& digits, bool minusSign,
                                  const QLocale& locale) const {
    // `digits` is "<integer>.<decimals>" with s.maxDec decimals.
    if (!s.hasDigits) {
        return (minusSign ? locale.negativeSign() : QString()) + s.prefix;
    }
    const int point = int(digits.indexOf(QLatin1Char('.')));
    QString intPart = point < 0 ? digits : digits.left(point);
    QString decPart = point < 0 ? QString() : digits.mid(point + 1);
    while (decPart.size() > s.minDec && decPart.endsWith(QLatin1Char('0'))) {
        decPart.chop(1);
    }
    while (decPart.size() < s.minDec) {
        decPart += QLatin1Char('0');
    }
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0'))) {
        intPart.remove(0, 1);
    }
    if (intPart == QLatin1String("0") && s.minInt == 0) {
        intPart.clear();
    }
    while (intPart.size() < s.minInt) {
        intPart.prepend(QLatin1Char('0'));
    }
    if (s.grouping && intPart.size() > 3) {
        const QString sep = locale.groupSeparator();
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3) {
            intPart.insert(i, sep);
        }
    }
    QString out = s.prefix;
    if (minusSign) {
        out.prepend(locale.negativeSign());
    }
    out += intPart;
    if (!decPart.isEmpty()) {
        out += locale.decimalPoint() + decPart;
    }
    out += s.suffix;
    return out;
}

QString DisplayFormat::formatDecimal(long double value, bool exactCurrency, qint64 raw,
                                     const QLocale& locale) const {
    if (sections_.empty()) {
        return QString();
    }
    const bool negative = exactCurrency ? raw < 0 : value < 0;
    // Digits of the absolute value, rounded to the decimals of the section
    // that will show it (the first section's when deciding the sign).
    auto digitsFor = [&](const Section& s) -> QString {
        if (exactCurrency) {
            const db::Currency c = db::Currency::fromRaw(raw < 0 ? -raw : raw);
            return c.format(QLocale::c(), s.maxDec);
        }
        return QString::number(double(std::fabs(value)), 'f', s.maxDec);
    };
    const Section& positive = sections_[0];
    // An empty negative section ("0.00;") means the first one with a sign.
    const bool ownNegative =
        sections_.size() > 1 && (sections_[1].hasDigits || !sections_[1].prefix.isEmpty() ||
                                 !sections_[1].suffix.isEmpty());
    const Section& chosen = negative && ownNegative ? sections_[1] : positive;
    QString digits = digitsFor(chosen);
    const bool zero = !digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (zero) {
        if (sections_.size() > 2 && (sections_[2].hasDigits || !sections_[2].prefix.isEmpty() ||
                                     !sections_[2].suffix.isEmpty())) {
            return formatWith(sections_[2], digitsFor(sections_[2]), false, locale);
        }
        return formatWith(positive, digitsFor(positive), false, locale);
    }
    if (!negative) {
        return formatWith(positive, digits, false, locale);
    }
    if (ownNegative) {
        return formatWith(sections_[1], digits, false, locale);
    }
    return formatWith(positive, digits, true, locale);
}

QString DisplayFormat::formatNumber(double value, const QLocale& locale) const {
    if (!std::isfinite(value)) {
        return QString::number(value);
    }
    return formatDecimal(value, false, 0, locale);
}

QString DisplayFormat::format(const QVariant& value, const QLocale& locale) const {
    if (pattern_.isEmpty() || !value.isValid() || value.isNull()) {
        return QString();
    }
    if (value.metaType() == QMetaType::fromType<db::Currency>()) {
        const db::Currency c = value.value<db::Currency>();
        return formatDecimal(c.toLongDouble(), true, c.raw(), locale);
    }
    switch (value.typeId()) {
        case QMetaType::QDate:
            return locale.toString(value.toDate(), pattern_);
        case QMetaType::QDateTime:
            return locale.toString(value.toDateTime(), pattern_);
        case QMetaType::QTime:
            return locale.toString(value.toTime(), pattern_);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort: {
            const qint64 v = value.toLongLong();
            if (std::llabs(v) < (qint64(1) << 48)) {
                // Exact through the ten-thousandths path.
                return formatDecimal(v, true, v * db::Currency::kScale, locale);
            }
            return formatDecimal(static_cast<long double>(v), false, 0, locale);
        }
        case QMetaType::Double:
        case QMetaType::Float:
            return formatNumber(value.toDouble(), locale);
        default:
            return QString();
    }
}

QString DisplayFormat::spreadsheetFormat() const {
    QStringList parts;
    for (const Section& s : sections_) {
        QString code = spreadsheetLiteral(s.prefix);
        if (s.hasDigits) {
            QString intPart;
            if (s.grouping) {
                const int zeros = std::max(1, s.minInt);
                QString tail = QString(zeros, QLatin1Char('0'));
                while (tail.size() < 4) {
                    tail.prepend(QLatin1Char('#'));
                }
                // "#,##0": the separator sits before the last three places.
                tail.insert(tail.size() - 3, QLatin1Char(','));
                intPart = tail;
                if (s.minInt == 0) {
                    intPart.replace(intPart.size() - 1, 1, QLatin1Char('#'));
                }
            } else {
                intPart = s.minInt > 0 ? QString(s.minInt, QLatin1Char('0')) : QStringLiteral("#");
            }
            code += intPart;
            if (s.maxDec > 0) {
                code += QLatin1Char('.') + QString(s.minDec, QLatin1Char('0')) +
                        QString(s.maxDec - s.minDec, QLatin1Char('#'));
            }
        }
        code += spreadsheetLiteral(s.suffix);
        parts << code;
    }
    return parts.join(QLatin1Char(';'));
}

}  // namespace grid
