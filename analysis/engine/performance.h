#pragma once

// The product and business rankings: the items, or the customers and
// vendors, that did the most business in one kind of document, by the
// number of lines or documents or by their amount, cut to the top N rows or
// the top N per cent. Rows tied with the last one kept are kept too.

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace ranking {

enum class TRankBy { Transaction, Amount };
enum class TRankSubject { Product, Business };
enum class TTopType { Record, Percent };

// One kind of document as the rankings read it. The business ranking reads
// only the header (DocNo, TranDate, NetTotal); the product ranking joins the
// lines on Key and dates by DateColumn.
struct TRankKind {
    QString Caption;
    QString Header, Detail;
    QString Key;           // joins header and lines
    QString DateColumn;    // of the header
    QString AmountColumn;  // of the lines
    bool ProductCount, ProductAmount, BusinessCount, BusinessAmount;
};

// Every kind, in the order the list shows them.
const std::vector<TRankKind>& RankKinds();
// The kinds a module offers for a measure, in list order.
std::vector<const TRankKind*> KindsOffered(TRankSubject Subject, TRankBy By);

// The "Top" value as typed: a whole number from 1 to 1000 rows or 1 to 100
// per cent. A refused value comes with the message to show and the value
// to put back into the row.
struct TTopCheck {
    bool Ok = false;
    int N = 0;
    QString Message;
    int Reset = 0;
};
TTopCheck CheckTop(const QString& Text, TTopType Type, const QLocale& locale = QLocale());

struct TRankCriteria {
    const TRankKind* Kind = nullptr;
    TRankBy By = TRankBy::Transaction;
    int Top = 10;  // already checked
    TTopType Type = TTopType::Record;
    QDate From, To;       // null: open; whole days
    QString ContactType;  // business only: empty, "C" or "V"
};

struct TRankStatement {
    QString Sql;
    QVariantList Params;
};

// Product rows: AggResult, ItemID, ItemDesc (the item's own description),
// one row per item. Business rows: AggResult, Type, ID, Name, one row per
// contact. Both ordered by AggResult descending, then by key.
TRankStatement ProductRanking(const TRankCriteria& Criteria);
TRankStatement BusinessRanking(const TRankCriteria& Criteria);

// "Top 10 Records (By Amount) : Invoice" or "Top 5 % (By Transaction) : Issue".
QString Heading(const TRankCriteria& Criteria);

}  // namespace ranking
