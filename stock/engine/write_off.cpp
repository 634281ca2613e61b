/*
 * Turns lowered unit costs picked on a page into a saved write-off, and undoes it when the
 * document is voided. Work runs from ConfirmWriteOffPicks, which makes the lines, through
 * CheckWriteOffLines, which refuses the first bad one, to WriteWriteOffDocument, which inserts
 * header and lines and hands the cost changes to WritePickedLots. ReverseWriteOffDocument later
 * reads the saved rows back. What ties the steps together is StockInKey with Original_Cost: a
 * saved row must hold the cost its lot had just before it, or a void restores a wrong figure.
 */
#include "stock/engine/write_off.h"

#include "stock/engine/stock_out_documents.h"

#include "data/exceptions.h"
#include "data/lot_picks.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <set>

namespace stock {

namespace {

using db::Currency;

const QString kLotMissing = QStringLiteral("An entry in stock-in database is missing.");

struct WriteOffLot {
    QString ItemID, LocID;
    double Balance = 0;
    Currency New_Cost;
};

// Gives nullopt when no row has the key. The values are copied out before the reset, because the
// statement is cached on the connection and the next call binds it again.
std::optional<WriteOffLot> readLot(db::Connection& c, qint64 key) {
    db::Statement& st = c.cached(
        QStringLiteral("SELECT ItemID, LocID, Balance, New_Cost FROM StockIn WHERE AutoKey = ?"));
    st.bindValues(key);
    std::optional<WriteOffLot> lot;
    if (st.next()) {
        lot = WriteOffLot{st.value(0).toString(), st.value(1).toString(), st.number(2),
                          st.value(3).value<Currency>()};
    }
    st.reset();
    return lot;
}

}  // namespace

// For a lot entered at 10.00, now at 8.00 and proposed at 6.00, the line gets UCost 6.00,
// Original_Cost 8.00 and ExtCost 10.00. The line's Original_Cost is thus not the page's field of
// that name.
std::vector<StockDocumentLine> ConfirmWriteOffPicks(db::DataSet& page) {
    const int cBalance = page.fieldIndex(QStringLiteral("Balance"));
    const int cFactor = page.fieldIndex(QStringLiteral("Factor"));
    return ConfirmRows(page, [&](const db::RowRef& row, StockDocumentLine& l) {
        const Currency proposed = row.value(QStringLiteral("ProposedCost")).value<Currency>();
        const Currency current = row.value(QStringLiteral("New_Cost")).value<Currency>();
        // Only equality is tested here. A raised or negative cost still becomes a line and is left
        // for CheckWriteOffLines to refuse.
        if (proposed == current) {
            return false;
        }
        // The whole balance is written down, counted as the file holds it.
        l.Qty = LotNumber(page, row, cBalance, false);
        l.Factor = LotNumber(page, row, cFactor, false);
        l.UOM = row.value(QStringLiteral("UOM")).toString();
        l.UCost = proposed;
        l.Original_Cost = current;
        l.ExtCost = row.value(QStringLiteral("Original_Cost")).value<Currency>();
        return true;
    });
}

void ReapplyWriteOffPicks(db::DataSet& page, const std::vector<StockDocumentLine>& lines) {
    for (const StockDocumentLine& l : lines) {
        if (!page.locate(QStringLiteral("AutoKey"), {l.StockInKey})) {
            continue;
        }
        page.edit();
        page.setValue(QStringLiteral("ProposedCost"), QVariant::fromValue(l.UCost));
        // If setting the cost has already brought the page back to Browse, there is no edit left
        // to post.
        if (page.state() != db::DataSetState::Browse) {
            page.post();
        }
    }
}

// kept and indexes run in parallel and must be equally long: with indexes {0, 3}, a refusal of the
// second kept line is reported at 3.
std::optional<StockRefusal> CheckWriteOffLines(db::Connection& c, const StockDocumentKindInfo&,
                                               const StockDocumentHeader&,
                                               const std::vector<StockDocumentLine>& kept,
                                               const std::vector<int>& indexes) {
    std::set<qint64> named;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const StockDocumentLine& l = kept[i];
        const int index = indexes[i];
        // Tested before the set is touched, so two lines without a lot get this message and not
        // the one about a lot written off twice.
        if (l.StockInKey <= 0) {
            return LineRefusal(
                index,
                QStringLiteral("%1 names no lot. Please pick it on the offset page.").arg(l.ItemID),
                "ItemID");
        }
        // Two lines of one write-off on one lot would each claim to have
        // replaced the same cost, and no void could restore it.
        if (!named.insert(l.StockInKey).second) {
            return LineRefusal(
                index,
                QStringLiteral("the lot of %1 at %2 is written off twice.").arg(l.ItemID, l.LocID),
                "ItemID");
        }
        const std::optional<WriteOffLot> lot = readLot(c, l.StockInKey);
        if (auto refused = LineAgainstLot(l, index, lot.has_value(), lot ? lot->ItemID : QString(),
                                          lot ? lot->LocID : QString())) {
            return refused;
        }
        // With a current cost of 8.00, both 7.99 and 0.00 pass, while 8.00 and -0.01 are refused.
        // The limit is New_Cost as the line carries it, not the cost of the lot just read.
        if (l.UCost < Currency() || l.UCost >= l.New_Cost) {
            return LineRefusal(
                index,
                QStringLiteral("the new cost of %1 must be below its current cost %2 "
                               "and not below 0.")
                    .arg(l.ItemID, l.New_Cost.toString()),
                "UCost");
        }
    }
    return std::nullopt;
}

WrittenStockDocument WriteWriteOffDocument(const StockDocumentContext& ctx,
                                           const StockDocumentKindInfo&,
                                           const StockDocumentHeader& h,
                                           const std::vector<StockDocumentLine>& kept, qint64) {
    db::Connection& c = *ctx.company;
    WrittenStockDocument written;
    for (const StockDocumentLine& l : kept) {
        // Qty plays no part: a line of 10 units at 6.00 and one of 1 unit at 4.00 add up to 10.00.
        written.GrossTotal += l.UCost;
    }
    written.NetTotal = written.GrossTotal;
    const QString nowText = db::dateTimeToSql(ctx.Stamp());
    c.cached(QStringLiteral("INSERT INTO WriteOff (WriteOffDate, Status, Remarks, GrossTotal, "
                            "NetTotal, CreatedBy, ModifiedBy, CreatedAt, ModifiedAt) VALUES (?, ?, "
                            "?, ?, ?, ?, ?, ?, ?)"))
        .bindValues(QVariant(h.TranDate), h.Status, h.Remarks, written.GrossTotal, written.NetTotal,
                    ctx.UserID, ctx.UserID, nowText, nowText)
        .exec();
    // Read before the lines go in, since a later insert can replace the connection's last id.
    written.DocNo = c.lastInsertId();

    db::Statement& insertLine = c.cached(QStringLiteral(
        "INSERT INTO WriteOffDetail (WriteOffID, Num, ItemID, ItemDesc, LocID, Qty, Factor, UOM, "
        "Notes, Batch, SerialNo, ExpDate, UCost, Original_Cost, Discount, Tax, ExtCost, Voided, "
        "StockInKey) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, 0, ?)"));
    std::vector<PickedLot> picks;
    int num = 0;
    for (const StockDocumentLine& l : kept) {
        // Num counts from 1 in the order of kept; together with WriteOffID it is how a void finds
        // the row again. An invalid ExpDate is bound as a null value.
        insertLine
            .bindValues(written.DocNo, ++num, l.ItemID, l.ItemDesc, l.LocID, l.Qty, l.Factor, l.UOM,
                        l.Notes, l.Batch, l.SerialNo,
                        l.ExpDate.isValid() ? QVariant(l.ExpDate) : QVariant(), l.UCost,
                        l.Original_Cost, l.ExtCost, l.StockInKey)
            .exec();
        PickedLot p;
        p.StockInKey = l.StockInKey;
        p.Balance = l.Balance;
        p.New_Cost = l.New_Cost;
        p.ProposedCost = l.UCost;
        picks.push_back(p);
    }
    try {
        WritePickedLots(c, picks, LotTake::WriteOff);
    } catch (const db::DbError& e) {
        if (e.kind() != db::ErrorKind::StaleRow) {
            throw;
        }
        // Name the first lot that is neither as its line read it nor as
        // this save wrote it before the failing write.
        for (const StockDocumentLine& l : kept) {
            const std::optional<WriteOffLot> lot = readLot(c, l.StockInKey);
            const bool read = lot && lot->Balance == l.Balance && lot->New_Cost == l.New_Cost;
            const bool written = lot && lot->Balance == l.Balance && lot->New_Cost == l.UCost;
            if (!read && !written) {
                throw EInvException(StaleLotText(l.ItemID, l.LocID));
            }
        }
        throw EInvException(StaleLotText(QString(), QString()));
    }
    return written;
}

// Take a lot written down from 10.00 to 8.00 by A, then to 5.00 by B. Voiding B first puts the lot
// back to 8.00. Voiding A first leaves the lot at 5.00 and sets B's Original_Cost to 10.00, so a
// later void of B restores 10.00.
void ReverseWriteOffDocument(const StockDocumentContext& ctx, const StockDocumentKindInfo&,
                             qint64 docNo, const QString&, const QString&) {
    db::Connection& c = *ctx.company;
    struct Line {
        int Num;
        qint64 StockInKey;
        Currency Original_Cost;
    };
    // The rows are gathered in full before any update, because the loop below sets Voided on the
    // same rows this query filters by.
    std::vector<Line> lines;
    {
        db::Statement& st = c.cached(
            QStringLiteral("SELECT Num, StockInKey, Original_Cost FROM WriteOffDetail WHERE "
                           "WriteOffID = ? AND Voided = 0 ORDER BY Num"));
        st.bindValues(docNo);
        while (st.next()) {
            lines.push_back(
                {st.value(0).toInt(), st.value(1).toLongLong(), st.value(2).value<Currency>()});
        }
        st.reset();
    }
    for (const Line& l : lines) {
        // Only the lot's cost comes back: its quantities are not read.
        if (!c.scalar(QStringLiteral("SELECT 1 FROM StockIn WHERE AutoKey = ?"), {l.StockInKey})
                 .isValid()) {
            throw EInvException(kLotMissing);
        }
        // The lot's next live write-off after this one, in the order saved;
        // read inside the void's transaction, so a void elsewhere in
        // between is seen.
        db::Statement& next = c.cached(QStringLiteral(
            "SELECT WriteOffID, Num FROM WriteOffDetail WHERE StockInKey = ? AND Voided = 0 AND "
            "(WriteOffID > ? OR (WriteOffID = ? AND Num > ?)) ORDER BY WriteOffID, Num LIMIT 1"));
        next.bindValues(l.StockInKey, docNo, docNo, l.Num);
        const bool later = next.next();
        const qint64 laterId = later ? next.value(0).toLongLong() : 0;
        const int laterNum = later ? next.value(1).toInt() : 0;
        next.reset();
        if (later) {
            c.cached(QStringLiteral("UPDATE WriteOffDetail SET Original_Cost = ? WHERE WriteOffID "
                                    "= ? AND Num = ?"))
                .bindValues(l.Original_Cost, laterId, laterNum)
                .exec();
        } else {
            // ProposedCost follows New_Cost, since ConfirmWriteOffPicks takes a row where the two
            // differ as a pick.
            c.cached(QStringLiteral(
                         "UPDATE StockIn SET New_Cost = ?, ProposedCost = ? WHERE AutoKey = ?"))
                .bindValues(l.Original_Cost, l.Original_Cost, l.StockInKey)
                .exec();
        }
        c.cached(QStringLiteral(
                     "UPDATE WriteOffDetail SET Voided = 1 WHERE WriteOffID = ? AND Num = ?"))
            .bindValues(docNo, l.Num)
            .exec();
    }
}

}  // namespace stock
