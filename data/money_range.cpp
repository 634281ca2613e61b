#include "data/money_range.h"

#include "platform/db/currency.h"

#include <QLocale>

namespace {

QString largest() {
    return db::Currency::max().format(QLocale(QLocale::English, QLocale::UnitedStates), 4);
}

}  // namespace

QString LineAmountBeyondRangeText(int lineNumber, const QString& amount, const QString& itemId) {
    return QStringLiteral("Line %1: the %2 of %3 is beyond the largest amount there can be, %4.")
        .arg(lineNumber)
        .arg(amount, itemId, largest());
}

QString TotalBeyondRangeText(const QString& total) {
    return QStringLiteral("The %1 is beyond the largest amount there can be, %2.")
        .arg(total, largest());
}
