#pragma once

// What must hold for the trade documents in every company file: the period
// totals of each kind agree with its live lines, per item and location and
// per contact; for documents whose footer a form totalled, each header's
// gross is its lines' sum; and a kind saved with a generated issue or
// receipt has one for every document, voided with it.

#include "tests/data/stock_invariants.h"
#include "trade/engine/trade_document_kind.h"

#include "platform/db/connection.h"

namespace tradetest {

inline QStringList tradeLineFaults(db::Connection& c) {
    QStringList faults;
    for (const TradeDocumentKindInfo& k : TradeKinds()) {
        const QString detail = db::quoteIdentifier(QLatin1String(k.detailTable));
        const QString header = db::quoteIdentifier(QLatin1String(k.headerTable));
        const QString live =
            QStringLiteral("FROM %1 d JOIN %2 h ON h.DocNo = d.DocNo WHERE h.Voided = 0")
                .arg(detail, header);
        const QString q = QLatin1String(k.periodQtyColumn);
        const QString v = QLatin1String(k.periodValueColumn);
        stocktest::compare(c, k.periodQtyColumn,
                           QStringLiteral("SELECT i.LocID, i.ItemID, i.%1, (SELECT total(d.Qty / "
                                          "d.Factor) %2 AND d.LocID = i.LocID AND d.ItemID = "
                                          "i.ItemID) FROM Inventory i")
                               .arg(q, live),
                           &faults);
        stocktest::compare(
            c, k.periodValueColumn,
            QStringLiteral("SELECT i.LocID, i.ItemID, i.%1, (SELECT total(d.ExtPrice) "
                           "%2 AND d.LocID = i.LocID AND d.ItemID = i.ItemID) FROM "
                           "Inventory i")
                .arg(v, live),
            &faults);
        stocktest::compare(c, k.periodValueColumn,
                           QStringLiteral("SELECT k.Type, k.ID, k.%1, (SELECT total(d.ExtPrice) %2 "
                                          "AND h.Type = k.Type AND h.ID = k.ID) FROM Contact k")
                               .arg(v, live),
                           &faults);
    }
    return faults;
}

// Documents saved through the form carry the footer the line engine
// totalled; the engine's own tests save headers with a footer of their
// choosing, so this check is apart.
inline QStringList tradeGrossFaults(db::Connection& c) {
    QStringList faults;
    for (const TradeDocumentKindInfo& k : TradeKinds()) {
        if (!k.money) {
            continue;
        }
        stocktest::compare(c, k.headerTable,
                           QStringLiteral("SELECT h.DocNo, h.GrossTotal, (SELECT "
                                          "total(round(d.ExtPrice, 4)) FROM %1 d WHERE d.DocNo = "
                                          "h.DocNo) FROM %2 h")
                               .arg(db::quoteIdentifier(QLatin1String(k.detailTable)),
                                    db::quoteIdentifier(QLatin1String(k.headerTable))),
                           &faults);
    }
    return faults;
}

// Each document of `kind` is one generated `stockTable` document ("Issue"
// or "Receive") named by the kind's prefix and number: the same party,
// date and gross, voided with it, its lines the document's lines.
inline QStringList generatedDocumentFaults(db::Connection& c, TradeDocumentKind kind,
                                           const char* stockTable) {
    const TradeDocumentKindInfo& k = TradeKind(kind);
    const QString stockLines = QLatin1String(stockTable) == QLatin1String("Issue")
                                   ? QStringLiteral("IssueDetail")
                                   : QStringLiteral("ReceiveDetail");
    QStringList faults;
    const QString generated = QStringLiteral(
                                  "FROM %1 g WHERE g.RefNo = (SELECT coalesce(%2, '') FROM "
                                  "Company) || h.DocNo AND g.Type = h.Type AND g.ID = h.ID AND "
                                  "g.TranDate = h.TranDate")
                                  .arg(db::quoteIdentifier(QLatin1String(stockTable)),
                                       db::quoteIdentifier(QLatin1String(k.prefixColumn)));
    const QString header = db::quoteIdentifier(QLatin1String(k.headerTable));
    stocktest::compare(
        c, "generated documents of one",
        QStringLiteral("SELECT h.DocNo, 1, (SELECT count(*) %1) FROM %2 h").arg(generated, header),
        &faults);
    stocktest::compare(c, "generated document voided with it",
                       QStringLiteral("SELECT h.DocNo, h.Voided, (SELECT g.Voided %1) FROM %2 h")
                           .arg(generated, header),
                       &faults);
    stocktest::compare(
        c, "generated document's gross",
        QStringLiteral("SELECT h.DocNo, h.GrossTotal, (SELECT g.GrossTotal %1) FROM %2 h")
            .arg(generated, header),
        &faults);
    stocktest::compare(
        c, "generated document's lines",
        QStringLiteral("SELECT h.DocNo, (SELECT group_concat(ItemID || '@' || LocID || 'x' || "
                       "Qty || '/' || Factor, ' ') FROM (SELECT * FROM %3 d WHERE d.DocNo = "
                       "h.DocNo ORDER BY Num)) = (SELECT group_concat(ItemID || '@' || LocID "
                       "|| 'x' || Qty || '/' || Factor, ' ') FROM (SELECT * FROM %4 d WHERE "
                       "d.DocNo = (SELECT g.DocNo %1) ORDER BY Num)), 1 FROM %2 h")
            .arg(generated, header, db::quoteIdentifier(QLatin1String(k.detailTable)), stockLines),
        &faults);
    return faults;
}

}  // namespace tradetest
