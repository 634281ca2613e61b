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
