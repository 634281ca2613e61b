#include "bench/company_generator.h"

#include "data/schema.h"
#include "platform/db/connection.h"
#include "platform/os/message_service.h"
#include "stock/engine/stock_document_engine.h"
#include "stock/engine/stock_out_documents.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <stdexcept>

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
[[noreturn]] void failed(const char* what, stock::StockDocumentResult& result) {
    os::ScriptedMessages boxes;
    result.messages.ShowFailed();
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
        ctx_.company = &c;
        ctx_.UserID = QStringLiteral("BENCH");
        ctx_.now = QDateTime(QDate(2024, 1, 1), QTime(9, 0));
        ctx_.preferences.Rec_HisPrice = true;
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
            failed(info.title, saved);
        }
        int& count = saves_[int(kind)];
        if (mayVoid && s_.voidEvery > 0 && ++count % s_.voidEvery == 0) {
            stock::StockDocumentResult voided = stock::VoidStockDocument(ctx_, kind, saved.DocNo);
            if (!voided.ok) {
                failed(info.title, voided);
            }
        }
        return saved.DocNo;
    }

    db::Connection& c_;
    const CompanySize& s_;
    QRandomGenerator random_;
    stock::StockDocumentContext ctx_;
    int saves_[8] = {};
    qint64 lastLot_ = 0;
    double lastLeft_ = 0;
};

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
    t.commit();
}

// Write-offs of 10 lots each lower a random lot's cost to four fifths, as
// the write-off's save does, but without its document rows: the place
// where the write-off documents come once the engine saves them.
void writeOffs(db::Connection& c, const CompanySize& s) {
    QRandomGenerator random(20250101);
    const qint64 lots = c.scalar(QStringLiteral("SELECT max(AutoKey) FROM StockIn")).toLongLong();
    if (lots == 0 || s.writeOffs == 0) {
        return;
    }
    db::TransactionGuard t(c);
    db::Statement read(c,
                       QStringLiteral("SELECT Balance, New_Cost FROM StockIn WHERE AutoKey = ?"));
    db::Statement writeOff(c, QStringLiteral("UPDATE StockIn SET New_Cost = ?1, ProposedCost = ?1 "
                                             "WHERE AutoKey = ?2"));
    for (int d = 0; d < s.writeOffs * 10; ++d) {
        const qint64 key = 1 + random.bounded(lots);
        read.bindValues(key);
        if (read.next() && read.value(0).toDouble() > 1e-9) {
            const Currency cost = read.value(1).value<Currency>().times(0.8L);
            read.reset();
            writeOff.bindValues(cost, key).exec();
        }
        read.reset();
    }
    t.commit();
}

// Invoices of 10 lines as the invoice's save leaves them (no stock taken:
// the company does not issue from invoices; no price history: the
// company keeps none for invoices): the header, its lines, the location's
// and the customer's period totals, numbered by InvDocNo.
void invoices(db::Connection& c, const CompanySize& s) {
    if (s.invoices == 0) {
        return;
    }
    QRandomGenerator random(20250303);
    db::TransactionGuard t(c);
    db::Statement header(
        c,
        QStringLiteral(
            "INSERT INTO Invoice (DocNo, Type, ID, TranDate, RefNo, Status, Shipment, Attention, "
            "Remarks, Terms, SlsPerson, Discount, \"Discount$\", ShowDelAdd, DeliveryAddType, "
            "BillingAddType, BillingAddr, DeliveryAddr, OrderNo, TakenBy, Inst, GrossTotal, "
            "ApplyTax1, Tax1, \"Tax1%\", ApplyTax2, Tax2, \"Tax2%\", ApplyShpCost, ShpCost, "
            "NetTotal, Voided, Printed, Posted, Report, CreatedBy, ModifiedBy, CreatedAt, "
            "ModifiedAt) VALUES (?1, 'C', ?2, ?3, ?4, '', '', '', '', 'Net 30', 'Sales 1', 0, "
            "0, 0, '', '', ?5, '', '', 'BENCH', '', ?6, 0, '', 0, 0, '', 0, 1, 0, ?6, 0, 0, 0, "
            "0, 'BENCH', 'BENCH', ?7, ?7)"));
    db::Statement line(
        c, QStringLiteral("INSERT INTO InvoiceDetail (DocNo, Num, LocID, ItemID, ItemDesc, Notes, "
                          "Batch, SerialNo, ExpDate, Qty, Factor, UOM, UPrice, Original_Price, "
                          "Discount, \"Discount$\", Tax, ExtPrice, Voided) VALUES (?, ?, ?, ?, ?, "
                          "'', '', '', NULL, ?, ?, ?, ?, ?, 0, 0, 0, ?, 0)"));
    db::Statement inventory(
        c,
        QStringLiteral("UPDATE Inventory SET PtdInvQ = PtdInvQ + ?, PtdInvV = ROUND(PtdInvV + ?, "
                       "4) WHERE LocID = ? AND ItemID = ?"));
    db::Statement contact(c, QStringLiteral("UPDATE Contact SET PtdInvV = ROUND(PtdInvV + ?, 4) "
                                            "WHERE Type = 'C' AND ID = ?"));
    db::Statement total(c, QStringLiteral("UPDATE Invoice SET GrossTotal = ?1, NetTotal = ?1 WHERE "
                                          "DocNo = ?2"));
    const QDate start(2024, 1, 1);
    for (int d = 0; d < s.invoices; ++d) {
        const qint64 docNo = takeDocumentNumber(c, "InvDocNo");
        const QString customer = customerId(random.bounded(std::max(1, s.contacts / 2)));
        const QDate date = start.addDays(d / std::max(1, s.invoices / 1000));
        const QString stamp = db::dateTimeToSql(QDateTime(date, QTime(10, 0)));
        header
            .bindValues(docNo, customer, date, QStringLiteral("R%1").arg(d + 1),
                        QStringLiteral("Contact address"), Currency(), stamp)
            .exec();
        Currency gross;
        for (int n = 1; n <= 10; ++n) {
            const int i = random.bounded(s.items);
            const QString item = itemId(i);
            const QString loc = locationId(random.bounded(s.locations));
            const bool box = random.bounded(4) == 0;
            const double factor = box ? kBoxFactor : 1.0;
            const double qty = 1 + random.bounded(20);
            // The item's price per piece, per box for a box.
            const Currency basePrice = Currency::fromRaw((2 + i % 89) * 10000);
            const Currency price = box ? basePrice.times(12) : basePrice;
            const Currency value = price.times(qty);
            gross += value;
            line.bindValues(docNo, n, loc, item, QStringLiteral("Item number %1").arg(i + 1), qty,
                            factor, box ? QStringLiteral("BOX") : QStringLiteral("PC"), price,
                            price, value)
                .exec();
            inventory.bindValues(qty / factor, value, loc, item).exec();
            contact.bindValues(value, customer).exec();
        }
        total.bindValues(gross, docNo).exec();
    }
    t.commit();
}

}  // namespace

QString generatedOnce(const QString& folder, const QString& name,
                      const std::function<void(db::Connection&)>& fill) {
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    if (QFile::exists(path)) {
        return path;
    }
    std::fprintf(stderr, "Generating %s (once; later runs reuse it)...\n", qPrintable(path));
    QElapsedTimer timer;
    timer.start();
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    schema::buildTemplateDatabase(building);
    {
        db::Connection c;
        c.open(building);
        fill(c);
        c.execScript(QStringLiteral("ANALYZE"));
    }
    QFile::rename(building, path);
    std::fprintf(stderr, "Generated in %.1f s.\n", timer.elapsed() / 1000.0);
    return path;
}

QString companyFile(const QString& folder, const CompanySize& s) {
    // Every count is in the name: a file of another size, or of an earlier
    // generator, is never taken for this one.
    const QString name =
        QStringLiteral("bench-v3-%1i-%2l-%3c-%4r-%5o-%6s-%7t-%8a-%9w")
            .arg(s.items)
            .arg(s.locations)
            .arg(s.contacts)
            .arg(s.receipts)
            .arg(s.openings)
            .arg(s.issues)
            .arg(s.transfers)
            .arg(s.adjustments)
            .arg(s.writeOffs) +
        QStringLiteral("-%1v-%2m-%3n.zqv").arg(s.voidEvery).arg(s.busyMovements).arg(s.invoices);
    return generatedOnce(folder, name, [&s](db::Connection& c) {
        masterData(c, s);
        history(c, s);
        writeOffs(c, s);
        invoices(c, s);
    });
}

}  // namespace bench
