/*
 * Formats grid values by handing the stored pattern to the shared formatter, after turning away
 * values that the pattern cannot apply to.
 */
#include "platform/grid/display_format.h"

#include "platform/format/display_format.h"

#include <QDateTime>

namespace grid {

QString DisplayFormat::format(const QVariant& value, const QLocale& locale) const {
    if (pattern_.isEmpty() || !value.isValid() || value.isNull()) {
        return QString();
    }
    const int type = value.typeId();
    // Only numbers, dates and times get past this test; other types give a null string.
    if (!display::isNumeric(value) && type != QMetaType::QDate && type != QMetaType::QDateTime &&
        type != QMetaType::QTime) {
        return QString();
    }
    return display::formatValue(value, pattern_, locale);
}

// Unlike format(), this has no check for an empty pattern and passes it on.
QString DisplayFormat::formatNumber(double value, const QLocale& locale) const {
    return display::formatNumber(value, pattern_, locale);
}

QString DisplayFormat::spreadsheetFormat() const {
    return display::spreadsheetFormat(pattern_);
}

}  // namespace grid
