#pragma once

// Issue, transfer and adjustment tests: lots made by receipts and opening
// balances through the engine, picked on a real offset page and confirmed
// into lines as the forms do.

#include "data/document_numbering.h"
#include "data/lot_picks.h"
#include "platform/db/dataset.h"
#include "stock/engine/stock_out_documents.h"
#include "tests/stock/engine/stock_engine_test_support.h"

namespace stocktest {

struct Pick {
    qint64 lot;
    double qty;
    const char* uom;
};

class StockOutTest : public EngineTest {
  protected:
    qint64 stockIn(std::vector<stock::StockDocumentLine> lines,
                   stock::StockDocumentKind kind = stock::StockDocumentKind::Receive) {
        stock::StockDocumentHeader h = header();
        if (kind == stock::StockDocumentKind::Receive) {
            h.DocNo = NewDocumentCounter(c, kReceiveNumbering);
        }
        auto r = stock::SaveStockDocument(ctx, kind, h, lines);
        EXPECT_TRUE(r.ok) << boxesOf(r).join('|').toStdString();
        return r.DocNo;
    }

    // The newest lot of `type` of the item at the location.
    qint64 lotKey(const char* item, const char* loc, const char* type = "R") {
        return c
            .scalar(QStringLiteral("SELECT AutoKey FROM StockIn WHERE ItemID = ? AND LocID = ? AND "
                                   "Type = ? ORDER BY AutoKey DESC LIMIT 1"),
                    {QLatin1String(item), QLatin1String(loc), QLatin1String(type)})
            .toLongLong();
    }

    double lotValue(qint64 key, const char* column) {
        return value(
            QStringLiteral("SELECT %1 FROM StockIn WHERE AutoKey = ?").arg(QLatin1String(column)),
            {key});
    }

    // Picks on a freshly opened offset page of `conn` and confirms.
    std::vector<stock::StockDocumentLine> pick(const std::vector<Pick>& picks,
                                               db::Connection* conn = nullptr) {
        std::vector<stock::StockDocumentLine> wanted;
        for (const Pick& p : picks) {
            stock::StockDocumentLine l;
            l.StockInKey = p.lot;
            l.UOM = QLatin1String(p.uom);
            l.Qty = p.qty;
            wanted.push_back(l);
        }
        return repick(wanted, conn);
    }

    // The lines the offset page confirms once `lines` are picked again on
    // it, freshly read.
    std::vector<stock::StockDocumentLine> repick(const std::vector<stock::StockDocumentLine>& lines,
                                                 db::Connection* conn = nullptr) {
        db::Connection& on = conn ? *conn : c;
        TLotPicks handlers;
        handlers.setConnection(&on);
        db::DataSet page(QStringLiteral("queStockIn"));
        page.setConnection(&on);
        handlers.attachQuantityPage(page);
        page.setSql(TLotPicks::baseSql());
        page.open();
        stock::ReapplyPicks(page, lines);
        return stock::ConfirmPicks(page);
    }

    stock::StockDocumentHeader outHeader(stock::StockDocumentKind kind, const char* from = "MAIN",
                                         const char* to = "SHOP") {
        stock::StockDocumentHeader h;
        h.TranDate = QDate(2024, 3, 2);
        if (kind == stock::StockDocumentKind::Issue) {
            h.Type = QStringLiteral("C");
            h.ID = QStringLiteral("JOE");
            h.DocNo = NewDocumentCounter(c, kIssueNumbering);
        } else if (kind == stock::StockDocumentKind::Transfer) {
            h.LocFrom = QLatin1String(from);
            h.LocTo = QLatin1String(to);
            h.DocNo = NewDocumentCounter(c, kTransferNumbering);
        }
        return h;
    }

    stock::StockDocumentResult save(stock::StockDocumentKind kind,
                                    const std::vector<stock::StockDocumentLine>& lines,
                                    const char* from = "MAIN", const char* to = "SHOP") {
        return stock::SaveStockDocument(ctx, kind, outHeader(kind, from, to), lines);
    }

    // Saves and expects success; the document's number.
    qint64 saved(stock::StockDocumentKind kind, const std::vector<stock::StockDocumentLine>& lines,
                 const char* from = "MAIN", const char* to = "SHOP") {
        auto r = save(kind, lines, from, to);
        EXPECT_TRUE(r.ok) << boxesOf(r).join('|').toStdString();
        return r.DocNo;
    }

    stock::StockDocumentResult voidOf(stock::StockDocumentKind kind, qint64 docNo) {
        return stock::VoidStockDocument(ctx, kind, docNo);
    }

    // Open lots holding less than any unit anyone counts in.
    double dustLots() {
        return value(QStringLiteral(
            "SELECT count(*) FROM StockIn WHERE (Balance > 0 AND Balance < 1e-9) OR (Qty > 0 AND "
            "Qty < 1e-9) OR (Original_Qty > 0 AND Original_Qty < 1e-9)"));
    }
};

}  // namespace stocktest
