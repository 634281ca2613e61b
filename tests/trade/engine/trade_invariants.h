#pragma once

// What must hold for the trade documents in every company file: the period
// totals of each kind agree with its live lines, per item and location and
// per contact; and, for documents whose footer a form totalled, each
// header's gross is its lines' sum.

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

}  // namespace tradetest
