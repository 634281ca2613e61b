/*
 * Hands the form's save, void and erase to the trade engine in the current context, then turns
 * each engine result into shown messages and a plain success flag with the document number.
 */
#include "trade/trade_engine_actions.h"

#include "trade/engine/trade_document_engine.h"
#include "trade/trade_document_form.h"

namespace {

// Passes DocNo on even after a failure, so ok has to be tested before the number is used.
TradeActionResult shown(trade::TradeDocumentResult& r) {
    if (r.ok) {
        r.messages.ShowCommitted();
    } else {
        r.messages.ShowFailed();
    }
    return {r.ok, r.DocNo};
}

}  // namespace

TradeDocumentState TTradeEngineActions::State(const TradeDocumentKindInfo& kind, qint64 docNo) {
    switch (trade::ReadDocumentState(trade::TradeDocumentContext::Current(), kind.kind, docNo)) {
        case stock::StockDocumentState::Missing:
            return TradeDocumentState::Missing;
        case stock::StockDocumentState::Voided:
            return TradeDocumentState::Voided;
        // Any state other than Missing or Voided counts as Live.
        default:
            return TradeDocumentState::Live;
    }
}

TradeActionResult TTradeEngineActions::Save(TfrmTradeDocument& form) {
    const trade::TradeDocumentHeader header = form.CollectHeader();
    // Drops unsaveable lines from the form's own buffer, even when the save is then refused.
    const std::vector<trade::TradeDocumentLine> lines = form.TakeBufferLines();
    trade::TradeDocumentResult r = trade::SaveDocument(trade::TradeDocumentContext::Current(),
                                                       form.Kind().kind, header, lines);
    // Messages come first, so the focus set below is not lost to them.
    const TradeActionResult result = shown(r);
    if (!r.ok) {
        form.FocusRefusal(r.focus, r.line, r.column);
    }
    return result;
}

TradeActionResult TTradeEngineActions::Void(const TradeDocumentKindInfo& kind, qint64 docNo) {
    trade::TradeDocumentResult r =
        trade::VoidDocument(trade::TradeDocumentContext::Current(), kind.kind, docNo);
    return shown(r);
}

// Works from kind and number alone; refreshing a form is left to the caller.
TradeActionResult TTradeEngineActions::Erase(const TradeDocumentKindInfo& kind, qint64 docNo) {
    trade::TradeDocumentResult r =
        trade::EraseDocument(trade::TradeDocumentContext::Current(), kind.kind, docNo);
    return shown(r);
}
