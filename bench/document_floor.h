/*
 * Replays the engines' SQL directly on the SQLite handle, as a base class from which the floors of
 * particular documents take their steps. Saving runs the lookups first, then writes a header and
 * its lines, each line also moving the running totals and, for receipts, creating a lot; lowering
 * the picked lots is a separate step. Voiding starts with beginVoid, which opens a transaction
 * that the deriving class has to end, then walks the live lines and takes their effects back. The
 * steps share no fields here: what ties them together is the database rows, above all the DocNo
 * and Num that a line, its lot and its stock-out row have in common.
 */
#pragma once

// The statements of the stock and trade documents' floors, as the engines
// run them, over the C API.

#include "bench/c_api_statement.h"
#include "bench/running_totals_sql.h"
#include "data/lot_picks.h"
#include "platform/db/connection.h"
#include "platform/db/currency.h"
#include "stock/engine/stock_document_engine.h"

#include <QString>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace bench {

using db::Currency;

// What the document floors share: the engine's checks, its lot reads, the
// lot quantities a void gives back, the receipts and issues the stock
// documents write (and the trade documents generate) and the price history,
// in the engine's own statements.
class DocumentFloor : protected Statements {
  protected:
    // Only the raw handle is passed on, so the connection has to stay open for as long as the
    // floor runs statements.
    explicit DocumentFloor(db::Connection& c) : Statements(c.handle()) {}

    // The part of a StockIn row that a void needs. In a transfer-in copy, docNo and num still name
    // the receipt or opening-balance line the stock came from; giveBack and reverseLot both rely
    // on that.
    struct LotRead {
        qint64 key = 0;
        QString type;
        qint64 docNo = 0;
        int num = 0;
        int transferType = 0;
        double qty = 0, originalQty = 0, balance = 0, factor = 1;
    };
    // The lot type of the line a lot descends from ("R" receipt, "O"
    // opening balance) and the TransferType of its transfer-in copies.
    struct Origin {
        const char* type;
        int transferType;
    };
    // The lot's own type decides first, and TransferType matters only for "T" lots: "T" with 1
    // gives {"R", 1}, "T" with 2 gives {"O", 2}, and an "O" lot gives {"O", 2} whatever its
    // TransferType. Types other than "O" and "T" count as receipts.
    static Origin originOf(const LotRead& s) {
        const bool opening =
            s.type == QLatin1String("O") || (s.type == QLatin1String("T") && s.transferType != 1);
        return opening ? Origin{"O", 2} : Origin{"R", 1};
    }
    // Which of a lot's quantities a void gives back to.
    enum class Changed { Balance, QtyAndBalance, All };
    // One live outgoing line as a void reads it: qty is in the line's own unit, qty / factor is
    // the base quantity, value is the extended cost and key the AutoKey of the lot it came from.
    // outLines fills it by position, so the order of the fields matters.
    struct OutLine {
        int num;
        QString item, loc;
        double qty, factor;
        Currency value;
        qint64 key;
    };

    // A void's start: the header read (its contact, when it has one) and
    // turned voided only while it is live.
    std::pair<QString, QString> beginVoid(const char* table, const char* key, qint64 id,
                                          bool contact) {
        // IMMEDIATE takes the write lock before the header is read, so no other connection can
        // change the header between the read and the update.
        exec("BEGIN IMMEDIATE");
        // Without a contact two empty literals stand in for Type and ID, so that columns 0 and 1
        // can be read either way.
        Sql& head = sql(QStringLiteral("SELECT %1, Voided FROM \"%2\" WHERE \"%3\" = ?")
                            .arg(contact ? QStringLiteral("Type, ID") : QStringLiteral("'', ''"),
                                 QLatin1String(table), QLatin1String(key)));
        head.with(id).row();
        std::pair<QString, QString> party{head.text(0), head.text(1)};
        head.reset();
        one(sql(QStringLiteral("UPDATE \"%1\" SET Voided = 1 WHERE \"%2\" = ? AND Voided = 0")
                    .arg(QLatin1String(table), QLatin1String(key)))
                .with(id));
        return party;
    }

    // Reads by position: the SELECTs in lot and findLot must keep the same column order. Columns 1
    // and 3, the item and the location, are skipped.
    static LotRead lotOf(const Sql& read) {
        return {read.integer(0),      read.text(2),         read.integer(4),
                int(read.integer(5)), int(read.integer(6)), read.real(7),
                read.real(8),         read.real(9),         read.real(10)};
    }
    // A missing lot throws, because giveBack would otherwise work from quantities that belong to
    // no row.
    LotRead lot(qint64 key) {
        Sql& read =
            sql("SELECT AutoKey, ItemID, Type, LocID, DocNo, Num, TransferType, Qty, "
                "Original_Qty, Balance, Factor FROM StockIn WHERE AutoKey = ?");
        if (!read.with(key).row()) {
            throw std::runtime_error("floor: a lot is missing");
        }
        const LotRead l = lotOf(read);
        read.reset();
        return l;
    }
    // Writes absolute values, not differences, so they must come from a read of the lot in the
    // same transaction. The three quantities are all doubles, and swapping them would compile
    // unnoticed.
    void setQuantities(qint64 key, double originalQty, double qty, double balance) {
        one(sql("UPDATE StockIn SET Original_Qty = ?, Qty = ?, Balance = ? WHERE AutoKey = ?")
                .with(originalQty, qty, balance, key));
    }
    // Gives `delta` lot units back to a lot: a quantity that lands on its
    // origin line's, or on the quantity above it, lands exactly; dust is 0.
    void giveBack(const LotRead& l, double delta, Changed changed) {
        // The origin line sits in one of two detail tables, and originOf picks it also for a lot
        // that arrived by transfer.
        Sql& read = sql(originOf(l).type == QLatin1String("O")
                            ? "SELECT Qty FROM \"OpeningBalanceDetail\" WHERE DocNo = ? AND Num = ?"
                            : "SELECT Qty FROM \"ReceiveDetail\" WHERE DocNo = ? AND Num = ?");
        // A missing origin line yields 0, which the test for targets above 0 in `land` then passes
        // over.
        const double originQty = read.with(l.docNo, l.num).row() ? read.real(0) : 0.0;
        read.reset();
        // Snaps a sum to a known quantity so that rounding left by unit conversions does not stay
        // in the lot. The ceiling is tried before the origin quantity, then zero; a value near
        // none of them is kept. With a ceiling of 12, a balance of 4 plus 8 lands on 12, while 4
        // plus 3 stays 7.
        const auto land = [originQty](double value, double ceiling) {
            for (const double target : {ceiling, originQty}) {
                if (target > 0 && takesWholeBalance(target, value)) {
                    return target;
                }
            }
            return takesWholeBalance(0.0, value) ? 0.0 : value;
        };
        // The original quantity has nothing above it, so its ceiling is 0, which `land` ignores,
        // leaving the origin line's quantity as the target.
        const double original =
            changed == Changed::All ? land(l.originalQty + delta, 0) : l.originalQty;
        // The order matters: the settled original quantity is the ceiling for qty, and the settled
        // qty is the ceiling for the balance. A quantity that `changed` leaves out keeps its value
        // as read but still serves as the ceiling of the next.
        const double qty = changed == Changed::Balance ? l.qty : land(l.qty + delta, original);
        setQuantities(l.key, original, qty, land(l.balance + delta, qty));
    }
    // Unlike lot, finding nothing is a normal result here and comes back as an empty optional.
    // When several rows match, the lowest AutoKey wins, which keeps the choice the same from run
    // to run.
    std::optional<LotRead> findLot(const QString& item, const char* type, qint64 docNo, int num,
                                   const QString& loc, int transferType) {
        Sql& find =
            sql("SELECT AutoKey, ItemID, Type, LocID, DocNo, Num, TransferType, Qty, "
                "Original_Qty, Balance, Factor FROM StockIn WHERE ItemID = ? AND Type = ? "
                "AND DocNo = ? AND Num = ? AND LocID = ? AND TransferType = ? ORDER BY "
                "AutoKey LIMIT 1");
        std::optional<LotRead> found;
        if (find.with(item, type, docNo, num, loc, transferType).row()) {
            found = lotOf(find);
        }
        find.reset();
        return found;
    }
    // `table` must come with its double quotes, since it is compared with the quoted
    // TransferDetail and put into the text as it is; `key` comes without them. Transfer lines get
    // an empty location.
    std::vector<OutLine> outLines(const char* table, const char* key, qint64 docNo) {
        Sql& read = sql(QStringLiteral("SELECT Num, ItemID, %1, Qty, Factor, ExtCost, StockInKey "
                                       "FROM %2 WHERE \"%3\" = ? AND Voided = 0 ORDER BY Num")
                            .arg(QLatin1String(table) == QLatin1String("\"TransferDetail\"")
                                     ? QStringLiteral("''")
                                     : QStringLiteral("LocID"),
                                 QLatin1String(table), QLatin1String(key)));
        // All lines are collected before returning, so a caller can mark them voided without
        // disturbing a SELECT that filters on that very column.
        std::vector<OutLine> lines;
        read.with(docNo);
        while (read.row()) {
            lines.push_back({int(read.integer(0)), read.text(1), read.text(2), read.real(3),
                             read.real(4), Currency::fromDouble(read.real(5)), read.integer(6)});
        }
        return lines;
    }

    // The engine's checks before its transaction: the contact (when `type`
    // is given), then each line's item, location and unit.
    template <typename Lines>
    void check(const Lines& lines, const char* type = nullptr, const QString& id = QString()) {
        // A null type skips the contact lookup.
        if (type != nullptr) {
            sql("SELECT 1 FROM Contact WHERE Type = ? AND ID = ?").with(type, id).run();
        }
        // Lookups are repeated for each line even when lines share a location or unit: ten lines
        // cost thirty statements, plus one for the contact.
        for (const auto& l : lines) {
            sql("SELECT 1 FROM Item WHERE ItemID = ?").with(l.ItemID).run();
            sql("SELECT 1 FROM Location WHERE LocID = ?").with(l.LocID).run();
            sql("SELECT 1 FROM UOM WHERE UOMID = ?").with(l.UOM).run();
        }
    }
    // The same, then each line's lot read by `lotRead`.
    void checkWithLots(const std::vector<stock::StockDocumentLine>& lines, const char* lotRead) {
        // Called without a type, so no contact is looked up. `lotRead` must take the lot's key as
        // its one parameter.
        check(lines);
        for (const auto& l : lines) {
            sql(lotRead).with(l.StockInKey).run();
        }
    }
    // `table` goes into the text as it is, so the caller supplies any quotes. The statement has no
    // StockInKey column, which is why issueLines has an INSERT of its own.
    void line(const char* table, qint64 docNo, int num, const stock::StockDocumentLine& l) {
        sql(QStringLiteral("INSERT INTO %1 (DocNo, Num, LocID, ItemID, ItemDesc, Notes, Batch, "
                           "SerialNo, ExpDate, Qty, Factor, UOM, UCost, Original_Cost, Discount, "
                           "\"Discount$\", Tax, ExtCost, Voided) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)")
                .arg(QLatin1String(table)))
            .with(docNo, num, l.LocID, l.ItemID, l.ItemDesc, "", "", "", nullptr, l.Qty, l.Factor,
                  l.UOM, l.UCost, l.Original_Cost, 0.0, 0.0, 0.0, l.ExtCost)
            .run();
    }
    // An issue's header, as the stock-out documents write it.
    void issueHeader(qint64 docNo, const char* type, const QString& id, const QString& refNo,
                     Currency gross, Currency net) {
        // Discount is bound before the totals here but after the time stamps in receiptHeader, so
        // the value lists of the two cannot be exchanged.
        sql("INSERT INTO \"Issue\" (\"DocNo\", \"Type\", \"ID\", \"TranDate\", \"RefNo\", "
            "\"Status\", \"Discount\", \"GrossTotal\", \"NetTotal\", \"CreatedBy\", "
            "\"ModifiedBy\", \"CreatedAt\", \"ModifiedAt\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?)")
            .with(docNo, type, id, "2024-06-01", refNo, "", 0.0, gross, net, "BENCH", "BENCH",
                  "2024-06-01 10:00:00", "2024-06-01 10:00:00")
            .run();
    }
    // An issue's lines, each with its totals and stock-out row.
    void issueLines(qint64 docNo, const std::vector<stock::StockDocumentLine>& lines,
                    const char* type, const QString& id) {
        // Lines are numbered from 1 in the order of the vector. The lots themselves are not
        // lowered here; that is the work of takeLots.
        int num = 0;
        for (const auto& l : lines) {
            ++num;
            sql("INSERT INTO \"IssueDetail\" (\"DocNo\", \"Num\", \"LocID\", \"ItemID\", "
                "\"ItemDesc\", \"Notes\", \"Batch\", \"SerialNo\", \"ExpDate\", \"Qty\", "
                "\"Factor\", \"UOM\", \"UCost\", \"Original_Cost\", \"Discount\", \"Tax\", "
                "\"ExtCost\", \"Voided\", \"StockInKey\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?)")
                .with(docNo, num, l.LocID, l.ItemID, l.ItemDesc, "", "", "", nullptr, l.Qty,
                      l.Factor, l.UOM, l.UCost, l.Original_Cost, 0.0, 0.0, l.ExtCost, 0,
                      l.StockInKey)
                .run();
            // The totals are kept in base units, and the factor must not be zero: 2 BOX at a
            // factor of 0.0833333333333333 make 24 PC.
            const double q = l.Qty / l.Factor;
            one(sql(totals::kInventoryIssue).with(q, l.ExtCost, q, l.LocID, l.ItemID));
            one(sql(totals::kItemOut).with(q, l.ItemID));
            one(sql(totals::kContactIssue).with(l.ExtCost, type, id));
            // The stock-out row keeps the quantity in the line's unit, not in base units, and
            // starts with a balance equal to it. Its DocNo and Num are what reverseIssue deletes
            // it by.
            sql("INSERT INTO StockOut (ItemID, Type, DocNo, Num, LocID, TranDate, Batch, SerialNo, "
                "ExpDate, Qty, Factor, UOM, Original_Cost, New_Cost, Balance, Action) VALUES (?, "
                "'I', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 4)")
                .with(l.ItemID, docNo, num, l.LocID, "2024-06-01", "", "", nullptr, l.Qty, l.Factor,
                      l.UOM, l.UCost, l.UCost, l.Qty)
                .run();
        }
    }
    // An issue's live lines taken back: their stock-out rows, the lots'
    // balances, the totals and the lines.
    void reverseIssue(qint64 docNo, const QString& type, const QString& id) {
        for (const OutLine& l : outLines("\"IssueDetail\"", "DocNo", docNo)) {
            one(sql("DELETE FROM StockOut WHERE ItemID = ? AND Type = 'I' AND DocNo = ? AND Num = "
                    "?")
                    .with(l.item, docNo, l.num));
            // The lot is read afresh for each line, so when two lines came from one lot the second
            // adds to what the first has already given back.
            const LotRead s = lot(l.key);
            // The line's quantity is turned from its own factor into the lot's before it is added.
            // Only the balance rises; the lot's Qty and Original_Qty stay as they are.
            giveBack(s, LotUnits(l.qty, l.factor, s.factor), Changed::Balance);
            const double q = l.qty / l.factor;
            one(sql(totals::kInventoryIssueBack).with(q, l.value, q, l.loc, l.item));
            one(sql(totals::kItemIn).with(q, l.item));
            one(sql(totals::kContactIssueBack).with(l.value, type, id));
            // With this mark outLines no longer returns the line, so a second pass over the
            // document would give nothing back.
            one(sql("UPDATE \"IssueDetail\" SET Voided = 1 WHERE \"DocNo\" = ? AND Num = ?")
                    .with(docNo, l.num));
        }
    }
    // A receipt or opening-balance line's lot removed, with the
    // transfer-in lots made from it.
    void reverseLot(const QString& item, const char* type, qint64 docNo, int num,
                    int transferredType) {
        // The lot is found by the line that made it, and its AutoKey is taken before the reset
        // ends the row.
        Sql& lotRead =
            sql("SELECT AutoKey, Qty, Original_Qty, Balance, Original_Cost, New_Cost FROM StockIn "
                "WHERE ItemID = ? AND Type = ? AND DocNo = ? AND Num = ?");
        lotRead.with(item, type, docNo, num).row();
        const qint64 key = lotRead.integer(0);
        lotRead.reset();
        // Looks for a live transfer that draws on this lot; the steps below do not depend on the
        // answer.
        sql("SELECT 1 FROM TransferDetail WHERE Voided = 0 AND StockInKey = ? LIMIT 1")
            .with(key)
            .run();
        // Transfer-in copies carry the origin line's DocNo and Num, so TransferType must also
        // match: it keeps the copies of a receipt line apart from those of an opening-balance line
        // with the same numbers. There may be no copies at all, so this goes through run and not
        // one.
        sql("DELETE FROM StockIn WHERE ItemID = ? AND Type = 'T' AND DocNo = ? AND Num = ? "
            "AND TransferType = ?")
            .with(item, docNo, num, transferredType)
            .run();
        sql("DELETE FROM StockIn WHERE AutoKey = ?").with(key).run();
    }
    // A receipt line's totals taken back.
    void receiptTotalsBack(const QString& item, const QString& loc, const QString& type,
                           const QString& id, double q, Currency value) {
        // Undoes the totals of receiptLines, with `q` in base units. The two inventory updates
        // made there are taken back by one statement here, hence `q` twice. The price history is
        // left to recomputeHistory.
        one(sql(totals::kInventoryReceiptBack).with(q, value, q, loc, item));
        one(sql(totals::kItemOut).with(q, item));
        one(sql(totals::kContactReceiptBack).with(value, type, id));
    }
    // A receipt's or opening balance's new lot.
    void newLot(const stock::StockDocumentLine& l, const char* type, qint64 docNo, int num,
                int action) {
        // Qty, Original_Qty and Balance all start at the line's quantity, as nothing has been
        // taken yet, and the three costs all start at the unit cost. TransferType 0 marks the lot
        // as no transfer copy.
        sql("INSERT INTO StockIn (ItemID, Type, DocNo, Num, LocID, TranDate, Batch, SerialNo, "
            "ExpDate, Notes, Qty, Original_Qty, Balance, Factor, ProposedFactor, ConvertedFactor, "
            "Proposed, UOM, ProposedUOM, Original_Cost, New_Cost, ProposedCost, Action, "
            "Serialized, StkType, \"All\", TransferType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, 1, 0, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)")
            .with(l.ItemID, type, docNo, num, l.LocID, "2024-06-01", "", "", nullptr, "", l.Qty,
                  l.Qty, l.Qty, l.Factor, l.Factor, l.UOM, l.UOM, l.UCost, l.UCost, l.UCost, action,
                  0, 0, 0)
            .run();
    }

    // A receipt's header, as the stock-in documents write it.
    void receiptHeader(qint64 docNo, const char* type, const QString& id, const QString& refNo,
                       Currency gross, Currency net, Currency shipping) {
        // Discounts are zero and both taxes are switched off, while the shipping flag is set even
        // when `shipping` is zero.
        sql("INSERT INTO \"Receive\" (\"DocNo\", \"Type\", \"ID\", \"TranDate\", \"RefNo\", "
            "\"Status\", \"GrossTotal\", \"NetTotal\", \"CreatedBy\", \"ModifiedBy\", "
            "\"CreatedAt\", \"ModifiedAt\", \"Discount\", \"Discount$\", \"ApplyTax1\", \"Tax1\", "
            "\"Tax1%\", \"ApplyTax2\", \"Tax2\", \"Tax2%\", \"ApplyShpCost\", \"ShpCost\") VALUES "
            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .with(docNo, type, id, "2024-06-01", refNo, "", gross, net, "BENCH", "BENCH",
                  "2024-06-01 10:00:00", "2024-06-01 10:00:00", 0.0, 0.0, 0, "", 0.0, 0, "", 0.0, 1,
                  shipping)
            .run();
    }
    // A receipt's lines, each with its totals, its price history when kept,
    // and its new lot.
    void receiptLines(qint64 docNo, const std::vector<stock::StockDocumentLine>& lines,
                      const char* type, const QString& id, bool history) {
        int num = 0;
        for (const auto& l : lines) {
            // The increment happens in this call, so the lot made at the end of the loop gets the
            // same number as its line.
            line("\"ReceiveDetail\"", docNo, ++num, l);
            const double q = l.Qty / l.Factor;
            one(sql(totals::kInventoryReceipt).with(q, l.ExtCost, l.LocID, l.ItemID));
            one(sql(totals::kContactReceipt).with(l.ExtCost, type, id));
            if (history) {
                // Multiplying by the factor turns a price per line unit into one per base unit: a
                // BOX at 12.00 with a factor of 0.0833333333333333 comes to 1.00 per PC.
                postHistory(type, id, l.LocID, l.ItemID, l.UCost.times(l.Factor), "Receive");
            }
            one(sql(totals::kInventoryIn).with(q, l.LocID, l.ItemID));
            one(sql(totals::kItemIn).with(q, l.ItemID));
            newLot(l, "R", docNo, num, 1);
        }
    }
    // The latest document of `header` read and one line's price written
    // into the price history, per base unit.
    void postHistory(const char* type, const QString& id, const QString& loc, const QString& item,
                     Currency price, const char* header) {
        // The row for this contact, location and item must already exist, since the price is
        // written by UPDATE alone.
        Sql& read =
            sql("SELECT AutoKey, \"Max\", \"Min\", \"Last\", \"New\" FROM PriceSchedule WHERE "
                "Type = ? AND ID = ? AND LocID = ? AND ItemID = ?");
        read.with(type, id, loc, item).row();
        const qint64 key = read.integer(0);
        const Currency max = std::max(Currency::fromDouble(read.real(1)), price);
        // A row marked New holds a Min of 0 that is no real price and would win against any
        // positive one, so the first price replaces it. Starting at 2.50 gives Max and Min 2.50; a
        // following 2.00 lowers Min to 2.00 and leaves Max.
        const Currency min =
            read.integer(4) ? price : std::min(Currency::fromDouble(read.real(2)), price);
        read.reset();
        // A null header leaves this lookup out. The date found is not used: Last takes the given
        // price in either case.
        if (header != nullptr) {
            sql(QStringLiteral("SELECT MAX(TranDate) AS MaxDate FROM \"%1\" WHERE Voided = 0")
                    .arg(QLatin1String(header)))
                .with()
                .run();
        }
        sql("UPDATE PriceSchedule SET \"Max\" = ?, \"Min\" = ?, \"Last\" = ?, \"New\" = ? "
            "WHERE AutoKey = ?")
            .with(max, min, price, 0, key)
            .run();
    }
    // A line table whose live lines make a price history: the lines, their
    // header and the price column.
    struct PriceSource {
        // The three names are given without quotes, which recomputeHistory adds.
        const char* detail;
        const char* header;
        const char* price;
    };
    // The price history of a contact, location and item computed again
    // from the live lines of `sources`, as a void does; none left starts it
    // again.
    void recomputeHistory(const QString& type, const QString& id, const QString& loc,
                          const QString& item, std::initializer_list<PriceSource> sources) {
        // The voided document's lines must already be marked, because the prices are gathered from
        // lines with Voided = 0; the header's own mark is not tested.
        Sql& key =
            sql("SELECT AutoKey FROM PriceSchedule WHERE Type = ? AND ID = ? AND LocID = ? AND "
                "ItemID = ?");
        key.with(type, id, loc, item).row();
        const qint64 row = key.integer(0);
        key.reset();
        Currency max, min;
        bool any = false;
        for (const PriceSource& s : sources) {
            // The unary plus before d.LocID keeps SQLite from using an index on that column for
            // the condition, so the plan has to rest on the other terms.
            Sql& live = sql(
                QStringLiteral("SELECT d.\"%1\", d.Factor FROM \"%2\" AS d JOIN \"%3\" "
                               "AS h ON h.DocNo = d.DocNo WHERE d.ItemID = ? AND "
                               "+d.LocID = ? AND d.Voided = 0 AND h.Type = ? AND "
                               "h.ID = ?")
                    .arg(QLatin1String(s.price), QLatin1String(s.detail), QLatin1String(s.header)));
            live.with(item, loc, type, id);
            while (live.row()) {
                // Brought to the base unit in the same way as the price receiptLines hands to
                // postHistory, so both write comparable figures.
                const Currency c = Currency::fromDouble(live.real(0)).times(live.real(1));
                // `any` spans all sources and tells the first price from the initial zero; without
                // it the minimum could never rise above 0.
                max = any ? std::max(max, c) : c;
                min = any ? std::min(min, c) : c;
                any = true;
            }
        }
        // While live lines remain, Last and New keep their values and only the extremes are
        // replaced.
        if (any) {
            sql("UPDATE PriceSchedule SET \"Max\" = ?, \"Min\" = ? WHERE AutoKey = ?")
                .with(max, min, row)
                .run();
        } else {
            // Setting New again makes postHistory take the next price as the minimum instead of
            // comparing it with this 0.
            sql("UPDATE PriceSchedule SET \"Max\" = 0, \"Min\" = 0, \"Last\" = 0, \"New\" = 1 "
                "WHERE AutoKey = ?")
                .with(row)
                .run();
        }
    }
    // Lowers every picked lot as it was read; `changes` is the number of
    // quantities besides the balance that the statement lowers.
    void takeLots(const std::vector<stock::StockDocumentLine>& lines, const char* text,
                  int changes) {
        // `text` must have its placeholders in the order bound below: the new balance, the taken
        // quantity `changes` times, the lot's key, then the balance and cost as they were picked.
        Sql& take = sql(text);
        for (const auto& l : lines) {
            // ConvertedFactor turns the line's quantity into lot units: 2 at a factor of 12 take
            // 24, and a balance of 50 goes down to 26.
            const double taken = l.Qty * l.ConvertedFactor;
            // A quantity that takes the whole balance leaves exactly 0, so no rounding remainder
            // keeps an emptied lot open.
            const double left = takesWholeBalance(l.Balance, taken) ? 0.0 : l.Balance - taken;
            if (changes == 0) {
                one(take.with(left, l.StockInKey, l.Balance, l.New_Cost));
            } else if (changes == 1) {
                one(take.with(left, taken, l.StockInKey, l.Balance, l.New_Cost));
            } else {
                one(take.with(left, taken, taken, l.StockInKey, l.Balance, l.New_Cost));
            }
        }
    }
};

}  // namespace bench
