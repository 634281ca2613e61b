#pragma once

// The save, void and erase routines the trade document forms use in the
// program: the headless trade engine's, with their messages shown once
// each transaction has ended and the refused control focused.

#include "trade/trade_document_actions.h"

class TTradeEngineActions : public ITradeDocumentActions {
  public:
    TradeDocumentState State(const TradeDocumentKindInfo& kind, qint64 docNo) override;
    TradeActionResult Save(TfrmTradeDocument& form) override;
    TradeActionResult Void(const TradeDocumentKindInfo& kind, qint64 docNo) override;
    TradeActionResult Erase(const TradeDocumentKindInfo& kind, qint64 docNo) override;
};
