/*
 * Moves page primitives and tells their vertical extent, picking the branch for the type held in
 * the variant at compile time, with the plain rectangle as the fallback case.
 */
#include "platform/report/document.h"

namespace report {

void translate(Primitive& p, double dx, double dy) {
    std::visit(
        [dx, dy](auto& item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, LineItem>) {
                item.line.translate(dx, dy);
            } else if constexpr (std::is_same_v<T, BarsItem>) {
                // The bars carry their own page coordinates rather than offsets into rect, so both
                // must move by the same amount or the bars would leave their frame.
                item.rect.translate(dx, dy);
                for (QRectF& bar : item.bars) {
                    bar.translate(dx, dy);
                }
            } else {
                item.rect.translate(dx, dy);
            }
        },
        p);
}

double primitiveTop(const Primitive& p) {
    return std::visit(
        [](const auto& item) -> double {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, LineItem>) {
                // A line may run upwards, so from y 8 to y 3 its top is 3.
                return std::min(item.line.y1(), item.line.y2());
            } else {
                return item.rect.top();
            }
        },
        p);
}

double primitiveBottom(const Primitive& p) {
    return std::visit(
        [](const auto& item) -> double {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, LineItem>) {
                return std::max(item.line.y1(), item.line.y2());
            } else {
                return item.rect.bottom();
            }
        },
        p);
}

}  // namespace report
