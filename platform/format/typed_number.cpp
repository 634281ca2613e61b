#include "platform/format/typed_number.h"

#include <algorithm>
#include <cmath>

namespace display {

namespace {

// Marks of writing direction, which some locales put around a sign: they
// are not typed, but come back with the text a box showed.
bool isDirectionMark(QChar c) {
    return c.unicode() == 0x200E || c.unicode() == 0x200F || c.unicode() == 0x061C;
}

QString withoutDirectionMarks(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!isDirectionMark(c)) {
            out += c;
        }
    }
    return out;
}

// A locale that groups digits by a space writes one of several spaces;
// people type the one their keyboard has.
bool isSpaceLike(QChar c) {
    return c == QLatin1Char(' ') || c.unicode() == 0x00A0 || c.unicode() == 0x202F ||
           c.unicode() == 0x2009;
}

// The locale's single character for a mark, without direction marks;
// `fallback` for a mark of several characters, which nobody types.
QChar markOf(const QString& mark, QChar fallback) {
    const QString plain = withoutDirectionMarks(mark);
    return plain.size() == 1 ? plain.at(0) : fallback;
}

// How digits are grouped before the decimal mark: the group next to the
// mark holds `primary` digits, those before it `secondary`, and the first
// one from one to `first`.
struct Grouping {
    int primary = 3;
    int secondary = 3;
    int first = 3;
};

// The grouping the locale writes: most group by three, some by two before
// the last three (hi_IN: 12,34,567), and some leave a first group of four
// as Qt writes them (es_ES: 1234.567).
Grouping groupingOf(const QLocale& locale, QChar separator) {
    QLocale grouped = locale;
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    Grouping g;
    int first = 0;
    for (const qlonglong v :
         {1234LL, 12345LL, 123456LL, 1234567LL, 12345678LL, 123456789LL, 1234567890LL}) {
        const QStringList parts = withoutDirectionMarks(grouped.toString(v)).split(separator);
        if (parts.size() < 2) {
            continue;
        }
        g.primary = int(parts.last().size());
        if (parts.size() > 2) {
            g.secondary = int(parts.at(parts.size() - 2).size());
        }
        first = std::max(first, int(parts.first().size()));
    }
    g.first = std::max(first, g.secondary);
    return g;
}

struct Notation {
    QChar decimal;
    QChar group;
    Grouping grouping;
};

bool groupedAs(const QStringList& groups, const Grouping& g) {
    const qsizetype n = groups.size();
    if (n < 2) {
        return true;
    }
    if (groups.first().isEmpty() || groups.first().size() > g.first ||
        groups.last().size() != g.primary) {
        return false;
    }
    for (qsizetype i = 1; i < n - 1; ++i) {
        if (groups.at(i).size() != g.secondary) {
            return false;
        }
    }
    return true;
}

// Appends the ASCII digits of `text` to `out`; false when it holds
// anything but digits.
bool appendDigits(QStringView text, QString* out) {
    for (const QChar c : text) {
        const int v = c.digitValue();
        if (!c.isDigit() || v < 0 || v > 9) {
            return false;
        }
        *out += QChar(QLatin1Char(char('0' + v)));
    }
    return true;
}

// The unsigned number `body` stands for when written in `notation`, in
// plain notation; empty when it is not written so.
QString readIn(const QString& body, Notation notation) {
    const qsizetype mark = body.indexOf(notation.decimal);
    const QString whole = mark < 0 ? body : body.left(mark);
    const QString fraction = mark < 0 ? QString() : body.mid(mark + 1);
    QString wholeDigits;
    const QStringList groups = whole.split(notation.group);
    // Grouped by three as everybody writes, or as the locale groups.
    if (!groupedAs(groups, Grouping()) && !groupedAs(groups, notation.grouping)) {
        return {};
    }
    for (const QString& g : groups) {
        if (!appendDigits(g, &wholeDigits)) {
            return {};
        }
    }
    QString fractionDigits;
    if (!appendDigits(fraction, &fractionDigits) ||
        (wholeDigits.isEmpty() && fractionDigits.isEmpty())) {
        return {};
    }
    qsizetype lead = 0;
    while (lead < wholeDigits.size() - 1 && wholeDigits.at(lead) == QLatin1Char('0')) {
        ++lead;
    }
    wholeDigits.remove(0, lead);
    if (wholeDigits.isEmpty()) {
        wholeDigits = QStringLiteral("0");
    }
    while (fractionDigits.endsWith(QLatin1Char('0'))) {
        fractionDigits.chop(1);
    }
    return fractionDigits.isEmpty() ? wholeDigits : wholeDigits + QLatin1Char('.') + fractionDigits;
}

// Takes a leading sign off `text`; true when it was a minus.
bool takeSign(QString& text, const QLocale& locale) {
    const QString minus = withoutDirectionMarks(locale.negativeSign());
    const QString plus = withoutDirectionMarks(locale.positiveSign());
    for (const QString& sign :
         {QStringLiteral("-"), QString(QChar(0x2212)), minus, QStringLiteral("+"), plus}) {
        if (!sign.isEmpty() && text.startsWith(sign)) {
            const bool negative = sign != QLatin1String("+") && sign != plus;
            text.remove(0, sign.size());
            return negative;
        }
    }
    return false;
}

}  // namespace

QString ReadTypedNumber(const QString& text, const QLocale& locale) {
    QString body = withoutDirectionMarks(text).trimmed();
    const bool negative = takeSign(body, locale);
    Notation own{markOf(locale.decimalPoint(), QLatin1Char('.')),
                 markOf(locale.groupSeparator(), QLatin1Char(',')), Grouping()};
    own.grouping = groupingOf(locale, own.group);
    QString ownBody = body;
    if (isSpaceLike(own.group)) {
        for (QChar& c : ownBody) {
            if (isSpaceLike(c)) {
                c = own.group;
            }
        }
    }
    QString plain = readIn(ownBody, own);
    if (plain.isEmpty()) {
        // Not the locale's writing: the point and the comma, each as the
        // decimal mark with the other grouping, and taken only when every
        // way that reads the text reads the same number.
        const Notation others[] = {{QLatin1Char('.'), QLatin1Char(','), Grouping()},
                                   {QLatin1Char(','), QLatin1Char('.'), Grouping()}};
        for (const Notation& n : others) {
            if (n.decimal == own.decimal && n.group == own.group) {
                continue;
            }
            const QString reading = readIn(body, n);
            if (reading.isEmpty()) {
                continue;
            }
            if (!plain.isEmpty() && reading != plain) {
                return {};
            }
            plain = reading;
        }
    }
    if (plain.isEmpty()) {
        return {};
    }
    return negative && plain != QLatin1String("0") ? QLatin1Char('-') + plain : plain;
}

QString NotANumberText(const QString& text) {
    return QStringLiteral("\"%1\" is not a number.").arg(text.trimmed());
}

namespace {

bool refuse(QString* why, const QString& text) {
    if (why != nullptr) {
        *why = text;
    }
    return false;
}

QString tooLargeText(const QString& text) {
    return QStringLiteral("\"%1\" is too large a number.").arg(text.trimmed());
}

}  // namespace

bool ReadTypedMoney(const QString& text, const QLocale& locale, db::Currency* out, QString* why) {
    const QString plain = ReadTypedNumber(text, locale);
    if (plain.isEmpty()) {
        return refuse(why, NotANumberText(text));
    }
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const qsizetype decimals = point < 0 ? 0 : plain.size() - point - 1;
    const qsizetype whole =
        (point < 0 ? plain.size() : point) - (plain.startsWith(QLatin1Char('-')) ? 1 : 0);
    if (decimals > 4) {
        // Rounded, it would be another number than the one typed.
        return refuse(why, QStringLiteral("\"%1\" has more than 4 decimals.").arg(text.trimmed()));
    }
    if (whole > 14 || !db::Currency::parse(plain, out)) {
        return refuse(why, tooLargeText(text));
    }
    return true;
}

bool ReadTypedDouble(const QString& text, const QLocale& locale, double* out, QString* why) {
    const QString plain = ReadTypedNumber(text, locale);
    if (plain.isEmpty()) {
        return refuse(why, NotANumberText(text));
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return refuse(why, tooLargeText(text));
    }
    *out = value;
    return true;
}

}  // namespace display
