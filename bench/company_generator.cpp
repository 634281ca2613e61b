#include "bench/company_generator.h"

#include "data/lot_picks.h"
#include "data/posting.h"
#include "data/schema.h"
#include "platform/db/connection.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>

namespace bench {

QString itemId(int i) {
    return QStringLiteral("I%1").arg(i + 1, 5, 10, QLatin1Char('0'));
}

QString locationId(int l) {
    return QStringLiteral("L%1").arg(l + 1);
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

QString contactId(const char* type, int c) {
    return QStringLiteral("%1%2").arg(QLatin1String(type)).arg(c + 1, 3, 10, QLatin1Char('0'));
}

void masterData(db::Connection& c, const CompanySize& s) {
    db::TransactionGuard t(c);
    c.exec(QStringLiteral("INSERT INTO UOM (UOMID) VALUES ('PC'), ('BOX')"));
    c.exec(
        QStringLiteral("INSERT INTO Conversion (UOMID, ConvertedUOM, Factor) VALUES ('PC', 'PC', "
                       "1), ('BOX', 'BOX', 1), ('PC', 'BOX', 0.0833333333333333), ('BOX', "
                       "'PC', 12)"));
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

void history(db::Connection& c, const CompanySize& s) {
    QRandomGenerator random(20241216);
    const QDateTime start(QDate(2024, 1, 1), QTime());
    db::TransactionGuard t(c);
    db::Statement header(c, QStringLiteral("INSERT INTO Receive (DocNo, Type, ID, TranDate) "
                                           "VALUES (?, 'V', ?, ?)"));
    db::Statement line(
        c, QStringLiteral("INSERT INTO ReceiveDetail (DocNo, Num, LocID, ItemID, Qty, Factor, "
                          "UOM, UCost, Original_Cost, ExtCost) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                          "?, ?)"));
    db::Statement receiptTotal(
        c, QStringLiteral("UPDATE Receive SET GrossTotal = ?, NetTotal = ? WHERE DocNo = ?"));
    for (int d = 1; d <= s.receipts; ++d) {
        const qint64 docNo = takeDocumentNumber(c, "RecDocNo");
        const QString vendor = contactId("V", random.bounded(std::max(1, s.contacts / 2)));
        const QDateTime date = start.addDays(d / 4);
        header.bindValues(docNo, vendor, date.date()).exec();
        db::Currency total;
        for (int n = 1; n <= 10; ++n) {
            const QString item = itemId(random.bounded(s.items));
            const QString loc = locationId(random.bounded(s.locations));
            const bool box = random.bounded(2) == 1;
            const double qty = 1 + random.bounded(50);
            const double factor = box ? 1.0 / 12 : 1;
            const QString uom = box ? QStringLiteral("BOX") : QStringLiteral("PC");
            const db::Currency cost = db::Currency::fromRaw(10000 + random.bounded(500000));
            const db::Currency value = cost.times(qty);
            total += value;
            line.bindValues(docNo, n, loc, item, qty, factor, uom, cost, cost.times(factor), value)
                .exec();
            PostReceiptTotals(c, item, loc, QStringLiteral("V"), vendor, qty, factor, cost, cost,
                              value, date, true);
            PostStockInLine(c, item, loc, uom, QString(), QString(), QString(), qty, factor, value,
                            cost, docNo, n, 0, date, QDateTime(), false, false, lot::kReceipt, 0);
        }
        receiptTotal.bindValues(total, total, docNo).exec();
    }

    // Issues of up to 10 lines, each taking half of an open lot in the
    // lot's own unit.
    db::Statement issueHeader(c, QStringLiteral("INSERT INTO Issue (DocNo, Type, ID, TranDate) "
                                                "VALUES (?, 'C', ?, ?)"));
    db::Statement issueLine(
        c, QStringLiteral("INSERT INTO IssueDetail (DocNo, Num, LocID, ItemID, Qty, Factor, UOM, "
                          "UCost, Original_Cost, ExtCost, StockInKey) VALUES (?, ?, ?, ?, ?, ?, "
                          "?, ?, ?, ?, ?)"));
    db::Statement issueTotal(
        c, QStringLiteral("UPDATE Issue SET GrossTotal = ?, NetTotal = ? WHERE DocNo = ?"));
    db::Statement lot(c, QStringLiteral("SELECT ItemID, LocID, UOM, Factor, Balance, New_Cost "
                                        "FROM StockIn WHERE AutoKey = ?"));
    const qint64 lots = c.scalar(QStringLiteral("SELECT max(AutoKey) FROM StockIn")).toLongLong();
    for (int d = 1; d <= s.issues && lots > 0; ++d) {
        const qint64 docNo = takeDocumentNumber(c, "IssDocNo");
        const QString customer = contactId("C", random.bounded(std::max(1, s.contacts / 2)));
        const QDateTime date = start.addDays(s.receipts / 4 + d / 4);
        issueHeader.bindValues(docNo, customer, date.date()).exec();
        db::Currency total;
        int num = 0;
        for (int n = 1; n <= 10; ++n) {
            const qint64 key = 1 + random.bounded(lots);
            lot.bindValues(key);
            if (!lot.next()) {
                continue;
            }
            const double balance = lot.value(4).toDouble();
            const double qty = std::floor(balance / 2);
            if (qty < 1) {
                continue;
            }
            const QString item = lot.value(0).toString();
            const QString loc = lot.value(1).toString();
            const QString uom = lot.value(2).toString();
            const double factor = lot.value(3).toDouble();
            const db::Currency cost = lot.value(5).value<db::Currency>();
            const db::Currency value = cost.times(qty);
            total += value;
            issueLine.bindValues(docNo, ++num, loc, item, qty, factor, uom, cost, cost, value, key)
                .exec();
            PostIssueLine(c, item, loc, uom, QString(), QString(), QStringLiteral("C"), customer,
                          qty, factor, cost, value, docNo, num, date, QDateTime(), false);
            WritePickedLots(c, {PickedLot{key, balance, cost, 1, qty, cost}}, LotTake::Issue);
        }
        issueTotal.bindValues(total, total, docNo).exec();
    }
    t.commit();
}

// Lots changed as transfers, adjustments and write-offs change them, on
// random lots with stock left, dated after the receipts.
void lotChanges(db::Connection& c, const CompanySize& s) {
    QRandomGenerator random(20250101);
    const QDate start = QDate(2024, 1, 1).addDays(s.receipts / 4);
    const qint64 lots = c.scalar(QStringLiteral("SELECT max(AutoKey) FROM StockIn")).toLongLong();
    if (lots == 0) {
        return;
    }
    db::TransactionGuard t(c);
    db::Statement read(c, QStringLiteral("SELECT ItemID, LocID, Type, DocNo, Num, Factor, UOM, "
                                         "Balance, Original_Cost, New_Cost, TransferType FROM "
                                         "StockIn WHERE AutoKey = ?"));
    db::Statement move(c, QStringLiteral("UPDATE StockIn SET Original_Qty = Original_Qty + ?1, "
                                         "Qty = Qty + ?1, Balance = Balance + ?1 WHERE AutoKey = "
                                         "?2"));
    db::Statement onHand(c, QStringLiteral("UPDATE Inventory SET OnHand = OnHand + ? WHERE ItemID "
                                           "= ? AND LocID = ?"));
    db::Statement find(c, QStringLiteral("SELECT AutoKey, Original_Qty FROM StockIn WHERE ItemID "
                                         "= ? AND Type = 'T' AND DocNo = ? AND Num = ? AND LocID "
                                         "= ? AND TransferType = ?"));
    db::Statement newLot(
        c, QStringLiteral("INSERT INTO StockIn (ItemID, Type, DocNo, Num, LocID, TranDate, "
                          "Factor, UOM, ProposedFactor, ProposedUOM, ConvertedFactor, "
                          "Original_Cost, New_Cost, ProposedCost, Action, TransferType) VALUES "
                          "(?1, 'T', ?2, ?3, ?4, ?5, ?6, ?7, ?6, ?7, 1, ?8, ?8, ?8, 2, ?9)"));
    db::Statement redate(c, QStringLiteral("UPDATE StockIn SET TranDate = ? WHERE AutoKey = ?"));
    db::Statement adjust(c, QStringLiteral("UPDATE StockIn SET Qty = Qty - ?1, Balance = Balance "
                                           "- ?1 WHERE AutoKey = ?2"));
    db::Statement itemQty(c,
                          QStringLiteral("UPDATE Item SET BalQty = BalQty + ? WHERE ItemID = ?"));
    db::Statement writeOff(c, QStringLiteral("UPDATE StockIn SET New_Cost = ?1, ProposedCost = ?1 "
                                             "WHERE AutoKey = ?2"));
    // A random lot with at least `least` lot units left, or false.
    auto pick = [&](double least, qint64* key) {
        *key = 1 + random.bounded(lots);
        read.bind(1, *key);
        return read.next() && read.value(7).toDouble() >= least;
    };
    for (int d = 0; d < s.transfers; ++d) {
        const QDate date = start.addDays(d / 4);
        for (int n = 0; n < 10; ++n) {
            qint64 key = 0;
            if (!pick(3, &key)) {
                continue;
            }
            const QString item = read.value(0).toString();
            const QString from = read.value(1).toString();
            const QString type = read.value(2).toString();
            const double factor = read.value(5).toDouble();
            const double m = std::floor(read.value(7).toDouble() / 3);
            const int transferType = type == QLatin1String("O") || (type == QLatin1String("T") &&
                                                                    read.value(10).toInt() == 2)
                                         ? 2
                                         : 1;
            QString to = locationId(random.bounded(s.locations));
            if (to == from) {
                continue;
            }
            move.bindValues(-m, key).exec();
            find.bindAll({item, read.value(3), read.value(4), to, transferType});
            qint64 dest = 0;
            if (find.next()) {
                dest = find.value(0).toLongLong();
                if (find.value(1).toDouble() == 0) {
                    redate.bindValues(date, dest).exec();
                }
            } else {
                newLot.bindAll({item, read.value(3), read.value(4), to, date, factor, read.value(6),
                                read.value(8), transferType});
                newLot.exec();
                dest = c.lastInsertId();
            }
            move.bindValues(m, dest).exec();
            onHand.bindValues(-m / factor, item, from).exec();
            onHand.bindValues(m / factor, item, to).exec();
        }
    }
    for (int d = 0; d < s.adjustments * 10; ++d) {
        qint64 key = 0;
        if (!pick(1, &key)) {
            continue;
        }
        const double m = std::max(1.0, std::floor(read.value(7).toDouble() / 4));
        const double q = m / read.value(5).toDouble();
        const QString item = read.value(0).toString();
        adjust.bindValues(m, key).exec();
        onHand.bindValues(-q, item, read.value(1).toString()).exec();
        itemQty.bindValues(-q, item).exec();
    }
    for (int d = 0; d < s.writeOffs * 10; ++d) {
        qint64 key = 0;
        if (pick(1e-9, &key)) {
            writeOff.bindValues(read.value(9).value<db::Currency>().times(0.8L), key).exec();
        }
    }
    t.commit();
}

// One item's own long history: a receipt, then an issue from it, and so
// on, one movement a day at most, at every location.
void busyItem(db::Connection& c, int item, int movements) {
    QRandomGenerator random(20250202 + item);
    db::TransactionGuard t(c);
    const QString id = itemId(item);
    qint64 lastLot = 0;
    double left = 0;
    QString lastLoc;
    db::Currency lastCost;
    for (int k = 0; k < movements; ++k) {
        const QDateTime date(QDate(2020, 1, 1).addDays(k / 3), QTime());
        if (k % 2 == 0 || left < 1) {
            const qint64 doc = takeDocumentNumber(c, "RecDocNo");
            lastLoc = locationId(random.bounded(5));
            const double qty = 5 + random.bounded(20);
            lastCost = db::Currency::fromRaw(10000 + random.bounded(90000));
            PostStockInLine(c, id, lastLoc, "PC", "", "", "", qty, 1, lastCost.times(qty), lastCost,
                            doc, 1, 0, date, QDateTime(), false, false,
                            k % 50 == 0 ? lot::kOpening : lot::kReceipt, 0);
            lastLot = c.scalar(QStringLiteral("SELECT max(AutoKey) FROM StockIn")).toLongLong();
            left = qty;
        } else {
            const qint64 doc = takeDocumentNumber(c, "IssDocNo");
            const double qty = 1 + random.bounded(int(left));
            PostIssueLine(c, id, lastLoc, "PC", "", "", QStringLiteral("C"), contactId("C", 0), qty,
                          1, lastCost, lastCost.times(qty), doc, 1, date, QDateTime(), false);
            WritePickedLots(c, {PickedLot{lastLot, left, lastCost, 1, qty, lastCost}},
                            LotTake::Issue);
            left -= qty;
        }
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
    return path;
}

QString companyFile(const QString& folder, const CompanySize& s) {
    QString name = QStringLiteral("bench-v2-%1i-%2l-%3c-%4r-%5s")
                       .arg(s.items)
                       .arg(s.locations)
                       .arg(s.contacts)
                       .arg(s.receipts)
                       .arg(s.issues);
    if (s.transfers || s.adjustments || s.writeOffs || s.busyMovements) {
        name += QStringLiteral("-%1t-%2a-%3w-%4m")
                    .arg(s.transfers)
                    .arg(s.adjustments)
                    .arg(s.writeOffs)
                    .arg(s.busyMovements);
    }
    return generatedOnce(folder, name + QStringLiteral(".zqv"), [&s](db::Connection& c) {
        masterData(c, s);
        history(c, s);
        lotChanges(c, s);
        if (s.busyMovements > 0 && s.items > 1) {
            busyItem(c, 0, s.busyMovements);
            busyItem(c, 1, s.busyMovements / 10);
        }
    });
}

}  // namespace bench
