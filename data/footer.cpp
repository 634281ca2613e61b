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

void ApplyFooterRule(IDocumentFooter& footer, Currency linesTotal) {
    footer.setGrossTotal(linesTotal);
    const Currency g = footer.grossTotal();
    const Currency b = g + footer.discount();
    const long double net =
        footer.shippingCost().toLongDouble() +
        b.toLongDouble() * (100.0L + footer.tax1().toLongDouble() + footer.tax2().toLongDouble()) /
            100.0L;
    footer.setNetTotal(Currency::fromLongDouble(net));
}
