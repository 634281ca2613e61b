// The Reference and Search tabs of the trade form: the stock documents'
// tabs on the form's page control, the form answering for its footer.
// Copying is how lines pass from one document to the next (a quotation
// becoming a sales order, an order an invoice); nothing links the two
// documents afterwards.

#include "data/app_context.h"
#include "data/tdm.h"
#include "stock/item_search_tabs.h"
#include "stock/lines/reference_copy.h"
#include "trade/trade_document_form.h"

#include <QTabWidget>

void TfrmTradeDocument::buildLineTabs() {
    tsReference = new TfrmReferenceTab(*this, pcMain);
    tsSearch = new TfrmItemSearchTab(*this, pcMain);
    pcMain->addTab(tsReference, QStringLiteral("Reference"));
    pcMain->addTab(tsSearch, QStringLiteral("Search"));
    showLineTabs(false);
}

void TfrmTradeDocument::enterLineTabs() {
    tsSearch->Reset();
    // In issue mode lines come from lots only: a found document's lines
    // can be looked at, not copied.
    tsReference->OfferCopy(!issueMode());
}

void TfrmTradeDocument::showLineTabs(bool newDocument) {
    pcMain->setTabVisible(pcMain->indexOf(tsReference), newDocument);
    pcMain->setTabVisible(pcMain->indexOf(tsSearch), newDocument && !issueMode());
    if (newDocument && AppContext::current() != nullptr) {
        tsReference->Reset();
    }
}

void TfrmTradeDocument::AfterSearchAdd() {
    ceDiscChange();
}

void TfrmTradeDocument::AfterReferenceAdd() {
    ReTotalAfterCopy(*this, BufferLinesTotal(dm().tblDocDetails));
}
