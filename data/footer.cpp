#include "data/footer.h"

using db::Currency;
using db::roundHalfEven;

std::optional<DiscChange> ComputeDiscChange(Currency gross, Currency discountPercent, Currency tax1,
                                            Currency tax2, Currency shippingCost) {
    if (gross.isZero()) {
        return std::nullopt;
    }
    // Worked in ten-thousandths: d is the discount, gross x percent / 100.
    const long double g = static_cast<long double>(gross.raw());
    const std::int64_t d = roundHalfEven(g * discountPercent.toLongDouble() / 100.0L);
    const long double taxes = tax1.toLongDouble() + 100.0L + tax2.toLongDouble();
    const long double net = taxes * static_cast<long double>(gross.raw() - d) / 100.0L +
                            static_cast<long double>(shippingCost.raw());
    return DiscChange{Currency::fromRaw(-d), Currency::fromRaw(roundHalfEven(net))};
}

Currency FooterNet(Currency gross, Currency discount, Currency tax1, Currency tax2,
                   Currency shippingCost) {
    const Currency b = gross + discount;
    const long double net =
        shippingCost.toLongDouble() +
        b.toLongDouble() * (100.0L + tax1.toLongDouble() + tax2.toLongDouble()) / 100.0L;
    return Currency::fromLongDouble(net);
}

void ApplyFooterRule(IDocumentFooter& footer, Currency linesTotal) {
    footer.setGrossTotal(linesTotal);
    footer.setNetTotal(FooterNet(footer.grossTotal(), footer.discount(), footer.tax1(),
                                 footer.tax2(), footer.shippingCost()));
}
