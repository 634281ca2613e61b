#pragma once

// The dates the date tests type, show, open and leave, and save in every
// locale the test command runs them under: from last century to decades
// ahead, each a day a year of two digits would put in another century
// (a day past the 12th, so that a day and a month read the wrong way round
// show too).

#include <QDate>

#include <array>

namespace testsupport {

inline std::array<QDate, 5> centuryDates() {
    return {QDate(1999, 12, 31), QDate(2029, 3, 31), QDate(2030, 6, 15), QDate(2035, 1, 15),
            QDate(2075, 12, 14)};
}

// Whether `date`, typed today with a year of two digits, is read back as
// itself: two digits reach from 50 years back to 49 ahead.
inline bool twoDigitYearReaches(QDate date) {
    const int now = QDate::currentDate().year();
    return date.year() >= now - 50 && date.year() <= now + 49;
}

}  // namespace testsupport
