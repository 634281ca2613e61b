// The trade form's offset page: lines taken from open lots. In issue mode
// (the kind's issue preference) the lines come from the lots alone: every
// Confirm rebuilds them from the picks, and the save generates an Issue
// that takes exactly those lots. Outside issue mode (and always on the
// purchase order) Confirm appends lines made from lots to the lines typed,
// and the save leaves the lots alone.

#include "app/module_host.h"
#include "data/app_context.h"
#include "data/lot_picks.h"
#include "data/messages.h"
#include "data/tdm.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/wait_cursor.h"
#include "stock/engine/picked_lines.h"
#include "stock/engine/stock_out_documents.h"
#include "stock/item_search_tabs.h"
#include "stock/lines/item_display_filter.h"
#include "stock/lines/reference_copy.h"
#include "stock/offset_page.h"
#include "trade/engine/trade_document_engine.h"
#include "trade/trade_document_form.h"

#include <QStackedWidget>
#include <QTabWidget>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Appends `lines` to the buffer as they were priced from their lots.
void appendLotLines(db::DataSet& buffer, const std::vector<trade::TradeDocumentLine>& lines) {
    std::vector<stock::StockDocumentLine> rows;
    rows.reserve(lines.size());
    for (const trade::TradeDocumentLine& l : lines) {
        rows.push_back(trade::ToStockLine(l));
    }
    stock::AppendPickedLines(buffer, rows);
}

// Whether the item look-ups of the module offer `itemId` now: a lot of an
// item the preferences hide makes no line.
std::function<bool(const QString&)> itemOffered(db::Connection& company) {
    return [facts = ItemFactsOnFile(company, CurrentItemDisplayFlags())](const QString& itemId) {
        bool serialized = false;
        int stkType = 0;
        return facts(itemId, &serialized, &stkType);
    };
}

}  // namespace

void TfrmTradeDocument::buildOffsetPage() {
    TOffsetPageSpec spec = TOffsetPage::QuantityPage(S("Proposed"), S("LocID"));
    spec.OffsetTabName = S("tsOffset");
    spec.LayoutKey = S(kind_.offsetLayoutKey);
    // Within a location, the lots by the kind of document that made them.
    spec.Sorting = {{S("Type"), Qt::AscendingOrder}};
    pgOffset = new TOffsetPage(dm().queStockIn, std::move(spec), nbOffset);
    pgOffset->pcOffset->setObjectName(S("pcDisplay"));
    // The page looks up no document: its Reference tab is never offered.
    pgOffset->pcOffset->setTabVisible(pgOffset->pcOffset->indexOf(pgOffset->tsRef), false);
    nbOffset->addWidget(pgOffset);
    pgOffset->OnConfirm = [this] { return tbConfirmClick(); };
    pgOffset->OnClear = [this] { tbClearClick(); };
    connect(tbOffset, &QAction::triggered, this, &TfrmTradeDocument::tbOffsetClick);
    // In issue mode a double click on the lines of a new document opens the
    // page, as the lines' hint says.
    connect(dxdbgDetail, &grid::DataGrid::doubleClicked, this, [this] {
        if (RecordMode() == rmNew && DetailsShown() && issueMode()) {
            tbOffsetClick();
        }
    });
}

void TfrmTradeDocument::offsetNewDocument() {
    nbOffset->setCurrentIndex(0);
    confirmed_.clear();
    if (pgOffset != nullptr) {
        pgOffset->Close();
        pgOffset->ShowOffsetTab();
    }
}

void TfrmTradeDocument::offsetClose() {
    confirmed_.clear();
    if (pgOffset != nullptr) {
        pgOffset->Close();
    }
}

void TfrmTradeDocument::offsetAfterSave(bool saved) {
    if (pgOffset == nullptr) {
        return;
    }
    if (saved) {
        // Taken by the generated Issue, or never to be taken: the next
        // Offset reads the lots again.
        offsetClose();
        return;
    }
    if (!trade::TradePicksChanged(dm().InvDatabase, confirmed_)) {
        // Lines and picks stay as they are for the user to mend and save.
        return;
    }
    // Another workstation took from a lot meanwhile: the lots are read
    // again with the picks put back within their new balances, and the
    // lines stay until the user confirms again.
    if (pgOffset->Rebuild(TLotPicks::baseSql())) {
        trade::ReapplyTradePicks(pgOffset->Query(), confirmed_);
    }
    nbOffset->setCurrentWidget(pgOffset);
    pgOffset->ShowOffsetTab();
}

void TfrmTradeDocument::tbOffsetClick() {
    if (pgOffset == nullptr || RecordMode() != rmNew) {
        return;
    }
    // The cell being typed in is taken first; a text in it that names
    // nothing keeps the lines in front, to be put right.
    if (!SettleEntry()) {
        return;
    }
    // In issue mode the picks that made the lines show again and can be
    // changed. Otherwise the lots are read again: beside lines, earlier
    // picks go; on a document without lines, picks still on the page are
    // put back, within what each lot now holds, so that none is kept over
    // a balance another workstation has changed since.
    db::DataSet& lots = pgOffset->Query();
    const bool noLines = dm().tblDocDetails.isEmpty();
    std::vector<stock::StockDocumentLine> picks;
    if (!lots.isOpen() || noLines || !issueMode()) {
        if (noLines && pgOffset->HoldsPicks()) {
            picks = stock::ConfirmPicks(lots);
        }
        if (!pgOffset->Rebuild(TLotPicks::baseSql())) {
            return;
        }
    }
    nbOffset->setCurrentWidget(pgOffset);
    pgOffset->ShowOffsetTab();
    // Put back once the page shows, where a pick brought down to its lot's
    // new balance is said.
    stock::ReapplyPicks(lots, picks);
}

bool TfrmTradeDocument::tbConfirmClick() {
    Tdm& d = dm();
    db::DataSet& buffer = d.tblDocDetails;
    const bool issue = issueMode();
    trade::ConfirmedTradePicks made;
    try {
        const widgets::WaitCursor wait;
        const trade::TradePricing pricing =
            trade::TradePricing::For(kind_, d.PriceLevel, d.PriceContactType, d.PriceContactID);
        made = trade::ConfirmTradePicks(pgOffset->Query(), d.InvDatabase, pricing,
                                        itemOffered(d.InvDatabase));
        if (issue) {
            // The lines are an image of the picks: rebuilt whole.
            d.lineEngine.clear();
            d.NextLineNo = 1;
        } else {
            PrepareBufferForAppend(buffer);
        }
        appendLotLines(buffer, made.lines);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
        return false;
    }
    if (issue) {
        confirmed_ = made.lines;
    }
    ReTotalAfterCopy(*this, BufferLinesTotal(buffer));
    // The lines made are priced without a stored discount that could not
    // be taken; said before anything else.
    for (const QString& text : made.told) {
        ShowInfoMessage(text);
    }
    if (!made.refusal.isEmpty()) {
        // The lines of the lots before the hidden item stay; the page stays
        // for the picks or the preferences to be changed. Outside issue
        // mode Confirm appends, so the lots those lines were made from lose
        // their picks here: confirming again adds only the lots still
        // picked, never one of them a second time.
        if (!issue) {
            std::vector<trade::TradeDocumentLine> taken = made.lines;
            for (trade::TradeDocumentLine& l : taken) {
                l.Qty = 0;
            }
            trade::ReapplyTradePicks(pgOffset->Query(), taken);
        }
        ShowErrorMessage(made.refusal);
        return false;
    }
    nbOffset->setCurrentIndex(0);
    pcMain->setCurrentWidget(tsMain);
    dxdbgDetail->setFocus();
    return true;
}

void TfrmTradeDocument::tbClearClick() {
    Tdm& d = dm();
    d.lineEngine.clear();
    d.NextLineNo = 1;
    confirmed_.clear();
    pgOffset->DiscardPicks();
    ReTotalAfterCopy(*this, db::Currency());
    nbOffset->setCurrentIndex(0);
    pcMain->setCurrentWidget(tsMain);
    dxdbgDetail->setFocus();
}
