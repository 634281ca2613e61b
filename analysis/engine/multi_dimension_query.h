#pragma once

// The statement behind the multi-dimensional analysis: the lines of the
// ticked document kinds, one SELECT of the same 22 columns per kind, all
// narrowed by one set of criteria. Every value the user typed or chose is
// a bound parameter.

#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace analysis {

// How a kind's header and lines fill the result columns. The kinds differ
// only in these texts, so one builder serves all twelve.
struct TMultiDimensionKind {
    const char* Caption;  // in the list of kinds
    const char* Header;
    const char* Detail;
    const char* DocType;  // written into every row, as it stands
    const char* Type;     // the party columns, or what stands for them
    const char* ID;
    const char* Attention;  // the people columns, or what stands for them
    const char* SlsPerson;
    const char* LocID;
    const char* UPrice;
    const char* ExtPrice;
    const char* Tax;
    const char* Discount;
    bool HasParty;   // the header holds Type and ID
    bool HasPeople;  // the header holds Attention and SlsPerson
};

// The twelve kinds in the order the list shows them.
const std::vector<TMultiDimensionKind>& MultiDimensionKinds();
// The result columns in order.
const QStringList& MultiDimensionColumns();

// A ticked From and/or To; an unticked bound is empty.
struct TTextRange {
    std::optional<QString> From;
    std::optional<QString> To;
};
struct TDateRange {
    std::optional<QDate> From;
    std::optional<QDate> To;
};

struct TMultiDimensionCriteria {
    std::vector<int> Kinds;  // indexes into MultiDimensionKinds()
    TTextRange Customer;
    TTextRange Vendor;
    TTextRange SlsPerson;  // trimmed
    TTextRange Attention;  // trimmed
    // Either the item range or the classification applies.
    bool ItemClassification = false;
    TTextRange Item;
    std::optional<QString> Class;  // trimmed
    std::optional<QString> ProductGroup;
    std::optional<QString> Category;
    TDateRange TranDate;
    TTextRange Batch;     // as typed
    TTextRange SerialNo;  // as typed
    TDateRange ExpDate;
    std::optional<QString> Status;  // trimmed
};

struct TMultiDimensionStatement {
    QString Sql;
    QVariantList Values;
};

// The statement for the criteria; empty when no kind is ticked. Lines of
// voided documents are left out. A kind whose header lacks a column that a
// party or people criterion tests gives no rows, since none of its lines
// can meet it. The kinds are joined with UNION ALL, so identical lines
// stay apart, and ordered by DocType when more than one is ticked.
TMultiDimensionStatement BuildMultiDimensionQuery(const TMultiDimensionCriteria& Criteria);

}  // namespace analysis
