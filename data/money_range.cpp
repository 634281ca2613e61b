/*
 * Builds the English wording for refusals of money amounts and the names of the totals they speak
 * of. InventoryTotalName, ItemTotalName, ContactTotalName and PriceHistoryName return a phrase
 * that can be passed as the total to a text builder, which sets it into a sentence. The texts
 * about the range take their limit from largest(). Nothing here checks an amount or keeps state.
 */
#include "data/money_range.h"

#include "platform/db/currency.h"

#include <QLocale>

namespace {

QString largest() {
    // The locale is fixed, so the figure has the same commas and point whatever the workstation's
    // own settings are.
    return db::Currency::max().format(QLocale(QLocale::English, QLocale::UnitedStates), 4);
}

}  // namespace

QString LineAmountBeyondRangeText(int lineNumber, const QString& amount, const QString& itemId) {
    // The number goes in first because its digits cannot hold a place marker. The three texts go
    // in together in one pass, so an item ID such as "A%4" is not itself filled in.
    return QStringLiteral("Line %1: the %2 of %3 is beyond the largest amount there can be, %4.")
        .arg(lineNumber)
        .arg(amount, itemId, largest());
}

QString TotalBeyondRangeText(const QString& total) {
    return QStringLiteral("The %1 is beyond the largest amount there can be, %2.")
        .arg(total, largest());
}

QString RunningTotalBeyondRangeText(const QString& total) {
    return QStringLiteral(
               "The running total %1 would go beyond the largest amount there can be, %2.")
        .arg(total, largest());
}

QString RunningTotalNotANumberText(const QString& total) {
    return QStringLiteral(
               "The running total %1 is not a number and cannot be used. Please correct it.")
        .arg(total);
}

QString InventoryTotalName(const QString& column, const QString& itemId, const QString& locId) {
    return QStringLiteral("Inventory.%1 of item %2 at location %3").arg(column, itemId, locId);
}

QString ItemTotalName(const QString& column, const QString& itemId) {
    return QStringLiteral("Item.%1 of item %2").arg(column, itemId);
}

QString PartyName(const QString& type, const QString& id) {
    // The match is exact: "V" with ACME gives "vendor ACME", while a type X gives "contact X
    // ACME".
    const QString party = type == QLatin1String("V")   ? QStringLiteral("vendor")
                          : type == QLatin1String("C") ? QStringLiteral("customer")
                                                       : QStringLiteral("contact %1").arg(type);
    return party + QLatin1Char(' ') + id;
}

QString ContactTotalName(const QString& column, const QString& type, const QString& id) {
    return QStringLiteral("Contact.%1 of %2").arg(column, PartyName(type, id));
}

QString PriceHistoryName(const QString& type, const QString& id, const QString& itemId,
                         const QString& locId) {
    return QStringLiteral("price history (PriceSchedule) of %1 for item %2 at location %3")
        .arg(PartyName(type, id), itemId, locId);
}

QString AmountsBeyondRangeOnFileText(const QStringList& places, int more) {
    // The places are joined on after arg() has run, so a percent sign in one of them stays as it
    // is.
    QString text = QStringLiteral(
                       "Some amounts in this company file are beyond the largest amount there can "
                       "be, %1 either way. They are shown as that amount, and the file keeps them "
                       "unchanged; please correct them:\n\n")
                       .arg(largest()) +
                   places.join(QLatin1Char('\n'));
    if (more > 0) {
        text += QStringLiteral("\n... and %1 more.").arg(more);
    }
    return text;
}
