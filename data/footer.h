#pragma once

// The footer of a document form as the line engine sees it: the totals it
// writes after every change of a line amount, and the discount, taxes and
// shipping it reads. Each document form implements it over its own edits.

#include "platform/db/currency.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class IDocumentFooter {
  public:
    virtual ~IDocumentFooter() = default;

    virtual db::Currency grossTotal() const = 0;  // ceGrossTotal
    virtual void setGrossTotal(db::Currency value) = 0;
    virtual db::Currency discount() const = 0;  // ceDiscount: the header discount, zero or negative
    virtual db::Currency tax1() const = 0;      // ceTax1, a percentage
    virtual db::Currency tax2() const = 0;      // ceTax2
    virtual db::Currency shippingCost() const = 0;  // ceShpCost
    virtual db::Currency netTotal() const = 0;      // ceNetTotal
    virtual void setNetTotal(db::Currency value) = 0;
    virtual db::Currency discountPercent() const = 0;  // ceDisc
    // ceDiscChange: recomputes the discount amount from the percentage and
    // the net from that (see ComputeDiscChange).
    virtual void ceDiscChange() = 0;
};

// The footer of a document without discount, taxes or shipping (issue,
// opening balance): a gross and a net total, the rest always 0.
class IGrossNetFooter : public IDocumentFooter {
  public:
    db::Currency discount() const override { return {}; }
    db::Currency tax1() const override { return {}; }
    db::Currency tax2() const override { return {}; }
    db::Currency shippingCost() const override { return {}; }
    db::Currency discountPercent() const override { return {}; }
    void ceDiscChange() override {}
};

// What ceDiscChange writes: the discount amount taken from the percentage
// (gross x percent / 100, stored negative) and the net after discount,
// taxes and shipping. A zero gross gives a zero amount and the net of
// shipping alone. Always holds a value; optional for the callers written
// when a zero gross left the footer as it was.
struct DiscChange {
    db::Currency discount;
    db::Currency net;
};
std::optional<DiscChange> ComputeDiscChange(db::Currency gross, db::Currency discountPercent,
                                            db::Currency tax1, db::Currency tax2,
                                            db::Currency shippingCost);

// What ceDiscountChange writes into the percentage: -discount / gross x
// 100. Empty for a zero gross, where the percentage keeps its value.
std::optional<db::Currency> DiscountPercentOf(db::Currency gross, db::Currency discount);

// The net of the footer rule: shipping + (gross + discount) x (100 +
// tax1 + tax2) / 100. The forms, the line engine and the saves all use
// this one routine; it works in whole ten-thousandths and rounds once, half
// to even, so screen, file and print-out hold the same value. A net beyond
// the range of money raises db::CurrencyRangeError, and so does any product
// on the way that would not fit (as do the discount routines above for an
// amount or a percentage beyond it): never a wrapped figure.
db::Currency FooterNet(db::Currency gross, db::Currency discount, db::Currency tax1,
                       db::Currency tax2, db::Currency shippingCost);

// The header discount amount as the footer keeps it, zero or negative (the
// discounted gross is gross + discount): an amount typed without its sign
// is the discount it names, so 2 typed is held as -2 and shown (2.00).
db::Currency HeaderDiscountAmount(db::Currency typed);

// Why a header discount amount cannot be saved: above zero it would raise
// the total it is a discount of (a negative percentage gives one). Empty
// when it may be saved. The saves of every kind with a footer ask this,
// and then, once they have summed the lines, the next.
std::optional<QString> HeaderDiscountRefusal(db::Currency discount);
// Why it cannot be saved with the lines' gross total `gross`: a discount
// of more than the gross (a Discount % above 100, typed as an amount)
// would turn the sale into a payment.
std::optional<QString> DiscountBeyondGrossRefusal(db::Currency discount, db::Currency gross);

// A discount percentage runs from 0 to 100 (the whole).
db::Currency WholeDiscountPercent();

// Why a Discount % below 0 is refused where it is typed (a document's
// footer and lines, a customer's, vendor's or item's card) and why a card
// holding one is not saved: it gives a discount that adds to the total.
// `caption` names the box ("Sales Discount %" on an item's card).
QString NegativeDiscountPercentText(const QString& caption = QStringLiteral("Discount %"));
// The same for one above 100: a discount of more than the whole turns the
// sale into a payment.
QString DiscountAboveWholeText(const QString& caption = QStringLiteral("Discount %"));
// Which of the two a percentage gets; empty from 0 to 100.
std::optional<QString> DiscountPercentRefusal(
    db::Currency percent, const QString& caption = QStringLiteral("Discount %"));
// The same as the check of a grid's money cell where a discount is typed
// (a line's Discount %, a price schedule's discounts): the refusal of the
// amount typed, empty when it is taken; the text stays in the cell.
std::function<QString(const QVariant& amount)> DiscountCellCheck(
    const QString& caption = QStringLiteral("Discount %"));

// Why the Discount % of the contact chosen on a document (`type` "C" or
// "V") is not taken there: one below 0 would add to the total, one above
// 100 would turn the sale into a payment (stored before cards refused
// them, or by another program). Empty when it may be taken.
std::optional<QString> ContactDiscountRefusal(const QString& type, const QString& id,
                                              db::Currency discount);

// The same for the discount a line is priced with: the item's own
// (`costSide`: its Purchase Discount %, else its Sales Discount %) or the
// one of the price schedule row of contact (`type`, `id`) for the item at
// `locId`, column Discount`level`.
std::optional<QString> ItemDiscountRefusal(const QString& itemId, bool costSide,
                                           db::Currency discount);
std::optional<QString> ScheduleDiscountRefusal(const QString& type, const QString& id,
                                               const QString& itemId, const QString& locId,
                                               int level, db::Currency discount);

// The footer rule after the lines' amounts changed: gross := the lines'
// sum, net := FooterNet of it.
void ApplyFooterRule(IDocumentFooter& footer, db::Currency linesTotal);
