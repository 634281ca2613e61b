#pragma once

// What must hold in every company file, however its documents were saved:
// the running totals agree with the lots, and with the live document lines
// that made them. Each check returns the faults it finds, one line each,
// so a test can show what broke.

#include "platform/db/connection.h"

#include <QString>
#include <QStringList>

#include <cmath>

namespace stocktest {

inline bool near(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

// Runs `sql`, whose rows end in two values that must agree; the columns
// before them name the row in the fault.
inline void compare(db::Connection& c, const char* what, const QString& sql, QStringList* faults) {
    db::Statement st(c, sql);
    while (st.next()) {
        const int n = st.columnCount();
        const double a = st.value(n - 2).toDouble();
        const double b = st.value(n - 1).toDouble();
        if (!near(a, b)) {
            QStringList names;
            for (int i = 0; i < n - 2; ++i) {
                names << st.value(i).toString();
            }
            *faults << QStringLiteral("%1 %2: %3 <> %4")
                           .arg(QLatin1String(what), names.join(QLatin1Char('/')))
                           .arg(a, 0, 'g', 12)
                           .arg(b, 0, 'g', 12);
        }
    }
}

inline void none(db::Connection& c, const char* what, const QString& sql, QStringList* faults) {
    const int count = c.scalar(sql).toInt();
    if (count != 0) {
        *faults << QStringLiteral("%1: %2 rows").arg(QLatin1String(what)).arg(count);
    }
}

// On hand equals the lots' balances in base units, item totals equal the
// sum over locations, balances lie within their lots, and every lot's work
// columns are at rest.
inline QStringList lotFaults(db::Connection& c) {
    QStringList faults;
    compare(
        c, "on hand against lots",
        QStringLiteral("SELECT i.LocID, i.ItemID, i.OnHand, (SELECT total(s.Balance / s.Factor) "
                       "FROM StockIn s WHERE s.ItemID = i.ItemID AND s.LocID = i.LocID) FROM "
                       "Inventory i"),
        &faults);
    compare(c, "item against locations",
            QStringLiteral("SELECT i.ItemID, i.BalQty, (SELECT total(v.OnHand) FROM Inventory v "
                           "WHERE v.ItemID = i.ItemID) FROM Item i"),
            &faults);
    none(c, "balances outside their lots",
         QStringLiteral(
             "SELECT count(*) FROM StockIn WHERE Balance < -1e-9 OR Balance > Qty + 1e-9"),
         &faults);
    none(c, "work columns not at rest",
         QStringLiteral("SELECT count(*) FROM StockIn WHERE Proposed <> 0 OR \"All\" <> 0 OR "
                        "ProposedUOM IS NOT UOM OR ProposedFactor <> Factor OR ConvertedFactor "
                        "<> 1 OR ProposedCost <> New_Cost"),
         &faults);
    return faults;
}

// A running total column of `totals` (aliased t, each row named by `keys`)
// against the sum of `sum` over the live lines `live` ("FROM ... WHERE
// ...") that `match` ties to the row.
inline void totalAgainstLines(db::Connection& c, const char* what, const QString& totals,
                              const QString& keys, const QString& column, const QString& sum,
                              const QString& live, const QString& match, QStringList* faults) {
    compare(c, what,
            QStringLiteral("SELECT %1, t.%2, (SELECT total(%3) %4 AND %5) FROM %6 t")
                .arg(keys, column, sum, live, match, totals),
            faults);
}

// An Inventory column against live lines d of the row's location and item.
inline void inventoryAgainstLines(db::Connection& c, const char* what, const QString& column,
                                  const QString& sum, const QString& live, QStringList* faults,
                                  const QString& lineLocation = QStringLiteral("d.LocID")) {
    totalAgainstLines(
        c, what, QStringLiteral("Inventory"), QStringLiteral("t.LocID, t.ItemID"), column, sum,
        live, QStringLiteral("%1 = t.LocID AND d.ItemID = t.ItemID").arg(lineLocation), faults);
}

// A Contact column against live lines whose header h names the contact.
inline void contactAgainstLines(db::Connection& c, const char* what, const QString& column,
                                const QString& sum, const QString& live, QStringList* faults) {
    totalAgainstLines(c, what, QStringLiteral("Contact"), QStringLiteral("t.Type, t.ID"), column,
                      sum, live, QStringLiteral("h.Type = t.Type AND h.ID = t.ID"), faults);
}

// The period totals of inventory and contacts equal the live receipt and
// issue lines, each receipt line made its lot, each issue line its
// stock-out row, each lot lost what the issue lines took from it, and each
// header's gross is its lines' sum.
inline QStringList documentLineFaults(db::Connection& c) {
    QStringList faults;
    const QString receipts = QStringLiteral(
        "FROM ReceiveDetail d JOIN Receive h ON h.DocNo = d.DocNo WHERE h.Voided = 0");
    const QString issues =
        QStringLiteral("FROM IssueDetail d JOIN Issue h ON h.DocNo = d.DocNo WHERE h.Voided = 0");
    const QString base = QStringLiteral("d.Qty / d.Factor");
    const QString cost = QStringLiteral("d.ExtCost");
    inventoryAgainstLines(c, "received quantity", QStringLiteral("PtdRecQ"), base, receipts,
                          &faults);
    inventoryAgainstLines(c, "received value", QStringLiteral("PtdRecV"), cost, receipts, &faults);
    inventoryAgainstLines(c, "issued quantity", QStringLiteral("PtdIssQ"), base, issues, &faults);
    inventoryAgainstLines(c, "issued value", QStringLiteral("PtdIssV"), cost, issues, &faults);
    contactAgainstLines(c, "vendor's receipts", QStringLiteral("PtdRecV"), cost, receipts, &faults);
    contactAgainstLines(c, "customer's issues", QStringLiteral("PtdIssV"), cost, issues, &faults);
    none(c, "receipt lines without their lot",
         QStringLiteral("SELECT count(*) %1 AND NOT EXISTS (SELECT 1 FROM StockIn s WHERE s.Type "
                        "= 'R' AND s.DocNo = d.DocNo AND s.Num = d.Num AND s.ItemID = d.ItemID AND "
                        "s.LocID = d.LocID AND s.Factor = d.Factor)")
             .arg(receipts),
         &faults);
    // Transfers move part of a lot's original quantity into transfer-in
    // lots of the same line elsewhere: together they hold what was received.
    compare(c, "received quantity in its lots",
            QStringLiteral("SELECT d.DocNo, d.Num, d.Qty, (SELECT total(s.Original_Qty) FROM "
                           "StockIn s WHERE s.ItemID = d.ItemID AND s.DocNo = d.DocNo AND s.Num = "
                           "d.Num AND (s.Type = 'R' OR (s.Type = 'T' AND s.TransferType = 1))) %1")
                .arg(receipts),
            &faults);
    none(c, "issue lines without their stock-out row",
         QStringLiteral("SELECT count(*) %1 AND NOT EXISTS (SELECT 1 FROM StockOut o WHERE o.Type "
                        "= 'I' AND o.DocNo = d.DocNo AND o.Num = d.Num AND o.ItemID = d.ItemID AND "
                        "o.LocID = d.LocID AND o.Qty = d.Qty AND o.Factor = d.Factor)")
             .arg(issues),
         &faults);
    compare(c, "lot taken by issue lines",
            QStringLiteral("SELECT s.AutoKey, s.Qty - s.Balance, (SELECT total(d.Qty * s.Factor / "
                           "d.Factor) %1 AND d.StockInKey = s.AutoKey) FROM StockIn s")
                .arg(issues),
            &faults);
    // A header's gross is its lines' sum; an assembly's receipt carries its
    // labour and other costs as shipping, inside its line's cost too.
    compare(c, "receipt's gross",
            QStringLiteral("SELECT h.DocNo, h.GrossTotal + CASE WHEN h.Type = 'I' THEN h.ShpCost "
                           "ELSE 0 END, (SELECT total(d.ExtCost) FROM ReceiveDetail d WHERE "
                           "d.DocNo = h.DocNo) FROM Receive h"),
            &faults);
    compare(
        c, "issue's gross",
        QStringLiteral("SELECT h.DocNo, h.GrossTotal, (SELECT total(d.ExtCost) FROM IssueDetail "
                       "d WHERE d.DocNo = h.DocNo) FROM Issue h"),
        &faults);
    return faults;
}

// The totals that transfers, adjustments and opening balances move equal
// their live lines: a transfer out of its from-location and into its
// to-location, an adjustment at its line's location, an opening balance
// at its line's location and on its item.
inline QStringList movementFaults(db::Connection& c) {
    QStringList faults;
    const QString transfers = QStringLiteral(
        "FROM TransferDetail d JOIN Transfer h ON h.DocNo = d.DocNo WHERE h.Voided = 0");
    const QString adjustments = QStringLiteral(
        "FROM AdjustmentDetail d JOIN Adjustment h ON h.AdjustID = d.AdjustID WHERE h.Voided = 0");
    const QString openings = QStringLiteral(
        "FROM OpeningBalanceDetail d JOIN OpeningBalance h ON h.DocNo = d.DocNo WHERE h.Voided = "
        "0");
    const QString base = QStringLiteral("d.Qty / d.Factor");
    const QString cost = QStringLiteral("d.ExtCost");
    const QString from = QStringLiteral("h.LocFrom");
    const QString to = QStringLiteral("h.LocTo");
    inventoryAgainstLines(c, "transferred out", QStringLiteral("PtdTrnOQ"), base, transfers,
                          &faults, from);
    inventoryAgainstLines(c, "transferred out value", QStringLiteral("PtdTrnOV"), cost, transfers,
                          &faults, from);
    inventoryAgainstLines(c, "transferred in", QStringLiteral("PtdTrnIQ"), base, transfers, &faults,
                          to);
    inventoryAgainstLines(c, "transferred in value", QStringLiteral("PtdTrnIV"), cost, transfers,
                          &faults, to);
    inventoryAgainstLines(c, "adjusted", QStringLiteral("PtdAdjQ"), base, adjustments, &faults);
    inventoryAgainstLines(c, "adjusted value", QStringLiteral("PtdAdjV"), cost, adjustments,
                          &faults);
    inventoryAgainstLines(c, "opening balance", QStringLiteral("OpenBal"), base, openings, &faults);
    inventoryAgainstLines(c, "opening cost", QStringLiteral("OpenCost"), cost, openings, &faults);
    totalAgainstLines(c, "item's opening balance", QStringLiteral("Item"),
                      QStringLiteral("t.ItemID"), QStringLiteral("OpenBal"), base, openings,
                      QStringLiteral("d.ItemID = t.ItemID"), &faults);
    totalAgainstLines(c, "item's opening cost", QStringLiteral("Item"), QStringLiteral("t.ItemID"),
                      QStringLiteral("OpenCost"), cost, openings,
                      QStringLiteral("d.ItemID = t.ItemID"), &faults);
    return faults;
}

// Each lot's cost chain: a lot's New_Cost is the UCost of its last live
// write-off line (in the order saved), else its cost at entry; each live
// line replaced the cost the one before it left (the first, the cost at
// entry); and a voided write-off has no live line.
inline QStringList writeOffFaults(db::Connection& c) {
    QStringList faults;
    const QString live = QStringLiteral(
        "FROM WriteOffDetail w JOIN WriteOff h ON h.WriteOffID = w.WriteOffID WHERE w.Voided = 0 "
        "AND h.Voided = 0");
    compare(c, "lot cost against its write-offs",
            QStringLiteral("SELECT s.AutoKey, s.New_Cost, coalesce((SELECT w.UCost %1 AND "
                           "w.StockInKey = s.AutoKey ORDER BY w.WriteOffID DESC, w.Num DESC LIMIT "
                           "1), s.Original_Cost) FROM StockIn s")
                .arg(live),
            &faults);
    compare(c, "write-off chain",
            QStringLiteral("SELECT w.WriteOffID, w.Num, w.Original_Cost, coalesce((SELECT p.UCost "
                           "FROM WriteOffDetail p WHERE p.Voided = 0 AND p.StockInKey = "
                           "w.StockInKey AND (p.WriteOffID < w.WriteOffID OR (p.WriteOffID = "
                           "w.WriteOffID AND p.Num < w.Num)) ORDER BY p.WriteOffID DESC, p.Num "
                           "DESC LIMIT 1), (SELECT s.Original_Cost FROM StockIn s WHERE s.AutoKey "
                           "= w.StockInKey)) %1")
                .arg(live),
            &faults);
    none(c, "live lines of voided write-offs",
         QStringLiteral("SELECT count(*) FROM WriteOffDetail w JOIN WriteOff h ON h.WriteOffID = "
                        "w.WriteOffID WHERE w.Voided = 0 AND h.Voided = 1"),
         &faults);
    return faults;
}

// A live assembly's generated issue and receipt are on file, a voided
// one's are gone with their lines, and every generated document belongs
// to a live assembly.
inline QStringList assemblyFaults(db::Connection& c) {
    QStringList faults;
    none(c, "live assemblies missing a document",
         QStringLiteral("SELECT count(*) FROM BOM b WHERE b.Voided = 0 AND (NOT EXISTS (SELECT 1 "
                        "FROM Issue i WHERE i.DocNo = b.IssDocNo AND i.Type = 'I' AND i.RefNo = "
                        "b.BOMID) OR NOT EXISTS (SELECT 1 FROM Receive r WHERE r.DocNo = "
                        "b.RecDocNo AND r.Type = 'I' AND r.RefNo = b.BOMID))"),
         &faults);
    none(c, "generated documents without a live assembly",
         QStringLiteral("SELECT (SELECT count(*) FROM Issue i WHERE i.Type = 'I' AND NOT EXISTS "
                        "(SELECT 1 FROM BOM b WHERE b.Voided = 0 AND b.IssDocNo = i.DocNo)) + "
                        "(SELECT count(*) FROM Receive r WHERE r.Type = 'I' AND NOT EXISTS "
                        "(SELECT 1 FROM BOM b WHERE b.Voided = 0 AND b.RecDocNo = r.DocNo))"),
         &faults);
    none(c, "lines of removed documents",
         QStringLiteral("SELECT (SELECT count(*) FROM IssueDetail d WHERE NOT EXISTS (SELECT 1 "
                        "FROM Issue h WHERE h.DocNo = d.DocNo)) + (SELECT count(*) FROM "
                        "ReceiveDetail d WHERE NOT EXISTS (SELECT 1 FROM Receive h WHERE h.DocNo "
                        "= d.DocNo))"),
         &faults);
    compare(c, "assembly's cost",
            QStringLiteral("SELECT b.BOMID, b.TotalCost, b.MaterialCost + b.LabourCost + "
                           "b.OtherCost FROM BOM b"),
            &faults);
    compare(c, "assembly's materials",
            QStringLiteral("SELECT b.BOMID, b.MaterialCost, (SELECT total(d.ExtCost) FROM "
                           "BOMDetail d WHERE d.BOMID = b.BOMID) FROM BOM b"),
            &faults);
    return faults;
}

}  // namespace stocktest
