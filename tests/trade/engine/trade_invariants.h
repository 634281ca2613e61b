#pragma once

// What must hold for the trade documents in every company file: the period
// totals of each kind agree with its live lines, per item and location and
// per contact; for documents whose footer a form totalled, each header's
// gross is its lines' sum; and a kind saved with a generated issue or
// receipt has one for every document, voided with it. companyFaults
// gathers these and the stock model's into one check of a whole company
// file.

#include "tests/data/stock_invariants.h"
#include "trade/engine/trade_document_kind.h"

#include "data/price_history.h"

#include "platform/db/connection.h"

namespace tradetest {

inline QStringList tradeLineFaults(db::Connection& c) {
    QStringList faults;
    for (const TradeDocumentKindInfo& k : TradeKinds()) {
        const QString live =
            QStringLiteral("FROM %1 d JOIN %2 h ON h.DocNo = d.DocNo WHERE h.Voided = 0")
                .arg(db::quoteIdentifier(QLatin1String(k.detailTable)),
                     db::quoteIdentifier(QLatin1String(k.headerTable)));
        const QString value = QStringLiteral("d.ExtPrice");
        stocktest::inventoryAgainstLines(c, k.periodQtyColumn, QLatin1String(k.periodQtyColumn),
                                         QStringLiteral("d.Qty / d.Factor"), live, &faults);
        stocktest::inventoryAgainstLines(c, k.periodValueColumn, QLatin1String(k.periodValueColumn),
                                         value, live, &faults);
        stocktest::contactAgainstLines(c, k.periodValueColumn, QLatin1String(k.periodValueColumn),
                                       value, live, &faults);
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

// Every document table's lines against their headers: no line outlives
// its header, and a voided header has no live line (the price history
// counts lines by their own flag).
inline QStringList documentFlagFaults(db::Connection& c) {
    QStringList faults;
    struct Tables {
        QString detail, header, key;
    };
    std::vector<Tables> tables{{"ReceiveDetail", "Receive", "DocNo"},
                               {"OpeningBalanceDetail", "OpeningBalance", "DocNo"},
                               {"IssueDetail", "Issue", "DocNo"},
                               {"TransferDetail", "Transfer", "DocNo"},
                               {"AdjustmentDetail", "Adjustment", "AdjustID"},
                               {"WriteOffDetail", "WriteOff", "WriteOffID"}};
    for (const TradeDocumentKindInfo& k : TradeKinds()) {
        tables.push_back({QLatin1String(k.detailTable), QLatin1String(k.headerTable), "DocNo"});
    }
    for (const Tables& t : tables) {
        const QString detail = db::quoteIdentifier(t.detail);
        const QString header = db::quoteIdentifier(t.header);
        stocktest::none(c, "lines without their header",
                        QStringLiteral("SELECT count(*) FROM %1 d WHERE NOT EXISTS (SELECT 1 FROM "
                                       "%2 h WHERE h.%3 = d.%3)")
                            .arg(detail, header, t.key),
                        &faults);
        stocktest::none(c, "live lines of voided headers",
                        QStringLiteral("SELECT count(*) FROM %1 d JOIN %2 h ON h.%3 = d.%3 WHERE "
                                       "h.Voided = 1 AND d.Voided = 0")
                            .arg(detail, header, t.key),
                        &faults);
    }
    return faults;
}

// The price history of every contact, item and location: while live lines
// of the kinds that keep it price that row, Max and Min are their highest
// and lowest price per base unit and the row is no longer new; with none,
// Max and Min are 0.
inline QStringList priceHistoryFaults(db::Connection& c, const PriceHistoryPreferences& p) {
    QStringList faults;
    struct Source {
        const char* detail;
        const char* header;
        const char* price;
        bool on;
    };
    const Source sources[] = {{"ReceiveDetail", "Receive", "UCost", p.Rec_HisPrice},
                              {"QuotationDetail", "Quotation", "UPrice", p.Quo_HisPrice},
                              {"SalesDetail", "Sales", "UPrice", p.SO_HisPrice},
                              {"DODetail", "DO", "UPrice", p.DO_HisPrice},
                              {"CashOrderDetail", "CashOrder", "UPrice", p.CO_HisPrice},
                              {"InvoiceDetail", "Invoice", "UPrice", p.Inv_HisPrice},
                              {"PurchaseDetail", "Purchase", "UPrice", p.PO_HisPrice},
                              {"CNDetail", "CN", "UPrice", p.CN_HisPrice},
                              {"DNDetail", "DN", "UPrice", p.DN_HisPrice}};
    QStringList prices;
    for (const Source& s : sources) {
        if (s.on) {
            prices << QStringLiteral(
                          "SELECT h.Type AS Type, h.ID AS ID, d.LocID AS LocID, "
                          "d.ItemID AS ItemID, RoundMoney(d.%1 * d.Factor) AS Price "
                          "FROM %2 d JOIN %3 h ON h.DocNo = d.DocNo WHERE d.Voided = 0")
                          .arg(QLatin1String(s.price), db::quoteIdentifier(QLatin1String(s.detail)),
                               db::quoteIdentifier(QLatin1String(s.header)));
        }
    }
    if (prices.isEmpty()) {
        return faults;
    }
    const QString with =
        QStringLiteral("WITH p AS (%1) ").arg(prices.join(QStringLiteral(" UNION ALL ")));
    const QString of = QStringLiteral(
        "FROM p WHERE p.Type = t.Type AND p.ID = t.ID AND p.LocID = t.LocID AND p.ItemID = "
        "t.ItemID");
    const QString keys = QStringLiteral("t.Type, t.ID, t.LocID, t.ItemID");
    for (const char* column : {"Max", "Min"}) {
        stocktest::compare(c, column,
                           QStringLiteral("%1SELECT %2, t.\"%3\", coalesce((SELECT %3(p.Price) "
                                          "%4), 0) FROM PriceSchedule t")
                               .arg(with, keys, QLatin1String(column), of),
                           &faults);
    }
    stocktest::none(c, "priced rows still new",
                    QStringLiteral("%1SELECT count(*) FROM PriceSchedule t WHERE t.\"New\" <> 0 "
                                   "AND EXISTS (SELECT 1 %2)")
                        .arg(with, of),
                    &faults);
    return faults;
}

// Every counter of the Company row stands above the highest number of its
// documents, so that the next document it hands out is free.
inline QStringList counterFaults(db::Connection& c) {
    QStringList faults;
    std::vector<std::pair<QString, QString>> counters{
        {"RecDocNo", "Receive"}, {"IssDocNo", "Issue"}, {"TrnDocNo", "Transfer"}};
    for (const TradeDocumentKindInfo& k : TradeKinds()) {
        counters.push_back({QLatin1String(k.counterColumn), QLatin1String(k.headerTable)});
    }
    for (const auto& [counter, table] : counters) {
        stocktest::none(c, "counters behind their documents",
                        QStringLiteral("SELECT count(*) FROM Company WHERE %1 <= (SELECT "
                                       "max(DocNo) FROM %2)")
                            .arg(db::quoteIdentifier(counter), db::quoteIdentifier(table)),
                        &faults);
    }
    return faults;
}

// Everything the documents of every kind keep in step, in one call: lots
// and on hand, every running total against the live lines that made it,
// the write-off chains, the assemblies, the trade documents' gross, the
// price history under the preferences the documents were saved with, the
// lines' flags and the counters.
inline QStringList companyFaults(db::Connection& c, const PriceHistoryPreferences& history) {
    QStringList faults = stocktest::lotFaults(c);
    faults << stocktest::documentLineFaults(c) << stocktest::movementFaults(c)
           << stocktest::writeOffFaults(c) << stocktest::assemblyFaults(c) << tradeLineFaults(c)
           << tradeGrossFaults(c) << documentFlagFaults(c) << priceHistoryFaults(c, history)
           << counterFaults(c);
    return faults;
}

}  // namespace tradetest
