#include "analysis/engine/cost_reader.h"

#include "data/posting.h"
#include "platform/db/connection.h"

namespace costing {

namespace {

// Columns in the order ReadRow reads them. The valuation reads only what
// costing needs; a card also shows where each row came from.
const char* const kCostColumns =
    "%1TranDate, %1Qty, %1Factor, %1Original_Cost, %1New_Cost, "
    "%1Balance, %1Action";
const char* const kCardColumns = ", %1Type, %1DocNo, %1Num, %1LocID, %1UOM";

enum class TRowKind { Lot, Issue };

QString Columns(TRowKind kind, bool card, const QString& alias) {
    QString columns = QString::fromLatin1(kCostColumns).arg(alias);
    if (card) {
        columns += QString::fromLatin1(kCardColumns).arg(alias);
    }
    if (kind == TRowKind::Lot) {
        columns += QStringLiteral(", %1Original_Qty").arg(alias);
    }
    return columns;
}

// The place and date part of a selection, after an item condition. Lots
// keep their openings whatever the cut date.
QString PlaceCondition(TRowKind kind, const TCostPlace& place, const QString& alias,
                       QVariantList* values) {
    QString sql;
    if (place.LocID) {
        sql += QStringLiteral(" AND %1LocID = ?").arg(alias);
        values->append(*place.LocID);
    }
    if (place.CutDate) {
        sql += kind == TRowKind::Lot
                   ? QStringLiteral(" AND (%1Action = 0 OR %1TranDate <= ?)").arg(alias)
                   : QStringLiteral(" AND %1TranDate <= ?").arg(alias);
        values->append(*place.CutDate);
    }
    return sql;
}

// Equal dates and kinds keep the order the rows were stored in.
QString OrderOf(TRowKind kind, const QString& alias) {
    return QStringLiteral("%1TranDate, %1Action, %1%2")
        .arg(alias, kind == TRowKind::Lot ? QStringLiteral("AutoKey") : QStringLiteral("rowid"));
}

QString TableOf(TRowKind kind) {
    return kind == TRowKind::Lot ? QStringLiteral("StockIn") : QStringLiteral("StockOut");
}

void ReadRow(const db::Statement& st, int first, TRowKind kind, bool card, TStockRow* row) {
    int c = first;
    // Quantities and factors as the file holds them: one that is no number
    // is refused where it lies, never costed as 0.
    row->TranDate = st.value(c++).toDate();
    row->Qty = st.number(c++);
    row->Factor = StoredFactor(st, c++);
    row->Original_Cost = st.value(c++).value<db::Currency>();
    row->New_Cost = st.value(c++).value<db::Currency>();
    row->Balance = st.number(c++);
    row->Action = st.value(c++).toInt();
    if (card) {
        row->Type = st.value(c++).toString();
        row->DocNo = st.value(c++).toLongLong();
        row->Num = st.value(c++).toInt();
        row->LocID = st.value(c++).toString();
        row->UOM = st.value(c++).toString();
    }
    if (kind == TRowKind::Lot) {
        row->Original_Qty = st.number(c++);
    }
}

}  // namespace

TItemMovements ReadItemMovements(db::Connection& Company, const QString& ItemID,
                                 const TCostPlace& Place) {
    auto statement = [&](TRowKind kind) {
        QVariantList values{ItemID};
        const QString where =
            QStringLiteral(" WHERE ItemID = ?") + PlaceCondition(kind, Place, QString(), &values);
        auto st = std::make_unique<db::Statement>(
            Company, QStringLiteral("SELECT ") + Columns(kind, true, QString()) +
                         QStringLiteral(" FROM ") + TableOf(kind) + where +
                         QStringLiteral(" ORDER BY ") + OrderOf(kind, QString()));
        st->bindAll(values);
        return st;
    };
    // Both statements stand on their first row before either is read to
    // the end: they read the file as it was at one moment, so a document
    // saved meanwhile on another workstation is seen whole or not at all.
    auto lots = statement(TRowKind::Lot);
    auto issues = statement(TRowKind::Issue);
    bool lot = lots->next();
    bool issue = issues->next();
    TItemMovements rows;
    rows.ItemID = ItemID;
    for (; lot; lot = lots->next()) {
        rows.Lots.emplace_back();
        ReadRow(*lots, 0, TRowKind::Lot, true, &rows.Lots.back());
    }
    for (; issue; issue = issues->next()) {
        rows.Issues.emplace_back();
        ReadRow(*issues, 0, TRowKind::Issue, true, &rows.Issues.back());
    }
    return rows;
}

QString ItemConditionSql(const TItemFilter& Filter, const QString& Alias, QVariantList* Values) {
    QStringList parts;
    auto add = [&](const char* column, const QString& text) {
        const QString value = text.trimmed();
        if (!value.isEmpty()) {
            parts << QStringLiteral("%1%2 = ?").arg(Alias, QLatin1String(column));
            Values->append(value);
        }
    };
    add("Category", Filter.Category);
    add("Class", Filter.Class);
    add("ProductGroup", Filter.ProductGroup);
    return parts.join(QStringLiteral(" AND "));
}

// ------------------------------------------------------------------ stream

// A statement read one row ahead, so that the next item's first row tells
// where the current item's rows end.
class TItemStream::TCursor {
  public:
    TCursor(db::Connection& c, const QString& sql, const QVariantList& values) : st_(c, sql) {
        st_.bindAll(values);
        Advance();
    }
    bool HasRow() const { return has_; }
    QString ItemID() const { return st_.value(0).toString(); }
    const db::Statement& Row() const { return st_; }
    void Advance() { has_ = st_.next(); }

  private:
    db::Statement st_;
    bool has_ = false;
};

TItemStream::TItemStream(db::Connection& Company, const TItemFilter& Filter,
                         const TCostPlace& Place) {
    QVariantList itemValues;
    const QString itemCondition = ItemConditionSql(Filter, QStringLiteral("i."), &itemValues);
    auto where = [&](TRowKind kind, QVariantList* values) {
        *values = itemValues;
        QString sql = PlaceCondition(kind, Place, QStringLiteral("r."), values);
        if (itemCondition.isEmpty()) {
            sql.remove(0, 5);  // the leading " AND "
        } else {
            sql.prepend(itemCondition);
        }
        return sql.isEmpty() ? sql : QStringLiteral(" WHERE ") + sql;
    };
    // Rows are grouped by the item's own spelling of its ID (Item.ItemID),
    // so the three streams meet exactly.
    auto rowsOf = [&](TRowKind kind) {
        QVariantList values;
        const QString w = where(kind, &values);
        return std::make_unique<TCursor>(
            Company,
            QStringLiteral("SELECT i.ItemID, ") + Columns(kind, false, QStringLiteral("r.")) +
                QStringLiteral(" FROM Item i JOIN ") + TableOf(kind) +
                QStringLiteral(" r ON r.ItemID = i.ItemID") + w +
                QStringLiteral(" ORDER BY i.ItemID, ") + OrderOf(kind, QStringLiteral("r.")),
            values);
    };
    // All three statements stand on their first row before any is read to
    // the end: they read the file as it was at one moment.
    items_ = std::make_unique<TCursor>(
        Company,
        QStringLiteral("SELECT ItemID, ItemDesc, UOM, Category, Class, ProductGroup FROM Item i") +
            (itemCondition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + itemCondition) +
            QStringLiteral(" ORDER BY ItemID"),
        itemValues);
    lots_ = rowsOf(TRowKind::Lot);
    issues_ = rowsOf(TRowKind::Issue);
}

TItemStream::~TItemStream() = default;

int TItemStream::CountItems(db::Connection& Company, const TItemFilter& Filter) {
    QVariantList values;
    const QString condition = ItemConditionSql(Filter, QString(), &values);
    return Company
        .scalar(QStringLiteral("SELECT COUNT(*) FROM Item") +
                    (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition),
                values)
        .toInt();
}

bool TItemStream::Next(TItemHeader* Header, TItemMovements* Rows) {
    if (!items_->HasRow()) {
        return false;
    }
    const db::Statement& item = items_->Row();
    Header->ItemID = item.value(0).toString();
    Header->ItemDesc = item.value(1).toString();
    Header->UOM = item.value(2).toString();
    Header->Category = item.value(3).toString();
    Header->Class = item.value(4).toString();
    Header->ProductGroup = item.value(5).toString();
    Rows->ItemID = Header->ItemID;
    Rows->Lots.clear();
    Rows->Issues.clear();
    auto take = [&](TCursor& cursor, TRowKind kind, std::vector<TStockRow>* into) {
        while (cursor.HasRow() && cursor.ItemID() == Header->ItemID) {
            into->emplace_back();
            ReadRow(cursor.Row(), 1, kind, false, &into->back());
            cursor.Advance();
        }
    };
    take(*lots_, TRowKind::Lot, &Rows->Lots);
    take(*issues_, TRowKind::Issue, &Rows->Issues);
    items_->Advance();
    return true;
}

}  // namespace costing
