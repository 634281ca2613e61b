/*
 * Takes stock out of existing StockIn lots for issues, transfers and adjustments, and puts it back
 * when such a document is voided. ConfirmPicks turns the rows of an offset page into lines that
 * carry the lot's key, Balance and New_Cost as read. CheckStockOutHeader and CheckStockOutLines
 * refuse bad input, then WriteStockOutDocument stores header and lines, posts the totals and
 * lowers the lots. ReverseStockOutDocument undoes a stored document from its detail rows. The
 * writing routines open no transaction here and raise on failure, so they must run inside one the
 * caller can roll back.
 */
#include "stock/engine/stock_out_documents.h"

#include "data/exceptions.h"
#include "data/lot_picks.h"
#include "data/money_range.h"
#include "data/posting.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <QHash>

#include <cmath>
#include <map>

namespace stock {

namespace {

using db::Currency;

// What tells the lot-taking kinds apart: their columns and how they take.
struct OutKind {
    StockDocumentKind kind;
    // Chooses the posting done for a line and is handed on to WritePickedLots; the void branches
    // on it too.
    LotTake take;
    const char* dateColumn;  // the header's document date
    // Both lists give the column order of the INSERT. The values are looked up by these same
    // names, so a name added here needs an entry in the hashes of WriteStockOutDocument, or it is
    // bound as null.
    QStringList headerColumns;
    QStringList lineColumns;
};

// One row per kind that this code can write and void; TakesFromLots answers from the same rows.
// The adjustment's header list has no number column, so its key comes from the database on insert,
// and the transfer's line list has no LocID because both locations stand in its header.
const std::vector<OutKind>& outKinds() {
    static const QStringList audit{QStringLiteral("CreatedBy"), QStringLiteral("ModifiedBy"),
                                   QStringLiteral("CreatedAt"), QStringLiteral("ModifiedAt")};
    static const std::vector<OutKind> kinds{
        {StockDocumentKind::Issue,
         LotTake::Issue,
         "TranDate",
         QStringList{"DocNo", "Type", "ID", "TranDate", "RefNo", "Status", "Discount", "GrossTotal",
                     "NetTotal"} +
             audit,
         {"DocNo", "Num", "LocID", "ItemID", "ItemDesc", "Notes", "Batch", "SerialNo", "ExpDate",
          "Qty", "Factor", "UOM", "UCost", "Original_Cost", "Discount", "Tax", "ExtCost", "Voided",
          "StockInKey"}},
        {StockDocumentKind::Transfer,
         LotTake::Transfer,
         "TranDate",
         QStringList{"DocNo", "TranDate", "Status", "RefNo", "LocFrom", "LocTo", "NetTotal"} +
             audit,
         {"DocNo", "Num", "ItemID", "ItemDesc", "Notes", "Batch", "SerialNo", "ExpDate", "Qty",
          "Factor", "UOM", "UCost", "Original_Cost", "ExtCost", "Voided", "StockInKey"}},
        {StockDocumentKind::Adjustment,
         LotTake::Adjustment,
         "AdjDate",
         QStringList{"Status", "Remarks", "GrossTotal", "NetTotal", "AdjDate"} + audit,
         {"AdjustID", "Num", "ItemID", "ItemDesc", "LocID", "Qty", "Factor", "UOM", "Notes",
          "Batch", "SerialNo", "ExpDate", "UCost", "Original_Cost", "Discount", "Tax", "ExtCost",
          "Voided", "StockInKey"}},
    };
    return kinds;
}

// Raises for a kind without a row. The write and the void both call it first, so such a kind fails
// before anything is changed.
const OutKind& outKind(const StockDocumentKindInfo& kind) {
    for (const OutKind& k : outKinds()) {
        if (k.kind == kind.kind) {
            return k;
        }
    }
    throw EInvException(QStringLiteral("%1 documents are not saved by this routine.")
                            .arg(QLatin1String(kind.title)));
}

// Builds an INSERT with one question mark per column: three columns give "?, ?, ?". The values
// must be bound in the same order, which valuesOf ensures when it is given the same list.
QString insertSql(const char* table, const QStringList& columns) {
    QStringList quoted;
    for (const QString& c : columns) {
        quoted << db::quoteIdentifier(c);
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(db::quoteIdentifier(QLatin1String(table)), quoted.join(QStringLiteral(", ")),
             QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

// Picks the values in the order of `columns`. Names in the hash that the list lacks are ignored,
// which lets one hash serve all the kinds; a listed name the hash lacks yields a null value.
QVariantList valuesOf(const QStringList& columns, const QHash<QString, QVariant>& values) {
    QVariantList list;
    list.reserve(columns.size());
    for (const QString& c : columns) {
        list << values.value(c);
    }
    return list;
}

// The lot as the file holds it now.
struct Lot {
    qint64 AutoKey = 0;
    QString ItemID, Type, LocID;
    // DocNo and Num name the receipt or opening-balance line the stock came from. A transfer
    // copies them to the new lot, so they lead back to that line however often the stock has
    // moved.
    qint64 DocNo = 0;
    int Num = 0;
    // 0 is what findLot is given for an origin lot, 1 for a transferred copy of a receipt lot, 2
    // for a copy of an opening-balance lot.
    int TransferType = 0;
    // Quantities are in the lot's own units. Dividing by Factor gives base units: with a Factor of
    // 0.1, a quantity of 2 is 20 base units.
    double Qty = 0, Original_Qty = 0, Balance = 0, Factor = 1;
};

// lotOf reads these columns by position, so a change of order here must be made there as well.
const QString kLotColumns = QStringLiteral(
    "SELECT AutoKey, ItemID, Type, LocID, DocNo, Num, TransferType, Qty, Original_Qty, Balance, "
    "Factor FROM StockIn ");

Lot lotOf(db::Statement& st) {
    Lot l;
    l.AutoKey = st.value(0).toLongLong();
    l.ItemID = st.value(1).toString();
    l.Type = st.value(2).toString();
    l.LocID = st.value(3).toString();
    l.DocNo = st.value(4).toLongLong();
    l.Num = st.value(5).toInt();
    l.TransferType = st.value(6).toInt();
    // A quantity or factor the file holds that is no number is refused
    // where it lies: taken for 0, a void would write over it.
    l.Qty = st.number(7);
    l.Original_Qty = st.number(8);
    l.Balance = st.number(9);
    l.Factor = StoredFactor(st, 10);
    return l;
}

// Gives nothing when the key is not on file. The row is copied out before the reset, because the
// statement comes from the connection's cache and is used again for the next lot.
std::optional<Lot> readLot(db::Connection& c, qint64 key) {
    db::Statement& st = c.cached(kLotColumns + QStringLiteral("WHERE AutoKey = ?"));
    st.bindValues(key);
    std::optional<Lot> lot;
    if (st.next()) {
        lot = lotOf(st);
    }
    st.reset();
    return lot;
}

// For the steps that cannot go on without the lot: a missing one raises, which fails the whole
// save or void.
Lot requireLot(db::Connection& c, qint64 key) {
    std::optional<Lot> lot = readLot(c, key);
    if (!lot) {
        throw EInvException(QStringLiteral("An entry in stock-in database is missing."));
    }
    return *lot;
}

// The lot at `locId` keyed (ItemID, Type, DocNo, Num, LocID, TransferType).
std::optional<Lot> findLot(db::Connection& c, const QString& itemId, const char* type, qint64 docNo,
                           int num, const QString& locId, int transferType) {
    // Should several lots share the key, the lowest AutoKey wins, so repeated calls settle on the
    // same lot.
    db::Statement& st =
        c.cached(kLotColumns + QStringLiteral("WHERE ItemID = ? AND Type = ? AND DocNo = ? "
                                              "AND Num = ? AND LocID = ? AND TransferType = ? "
                                              "ORDER BY AutoKey LIMIT 1"));
    st.bindValues(itemId, QString::fromLatin1(type), docNo, num, locId, transferType);
    std::optional<Lot> lot;
    if (st.next()) {
        lot = lotOf(st);
    }
    st.reset();
    return lot;
}

// The lot type an origin line made ("R" receipt, "O" opening balance) and
// the TransferType of its transfer-in copies, for a lot descending from it.
struct Origin {
    const char* type;
    int transferType;
};
// A transferred lot has Type "T" and so has lost the letter of its origin; its TransferType tells
// it instead. "T" with 1 gives {"R", 1}, "T" with any other value gives {"O", 2}, and a lot that
// is neither "O" nor "T" counts as a receipt.
Origin originOf(const Lot& s) {
    const bool opening =
        s.Type.compare(QLatin1String("O"), Qt::CaseInsensitive) == 0 ||
        (s.Type.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 && s.TransferType != 1);
    return opening ? Origin{"O", 2} : Origin{"R", 1};
}

bool isTransferIn(const Lot& s) {
    return s.Type.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
}

// Writes final values, not differences. The caller must compute them from a freshly read lot, or a
// change made in between is overwritten.
void updateLotQuantities(db::Connection& c, qint64 key, double originalQty, double qty,
                         double balance) {
    c.cached(QStringLiteral(
                 "UPDATE StockIn SET Original_Qty = ?, Qty = ?, Balance = ? WHERE AutoKey = ?"))
        .bindValues(originalQty, qty, balance, key)
        .exec();
}

// The quantity of the receipt or opening-balance line a lot descends
// from: what its quantities were made of, and so what a void that gives
// everything back returns them to. 0 when the line is not on file.
double originLineQty(db::Connection& c, const Lot& lot) {
    const Origin origin = originOf(lot);
    const StockDocumentKindInfo& kind = StockKind(QLatin1String(origin.type) == QLatin1String("O")
                                                      ? StockDocumentKind::OpeningBalance
                                                      : StockDocumentKind::Receive);
    // The detail table depends on the lot's origin, so its name is put into the SQL, while the
    // document and line numbers are bound.
    db::Statement& st = c.cached(QStringLiteral("SELECT Qty FROM %1 WHERE DocNo = ? AND Num = ?")
                                     .arg(db::quoteIdentifier(QLatin1String(kind.detailTable))));
    st.bindValues(lot.DocNo, lot.Num);
    const double qty = st.next() ? st.number(0) : 0.0;
    st.reset();
    return qty;
}

// Which of a lot's quantities a document changed: an issue the balance,
// an adjustment also Qty, a transfer all three.
enum class Changed { Balance, QtyAndBalance, All };

// Writes a lot's quantities after a void changed them by `delta` (lot
// units): a quantity that lands on
// its origin line's, or on the quantity above it, within what the stored
// values can tell apart lands exactly; rounding dust becomes 0.
void giveBack(db::Connection& c, const Lot& lot, double delta, Changed changed) {
    // With an issue of 4 voided on a lot of origin quantity 10, Qty 10 and Balance 6, the balance
    // becomes 6 + 4 = 10 and lands on Qty. If the sum came out a hair beside 10, the exact 10
    // would be stored, so repeated saves and voids do not pile up rounding errors.
    const double originQty = originLineQty(c, lot);
    const auto land = [originQty](double value, double ceiling) {
        // The ceiling is tried before the origin quantity, so a value close to both takes the
        // ceiling. A target of 0 is skipped, which is how a missing origin line or an absent
        // ceiling drops out.
        for (const double target : {ceiling, originQty}) {
            if (target > 0 && takesWholeBalance(target, value)) {
                return target;
            }
        }
        return takesWholeBalance(0.0, value) ? 0.0 : value;
    };
    // Works from the top down: Original_Qty has no ceiling (0), the landed original is the ceiling
    // of Qty, and the landed Qty that of Balance. Quantities that should be equal thus end up
    // exactly equal. Those the document did not change are written back as read.
    const double original =
        changed == Changed::All ? land(lot.Original_Qty + delta, 0) : lot.Original_Qty;
    const double qty = changed == Changed::Balance ? lot.Qty : land(lot.Qty + delta, original);
    updateLotQuantities(c, lot.AutoKey, original, qty, land(lot.Balance + delta, qty));
}

// Moves `m` lot units of the source lot into its destination at `locTo`:
// the origin lot when the stock goes back where it came from, else the
// origin line's transfer-in lot there, else a new one.
void moveIntoDestination(db::Connection& c, const Lot& s, double m, const QString& locTo,
                         const QDate& tranDate) {
    const Origin origin = originOf(s);
    // Stock received at A, moved to B and now sent back to A finds its first lot again here, since
    // that lot still has the origin's type and TransferType 0. Searching for the "T" lot first
    // could split the stock of one origin line over two lots at one location.
    std::optional<Lot> d = findLot(c, s.ItemID, origin.type, s.DocNo, s.Num, locTo, 0);
    if (!d) {
        d = findLot(c, s.ItemID, "T", s.DocNo, s.Num, locTo, origin.transferType);
    }
    // The new lot copies the source's Factor, so `m` needs no conversion and fills Qty,
    // Original_Qty and Balance alike. DocNo and Num are copied too, because a later transfer or
    // void finds the lot by them. Its pick columns start neutral: Proposed 0, ConvertedFactor 1,
    // the proposed unit that of the lot.
    if (!d) {
        // The source's cost at creation becomes both costs of the new lot.
        c.cached(QStringLiteral(
                     "INSERT INTO StockIn (ItemID, Type, DocNo, Num, LocID, TranDate, Batch, "
                     "SerialNo, ExpDate, Notes, Qty, Original_Qty, Balance, Factor, "
                     "ProposedFactor, ConvertedFactor, Proposed, UOM, ProposedUOM, Original_Cost, "
                     "New_Cost, ProposedCost, Action, \"All\", TransferType) SELECT ItemID, 'T', "
                     "DocNo, Num, ?, ?, Batch, SerialNo, ExpDate, Notes, ?, ?, ?, Factor, Factor, "
                     "1, 0, UOM, UOM, Original_Cost, Original_Cost, Original_Cost, 2, 0, ? FROM "
                     "StockIn WHERE AutoKey = ?"))
            .bindValues(locTo, tranDate, m, m, m, origin.transferType, s.AutoKey)
            .exec();
        return;
    }
    // An Original_Qty of practically 0 means that all the lot ever held has been moved away or
    // voided. Its old date then describes no stock, and it takes the date of this transfer; a lot
    // that still counts stock keeps its own.
    if (takesWholeBalance(0.0, d->Original_Qty)) {
        c.cached(QStringLiteral("UPDATE StockIn SET TranDate = ? WHERE AutoKey = ?"))
            .bindValues(tranDate, d->AutoKey)
            .exec();
    }
    // `m` is added as it stands, in the source's units, so source and destination must have the
    // same Factor. All three quantities rise, because for this location the moved stock counts as
    // newly come in.
    updateLotQuantities(c, d->AutoKey, d->Original_Qty + m, d->Qty + m, d->Balance + m);
}

// The lots a document takes from, one entry per lot however many lines
// take from it, in lot units.
std::vector<PickedLot> picksOf(const std::vector<StockDocumentLine>& lines) {
    // `at` maps a lot's key to its index in `picks`. An index stays good when the vector grows,
    // where a pointer would not, and the picks keep the order in which their lots first appear.
    std::vector<PickedLot> picks;
    std::map<qint64, std::size_t> at;
    for (const StockDocumentLine& l : lines) {
        // Lines in different units become comparable here: 2 boxes with a ConvertedFactor of 10
        // and 5 pieces with a factor of 1 from the same lot make one pick of 25.
        const double taken = l.Qty * l.ConvertedFactor;
        auto [it, added] = at.try_emplace(l.StockInKey, picks.size());
        if (added) {
            PickedLot p;
            p.StockInKey = l.StockInKey;
            p.Balance = l.Balance;
            p.New_Cost = l.New_Cost;
            // Proposed is summed in lot units already, so the factor must be 1 or the quantity
            // would be converted twice.
            p.ConvertedFactor = 1;
            picks.push_back(p);
        }
        picks[it->second].Proposed += taken;
    }
    return picks;
}

// Writes the lots' new balances; a lot changed since it was read fails
// the save with the stale-lot message naming it.
void writePicks(db::Connection& c, const std::vector<StockDocumentLine>& lines, LotTake take) {
    // Lines that share a lot must reach WritePickedLots as one pick. Written one by one, the
    // second would carry the balance read before the first was taken off, and would look stale.
    const std::vector<PickedLot> picks = picksOf(lines);
    try {
        WritePickedLots(c, picks, take);
    } catch (const db::DbError& e) {
        // Other database errors go on unchanged; just the stale row is turned into a message the
        // user can act on.
        if (e.kind() != db::ErrorKind::StaleRow) {
            throw;
        }
        // The error does not say here which lot it was about, so the picks are read again and the
        // first whose Balance or New_Cost differs from what the page read is named.
        for (const PickedLot& p : picks) {
            db::Statement& st = c.cached(QStringLiteral(
                "SELECT ItemID, LocID, Balance, New_Cost FROM StockIn WHERE AutoKey = ?"));
            st.bindValues(p.StockInKey);
            const bool found = st.next();
            const QString item = found ? st.value(0).toString() : QString();
            const QString loc = found ? st.value(1).toString() : QString();
            // Compared exactly, without a tolerance: both values should be the same stored number,
            // and any difference means the lot was written since.
            const bool same =
                found && st.number(2) == p.Balance && st.value(3).value<Currency>() == p.New_Cost;
            st.reset();
            if (!same) {
                QString itemId = item;
                QString locId = loc;
                if (!found) {
                    // A lot that is gone has no item or location to show, so they are taken from
                    // the first line that picked it.
                    for (const StockDocumentLine& l : lines) {
                        if (l.StockInKey == p.StockInKey) {
                            itemId = l.ItemID;
                            locId = l.LocID;
                            break;
                        }
                    }
                }
                throw EInvException(StaleLotText(itemId, locId));
            }
        }
        // Reached when the second reading finds all lots as the page had them; the message then
        // names none.
        throw EInvException(StaleLotText(QString(), QString()));
    }
}

}  // namespace

// A time set in the context wins, so all that is written under one context can carry the same
// stamp. Otherwise the clock's milliseconds are dropped: 10:15:30.482 becomes 10:15:30.
QDateTime StockDocumentContext::Stamp() const {
    if (now.isValid()) {
        return now;
    }
    const QDateTime clock = QDateTime::currentDateTime();
    return QDateTime(clock.date(),
                     QTime(clock.time().hour(), clock.time().minute(), clock.time().second()));
}

bool TakesFromLots(StockDocumentKind kind) {
    for (const OutKind& k : outKinds()) {
        if (k.kind == kind) {
            return true;
        }
    }
    return false;
}

// The item and location are added just when the item is known; an empty `itemId` gives the general
// text alone.
QString StaleLotText(const QString& itemId, const QString& locId) {
    QString text = QStringLiteral(
        "Some of the offset items' quantity may have been changed by other networked users. "
        "Please try to offset again.");
    if (!itemId.isEmpty()) {
        text += QStringLiteral("\n\nItem ID : %1, Location : %2").arg(itemId, locId);
    }
    return text;
}

StockRefusal LineRefusal(int index, const QString& text, const char* column) {
    return StockRefusal{QStringLiteral("Line %1: %2").arg(index + 1).arg(text), StockField::Lines,
                        index, QLatin1String(column)};
}

// Takes the lot's item and location as plain strings, so a caller needs no lot record of its own
// kind. A missing lot is reported as stale before the names are compared, as they would be empty.
// Case is ignored in the comparison.
std::optional<StockRefusal> LineAgainstLot(const StockDocumentLine& l, int index, bool found,
                                           const QString& lotItem, const QString& lotLoc) {
    if (!found) {
        return StockRefusal{StaleLotText(l.ItemID, l.LocID), StockField::Lines, index,
                            QStringLiteral("ItemID")};
    }
    if (lotItem.compare(l.ItemID, Qt::CaseInsensitive) != 0 ||
        lotLoc.compare(l.LocID, Qt::CaseInsensitive) != 0) {
        return LineRefusal(
            index,
            QStringLiteral("the line's item or location is not its lot's (%1 at %2).")
                .arg(lotItem, lotLoc),
            "ItemID");
    }
    return std::nullopt;
}

// Makes one line for each row that `fill` accepts. `fill` receives the line with just New_Cost set
// and supplies the quantity, unit and costs; the fields read from the row afterwards overwrite
// whatever it put there.
std::vector<StockDocumentLine> ConfirmRows(
    db::DataSet& page, const std::function<bool(const db::RowRef&, StockDocumentLine&)>& fill) {
    // Posts a row still being edited, so the quantity typed last is in the rows read below.
    if (page.state() == db::DataSetState::Edit || page.state() == db::DataSetState::Insert) {
        page.post();
    }
    const int cBalance = page.fieldIndex(QStringLiteral("Balance"));
    const int cNewCost = page.fieldIndex(QStringLiteral("New_Cost"));
    std::vector<StockDocumentLine> lines;
    page.forEachRow([&](const db::RowRef& row) {
        StockDocumentLine l;
        // The original value, not an edited one, since writePicks later compares it with the file.
        // It is set before `fill` runs because ConfirmPicks works out the unit cost from it.
        l.New_Cost = row.originalValue(cNewCost).value<Currency>();
        if (!fill(row, l)) {
            return;
        }
        // Read for the lots taken only: one the file holds no number for
        // is refused where it lies, and stops no other pick.
        l.Balance = LotNumber(page, row, cBalance, true);
        l.ItemID = row.value(QStringLiteral("ItemID")).toString();
        l.ItemDesc = row.value(QStringLiteral("ItemDesc")).toString();
        l.LocID = row.value(QStringLiteral("LocID")).toString();
        l.Notes = row.value(QStringLiteral("Notes")).toString();
        l.Batch = row.value(QStringLiteral("Batch")).toString();
        l.SerialNo = row.value(QStringLiteral("SerialNo")).toString();
        const QVariant exp = row.value(QStringLiteral("ExpDate"));
        // A null date leaves ExpDate invalid, which the save writes as null again.
        if (!exp.isNull()) {
            l.ExpDate = exp.toDate();
        }
        l.Serialized = row.value(QStringLiteral("Serialized")).toBool();
        l.StkType = row.value(QStringLiteral("StkType")).toInt();
        l.StockInKey = row.value(QStringLiteral("AutoKey")).toLongLong();
        lines.push_back(std::move(l));
    });
    return lines;
}

std::vector<StockDocumentLine> ConfirmPicks(db::DataSet& page) {
    // Found once, not per row: the page may list every open lot on file.
    const int cProposed = page.fieldIndex(QStringLiteral("Proposed"));
    const int cAll = page.fieldIndex(QStringLiteral("All"));
    const int cBalance = page.fieldIndex(QStringLiteral("Balance"));
    const int cFactor = page.fieldIndex(QStringLiteral("ProposedFactor"));
    const int cConverted = page.fieldIndex(QStringLiteral("ConvertedFactor"));
    return ConfirmRows(page, [&](const db::RowRef& row, StockDocumentLine& l) {
        // Falls back to looking the field up by name when the page gave no index for it.
        const double proposed =
            (cProposed < 0 ? row.value(QStringLiteral("Proposed")) : row.value(cProposed))
                .toDouble();
        // Written as a negation so that a quantity that is not a number is dropped along with 0
        // and negative ones.
        if (!(proposed > 0)) {
            // A lot ticked whole takes nothing only where its balance or
            // factor is no number: said where it lies, not dropped.
            if (cAll >= 0 && row.value(cAll).toBool()) {
                // Called for the refusal they raise on a bad stored number, not for their results.
                LotNumber(page, row, cBalance, true);
                LotNumber(page, row, cConverted, false);
            }
            return false;
        }
        l.Qty = proposed;
        l.Factor = LotNumber(page, row, cFactor, false);
        l.UOM = row.value(QStringLiteral("ProposedUOM")).toString();
        l.ConvertedFactor = LotNumber(page, row, cConverted, false);
        // The lot's current cost per chosen unit.
        l.UCost = l.New_Cost.times(l.ConvertedFactor);
        l.Original_Cost = row.value(QStringLiteral("Original_Cost")).value<Currency>();
        // Built from the line's unit cost: a lot cost of 3.00 and a ConvertedFactor of 10 give a
        // UCost of 30.00, and a quantity of 2 an ExtCost of 60.00.
        l.ExtCost = l.UCost.times(l.Qty);
        return true;
    });
}

// Puts earlier picks back on a freshly opened page, finding the rows by AutoKey. A lot the page no
// longer lists is passed over, so the page may end up with fewer picks than `lines`.
void ReapplyPicks(db::DataSet& page, const std::vector<StockDocumentLine>& lines) {
    for (const StockDocumentLine& l : lines) {
        if (!page.locate(QStringLiteral("AutoKey"), {l.StockInKey})) {
            continue;
        }
        // The unit first: its handler sets the factors the quantity is
        // then clamped by.
        for (const auto& [field, value] :
             {std::pair{QStringLiteral("ProposedUOM"), QVariant(l.UOM)},
              std::pair{QStringLiteral("Proposed"), QVariant(l.Qty)}}) {
            // Unit and quantity each get an edit and a post of their own, so the unit is settled
            // before the quantity is set.
            page.edit();
            page.setValue(field, value);
            // Setting a value may already have ended the edit, and then there is nothing left to
            // post.
            if (page.state() != db::DataSetState::Browse) {
                page.post();
            }
        }
    }
}

// Issues and adjustments pass at once. For a transfer the empty and equal locations are refused
// before the file is asked, and the first failing check decides which control gets the focus.
std::optional<StockRefusal> CheckStockOutHeader(db::Connection& c,
                                                const StockDocumentKindInfo& kind,
                                                const StockDocumentHeader& h) {
    if (kind.kind != StockDocumentKind::Transfer) {
        return std::nullopt;
    }
    if (h.LocFrom.isEmpty()) {
        return StockRefusal{QStringLiteral("Please select a proper location from where you want "
                                           "to initiate this transfer."),
                            StockField::LocFrom};
    }
    if (h.LocTo.isEmpty()) {
        return StockRefusal{QStringLiteral("Please select a proper location to where you want "
                                           "to initiate this transfer."),
                            StockField::LocTo};
    }
    // Ignoring case, so "Main" and "MAIN" count as one place; a transfer between them would have
    // one lot as source and destination.
    if (h.LocFrom.compare(h.LocTo, Qt::CaseInsensitive) == 0) {
        return StockRefusal{QStringLiteral("Please select a different target location ID."),
                            StockField::LocTo};
    }
    for (const auto& [loc, field] :
         {std::pair{h.LocFrom, StockField::LocFrom}, std::pair{h.LocTo, StockField::LocTo}}) {
        if (!c.scalar(QStringLiteral("SELECT 1 FROM Location WHERE LocID = ?"), {loc}).isValid()) {
            return StockRefusal{QStringLiteral("Location \"%1\" is not on file.").arg(loc), field};
        }
    }
    return std::nullopt;
}

// `kept` and `indexes` must be equally long: indexes[i] is the place of kept[i] among the lines
// the form passed, and the refusal reports that place. Checks run line by line, and the first
// refusal ends them.
std::optional<StockRefusal> CheckStockOutLines(db::Connection& c, const StockDocumentKindInfo& kind,
                                               const StockDocumentHeader& h,
                                               const std::vector<StockDocumentLine>& kept,
                                               const std::vector<int>& indexes) {
    // Lot units taken so far per lot, summed over the lines, because two lines may each fit the
    // balance and still exceed it together.
    std::map<qint64, double> takenOf;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const StockDocumentLine& l = kept[i];
        const int index = indexes[i];
        if (l.StockInKey <= 0) {
            return LineRefusal(
                index,
                QStringLiteral("%1 takes from no lot. Please pick it on the offset page.")
                    .arg(l.ItemID),
                "ItemID");
        }
        // The negated test also refuses a quantity that is not a number, which would pass a plain
        // test for 0 or less.
        if (!(l.Qty > 0)) {
            return LineRefusal(index, QStringLiteral("the quantity must be above 0."), "Qty");
        }
        const std::optional<Lot> lot = readLot(c, l.StockInKey);
        if (auto refused = LineAgainstLot(l, index, lot.has_value(), lot ? lot->ItemID : QString(),
                                          lot ? lot->LocID : QString())) {
            return refused;
        }
        // The lot may be read without a test here, as LineAgainstLot has already refused a missing
        // one.
        if (kind.kind == StockDocumentKind::Transfer &&
            lot->LocID.compare(h.LocFrom, Qt::CaseInsensitive) != 0) {
            return LineRefusal(index,
                               QStringLiteral("the lot of %1 is at location %2, not at the "
                                              "from-location %3.")
                                   .arg(l.ItemID, lot->LocID, h.LocFrom),
                               "LocID");
        }
        // The quantity posted (Qty / Factor base units) and the quantity
        // taken from the lot (Qty x ConvertedFactor lot units) must be one.
        const double expected = lot->Factor / l.Factor;
        // For a lot kept in pieces (Factor 1) and a line in boxes of ten (Factor 0.1), 10 is
        // expected: 2 boxes post 2 / 0.1 = 20 base units and take 2 x 10 = 20 lot units. The
        // tolerance is relative above 1 and a flat 1e-9 below, to let division rounding through.
        if (!(l.ConvertedFactor > 0) ||
            std::fabs(l.ConvertedFactor - expected) > 1e-9 * std::max(1.0, expected)) {
            return LineRefusal(
                index, QStringLiteral("the unit %1 does not agree with the lot's unit.").arg(l.UOM),
                "UOM");
        }
        double& taken = takenOf[l.StockInKey];
        taken += l.Qty * l.ConvertedFactor;
        // With a balance of 10, lines of 6 and 5 make 11 and the second is refused. An excess that
        // takesWholeBalance accepts as the whole balance passes, as it comes from unit conversion.
        // The limit is the balance the page read; a change on file since then is caught by
        // writePicks.
        if (taken > l.Balance && !takesWholeBalance(l.Balance, taken)) {
            return LineRefusal(
                index,
                QStringLiteral("%1 takes more than its lot holds at %2.").arg(l.ItemID, l.LocID),
                "Qty");
        }
    }
    return std::nullopt;
}

// Expects lines already trimmed and checked, and writes them in a fixed order: the header for its
// number, the lines with their postings, the lots, then a transfer's destinations. `docNo` is the
// number already taken, or 0 to use the one the database assigns.
WrittenStockDocument WriteStockOutDocument(const StockDocumentContext& ctx,
                                           const StockDocumentKindInfo& kind,
                                           const StockDocumentHeader& h,
                                           const std::vector<StockDocumentLine>& kept,
                                           qint64 docNo) {
    const OutKind& k = outKind(kind);
    db::Connection& c = *ctx.company;
    WrittenStockDocument written;
    // The totals are the plain sum of the lines' extended costs. The header stores a Discount of
    // 0, so net equals gross.
    for (const StockDocumentLine& l : kept) {
        written.GrossTotal += l.ExtCost;
    }
    written.NetTotal = written.GrossTotal;

    const QString nowText = db::dateTimeToSql(ctx.Stamp());
    // Holds the header values of all the kinds together; valuesOf picks those the kind's table
    // has. The document date goes in under the kind's own column name.
    QHash<QString, QVariant> hv{
        {QStringLiteral("DocNo"), docNo > 0 ? QVariant(docNo) : QVariant()},
        {QStringLiteral("Type"), h.Type},
        {QStringLiteral("ID"), h.ID},
        {QLatin1String(k.dateColumn), QVariant(h.TranDate)},
        {QStringLiteral("RefNo"), h.RefNo},
        {QStringLiteral("Status"), h.Status},
        {QStringLiteral("Remarks"), h.Remarks},
        {QStringLiteral("LocFrom"), h.LocFrom},
        {QStringLiteral("LocTo"), h.LocTo},
        {QStringLiteral("Discount"), QVariant::fromValue(Currency())},
        {QStringLiteral("GrossTotal"), QVariant::fromValue(written.GrossTotal)},
        {QStringLiteral("NetTotal"), QVariant::fromValue(written.NetTotal)},
        {QStringLiteral("CreatedBy"), ctx.UserID},
        {QStringLiteral("ModifiedBy"), ctx.UserID},
        {QStringLiteral("CreatedAt"), nowText},
        {QStringLiteral("ModifiedAt"), nowText}};
    c.cached(insertSql(kind.headerTable, k.headerColumns))
        .bindAll(valuesOf(k.headerColumns, hv))
        .exec();
    // Must be read straight after the header insert, before a line insert replaces the last key.
    written.DocNo = docNo > 0 ? docNo : c.lastInsertId();

    // An empty time beside a valid date gives midnight.
    const QDateTime tranDate(h.TranDate, QTime());
    db::Statement& insertLine = c.cached(insertSql(kind.detailTable, k.lineColumns));
    const QString key = QLatin1String(kind.keyColumn);
    int num = 0;
    for (const StockDocumentLine& l : kept) {
        ++num;
        const QHash<QString, QVariant> lv{
            {key, written.DocNo},
            {QStringLiteral("Num"), num},
            {QStringLiteral("LocID"), l.LocID},
            {QStringLiteral("ItemID"), l.ItemID},
            {QStringLiteral("ItemDesc"), l.ItemDesc},
            {QStringLiteral("Notes"), l.Notes},
            {QStringLiteral("Batch"), l.Batch},
            {QStringLiteral("SerialNo"), l.SerialNo},
            {QStringLiteral("ExpDate"), l.ExpDate.isValid() ? QVariant(l.ExpDate) : QVariant()},
            {QStringLiteral("Qty"), l.Qty},
            {QStringLiteral("Factor"), l.Factor},
            {QStringLiteral("UOM"), l.UOM},
            {QStringLiteral("UCost"), QVariant::fromValue(l.UCost)},
            {QStringLiteral("Original_Cost"), QVariant::fromValue(l.Original_Cost)},
            {QStringLiteral("Discount"), QVariant::fromValue(l.Discount)},
            {QStringLiteral("Tax"), QVariant::fromValue(l.Tax)},
            {QStringLiteral("ExtCost"), QVariant::fromValue(l.ExtCost)},
            {QStringLiteral("Voided"), false},
            {QStringLiteral("StockInKey"), l.StockInKey}};
        insertLine.bindAll(valuesOf(k.lineColumns, lv)).exec();
        switch (k.take) {
            case LotTake::Issue:
                // The flag at the end says whether the expiry date counts, since an invalid date
                // makes an invalid date and time.
                PostIssueLine(c, l.ItemID, l.LocID, l.UOM, l.Batch, l.SerialNo, h.Type, h.ID, l.Qty,
                              l.Factor, l.UCost, l.ExtCost, written.DocNo, num, tranDate,
                              QDateTime(l.ExpDate, QTime()), l.ExpDate.isValid());
                break;
            case LotTake::Transfer:
                // Both locations come from the header, so the item's totals move between the same
                // two places for all lines.
                PostTransferLine(c, l.ItemID, h.LocFrom, h.LocTo, l.ExtCost, l.Factor, l.Qty);
                break;
            case LotTake::Adjustment:
            case LotTake::WriteOff:
                PostAdjustmentLine(c, l.ItemID, l.LocID, l.Qty, l.Factor, l.ExtCost);
                break;
        }
    }
    // Comes after the loop because lots are written once per lot, not per line. If one has changed
    // since the page read it, this raises, and the rows and postings made above have to be rolled
    // back by the caller.
    writePicks(c, kept, k.take);
    // Runs after the sources are lowered, with the merged picks, so a lot taken by several lines
    // makes a single move with the summed quantity.
    if (k.take == LotTake::Transfer) {
        for (const PickedLot& p : picksOf(kept)) {
            moveIntoDestination(c, requireLot(c, p.StockInKey), p.Proposed, h.LocTo, h.TranDate);
        }
    }
    return written;
}

// Writes an issue as a step of the caller's own work, with a number already taken. It trims the
// texts and drops the lines KeepsLine rejects, but does not run the checks of CheckStockOutLines.
WrittenStockDocument WriteIssueDocument(const StockDocumentContext& ctx,
                                        const StockDocumentHeader& header,
                                        const std::vector<StockDocumentLine>& lines, qint64 docNo) {
    const StockDocumentKindInfo& kind = StockKind(StockDocumentKind::Issue);
    std::vector<StockDocumentLine> kept;
    // Lines are copied so that the trimming leaves the caller's untouched. It comes before
    // KeepsLine, so an item of nothing but spaces arrives there as an empty one.
    for (StockDocumentLine l : lines) {
        for (QString* s :
             {&l.ItemID, &l.LocID, &l.ItemDesc, &l.Notes, &l.Batch, &l.SerialNo, &l.UOM}) {
            *s = s->trimmed();
        }
        if (KeepsLine(kind, l)) {
            kept.push_back(std::move(l));
        }
    }
    StockDocumentHeader h = header;
    h.RefNo = h.RefNo.trimmed();
    h.Status = h.Status.trimmed();
    return WriteStockOutDocument(ctx, kind, h, kept, docNo);
}

// Undoes the lines not yet voided, one at a time: stock back into the lots, running totals back,
// then the line marked. The header row is not written here. Its Type and ID are passed in because
// an issue also posted to the contact's totals.
void ReverseStockOutDocument(const StockDocumentContext& ctx, const StockDocumentKindInfo& kind,
                             qint64 docNo, const QString& headerType, const QString& headerID) {
    const OutKind& k = outKind(kind);
    db::Connection& c = *ctx.company;
    const QString key = db::quoteIdentifier(QLatin1String(kind.keyColumn));
    const QString detail = db::quoteIdentifier(QLatin1String(kind.detailTable));
    QString locFrom, locTo;
    if (k.take == LotTake::Transfer) {
        db::Statement& st =
            c.cached(QStringLiteral("SELECT LocFrom, LocTo FROM Transfer WHERE DocNo = ?"));
        st.bindValues(docNo);
        if (st.next()) {
            locFrom = st.value(0).toString();
            locTo = st.value(1).toString();
        }
        st.reset();
    }
    struct Line {
        int Num;
        QString ItemID, LocID;
        double Qty, Factor;
        Currency ExtCost;
        qint64 StockInKey;
    };
    // The lines are read in full before the first change, so no query is open on the detail table
    // while its rows are updated.
    std::vector<Line> voided;
    {
        // A transfer's lines have no location column; the empty literal keeps the positions of the
        // columns after it the same for all kinds.
        const QString loc =
            k.take == LotTake::Transfer ? QStringLiteral("''") : QStringLiteral("LocID");
        db::Statement& st = c.cached(QStringLiteral("SELECT Num, ItemID, %1, Qty, Factor, ExtCost, "
                                                    "StockInKey FROM %2 WHERE %3 = ? AND Voided = "
                                                    "0 ORDER BY Num")
                                         .arg(loc, detail, key));
        st.bindValues(docNo);
        while (st.next()) {
            voided.push_back({st.value(0).toInt(), st.value(1).toString(), st.value(2).toString(),
                              st.number(3), StoredFactor(st, 4), st.value(5).value<Currency>(),
                              st.value(6).toLongLong()});
        }
        st.reset();
    }
    db::Statement& voidLine = c.cached(
        QStringLiteral("UPDATE %1 SET Voided = 1 WHERE %2 = ? AND Num = ?").arg(detail, key));
    // Lots are read anew inside the loop. giveBack writes final quantities, so a second line on
    // the same lot must start from what the first one left.
    for (const Line& l : voided) {
        if (k.take == LotTake::Issue) {
            const double q = BaseQuantity(l.Qty, l.Factor);
            // Done before the lot and totals are touched. If no row goes, the issue's entry is no
            // longer there to take back, and the void fails.
            if (c.cached(QStringLiteral("DELETE FROM StockOut WHERE ItemID = ? AND Type = 'I' AND "
                                        "DocNo = ? AND Num = ?"))
                    .bindValues(l.ItemID, docNo, l.Num)
                    .exec() == 0) {
                throw EInvException(
                    QStringLiteral("An entry in stock-out database is missing. "
                                   "Somebody might have already deleted it."));
            }
            const Lot lot = requireLot(c, l.StockInKey);
            // The detail row does not store the ConvertedFactor, so the lot quantity is worked out
            // from the two factors: 2 boxes of Factor 0.1 return 20 units to a lot of Factor 1.
            giveBack(c, lot, LotUnits(l.Qty, l.Factor, lot.Factor), Changed::Balance);
            // The issue's totals, taken back.
            if (UpdateRunningTotals(
                    c.cached(QStringLiteral(
                                 "UPDATE Inventory SET PtdIssQ = StoredNumber(PtdIssQ, 'PtdIssQ') "
                                 "- ?, PtdIssV = RoundMoney(StoredMoney(PtdIssV) - ?), OnHand = "
                                 "StoredNumber(OnHand, 'OnHand') + ? WHERE LocID = ? AND ItemID = "
                                 "?"))
                        .bindValues(q, l.ExtCost, q, l.LocID, l.ItemID),
                    QStringLiteral("PtdIssV"),
                    [&](const QString& column) {
                        return InventoryTotalName(column, l.ItemID, l.LocID);
                    }) != 1 ||
                UpdateRunningTotals(
                    c.cached(QStringLiteral("UPDATE Item SET BalQty = StoredNumber(BalQty, "
                                            "'BalQty') + ? WHERE ItemID = ?"))
                        .bindValues(q, l.ItemID),
                    QString(),
                    [&](const QString& column) { return ItemTotalName(column, l.ItemID); }) != 1) {
                // Raised unless exactly one Inventory row and one Item row were updated, as stock
                // would otherwise return to the lot but not to the totals.
                throw EInvException(
                    QStringLiteral("There is no inventory record for Item ID : %1 at Location : "
                                   "%2.")
                        .arg(l.ItemID, l.LocID));
            }
            // An issue without a contact has no contact totals to take back. The number of rows is
            // not checked here, so a contact no longer on file does not stop the void.
            if (!headerID.trimmed().isEmpty()) {
                UpdateRunningTotals(
                    c
                        .cached(QStringLiteral(
                            "UPDATE Contact SET PtdIssV = RoundMoney(StoredMoney(PtdIssV) - ?) "
                            "WHERE Type = ? AND ID = ?"))
                        .bindValues(l.ExtCost, headerType, headerID),
                    QStringLiteral("PtdIssV"), [&](const QString& column) {
                        return ContactTotalName(column, headerType, headerID);
                    });
            }
        } else if (k.take == LotTake::Adjustment) {
            const Lot lot = requireLot(c, l.StockInKey);
            giveBack(c, lot, LotUnits(l.Qty, l.Factor, lot.Factor), Changed::QtyAndBalance);
            // The same posting as the save's, with quantity and cost negated. Factor keeps its
            // sign, or the base quantity would turn positive again.
            PostAdjustmentLine(c, l.ItemID, l.LocID, -l.Qty, l.Factor, -l.ExtCost);
        } else {
            const Lot s = requireLot(c, l.StockInKey);
            const Origin origin = originOf(s);
            std::optional<Lot> d;
            // Mirrors the search in moveIntoDestination. Stock can have gone back into its origin
            // lot just when the source was itself a transferred lot; otherwise the destination is
            // the "T" lot.
            if (isTransferIn(s)) {
                d = findLot(c, l.ItemID, origin.type, s.DocNo, s.Num, locTo, 0);
            }
            if (!d) {
                d = findLot(c, l.ItemID, "T", s.DocNo, s.Num, locTo, origin.transferType);
            }
            if (!d) {
                throw EInvException(QStringLiteral("An entry in stock-in database is missing."));
            }
            // Compared in the destination's units, as a whole balance is.
            const double back = LotUnits(l.Qty, l.Factor, d->Factor);
            // The destination must still hold what was moved there. If 20 came in and 5 have since
            // been issued, 15 are left, 20 exceeds that, and the void is refused.
            if (back > d->Balance && !takesWholeBalance(d->Balance, back)) {
                throw EInvException(QStringLiteral(
                    "There is insufficient quantity at this location to be voided. Some records "
                    "related to this transfer exist in other tables. Please delete those related "
                    "records first before deleting this transfer record."));
            }
            // Taken off all three quantities, since the move raised all three.
            giveBack(c, *d, -back, Changed::All);
            // Read again after the destination was written, so the source's new quantities are
            // worked out from what the file holds at this point.
            const Lot again = requireLot(c, l.StockInKey);
            giveBack(c, again, LotUnits(l.Qty, l.Factor, again.Factor), Changed::All);
            PostTransferLine(c, l.ItemID, locFrom, locTo, -l.ExtCost, l.Factor, -l.Qty);
        }
        // Marked last, once the line's own reversal has gone through; the query above leaves
        // marked lines out, so they are not reversed a second time.
        voidLine.bindValues(docNo, l.Num).exec();
    }
}

}  // namespace stock
