#include "analysis/engine/performance.h"

#include "platform/db/connection.h"
#include "platform/db/sql_value.h"
#include "platform/format/typed_number.h"

#include <cmath>

namespace ranking {

namespace {

QString Q(const QString& name) {
    return db::quoteIdentifier(name);
}

// The date range as whole days on a date column, so that a value stored
// with a time of day still falls on its day; the dates are bound.
void AddDateRange(const TRankCriteria& c, const QString& column, QString& where,
                  QVariantList& params) {
    if (c.From.isValid()) {
        where += QStringLiteral(" AND %1 >= ?").arg(column);
        params << db::dateToSql(c.From);
    }
    if (c.To.isValid()) {
        where += QStringLiteral(" AND %1 < ?").arg(column);
        params << db::dateToSql(c.To.addDays(1));
    }
}

// The database has no TOP: the grouped rows are ranked, and every row whose
// rank is within N is kept, which keeps the rows tied with the last of the N.
// N per cent is N per cent of the grouped rows, rounded up.
TRankStatement Cut(const TRankCriteria& c, const QString& grouped, const QString& columns,
                   const QString& order, QVariantList params) {
    const QString limit = c.Type == TTopType::Percent ? QStringLiteral("(? * TopRows + 99) / 100")
                                                      : QStringLiteral("?");
    params << c.Top;
    return {
        QStringLiteral("SELECT %1 FROM (SELECT G.*, RANK() OVER (ORDER BY G.AggResult DESC) "
                       "AS TopRank, COUNT(*) OVER () AS TopRows FROM (%2) G) R WHERE TopRank <= "
                       "%3 ORDER BY AggResult DESC, %4")
            .arg(columns, grouped, limit, order),
        params};
}

}  // namespace

const std::vector<TRankKind>& RankKinds() {
    // Caption, header, lines, key, date, amount; then which lists offer the
    // kind: product by count and by amount, business by count and by amount.
    // Transfers, bills of materials, adjustments and write-offs have no party.
    static const std::vector<TRankKind> kinds{
        {"Quotation", "Quotation", "QuotationDetail", "DocNo", "TranDate", "ExtPrice", true, true,
         true, true},
        {"Sales Order", "Sales", "SalesDetail", "DocNo", "TranDate", "ExtPrice", true, true, true,
         true},
        {"Delivery Order", "DO", "DODetail", "DocNo", "TranDate", "ExtPrice", true, false, true,
         false},
        {"Cash Order", "CashOrder", "CashOrderDetail", "DocNo", "TranDate", "ExtPrice", true, true,
         true, true},
        {"Invoice", "Invoice", "InvoiceDetail", "DocNo", "TranDate", "ExtPrice", true, true, true,
         true},
        {"Purchase Order", "Purchase", "PurchaseDetail", "DocNo", "TranDate", "ExtPrice", true,
         true, true, true},
        {"Credit Note", "CN", "CNDetail", "DocNo", "TranDate", "ExtPrice", true, true, true, true},
        {"Debit Note", "DN", "DNDetail", "DocNo", "TranDate", "ExtPrice", true, true, true, true},
        {"Receive", "Receive", "ReceiveDetail", "DocNo", "TranDate", "ExtCost", true, true, true,
         true},
        {"Issue", "Issue", "IssueDetail", "DocNo", "TranDate", "ExtCost", true, false, true, false},
        {"Transfer", "Transfer", "TransferDetail", "DocNo", "TranDate", "ExtCost", true, false,
         false, false},
        {"Bill Of Materials", "BOM", "BOMDetail", "BOMID", "Date", "ExtCost", true, true, false,
         false},
        {"Opening Balance", "OpeningBalance", "OpeningBalanceDetail", "DocNo", "TranDate",
         "ExtCost", true, true, true, true},
        {"Adjustment", "Adjustment", "AdjustmentDetail", "AdjustID", "AdjDate", "ExtCost", true,
         false, false, false},
        {"Write Off", "WriteOff", "WriteOffDetail", "WriteOffID", "WriteOffDate", "ExtCost", true,
         false, false, false},
    };
    return kinds;
}

std::vector<const TRankKind*> KindsOffered(TRankSubject Subject, TRankBy By) {
    std::vector<const TRankKind*> offered;
    for (const TRankKind& k : RankKinds()) {
        const bool product = By == TRankBy::Transaction ? k.ProductCount : k.ProductAmount;
        const bool business = By == TRankBy::Transaction ? k.BusinessCount : k.BusinessAmount;
        if (Subject == TRankSubject::Product ? product : business) {
            offered.push_back(&k);
        }
    }
    return offered;
}

TTopCheck CheckTop(const QString& Text, TTopType Type, const QLocale& locale) {
    // Read as every typed number is: "1.000" is a thousand in de_DE.
    double typed = 0;
    const bool whole = display::ReadTypedDouble(Text, locale, &typed) &&
                       typed == std::floor(typed) && std::abs(typed) < 1e15;
    const qlonglong n = whole ? qlonglong(typed) : 0;
    if (n < 1) {
        return {false, 0, QStringLiteral("Please enter a value that is larger than zero."), 1};
    }
    if (Type == TTopType::Record && n > 1000) {
        return {false, 0,
                QStringLiteral("Please enter a value that is not larger than 1000 Record."), 1000};
    }
    if (Type == TTopType::Percent && n > 100) {
        return {false, 0, QStringLiteral("Please enter a value that is not larger than 100 %."),
                100};
    }
    return {true, int(n), {}, 0};
}

TRankStatement ProductRanking(const TRankCriteria& Criteria) {
    const TRankKind& k = *Criteria.Kind;
    const QString key = Q(k.Key);
    const QString aggregate =
        Criteria.By == TRankBy::Transaction
            ? QStringLiteral("COUNT(D.%1)").arg(key)
            : QStringLiteral("ROUND(SUM(StoredMoney(D.%1)), 4)").arg(Q(k.AmountColumn));
    QString where = QStringLiteral(" WHERE IFNULL(D.Voided, 0) = 0");
    QVariantList params;
    AddDateRange(Criteria, QStringLiteral("H.") + Q(k.DateColumn), where, params);
    // One row per item, however its lines describe it; the item's own
    // description, or the lines' when the item is gone.
    const QString grouped =
        QStringLiteral(
            "SELECT %1 AS AggResult, D.ItemID AS ItemID, MAX(D.ItemDesc) AS LineDesc "
            "FROM %2 H INNER JOIN %3 D ON H.%4 = D.%4%5 GROUP BY D.ItemID")
            .arg(aggregate, Q(k.Header), Q(k.Detail), key, where);
    TRankStatement st = Cut(Criteria, grouped,
                            QStringLiteral("AggResult, ItemID, IFNULL((SELECT Item.ItemDesc FROM "
                                           "Item WHERE Item.ItemID = R.ItemID), LineDesc) AS "
                                           "ItemDesc"),
                            QStringLiteral("ItemID"), params);
    return st;
}

TRankStatement BusinessRanking(const TRankCriteria& Criteria) {
    const TRankKind& k = *Criteria.Kind;
    const QString aggregate = Criteria.By == TRankBy::Transaction
                                  ? QStringLiteral("COUNT(H.DocNo)")
                                  : QStringLiteral("ROUND(SUM(StoredMoney(H.NetTotal)), 4)");
    QString where = QStringLiteral(" WHERE IFNULL(H.Voided, 0) = 0");
    QVariantList params;
    AddDateRange(Criteria, QStringLiteral("H.TranDate"), where, params);
    if (!Criteria.ContactType.isEmpty()) {
        where += QStringLiteral(" AND Contact.Type = ?");
        params << Criteria.ContactType;
    }
    // A contact is keyed by its type and ID.
    const QString grouped =
        QStringLiteral(
            "SELECT %1 AS AggResult, H.Type AS Type, H.ID AS ID, MAX(Contact.Name) AS "
            "Name FROM Contact INNER JOIN %2 H ON Contact.ID = H.ID AND Contact.Type = "
            "H.Type%3 GROUP BY H.Type, H.ID")
            .arg(aggregate, Q(k.Header), where);
    return Cut(Criteria, grouped, QStringLiteral("AggResult, Type, ID, Name"),
               QStringLiteral("Type, ID"), params);
}

QString Heading(const TRankCriteria& Criteria) {
    const QString by = Criteria.By == TRankBy::Transaction ? QStringLiteral("Transaction")
                                                           : QStringLiteral("Amount");
    const QString unit =
        Criteria.Type == TTopType::Record ? QStringLiteral("Records") : QStringLiteral("%");
    return QStringLiteral("Top %1 %2 (By %3) : %4")
        .arg(QString::number(Criteria.Top), unit, by, Criteria.Kind->Caption);
}

}  // namespace ranking
