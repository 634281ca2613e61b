#include "data/price_history.h"

#include "data/exceptions.h"
#include "data/money_range.h"
#include "platform/db/connection.h"

#include <optional>
#include <vector>

namespace {

using db::Currency;

// The line tables that write the history, each with its header, its price
// column and the preference that keeps it.
struct Source {
    const char* detail;
    const char* header;
    const char* price;
    bool PriceHistoryPreferences::*enabled;
};

constexpr Source kSources[] = {
    {"ReceiveDetail", "Receive", "UCost", &PriceHistoryPreferences::Rec_HisPrice},
    {"QuotationDetail", "Quotation", "UPrice", &PriceHistoryPreferences::Quo_HisPrice},
    {"SalesDetail", "Sales", "UPrice", &PriceHistoryPreferences::SO_HisPrice},
    {"DODetail", "DO", "UPrice", &PriceHistoryPreferences::DO_HisPrice},
    {"CashOrderDetail", "CashOrder", "UPrice", &PriceHistoryPreferences::CO_HisPrice},
    {"InvoiceDetail", "Invoice", "UPrice", &PriceHistoryPreferences::Inv_HisPrice},
    {"PurchaseDetail", "Purchase", "UPrice", &PriceHistoryPreferences::PO_HisPrice},
    {"CNDetail", "CN", "UPrice", &PriceHistoryPreferences::CN_HisPrice},
    {"DNDetail", "DN", "UPrice", &PriceHistoryPreferences::DN_HisPrice},
};

constexpr std::size_t kSourceCount = sizeof kSources / sizeof kSources[0];

// The statements, prepared once per connection: every line of a void runs them.
struct Statements {
    const db::PreparedSql key{
        QStringLiteral("SELECT AutoKey FROM PriceSchedule WHERE Type = ? AND ID = ? AND LocID = "
                       "? AND ItemID = ?")};
    const db::PreparedSql write{
        QStringLiteral("UPDATE PriceSchedule SET \"Max\" = ?, \"Min\" = ? WHERE AutoKey = ?")};
    const db::PreparedSql restart{
        QStringLiteral("UPDATE PriceSchedule SET \"Max\" = 0, \"Min\" = 0, \"Last\" = 0, "
                       "\"New\" = 1 WHERE AutoKey = ?")};
    std::vector<db::PreparedSql> lines;  // per source, in the order of kSources

    // The lines are found by their item: a location's lines are a large
    // part of the table, and a file without statistics (the program never
    // gathers them) would otherwise be read through the location's index.
    Statements() {
        for (const Source& s : kSources) {
            lines.emplace_back(
                QStringLiteral("SELECT d.%1, d.Factor FROM %2 AS d JOIN %3 AS h ON h.DocNo = "
                               "d.DocNo WHERE d.ItemID = ? AND +d.LocID = ? AND d.Voided = 0 AND "
                               "h.Type = ? AND h.ID = ?")
                    .arg(db::quoteIdentifier(QLatin1String(s.price)),
                         db::quoteIdentifier(QLatin1String(s.detail)),
                         db::quoteIdentifier(QLatin1String(s.header))));
        }
    }
};

const Statements& sql() {
    static const Statements statements;
    return statements;
}

struct PostStatements {
    const db::PreparedSql read{QStringLiteral(
        "SELECT AutoKey, \"Max\", \"Min\", \"Last\", \"New\" FROM PriceSchedule WHERE Type = ? AND "
        "ID = ? AND LocID = ? AND ItemID = ?")};
    const db::PreparedSql write{QStringLiteral(
        "UPDATE PriceSchedule SET \"Max\" = ?, \"Min\" = ?, \"Last\" = ?, \"New\" = ? WHERE "
        "AutoKey = ?")};
};

const PostStatements& postSql() {
    static const PostStatements statements;
    return statements;
}

}  // namespace

QDate LatestDocumentDate(db::Connection& c, const QString& headerTable) {
    db::Statement& st =
        c.cached(QStringLiteral("SELECT MAX(TranDate) AS MaxDate FROM %1 WHERE Voided = 0")
                     .arg(db::quoteIdentifier(headerTable)));
    const QVariant latest = st.next() ? st.value(0) : QVariant();
    st.reset();
    return latest.isNull() || !latest.isValid() ? QDate() : db::dateFromSql(latest.toString());
}

void PostPriceHistory(db::Connection& c, const QString& Type, const QString& ID,
                      const QString& LocID, const QString& ItemID, Currency price, double Factor,
                      const QDate& tranDate, const QDate& latest) {
    db::Statement& read = c.prepared(postSql().read).bindValues(Type, ID, LocID, ItemID);
    if (!read.next()) {
        read.reset();
        throw EInvException(QStringLiteral("A record in price schedule is missing."));
    }
    // A figure the history cannot hold (one stored beyond the range of
    // money by another program, or the line's price per base unit) refuses
    // the save in words that say which.
    const qint64 key = read.value(0).toLongLong();
    Currency max, min, last, p;
    bool isNew = false;
    try {
        max = read.value(1).value<Currency>();
        min = read.value(2).value<Currency>();
        last = read.value(3).value<Currency>();
        isNew = read.value(4).toBool();
        read.reset();
        // The price of one base unit.
        p = price.times(Factor);
    } catch (const db::CurrencyRangeError&) {
        read.reset();
        throw EAmountBeyondRange(TotalBeyondRangeText(PriceHistoryName(Type, ID, ItemID, LocID)));
    }
    if (max < p) {
        max = p;
    }
    if (isNew) {
        min = p;
        isNew = false;
    }
    if (p < min) {
        min = p;
    }
    // A line dated before the latest document of its kind is history, not
    // the last price.
    if (!latest.isValid() || !(tranDate < latest)) {
        last = p;
    }
    c.prepared(postSql().write).bindValues(max, min, last, isNew, key).exec();
}

void RecomputePriceHistory(db::Connection& c, const PriceHistoryPreferences& preferences,
                           const QString& Type, const QString& ID, const QString& LocID,
                           const QString& ItemID) {
    db::Statement& read = c.prepared(sql().key).bindValues(Type, ID, LocID, ItemID);
    if (!read.next()) {
        read.reset();
        throw EInvException(QStringLiteral("A record in price schedule is missing."));
    }
    const qint64 key = read.value(0).toLongLong();
    read.reset();
    // The price of one base unit is computed as the saves compute it, so
    // that a recomputed Max equals what the save had written.
    std::optional<Currency> max;
    std::optional<Currency> min;
    for (std::size_t i = 0; i < kSourceCount; ++i) {
        if (!(preferences.*kSources[i].enabled)) {
            continue;
        }
        db::Statement& st = c.prepared(sql().lines[i]).bindValues(ItemID, LocID, Type, ID);
        while (st.next()) {
            // A factor the file holds that is no number is refused where
            // it lies: taken for 0, it would make the price 0.
            const Currency cost = st.value(0).value<Currency>().times(st.number(1));
            if (!max || *max < cost) {
                max = cost;
            }
            if (!min || cost < *min) {
                min = cost;
            }
        }
        st.reset();
    }
    if (max) {
        c.prepared(sql().write).bindValues(*max, *min, key).exec();
    } else {
        c.prepared(sql().restart).bindValues(key).exec();
    }
}
