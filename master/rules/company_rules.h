#pragma once

// The company record: the single row of Company that every document reads
// for its next number, prefix and taxes. The module edits it through the
// data module's table with an optimistic post, so only the columns the
// user changed are written and a counter raised meanwhile by a document
// saved at another workstation stays as that save left it.

#include "platform/db/currency.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <exception>
#include <vector>

namespace db {
class DataSet;
}

// One kind of document number on the record: its caption, the prefix
// column and the next-number column.
struct TDocumentNumberKind {
    const char* Caption;  // "In&voice :"
    const char* PrefixColumn;
    const char* NumberColumn;
    bool Transaction;  // in box "Transaction" (stock documents), else "Document"
};
// In the order shown: quotation .. credit note, then issue, transfer, receive.
const std::vector<TDocumentNumberKind>& DocumentNumberKinds();
inline constexpr int DocumentNumberKindCount = 11;

// The smallest and largest next number: a document is never numbered 0 or
// below, and the column holds no more than a 32-bit whole number.
inline constexpr qint64 MinDocumentNumber = 1;
inline constexpr qint64 MaxDocumentNumber = 2147483647;

// The costing methods (Company.StkMtd is the index).
const std::vector<QString>& CostingMethods();

struct TCompanyRecord {
    QString CompNo;
    QString CompName;
    QString Add1;
    QString Add2;
    QString City;
    QString Zip;
    QString State;
    QString Country;
    QString Phone1;
    QString Phone2;
    QString Fax;
    bool ApplyTax1 = false;
    bool ApplyTax2 = false;
    db::Currency Tax1Rate;  // Tax1%
    db::Currency Tax2Rate;  // Tax2%
    QString Tax1;
    QString Tax2;
    // In the order of DocumentNumberKinds().
    std::array<qint64, DocumentNumberKindCount> DocNo{};
    std::array<QString, DocumentNumberKindCount> Prefix;
    // 0 FIFO, 1 LIFO, 2 weighted average; -1 when the stored value is none
    // of them, which is then left as stored.
    int StkMtd = 0;
    QByteArray Logo;  // the picture file's bytes; empty: none
    QString Email;
    QString Web;
};

// The record as the current row of `tblCompany` holds it (an empty record
// when the table has no row).
TCompanyRecord ReadCompanyRecord(const db::DataSet& tblCompany);

// Writes `record` over the current row of `tblCompany` (appends one when
// the table has none): trimmed texts, rates rounded to four decimals, only
// the columns whose value differs from the one read, each checked to still
// hold that value. On failure the edit is cancelled, so the table that
// document numbering shares is never left in edit, and the error is
// raised; the caller keeps its values for another try.
void SaveCompanyRecord(db::DataSet& tblCompany, const TCompanyRecord& record);

// The box of a failed save: the stale-row text when another workstation
// changed a column written here since it was read, else the error's text.
QString CompanyErrorText(const std::exception& error);
