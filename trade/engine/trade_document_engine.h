#pragma once

// Saving, voiding and erasing the eight trade documents, without a form.
//
// The form collects its header, its footer and its surviving buffer lines
// (with their lot picks in issue mode) into the structs below and calls one
// routine. The routine runs the whole unit of work in one
// db::TransactionGuard, begun (BEGIN IMMEDIATE) before the number is read,
// and never shows a box: what the user must read waits in the result's
// `messages`, shown once the transaction has ended.
//
//     TradeDocumentContext ctx = TradeDocumentContext::Current();  // or by hand in tests
//     TradeDocumentHeader h;  h.DocNo = shownNumber;  h.ID = ...;  h.Footer = footer.values();
//     std::vector<TradeDocumentLine> lines = ...;   // the buffer's lines, in order
//     TradeDocumentResult r = SaveDocument(ctx, TradeDocumentKind::Invoice, h, lines);
//     if (r.ok) { r.messages.ShowCommitted(); /* empty the buffer, show r.DocNo */ }
//     else {
//         r.messages.ShowFailed();  // nothing was written; keep header, footer, lines
//         if (r.staleLots) { /* re-read the offset page, ReapplyTradePicks(page, lines) */ }
//         // r.focus / r.line / r.column: which control the refusal is about;
//         // TradeField::Offset: open the offset page (issue mode, no lines).
//     }
//
//     VoidDocument(ctx, kind, docNo)   // live -> voided; period totals and history reversed
//     EraseDocument(ctx, kind, docNo)  // voided -> gone
//     ReadDocumentState(ctx, kind, docNo)  // Delete's re-read: which question to ask
//
// The save writes the header and lines, adds every line to the kind's
// period totals of Inventory and Contact and, with the kind's history
// preference, to the price history of PriceSchedule; by preference it
// writes a generated Issue (taking the picked lots) or Receive (making new
// lots) in the same transaction, with the trade document's prefix and
// number as its RefNo. The void reverses the period totals and the price
// history only: a generated document, the lots and the stock on hand stay
// until that document is voided in its own module.
//
// A routine that began the transaction commits or rolls it back itself; one
// that joined a caller's open transaction leaves it to the caller, who must
// roll back on a false result. Once committed, a save is a success whatever
// comes after: the result is true and the form clears its lines.

#include "trade/engine/trade_document_kind.h"
#include "trade/engine/trade_footer.h"

#include "data/pending_messages.h"
#include "data/price_history.h"
#include "platform/db/currency.h"
#include "stock/engine/stock_document_engine.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class TRegEdit;

namespace db {
class Connection;
class DataSet;
}  // namespace db

namespace trade {

// The preferences a save and a void read, per kind in TradeDocumentKind
// order: the copies held by the settings at the moment of saving.
struct TradePreferences {
    std::array<bool, 8> Issue{};     // Inv_Issue and its twins: issue mode, generated Issue
    std::array<bool, 8> Receive{};   // PO_Receive, CN_Receive, DN_Receive: generated Receive
    std::array<bool, 8> HisPrice{};  // Inv_HisPrice and its twins (never the delivery order)
    bool Rec_HisPrice = false;       // the generated receipts' own history

    // From the settings, through the kind table's preference members.
    static TradePreferences Of(const TRegEdit& settings);

    bool issues(TradeDocumentKind kind) const { return Issue[std::size_t(kind)]; }
    // A Receive only where no Issue is generated (credit and debit note
    // with both preferences on generate the Issue alone).
    bool receives(TradeDocumentKind kind) const {
        return !issues(kind) && Receive[std::size_t(kind)];
    }
    bool keepsHistory(TradeDocumentKind kind) const { return HisPrice[std::size_t(kind)]; }
    // Which sources a void's recomputation of Max and Min counts.
    PriceHistoryPreferences history() const;
};

// Where and for whom the routines work.
struct TradeDocumentContext {
    db::Connection* company = nullptr;
    QString UserID;  // the logged-on user: CreatedBy, ModifiedBy
    TradePreferences preferences;
    QDateTime now;  // CreatedAt / ModifiedAt; invalid: the clock's
    // Told when a save, void or erase has committed; none: nobody is told.
    TPostingNotice* notice = nullptr;

    // The running program's: dm's company connection, CurrentUser().UserID,
    // RegSettings(), dm's posting notice.
    static TradeDocumentContext Current();
    // The same place and user for the stock engine's steps.
    stock::StockDocumentContext stock() const;
};

// The header a form collects. Names are the columns'; texts are trimmed by
// the save.
struct TradeDocumentHeader {
    qint64 DocNo = 0;  // the number shown since New (NewDocumentCounter)
    // "C" or "V": read only for the kinds that choose the party per document
    // (credit and debit note, cbType); the others take their kind's.
    QString Type;
    QString ID;  // rxdblkContact
    QDate TranDate;
    QString RefNo, Status, Shipment, Attention, Remarks, Terms, SlsPerson;
    bool ShowDelAdd = false;
    QString DeliveryAddType, BillingAddType, BillingAddr, DeliveryAddr;
    // The kind's order column (OrderNo, YourQuoNo or YourRefNo; none on the
    // quotation) and its TakenBy or PreparedBy, both as the kind table names.
    QString OrderNo;
    QString TakenBy;
    QString Inst;
    // ceDisc, ceDiscount, chkTax1/ceTax1, chkTax2/ceTax2, ceShpCost. Gross
    // and net are recomputed from the lines saved; the delivery order reads
    // none of it for itself (its generated Issue stores the gross).
    TradeFooter::Values Footer;
};

// One buffer line (DocumentDetails), as the form hands it over.
struct TradeDocumentLine {
    QString ItemID;
    QString LocID;
    QString ItemDesc;
    QString Notes;
    QString Batch;
    QString SerialNo;
    QString UOM;
    QDate ExpDate;  // invalid: none
    double Qty = 0;
    double Factor = 1;
    db::Currency UPrice;
    db::Currency Original_Price;
    db::Currency Discount;
    db::Currency DiscountAmount;  // column Discount$
    db::Currency Tax;
    db::Currency ExtPrice;
    int StkType = 0;  // the item's stock type, for a generated receipt's lot
    bool Serialized = false;
    // The pick of a line taken from a lot (issue mode): the lot's AutoKey,
    // its Balance and New_Cost as the offset page read them, and lot units
    // per unit of the line. 0: typed, not picked.
    qint64 StockInKey = 0;
    double Balance = 0;
    db::Currency New_Cost;
    double ConvertedFactor = 1;
};

// The buffer's current line (DocumentDetails) as a save takes it, its
// pick being its StockInKey alone.
TradeDocumentLine TradeLineOf(const db::DataSet& buffer);

// The lines of the line buffer (DocumentDetails), in order, as a save
// takes them; the buffer's current row stays. A line's pick is its
// StockInKey alone: AttachPicks adds what the offset page read of the lot.
std::vector<TradeDocumentLine> TradeBufferLines(db::DataSet& buffer);

// The buffer's lines as a save takes them, after the lines that would not
// be saved (KeepsTradeLine) were dropped from the buffer; the buffer ends
// on its first line.
std::vector<TradeDocumentLine> TakeTradeBufferLines(db::DataSet& buffer);

// Gives every line made from a lot the Balance, New_Cost and
// ConvertedFactor of the pick confirmed for that lot (the lines
// ConfirmTradePicks made), so that the save can tell a lot changed since.
void AttachPicks(std::vector<TradeDocumentLine>& lines,
                 const std::vector<TradeDocumentLine>& confirmed);

// Whether a buffer line is saved at all: an item and a quantity above 0
// (or one that is no finite number, to be refused). The form drops the
// other lines from its buffer with the same rule.
bool KeepsTradeLine(const TradeDocumentLine& line);

// Which control a refusal is about, for the form to focus.
enum class TradeField {
    None,
    ContactType,  // cbType (drop its list down)
    Contact,      // rxdblkContact
    Date,
    Header,  // a header text too long; `column` names it
    Lines,   // the lines grid; `line` and `column` say where
    Offset,  // no lines in issue mode: open the offset page
};

struct TradeDocumentResult {
    bool ok = false;
    qint64 DocNo = 0;  // save: the number stored
    // Save: the generated Issue or Receive, when one was written.
    std::optional<stock::StockDocumentKind> Generated;
    qint64 GeneratedDocNo = 0;
    db::Currency GrossTotal;  // save: as stored
    db::Currency NetTotal;
    TPendingMessages messages;  // ShowCommitted() when ok, else ShowFailed()
    TradeField focus = TradeField::None;
    int line = -1;   // index into the lines passed, for TradeField::Lines
    QString column;  // "ItemID", "LocID", ... for TradeField::Lines and Header
    // Save: a picked lot was changed by another workstation since the offset
    // page read it; the form re-reads the page and puts the picks back
    // (ReapplyTradePicks) for the user to confirm again.
    bool staleLots = false;
    // Void or erase: the document was voided or erased elsewhere meanwhile;
    // the form requeries its list.
    bool stale = false;
};

// Saves a new document of `kind` from `header` and the lines KeepsTradeLine
// keeps, in order (Num 1, 2, ...). Refusals (no target, no contact, no
// lines, a line without location, factor or pick) come before the
// transaction; nothing is written when the result is false.
TradeDocumentResult SaveDocument(const TradeDocumentContext& ctx, TradeDocumentKind kind,
                                 const TradeDocumentHeader& header,
                                 const std::vector<TradeDocumentLine>& lines);

// The line routine of every kind (PostInvoiceLine and its twins): adds the
// line's base quantity (Qty / Factor) and ExtPrice to the kind's period
// columns of the Inventory row of (LocID, ItemID), ExtPrice to the kind's
// value column of the Contact row of (Type, ID), and, when the kind keeps
// a price history, moves PriceSchedule forward (PostPriceHistory with
// UPrice and the latest date of the kind's live documents, read once per
// save). A missing row fails it; every failure leaves as EPostingError with
// "There is an error updating invoice for Item ID : <item>" (the kind's
// word).
void PostTradeLine(db::Connection& connection, const TradeDocumentKindInfo& kind,
                   const QString& Type, const QString& ID, const TradeDocumentLine& line,
                   const QDate& tranDate, bool keepsHistory, const QDate& latest);

// Voids the document: turns it voided only when it still is not (one row
// or nothing changes, so two workstations void it once), takes its lines
// out of the period totals by relative updates, marks the lines and
// recomputes the price history of each contact, item and location it
// touched.
TradeDocumentResult VoidDocument(const TradeDocumentContext& ctx, TradeDocumentKind kind,
                                 qint64 docNo);

// Deletes a voided document's lines and header; a live one is refused.
TradeDocumentResult EraseDocument(const TradeDocumentContext& ctx, TradeDocumentKind kind,
                                  qint64 docNo);

// Delete's re-read of the header row, before the form asks its question:
// Missing (the deleted-elsewhere message, requery), Voided (ask the erase
// question), Live (ask the void question). Never AssemblyMade.
stock::StockDocumentState ReadDocumentState(const TradeDocumentContext& ctx, TradeDocumentKind kind,
                                            qint64 docNo);

// ---- issue mode

// How a line taken from a lot is priced: the side's item price (sales:
// UPrice, SlsDiscount, SlsTax; vendor: UCost, PurDiscount, PurTax) or, at a
// price level 1 to 4, the contact's PriceSchedule row at the lot's location
// when there is one.
struct TradePricing {
    int PriceLevel = 0;   // Tdm.PriceLevel
    QString ContactType;  // Tdm.PriceContactType
    QString ContactID;    // Tdm.PriceContactID
    bool VendorSide = false;
    // The kind's side: the purchase order's vendor prices, the credit and
    // debit note's by their party, the others' sales prices.
    static TradePricing For(const TradeDocumentKindInfo& kind, int priceLevel,
                            const QString& contactType, const QString& contactId);
};

// The money of a line made from a lot: UPrice is the price per base unit
// over the line's factor, Original_Price = UPrice x Factor, Discount$ =
// UPrice x Qty x Discount / 100, ExtPrice = UPrice x Qty x (100 - Discount)
// / 100 x (100 + Tax) / 100; each rounded to four decimals, half to even,
// from the rounded values before it.
struct TradeLinePrice {
    db::Currency UPrice, Original_Price, Discount, DiscountAmount, Tax, ExtPrice;
};
TradeLinePrice PriceLotLine(db::Currency basePrice, db::Currency discount, db::Currency tax,
                            double qty, double factor);

// Confirm of the offset page: one line per lot whose Proposed is above 0,
// in the page's order, with its pick, priced by `pricing`. An item that
// `itemShown` hides stops the confirmation at its lot: the lines made
// before it are returned with `refusal` holding the message; the lot's own
// line is not made.
struct ConfirmedTradePicks {
    std::vector<TradeDocumentLine> lines;
    QString refusal;  // empty when every lot with a proposal made its line
    // Why a stored discount below 0 or above 100 was not taken on a line
    // (priced without it), each said once, for the user to be told.
    QStringList told;
};
ConfirmedTradePicks ConfirmTradePicks(db::DataSet& page, db::Connection& company,
                                      const TradePricing& pricing,
                                      const std::function<bool(const QString& itemId)>& itemShown);

// After a save failed on a stale lot: the lines' picks back on the re-read
// offset page, each within its lot's new balance.
void ReapplyTradePicks(db::DataSet& page, const std::vector<TradeDocumentLine>& lines);

// Whether a lot the lines were made from is no longer as the offset page
// read it (another workstation took from it, wrote it down or deleted it),
// so that the page must be read again before the user confirms.
bool TradePicksChanged(db::Connection& company, const std::vector<TradeDocumentLine>& lines);

// The stock engine's line for a trade line: UCost = UPrice, Original_Cost
// = Original_Price, ExtCost = ExtPrice, the pick and the rest as they are.
stock::StockDocumentLine ToStockLine(const TradeDocumentLine& line);

}  // namespace trade
