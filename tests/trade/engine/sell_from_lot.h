#pragma once

// One workstation selling from a lot in issue mode, as the invoice form
// does it: the offset page read, one unit picked on the lot and
// confirmed, the number shown at New, the save. A save refused because
// another workstation took from the lot meanwhile is tried again from a
// freshly read page; the selling stops when the lot is no longer offered.
// The concurrency tests run it in the test and in a second process.

#include "trade/engine/trade_document_engine.h"

#include "data/document_numbering.h"
#include "platform/db/connection.h"
#include "tests/trade/engine/offset_page.h"

namespace tradetest {

struct Sales {
    int saved = 0;
    int staleRetries = 0;  // saves refused on a lot changed elsewhere, then tried again
    int failed = 0;        // saves refused for any other reason
};

inline Sales SellFromLot(db::Connection& c, qint64 lot, int count, const QString& user) {
    const TradeDocumentKindInfo& invoice = TradeKind(TradeDocumentKind::Invoice);
    trade::TradeDocumentContext ctx;
    ctx.company = &c;
    ctx.UserID = user;
    ctx.preferences.Issue[std::size_t(TradeDocumentKind::Invoice)] = true;
    Sales sales;
    while (sales.saved < count) {
        OffsetPage offset(c);
        db::DataSet& page = offset.page;
        trade::TradeDocumentLine wanted;
        wanted.StockInKey = lot;
        wanted.UOM = QStringLiteral("BOX");
        wanted.Qty = 1;
        trade::ReapplyTradePicks(page, {wanted});
        const std::vector<trade::TradeDocumentLine> lines =
            trade::ConfirmTradePicks(page, c, {}, {}).lines;
        if (lines.empty()) {
            break;  // sold out
        }
        trade::TradeDocumentHeader h;
        h.DocNo =
            NewDocumentCounter(c, {invoice.counterColumn, invoice.headerTable, invoice.kindNoun});
        h.ID = QStringLiteral("JOE");
        h.TranDate = QDate(2024, 3, 4);
        trade::TradeDocumentResult r =
            trade::SaveDocument(ctx, TradeDocumentKind::Invoice, h, lines);
        if (r.ok) {
            ++sales.saved;
        } else if (r.staleLots) {
            ++sales.staleRetries;
        } else {
            ++sales.failed;
            break;
        }
    }
    return sales;
}

}  // namespace tradetest
