#include "bench/company_generator.h"

#include "data/schema.h"
#include "platform/db/connection.h"
#include "platform/os/message_service.h"
#include "stock/engine/stock_document_engine.h"
#include "stock/engine/stock_out_documents.h"
#include "trade/engine/trade_document_engine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_set>

namespace bench {

QString itemId(int i) {
    return QStringLiteral("I%1").arg(i + 1, 5, 10, QLatin1Char('0'));
}

QString locationId(int l) {
    return QStringLiteral("L%1").arg(l + 1);
}

namespace {

QString contactId(const char* type, int c) {
    return QStringLiteral("%1%2").arg(QLatin1String(type)).arg(c + 1, 3, 10, QLatin1Char('0'));
}

}  // namespace

QString vendorId(int index) {
    return contactId("V", index);
}

QString customerId(int index) {
    return contactId("C", index);
}

qint64 takeDocumentNumber(db::Connection& c, const char* counter) {
    const QString column = db::quoteIdentifier(QLatin1String(counter));
    db::Statement& read = c.cached(QStringLiteral("SELECT %1 FROM Company").arg(column));
    const qint64 number = read.next() ? read.value(0).toLongLong() : 0;
    read.reset();
    c.cached(QStringLiteral("UPDATE Company SET %1 = %1 + 1").arg(column)).exec();
    return number;
}

namespace {

using db::Currency;
using stock::StockDocumentHeader;
using stock::StockDocumentKind;
using stock::StockDocumentLine;
using TK = TradeDocumentKind;

void masterData(db::Connection& c, const CompanySize& s) {
    db::TransactionGuard t(c);
    c.exec(QStringLiteral("INSERT INTO UOM (UOMID) VALUES ('PC'), ('BOX')"));
    c.exec(QStringLiteral("INSERT INTO Conversion (UOMID, ConvertedUOM, Factor) VALUES ('PC', "
                          "'PC', 1), ('BOX', 'BOX', 1), ('PC', 'BOX', ?), ('BOX', 'PC', 12)"),
           {kBoxFactor});
    // The file's own default location is the first one.
    c.exec(QStringLiteral("UPDATE Location SET LocID = ?, LocDesc = ? WHERE \"Default\" = 1"),
           {locationId(0), locationId(0)});
    for (int l = 1; l < s.locations; ++l) {
        c.exec(
            QStringLiteral("INSERT INTO Location (LocID, LocDesc, \"Default\") VALUES (?, ?, 0)"),
            {locationId(l), locationId(l)});
    }
    db::Statement item(c, QStringLiteral("INSERT INTO Item (ItemID, ItemDesc, UOM, UCost, UPrice, "
                                         "SlsTax) VALUES (?, ?, 'PC', ?, ?, 5)"));
    for (int i = 0; i < s.items; ++i) {
        item.reset();
        item.bindAll(
            {itemId(i), QStringLiteral("Item number %1").arg(i + 1), 1 + i % 97, 2 + i % 89});
        item.exec();
    }
    db::Statement contact(c, QStringLiteral("INSERT INTO Contact (Type, ID, Name, PriceSchedule) "
                                            "VALUES (?, ?, ?, ?)"));
    for (int k = 0; k < s.contacts; ++k) {
        const char* type = k % 2 ? "C" : "V";
        contact.reset();
        contact.bindAll({QString::fromLatin1(type), contactId(type, k / 2),
                         QStringLiteral("Contact %1").arg(k), k % 5});
        contact.exec();
    }
    // The dense rows, one per item and location, and one per contact, item
    // and location, in key order.
    c.exec(
        QStringLiteral("INSERT INTO Inventory (LocID, ItemID, UOM) SELECT l.LocID, i.ItemID, "
                       "i.UOM FROM Location l, Item i ORDER BY l.LocID, i.ItemID"));
    c.exec(
        QStringLiteral("INSERT INTO PriceSchedule (Type, ID, ItemID, LocID, Price1, Price2) "
                       "SELECT c.Type, c.ID, i.ItemID, l.LocID, i.UPrice, i.UPrice FROM "
                       "Location l, Item i, Contact c WHERE c.Type <> 'I' ORDER BY l.LocID, "
                       "i.ItemID, c.Type, c.ID"));
    t.commit();
}

// Stops the generation with what the engine would have shown.
[[noreturn]] void failed(const char* what, TPendingMessages& messages) {
    os::ScriptedMessages boxes;
    messages.ShowFailed();
    QStringList texts;
    for (const QString& t : boxes.texts()) {
        texts << t;
    }
    throw std::runtime_error(std::string("generating the company: ") + what + ": " +
                             texts.join(QLatin1Char(' ')).toStdString());
}

// The stock history, saved through the stock document engine on the
// caller's transaction, the way the forms save it.
class History {
  public:
    History(db::Connection& c, const CompanySize& s, quint32 seed) : c_(c), s_(s), random_(seed) {
        trade_.company = &c;
        trade_.UserID = QStringLiteral("BENCH");
        trade_.now = QDateTime(QDate(2024, 1, 1), QTime(9, 0));
        // Invoices and debit notes issue from lots; purchase orders and
        // credit notes receive. The purchases and the receipts keep their
        // price history; the invoices keep none (their save would read the
        // latest invoice date through every header).
        trade::TradePreferences& p = trade_.preferences;
        p.Issue[std::size_t(TK::Invoice)] = true;
        p.Issue[std::size_t(TK::DebitNote)] = true;
        p.Receive[std::size_t(TK::PurchaseOrder)] = true;
        p.Receive[std::size_t(TK::CreditNote)] = true;
        p.HisPrice[std::size_t(TK::PurchaseOrder)] = true;
        p.Rec_HisPrice = true;
        ctx_ = trade_.stock();
    }

    // A receipt (or an opening balance) of `count` typed lines.
    void stockIn(StockDocumentKind kind, const QDate& date, int count) {
        StockDocumentHeader h;
        if (kind == StockDocumentKind::Receive) {
            h.Type = QStringLiteral("V");
            h.ID = vendorId(random_.bounded(std::max(1, s_.contacts / 2)));
        }
        h.TranDate = date;
        std::vector<StockDocumentLine> lines;
        for (int n = 0; n < count; ++n) {
            lines.push_back(typedLine(itemId(random_.bounded(s_.items)),
                                      locationId(random_.bounded(s_.locations))));
        }
        save(kind, h, lines);
    }

    // An issue, transfer or adjustment of up to `count` lines, each taking
    // a part of a random open lot: the lot's own unit mostly, pieces out
    // of a box lot now and then, as the offset page lets the user pick.
    void stockOut(StockDocumentKind kind, const QDate& date, int count) {
        StockDocumentHeader h;
        h.TranDate = date;
        QString from;
        if (kind == StockDocumentKind::Issue) {
            h.Type = QStringLiteral("C");
            h.ID = customerId(random_.bounded(std::max(1, s_.contacts / 2)));
        } else if (kind == StockDocumentKind::Transfer) {
            if (s_.locations < 2) {
                return;
            }
            const int f = random_.bounded(s_.locations);
            from = locationId(f);
            h.LocFrom = from;
            h.LocTo = locationId((f + 1 + random_.bounded(s_.locations - 1)) % s_.locations);
        } else {
            h.Remarks = QStringLiteral("Counted short");
        }
        const double part = kind == StockDocumentKind::Issue      ? 2
                            : kind == StockDocumentKind::Transfer ? 3
                                                                  : 4;
        std::vector<StockDocumentLine> lines;
        std::set<qint64> taken;
        for (int tries = 0; int(lines.size()) < count && tries < count * 20; ++tries) {
            if (std::optional<StockDocumentLine> l = pick(from, part); l) {
                if (taken.insert(l->StockInKey).second) {
                    lines.push_back(*l);
                }
            }
        }
        if (!lines.empty()) {
            save(kind, h, lines);
        }
    }

    // One item's own long history: a receipt (every 25th an opening
    // balance), then an issue from it, and so on, one movement a day at
    // most, at every location.
    void busyItem(int item, int movements) {
        QRandomGenerator random(20250202 + item);
        lastLot_ = 0;
        const QString id = itemId(item);
        for (int k = 0; k < movements; ++k) {
            const QDate date = QDate(2020, 1, 1).addDays(k / 3);
            const bool in = k % 2 == 0 || lastLot_ == 0 || lastLeft_ < 1;
            StockDocumentHeader h;
            h.TranDate = date;
            if (in) {
                const bool opening = k % 50 == 0;
                if (!opening) {
                    h.Type = QStringLiteral("V");
                    h.ID = vendorId(0);
                }
                StockDocumentLine l;
                l.ItemID = id;
                l.LocID = locationId(random.bounded(std::min(5, s_.locations)));
                l.UOM = QStringLiteral("PC");
                l.Qty = 5 + random.bounded(20);
                l.UCost = Currency::fromRaw(10000 + random.bounded(90000));
                l.Original_Cost = l.UCost;
                l.ExtCost = l.UCost.times(l.Qty);
                const qint64 docNo =
                    save(opening ? StockDocumentKind::OpeningBalance : StockDocumentKind::Receive,
                         h, {l}, false);
                lastLot_ =
                    c_.scalar(QStringLiteral("SELECT AutoKey FROM StockIn WHERE ItemID = ? "
                                             "AND Type = ? AND DocNo = ? AND Num = 1"),
                              {id, opening ? QStringLiteral("O") : QStringLiteral("R"), docNo})
                        .toLongLong();
                lastLeft_ = l.Qty;
            } else {
                h.Type = QStringLiteral("C");
                h.ID = customerId(0);
                StockDocumentLine l = lotLine(lastLot_).value();
                l.Qty = 1 + random.bounded(int(lastLeft_));
                price(l);
                save(StockDocumentKind::Issue, h, {l}, false);
                lastLeft_ -= l.Qty;
            }
        }
    }

    // A write-off of up to `count` random open lots, each lot's cost
    // lowered by a fifth, as Confirm of the write-off page makes its lines.
    void writeOff(const QDate& date, int count) {
        StockDocumentHeader h;
        h.TranDate = date;
        h.Remarks = QStringLiteral("Damaged in store");
        std::vector<StockDocumentLine> lines;
        std::set<qint64> taken;
        for (int tries = 0; int(lines.size()) < count && tries < count * 5; ++tries) {
            std::optional<StockDocumentLine> l = openLot();
            if (!l) {
                break;
            }
            const Currency lowered = l->New_Cost.times(0.8L);
            if (lowered >= l->New_Cost || !taken.insert(l->StockInKey).second) {
                continue;
            }
            l->Qty = l->Balance;
            l->UCost = lowered;
            l->ExtCost = l->Original_Cost;
            l->Original_Cost = l->New_Cost;
            lines.push_back(*l);
        }
        if (!lines.empty()) {
            save(StockDocumentKind::WriteOff, h, lines);
        }
    }

    // A trade document of `count` lines: typed for the kinds that receive,
    // taken from random open lots for those that issue.
    void tradeDocument(TK kind, const QDate& date, int count) {
        const TradeDocumentKindInfo& info = TradeKind(kind);
        const bool vendor = kind == TK::PurchaseOrder || kind == TK::DebitNote;
        const int contacts = std::max(1, s_.contacts / 2);
        trade::TradeDocumentHeader h;
        h.Type = vendor ? QStringLiteral("V") : QStringLiteral("C");
        h.ID = vendor ? vendorId(random_.bounded(contacts)) : customerId(random_.bounded(contacts));
        h.TranDate = date;
        h.RefNo = QStringLiteral("R%1").arg(++tradeSaves_[int(kind)]);
        h.Terms = QStringLiteral("Net 30");
        std::vector<trade::TradeDocumentLine> lines;
        if (trade_.preferences.issues(kind)) {
            lines = takenLines(count, vendor);
        } else {
            for (int n = 0; n < count; ++n) {
                const StockDocumentLine typed = typedLine(
                    itemId(random_.bounded(s_.items)), locationId(random_.bounded(s_.locations)));
                // A purchase at the typed cost; goods brought back at their
                // sales price.
                lines.push_back(tradeLine(typed, vendor ? typed.UCost : itemPrice(typed, false),
                                          vendor ? Currency() : salesTax(typed.ItemID)));
            }
        }
        if (lines.empty()) {
            return;
        }
        h.DocNo = c_.scalar(QStringLiteral("SELECT %1 FROM Company")
                                .arg(db::quoteIdentifier(QLatin1String(info.counterColumn))))
                      .toLongLong();
        const qint64 lastLot = maxLot();
        trade::TradeDocumentResult saved = trade::SaveDocument(trade_, kind, h, lines);
        if (!saved.ok) {
            failed(info.caption, saved.messages);
        }
        if (s_.voidEvery > 0 && tradeSaves_[int(kind)] % s_.voidEvery == 0) {
            // Voided in its module, its generated document in its own.
            trade::TradeDocumentResult voided = trade::VoidDocument(trade_, kind, saved.DocNo);
            if (!voided.ok) {
                failed(info.caption, voided.messages);
            }
            if (saved.Generated) {
                const stock::StockDocumentKindInfo& g = stock::StockKind(*saved.Generated);
                stock::StockDocumentResult back =
                    stock::VoidStockDocument(ctx_, *saved.Generated, saved.GeneratedDocNo);
                if (!back.ok) {
                    failed(g.title, back.messages);
                }
            }
            for (const trade::TradeDocumentLine& l : lines) {
                offer(l.StockInKey);
            }
        } else if (saved.Generated == StockDocumentKind::Receive) {
            for (qint64 key = lastLot + 1, last = maxLot(); key <= last; ++key) {
                offer(key);
            }
        }
    }

  private:
    StockDocumentLine typedLine(const QString& item, const QString& loc) {
        const bool box = random_.bounded(2) == 1;
        StockDocumentLine l;
        l.ItemID = item;
        l.LocID = loc;
        l.ItemDesc = QStringLiteral("Item number %1").arg(item.mid(1).toInt());
        l.UOM = box ? QStringLiteral("BOX") : QStringLiteral("PC");
        l.Factor = box ? kBoxFactor : 1.0;
        l.Qty = 1 + random_.bounded(50);
        l.UCost = Currency::fromRaw(10000 + random_.bounded(500000));
        l.Original_Cost = l.UCost;
        l.ExtCost = l.UCost.times(l.Qty);
        return l;
    }

    // The lot `key` as the offset page shows it, picked in its own unit
    // (no quantity yet).
    std::optional<StockDocumentLine> lotLine(qint64 key) {
        db::Statement& lot = c_.cached(
            QStringLiteral("SELECT ItemID, LocID, UOM, Factor, Balance, New_Cost, Original_Cost "
                           "FROM StockIn WHERE AutoKey = ?"));
        lot.bindValues(key);
        std::optional<StockDocumentLine> line;
        if (lot.next()) {
            StockDocumentLine l;
            l.ItemID = lot.value(0).toString();
            l.LocID = lot.value(1).toString();
            l.ItemDesc = QStringLiteral("Item number %1").arg(l.ItemID.mid(1).toInt());
            l.UOM = lot.value(2).toString();
            l.Factor = lot.value(3).toDouble();
            l.Balance = lot.value(4).toDouble();
            l.New_Cost = lot.value(5).value<Currency>();
            l.Original_Cost = lot.value(6).value<Currency>();
            l.StockInKey = key;
            l.ConvertedFactor = 1;
            line = l;
        }
        lot.reset();
        return line;
    }

    // Priced as Confirm prices a pick: the lot's cost in the chosen unit.
    static void price(StockDocumentLine& l) {
        l.UCost = l.New_Cost.times(l.ConvertedFactor);
        l.ExtCost = l.UCost.times(l.Qty);
    }

    qint64 maxLot() {
        return c_.scalar(QStringLiteral("SELECT max(AutoKey) FROM StockIn")).toLongLong();
    }

    // The lots open when the write-offs begin, and those received since:
    // the documents after the stock history pick among them, so that no
    // pick misses as the stock runs down.
    void offer(qint64 key) {
        if (key > 0 && offered_.insert(key).second) {
            open_.push_back(key);
        }
    }

    // A random lot of the open ones, as the offset page shows it; lots
    // found empty leave the list.
    std::optional<StockDocumentLine> openLot() {
        if (!openRead_) {
            openRead_ = true;
            db::Statement st(c_, QStringLiteral("SELECT AutoKey FROM StockIn WHERE Balance > 0 "
                                                "ORDER BY AutoKey"));
            while (st.next()) {
                offer(st.value(0).toLongLong());
            }
        }
        while (!open_.empty()) {
            const std::size_t at = random_.bounded(quint32(open_.size()));
            const qint64 key = open_[at];
            std::optional<StockDocumentLine> l = lotLine(key);
            if (l && l->Balance > 1e-9) {
                return l;
            }
            open_[at] = open_.back();
            open_.pop_back();
            offered_.erase(key);
        }
        return std::nullopt;
    }

    // Up to `count` lines of one to three units, each from another open
    // lot (pieces out of a box lot now and then), priced as Confirm of the
    // trade document's offset page prices them: the item's sales price and
    // tax, or for a vendor its cost.
    std::vector<trade::TradeDocumentLine> takenLines(int count, bool vendor) {
        std::vector<trade::TradeDocumentLine> lines;
        std::set<qint64> taken;
        for (int tries = 0; int(lines.size()) < count && tries < count * 5; ++tries) {
            std::optional<StockDocumentLine> l = openLot();
            if (!l) {
                break;
            }
            if (!taken.insert(l->StockInKey).second) {
                continue;
            }
            if (l->UOM == QLatin1String("BOX") &&
                (random_.bounded(3) == 0 || l->Balance < 1 - 1e-9)) {
                l->UOM = QStringLiteral("PC");
                l->ConvertedFactor = l->Factor;
                l->Factor = 1;
            }
            const double available = std::floor(l->Balance / l->ConvertedFactor + 1e-9);
            if (available < 1) {
                continue;
            }
            l->Qty = std::min(available, 1.0 + random_.bounded(3));
            lines.push_back(
                tradeLine(*l, itemPrice(*l, vendor), vendor ? Currency() : salesTax(l->ItemID)));
        }
        return lines;
    }

    // The item's price of one base unit: its sales price, or its cost.
    Currency itemPrice(const StockDocumentLine& l, bool vendor) {
        db::Statement& st =
            c_.cached(QStringLiteral("SELECT UPrice, UCost FROM Item WHERE ItemID = ?"));
        st.bindValues(l.ItemID);
        const Currency price = st.next() ? st.value(vendor ? 1 : 0).value<Currency>() : Currency();
        st.reset();
        return price;
    }

    Currency salesTax(const QString& item) {
        return c_.scalar(QStringLiteral("SELECT SlsTax FROM Item WHERE ItemID = ?"), {item})
            .value<Currency>();
    }

    // The trade line of a stock line, priced from `basePrice` a base unit.
    static trade::TradeDocumentLine tradeLine(const StockDocumentLine& s, Currency basePrice,
                                              Currency tax) {
        const trade::TradeLinePrice p =
            trade::PriceLotLine(basePrice, Currency(), tax, s.Qty, s.Factor);
        trade::TradeDocumentLine l;
        l.ItemID = s.ItemID;
        l.LocID = s.LocID;
        l.ItemDesc = s.ItemDesc;
        l.UOM = s.UOM;
        l.Qty = s.Qty;
        l.Factor = s.Factor;
        l.UPrice = p.UPrice;
        l.Original_Price = p.Original_Price;
        l.Tax = p.Tax;
        l.ExtPrice = p.ExtPrice;
        l.StockInKey = s.StockInKey;
        l.Balance = s.Balance;
        l.New_Cost = s.New_Cost;
        l.ConvertedFactor = s.ConvertedFactor;
        return l;
    }

    // A random open lot (at `from` when given) with a line taking about
    // 1/`part` of it, or none.
    std::optional<StockDocumentLine> pick(const QString& from, double part) {
        const qint64 lots =
            c_.scalar(QStringLiteral("SELECT max(AutoKey) FROM StockIn")).toLongLong();
        if (lots == 0) {
            return std::nullopt;
        }
        std::optional<StockDocumentLine> l = lotLine(1 + random_.bounded(lots));
        if (!l || (!from.isEmpty() && l->LocID != from)) {
            return std::nullopt;
        }
        if (l->UOM == QLatin1String("BOX") && random_.bounded(3) == 0) {
            // Pieces out of a box lot.
            l->UOM = QStringLiteral("PC");
            l->ConvertedFactor = l->Factor;
            l->Factor = 1;
        }
        l->Qty = std::floor(l->Balance / l->ConvertedFactor / part);
        if (l->Qty < 1) {
            return std::nullopt;
        }
        price(*l);
        return l;
    }

    // Saves (and every `voidEvery`-th time voids again) a document;
    // returns its number.
    qint64 save(StockDocumentKind kind, StockDocumentHeader h,
                const std::vector<StockDocumentLine>& lines, bool mayVoid = true) {
        const stock::StockDocumentKindInfo& info = stock::StockKind(kind);
        if (info.counterColumn) {
            h.DocNo = c_.scalar(QStringLiteral("SELECT %1 FROM Company")
                                    .arg(db::quoteIdentifier(QLatin1String(info.counterColumn))))
                          .toLongLong();
        }
        stock::StockDocumentResult saved = stock::SaveStockDocument(ctx_, kind, h, lines);
        if (!saved.ok) {
            failed(info.title, saved.messages);
        }
        int& count = saves_[int(kind)];
        if (mayVoid && s_.voidEvery > 0 && ++count % s_.voidEvery == 0) {
            stock::StockDocumentResult voided = stock::VoidStockDocument(ctx_, kind, saved.DocNo);
            if (!voided.ok) {
                failed(info.title, voided.messages);
            }
        }
        return saved.DocNo;
    }

    db::Connection& c_;
    const CompanySize& s_;
    QRandomGenerator random_;
    trade::TradeDocumentContext trade_;
    stock::StockDocumentContext ctx_;
    int saves_[8] = {};
    int tradeSaves_[8] = {};
    qint64 lastLot_ = 0;
    double lastLeft_ = 0;
    std::vector<qint64> open_;
    std::unordered_set<qint64> offered_;
    bool openRead_ = false;
};

// Whether the kind with `count` documents spread evenly over `rounds`
// has one in round `d`.
bool due(int d, int count, int rounds) {
    return qint64(d + 1) * count / rounds > qint64(d) * count / rounds;
}

void history(db::Connection& c, const CompanySize& s) {
    db::TransactionGuard t(c);
    History h(c, s, 20241216);
    const QDate start(2024, 1, 1);
    for (int d = 0; d < s.openings; ++d) {
        h.stockIn(StockDocumentKind::OpeningBalance, start, 10);
    }
    for (int d = 1; d <= s.receipts; ++d) {
        h.stockIn(StockDocumentKind::Receive, start.addDays(d / 4), 10);
    }
    // The documents that take from lots, in turns, dated after the receipts.
    const QDate after = start.addDays(s.receipts / 4);
    const int rounds = std::max({s.issues, s.transfers, s.adjustments});
    for (int d = 0; d < rounds; ++d) {
        const QDate date = after.addDays(d / 4);
        if (d < s.issues) {
            h.stockOut(StockDocumentKind::Issue, date, 10);
        }
        if (d < s.transfers) {
            h.stockOut(StockDocumentKind::Transfer, date, 10);
        }
        if (d < s.adjustments) {
            h.stockOut(StockDocumentKind::Adjustment, date, 10);
        }
    }
    if (s.busyMovements > 0 && s.items > 1) {
        h.busyItem(0, s.busyMovements);
        h.busyItem(1, s.busyMovements / 10);
    }
    const QDate writeOffs = after.addDays(rounds / 4 + 1);
    for (int d = 0; d < s.writeOffs; ++d) {
        h.writeOff(writeOffs.addDays(d / 4), 10);
    }
    // The trade documents in turns over two years after the write-offs.
    const QDate trade = writeOffs.addDays(s.writeOffs / 4 + 1);
    const std::pair<TK, int> kinds[] = {{TK::PurchaseOrder, s.purchaseOrders},
                                        {TK::Invoice, s.invoices},
                                        {TK::CreditNote, s.creditNotes},
                                        {TK::DebitNote, s.debitNotes}};
    int tradeRounds = 0;
    for (const auto& [kind, count] : kinds) {
        tradeRounds = std::max(tradeRounds, count);
    }
    for (int d = 0; d < tradeRounds; ++d) {
        const QDate date = trade.addDays(qint64(d) * 730 / tradeRounds);
        for (const auto& [kind, count] : kinds) {
            if (due(d, count, tradeRounds)) {
                h.tradeDocument(kind, date, 10);
            }
        }
    }
    t.commit();
}

}  // namespace

QString generatedOnce(const QString& folder, const QString& name,
                      const std::function<void(db::Connection&)>& fill, const QString& from) {
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    if (QFile::exists(path)) {
        return path;
    }
    // One process generates; another started meanwhile (even one that
    // only lists its benchmarks) waits for it instead of removing the
    // half-built file under it. The lock of a process that died is taken
    // over, however long ago it was taken: generating can take many minutes.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        std::fprintf(stderr, "Waiting for another process generating %s...\n", qPrintable(path));
        if (!lock.lock()) {
            throw std::runtime_error("Cannot lock " + path.toStdString());
        }
    }
    if (QFile::exists(path)) {
        return path;
    }
    std::fprintf(stderr, "Generating %s (once; later runs reuse it)...\n", qPrintable(path));
    QElapsedTimer timer;
    timer.start();
    // Built under another name and renamed once whole, so that a run never
    // takes a half-built file for a made one.
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    QFile::remove(building + QStringLiteral("-journal"));
    if (from.isEmpty()) {
        schema::buildTemplateDatabase(building);
    } else if (!QFile::copy(from, building)) {
        throw std::runtime_error("Cannot copy " + from.toStdString());
    }
    {
        // No ANALYZE: the program never gathers statistics, so the files
        // users have hold none, and neither do these.
        db::Connection c;
        c.open(building);
        fill(c);
    }
    if (!QFile::rename(building, path)) {
        throw std::runtime_error("Cannot rename " + building.toStdString());
    }
    std::fprintf(stderr, "Generated in %.1f s.\n", timer.elapsed() / 1000.0);
    return path;
}

QString companyFile(const QString& folder, const CompanySize& s) {
    // Every count is in the name: a file of another size, or of an earlier
    // generator, is never taken for this one.
    const QString name = QStringLiteral("bench-v5-%1i-%2l-%3c-%4r-%5o-%6s-%7t-%8a-%9w")
                             .arg(s.items)
                             .arg(s.locations)
                             .arg(s.contacts)
                             .arg(s.receipts)
                             .arg(s.openings)
                             .arg(s.issues)
                             .arg(s.transfers)
                             .arg(s.adjustments)
                             .arg(s.writeOffs) +
                         QStringLiteral("-%1v-%2m-%3n-%4p-%5cn-%6dn.zqv")
                             .arg(s.voidEvery)
                             .arg(s.busyMovements)
                             .arg(s.invoices)
                             .arg(s.purchaseOrders)
                             .arg(s.creditNotes)
                             .arg(s.debitNotes);
    return generatedOnce(folder, name, [&s](db::Connection& c) {
        masterData(c, s);
        history(c, s);
    });
}

}  // namespace bench
