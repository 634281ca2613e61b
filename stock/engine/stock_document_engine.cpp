/*
 * Saves, voids and erases stock documents, driven by one row of facts per kind. A save trims its
 * input and refuses bad input before a transaction opens, then writes header, lines and postings
 * inside that one transaction. Kinds that make lots are written and reversed here through the
 * posting routines; kinds that act on picked lots hand line checks, writing and reversal to step
 * functions looked up by kind. A void takes back a document's postings but keeps its rows, and
 * erasing asks for a voided document. Save, void and erase report refusals and caught exceptions
 * as messages in their result.
 */
#include "stock/engine/stock_document_engine.h"

#include "stock/engine/stock_out_documents.h"
#include "stock/engine/write_off.h"

#include "data/app_context.h"
#include "data/document_numbering.h"
#include "data/footer.h"
#include "data/line_engine.h"
#include "data/money_range.h"
#include "data/posting.h"
#include "data/receipt_reversal.h"
#include "data/schema.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/db/connection.h"

#include <QLocale>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace stock {

namespace {

using db::Currency;

const char* const kVoidDocument = "Are you sure that you want to void this document?";
const char* const kEraseDocument =
    "This document has already been voided. Do you want to permanently delete it?";
const char* const kNoDetailItems = "There is no detail items yet.";

// clang-format off
const StockDocumentKindInfo kKinds[] = {
    {StockDocumentKind::Receive, 6, 68, "Receive", "Receive", "Receive", "ReceiveDetail", "DocNo",
     "RecDocNo", "Receive", "Software\\Valdermok\\Tallivex\\Transaction\\Receive", kNoDetailItems,
     "Some records related to this receipt exist in other tables. Please delete those related "
     "records first before deleting this receipt record.",
     "You are not allowed to void or delete a receipt that's created by Bill Of Materials "
     "process. If you want to delete this receipt, you may void or delete the corresponding Bill "
     "Of Materials.",
     kVoidDocument, kEraseDocument, 14, "R", lot::kReceipt, 1,
     /*contactRequired*/ true, /*receiptTotals*/ true, /*headerPricing*/ true,
     /*negativeLines*/ false},
    {StockDocumentKind::Issue, 7, 67, "Issue", "Issue", "Issue", "IssueDetail", "DocNo",
     "IssDocNo", "Issue", "Software\\Valdermok\\Tallivex\\Transaction\\Issue", kNoDetailItems,
     nullptr,
     "You are not allowed to void or delete an issue that's created by Bill Of Materials "
     "process. If you want to delete this issue, you may void or delete the corresponding Bill Of "
     "Materials.",
     kVoidDocument, kEraseDocument, 15, nullptr, 0, 0, true, false, false, false},
    {StockDocumentKind::Transfer, 8, 77, "Transfer", "Transfer", "Transfer", "TransferDetail",
     "DocNo", "TrnDocNo", "Transfer", "Software\\Valdermok\\Tallivex\\Transaction\\Transfer",
     kNoDetailItems,
     "Some records related to this transfer exist in other tables. Please delete those related "
     "records first before deleting this transfer record.",
     nullptr, kVoidDocument, kEraseDocument, 16, nullptr, 0, 0, false, false, false, false},
    {StockDocumentKind::Adjustment, 15, 70, "Adjustment", "Adjustment", "Adjustment",
     "AdjustmentDetail", "AdjustID", nullptr, nullptr,
     "Software\\Valdermok\\Tallivex\\Transaction\\Adjustment",
     "There is no adjustment details yet.", nullptr, nullptr,
     "Are you sure that you want to void this adjustment?",
     "This adjustment has already been voided. Do you want to permanently delete it?", 25, nullptr,
     0, 0, false, false, false, true},
    {StockDocumentKind::OpeningBalance, 29, 72, "Opening Balance", "OpeningBalance",
     "OpeningBalance", "OpeningBalanceDetail", "DocNo", nullptr, nullptr,
     "Software\\Valdermok\\Tallivex\\Transaction\\Opening Balance", kNoDetailItems,
     "Some records related to this opening balance exist in other tables. Please delete those "
     "related records first before deleting this opening balance record.",
     nullptr, kVoidDocument, kEraseDocument, 27, "O", lot::kOpening, 2,
     /*contactRequired*/ false, /*receiptTotals*/ false, /*headerPricing*/ false,
     /*negativeLines*/ false},
    {StockDocumentKind::WriteOff, 28, 71, "Write-Off", "WriteOff", "WriteOff", "WriteOffDetail",
     "WriteOffID", nullptr, nullptr, nullptr, "There is no write-off details yet.", nullptr,
     nullptr, "Are you sure that you want to void this write-off?",
     "This write-off has already been voided. Do you want to permanently delete it?", 26, nullptr,
     0, 0, false, false, false, false},
    {StockDocumentKind::Assembly, 112, 69, "Bill Of Materials", "BOM", "BOM", "BOMDetail",
     "BOMID", nullptr, nullptr, "Software\\Valdermok\\Tallivex\\Transaction\\BOM",
     "There is no bill of materials details yet.", nullptr, nullptr, kVoidDocument,
     kEraseDocument, 30, nullptr, 0, 0, false, false, false, false},
};
// clang-format on

QString table(const char* name) {
    // Table and column names cannot be bound as parameters, so they go into the SQL text itself
    // and are quoted here first; the key column's name takes this way too.
    return db::quoteIdentifier(QLatin1String(name));
}

// Width of a text column of the company file, 0 for an unbounded one.
int widthOf(const char* tableName, const char* column) {
    const schema::Table* t = schema::findTable(schema::companyTables(), QLatin1String(tableName));
    // An unknown table or column gives 0 as well, which tooLong takes as no limit.
    const schema::Column* c = t ? t->column(QLatin1String(column)) : nullptr;
    return c ? c->width : 0;
}

QDateTime nowOf(const StockDocumentContext& ctx) {
    return ctx.Stamp();
}

// A refusal of bad input: nothing was written; the message names the field.
using Refusal = StockRefusal;

// Whether the statement finds a row; checks run once per line, so their
// statements are prepared once per connection.
template <typename... Values>
bool exists(db::Connection& c, const db::PreparedSql& sql, const Values&... values) {
    db::Statement& st = c.prepared(sql).bindValues(values...);
    const bool found = st.next();
    // The statement is shared by later calls on this connection, so the answer is taken first and
    // the read is then closed rather than left open on it.
    st.reset();
    return found;
}

// The look-ups behind the "not on file" refusals. They select a constant, since it matters only
// whether a row exists.
struct CheckSql {
    const db::PreparedSql contact{
        QStringLiteral("SELECT 1 FROM Contact WHERE Type = ? AND ID = ?")};
    const db::PreparedSql item{QStringLiteral("SELECT 1 FROM Item WHERE ItemID = ?")};
    const db::PreparedSql location{QStringLiteral("SELECT 1 FROM Location WHERE LocID = ?")};
    const db::PreparedSql unit{QStringLiteral("SELECT 1 FROM UOM WHERE UOMID = ?")};
};

// Built at the first call and shared from then on; C++ lets just one thread run the initialisation
// of a local static.
const CheckSql& checkSql() {
    static const CheckSql statements;
    return statements;
}

// Works on its own copy, so the caller's header stays as typed. A save checks and writes the same
// trimmed copy, so the lengths and IDs that were checked are those stored.
StockDocumentHeader trimmed(StockDocumentHeader h) {
    h.Type = h.Type.trimmed();
    h.ID = h.ID.trimmed();
    h.RefNo = h.RefNo.trimmed();
    h.Status = h.Status.trimmed();
    h.Tax1 = h.Tax1.trimmed();
    h.Tax2 = h.Tax2.trimmed();
    h.LocFrom = h.LocFrom.trimmed();
    h.LocTo = h.LocTo.trimmed();
    h.Remarks = h.Remarks.trimmed();
    return h;
}

// Trims the listed texts in place through their addresses in the local copy. StkType is not among
// them and passes through as given.
StockDocumentLine trimmed(StockDocumentLine l) {
    for (QString* s : {&l.ItemID, &l.LocID, &l.ItemDesc, &l.Notes, &l.Batch, &l.SerialNo, &l.UOM}) {
        *s = s->trimmed();
    }
    return l;
}

// The lines a save writes, trimmed, in the order given.
std::vector<StockDocumentLine> keptLines(const StockDocumentKindInfo& kind,
                                         const std::vector<StockDocumentLine>& lines,
                                         std::vector<int>* indexes = nullptr) {
    std::vector<StockDocumentLine> kept;
    kept.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        StockDocumentLine l = trimmed(lines[i]);
        if (KeepsLine(kind, l)) {
            kept.push_back(std::move(l));
            if (indexes) {
                indexes->push_back(int(i));
            }
        }
    }
    return kept;
}

// Every type but "C" reads as vendor, an empty one included: a header whose kind needs no contact
// can reach the look-up's refusal with an ID but no type.
QString contactNoun(const QString& type) {
    return type == QLatin1String("C") ? QStringLiteral("customer") : QStringLiteral("vendor");
}

// Refuses a text longer than its column, counted in QString units: with a width of 20, a text of
// 20 passes and one of 25 is refused. The line is zero-based and shown one higher; -1 marks a
// header field and leaves the "Line" prefix out.
std::optional<Refusal> tooLong(const char* tableName, const char* column, const QString& label,
                               const QString& value, StockField focus, int line = -1) {
    const int width = widthOf(tableName, column);
    if (width > 0 && value.size() > width) {
        const QString where = line >= 0 ? QStringLiteral("Line %1: ").arg(line + 1) : QString();
        return Refusal{QStringLiteral("%1%2 may hold at most %3 characters; \"%4\" has %5.")
                           .arg(where, label)
                           .arg(width)
                           .arg(value)
                           .arg(value.size()),
                       focus, line, QLatin1String(column)};
    }
    return std::nullopt;
}

// The header checks of the kind, in the form's order: contact type,
// contact, then the texts.
std::optional<Refusal> checkHeader(db::Connection& c, const StockDocumentKindInfo& kind,
                                   const StockDocumentHeader& h) {
    // The comparison is exact, so "v" is no known type. The type "I", which refusesAssemblyMade
    // looks for, is not accepted here either, so a save through this check cannot make such a
    // header.
    const bool knownType = h.Type == QLatin1String("V") || h.Type == QLatin1String("C");
    if (kind.contactRequired) {
        if (!knownType) {
            return Refusal{QStringLiteral("Please select a proper target."),
                           StockField::ContactType};
        }
        if (h.ID.isEmpty()) {
            return Refusal{QStringLiteral("Please select a valid %1 ID.").arg(contactNoun(h.Type)),
                           StockField::Contact};
        }
    } else if (!h.Type.isEmpty() && !knownType) {
        return Refusal{QStringLiteral("Please select a proper target."), StockField::ContactType};
    }
    // An ID is looked up even where the kind does not demand one, so an optional contact must
    // still exist. Type and ID are searched as a pair: a customer's ID under type "V" is refused
    // unless a vendor has that ID too.
    if (!h.ID.isEmpty() && !exists(c, checkSql().contact, h.Type, h.ID)) {
        return Refusal{QStringLiteral("The %1 ID \"%2\" is not on file. Please select a valid %1 "
                                      "ID.")
                           .arg(contactNoun(h.Type), h.ID),
                       StockField::Contact};
    }
    if (!h.TranDate.isValid()) {
        return Refusal{QStringLiteral("Please enter the document's date."), StockField::Date};
    }
    const char* t = kind.headerTable;
    // The list is built in full before the loop starts, and the first refusal in its order is
    // returned. The order therefore decides which field gets the focus when several texts are too
    // long.
    for (auto refusal :
         {tooLong(t, "ID", QStringLiteral("ID"), h.ID, StockField::Contact),
          tooLong(t, "RefNo", QStringLiteral("Ref No"), h.RefNo, StockField::RefNo),
          tooLong(t, "Status", QStringLiteral("Status"), h.Status, StockField::Status)}) {
        if (refusal) {
            return refusal;
        }
    }
    // Tax names and the discount are columns of the header insert only for kinds that price in the
    // header, so for the others there is nothing to check.
    if (kind.headerPricing) {
        for (auto refusal :
             {tooLong(t, "Tax1", QStringLiteral("Tax 1"), h.Tax1, StockField::Tax1),
              tooLong(t, "Tax2", QStringLiteral("Tax 2"), h.Tax2, StockField::Tax2)}) {
            if (refusal) {
                return refusal;
            }
        }
        if (auto text = HeaderDiscountRefusal(h.DiscountAmount)) {
            return Refusal{*text, StockField::Discount};
        }
    }
    return std::nullopt;
}

// Checks one line that is already trimmed and stops at the first refusal: lengths, then the
// look-ups, then the figures. The index is the line's place in the caller's list, not among the
// kept lines. An empty unit is let through, while an empty location is refused with a text of its
// own.
std::optional<Refusal> checkLine(db::Connection& c, const StockDocumentKindInfo& kind,
                                 const StockDocumentLine& l, int index) {
    const auto missing = [index](const QString& label, const QString& value, const char* column) {
        return Refusal{
            QStringLiteral("Line %1: %2 \"%3\" is not on file.").arg(index + 1).arg(label, value),
            StockField::Lines, index, QLatin1String(column)};
    };
    const char* t = kind.detailTable;
    for (auto refusal :
         {tooLong(t, "ItemID", QStringLiteral("Item ID"), l.ItemID, StockField::Lines, index),
          tooLong(t, "LocID", QStringLiteral("Location"), l.LocID, StockField::Lines, index),
          tooLong(t, "ItemDesc", QStringLiteral("Description"), l.ItemDesc, StockField::Lines,
                  index),
          tooLong(t, "Batch", QStringLiteral("Batch"), l.Batch, StockField::Lines, index),
          tooLong(t, "SerialNo", QStringLiteral("Serial No"), l.SerialNo, StockField::Lines, index),
          tooLong(t, "UOM", QStringLiteral("Unit"), l.UOM, StockField::Lines, index)}) {
        if (refusal) {
            return refusal;
        }
    }
    if (!exists(c, checkSql().item, l.ItemID)) {
        return missing(QStringLiteral("Item ID"), l.ItemID, "ItemID");
    }
    if (l.LocID.isEmpty()) {
        return Refusal{QStringLiteral("Line %1: please choose a location.").arg(index + 1),
                       StockField::Lines, index, QStringLiteral("LocID")};
    }
    if (!exists(c, checkSql().location, l.LocID)) {
        return missing(QStringLiteral("Location"), l.LocID, "LocID");
    }
    if (!l.UOM.isEmpty() && !exists(c, checkSql().unit, l.UOM)) {
        return missing(QStringLiteral("Unit"), l.UOM, "UOM");
    }
    // Written as a negation so that a factor that is no number is refused too: each ordering
    // comparison with NaN is false, so "Factor <= 0" would let it pass.
    if (!(l.Factor > 0)) {
        return Refusal{QStringLiteral("Line %1: the unit's factor must be above 0.").arg(index + 1),
                       StockField::Lines, index, QStringLiteral("Factor")};
    }
    // A kind with a lot type makes lots from its lines, which brings in the extra rule on negative
    // unit costs.
    return CheckLineFigures(l, index, kind.lotType != nullptr);
}

// The header's totals as the writing steps store them, within the range
// of money: the gross of the lines' amounts (a write-off's are its new
// costs) and, where the header prices, the net of the footer rule.
std::optional<Refusal> checkTotals(const StockDocumentKindInfo& kind, const StockDocumentHeader& h,
                                   const std::vector<StockDocumentLine>& kept) {
    Currency gross;
    try {
        // The sum can leave the range although each amount is within it, since CheckLineFigures
        // looks at one line at a time. Reaching the limit here gives a refusal in words before
        // anything is written, instead of an exception in the middle of the writing.
        for (const StockDocumentLine& l : kept) {
            gross += kind.kind == StockDocumentKind::WriteOff ? l.UCost : l.ExtCost;
        }
    } catch (const db::CurrencyRangeError&) {
        return Refusal{TotalBeyondRangeText(QStringLiteral("gross total")), StockField::Lines};
    }
    if (kind.headerPricing) {
        try {
            // Called for its range check alone, the result being dropped. An unticked tax counts 0
            // here just as in WriteStockInDocument; if the two differed, a net could pass this
            // check and still fail while being written.
            FooterNet(gross, h.DiscountAmount, h.ApplyTax1 ? h.Tax1Pct : Currency(),
                      h.ApplyTax2 ? h.Tax2Pct : Currency(), h.ShpCost);
        } catch (const db::CurrencyRangeError&) {
            return Refusal{TotalBeyondRangeText(QStringLiteral("net total")), StockField::Lines};
        }
        if (auto text = DiscountBeyondGrossRefusal(h.DiscountAmount, gross)) {
            return Refusal{*text, StockField::Discount};
        }
    }
    return std::nullopt;
}

// Statements whose text depends on the kind's tables, prepared once per
// connection like the posting routines' own.
struct KindSql {
    db::PreparedSql insertHeader;
    db::PreparedSql insertLine;
    db::PreparedSql voidHeader;
    db::PreparedSql voidLine;
    db::PreparedSql readHeader;
    db::PreparedSql readLines;
    db::PreparedSql deleteLines;
    // Matches a voided header only, so the number of rows it deletes tells EraseStockDocument
    // whether the document was still there in that state.
    db::PreparedSql deleteHeader;
};

// Builds the texts for one kind from its table names and key column. The insert texts are made for
// each kind, but in this engine WriteStockInDocument runs them, and it accepts just the kinds with
// a lot type, whose key column is DocNo.
std::unique_ptr<KindSql> makeKindSql(const StockDocumentKindInfo& kind) {
    const QString h = table(kind.headerTable);
    const QString d = table(kind.detailTable);
    const QString key = table(kind.keyColumn);
    // WriteStockInDocument binds its values by position, so this list and its values must change
    // together. There are 12 columns here and 10 more with header pricing; the placeholders are
    // counted from the list, so a receipt's insert gets 22.
    QStringList columns{
        QStringLiteral("DocNo"),      QStringLiteral("Type"),      QStringLiteral("ID"),
        QStringLiteral("TranDate"),   QStringLiteral("RefNo"),     QStringLiteral("Status"),
        QStringLiteral("GrossTotal"), QStringLiteral("NetTotal"),  QStringLiteral("CreatedBy"),
        QStringLiteral("ModifiedBy"), QStringLiteral("CreatedAt"), QStringLiteral("ModifiedAt")};
    if (kind.headerPricing) {
        columns << QStringLiteral("Discount") << QStringLiteral("Discount$")
                << QStringLiteral("ApplyTax1") << QStringLiteral("Tax1") << QStringLiteral("Tax1%")
                << QStringLiteral("ApplyTax2") << QStringLiteral("Tax2") << QStringLiteral("Tax2%")
                << QStringLiteral("ApplyShpCost") << QStringLiteral("ShpCost");
    }
    QStringList quoted;
    for (const QString& c : columns) {
        quoted << db::quoteIdentifier(c);
    }
    // Transfers and adjustments name no contact.
    const schema::Table* headerTable =
        schema::findTable(schema::companyTables(), QLatin1String(kind.headerTable));
    // For a table without these columns the read selects two constants in their place, so Voided
    // stays at position 2, where readHeader expects it for all kinds.
    const bool hasContact = headerTable && headerTable->column(QStringLiteral("Type"));
    return std::make_unique<KindSql>(KindSql{
        // Voided, Printed, Posted and Report take their default, false.
        db::PreparedSql(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(h, quoted.join(QStringLiteral(", ")),
                     QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")))),
        db::PreparedSql(
            QStringLiteral("INSERT INTO %1 (DocNo, Num, LocID, ItemID, ItemDesc, Notes, Batch, "
                           "SerialNo, ExpDate, Qty, Factor, UOM, UCost, Original_Cost, Discount, "
                           "\"Discount$\", Tax, ExtCost, Voided) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)")
                .arg(d)),
        db::PreparedSql(
            QStringLiteral("UPDATE %1 SET Voided = 1 WHERE %2 = ? AND Voided = 0").arg(h, key)),
        db::PreparedSql(
            QStringLiteral("UPDATE %1 SET Voided = 1 WHERE %2 = ? AND Num = ?").arg(d, key)),
        db::PreparedSql(
            QStringLiteral("SELECT %3, Voided FROM %1 WHERE %2 = ?")
                .arg(h, key, hasContact ? QStringLiteral("Type, ID") : QStringLiteral("'', ''"))),
        db::PreparedSql(QStringLiteral("SELECT Num, ItemID, LocID, Qty, Factor, ExtCost FROM %1 "
                                       "WHERE %2 = ? AND Voided = 0 ORDER BY Num")
                            .arg(d, key)),
        db::PreparedSql(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(d, key)),
        db::PreparedSql(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND Voided = 1").arg(h, key)),
    });
}

const KindSql& sqlOf(const StockDocumentKindInfo& kind) {
    // Made all at once, the first time any is asked for, so that two
    // threads voiding at once find them made.
    static const std::vector<std::unique_ptr<KindSql>> made = [] {
        // Filled in the order of kKinds, since a kind's place there is its index here. Each entry
        // is held by pointer, so the statements keep their address when the vector grows.
        std::vector<std::unique_ptr<KindSql>> all;
        for (const StockDocumentKindInfo& k : kKinds) {
            all.push_back(makeKindSql(k));
        }
        return all;
    }();
    // The index is the distance of the given kind from the start of kKinds: the second row, Issue,
    // gives 1. The reference must therefore point into kKinds, as those from StockKind do; a copy
    // of a row would give a meaningless distance.
    return *made.at(std::size_t(&kind - kKinds));
}

struct HeaderRow {
    QString Type;
    QString ID;
    bool Voided = false;
};

std::optional<HeaderRow> readHeader(db::Connection& c, const StockDocumentKindInfo& kind,
                                    qint64 docNo) {
    // The values are copied into the row before the reset, because the statement is shared and its
    // current row is gone afterwards. No row found leaves the optional empty.
    db::Statement& st = c.prepared(sqlOf(kind).readHeader);
    st.bindValues(docNo);
    std::optional<HeaderRow> row;
    if (st.next()) {
        row = HeaderRow{st.value(0).toString(), st.value(1).toString(), st.value(2).toBool()};
    }
    st.reset();
    return row;
}

// The refusal text doubles as the switch: receipts and issues have one, so only their headers of
// type "I" are refused. Such documents came from a Bill Of Materials and are to be voided or
// deleted through it.
bool refusesAssemblyMade(const StockDocumentKindInfo& kind, const HeaderRow& row) {
    return kind.assemblyRefusal && row.Type == QLatin1String("I");
}

// The header a void or erase is about, read inside its transaction; none
// when it is gone or its kind refuses it here (the refusal is in `r`).
std::optional<HeaderRow> headerToChange(db::Connection& c, const StockDocumentKindInfo& kind,
                                        qint64 docNo, StockDocumentResult& r) {
    std::optional<HeaderRow> row = readHeader(c, kind, docNo);
    if (!row) {
        // The stale mark is set only when the header is gone. A document refused for its origin is
        // still on file as displayed, so it gets a message and no mark.
        r.stale = true;
        r.messages.AddOnFailure(MessageKind::Information, DeletedElsewhereText());
    } else if (refusesAssemblyMade(kind, *row)) {
        r.messages.AddOnFailure(MessageKind::Information, QLatin1String(kind.assemblyRefusal));
        row.reset();
    }
    return row;
}

// The steps of the kinds whose lines act on picked lots: their checks of
// the lines against the lots, their writing and their reversal.
struct LotSteps {
    StockDocumentKind kind;
    // Takes the kept lines and, last, their places in the caller's list; the two vectors run in
    // parallel.
    std::optional<StockRefusal> (*checkLines)(db::Connection&, const StockDocumentKindInfo&,
                                              const StockDocumentHeader&,
                                              const std::vector<StockDocumentLine>&,
                                              const std::vector<int>&);
    WrittenStockDocument (*write)(const StockDocumentContext&, const StockDocumentKindInfo&,
                                  const StockDocumentHeader&, const std::vector<StockDocumentLine>&,
                                  qint64);
    // The number is the document's, and the two strings are its header's Type and ID in that
    // order, as VoidStockDocument passes them. Both are strings, so a swap would go unnoticed by
    // the compiler.
    void (*reverse)(const StockDocumentContext&, const StockDocumentKindInfo&, qint64,
                    const QString&, const QString&);
};

// Issues, transfers and adjustments share one set of steps, which tell them apart by the kind
// passed in. Receipts and opening balances are absent because they make lots and are written by
// WriteStockInDocument. Assemblies are absent too and have no lot type, which is why requireKind
// turns them away.
const LotSteps kLotSteps[] = {
    {StockDocumentKind::Issue, CheckStockOutLines, WriteStockOutDocument, ReverseStockOutDocument},
    {StockDocumentKind::Transfer, CheckStockOutLines, WriteStockOutDocument,
     ReverseStockOutDocument},
    {StockDocumentKind::Adjustment, CheckStockOutLines, WriteStockOutDocument,
     ReverseStockOutDocument},
    {StockDocumentKind::WriteOff, CheckWriteOffLines, WriteWriteOffDocument,
     ReverseWriteOffDocument},
};

// Null means that the kind has no steps of its own. Once requireKind has passed the kind, that
// leaves the ones that make lots, and callers take null as the sign to use the stock-in path.
const LotSteps* lotStepsOf(const StockDocumentKindInfo& kind) {
    for (const LotSteps& s : kLotSteps) {
        if (s.kind == kind.kind) {
            return &s;
        }
    }
    return nullptr;
}

// Throws rather than returning a refusal, since a wrong kind is a caller's mistake and not bad
// input. By default it passes the kinds that make lots; with takingFromLots it also passes those
// in kLotSteps. Both ways an assembly is rejected.
void requireKind(const StockDocumentKindInfo& kind, bool takingFromLots = false) {
    if (!kind.lotType && !(takingFromLots && lotStepsOf(kind))) {
        throw EInvException(QStringLiteral("%1 documents are not saved by this routine.")
                                .arg(QLatin1String(kind.title)));
    }
}

}  // namespace

// The text a failed save or void shows; a posting routine's own message
// comes first, as a box of its own.
void AddStockFailure(StockDocumentResult& r, const std::exception& e, const QString& relatedText) {
    // The tests run from posting errors over database errors to the program's own exceptions, and
    // the first that fits ends the function. what() thus serves just the exceptions that fit none
    // of the three.
    if (const auto* posting = dynamic_cast<const EPostingError*>(&e)) {
        r.messages.AddOnFailure(MessageKind::Error, posting->routineMessage());
        r.messages.AddOnFailure(MessageKind::Error, posting->message());
        return;
    }
    if (const auto* dbError = dynamic_cast<const db::DbError*>(&e)) {
        // The related text replaces the database's wording for this one kind of error. Of the
        // callers below, the void passes the kind's text, if it has one; save and erase pass an
        // empty text and so show the database's own.
        if (dbError->kind() == db::ErrorKind::RelatedRecords && !relatedText.isEmpty()) {
            r.messages.AddOnFailure(MessageKind::Error, relatedText);
        } else {
            r.messages.AddOnFailure(MessageKind::Error, dbError->text());
        }
        return;
    }
    if (const auto* own = dynamic_cast<const EValdermok*>(&e)) {
        r.messages.AddOnFailure(MessageKind::Error, own->message());
        return;
    }
    r.messages.AddOnFailure(MessageKind::Error, QString::fromUtf8(e.what()));
}

// Returns a reference into kKinds, which sqlOf needs to work out its index. Each enumerator passed
// in must have a row there: running past the loop is undefined behaviour, not an error that can be
// caught.
const StockDocumentKindInfo& StockKind(StockDocumentKind kind) {
    for (const StockDocumentKindInfo& k : kKinds) {
        if (k.kind == kind) {
            return k;
        }
    }
    Q_UNREACHABLE();
}

// Unlike StockKind, a number without a row is an ordinary outcome here and gives null, which the
// caller has to test for.
const StockDocumentKindInfo* StockKindOfModule(int module) {
    for (const StockDocumentKindInfo& k : kKinds) {
        if (k.module == module) {
            return &k;
        }
    }
    return nullptr;
}

// Gives callers elsewhere the same line check as a save. It does not trim, so the line should come
// trimmed; otherwise blanks at the ends count towards the lengths and go into the look-ups.
std::optional<StockRefusal> CheckDocumentLine(db::Connection& company,
                                              const StockDocumentKindInfo& kind,
                                              const StockDocumentLine& line, int index) {
    return checkLine(company, kind, line, index);
}

// Needs no database. The order matters: quantity and factor are proved finite before they are
// divided, and the amounts come last, so that they are computed from figures that have passed.
std::optional<StockRefusal> CheckLineFigures(const StockDocumentLine& l, int index, bool makesLot) {
    const auto refusal = [index](const QString& text, const char* column) {
        return Refusal{text, StockField::Lines, index, QLatin1String(column)};
    };
    // Quantities and factors are floating point: an infinity or a factor
    // whose reverse is infinite would leave OnHand and BalQty infinite.
    if (!std::isfinite(l.Qty)) {
        return refusal(
            QStringLiteral("Line %1: the quantity is not a valid figure.").arg(index + 1), "Qty");
    }
    // The negation catches NaN, as in checkLine. The reverse needs its own test: a factor of
    // 1e-310 is above 0 and finite, yet 1 / 1e-310 is beyond the largest double, about 1.8e308,
    // and becomes infinite.
    if (!(l.Factor > 0) || !std::isfinite(l.Factor) || !std::isfinite(1.0 / l.Factor)) {
        return refusal(QStringLiteral("Line %1: the factor %2 of unit %3 cannot convert to the "
                                      "item's base unit. Please correct the unit's conversion.")
                           .arg(index + 1)
                           .arg(QString::number(l.Factor, 'g', QLocale::FloatingPointShortest))
                           .arg(l.UOM),
                       "Factor");
    }
    // Two sound figures can still overflow together: 1e300 divided by 1e-10 would be 1e310. The
    // quotient is the quantity in base units, so 24 at a factor of 12 is 2.
    if (!std::isfinite(l.Qty / l.Factor)) {
        return refusal(QStringLiteral("Line %1: the quantity is too large for the factor of unit "
                                      "%2.")
                           .arg(index + 1)
                           .arg(l.UOM),
                       "Qty");
    }
    // A lot carries its line's unit cost; below 0 no valuation can use it.
    if (makesLot && l.UCost < Currency()) {
        return refusal(QStringLiteral("Line %1: the unit cost of %2 must not be below 0.")
                           .arg(index + 1)
                           .arg(l.ItemID),
                       "UCost");
    }
    // The line's amounts as the line engine computes them, each within the
    // range of money.
    const struct {
        const char* name;
        std::function<void()> compute;
    } amounts[] = {
        {"extended amount", [&] { TLineEngine::extPrice(l.UCost, l.Qty, l.Discount, l.Tax); }},
        {"discount amount", [&] { TLineEngine::discountAmount(l.UCost, l.Qty, l.Discount); }},
        {"amount per base unit", [&] { l.UCost.times(l.Factor); }},
    };
    for (const auto& amount : amounts) {
        try {
            amount.compute();
        } catch (const db::CurrencyRangeError&) {
            return refusal(
                LineAmountBeyondRangeText(index + 1, QLatin1String(amount.name), l.ItemID),
                "UCost");
        }
    }
    return std::nullopt;
}

bool KeepsLine(const StockDocumentKindInfo& kind, const StockDocumentLine& line) {
    // Trims for itself, so an item of blanks counts as empty even when the caller passes a line as
    // typed.
    if (line.ItemID.trimmed().isEmpty()) {
        return false;
    }
    // A quantity that is no finite number is no empty line: it stays for
    // the checks to refuse in words, rather than vanish from the document.
    if (!std::isfinite(line.Qty)) {
        return true;
    }
    // Adjustments alone allow negative lines: there -3 is kept and 0 is dropped. For the other
    // kinds -3 is dropped like 0, so the later checks do not see such a line.
    return kind.negativeLines ? line.Qty != 0 : line.Qty > 0;
}

// Gathers what the engine needs from the running application: database, user, price history
// settings and notice. The database and the notice are held by address and stay the data module's,
// so the context must not outlive it. The settings are copied, so a context made earlier keeps the
// old ones when they change.
StockDocumentContext StockDocumentContext::Current() {
    StockDocumentContext ctx;
    ctx.company = &dm().InvDatabase;
    ctx.UserID = CurrentUser().UserID;
    const TRegEdit& s = RegSettings();
    PriceHistoryPreferences& p = ctx.preferences;
    p.Quo_HisPrice = s.Quo_HisPrice;
    p.SO_HisPrice = s.SO_HisPrice;
    p.DO_HisPrice = s.DO_HisPrice;
    p.CO_HisPrice = s.CO_HisPrice;
    p.Inv_HisPrice = s.Inv_HisPrice;
    p.PO_HisPrice = s.PO_HisPrice;
    p.CN_HisPrice = s.CN_HisPrice;
    p.DN_HisPrice = s.DN_HisPrice;
    p.Rec_HisPrice = s.Rec_HisPrice;
    ctx.notice = &dm().PostingNotice;
    return ctx;
}

// Does nothing when the context lacks a notice or a database. Save, void and erase call it with
// their transaction still open, just ahead of the commit, so that a document that was refused or
// failed earlier announces nothing.
void StockDocumentContext::NoticeOnCommit() const {
    if (notice != nullptr && company != nullptr) {
        notice->SendOnCommit(*company);
    }
}

// Writes the header, then each line with its postings. It opens no transaction itself: the caller
// must hold one, or a failure at a later line would leave the header and the earlier lines behind.
// The header goes first because the lines carry its number, which may not exist before the insert.
// A docNo of 0 asks the database for that number.
WrittenStockDocument WriteStockInDocument(const StockDocumentContext& ctx, StockDocumentKind kindId,
                                          const StockDocumentHeader& header,
                                          const std::vector<StockDocumentLine>& lines,
                                          qint64 docNo) {
    const StockDocumentKindInfo& kind = StockKind(kindId);
    requireKind(kind);
    db::Connection& c = *ctx.company;
    const StockDocumentHeader h = trimmed(header);
    const std::vector<StockDocumentLine> kept = keptLines(kind, lines);

    // The totals come from the lines written, not from the footer shown.
    WrittenStockDocument written;
    for (const StockDocumentLine& l : kept) {
        written.GrossTotal += l.ExtCost;
    }
    // An assembly's receipt (the internal party's) holds its labour and
    // other costs twice: inside its one line's cost, the assembled unit's,
    // and as the header's shipping. Its gross is the materials alone, so
    // that gross plus shipping is the unit's cost.
    const bool internal = h.Type == QLatin1String(kInternalType);
    // With materials of 80 and labour of 20, the line's cost is 100 and the header's shipping 20.
    // The gross becomes 100 - 20 = 80, and adding the shipping back in the net gives 100, where
    // without this step the labour would count twice and give 120.
    if (internal) {
        written.GrossTotal -= h.ShpCost;
    }
    // An unticked tax counts 0, and is stored as 0.
    const Currency tax1 = h.ApplyTax1 ? h.Tax1Pct : Currency();
    const Currency tax2 = h.ApplyTax2 ? h.Tax2Pct : Currency();
    // A kind without header pricing, such as an opening balance, has a net equal to its gross.
    written.NetTotal = kind.headerPricing
                           ? FooterNet(written.GrossTotal, h.DiscountAmount, tax1, tax2, h.ShpCost)
                           : written.GrossTotal;

    const KindSql& s = sqlOf(kind);
    // Taken once, so a new header's CreatedAt and ModifiedAt are the same.
    const QDateTime now = nowOf(ctx);
    const QString nowText = db::dateTimeToSql(now);
    // In the order of the columns in makeKindSql. A null number lets the database assign one.
    QVariantList values{docNo > 0 ? QVariant(docNo) : QVariant(),
                        h.Type,
                        h.ID,
                        QVariant(h.TranDate),
                        h.RefNo,
                        h.Status,
                        QVariant::fromValue(written.GrossTotal),
                        QVariant::fromValue(written.NetTotal),
                        ctx.UserID,
                        ctx.UserID,
                        nowText,
                        nowText};
    if (kind.headerPricing) {
        values << QVariant::fromValue(h.Discount) << QVariant::fromValue(h.DiscountAmount)
               << h.ApplyTax1 << h.Tax1 << QVariant::fromValue(tax1) << h.ApplyTax2 << h.Tax2
               << QVariant::fromValue(tax2) << true << QVariant::fromValue(h.ShpCost);
    }
    c.prepared(s.insertHeader).bindAll(values).exec();
    // The assigned number must be read at once, before the line inserts below, which could replace
    // it as the connection's last one.
    written.DocNo = docNo > 0 ? docNo : c.lastInsertId();

    const QDateTime tranDate(h.TranDate, QTime());
    db::Statement& insertLine = c.prepared(s.insertLine);
    int num = 0;
    for (const StockDocumentLine& l : kept) {
        // Numbers the written lines from 1 without gaps: if the first and third of three lines are
        // kept, they get 1 and 2. The same number goes into the detail row and to PostStockInLine,
        // and a void later hands it to ReverseReceiptLine to name the line.
        ++num;
        insertLine
            .bindValues(written.DocNo, num, l.LocID, l.ItemID, l.ItemDesc, l.Notes, l.Batch,
                        l.SerialNo, l.ExpDate, l.Qty, l.Factor, l.UOM, l.UCost, l.Original_Cost,
                        l.Discount, l.DiscountAmount, l.Tax, l.ExtCost)
            .exec();
        // An opening balance adds to stock but to no receipt totals, so it skips both branches. An
        // assembly's receipt is posted by a separate routine, under the fixed internal party
        // rather than the header's contact.
        if (kind.receiptTotals && internal) {
            PostAssemblyReceiptTotals(c, l.ItemID, l.LocID, l.Qty, l.Factor, l.ExtCost);
        } else if (kind.receiptTotals) {
            PostReceiptTotals(c, l.ItemID, l.LocID, h.Type, h.ID, l.Qty, l.Factor, l.Original_Cost,
                              l.UCost, l.ExtCost, tranDate, ctx.preferences.Rec_HisPrice);
        }
        // Runs for each line of either kind. The void passes the same kind.lotAction to
        // ReverseStockInTotals, so posting and reversal must keep using the same value.
        PostStockInLine(c, l.ItemID, l.LocID, l.UOM, l.Batch, l.SerialNo, l.Notes, l.Qty, l.Factor,
                        l.ExtCost, l.UCost, written.DocNo, num, l.StkType, tranDate,
                        QDateTime(l.ExpDate, QTime()), l.ExpDate.isValid(), l.Serialized,
                        kind.lotAction, 0);
    }
    return written;
}

// All refusals return before the transaction opens, so they leave nothing to undo. The header is
// checked before the lines, so with faults in both the user hears of the header first. An
// exception at a later point is caught and turned into a failed result.
StockDocumentResult SaveStockDocument(const StockDocumentContext& ctx, StockDocumentKind kindId,
                                      const StockDocumentHeader& header,
                                      const std::vector<StockDocumentLine>& lines) {
    const StockDocumentKindInfo& kind = StockKind(kindId);
    StockDocumentResult r;
    db::Connection& c = *ctx.company;
    // Moves the result out, so r is spent after a call and the caller must return at once, as each
    // use below does.
    const auto refuse = [&r](const Refusal& refusal) {
        SetRefusal(r, refusal);
        return std::move(r);
    };
    try {
        requireKind(kind, true);
        const StockDocumentHeader h = trimmed(header);
        if (auto refusal = checkHeader(c, kind, h)) {
            return refuse(*refusal);
        }
        if (auto refusal = CheckStockOutHeader(c, kind, h)) {
            return refuse(*refusal);
        }
        std::vector<int> indexes;
        std::vector<StockDocumentLine> kept;
        if (auto refusal = CheckStockDocumentLines(c, kind, h, lines, &kept, &indexes)) {
            return refuse(*refusal);
        }
        const LotSteps* steps = lotStepsOf(kind);
        // Hides the two ways of writing from the numbering below. It passes the trimmed header and
        // the kept lines, so the figures written are those checked; trimming them once more in
        // WriteStockInDocument changes nothing.
        const auto write = [&](qint64 docNo) {
            return steps ? steps->write(ctx, kind, h, kept, docNo)
                         : WriteStockInDocument(ctx, kindId, h, kept, docNo);
        };

        db::TransactionGuard guard(c);
        DocumentNumber number;
        // Kinds with a counter column get their number from the company's numbering, inside the
        // transaction, so that number and document are committed together. The others pass 0 and
        // learn their number from what was written.
        if (kind.counterColumn) {
            const DocumentNumberingKind numbering{kind.counterColumn, kind.headerTable,
                                                  kind.numberNoun};
            number = DocumentNumbering(c, numbering, h.DocNo);
            try {
                const WrittenStockDocument w = write(number.DocNo);
                r.DocNo = w.DocNo;
                r.GrossTotal = w.GrossTotal;
                r.NetTotal = w.NetTotal;
            } catch (const db::DbError& e) {
                // A number that is already in use is reported in words about the numbering. Other
                // database errors are rethrown as they are, so AddStockFailure can still tell
                // their type.
                if (e.kind() == db::ErrorKind::DuplicateKey) {
                    throw EInvException(DuplicateNumberText(numbering));
                }
                throw;
            }
        } else {
            const WrittenStockDocument w = write(0);
            r.DocNo = w.DocNo;
            r.GrossTotal = w.GrossTotal;
            r.NetTotal = w.NetTotal;
        }
        ctx.NoticeOnCommit();
        guard.commit();
        // Added once the commit has succeeded, so a failed save does not speak of a number it did
        // not keep.
        if (!number.takenNote.isEmpty()) {
            r.messages.AddOnCommit(MessageKind::Information, number.takenNote);
        }
        r.ok = true;
    } catch (const std::exception& e) {
        // The number and totals may already be set when a commit fails. Starting from an empty
        // result keeps the caller from showing the number of a document that was not saved.
        r = StockDocumentResult{};
        AddStockFailure(r, e, QString());
    }
    return r;
}

// Marks the header, reverses what the lines posted and marks the lines, all in one transaction.
// The early returns come before the commit, so nothing is changed for good on those paths. The
// document's rows stay on file, voided, until they are erased.
StockDocumentResult VoidStockDocument(const StockDocumentContext& ctx, StockDocumentKind kindId,
                                      qint64 docNo) {
    const StockDocumentKindInfo& kind = StockKind(kindId);
    StockDocumentResult r;
    r.DocNo = docNo;
    db::Connection& c = *ctx.company;
    try {
        requireKind(kind, true);
        db::TransactionGuard guard(c);
        const std::optional<HeaderRow> row = headerToChange(c, kind, docNo, r);
        if (!row) {
            return r;
        }
        const KindSql& s = sqlOf(kind);
        // Only a live header turns voided: of two workstations voiding one
        // document, the second changes nothing and is told so.
        if (c.prepared(s.voidHeader).bindValues(docNo).exec() != 1) {
            r.stale = true;
            r.messages.AddOnFailure(MessageKind::Information, VoidedElsewhereText());
            return r;
        }
        // These steps reverse the whole document in one call, lines included. The kinds that make
        // lots go on below and are reversed line by line.
        if (const LotSteps* steps = lotStepsOf(kind)) {
            steps->reverse(ctx, kind, docNo, row->Type, row->ID);
            ctx.NoticeOnCommit();
            guard.commit();
            r.ok = true;
            return r;
        }
        struct Line {
            int Num;
            QString ItemID, LocID;
            double Qty, Factor;
            Currency ExtCost;
        };
        // All lines are read into memory and the read is closed before the first reversal, because
        // the loop below updates the same detail rows and would otherwise do so under an open
        // read.
        std::vector<Line> voided;
        {
            db::Statement& st = c.prepared(s.readLines);
            st.bindValues(docNo);
            while (st.next()) {
                // Read as the file holds them: a quantity or factor that is
                // no number is refused where it lies, never taken for 0.
                voided.push_back({st.value(0).toInt(), st.value(1).toString(),
                                  st.value(2).toString(), st.number(3), StoredFactor(st, 4),
                                  st.value(5).value<Currency>()});
            }
            st.reset();
        }
        const QString lotType = QLatin1String(kind.lotType);
        for (const Line& l : voided) {
            // The stored quantity, factor and extended cost are the figures that
            // WriteStockInDocument posted, so the reversal takes back what was put in, even if the
            // item's unit or cost has changed since.
            ReverseReceiptLine(c, lotType, kind.transferredType, {l.ItemID, docNo, l.Num, l.Qty});
            ReverseStockInTotals(c, kind.lotAction, l.ItemID, l.LocID, row->Type, row->ID, l.Qty,
                                 l.Factor, l.ExtCost);
            c.prepared(s.voidLine).bindValues(docNo, l.Num).exec();
            // The same two conditions under which a receipt is posted with price history. It comes
            // after the line is marked voided, so a recomputation finds the document's rows in
            // their new state.
            if (kind.receiptTotals && ctx.preferences.Rec_HisPrice) {
                RecomputePriceHistory(c, ctx.preferences, row->Type, row->ID, l.LocID, l.ItemID);
            }
        }
        ctx.NoticeOnCommit();
        guard.commit();
        r.ok = true;
    } catch (const std::exception& e) {
        // Drops whatever was gathered before the exception, then sets the number again, so the
        // caller still knows which document failed.
        r = StockDocumentResult{};
        r.DocNo = docNo;
        AddStockFailure(r, e,
                        QLatin1String(kind.relatedRecordsText ? kind.relatedRecordsText : ""));
    }
    return r;
}

// Deletes the rows of a voided document for good. It does not call requireKind, so an assembly,
// which this engine neither saves nor voids, can be erased here as well.
StockDocumentResult EraseStockDocument(const StockDocumentContext& ctx, StockDocumentKind kindId,
                                       qint64 docNo) {
    const StockDocumentKindInfo& kind = StockKind(kindId);
    StockDocumentResult r;
    r.DocNo = docNo;
    db::Connection& c = *ctx.company;
    try {
        db::TransactionGuard guard(c);
        const std::optional<HeaderRow> row = headerToChange(c, kind, docNo, r);
        if (!row) {
            return r;
        }
        if (!row->Voided) {
            // Erasing posts nothing, so a live document would leave its
            // lots and totals behind.
            r.messages.AddOnFailure(MessageKind::Information, EraseLiveText());
            return r;
        }
        const KindSql& s = sqlOf(kind);
        // The lines go before the header, so that at no moment do lines exist whose header is
        // gone.
        c.prepared(s.deleteLines).bindValues(docNo).exec();
        // The header was seen voided above, so a count other than 1 means that it changed or
        // vanished in between. Throwing leaves before the commit, so the lines deleted just now
        // are not lost on their own.
        if (c.prepared(s.deleteHeader).bindValues(docNo).exec() != 1) {
            throw db::DbError(db::ErrorKind::StaleRow, db::staleRowText());
        }
        ctx.NoticeOnCommit();
        guard.commit();
        r.ok = true;
    } catch (const std::exception& e) {
        r = StockDocumentResult{};
        r.DocNo = docNo;
        AddStockFailure(r, e, QString());
    }
    return r;
}

// Reads without a transaction, so the answer can be out of date by the time the user acts; void
// and erase therefore read the header again in theirs. A document made by an assembly is reported
// as such even when it is voided.
StockDocumentState ReadStockDocumentState(const StockDocumentContext& ctx, StockDocumentKind kindId,
                                          qint64 docNo) {
    const StockDocumentKindInfo& kind = StockKind(kindId);
    const std::optional<HeaderRow> row = readHeader(*ctx.company, kind, docNo);
    if (!row) {
        return StockDocumentState::Missing;
    }
    if (refusesAssemblyMade(kind, *row)) {
        return StockDocumentState::AssemblyMade;
    }
    return row->Voided ? StockDocumentState::Voided : StockDocumentState::Live;
}

// Replaces the kept lines but appends to the indexes, so the caller must pass those empty; entry i
// of one belongs to entry i of the other. Both pointers are needed. The single-line checks run
// over all lines before the lot checks, which can thus count on known items and locations, and the
// totals come last.
std::optional<StockRefusal> CheckStockDocumentLines(db::Connection& c,
                                                    const StockDocumentKindInfo& kind,
                                                    const StockDocumentHeader& h,
                                                    const std::vector<StockDocumentLine>& lines,
                                                    std::vector<StockDocumentLine>* kept,
                                                    std::vector<int>* indexes) {
    *kept = keptLines(kind, lines, indexes);
    // Blank lines alone count as no lines, so a grid full of them is refused like an empty one.
    if (kept->empty()) {
        return Refusal{QLatin1String(kind.noLinesText), StockField::Lines};
    }
    for (std::size_t i = 0; i < kept->size(); ++i) {
        if (auto refusal = checkLine(c, kind, (*kept)[i], (*indexes)[i])) {
            return refusal;
        }
    }
    if (const LotSteps* steps = lotStepsOf(kind)) {
        if (auto refusal = steps->checkLines(c, kind, h, *kept, *indexes)) {
            return refusal;
        }
    }
    return checkTotals(kind, h, *kept);
}

// Refused input is shown as information, where AddStockFailure reports errors. The line stays
// zero-based for placing the cursor, though the text counts from 1.
void SetRefusal(StockDocumentResult& r, const StockRefusal& refusal) {
    r.messages.AddOnFailure(MessageKind::Information, refusal.text);
    r.focus = refusal.focus;
    r.line = refusal.line;
    r.column = refusal.column;
}

// The one value stands for original cost, unit cost and extended cost alike. False is passed where
// an ordinary receipt passes its price history setting, so the date can be left null.
void PostAssemblyReceiptTotals(db::Connection& c, const QString& ItemID, const QString& LocID,
                               double Qty, double Factor, Currency Value) {
    PostReceiptTotals(c, ItemID, LocID, QLatin1String(kInternalType), QLatin1String(kInternalID),
                      Qty, Factor, Value, Value, Value, QDateTime(), false);
}

QString VoidedElsewhereText() {
    return QStringLiteral(
        "This document has already been voided by another user. Your display will now be "
        "updated.");
}

QString EraseLiveText() {
    return QStringLiteral(
        "Only a voided document can be deleted. Please void this document "
        "first.");
}

QString DeletedElsewhereText() {
    return QStringLiteral(
        "Some records have already been permanently deleted by some network users since you "
        "opened this database. Your display will now be updated.");
}

}  // namespace stock
