#pragma once

// Bill-of-materials assembly: material taken from picked lots becomes one
// unit of an assembled item. One save writes, in one transaction, an
// internal issue of the materials (the issue step of the lot-taking
// documents), an internal receipt of the assembled unit at materials plus
// labour plus other costs (the receipt step of the frame), and the BOM row
// with its lines naming both documents by number.
//
//     std::vector<StockDocumentLine> lines = ConfirmPicks(queStockIn);  // TLotPicks::assemblySql
//     AssemblyHeader h;  h.BOMID = ...;  h.ItemID = ...;  ...
//     AssemblyResult r = SaveAssembly(ctx, h, lines);
//     VoidAssembly(ctx, bomId);   // receipt and issue reversed and removed, BOM flagged
//     EraseAssembly(ctx, bomId);  // a voided BOM and its lines deleted
//
// The results behave as the frame's (stock_document_engine.h): nothing is
// shown here, a refusal names the control it is about, a failed save
// leaves the file as it was.

#include "stock/engine/stock_document_engine.h"

namespace stock {

// The header a BOM form collects. Names are the BOM table's columns.
struct AssemblyHeader {
    QString BOMID;
    QString ItemID;  // the assembled item: a BOMContainer item
    QString UOM;     // the assembled unit's unit, convertible from the item's base unit
    QString LocID;   // where the assembled unit is put
    QDate Date;
    QString Status;
    QString Batch;
    QString SerialNo;
    QDate ExpDate;  // invalid: none
    QString Remarks;
    db::Currency LabourCost;
    db::Currency OtherCost;
};

struct AssemblyCosts {
    db::Currency MaterialCost;  // the lines' ExtCost summed
    db::Currency TotalCost;     // labour + other + material
};
// The material and total cost of the material lines (those KeepsLine keeps).
AssemblyCosts AssemblyCostsOf(const std::vector<StockDocumentLine>& lines, db::Currency labour,
                              db::Currency other);

struct AssemblyResult : StockDocumentResult {
    // Save: the generated issue's and receipt's numbers. DocNo is the
    // issue's too; GrossTotal and NetTotal are material and total cost.
    qint64 IssDocNo = 0;
    qint64 RecDocNo = 0;
};

// The header's checks of SaveAssembly, in the form's order (BOM ID,
// location, item, unit, then the other fields' widths), against the file:
// the form runs them before it looks at its lines, so that an empty header
// is refused for its first field, not for the lines it has not yet got.
std::optional<StockRefusal> CheckAssemblyHeader(db::Connection& company,
                                                const AssemblyHeader& header);

// Checks, in the form's order (BOM ID, location, item, unit, the lines),
// then numbers and writes. Lines without an item are dropped; the
// rest are the issue step's lines, picked on the offset page that leaves
// the assembled item out.
AssemblyResult SaveAssembly(const StockDocumentContext& ctx, const AssemblyHeader& header,
                            const std::vector<StockDocumentLine>& lines);

// Reverses and deletes the generated receipt (the assembled unit must be
// untouched) and issue (the materials go back to their lots), then flags
// the BOM and its lines voided. Of two workstations voiding one BOM, the
// second is refused.
StockDocumentResult VoidAssembly(const StockDocumentContext& ctx, const QString& bomId);

// Deletes a voided BOM; its lines go with it.
StockDocumentResult EraseAssembly(const StockDocumentContext& ctx, const QString& bomId);

// Delete's re-read before the question (never AssemblyMade).
StockDocumentState ReadAssemblyState(const StockDocumentContext& ctx, const QString& bomId);

// "This BOM ID has already been used. Please enter another unique BOMID"
QString DuplicateBomText();

}  // namespace stock
