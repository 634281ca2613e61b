#pragma once

// Trade document saves on the stock engine's small company (BOX = 12 PC,
// MAIN and SHOP, NUT and BOLT, vendor ACME, customer JOE), with lots made
// by receipts and picked on a real offset page as the forms do.

#include "trade/engine/trade_document_engine.h"

#include "data/document_numbering.h"
#include "tests/data/stock_invariants.h"
#include "tests/stock/engine/stock_out_test_support.h"
#include "tests/trade/engine/offset_page.h"

namespace tradetest {

using trade::TradeDocumentLine;

using stocktest::boxesOf;

// A typed line: `qty` in a unit of `factor` at `price` each, no discount
// or tax.
inline TradeDocumentLine typed(const char* item, const char* loc, double qty, const char* price,
                               const char* uom = "BOX", double factor = 1) {
    TradeDocumentLine l;
    l.ItemID = QLatin1String(item);
    l.LocID = QLatin1String(loc);
    l.UOM = QLatin1String(uom);
    l.Qty = qty;
    l.Factor = factor;
    l.UPrice = testsupport::money(price);
    l.Original_Price = l.UPrice.times(factor);
    l.ExtPrice = l.UPrice.times(qty);
    return l;
}

class TradeTest : public stocktest::StockOutTest {
  protected:
    void SetUp() override {
        StockOutTest::SetUp();
        tctx.company = &c;
        tctx.UserID = QStringLiteral("ADMIN");
        tctx.now = ctx.now;
    }

    // A header for `kind` as New shows it: the counter read (and set to 1
    // when never set), the contact chosen, the date, no footer.
    trade::TradeDocumentHeader tradeHeader(TradeDocumentKind kind, const char* type = "C",
                                           const char* id = "JOE") {
        const TradeDocumentKindInfo& k = TradeKind(kind);
        trade::TradeDocumentHeader h;
        h.DocNo = NewDocumentCounter(c, {k.counterColumn, k.headerTable, k.kindNoun});
        h.Type = QLatin1String(type);
        h.ID = QLatin1String(id);
        h.TranDate = QDate(2024, 3, 1);
        return h;
    }

    // Lines picked on a fresh offset page and confirmed at the kind's prices.
    std::vector<TradeDocumentLine> tradePick(const std::vector<stocktest::Pick>& picks,
                                             const trade::TradePricing& pricing = {},
                                             db::Connection* conn = nullptr) {
        db::Connection& on = conn ? *conn : c;
        OffsetPage offset(on);
        db::DataSet& page = offset.page;
        std::vector<TradeDocumentLine> wanted;
        for (const stocktest::Pick& p : picks) {
            TradeDocumentLine l;
            l.StockInKey = p.lot;
            l.UOM = QLatin1String(p.uom);
            l.Qty = p.qty;
            wanted.push_back(l);
        }
        trade::ReapplyTradePicks(page, wanted);
        return trade::ConfirmTradePicks(page, on, pricing, {}).lines;
    }

    trade::TradeDocumentResult saveTrade(TradeDocumentKind kind,
                                         const trade::TradeDocumentHeader& h,
                                         const std::vector<TradeDocumentLine>& lines) {
        return trade::SaveDocument(tctx, kind, h, lines);
    }

    void setHistory(TradeDocumentKind kind, bool on) {
        tctx.preferences.HisPrice[std::size_t(kind)] = on;
    }

    trade::TradeDocumentContext tctx;
};

}  // namespace tradetest
