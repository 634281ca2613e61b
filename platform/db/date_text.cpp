/*
 * Builds date formats with a four-digit year from a locale's short formats and formats dates with
 * them. Both text functions take their format from a per-thread cache of one locale, which is
 * refilled when a different locale is asked for.
 */
#include "platform/db/date_text.h"

namespace db {

QString withFourDigitYear(const QString& format) {
    QString out;
    out.reserve(format.size() + 2);
    bool quoted = false;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = format.at(i);
        // A doubled quote, which stands for a literal one, flips the state twice and leaves it
        // unchanged.
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        if (quoted || c != u'y') {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i + run < n && format.at(i + run) == u'y') {
            ++run;
        }
        // For "dd.MM.yy" the run starts at 6 with length 2, giving "dd.MM.yyyy"; a run of four or
        // more is copied as it is.
        out += run < 4 ? QStringLiteral("yyyy") : format.mid(i, run);
        i += run;
    }
    return out;
}

namespace {

// A grid asks for the format once a cell: the last locale's is kept.
struct WidenedFormats {
    QLocale locale{QLocale::c()};
    QString date;
    QString dateTime;
};

const WidenedFormats& widened(const QLocale& locale) {
    // One copy for each thread needs no lock. The returned reference is overwritten by the next
    // call with another locale, so callers copy the string out at once.
    thread_local WidenedFormats last = [] {
        WidenedFormats f;
        f.date = withFourDigitYear(f.locale.dateFormat(QLocale::ShortFormat));
        f.dateTime = withFourDigitYear(f.locale.dateTimeFormat(QLocale::ShortFormat));
        return f;
    }();
    if (!(last.locale == locale)) {
        last.locale = locale;
        last.date = withFourDigitYear(locale.dateFormat(QLocale::ShortFormat));
        last.dateTime = withFourDigitYear(locale.dateTimeFormat(QLocale::ShortFormat));
    }
    return last;
}

}  // namespace

QString shortDateFormat(const QLocale& locale) {
    return widened(locale).date;
}

QString shortDateTimeFormat(const QLocale& locale) {
    return widened(locale).dateTime;
}

QString shortDateText(const QDate& date, const QLocale& locale) {
    return locale.toString(date, shortDateFormat(locale));
}

QString shortDateTimeText(const QDateTime& dateTime, const QLocale& locale) {
    return locale.toString(dateTime, shortDateTimeFormat(locale));
}

}  // namespace db
