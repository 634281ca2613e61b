/*
 * Turns one set of criteria into a single SQL text and the list of values bound to it. The
 * criteria first become parts, each a condition with its own values; then every chosen kind gets a
 * SELECT that repeats these parts in its WHERE. The placeholders are matched by position alone, so
 * a value must be appended exactly where its question mark falls in the text. Column expressions
 * and table names come from the fixed table of kinds and go into the text directly.
 */
#include "analysis/engine/multi_dimension_query.h"

#include <QStringList>

namespace analysis {

namespace {

// A criterion's SQL with its values; Needs says which header columns it
// tests, so a kind without them can drop its rows instead of failing.
struct TPart {
    enum TNeeds { Nothing, Party, People } Needs = Nothing;
    QString Sql;
    QVariantList Values;
};

// Callers test the bound first, as the optional is dereferenced here.
QString Trimmed(const std::optional<QString>& value, bool trim) {
    return trim ? value->trimmed() : *value;
}

// The four cases of a range: both bounds and equal, both, only From, only
// To. Empty when neither bound is ticked.
QString TextRange(const QString& column, const TTextRange& range, bool trim, QVariantList* values) {
    if (range.From && range.To) {
        const QString from = Trimmed(range.From, trim);
        const QString to = Trimmed(range.To, trim);
        // Compared after trimming, so "A" and "A " become one equality when trim is set and stay a
        // range when it is not.
        if (from == to) {
            values->append(from);
            return column + QStringLiteral(" = ?");
        }
        // The bounds are not swapped: From "B" and To "A" can be met by no row.
        values->append(from);
        values->append(to);
        return column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" <= ?");
    }
    if (range.From) {
        values->append(Trimmed(range.From, trim));
        return column + QStringLiteral(" >= ?");
    }
    if (range.To) {
        values->append(Trimmed(range.To, trim));
        return column + QStringLiteral(" <= ?");
    }
    return {};
}

// Whole days: the upper bound is the start of the next day, so a value
// with a time of day still counts on its day, and equal bounds give that
// one day.
QString DateRange(const QString& column, const TDateRange& range, QVariantList* values) {
    // From 1 March to 3 March gives a test for >= 1 March and < 4 March. With neither bound set
    // the joined text is empty, which Add drops.
    QStringList sql;
    if (range.From) {
        sql << column + QStringLiteral(" >= ?");
        values->append(*range.From);
    }
    if (range.To) {
        sql << column + QStringLiteral(" < ?");
        values->append(range.To->addDays(1));
    }
    return sql.join(QStringLiteral(" AND "));
}

// An empty text means the criterion is not in use and leaves no part. The values come by reference
// and are copied only here, so a caller may fill them while building the sql argument of the same
// call and clear the list afterwards.
void Add(std::vector<TPart>* parts, TPart::TNeeds needs, const QString& sql,
         const QVariantList& values) {
    if (!sql.isEmpty()) {
        parts->push_back({needs, sql, values});
    }
}

// The party range of one contact type: its type and its ID range.
QString PartyRange(const QString& type, const TTextRange& range, QVariantList* values) {
    // The range values wait in their own list because the type's question mark comes first in the
    // text, and because an unused range must leave the caller's list alone. From "A1" to "A9" for
    // type "C" binds C, A1, A9.
    QVariantList rangeValues;
    const QString ids = TextRange(QStringLiteral("H.ID"), range, false, &rangeValues);
    if (ids.isEmpty()) {
        return {};
    }
    values->append(type);
    values->append(rangeValues);
    return QStringLiteral("H.Type = ? AND ") + ids;
}

// The criteria in the order the condition is built: party, people, item
// range, document date, batch, serial number, expiry date, status, and the
// item classification last.
std::vector<TPart> Parts(const TMultiDimensionCriteria& c) {
    std::vector<TPart> parts;
    QVariantList values;

    // Both ranges append to the same list, customer before vendor, which is the order of their
    // question marks below. A document has one type, so the two are joined with OR; with AND no
    // row could meet both. When just one is set, the other text is empty and the plain
    // concatenation gives the one in use.
    const QString customer = PartyRange(QStringLiteral("C"), c.Customer, &values);
    const QString vendor = PartyRange(QStringLiteral("V"), c.Vendor, &values);
    if (!customer.isEmpty() && !vendor.isEmpty()) {
        Add(&parts, TPart::Party, QStringLiteral("((%1) OR (%2))").arg(customer, vendor), values);
    } else {
        Add(&parts, TPart::Party, customer + vendor, values);
    }

    // The list is shared by all the criteria, so it is cleared before each one; otherwise a part
    // would carry the values of the one before it and shift every later placeholder.
    values.clear();
    Add(&parts, TPart::People, TextRange(QStringLiteral("H.SlsPerson"), c.SlsPerson, true, &values),
        values);
    values.clear();
    Add(&parts, TPart::People, TextRange(QStringLiteral("H.Attention"), c.Attention, true, &values),
        values);

    // With the classification chosen, an item range still filled in is ignored, and the reverse
    // holds further down.
    if (!c.ItemClassification) {
        values.clear();
        Add(&parts, TPart::Nothing, TextRange(QStringLiteral("D.ItemID"), c.Item, false, &values),
            values);
    }
    values.clear();
    Add(&parts, TPart::Nothing, DateRange(QStringLiteral("H.TranDate"), c.TranDate, &values),
        values);
    values.clear();
    Add(&parts, TPart::Nothing, TextRange(QStringLiteral("D.Batch"), c.Batch, false, &values),
        values);
    values.clear();
    Add(&parts, TPart::Nothing, TextRange(QStringLiteral("D.SerialNo"), c.SerialNo, false, &values),
        values);
    values.clear();
    Add(&parts, TPart::Nothing, DateRange(QStringLiteral("D.ExpDate"), c.ExpDate, &values), values);
    if (c.Status) {
        Add(&parts, TPart::Nothing, QStringLiteral("H.Status = ?"), {c.Status->trimmed()});
    }

    if (c.ItemClassification) {
        QStringList tests;
        values.clear();
        const std::pair<const char*, const std::optional<QString>*> classes[] = {
            {"Class", &c.Class}, {"ProductGroup", &c.ProductGroup}, {"Category", &c.Category}};
        for (const auto& [column, value] : classes) {
            // Text and value are added together, so the values follow the order of the tests.
            // Class and Category set without ProductGroup give "Class = ? AND Category = ?" with
            // two values. If none is set, no part is added and all items pass.
            if (*value) {
                tests << QLatin1String(column) + QStringLiteral(" = ?");
                values.append((*value)->trimmed());
            }
        }
        if (!tests.isEmpty()) {
            Add(&parts, TPart::Nothing,
                QStringLiteral("D.ItemID IN (SELECT ItemID FROM Item WHERE %1)")
                    .arg(tests.join(QStringLiteral(" AND "))),
                values);
        }
    }
    return parts;
}

// The texts of the kind are pasted in as SQL. DocType gets its quotes here, while constants for
// the other columns bring their own, as 'N/A' does. The first arg call fills %1 to %9, the second
// the lowest markers left, %10 to %12, so the arguments must keep this order.
QString Select(const TMultiDimensionKind& k) {
    const auto col = [](const char* expression) { return QString::fromLatin1(expression); };
    return QStringLiteral(
               "SELECT H.TranDate, '%1' AS DocType, H.Status, %2 AS Type, %3 AS ID, "
               "%4 AS Attention, %5 AS SlsPerson, H.RefNo, D.DocNo, D.ItemID, "
               "D.ItemDesc, D.ExpDate, %6 AS LocID, D.Qty, D.UOM, %7 AS UPrice, "
               "%8 AS ExtPrice, %9 AS Tax, %10 AS Discount, D.Notes, D.SerialNo, "
               "D.Batch FROM %11 AS H JOIN %12 AS D ON H.DocNo = D.DocNo")
        .arg(col(k.DocType), col(k.Type), col(k.ID), col(k.Attention), col(k.SlsPerson),
             col(k.LocID), col(k.UPrice), col(k.ExtPrice), col(k.Tax))
        .arg(col(k.Discount), col(k.Header), col(k.Detail));
}

}  // namespace

const std::vector<TMultiDimensionKind>& MultiDimensionKinds() {
    // Trade lines carry prices, stock lines costs; an issue and a transfer
    // have no tax or discount, and a transfer no party or people at all.
#define TRADE(caption, header, detail, label)                                                      \
    {                                                                                              \
        caption, header, detail, label, "H.Type", "H.ID", "H.Attention", "H.SlsPerson", "D.LocID", \
            "D.UPrice", "D.ExtPrice", "D.Tax", "D.Discount", true, true                            \
    }
    // The criteria refer to kinds by their position here, so inserting or moving an entry changes
    // what a given index means.
    static const std::vector<TMultiDimensionKind> kinds = {
        TRADE("Quotation", "Quotation", "QuotationDetail", "Quotation"),
        TRADE("Sales Order", "Sales", "SalesDetail", "Sales Order"),
        TRADE("Delivery Order", "DO", "DODetail", "Delievery Order"),
        TRADE("Cash Order", "CashOrder", "CashOrderDetail", "Cash Order"),
        TRADE("Invoice", "Invoice", "InvoiceDetail", "Invoice"),
        TRADE("Purchase Order", "Purchase", "PurchaseDetail", "Purchase Order"),
        TRADE("Credit Note", "CN", "CNDetail", "Credit Note"),
        TRADE("Debit Note", "DN", "DNDetail", "Debit Note"),
        {"Receive", "Receive", "ReceiveDetail", "Receive", "H.Type", "H.ID", "'N/A'", "'N/A'",
         "D.LocID", "D.UCost", "D.ExtCost", "D.Tax", "D.Discount", true, false},
        {"Issue", "Issue", "IssueDetail", "Issue", "H.Type", "H.ID", "'N/A'", "'N/A'", "D.LocID",
         "D.UCost", "D.ExtCost", "0", "0", true, false},
        {"Transfer", "Transfer", "TransferDetail", "Transfer", "'Transfer'", "H.LocFrom", "'N/A'",
         "'N/A'", "H.LocTo", "D.UCost", "D.ExtCost", "0", "0", false, false},
        {"Opening Balance", "OpeningBalance", "OpeningBalanceDetail", "Opening", "H.Type", "H.ID",
         "'N/A'", "'N/A'", "D.LocID", "D.UCost", "D.ExtCost", "D.Tax", "D.Discount", true, false},
    };
#undef TRADE
    return kinds;
}

// Names and order must match the SELECT list in Select, since a UNION pairs its columns by
// position.
const QStringList& MultiDimensionColumns() {
    static const QStringList columns = {
        QStringLiteral("TranDate"),  QStringLiteral("DocType"),  QStringLiteral("Status"),
        QStringLiteral("Type"),      QStringLiteral("ID"),       QStringLiteral("Attention"),
        QStringLiteral("SlsPerson"), QStringLiteral("RefNo"),    QStringLiteral("DocNo"),
        QStringLiteral("ItemID"),    QStringLiteral("ItemDesc"), QStringLiteral("ExpDate"),
        QStringLiteral("LocID"),     QStringLiteral("Qty"),      QStringLiteral("UOM"),
        QStringLiteral("UPrice"),    QStringLiteral("ExtPrice"), QStringLiteral("Tax"),
        QStringLiteral("Discount"),  QStringLiteral("Notes"),    QStringLiteral("SerialNo"),
        QStringLiteral("Batch")};
    return columns;
}

TMultiDimensionStatement BuildMultiDimensionQuery(const TMultiDimensionCriteria& Criteria) {
    TMultiDimensionStatement result;
    if (Criteria.Kinds.empty()) {
        return result;
    }
    const std::vector<TPart> parts = Parts(Criteria);
    const auto& kinds = MultiDimensionKinds();
    QStringList selects;
    // The parts are the same for each kind, but their values are appended again for each SELECT: a
    // date range with both bounds over three kinds binds six values. An index given twice would
    // return its lines twice.
    for (int index : Criteria.Kinds) {
        // An index outside the list makes at() throw; a negative one becomes a huge size_t and
        // throws as well.
        const TMultiDimensionKind& kind = kinds.at(std::size_t(index));
        // Lines of voided documents moved nothing any more and must not be
        // counted beside live ones.
        QStringList where = {QStringLiteral("H.Voided = 0"), QStringLiteral("D.Voided = 0")};
        for (const TPart& part : parts) {
            // A lacking kind gets the constant 0 instead of the test, which makes its whole WHERE
            // false. Its values must then be left out too, as there is no question mark for them.
            // The SELECT itself stays in the union.
            const bool lacking = (part.Needs == TPart::Party && !kind.HasParty) ||
                                 (part.Needs == TPart::People && !kind.HasPeople);
            if (lacking) {
                where << QStringLiteral("0");
            } else {
                where << QLatin1Char('(') + part.Sql + QLatin1Char(')');
                result.Values.append(part.Values);
            }
        }
        selects << Select(kind) + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    result.Sql = selects.join(QStringLiteral(" UNION ALL "));
    // Standing after the last SELECT, the ORDER BY sorts the whole union. It goes by the DocType
    // text, not by the order of the kinds in the list.
    if (selects.size() > 1) {
        result.Sql += QStringLiteral(" ORDER BY DocType");
    }
    return result;
}

}  // namespace analysis
