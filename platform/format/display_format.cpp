/*
 * Turns QVariant values into printed text. formatValue resolves the format name, then picks a path
 * by type. A number becomes a sign and a string of decimal digits in toNumber; splitSections and
 * parseSection turn the format into tokens, formatSection rounds the digits to the places of the
 * chosen section, and render weaves them between the literals. Dates and times go through
 * dateTimeText and formatDateTimeImpl, which walk the format from left to right. Rounding works on
 * decimal digits, not on binary fractions, so integers, doubles and money share one path. No state
 * outlives a call; formats are parsed afresh each time.
 */
#include "platform/format/display_format.h"

#include "platform/db/currency.h"
#include "platform/db/date_text.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace display {

namespace {

// A non-negative decimal: value = 0.d1d2d3... x 10^point.
struct Decimal {
    std::string digits;  // no leading zeros; empty for zero
    // Counts from the front of digits, and may be negative or larger than their number: 0.05 is
    // "5" with point -1, 1200 is "12" with point 4.
    int point = 0;
};

// Brings a Decimal into its one normal form. Trailing zeros can go without touching point, because
// point counts from the front; each leading zero removed has to lower point by one to keep the
// value.
void trimZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
    }
    size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0') {
        ++lead;
    }
    if (lead > 0) {
        d.digits.erase(0, lead);
        d.point -= int(lead);
    }
    // Zero gets a single form, no digits and point 0, whatever scale it came with.
    // Number::isExactZero relies on the empty digits.
    if (d.digits.empty()) {
        d.point = 0;
    }
}

// Expects a finite, non-negative value: the first character of the text is taken as a digit, so a
// sign or "inf" would end up among the digits. toNumber filters out the non-finite values and
// passes the absolute value.
Decimal fromDouble(double magnitude) {
    Decimal d;
    if (magnitude == 0) {
        return d;
    }
    // Fifteen significant digits: what a double reliably holds, so 2.675
    // rounds to 2.68 as the user who typed it expects.
    const QByteArray s = QByteArray::number(magnitude, 'e', 14);
    const int e = s.indexOf('e');
    d.digits.push_back(s[0]);
    // Starts at 2 to step over the decimal point at index 1.
    for (int i = 2; i < e; ++i) {
        d.digits.push_back(s[i]);
    }
    // Scientific notation has one digit before its point and Decimal has none, hence the + 1.
    // 1234.5 is written "1.23450000000000e+03", giving point 4 and, once trimmed, the digits
    // "12345".
    d.point = s.mid(e + 1).toInt() + 1;
    trimZeros(d);
    return d;
}

// Reads magnitude as a count of units of 10^-decimals. 12345 with 4 decimals has five digits, so
// point is 1 and the value 1.2345; 500 with 4 decimals gives point -1 and trims to "5", which is
// 0.05.
Decimal fromUnsigned(quint64 magnitude, int decimals) {
    Decimal d;
    d.digits = std::to_string(magnitude);
    d.point = int(d.digits.size()) - decimals;
    trimZeros(d);
    return d;
}

struct Rounded {
    std::string integer;   // no leading zeros; empty for zero
    std::string fraction;  // exactly the requested number of digits
    // True also for a value that was not zero but rounded away, which is how formatNumberText
    // notices that -0.001 under "0.00" needs the zero treatment.
    bool isZero() const {
        return integer.empty() && fraction.find_first_not_of('0') == std::string::npos;
    }
};

// Rounds half up on the magnitude; as the sign is kept elsewhere, that means half away from zero.
// keep is the number of leading digits that survive: 2.675 to 2 places has point 1, so keep is 3,
// the fourth digit 5 rounds up, and "267" becomes "268".
Rounded roundTo(Decimal d, int decimals) {
    const int keep = d.point + decimals;
    // The first dropped place lies before the first digit, so the value is below a tenth of the
    // last shown place and cannot round up: 0.004 to one place has keep -1 and becomes zero. With
    // keep exactly 0 the first digit still decides, so 0.6 to no places gives 1.
    if (keep < 0) {
        d.digits.clear();
    } else if (keep < int(d.digits.size())) {
        const bool up = d.digits[keep] >= '5';
        d.digits.resize(keep);
        if (up) {
            int i = keep - 1;
            // Carries through trailing nines. 9.99 to one place keeps "99", which turns to "00"
            // with i at -1; the new leading 1 then makes "100", and point moves from 1 to 2 for
            // 10.0.
            while (i >= 0 && d.digits[i] == '9') {
                d.digits[i] = '0';
                --i;
            }
            if (i >= 0) {
                ++d.digits[i];
            } else {
                d.digits.insert(d.digits.begin(), '1');
                ++d.point;
            }
        }
    }
    Rounded r;
    // Places beyond the stored digits are filled with zeros, which brings back what trimZeros
    // dropped: "12" with point 4 gives "1200".
    for (int i = 0; i < d.point; ++i) {
        r.integer.push_back(i < int(d.digits.size()) ? d.digits[i] : '0');
    }
    for (int i = 0; i < decimals; ++i) {
        // Negative for the zeros between the decimal point and the first digit: 0.05 has point -1,
        // so idx runs -1, 0 and yields "05".
        const int idx = d.point + i;
        r.fraction.push_back(idx >= 0 && idx < int(d.digits.size()) ? d.digits[idx] : '0');
    }
    size_t lead = 0;
    while (lead < r.integer.size() && r.integer[lead] == '0') {
        ++lead;
    }
    r.integer.erase(0, lead);
    return r;
}

// Sign and magnitude are kept apart so that a negative section can print the magnitude alone. When
// finite is false the magnitude stays unset.
struct Number {
    bool negative = false;
    bool finite = true;
    Decimal magnitude;
    // Money rounds to the places shown as money shows everywhere.
    std::optional<db::Currency> money;
    // An infinite value has no digits either, so callers need to test finite first.
    bool isExactZero() const { return magnitude.digits.empty(); }
};

// Returns false and leaves out untouched for types isNumeric rejects. Otherwise fills out, which
// is expected to be freshly constructed, since fields that do not apply are not reset.
bool toNumber(const QVariant& value, Number* out) {
    if (!isNumeric(value)) {
        return false;
    }
    const int type = value.typeId();
    if (type == qMetaTypeId<db::Currency>()) {
        // Kept beside the digits because formatSection asks the Currency itself for its rounding
        // when a format shows fewer than four places.
        out->money = value.value<db::Currency>();
        const qint64 raw = out->money->shownRaw();
        out->negative = raw < 0;
        // Negating in unsigned arithmetic also works for the smallest qint64, whose magnitude does
        // not fit a signed 64-bit integer.
        const quint64 mag = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
        out->magnitude = fromUnsigned(mag, 4);
        return true;
    }
    switch (type) {
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::UChar:
            out->negative = false;
            out->magnitude = fromUnsigned(value.toULongLong(), 0);
            return true;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double v = value.toDouble();
            if (!std::isfinite(v)) {
                out->finite = false;
                out->negative = v < 0;
                return true;
            }
            // Negative zero counts as plain zero, so it does not get a minus sign.
            out->negative = std::signbit(v) && v != 0;
            out->magnitude = fromDouble(std::fabs(v));
            return true;
        }
        default: {
            // The signed integers.
            const qint64 v = value.toLongLong();
            out->negative = v < 0;
            out->magnitude = fromUnsigned(v < 0 ? quint64(0) - quint64(v) : quint64(v), 0);
            return true;
        }
    }
}

// ----- number format sections

struct Token {
    enum Type { Literal, Zero, Hash, Point, Comma, Exponent };
    Token(Type t, const QString& s = QString()) : type(t), text(s) {}
    Type type;
    QString text;          // Literal
    bool expPlus = false;  // Exponent: "E+" shows the sign of positive exponents
    int expDigits = 0;
    QChar expLetter;
};

// One parsed section of a number format: the tokens in print order, plus the totals that rounding
// and padding need before the first token is written.
struct Section {
    std::vector<Token> tokens;
    bool hasDigits = false;
    bool thousands = false;
    bool exponent = false;
    int intPlaceholders = 0;
    // Integer digits that print even as zeros, counted from the first '0' placeholder to the
    // point: "#00" gives 2, and "0##" gives 3.
    int intMin = 0;
    int decimals = 0;
    // Decimals up to the last '0' after the point; zeros beyond them are dropped. "0.0#" has
    // decimals 2 and minDecimals 1, so 1.5 prints as "1.5".
    int minDecimals = 0;
    bool empty = true;
};

// Splits at semicolons outside quotes and leaves the quotes in place, because parseSection still
// has to recognise the literals. The result has at least one part, even for an empty format, so
// formatNumberText can take sections[0] unchecked.
QStringList splitSections(const QString& format) {
    QStringList parts;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote) {
                quote = QChar();
            }
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            current += c;
        } else if (c == u';') {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

// Reads a section in one pass. Characters without a role at their position, such as a second '.'
// or a '0' after the exponent, fall through to the end of the loop and become literal text.
Section parseSection(const QString& text) {
    Section s;
    s.empty = text.isEmpty();
    bool afterPoint = false;
    bool afterExponent = false;
    int firstZeroInt = -1;
    int lastZeroDec = -1;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const int end = text.indexOf(c, i + 1);
            const QString lit = end < 0 ? text.mid(i + 1) : text.mid(i + 1, end - i - 1);
            s.tokens.push_back({Token::Literal, lit});
            // An unclosed quote takes the rest of the section as its literal, and this index ends
            // the loop.
            i = end < 0 ? int(text.size()) : end;
            continue;
        }
        if ((c == u'0' || c == u'#') && !afterExponent) {
            s.hasDigits = true;
            const bool zero = c == u'0';
            s.tokens.push_back({zero ? Token::Zero : Token::Hash, QString()});
            if (afterPoint) {
                ++s.decimals;
                if (zero) {
                    lastZeroDec = s.decimals;
                }
            } else {
                if (zero && firstZeroInt < 0) {
                    firstZeroInt = s.intPlaceholders;
                }
                ++s.intPlaceholders;
            }
            continue;
        }
        if (c == u'.' && !afterPoint && !afterExponent) {
            afterPoint = true;
            s.tokens.push_back({Token::Point, QString()});
            continue;
        }
        // Grouping is switched on for the whole integer part wherever the comma stands; the token
        // itself prints nothing in render.
        if (c == u',' && !afterExponent) {
            s.thousands = true;
            s.tokens.push_back({Token::Comma, QString()});
            continue;
        }
        // An E is an exponent only with a sign right after it and a digit placeholder somewhere
        // before it, so the letter in ordinary words stays literal.
        if ((c == u'E' || c == u'e') && i + 1 < text.size() &&
            (text[i + 1] == u'+' || text[i + 1] == u'-') && s.hasDigits && !afterExponent) {
            Token t{Token::Exponent, QString()};
            t.expLetter = c;
            t.expPlus = text[i + 1] == u'+';
            int j = i + 2;
            while (j < text.size() && text[j] == u'0') {
                ++t.expDigits;
                ++j;
            }
            s.tokens.push_back(t);
            s.exponent = true;
            afterExponent = true;
            // The loop's own increment then moves to the first character after the exponent's
            // zeros.
            i = j - 1;
            continue;
        }
        if (!s.tokens.empty() && s.tokens.back().type == Token::Literal) {
            s.tokens.back().text += c;
        } else {
            s.tokens.push_back({Token::Literal, QString(c)});
        }
    }
    s.intMin = firstZeroInt < 0 ? 0 : s.intPlaceholders - firstZeroInt;
    s.minDecimals = lastZeroDec < 0 ? 0 : lastZeroDec;
    return s;
}

// Writes the tokens in order, with r already rounded to s.decimals places. The sign is not handled
// here: formatNumberText adds the minus, and negative sections bring their own marks.
QString render(const Section& s, const Rounded& r, int exponentValue, const QLocale& locale) {
    std::string integer = r.integer;
    if (int(integer.size()) < s.intMin) {
        integer.insert(0, s.intMin - integer.size(), '0');
    }
    std::string fraction = r.fraction;
    // Removes only zeros that '#' placeholders stand for; a '0' placeholder protects its digit
    // through minDecimals.
    while (int(fraction.size()) > s.minDecimals && fraction.back() == '0') {
        fraction.pop_back();
    }
    const QString group = locale.groupSeparator();
    const QString point = locale.decimalPoint();
    QString out;
    const int len = int(integer.size());
    int intIndex = 0;  // placeholder index in the integer part
    int emitted = 0;   // integer digits written
    int decIndex = 0;
    // With integer placeholders the last of them writes the integer part;
    // without ("#.00" has one, ".00" none) the point does.
    bool integerDone = s.intPlaceholders > 0;
    auto emitDigits = [&](int upTo) {
        while (emitted < upTo) {
            // Groups are counted from the right, by the digits still to come: in 1234567 a
            // separator goes before the second digit, with six left, and before the fifth, with
            // three left.
            if (emitted > 0 && s.thousands && (len - emitted) % 3 == 0) {
                out += group;
            }
            out += QChar(integer[emitted]);
            ++emitted;
        }
    };
    for (const Token& t : s.tokens) {
        switch (t.type) {
            case Token::Literal:
                out += t.text;
                break;
            case Token::Zero:
            case Token::Hash:
                // Placeholders before the point come first in the token list, so an index below
                // intPlaceholders means this one belongs to the integer part.
                if (intIndex < s.intPlaceholders) {
                    // The first placeholder takes every digit the format has
                    // no room for; each later one takes its own.
                    const int upTo = len - (s.intPlaceholders - intIndex - 1);
                    // With "000-0000" and 12345678, len is 8 and the first placeholder writes 8 -
                    // 6 = 2 digits, the others one each: "1234-5678". For a number shorter than
                    // the placeholders upTo can be negative, and max makes that placeholder print
                    // nothing.
                    emitDigits(std::max(upTo, emitted));
                    ++intIndex;
                } else {
                    if (!integerDone) {
                        emitDigits(len);
                        integerDone = true;
                    }
                    if (decIndex < int(fraction.size())) {
                        out += QChar(fraction[decIndex]);
                    }
                    ++decIndex;
                }
                break;
            case Token::Point:
                if (!integerDone) {
                    emitDigits(len);
                    integerDone = true;
                }
                // The point goes away together with its decimals: 5 under "0.##" prints "5".
                if (!fraction.empty()) {
                    out += point;
                }
                break;
            case Token::Comma:
                break;
            case Token::Exponent: {
                out += t.expLetter;
                if (exponentValue < 0) {
                    out += u'-';
                } else if (t.expPlus) {
                    out += u'+';
                }
                QString digits = QString::number(std::abs(exponentValue));
                while (digits.size() < t.expDigits) {
                    digits.prepend(u'0');
                }
                out += digits;
                break;
            }
        }
    }
    return out;
}

// Formats the magnitude with one section and hands the rounded digits back, so that the caller can
// see whether anything but zero was left.
QString formatSection(const Section& s, const Number& n, const QLocale& locale, Rounded* rounded,
                      int* exponent) {
    *exponent = 0;
    if (!s.hasDigits) {
        *rounded = Rounded{};
        // A section of plain text has no digits to round. The "1" is a marker that makes isZero()
        // false for a nonzero value, so the caller keeps this text instead of turning to the zero
        // section.
        rounded->integer = n.magnitude.digits.empty() ? std::string() : std::string("1");
        return render(s, Rounded{}, 0, locale);
    }
    Decimal d = n.magnitude;
    if (s.exponent && !d.digits.empty()) {
        // Moves the point so that the integer placeholders are filled, and makes the exponent
        // absorb the shift. 12345 under "0.00E+00" has point 5 and one integer digit, so the
        // exponent is 4 and the output "1.23E+04".
        const int intDigits = std::max(1, s.intPlaceholders);
        *exponent = d.point - intDigits;
        d.point = intDigits;
        Rounded r = roundTo(d, s.decimals);
        if (int(r.integer.size()) > intDigits) {
            // Rounding carried into a new digit (9.99 to 10.0): one place less.
            ++*exponent;
            d.point = intDigits - 1;
            // Rounds again from the unrounded digits. 9.996 under "0.00E+00" first gives 10.00;
            // with the point one place lower, 0.9996 rounds to 1.00 and the result is "1.00E+01".
            r = roundTo(d, s.decimals);
        }
        *rounded = r;
        return render(s, r, *exponent, locale);
    }
    // shownUnits does the rounding here, so the roundTo below finds no digits to drop. From four
    // decimals on, the four-place amount from toNumber already fits and is only padded. The sign
    // of units is dropped because the caller works from n.negative.
    if (n.money && s.decimals < 4) {
        const qint64 units = n.money->shownUnits(s.decimals);
        d = fromUnsigned(units < 0 ? quint64(0) - quint64(units) : quint64(units), s.decimals);
    }
    *rounded = roundTo(d, s.decimals);
    return render(s, *rounded, 0, locale);
}

// Chooses the section and the sign. The choice is made twice where needed: first by the exact
// value, then again if rounding left only zeros.
QString formatNumberText(const Number& n, const QString& format, const QLocale& locale) {
    if (!n.finite) {
        return n.negative ? QStringLiteral("-INF") : QStringLiteral("INF");
    }
    // The places asked for are exactly those the digits hold, so roundTo has nothing to round:
    // 1234.5 has five digits and point 4, which asks for one place. For 1200 the difference is
    // negative and is raised to 0.
    if (format.isEmpty()) {
        // Plain: every significant digit, no grouping.
        Rounded r =
            roundTo(n.magnitude, std::max(0, int(n.magnitude.digits.size()) - n.magnitude.point));
        std::string frac = r.fraction;
        while (!frac.empty() && frac.back() == '0') {
            frac.pop_back();
        }
        QString out = r.integer.empty() ? QStringLiteral("0") : QString::fromStdString(r.integer);
        if (!frac.empty()) {
            out += locale.decimalPoint() + QString::fromStdString(frac);
        }
        if (n.negative && !n.isExactZero()) {
            out.prepend(u'-');
        }
        return out;
    }
    const QStringList parts = splitSections(format);
    std::vector<Section> sections;
    for (const QString& p : parts) {
        sections.push_back(parseSection(p));
    }
    const Section& positive = sections[0];
    // A section that is present but empty counts as absent, so in "0.00;;\"none\"" negatives use
    // the positive section while zeros print "none".
    const bool hasNegative = sections.size() > 1 && !sections[1].empty;
    const bool hasZero = sections.size() > 2 && !sections[2].empty;

    Rounded r;
    int exponent = 0;
    if (n.isExactZero()) {
        return formatSection(hasZero ? sections[2] : positive, n, locale, &r, &exponent);
    }
    if (n.negative) {
        const Section& s = hasNegative ? sections[1] : positive;
        QString text = formatSection(s, n, locale, &r, &exponent);
        if (r.isZero() && (s.hasDigits || positive.hasDigits)) {
            // Rounded away to nothing: a zero, not a negative zero.
            Number zero;
            return formatSection(hasZero ? sections[2] : positive, zero, locale, &r, &exponent);
        }
        // The minus goes in front of the whole text, literals included: -5 under "$0.00" prints
        // "-$5.00".
        return hasNegative ? text : QStringLiteral("-") + text;
    }
    QString text = formatSection(positive, n, locale, &r, &exponent);
    // Under "0.00;;\"none\"" the value 0.001 becomes "none" here. Without a zero section the text
    // already holds the zero written by the positive section.
    if (r.isZero() && hasZero && positive.hasDigits) {
        Number zero;
        return formatSection(sections[2], zero, locale, &r, &exponent);
    }
    return text;
}

// ----- dates and times

QString pad(int value, int width) {
    // Fills up to width but does not cut longer numbers, which is why the two-digit year is
    // reduced with % 100 before it gets here.
    return QString::number(value).rightJustified(width, u'0');
}

// Near the end of s, mid returns fewer characters and the comparison fails, so callers need no
// bounds check.
bool startsWithCI(const QString& s, int pos, const char* what) {
    const QLatin1String w(what);
    return s.mid(pos, w.size()).compare(w, Qt::CaseInsensitive) == 0;
}

QString dateTimeText(const QDateTime& dt, const QString& format, const QLocale& locale, int depth);

QString formatDateTimeImpl(const QDateTime& dt, const QString& format, const QLocale& locale,
                           int depth) {
    if (depth > 2) {
        return QString();
    }
    const QDate date = dt.date();
    const QTime time = dt.time();
    // Takes the first character that is not a letter in the locale's short format, so "dd.MM.yyyy"
    // gives ".". This is what '/' in a format prints.
    const QString dateSep = [&] {
        const QString f = locale.dateFormat(QLocale::ShortFormat);
        for (QChar c : f) {
            if (!c.isLetter()) {
                return QString(c);
            }
        }
        return QStringLiteral("/");
    }();
    const QString timeSep = [&] {
        const QString f = locale.timeFormat(QLocale::ShortFormat);
        for (QChar c : f) {
            if (!c.isLetter()) {
                return QString(c);
            }
        }
        return QStringLiteral(":");
    }();
    // A twelve-hour clock when the format asks for am/pm anywhere.
    const bool twelve = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                        format.contains(QLatin1String("a/p"), Qt::CaseInsensitive) ||
                        format.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    QString out;
    // Decides whether m means minutes or months. An hour field sets it and separators or literal
    // text leave it standing, so in "dd/mm hh:mm" the first mm is the month and the second, after
    // "hh:", the minute.
    bool lastWasHour = false;
    int i = 0;
    const int n = int(format.size());
    // Length of the run of one letter starting at the current position, ignoring case. It reads i
    // but does not move it; each branch adds k itself.
    auto count = [&](QChar c) {
        int k = 0;
        while (i + k < n && format[i + k].toLower() == c) {
            ++k;
        }
        return k;
    };
    while (i < n) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        if (c == u'\'' || c == u'"') {
            const int end = format.indexOf(c, i + 1);
            out += end < 0 ? format.mid(i + 1) : format.mid(i + 1, end - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        // The am/pm forms have to be tried before the single letters: otherwise the a would print
        // as it stands and each m would be read as a month or a minute.
        if (startsWithCI(format, i, "am/pm")) {
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            // The case of the first letter in the format sets the case of the output, so "AM/PM"
            // prints "PM". The two characters just appended are replaced.
            if (format[i].isUpper()) {
                out = out.left(out.size() - 2) + out.right(2).toUpper();
            }
            i += 5;
            continue;
        }
        if (startsWithCI(format, i, "a/p")) {
            QString ap = time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            out += format[i].isUpper() ? ap.toUpper() : ap;
            i += 3;
            continue;
        }
        // Unlike the two forms above, this one prints the locale's own words for morning and
        // afternoon.
        if (startsWithCI(format, i, "ampm")) {
            out += time.hour() < 12 ? locale.amText() : locale.pmText();
            i += 4;
            continue;
        }
        if (lc == u'd') {
            const int k = count(u'd');
            if (k == 1) {
                out += QString::number(date.day());
            } else if (k == 2) {
                out += pad(date.day(), 2);
            } else if (k == 3) {
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            } else if (k == 4) {
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            } else if (k == 5) {
                out += db::shortDateText(date, locale);
            } else {
                out += locale.toString(date, QLocale::LongFormat);
            }
            i += k;
            lastWasHour = false;
            continue;
        }
        if (lc == u'm') {
            const int k = count(u'm');
            // Three or more m are a month name even directly after an hour.
            if (lastWasHour && k <= 2) {
                out += k == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            } else if (k == 1) {
                out += QString::number(date.month());
            } else if (k == 2) {
                out += pad(date.month(), 2);
            } else if (k == 3) {
                out += locale.monthName(date.month(), QLocale::ShortFormat);
            } else {
                out += locale.monthName(date.month(), QLocale::LongFormat);
            }
            i += k;
            lastWasHour = false;
            continue;
        }
        if (lc == u'y') {
            const int k = count(u'y');
            out += k <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
            i += k;
            lastWasHour = false;
            continue;
        }
        if (lc == u'h') {
            const int k = count(u'h');
            int h = time.hour();
            if (twelve) {
                // Hours 0 and 12 both leave remainder 0 and print as 12; 15 prints as 3.
                h = h % 12;
                if (h == 0) {
                    h = 12;
                }
            }
            out += k == 1 ? QString::number(h) : pad(h, 2);
            i += k;
            lastWasHour = true;
            continue;
        }
        if (lc == u'n') {
            const int k = count(u'n');
            out += k == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            i += k;
            lastWasHour = false;
            continue;
        }
        if (lc == u's') {
            const int k = count(u's');
            out += k == 1 ? QString::number(time.second()) : pad(time.second(), 2);
            i += k;
            lastWasHour = false;
            continue;
        }
        if (lc == u'z') {
            const int k = count(u'z');
            out += k >= 3 ? pad(time.msec(), 3) : QString::number(time.msec());
            i += k;
            continue;
        }
        if (lc == u't') {
            const int k = count(u't');
            out += locale.toString(time, k == 1 ? QLocale::ShortFormat : QLocale::LongFormat);
            i += k;
            lastWasHour = false;
            continue;
        }
        // The empty format sends dateTimeText to its default text, the short date followed by the
        // time unless that is midnight.
        if (lc == u'c' && count(u'c') == 1) {
            out += dateTimeText(dt, QString(), locale, depth + 1);
            ++i;
            continue;
        }
        if (c == u'/') {
            out += dateSep;
            ++i;
            continue;
        }
        if (c == u':') {
            out += timeSep;
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QString dateTimeText(const QDateTime& dt, const QString& format, const QLocale& locale, int depth) {
    if (format.isEmpty()) {
        QString text = db::shortDateText(dt.date(), locale);
        // Midnight is treated as a date without a time, so only the date prints.
        if (dt.time().isValid() && dt.time() != QTime(0, 0)) {
            text += u' ' + locale.toString(dt.time(), QLocale::LongFormat);
        }
        return text;
    }
    return formatDateTimeImpl(dt, format, locale, depth);
}

}  // namespace

bool isNumeric(const QVariant& value) {
    // The types toNumber takes, told without spelling the number out: the
    // cross-tab asks this of every value it compares.
    const int type = value.typeId();
    // The id of a custom type is registered at run time and cannot be a case label, so money is
    // tested ahead of the switch.
    if (type == qMetaTypeId<db::Currency>()) {
        return true;
    }
    // Keep this list in step with toNumber: a type accepted here without its own case there lands
    // in the default branch and is read as a signed 64-bit integer. Bool stays out, since
    // formatValue prints it as a word.
    switch (type) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Long:
        case QMetaType::SChar:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::UChar:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

bool isZeroNumber(const QVariant& value) {
    Number n;
    // The finite test matters because an infinite value carries no digits and would otherwise pass
    // for zero.
    return toNumber(value, &n) && n.finite && n.isExactZero();
}

double numericValue(const QVariant& value) {
    if (value.typeId() == qMetaTypeId<db::Currency>()) {
        return value.value<db::Currency>().toDouble();
    }
    return isNumeric(value) ? value.toDouble() : 0.0;
}

// Goes through formatValue, so the currency format name works here as well.
QString formatNumber(double value, const QString& format, const QLocale& locale) {
    return formatValue(QVariant(value), format, locale);
}

QString formatDateTime(const QDateTime& value, const QString& format, const QLocale& locale) {
    return dateTimeText(value, format, locale, 0);
}

QString formatValue(const QVariant& value, const QString& format, const QLocale& locale) {
    FormatOptions options;
    options.locale = locale;
    return formatValue(value, format, options);
}

// Counts the zeros after the decimal point in a formatted zero amount: "$0.00" gives 2, and a
// sample without a point gives 0.
int currencyDecimals(const QLocale& locale) {
    const QString sample = locale.toCurrencyString(0.0);
    const QString point = locale.decimalPoint();
    const qsizetype at = sample.indexOf(point);
    if (at < 0) {
        return 0;
    }
    const QString zero = locale.zeroDigit();
    int decimals = 0;
    // Compares with the locale's own zero, which need not be the ASCII one, and steps by its
    // length in UTF-16 units. At the end of the sample mid returns an empty string, which ends the
    // loop.
    for (qsizetype i = at + point.size(); sample.mid(i, zero.size()) == zero; i += zero.size()) {
        ++decimals;
    }
    return decimals;
}

QString currencyFormat(const QLocale& locale) {
    // The symbol is a literal, quoted where one of its characters would be
    // read as a digit, grouping, point or section ("kr." would move the
    // decimals). The format's "," and "." show as the locale's own
    // characters; writing the locale's characters into the format instead
    // would make a German "." the decimal point.
    QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
    const bool plain = std::none_of(symbol.begin(), symbol.end(), [](QChar c) {
        return c == u'0' || c == u'#' || c == u'.' || c == u',' || c == u';' || c == u'E' ||
               c == u'e' || c == u'\'' || c == u'"';
    });
    if (!plain) {
        // Double quotes inside the symbol have to go, because parseSection ends the literal at the
        // next one.
        symbol = u'"' + symbol.remove(u'"') + u'"';
    }
    // A currency without decimals gives ",0." with nothing after the point; render leaves the
    // point out when there is no fraction.
    const QString amount = symbol + QStringLiteral(",0.") + QString(currencyDecimals(locale), u'0');
    return amount + QStringLiteral(";(") + amount + u')';
}

QString resolvedFormat(const QString& format, const QLocale& locale) {
    if (format.compare(QLatin1String(kCurrencyFormatName), Qt::CaseInsensitive) == 0) {
        return currencyFormat(locale);
    }
    return format;
}

QString formatValue(const QVariant& value, const QString& givenFormat,
                    const FormatOptions& options) {
    if (!value.isValid() || value.isNull()) {
        return QString();
    }
    const QString format = resolvedFormat(givenFormat, options.locale);
    Number n;
    if (toNumber(value, &n)) {
        // Tests the value itself, not its rounded text: 0.001 under "0.00" still prints "0.00",
        // while an exact zero prints nothing.
        if (options.blankWhenZero && n.finite && n.isExactZero()) {
            return QString();
        }
        return formatNumberText(n, format, options.locale);
    }
    switch (value.typeId()) {
        case QMetaType::QDate: {
            const QDate d = value.toDate();
            if (format.isEmpty()) {
                return db::shortDateText(d, options.locale);
            }
            return formatDateTimeImpl(QDateTime(d, QTime(0, 0)), format, options.locale, 0);
        }
        case QMetaType::QDateTime:
            return dateTimeText(value.toDateTime(), format, options.locale, 0);
        case QMetaType::QTime: {
            const QTime t = value.toTime();
            if (format.isEmpty()) {
                // A pure time prints at midnight too, unlike the time part of a date and time in
                // dateTimeText.
                return options.locale.toString(t, QLocale::LongFormat);
            }
            // A QTime has no date of its own, so date fields in its format print from this fixed
            // day.
            return formatDateTimeImpl(QDateTime(QDate(1899, 12, 30), t), format, options.locale, 0);
        }
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::QByteArray:
            return QString();
        default:
            return value.toString();
    }
}

QString spreadsheetFormat(const QString& givenFormat, const QLocale& locale) {
    if (givenFormat.isEmpty()) {
        return QString();
    }
    const QString displayFormat = resolvedFormat(givenFormat, locale);
    QString out;
    QChar quote;
    for (int i = 0; i < displayFormat.size(); ++i) {
        const QChar c = displayFormat[i];
        if (!quote.isNull()) {
            out += c == u'\'' ? QChar(u'"') : c;
            if (c == quote) {
                quote = QChar();
            }
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            out += u'"';
            continue;
        }
        // A grouping comma before the digits ("#,0.00", ",0.00") becomes
        // the spreadsheets' "#,##0.00".
        if (c == u',' && i + 1 < displayFormat.size() && displayFormat[i + 1] == u'0') {
            // After a '#' the placeholder is already there and only ",##" is added; elsewhere the
            // '#' comes along. "$,0.00;($,0.00)" becomes "$#,##0.00;($#,##0.00)".
            out += (i > 0 && displayFormat[i - 1] == u'#') ? QStringLiteral(",##")
                                                           : QStringLiteral("#,##");
            continue;
        }
        if (c == u'$' || c == u'(' || c == u')' || c == u'-' || c == u' ' || c == u'0' ||
            c == u'#' || c == u'.' || c == u',' || c == u';' || c == u'%' || c == u'E' ||
            c == u'e' || c == u'+') {
            out += c;
        } else {
            // Other characters get a backslash, which makes a spreadsheet show the next character
            // as it stands. Letters such as d are escaped too, so the result suits number formats
            // and not date formats.
            out += u'\\';
            out += c;
        }
    }
    return out;
}

}  // namespace display
