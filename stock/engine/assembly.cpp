/*
 * Turns picked material lots into one unit of an assembled item, and undoes that. A save checks
 * the header and lines against the file first; then, in one transaction, it takes two document
 * numbers, writes an issue of the materials and a receipt of the unit, and adds the BOM row that
 * holds both numbers. A void follows those numbers back, reverses and deletes the two documents
 * and flags the BOM, which an erase may then delete. Refusals and failures come back in the
 * result, and leaving a transaction before its commit undoes its writes.
 */
#include "stock/engine/assembly.h"

#include "stock/engine/stock_out_documents.h"

#include "data/document_numbering.h"
#include "data/exceptions.h"
#include "data/money_range.h"
#include "data/posting.h"
#include "data/receipt_reversal.h"
#include "platform/db/connection.h"

#include <algorithm>

namespace stock {

namespace {

using db::Currency;

// Handed to AddStockFailure by VoidAssembly, the one operation here that deletes a receipt; save
// and erase report their failures without it.
const QString kReceiptRelated = QStringLiteral(
    "Some records related to the receipt exist in other tables. Please delete those related "
    "records first before deleting this receipt record.");

// The BOM ID was taken after all: another workstation saved it between
// the check and the insert.
struct EDuplicateBom : EInvException {
    // A type of its own lets SaveAssembly catch this ahead of std::exception and answer with a
    // refusal on the BOM ID, the same one its earlier check gives.
    EDuplicateBom() : EInvException(DuplicateBomText()) {}
};

// What the save needs of the Item row: BOMContainer decides whether the item may be assembled, UOM
// is where the unit conversion starts, and the other fields are copied to the receipt line.
struct AssembledItem {
    QString ItemDesc;
    QString UOM;  // base unit
    bool Serialized = false;
    int StkType = 0;
    bool BOMContainer = false;
};

// Returns nothing when the ID is not on file. The values are copied out before the reset, because
// the cached statement is shared with the next caller of the same SQL.
std::optional<AssembledItem> readItem(db::Connection& c, const QString& itemId) {
    db::Statement& st = c.cached(QStringLiteral(
        "SELECT ItemDesc, UOM, Serialized, StkType, BOMContainer FROM Item WHERE ItemID = ?"));
    st.bindValues(itemId);
    std::optional<AssembledItem> item;
    if (st.next()) {
        item = AssembledItem{st.value(0).toString(), st.value(1).toString(), st.value(2).toBool(),
                             st.value(3).toInt(), st.value(4).toBool()};
    }
    st.reset();
    return item;
}

// The factor of the chosen unit from the item's base unit, as the unit
// list offers it; 0 when the unit is not convertible from it.
double unitFactor(db::Connection& c, const QString& base, const QString& uom) {
    // A Conversion row from EA to BOX with factor 12 gives 12. The base unit gets no shortcut:
    // choosing EA for an item kept in EA also needs a row from EA to EA, or the result is 0 and
    // the header is refused.
    db::Statement& st = c.cached(
        QStringLiteral("SELECT Factor FROM Conversion WHERE UOMID = ? AND ConvertedUOM = ?"));
    st.bindValues(base, uom);
    // A factor the file holds that is no number is refused where it lies.
    const double factor = st.next() ? st.number(0) : 0.0;
    st.reset();
    return factor;
}

bool exists(db::Connection& c, const QString& sql, const QVariantList& values) {
    return c.scalar(sql, values).isValid();
}

// Works on its own copy, so the caller's header stays as typed. CheckAssemblyHeader and
// SaveAssembly both go through here, so the form's early check and the save judge the same text.
AssemblyHeader trimmed(AssemblyHeader h) {
    for (QString* s :
         {&h.BOMID, &h.ItemID, &h.UOM, &h.LocID, &h.Status, &h.Batch, &h.SerialNo, &h.Remarks}) {
        *s = s->trimmed();
    }
    return h;
}

// Exactly 20 characters pass and 21 are refused. The caller names the field to focus, since the
// same test serves the BOM ID, status, batch and serial number.
std::optional<StockRefusal> tooLong(const QString& label, const QString& value, StockField focus) {
    // BOM's text columns are 20 wide.
    if (value.size() > 20) {
        return StockRefusal{QStringLiteral("%1 may hold at most 20 characters; \"%2\" has %3.")
                                .arg(label, value)
                                .arg(value.size()),
                            focus};
    }
    return std::nullopt;
}

// The header's checks in the form's order; the item as read.
std::optional<StockRefusal> checkHeader(db::Connection& c, const AssemblyHeader& h,
                                        AssembledItem* item, double* factor) {
    // The first failing check decides which control the user is sent to, so moving a check changes
    // what the form reports. The item must also come before the unit, because the conversion
    // starts from the base unit read with the item.
    if (h.BOMID.isEmpty()) {
        return StockRefusal{QStringLiteral("Please enter a unique BOM ID."), StockField::BOMID};
    }
    if (auto refusal = tooLong(QStringLiteral("BOM ID"), h.BOMID, StockField::BOMID)) {
        return refusal;
    }
    if (h.LocID.isEmpty() ||
        !exists(c, QStringLiteral("SELECT 1 FROM Location WHERE LocID = ?"), {h.LocID})) {
        return StockRefusal{QStringLiteral("Please select a proper location where the assembled "
                                           "item is to be deposited."),
                            StockField::Location};
    }
    if (h.ItemID.isEmpty()) {
        return StockRefusal{QStringLiteral("Please select an item to be assembled."),
                            StockField::Item};
    }
    const std::optional<AssembledItem> read = readItem(c, h.ItemID);
    // An unknown item and one not marked as a container get the same refusal. Past this point the
    // item is known to exist, so its fields can be handed to the caller.
    if (!read || !read->BOMContainer) {
        return StockRefusal{QStringLiteral("Item \"%1\" is not an item that can be assembled. "
                                           "Please select an item to be assembled.")
                                .arg(h.ItemID),
                            StockField::Item};
    }
    *item = *read;
    *factor = h.UOM.isEmpty() ? 0 : unitFactor(c, item->UOM, h.UOM);
    // Written as a negated comparison so that a NaN factor is refused along with 0 and negative
    // ones. An empty unit arrives here as 0 without a query.
    if (!(*factor > 0)) {
        return StockRefusal{
            QStringLiteral("Please select a proper unit for the item to be assembled."),
            StockField::Unit};
    }
    if (!h.Date.isValid()) {
        return StockRefusal{QStringLiteral("Please enter the document's date."), StockField::Date};
    }
    // All three checks run before the loop starts; the loop then returns the first refusal in the
    // order status, batch, serial number.
    for (auto refusal : {tooLong(QStringLiteral("Status"), h.Status, StockField::Status),
                         tooLong(QStringLiteral("Batch"), h.Batch, StockField::Batch),
                         tooLong(QStringLiteral("Serial No"), h.SerialNo, StockField::SerialNo)}) {
        if (refusal) {
            return refusal;
        }
    }
    return std::nullopt;
}

// Both generated documents get this header, with the internal party and the BOM ID as reference
// number. The type written here is what generated() later looks for, so the two must stay in step.
StockDocumentHeader internalHeader(const AssemblyHeader& h) {
    StockDocumentHeader d;
    d.Type = QLatin1String(kInternalType);
    d.ID = QLatin1String(kInternalID);
    d.TranDate = h.Date;
    d.RefNo = h.BOMID;
    d.Status = h.Status;
    return d;
}

// Runs `write`; a header number already on file fails the save with the
// text of the document that collided.
template <typename Write>
WrittenStockDocument numbered(const DocumentNumberingKind& numbering, Write write) {
    // Wraps each document write separately, so the message names the issue or the receipt
    // numbering, whichever collided. Other database errors pass through unchanged. Since it
    // throws, the save's transaction is undone as well.
    try {
        return write();
    } catch (const db::DbError& e) {
        if (e.kind() == db::ErrorKind::DuplicateKey) {
            throw EInvException(DuplicateNumberText(numbering));
        }
        throw;
    }
}

// Takes the issue and receipt numbers: both counters read inside the
// save's transaction, so documents saved elsewhere since the form was
// opened move them on; a counter of 0 counts from 1.
std::pair<qint64, qint64> takeNumbers(db::Connection& c) {
    db::Statement& st = c.cached(QStringLiteral("SELECT IssDocNo, RecDocNo FROM Company LIMIT 1"));
    // Both start at 1, which also serves when Company has no row. Stored counters of 0 and 57 give
    // issue 1 and receipt 57.
    qint64 issue = 1, receipt = 1;
    if (st.next()) {
        issue = std::max<qint64>(1, st.value(0).toLongLong());
        receipt = std::max<qint64>(1, st.value(1).toLongLong());
    }
    st.reset();
    // Part of the save's transaction, so a save that fails later also gives the numbers back.
    c.cached(QStringLiteral("UPDATE Company SET IssDocNo = ?, RecDocNo = ?"))
        .bindValues(FollowingNumber(kIssueNumbering, issue),
                    FollowingNumber(kReceiveNumbering, receipt))
        .exec();
    return {issue, receipt};
}

struct BomRow {
    bool Voided = false;
    qint64 IssDocNo = 0;
    qint64 RecDocNo = 0;
};

// Returns nothing when no such BOM exists. The save uses that as its uniqueness test, while void,
// erase and the state query use it to find a BOM that has gone.
std::optional<BomRow> readBom(db::Connection& c, const QString& bomId) {
    db::Statement& st =
        c.cached(QStringLiteral("SELECT Voided, IssDocNo, RecDocNo FROM BOM WHERE BOMID = ?"));
    st.bindValues(bomId);
    std::optional<BomRow> row;
    if (st.next()) {
        row = BomRow{st.value(0).toBool(), st.value(1).toLongLong(), st.value(2).toLongLong()};
    }
    st.reset();
    return row;
}

// The BOM a void or erase is about, read inside its transaction; none
// when another workstation erased it (the note is in `r`).
std::optional<BomRow> bomToChange(db::Connection& c, const QString& bomId, StockDocumentResult& r) {
    std::optional<BomRow> bom = readBom(c, bomId);
    if (!bom) {
        r.stale = true;
        r.messages.AddOnFailure(MessageKind::Information, DeletedElsewhereText());
    }
    return bom;
}

// The generated document's party, when the document is on file as one
// an assembly made.
std::optional<std::pair<QString, QString>> generated(db::Connection& c, const char* table,
                                                     qint64 docNo) {
    // The table name cannot be a bound value and is put into the SQL text, so callers must pass a
    // fixed name. Testing the type as well as the number keeps a void from reversing a document of
    // some other type that carries that number.
    db::Statement& st =
        c.cached(QStringLiteral("SELECT Type, ID FROM %1 WHERE DocNo = ? AND Type = ?")
                     .arg(QLatin1String(table)));
    st.bindValues(docNo, QString::fromLatin1(kInternalType));
    std::optional<std::pair<QString, QString>> party;
    if (st.next()) {
        party = std::pair{st.value(0).toString(), st.value(1).toString()};
    }
    st.reset();
    return party;
}

// Removes a generated document's lines with its header: a number the
// recovery hands out again must find no lines of the old document.
void deleteDocument(db::Connection& c, const char* header, qint64 docNo) {
    // The detail table's name is derived from the header's: "Receive" clears ReceiveDetail first
    // and then Receive.
    c.cached(QStringLiteral("DELETE FROM %1Detail WHERE DocNo = ?").arg(QLatin1String(header)))
        .bindValues(docNo)
        .exec();
    c.cached(QStringLiteral("DELETE FROM %1 WHERE DocNo = ?").arg(QLatin1String(header)))
        .bindValues(docNo)
        .exec();
}

// Takes the received unit out of stock again. The lines are read into memory and the statement is
// reset before anything changes, so the reversals do not run under an open read of the same
// document. The document is deleted last, once its lots and totals have been reversed.
void reverseReceipt(db::Connection& c, qint64 docNo, const QString& type, const QString& id) {
    struct Line {
        int Num;
        QString ItemID, LocID;
        double Qty, Factor;
        Currency ExtCost;
    };
    std::vector<Line> lines;
    db::Statement& st = c.cached(QStringLiteral(
        "SELECT Num, ItemID, LocID, Qty, Factor, ExtCost FROM ReceiveDetail WHERE DocNo = ? "
        "ORDER BY Num"));
    st.bindValues(docNo);
    while (st.next()) {
        lines.push_back({st.value(0).toInt(), st.value(1).toString(), st.value(2).toString(),
                         st.number(3), StoredFactor(st, 4), st.value(5).value<Currency>()});
    }
    st.reset();
    const StockDocumentKindInfo& receive = StockKind(StockDocumentKind::Receive);
    for (const Line& l : lines) {
        ReverseReceiptLine(c, QLatin1String(receive.lotType), receive.transferredType,
                           {l.ItemID, docNo, l.Num, l.Qty});
        ReverseStockInTotals(c, receive.lotAction, l.ItemID, l.LocID, type, id, l.Qty, l.Factor,
                             l.ExtCost);
    }
    deleteDocument(c, "Receive", docNo);
}

}  // namespace

// Lines of 30.00 and 12.50 with labour 10.00 and other 5.00 give material 42.50 and total 57.50.
// Lines that KeepsLine rejects add nothing, so unfiltered grid lines may be passed. A sum beyond
// the currency's range throws CurrencyRangeError, which the caller has to handle.
AssemblyCosts AssemblyCostsOf(const std::vector<StockDocumentLine>& lines, Currency labour,
                              Currency other) {
    const StockDocumentKindInfo& issue = StockKind(StockDocumentKind::Issue);
    AssemblyCosts costs;
    for (const StockDocumentLine& l : lines) {
        if (KeepsLine(issue, l)) {
            costs.MaterialCost += l.ExtCost;
        }
    }
    costs.TotalCost = labour + other + costs.MaterialCost;
    return costs;
}

QString DuplicateBomText() {
    return QStringLiteral("This BOM ID has already been used. Please enter another unique BOMID");
}

// Runs the same checks as the save but throws away the item and factor. Passing here promises
// nothing later: SaveAssembly checks again, as the file may have changed in between.
std::optional<StockRefusal> CheckAssemblyHeader(db::Connection& company,
                                                const AssemblyHeader& header) {
    AssembledItem item;
    double factor = 0;
    return checkHeader(company, trimmed(header), &item, &factor);
}

AssemblyResult SaveAssembly(const StockDocumentContext& ctx, const AssemblyHeader& header,
                            const std::vector<StockDocumentLine>& lines) {
    AssemblyResult r;
    db::Connection& c = *ctx.company;
    // Moves the result out, so a call must be returned at once and r not read afterwards. The
    // catch blocks below assign a fresh result before using it.
    const auto refuse = [&r](const StockRefusal& refusal) {
        SetRefusal(r, refusal);
        return std::move(r);
    };
    try {
        const AssemblyHeader h = trimmed(header);
        AssembledItem item;
        double factor = 0;
        if (auto refusal = checkHeader(c, h, &item, &factor)) {
            return refuse(*refusal);
        }
        const StockDocumentKindInfo& issueKind = StockKind(StockDocumentKind::Issue);
        // Tested before the line checks, so a grid holding only blank lines gets this plain
        // message.
        const bool anyLine = std::any_of(lines.begin(), lines.end(),
                                         [&](const auto& l) { return KeepsLine(issueKind, l); });
        if (!anyLine) {
            return refuse(StockRefusal{QStringLiteral("There is no bill of materials details yet."),
                                       StockField::Lines});
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const QString itemId = lines[i].ItemID.trimmed();
            if (itemId.compare(h.ItemID, Qt::CaseInsensitive) == 0) {
                return refuse(StockRefusal{
                    QStringLiteral("Line %1: %2 is the item being assembled; it cannot be one of "
                                   "its own materials.")
                        .arg(i + 1)
                        .arg(itemId),
                    StockField::Lines, int(i), QStringLiteral("ItemID")});
            }
        }
        const StockDocumentHeader issueHeader = internalHeader(h);
        // Costs, issue and BOM lines are all taken from these checked lines, not from the
        // caller's, so the three agree with each other.
        std::vector<StockDocumentLine> kept;
        std::vector<int> indexes;
        if (auto refusal =
                CheckStockDocumentLines(c, issueKind, issueHeader, lines, &kept, &indexes)) {
            return refuse(*refusal);
        }
        AssemblyCosts costs;
        try {
            costs = AssemblyCostsOf(kept, h.LabourCost, h.OtherCost);
        } catch (const db::CurrencyRangeError&) {
            return refuse(StockRefusal{TotalBeyondRangeText(QStringLiteral("total cost")),
                                       StockField::Lines});
        }
        // The assembled unit's lot carries the total cost; below 0 no
        // valuation can use it.
        if (costs.TotalCost < Currency()) {
            return refuse(StockRefusal{
                QStringLiteral("The total cost of the assembled unit must not be below 0."),
                StockField::Lines});
        }

        // The checks above ran outside any transaction. From here on, a refusal or exception that
        // leaves before the commit drops the counters, both documents and the BOM together.
        db::TransactionGuard guard(c);
        if (readBom(c, h.BOMID)) {
            return refuse(StockRefusal{DuplicateBomText(), StockField::BOMID});
        }
        const auto [issueNo, receiptNo] = takeNumbers(c);

        // Writes the materials' issue from the checked lines under the number just taken. Its net
        // total is then overwritten, so that statement has to follow this call.
        numbered(kIssueNumbering,
                 [&] { return WriteIssueDocument(ctx, issueHeader, kept, issueNo); });
        // The issue's net is the assembled unit's cost, its gross the materials.
        c.cached(QStringLiteral("UPDATE Issue SET NetTotal = ? WHERE DocNo = ?"))
            .bindValues(costs.TotalCost, issueNo)
            .exec();

        StockDocumentHeader receiptHeader = internalHeader(h);
        {
            db::Statement& st = c.cached(QStringLiteral("SELECT Tax1, Tax2 FROM Company LIMIT 1"));
            if (st.next()) {
                receiptHeader.Tax1 = st.value(0).toString();
                receiptHeader.Tax2 = st.value(1).toString();
            }
            st.reset();
        }
        // With labour 10.00 and other 5.00 this is 15.00, while the unit's cost below is the total
        // that already includes both. The sum cannot leave the currency's range here, as
        // AssemblyCostsOf has formed it before.
        receiptHeader.ShpCost = h.LabourCost + h.OtherCost;
        StockDocumentLine unit;
        unit.ItemID = h.ItemID;
        unit.LocID = h.LocID;
        unit.ItemDesc = item.ItemDesc;
        unit.Batch = h.Batch;
        unit.SerialNo = h.SerialNo;
        unit.ExpDate = h.ExpDate;
        unit.Notes = h.Remarks;
        // One of the chosen unit, not of the base unit: assembling a BOX of factor 12 gives
        // quantity 1 with factor 12, and the total cost is that of the whole box.
        unit.Qty = 1;
        unit.Factor = factor;
        unit.UOM = h.UOM;
        // With a quantity of 1, the unit cost and the extended cost are the same amount.
        unit.UCost = unit.Original_Cost = unit.ExtCost = costs.TotalCost;
        unit.StkType = item.StkType;
        unit.Serialized = item.Serialized;
        numbered(kReceiveNumbering, [&] {
            return WriteStockInDocument(ctx, StockDocumentKind::Receive, receiptHeader, {unit},
                                        receiptNo);
        });

        // Taken once, so a new BOM carries identical created and modified times.
        const QString nowText = db::dateTimeToSql(ctx.Stamp());
        try {
            c.cached(QStringLiteral(
                         "INSERT INTO BOM (BOMID, ItemID, ItemDesc, UOM, LocID, \"Date\", Status, "
                         "Batch, SerialNo, ExpDate, Remarks, MaterialCost, LabourCost, OtherCost, "
                         "TotalCost, IssDocNo, RecDocNo, Voided, Report, CreatedBy, ModifiedBy, "
                         "CreatedAt, ModifiedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                         "?, ?, ?, 0, 0, ?, ?, ?, ?)"))
                .bindValues(h.BOMID, h.ItemID, item.ItemDesc, h.UOM, h.LocID, QVariant(h.Date),
                            h.Status, h.Batch, h.SerialNo,
                            h.ExpDate.isValid() ? QVariant(h.ExpDate) : QVariant(), h.Remarks,
                            costs.MaterialCost, h.LabourCost, h.OtherCost, costs.TotalCost, issueNo,
                            receiptNo, ctx.UserID, ctx.UserID, nowText, nowText)
                .exec();
        } catch (const db::DbError& e) {
            // The ID was free when tested above, so a duplicate key here means it was taken since.
            // By now the issue and receipt are written; the exception leaves the transaction's
            // scope and undoes them too.
            if (e.kind() == db::ErrorKind::DuplicateKey) {
                throw EDuplicateBom();
            }
            throw;
        }
        // Runs after the BOM row is in, since these lines belong to it by a relation. The
        // statement is fetched once and bound anew for each line.
        db::Statement& detail = c.cached(QStringLiteral(
            "INSERT INTO BOMDetail (BOMID, ItemID, ItemDesc, LocID, Qty, Factor, UOM, Notes, "
            "Batch, SerialNo, ExpDate, UCost, Original_Cost, Discount, Tax, ExtCost, Voided) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"));
        for (const StockDocumentLine& l : kept) {
            detail
                .bindValues(h.BOMID, l.ItemID, l.ItemDesc, l.LocID, l.Qty, l.Factor, l.UOM, l.Notes,
                            l.Batch, l.SerialNo,
                            l.ExpDate.isValid() ? QVariant(l.ExpDate) : QVariant(), l.UCost,
                            l.Original_Cost, l.Discount, l.Tax, l.ExtCost)
                .exec();
        }
        ctx.NoticeOnCommit();
        guard.commit();
        // Set only after the commit has returned, so a commit that throws cannot be reported as a
        // save.
        r.ok = true;
        r.DocNo = issueNo;
        r.IssDocNo = issueNo;
        r.RecDocNo = receiptNo;
        r.GrossTotal = costs.MaterialCost;
        r.NetTotal = costs.TotalCost;
    } catch (const EDuplicateBom&) {
        // The guard has already gone out of scope here, so the writes are undone. The fresh result
        // keeps a partly filled one from reaching the form.
        r = AssemblyResult{};
        return refuse(StockRefusal{DuplicateBomText(), StockField::BOMID});
    } catch (const std::exception& e) {
        r = AssemblyResult{};
        AddStockFailure(r, e);
    }
    return r;
}

StockDocumentResult VoidAssembly(const StockDocumentContext& ctx, const QString& bomId) {
    StockDocumentResult r;
    db::Connection& c = *ctx.company;
    try {
        db::TransactionGuard guard(c);
        const std::optional<BomRow> bom = bomToChange(c, bomId, r);
        if (!bom) {
            return r;
        }
        // Only a live BOM turns voided: a second workstation's void is
        // refused, not run twice.
        if (c.cached(QStringLiteral("UPDATE BOM SET Voided = 1 WHERE BOMID = ? AND Voided = 0"))
                .bindValues(bomId)
                .exec() != 1) {
            r.stale = true;
            r.messages.AddOnFailure(MessageKind::Information, VoidedElsewhereText());
            return r;
        }
        // Undoes the save in reverse, the unit's receipt before the materials' issue. A document
        // no longer on file as an internal one is skipped and the void goes on. The BOM keeps both
        // numbers afterwards; the test for Voided = 0 above is what stops a later void from
        // following them again.
        if (const auto party = generated(c, "Receive", bom->RecDocNo)) {
            reverseReceipt(c, bom->RecDocNo, party->first, party->second);
        }
        // The stock has to be reversed before the document is deleted, because the reversal is
        // given only the number and party, not the lines.
        if (const auto party = generated(c, "Issue", bom->IssDocNo)) {
            ReverseStockOutDocument(ctx, StockKind(StockDocumentKind::Issue), bom->IssDocNo,
                                    party->first, party->second);
            deleteDocument(c, "Issue", bom->IssDocNo);
        }
        c.cached(QStringLiteral("UPDATE BOMDetail SET Voided = 1 WHERE BOMID = ?"))
            .bindValues(bomId)
            .exec();
        ctx.NoticeOnCommit();
        guard.commit();
        r.ok = true;
    } catch (const std::exception& e) {
        r = StockDocumentResult{};
        AddStockFailure(r, e, kReceiptRelated);
    }
    return r;
}

StockDocumentResult EraseAssembly(const StockDocumentContext& ctx, const QString& bomId) {
    StockDocumentResult r;
    db::Connection& c = *ctx.company;
    try {
        db::TransactionGuard guard(c);
        const std::optional<BomRow> bom = bomToChange(c, bomId, r);
        if (!bom) {
            return r;
        }
        // A live BOM still has its issue and receipt in stock, and erasing it would lose the
        // numbers that lead to them. It has to be voided first.
        if (!bom->Voided) {
            r.messages.AddOnFailure(MessageKind::Information, EraseLiveText());
            return r;
        }
        // BOMDetail follows its BOM by the relation's cascade.
        if (c.cached(QStringLiteral("DELETE FROM BOM WHERE BOMID = ? AND Voided = 1"))
                .bindValues(bomId)
                .exec() != 1) {
            // The BOM was read as voided in this same transaction, so any count other than 1 is
            // unexpected. Throwing undoes the delete and has the catch below report it as a
            // failure.
            throw db::DbError(db::ErrorKind::StaleRow, db::staleRowText());
        }
        ctx.NoticeOnCommit();
        guard.commit();
        r.ok = true;
    } catch (const std::exception& e) {
        r = StockDocumentResult{};
        AddStockFailure(r, e);
    }
    return r;
}

// Reads outside any transaction, so the answer can be out of date by the time the user confirms.
// VoidAssembly and EraseAssembly therefore read the BOM again themselves.
StockDocumentState ReadAssemblyState(const StockDocumentContext& ctx, const QString& bomId) {
    const std::optional<BomRow> bom = readBom(*ctx.company, bomId);
    if (!bom) {
        return StockDocumentState::Missing;
    }
    return bom->Voided ? StockDocumentState::Voided : StockDocumentState::Live;
}

}  // namespace stock
