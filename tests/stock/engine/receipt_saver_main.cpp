// A second workstation for the concurrency tests: saves receipts into the
// company file given, one after another, as the receive form does (the
// number shown at New, then the save).
//
//     stock_engine_peer <company file> <count>

#include "data/document_numbering.h"
#include "platform/db/connection.h"
#include "stock/engine/stock_document_engine.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: stock_engine_peer <company file> <count>\n");
        return 2;
    }
    db::Connection c;
    c.open(args.at(1));
    stock::StockDocumentContext ctx;
    ctx.company = &c;
    ctx.UserID = QStringLiteral("PEER");
    const int count = args.at(2).toInt();
    for (int i = 0; i < count; ++i) {
        stock::StockDocumentHeader h;
        h.DocNo = NewDocumentCounter(c, kReceiveNumbering);
        h.Type = QStringLiteral("V");
        h.ID = QStringLiteral("ACME");
        h.TranDate = QDate(2024, 3, 2);
        stock::StockDocumentLine l;
        l.ItemID = QStringLiteral("BOLT");
        l.LocID = QStringLiteral("SHOP");
        l.UOM = QStringLiteral("PC");
        l.Qty = 1;
        l.UCost = db::Currency::fromRaw(10000);
        l.ExtCost = l.UCost;
        const auto r = stock::SaveStockDocument(ctx, stock::StockDocumentKind::Receive, h, {l});
        if (!r.ok) {
            std::fprintf(stderr, "save %d failed\n", i);
            return 1;
        }
    }
    return 0;
}
