#pragma once

// Saving, voiding and erasing the stock documents, without a form.
//
// A form collects its header and its surviving buffer lines into the
// structs below and calls one routine; the routine runs the whole unit of
// work in one db::TransactionGuard (joining the caller's transaction when
// one is open, as the trade saves do) and never shows a box: what the user
// must read waits in the result's `messages`, to be shown once the
// transaction has ended.
//
//     StockDocumentContext ctx = StockDocumentContext::Current();  // or filled by hand in tests
//     StockDocumentHeader h;  h.DocNo = shownNumber;  h.Type = "V";  h.ID = ...;
//     std::vector<StockDocumentLine> lines = ...;                  // from the buffer, in order
//     StockDocumentResult r = SaveStockDocument(ctx, StockDocumentKind::Receive, h, lines);
//     if (r.ok) r.messages.ShowCommitted(); else r.messages.ShowFailed();
//     // r.ok: the document is on file as r.DocNo with r.GrossTotal / r.NetTotal.
//     // !r.ok: nothing was written (the file is as before); the caller keeps
//     //   its header, footer and buffer lines; r.focus / r.line tell which
//     //   control the refusal is about.
//
//     VoidStockDocument(ctx, kind, docNo)   // live -> voided, postings reversed
//     EraseStockDocument(ctx, kind, docNo)  // voided -> gone
//     ReadStockDocumentState(ctx, kind, docNo)  // Delete's re-read: which question to ask
//
// A routine that began the transaction commits or rolls it back itself.
// One that joined the caller's transaction leaves it open: on a false
// result the caller must roll back (some statements may have run).
//
// Built for receive, opening balance, issue, transfer, adjustment (the
// last three in stock_out_documents.h) and write-off (write_off.h); the
// assembly, keyed by a typed BOMID and composed of a receipt and an issue,
// has routines of its own (assembly.h) and its row in the table of kinds
// for its tables and texts.
// What the forms get here and what they keep: the engine validates header
// and lines, numbers, writes, posts and reverses; the forms keep the line
// buffer, the footer edits, the record modes, the Delete questions and the
// rights (TRightGuard on VoidTransaction / EraseTransaction), and after a
// successful save empty the buffer themselves.

#include "data/pending_messages.h"
#include "data/price_history.h"
#include "platform/db/currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

class TPostingNotice;
namespace db {
class Connection;
}

namespace stock {

enum class StockDocumentKind {
    Receive,
    Issue,
    Transfer,
    Adjustment,
    OpeningBalance,
    WriteOff,
    Assembly,
};

// What tells one kind of stock document from another: data, not switches.
struct StockDocumentKindInfo {
    StockDocumentKind kind;
    int module;                 // module number of its form (6, 29, ...)
    int printModule;            // its print view (68, 72, ...)
    const char* title;          // header caption: "Receive", "Opening Balance"
    const char* right;          // module right: "Receive", "OpeningBalance"
    const char* headerTable;    // "Receive"
    const char* detailTable;    // "ReceiveDetail"
    const char* keyColumn;      // "DocNo", "AdjustID", ...
    const char* counterColumn;  // Company counter ("RecDocNo"), nullptr for an autonumber key
    const char* numberNoun;     // "Receive" in "Receive no 7 has just been taken. ..."
    const char* layoutKey;    // list-grid layout: "Software\Valdermok\Tallivex\Transaction\Receive"
    const char* noLinesText;  // "There is no detail items yet."
    const char* relatedRecordsText;  // void failing on related records
    const char* assemblyRefusal;     // Delete of a header of Type "I"; nullptr when never refused
    const char* voidQuestion;        // "Are you sure that you want to void this document?"
    const char* eraseQuestion;       // "This document has already been voided. Do you want to ..."
    int statusPickList;              // pick-list group of cbStatus (14, 27, ...)
    // Lot kinds that create lots from typed lines (receive, opening balance).
    const char* lotType;   // "R", "O"; nullptr for kinds that take from lots
    int lotAction;         // lot::kReceipt, lot::kOpening
    int transferredType;   // TransferType of the transferred-in copies of its lots
    bool contactRequired;  // the header must name a vendor or customer
    bool receiptTotals;    // PostReceiptTotals and the price history per line
    bool headerPricing;    // discount, taxes and shipping on the header (receive)
    bool negativeLines;    // line cleanup keeps lines below 0 (adjustment)
};

// The kind's row of the table; every kind has one.
const StockDocumentKindInfo& StockKind(StockDocumentKind kind);
// The kind whose form is `module`, or nullptr.
const StockDocumentKindInfo* StockKindOfModule(int module);

// The header a form collects. Names are the columns'.
struct StockDocumentHeader {
    // Counter kinds: the number shown since New (NewDocumentCounter); the
    // save stores the number it took in the result. Ignored for autonumbers.
    qint64 DocNo = 0;
    QString Type;  // "V" vendor, "C" customer; an assembly's internal receipt "I"
    QString ID;    // the contact; may be empty where the kind allows it (stored '')
    QDate TranDate;
    QString RefNo;
    QString Status;
    // Receive's footer (ignored by the other kinds).
    db::Currency Discount;        // percent (ceDisc)
    db::Currency DiscountAmount;  // column Discount$ (ceDiscount), zero or negative
    bool ApplyTax1 = false;
    bool ApplyTax2 = false;
    QString Tax1;  // tax names from the Company row
    QString Tax2;
    db::Currency Tax1Pct;  // column Tax1%: the rate when ApplyTax1, else 0
    db::Currency Tax2Pct;  // column Tax2%
    db::Currency ShpCost;
    // Transfer: the two locations. Adjustment: its remarks.
    QString LocFrom;
    QString LocTo;
    QString Remarks;
};

// One buffer line (DocumentDetails), as the form hands it over.
struct StockDocumentLine {
    QString ItemID;
    QString LocID;
    QString ItemDesc;
    QString Notes;
    QString Batch;
    QString SerialNo;
    QString UOM;
    QDate ExpDate;  // invalid: none given
    double Qty = 0;
    double Factor = 1;
    db::Currency UCost;          // buffer UPrice
    db::Currency Original_Cost;  // buffer Original_Price
    db::Currency Discount;
    db::Currency DiscountAmount;  // column Discount$
    db::Currency Tax;
    db::Currency ExtCost;  // buffer ExtPrice
    int StkType = 0;       // the item's stock type, for the lot
    bool Serialized = false;
    // The pick of a line that takes from a lot (issue, transfer,
    // adjustment): the lot's AutoKey, its Balance and New_Cost as the
    // offset page read them, and lot units per unit of the line.
    qint64 StockInKey = 0;
    double Balance = 0;
    db::Currency New_Cost;
    double ConvertedFactor = 1;
};

// Line cleanup: whether a buffer line is saved at all (an item, and a
// quantity above 0, or not 0 for the kinds that keep negative lines; a
// quantity that is no finite number stays, to be refused). The form drops
// the other lines from its buffer with the same rule.
bool KeepsLine(const StockDocumentKindInfo& kind, const StockDocumentLine& line);

// Where and for whom the routines work.
struct StockDocumentContext {
    db::Connection* company = nullptr;
    QString UserID;  // the logged-on user: CreatedBy, ModifiedBy
    PriceHistoryPreferences preferences;
    QDateTime now;  // CreatedAt / ModifiedAt; invalid: the clock's
    // Told when a save, void or erase has committed; none: nobody is told.
    TPostingNotice* notice = nullptr;

    // CreatedAt / ModifiedAt of what is written now: `now`, else the
    // clock's to the second.
    QDateTime Stamp() const;
    // Has the notice sent when the transaction open on `company` commits
    // (called inside it, before the commit).
    void NoticeOnCommit() const;

    // The running program's: dm's company connection, CurrentUser().UserID,
    // the RegSettings() copies of the preferences, dm's posting notice.
    static StockDocumentContext Current();
};

// Which control a refusal is about, for the form to focus.
enum class StockField {
    None,
    ContactType,  // cbType
    Contact,      // rxdblkContact
    Date,
    RefNo,
    Status,
    Lines,  // the lines grid; `line` and `column` say where
    Tax1,
    Tax2,
    Discount,  // ceDiscount, the footer's discount amount
    LocFrom,   // a transfer's from-location
    LocTo,
    // The assembly's header.
    BOMID,     // edBOMID
    Location,  // rxdblkLoc
    Item,      // rxdblkItem
    Unit,      // rxdblkUOM
    Batch,     // cbBatch
    SerialNo,  // edSerial
};

// A refusal of bad input: the message and the control it is about.
struct StockRefusal {
    StockRefusal(QString text, StockField focus, int line = -1, QString column = QString())
        : text(std::move(text)), focus(focus), line(line), column(std::move(column)) {}
    QString text;
    StockField focus;
    int line;  // index into the lines passed, for StockField::Lines
    QString column;
};

// The checks of one kept line before a save's transaction, in the form's
// order: text widths of the kind's detail table, an item on file, a
// location chosen and on file, a unit on file, a factor above 0, then
// CheckLineFigures (a lot-making kind's lines make lots). `index`
// is the line's position among those the form passed. For the saves that
// write their lines through these kinds' tables or tables of the same
// widths (the trade documents).
std::optional<StockRefusal> CheckDocumentLine(db::Connection& company,
                                              const StockDocumentKindInfo& kind,
                                              const StockDocumentLine& line, int index);

// The figures of a line that the file cannot hold or no valuation can use:
// a quantity or factor that is no finite number (or a factor whose reverse
// is not), a base quantity beyond the range of a floating-point number, a
// unit cost below 0 on a line that makes a lot (`makesLot`), and line
// amounts (extended, discount, per base unit) beyond the range of money.
// Part of CheckDocumentLine; the trade saves call it for what their lines
// make.
std::optional<StockRefusal> CheckLineFigures(const StockDocumentLine& line, int index,
                                             bool makesLot);

struct StockDocumentResult {
    bool ok = false;
    qint64 DocNo = 0;         // save: the number stored
    db::Currency GrossTotal;  // save: as stored
    db::Currency NetTotal;
    TPendingMessages messages;  // ShowCommitted() when ok, else ShowFailed()
    StockField focus = StockField::None;
    int line = -1;   // index into the lines passed, for StockField::Lines
    QString column;  // "ItemID", "LocID", ... for StockField::Lines
    // Void or erase: the document was already voided or erased elsewhere,
    // or is no longer on file: the form requeries its list.
    bool stale = false;
};

// Saves a new document of `kind` from `header` and the lines that
// KeepsLine keeps, in order (Num 1, 2, ...). Nothing is written when the
// result is false.
StockDocumentResult SaveStockDocument(const StockDocumentContext& ctx, StockDocumentKind kind,
                                      const StockDocumentHeader& header,
                                      const std::vector<StockDocumentLine>& lines);

// The writing step of a save, for the saves that write a receipt or an
// opening balance as part of their own unit of work (an assembly, the
// trade documents' generated receipts): inside the caller's transaction,
// with a number already taken (0 for an autonumber kind), writes the
// header, the lines that KeepsLine keeps (texts trimmed, unchecked) and
// their postings. Raises on any failure; returns the number and totals.
struct WrittenStockDocument {
    qint64 DocNo = 0;
    db::Currency GrossTotal;
    db::Currency NetTotal;
};
WrittenStockDocument WriteStockInDocument(const StockDocumentContext& ctx, StockDocumentKind kind,
                                          const StockDocumentHeader& header,
                                          const std::vector<StockDocumentLine>& lines,
                                          qint64 docNo);

// An assembly's receipt: the internal party's period totals, without
// price history (the internal party has no price schedule).
void PostAssemblyReceiptTotals(db::Connection& company, const QString& ItemID, const QString& LocID,
                               double Qty, double Factor, db::Currency Value);

// The contact type and ID of assemblies' generated documents.
inline const char* const kInternalType = "I";
inline const char* const kInternalID = "Internal";

// The checks of a save's lines that need no form: the lines KeepsLine
// keeps (trimmed, into `kept`, with their places among `lines` in
// `indexes`) against the file, then the kind's own checks against the
// lots picked, then the header's totals within the range of money. The
// first refusal, or none.
std::optional<StockRefusal> CheckStockDocumentLines(db::Connection& company,
                                                    const StockDocumentKindInfo& kind,
                                                    const StockDocumentHeader& header,
                                                    const std::vector<StockDocumentLine>& lines,
                                                    std::vector<StockDocumentLine>* kept,
                                                    std::vector<int>* indexes);

// A refusal into `r`: its text as an information box, and where it is.
void SetRefusal(StockDocumentResult& r, const StockRefusal& refusal);

// A failed save or void's texts into `r`: a posting routine's own message
// first, a database error's text (or `relatedText` for related records),
// else the exception's.
void AddStockFailure(StockDocumentResult& r, const std::exception& e,
                     const QString& relatedText = QString());

// Voids the document: marks it voided (only when it still is not, so two
// workstations void it once), reverses its postings, marks its lines.
StockDocumentResult VoidStockDocument(const StockDocumentContext& ctx, StockDocumentKind kind,
                                      qint64 docNo);

// Deletes a voided document's lines and header; a live one is refused.
StockDocumentResult EraseStockDocument(const StockDocumentContext& ctx, StockDocumentKind kind,
                                       qint64 docNo);

// Delete's re-read of the header row, before the form asks its question.
enum class StockDocumentState {
    Missing,       // erased by another workstation: the stale-row message, requery
    AssemblyMade,  // header Type "I" of a kind that refuses it: kind.assemblyRefusal
    Voided,        // ask kind.eraseQuestion
    Live,          // ask kind.voidQuestion
};
StockDocumentState ReadStockDocumentState(const StockDocumentContext& ctx, StockDocumentKind kind,
                                          qint64 docNo);

// "This document has already been voided by another user. ..."
QString VoidedElsewhereText();

// "Only a voided document can be deleted. ..."
QString EraseLiveText();

// "Some records have already been permanently deleted by some network
// users since you opened this database. Your display will now be updated."
QString DeletedElsewhereText();

}  // namespace stock
