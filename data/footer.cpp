#include "data/footer.h"

#include "data/money_range.h"

#include <QLocale>

using db::Currency;

namespace {

// Every percentage of the footer is held in ten-thousandths, so 100 % is
// a million of them.
constexpr std::int64_t kHundredPercent = 100 * Currency::kScale;

// a x b, refused when it does not fit in 128 bits: three amounts near the
// largest there is (gross, discount and a tax rate) multiply past it, and a
// wrapped product would come out as a small amount of the wrong sign.
__int128 product(__int128 a, __int128 b) {
    __int128 result;
    if (__builtin_mul_overflow(a, b, &result)) {
        throw db::CurrencyRangeError();
    }
    return result;
}

// num / den rounded half to even, worked in whole numbers so that a tie
// in the fifth decimal is a tie, not a binary near-miss either side.
std::int64_t divideHalfEven(__int128 num, __int128 den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) {  // floor division, so the remainder counts up from q
        q -= 1;
        r += den;
    }
    if (2 * r > den || (2 * r == den && (q % 2) != 0)) {
        q += 1;
    }
    // A footer amount beyond the range of money is refused, never cut to
    // 64 bits.
    if (q > Currency::max().raw() || q < -Currency::max().raw()) {
        throw db::CurrencyRangeError();
    }
    return static_cast<std::int64_t>(q);
}

}  // namespace

Currency FooterNet(Currency gross, Currency discount, Currency tax1, Currency tax2,
                   Currency shippingCost) {
    // net = shipping + (100 + tax 1 + tax 2) % of the discounted gross, the
    // one rounding on the taxed product: shipping is a whole number of
    // ten-thousandths already.
    const __int128 m = __int128(gross.raw()) + discount.raw();
    const __int128 taxes = __int128(tax1.raw()) + kHundredPercent + tax2.raw();
    return shippingCost + Currency::fromRaw(divideHalfEven(product(taxes, m), kHundredPercent));
}

std::optional<DiscChange> ComputeDiscChange(Currency gross, Currency discountPercent, Currency tax1,
                                            Currency tax2, Currency shippingCost) {
    // d = gross x percent / 100. A zero gross gives a zero discount, so a
    // document whose lines all went (or are all priced 0) cannot keep an
    // old discount that would make its net negative.
    const std::int64_t d =
        divideHalfEven(product(gross.raw(), discountPercent.raw()), kHundredPercent);
    const Currency discount = Currency::fromRaw(-d);
    return DiscChange{discount, FooterNet(gross, discount, tax1, tax2, shippingCost)};
}

std::optional<Currency> DiscountPercentOf(Currency gross, Currency discount) {
    if (gross.isZero()) {
        return std::nullopt;
    }
    return Currency::fromRaw(
        divideHalfEven(product(-__int128(discount.raw()), kHundredPercent), gross.raw()));
}

void ApplyFooterRule(IDocumentFooter& footer, Currency linesTotal) {
    footer.setGrossTotal(linesTotal);
    footer.setNetTotal(FooterNet(footer.grossTotal(), footer.discount(), footer.tax1(),
                                 footer.tax2(), footer.shippingCost()));
}

Currency HeaderDiscountAmount(Currency typed) {
    // Every amount's negative is an amount (the range is symmetric).
    return typed > Currency() ? -typed : typed;
}

namespace {

// Two decimals as the footer shows a figure, four where the cents would
// hide what is there.
QString footerFigure(Currency value) {
    return value.format(QLocale(), value.raw() % 100 == 0 ? 2 : 4);
}

}  // namespace

std::optional<QString> HeaderDiscountRefusal(Currency discount) {
    if (discount <= Currency()) {
        return std::nullopt;
    }
    return QStringLiteral(
               "The discount of %1 would add to the total instead of taking from it. "
               "Please change the Discount % or the Discount.")
        .arg(footerFigure(discount));
}

std::optional<QString> DiscountBeyondGrossRefusal(Currency discount, Currency gross) {
    // The amount typed into Discount sets the percentage from it, so one
    // beyond the gross is a Discount % above 100 by another way in. (A
    // discount above zero is the refusal above.)
    if (discount >= Currency() || -discount <= gross) {
        return std::nullopt;
    }
    return QStringLiteral(
               "The discount of %1 is more than the gross total of %2: it would turn the sale "
               "into a payment. Please change the Discount % or the Discount.")
        .arg(footerFigure(-discount), footerFigure(gross));
}

Currency WholeDiscountPercent() {
    return Currency::fromRaw(kHundredPercent);
}

QString NegativeDiscountPercentText(const QString& caption) {
    return QStringLiteral(
               "The %1 cannot be below 0: a negative discount would add to the total instead of "
               "taking from it. Please enter 0 or more.")
        .arg(caption);
}

QString DiscountAboveWholeText(const QString& caption) {
    return QStringLiteral(
               "The %1 cannot be above 100: a discount of more than the whole would turn the sale "
               "into a payment. Please enter 100 or less.")
        .arg(caption);
}

std::optional<QString> DiscountPercentRefusal(Currency percent, const QString& caption) {
    if (percent < Currency()) {
        return NegativeDiscountPercentText(caption);
    }
    if (percent > WholeDiscountPercent()) {
        return DiscountAboveWholeText(caption);
    }
    return std::nullopt;
}

std::function<QString(const QVariant& amount)> DiscountCellCheck(const QString& caption) {
    return [caption](const QVariant& amount) {
        return DiscountPercentRefusal(amount.value<Currency>(), caption).value_or(QString());
    };
}

namespace {

// Why a discount stored outside 0 to 100 is not taken on a document:
// "The `what` is -5.00, which would add to the total ..., so it is not
// taken on this `on`. Please put it right `where`."
std::optional<QString> storedDiscountRefusal(const QString& what, Currency discount, const char* on,
                                             const QString& where) {
    if (!DiscountPercentRefusal(discount)) {
        return std::nullopt;
    }
    const QString harm = discount < Currency()
                             ? QStringLiteral("would add to the total instead of taking from it")
                             : QStringLiteral("would turn the sale into a payment");
    return QStringLiteral(
               "The %1 is %2, which %3, so it is not taken on this %4. Please put it "
               "right %5.")
        .arg(what, footerFigure(discount), harm, QLatin1String(on), where);
}

}  // namespace

std::optional<QString> ContactDiscountRefusal(const QString& type, const QString& id,
                                              Currency discount) {
    return storedDiscountRefusal(
        QStringLiteral("Discount % of %1").arg(PartyName(type, id)), discount, "document",
        QStringLiteral("on the %1's card").arg(PartyName(type, QString()).trimmed()));
}

std::optional<QString> ItemDiscountRefusal(const QString& itemId, bool costSide,
                                           Currency discount) {
    return storedDiscountRefusal(
        QStringLiteral("%1 Discount % of item %2")
            .arg(costSide ? QStringLiteral("Purchase") : QStringLiteral("Sales"), itemId),
        discount, "line", QStringLiteral("on the item's card"));
}

std::optional<QString> ScheduleDiscountRefusal(const QString& type, const QString& id,
                                               const QString& itemId, const QString& locId,
                                               int level, Currency discount) {
    return storedDiscountRefusal(
        QStringLiteral("Discount %1 of the price schedule of %2 for item %3 at location %4")
            .arg(QString::number(level), PartyName(type, id), itemId, locId),
        discount, "line", QStringLiteral("in the Price Schedule"));
}
