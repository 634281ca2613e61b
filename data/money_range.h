#pragma once

// The words of a refusal of an amount beyond the range of money
// (db::CurrencyRangeError): the line or the total it is about, and the
// largest amount there can be.

#include "platform/db/currency.h"

#include <QString>

// A refusal of an amount beyond the range of money whose text already says
// which line or total it is about.
class EAmountBeyondRange : public db::CurrencyRangeError {
  public:
    using db::CurrencyRangeError::CurrencyRangeError;
};

// "Line 2: the extended amount of NUT is beyond the largest amount there
// can be, 922,337,203,685,477.5807."
QString LineAmountBeyondRangeText(int lineNumber, const QString& amount, const QString& itemId);

// "The gross total is beyond the largest amount there can be,
// 922,337,203,685,477.5807."
QString TotalBeyondRangeText(const QString& total);

// "The running total Inventory.PtdRecV of item NUT at location MAIN would
// go beyond the largest amount there can be, 922,337,203,685,477.5807."
QString RunningTotalBeyondRangeText(const QString& total);

// "The running total Inventory.OnHand of item NUT at location MAIN is not a
// number and cannot be used. Please correct it."
QString RunningTotalNotANumberText(const QString& total);

// The running totals the postings add to, as that text names them.
// "Inventory.PtdRecV of item NUT at location MAIN"
QString InventoryTotalName(const QString& column, const QString& itemId, const QString& locId);
// "Item.OpenCost of item NUT"
QString ItemTotalName(const QString& column, const QString& itemId);
// "Contact.PtdRecV of vendor ACME"
QString ContactTotalName(const QString& column, const QString& type, const QString& id);
// "vendor ACME", "customer JOE"
QString PartyName(const QString& type, const QString& id);
// "price history (PriceSchedule) of vendor ACME for item NUT at location MAIN"
QString PriceHistoryName(const QString& type, const QString& id, const QString& itemId,
                         const QString& locId);

// What the opening of a company file tells of the amounts on file beyond
// the range of money, one place a line: "Contact (Type C, ID JOE):
// CreditLimit". `more` places beyond those listed are counted.
QString AmountsBeyondRangeOnFileText(const QStringList& places, int more);
