#pragma once

// What the trade document forms ask of the routines that save, void and
// erase a document. The forms hold no such logic themselves: they call the
// object set here, which the program gives the headless trade engine and a
// test gives a fake. While none is set, Save, "Save & New" and Delete stay
// disabled.

#include "trade/engine/trade_document_kind.h"

#include <QtGlobal>

#include <memory>

class TfrmTradeDocument;

// A document as the file holds it now, read again before Delete asks.
enum class TradeDocumentState {
    Missing,  // erased by another workstation since the list was read
    Live,
    Voided,
};

struct TradeActionResult {
    bool ok = false;
    qint64 DocNo = 0;  // Save: the number the document was stored under
};

class ITradeDocumentActions {
  public:
    virtual ~ITradeDocumentActions() = default;

    virtual TradeDocumentState State(const TradeDocumentKindInfo& kind, qint64 docNo) = 0;
    // Each routine below shows its own refusals and failures once its
    // transaction has ended. An error it raises instead (a busy file, a
    // lost connection) has been shown to nobody: the form shows it.
    //
    // Saves the new document the form shows (header, footer, buffer lines).
    virtual TradeActionResult Save(TfrmTradeDocument& form) = 0;
    virtual TradeActionResult Void(const TradeDocumentKindInfo& kind, qint64 docNo) = 0;
    virtual TradeActionResult Erase(const TradeDocumentKindInfo& kind, qint64 docNo) = 0;
};

// The routines the forms use from now on; nullptr: none.
void SetTradeDocumentActions(std::shared_ptr<ITradeDocumentActions> actions);
ITradeDocumentActions* TradeDocumentActions();
