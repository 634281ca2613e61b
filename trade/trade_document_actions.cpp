/*
 * Keeps one shared actions object for the whole program; callers get a borrowed pointer, null
 * until one is set.
 */
#include "trade/trade_document_actions.h"

namespace {

std::shared_ptr<ITradeDocumentActions>& current() {
    static std::shared_ptr<ITradeDocumentActions> actions;
    return actions;
}

}  // namespace

void SetTradeDocumentActions(std::shared_ptr<ITradeDocumentActions> actions) {
    current() = std::move(actions);
}

ITradeDocumentActions* TradeDocumentActions() {
    return current().get();
}
