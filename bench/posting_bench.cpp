// Saving receipts and issues through the posting routines, beside two
// floors that run the same statements with nothing around them: the SQLite
// C API itself (prepared sqlite3_stmt) and the program's db::Statement
// with its bindings by QVariant. Every benchmark works on a fresh, fsynced
// copy of the generated company; every side saves one untimed document
// first and the sides take turns going first; the counters give the
// minimum and the median over the repetitions (ms) and the ratios of
// engine to floor. The cold variants time the first save of a fresh
// connection on a file dropped from the page cache. Each side numbers its
// documents through the Company counters.

#include "bench/bench_main.h"
#include "bench/bench_support.h"
#include "bench/company_generator.h"
#include "bench/running_totals_sql.h"
#include "data/lot_picks.h"
#include "data/posting.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using db::Currency;
namespace totals = bench::totals;

// Line generation and the generated file both take their size from here, so the item and location
// numbers drawn for a line stay inside what the company was generated with.
bench::CompanySize companySize() {
    return bench::companySizeFromEnvironment();
}

QString generatedFile() {
    // The path is worked out at the first call and kept for the process. The benchmarks write to
    // copies of this file, so one generated company serves all of them.
    static const QString path = bench::companyFile(bench::dataFolder(), companySize());
    return path;
}

// ------------------------------------------------------------ documents

// A line of a receipt, or of an issue with the lot it takes from as the
// offset page read it.
struct Line {
    // An issue line names exactly one lot. An issue that needed two lots would be two lines here.
    QString item, loc, uom;
    double qty = 0;
    // Line units per base unit, so qty / factor is the quantity in base units: 5 BOX at a factor
    // of 1/12 are 5 / (1/12) = 60 PC.
    double factor = 1;
    Currency cost;  // per line unit
    // The three lot fields are filled for issues only; receiptLines leaves them at their defaults.
    // The balance and cost are those read with the page, and the issue floor uses them to notice a
    // lot that has changed since.
    qint64 lotKey = 0;
    double lotBalance = 0;
    Currency lotCost;
};
using Lines = std::vector<Line>;

// Draws lines from the caller's generator, so a fixed seed gives the same documents on each run.
// Items and locations are drawn independently, so a document may hold the same item and location
// twice, and the second line then works on totals the first has already changed.
Lines receiptLines(QRandomGenerator& random, int count) {
    const bench::CompanySize s = companySize();
    Lines lines;
    for (int n = 0; n < count; ++n) {
        const bool box = random.bounded(2) == 1;
        Line l;
        l.item = bench::itemId(random.bounded(s.items));
        l.loc = bench::locationId(random.bounded(s.locations));
        l.uom = box ? QStringLiteral("BOX") : QStringLiteral("PC");
        l.qty = 1 + random.bounded(40);
        l.factor = box ? 1.0 / 12 : 1.0;
        // Raw costs run from 10000 to 309999, so a line never has a cost of zero.
        l.cost = Currency::fromRaw(10000 + random.bounded(300000));
        lines.push_back(l);
    }
    return lines;
}

const QString kVendorType = QStringLiteral("V");
const QString kVendor = QStringLiteral("V001");
const QString kCustomerType = QStringLiteral("C");
const QString kCustomer = QStringLiteral("C001");

// --------------------------------------------------- the same statements

const char* const kRecCounter = "SELECT \"RecDocNo\" FROM Company";
// Runs after the counter has been read: the number a document gets is the one from before this
// update.
const char* const kRecCount = "UPDATE Company SET \"RecDocNo\" = \"RecDocNo\" + 1";
const char* const kRecHeader =
    "INSERT INTO Receive (DocNo, Type, ID, TranDate) VALUES (?, ?, ?, ?)";
const char* const kRecLine =
    "INSERT INTO ReceiveDetail (DocNo, Num, LocID, ItemID, Qty, Factor, UOM, UCost, "
    "Original_Cost, ExtCost) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* const kInventoryRec = totals::kInventoryReceipt;
const char* const kContactRec = totals::kContactReceipt;
const char* const kPriceRead =
    "SELECT AutoKey, \"Max\", \"Min\", \"Last\", \"New\" FROM PriceSchedule WHERE Type = ? AND ID "
    "= ? AND LocID = ? AND ItemID = ?";
// An aggregate without GROUP BY gives one row even when nothing matches. MaxDate is then NULL,
// which the floor reads as an invalid date.
const char* const kLatest = "SELECT MAX(TranDate) AS MaxDate FROM \"Receive\" WHERE Voided = 0";
const char* const kPriceWrite =
    "UPDATE PriceSchedule SET \"Max\" = ?, \"Min\" = ?, \"Last\" = ?, \"New\" = ? WHERE AutoKey = "
    "?";
const char* const kInventoryIn = totals::kInventoryIn;
const char* const kItemIn = totals::kItemIn;
// 27 columns but 24 parameters: ConvertedFactor, Proposed and "All" are constants in the text, so
// parameter numbers fall behind column positions. UOM, for instance, is the 18th column but
// parameter 16, and TransferType is the 27th but parameter 24. Adding a column or turning a
// constant into a parameter shifts the later bind numbers in ReceiptFloor::save.
const char* const kLotInsert =
    "INSERT INTO StockIn (ItemID, Type, DocNo, Num, LocID, TranDate, Batch, SerialNo, ExpDate, "
    "Notes, Qty, Original_Qty, Balance, Factor, ProposedFactor, ConvertedFactor, Proposed, UOM, "
    "ProposedUOM, Original_Cost, New_Cost, ProposedCost, Action, Serialized, StkType, \"All\", "
    "TransferType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, ?, ?, ?, ?, ?, ?, ?, "
    "?, 0, ?)";

const char* const kIssCounter = "SELECT \"IssDocNo\" FROM Company";
const char* const kIssCount = "UPDATE Company SET \"IssDocNo\" = \"IssDocNo\" + 1";
const char* const kIssHeader = "INSERT INTO Issue (DocNo, Type, ID, TranDate) VALUES (?, ?, ?, ?)";
const char* const kIssLine =
    "INSERT INTO IssueDetail (DocNo, Num, LocID, ItemID, Qty, Factor, UOM, UCost, Original_Cost, "
    "ExtCost, StockInKey) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* const kInventoryIss = totals::kInventoryIssue;
const char* const kItemIss = totals::kItemOut;
const char* const kContactIss = totals::kContactIssue;
// Type and Action are constants in the text, so DocNo, the third column, is parameter 2 and
// Balance, the last one bound, is parameter 14.
const char* const kStockOut =
    "INSERT INTO StockOut (ItemID, Type, DocNo, Num, LocID, TranDate, Batch, SerialNo, ExpDate, "
    "Qty, Factor, UOM, Original_Cost, New_Cost, Balance, Action) VALUES (?, 'I', ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, 4)";
const char* const kLotTake = totals::kTakeIssue;

// ------------------------------------------------------------ the floors

void execSql(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
}

// The C API floor: a prepared sqlite3_stmt and nothing else. Texts are
// bound as the UTF-8 the database holds.
class CStatement {
  public:
    // The persistent flag tells SQLite that the statement will be kept and run many times. If
    // preparing fails, SQLite leaves the handle null, so the throw leaves nothing to finalize.
    CStatement(db::Connection& c, const char* sql) {
        if (sqlite3_prepare_v3(c.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) !=
            SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(c.handle()));
        }
    }
    // Has to run before the connection closes. The benchmarks see to that by declaring the
    // connection ahead of the floors, since locals are destroyed in reverse order.
    ~CStatement() { sqlite3_finalize(st_); }
    // The handle has a single owner; a copy would finalize the same statement twice.
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    CStatement& bind(int i, double v) {
        sqlite3_bind_double(st_, i, v);
        return *this;
    }
    CStatement& bind(int i, qint64 v) {
        sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    // Without this overload an int argument would be ambiguous, as it converts equally well to
    // double and to qint64.
    CStatement& bind(int i, int v) { return bind(i, qint64(v)); }
    CStatement& bind(int i, Currency v) { return bind(i, v.toDouble()); }
    // The UTF-8 bytes live only until this method returns, so SQLite is told to take its own copy.
    CStatement& bind(int i, const QString& v) {
        const QByteArray t = v.toUtf8();
        sqlite3_bind_text(st_, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // An invalid date is stored as NULL. The issue and receipt floors rely on this for the expiry
    // date, which they pass as QDate().
    CStatement& bind(int i, const QDate& v) {
        if (!v.isValid()) {
            sqlite3_bind_null(st_, i);
            return *this;
        }
        // Ten characters such as 2024-06-01 and the terminating zero. The zero padding makes text
        // order the same as date order, which MAX(TranDate) needs.
        char text[11];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", v.year(), v.month(), v.day());
        sqlite3_bind_text(st_, i, text, 10, SQLITE_TRANSIENT);
        return *this;
    }
    // True while there is a row to read, false at the end. Every other result code becomes an
    // exception, so a failed statement cannot pass for one that found nothing.
    bool next() {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(st_)));
        }
        return false;
    }
    // Steps the statement to its end and resets it, which makes it ready for the next bind. The
    // result is the number of rows the last INSERT, UPDATE or DELETE changed; the issue floor
    // checks it to see whether its lot was updated.
    int run() {
        while (next()) {
        }
        sqlite3_reset(st_);
        return sqlite3_changes(sqlite3_db_handle(st_));
    }
    // Needed after a read that stops at its first row, because SQLite refuses new bindings on a
    // statement still in the middle of its rows. Values already bound survive a reset.
    void reset() { sqlite3_reset(st_); }
    double real(int col) const { return sqlite3_column_double(st_, col); }
    qint64 integer(int col) const { return sqlite3_column_int64(st_, col); }
    // NULL comes back as an invalid date instead of being parsed. The column must be read while
    // the statement stands on its row.
    QDate date(int col) const {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
        return t ? db::dateFromSql(QString::fromLatin1(t)) : QDate();
    }

  private:
    sqlite3_stmt* st_ = nullptr;
};

// The floor through the program's own statement class, bound by QVariant.
class QtStatement {
  public:
    // Offers the same calls as CStatement, so that one template of each floor runs on either class
    // and the two differ only in how they reach SQLite.
    QtStatement(db::Connection& c, const char* sql) : st_(c, QString::fromUtf8(sql)) {}
    template <typename T>
    QtStatement& bind(int i, const T& v) {
        st_.bind(i, QVariant::fromValue(v));
        return *this;
    }
    bool next() { return st_.next(); }
    // The issue floor compares this result with 1, so it has to be the number of rows changed, as
    // in CStatement.
    int run() { return st_.exec(); }
    void reset() { st_.reset(); }
    double real(int col) const { return st_.value(col).toDouble(); }
    qint64 integer(int col) const { return st_.value(col).toLongLong(); }
    QDate date(int col) const { return db::dateFromSql(st_.value(col).toString()); }

  private:
    db::Statement st_;
};

// A document kind's counter, as DocumentNumbering takes it.
template <typename S>
qint64 takeNumber(S& read, S& count) {
    // With the counter at 41 the document gets 41 and the counter is left at 42. The caller must
    // already be in its write transaction, or another connection could read the same number
    // between the two statements.
    read.next();
    const qint64 number = read.integer(0);
    read.reset();
    count.run();
    return number;
}

// S is CStatement or QtStatement. The statements are prepared once in the constructor and reused
// by every save, so the warm runs time no preparation, while the cold run builds the floor inside
// its timed part.
template <typename S>
struct ReceiptFloor {
    explicit ReceiptFloor(db::Connection& c)
        : counter(c, kRecCounter),
          count(c, kRecCount),
          header(c, kRecHeader),
          line(c, kRecLine),
          inventoryRec(c, kInventoryRec),
          contactRec(c, kContactRec),
          priceRead(c, kPriceRead),
          latest(c, kLatest),
          priceWrite(c, kPriceWrite),
          inventoryIn(c, kInventoryIn),
          itemIn(c, kItemIn),
          lot(c, kLotInsert) {}

    // Writes the header first and then, line by line, the detail row, the running totals, the
    // price schedule and the new lot, all in one transaction. takeTurns compares the logged
    // statements with the engine's, so a change to what the engine runs for a receipt has to be
    // repeated here.
    void save(sqlite3* db, const Lines& lines) {
        const QDate date = QDate::currentDate();
        // Takes the write lock at once, before the counter is read, so no other writer can come
        // between reading the number and raising it.
        execSql(db, "BEGIN IMMEDIATE");
        const qint64 docNo = takeNumber(counter, count);
        header.bind(1, docNo).bind(2, kVendorType).bind(3, kVendor).bind(4, date).run();
        int num = 0;
        for (const Line& l : lines) {
            // Totals are kept in base units, while the detail row and the lot keep the line's own
            // unit.
            const double q = l.qty / l.factor;
            const Currency value = l.cost.times(l.qty);
            // Cost per base unit. A BOX costing 120 at a factor of 1/12 gives 10 per PC; 5 boxes
            // then have a value of 5 x 120 = 600, the same as 60 PC at 10.
            const Currency base = l.cost.times(l.factor);
            ++num;
            line.bind(1, docNo).bind(2, num).bind(3, l.loc).bind(4, l.item).bind(5, l.qty);
            line.bind(6, l.factor).bind(7, l.uom).bind(8, l.cost).bind(9, base).bind(10, value);
            line.run();
            inventoryRec.bind(1, q).bind(2, value).bind(3, l.loc).bind(4, l.item).run();
            contactRec.bind(1, value).bind(2, kVendorType).bind(3, kVendor).run();
            priceRead.bind(1, kVendorType).bind(2, kVendor).bind(3, l.loc).bind(4, l.item);
            priceRead.next();
            const qint64 key = priceRead.integer(0);
            Currency max = Currency::fromDouble(priceRead.real(1));
            Currency min = Currency::fromDouble(priceRead.real(2));
            Currency last = Currency::fromDouble(priceRead.real(3));
            const bool isNew = priceRead.integer(4) != 0;
            // The row's columns are gone after the reset, so all five are copied out first. The
            // reset itself must come before the next line binds new keys.
            priceRead.reset();
            max = std::max(max, base);
            // A row still marked new has no earlier minimum worth comparing, so this cost becomes
            // its minimum outright. Otherwise the lower one stays: a stored 8 against a base cost
            // of 10 remains 8.
            min = isNew ? base : std::min(min, base);
            // Nothing in this loop writes to Receive, so the answer is the same for each line. It
            // is still asked per line, because the floor is there to repeat statements and not to
            // save any.
            latest.next();
            const QDate latestDate = latest.date(0);
            latest.reset();
            // A backdated receipt must not replace the last cost. With the latest receipt on
            // 2024-06-10, one dated 2024-06-09 leaves it alone and one dated 2024-06-10 sets it.
            // With no date to compare against, the cost is taken.
            if (!latestDate.isValid() || !(date < latestDate)) {
                last = base;
            }
            // The 0 clears the new mark, so the next receipt of this item compares with the
            // minimum stored here.
            priceWrite.bind(1, max).bind(2, min).bind(3, last).bind(4, 0).bind(5, key).run();
            // The first total is kept per location and item, the second per item alone, so both
            // have to move by the same base quantity.
            inventoryIn.bind(1, q).bind(2, l.loc).bind(3, l.item).run();
            itemIn.bind(1, q).bind(2, l.item).run();
            // A new lot starts untouched: quantity, original quantity and balance are all the
            // line's quantity, in the line's unit and not in base units.
            lot.bind(1, l.item).bind(2, QStringLiteral("R")).bind(3, docNo).bind(4, num);
            lot.bind(5, l.loc).bind(6, date).bind(7, QString()).bind(8, QString());
            lot.bind(9, QDate()).bind(10, QString()).bind(11, l.qty).bind(12, l.qty);
            lot.bind(13, l.qty).bind(14, l.factor).bind(15, l.factor).bind(16, l.uom);
            // The lot's three costs are per line unit, unlike the Original_Cost of the detail row,
            // which is per base unit.
            lot.bind(17, l.uom).bind(18, l.cost).bind(19, l.cost).bind(20, l.cost);
            lot.bind(21, lot::kReceipt).bind(22, 0).bind(23, 0).bind(24, 0).run();
        }
        // The commit belongs to the save and falls inside the measured time, as the engine's
        // commit does.
        execSql(db, "COMMIT");
    }

    S counter, count, header, line, inventoryRec, contactRec, priceRead, latest, priceWrite,
        inventoryIn, itemIn, lot;
};

// Built like the receipt floor, but each line takes from a lot already there, so a save works only
// with lines whose lot balance and cost are still current.
template <typename S>
struct IssueFloor {
    explicit IssueFloor(db::Connection& c)
        : counter(c, kIssCounter),
          count(c, kIssCount),
          header(c, kIssHeader),
          line(c, kIssLine),
          inventory(c, kInventoryIss),
          item(c, kItemIss),
          contact(c, kContactIss),
          out(c, kStockOut),
          lot(c, kLotTake) {}

    void save(sqlite3* db, const Lines& lines) {
        const QDate date = QDate::currentDate();
        execSql(db, "BEGIN IMMEDIATE");
        const qint64 docNo = takeNumber(counter, count);
        header.bind(1, docNo).bind(2, kCustomerType).bind(3, kCustomer).bind(4, date).run();
        int num = 0;
        for (const Line& l : lines) {
            const double q = l.qty / l.factor;
            const Currency value = l.cost.times(l.qty);
            ++num;
            line.bind(1, docNo).bind(2, num).bind(3, l.loc).bind(4, l.item).bind(5, l.qty);
            line.bind(6, l.factor).bind(7, l.uom).bind(8, l.cost).bind(9, l.cost);
            line.bind(10, value).bind(11, l.lotKey).run();
            // The base quantity is bound twice, as parameters 1 and 3, because the statement uses
            // it in two places.
            inventory.bind(1, q).bind(2, value).bind(3, q).bind(4, l.loc).bind(5, l.item).run();
            item.bind(1, q).bind(2, l.item).run();
            contact.bind(1, value).bind(2, kCustomerType).bind(3, kCustomer).run();
            out.bind(1, l.item).bind(2, docNo).bind(3, num).bind(4, l.loc).bind(5, date);
            out.bind(6, QString()).bind(7, QString()).bind(8, QDate()).bind(9, l.qty);
            out.bind(10, l.factor).bind(11, l.uom).bind(12, l.cost).bind(13, l.cost);
            out.bind(14, l.qty).run();
            // Lines are in the lot's own unit: ConvertedFactor 1.
            lot.bind(1, l.lotBalance - l.qty).bind(2, l.lotKey).bind(3, l.lotBalance);
            // The lot is found by its key together with the balance and cost read earlier. With a
            // balance of 30 and a quantity of 1, it becomes 29 only if it is still 30. If another
            // save has touched the lot, no row matches, the count is 0 and the save stops instead
            // of overwriting that change.
            if (lot.bind(4, l.lotCost).run() != 1) {
                throw std::runtime_error("floor: a lot changed since it was read");
            }
        }
        execSql(db, "COMMIT");
    }

    S counter, count, header, line, inventory, item, contact, out, lot;
};

// ------------------------------------------------------------- the engine

const db::PreparedSql& receiptHeaderSql() {
    // The engine writes header and detail rows with the very texts the floors use, so those
    // statements agree by construction. The static object is made once and handed to prepared() at
    // each save.
    static const db::PreparedSql sql{QString::fromUtf8(kRecHeader)};
    return sql;
}
const db::PreparedSql& receiptLineSql() {
    static const db::PreparedSql sql{QString::fromUtf8(kRecLine)};
    return sql;
}
const db::PreparedSql& issueHeaderSql() {
    static const db::PreparedSql sql{QString::fromUtf8(kIssHeader)};
    return sql;
}
const db::PreparedSql& issueLineSql() {
    static const db::PreparedSql sql{QString::fromUtf8(kIssLine)};
    return sql;
}

// A receipt saved the way the receive document saves it: numbering, header,
// then each line written and posted.
void saveReceiptThroughEngine(db::Connection& c, const Lines& lines) {
    const QDateTime date = QDateTime::currentDateTime();
    // The guard spans everything from the number to the last posting, which makes the document one
    // transaction like the floors' BEGIN IMMEDIATE and COMMIT.
    db::TransactionGuard t(c);
    const qint64 docNo = bench::takeDocumentNumber(c, "RecDocNo");
    c.prepared(receiptHeaderSql()).bindValues(docNo, kVendorType, kVendor, date.date()).exec();
    int num = 0;
    for (const Line& l : lines) {
        const Currency value = l.cost.times(l.qty);
        // The cost goes in twice: per line unit as UCost and, multiplied by the factor, per base
        // unit as Original_Cost. The floor binds the same pair as parameters 8 and 9.
        c.prepared(receiptLineSql())
            .bindValues(docNo, ++num, l.loc, l.item, l.qty, l.factor, l.uom, l.cost,
                        l.cost.times(l.factor), value)
            .exec();
        // Counterpart of the floor's totals and price statements; the call after it is the
        // counterpart of the lot insert. Both get quantity and factor separately, where the floor
        // divides them itself.
        PostReceiptTotals(c, l.item, l.loc, kVendorType, kVendor, l.qty, l.factor, l.cost, l.cost,
                          value, date, true);
        PostStockInLine(c, l.item, l.loc, l.uom, QString(), QString(), QString(), l.qty, l.factor,
                        value, l.cost, docNo, num, 0, date, QDateTime(), false, false,
                        lot::kReceipt, 0);
    }
    t.commit();
}

// An issue saved the way the issue document saves it: the lines confirmed
// from the offset page, then the page's picked lots written back.
void saveIssueThroughEngine(db::Connection& c, const Lines& lines, db::DataSet& page) {
    const QDateTime date = QDateTime::currentDateTime();
    // The page must be the one the lines were picked from: the lines say what is issued, but the
    // lots to reduce come from the page's picks.
    db::TransactionGuard t(c);
    const qint64 docNo = bench::takeDocumentNumber(c, "IssDocNo");
    c.prepared(issueHeaderSql()).bindValues(docNo, kCustomerType, kCustomer, date.date()).exec();
    int num = 0;
    for (const Line& l : lines) {
        const Currency value = l.cost.times(l.qty);
        c.prepared(issueLineSql())
            .bindValues(docNo, ++num, l.loc, l.item, l.qty, l.factor, l.uom, l.cost, l.cost, value,
                        l.lotKey)
            .exec();
        PostIssueLine(c, l.item, l.loc, l.uom, QString(), QString(), kCustomerType, kCustomer,
                      l.qty, l.factor, l.cost, value, docNo, num, date, QDateTime(), false);
    }
    // Stays inside the transaction, so the lots and the issue lines that name them are saved
    // together or not at all.
    WritePickedLots(c, PickedLots(page), LotTake::Issue);
    t.commit();
}

// ------------------------------------------------------- offset pages

// Lots for one item at L1, posted as receipts are, so that its page lists
// `count` open lots.
void addLots(db::Connection& c, int item, int count) {
    // Counts what is already open, so the call only tops up. With 3 open lots and a count of 10 it
    // adds numbers 3 to 9, seven lots; an item that has 10 or more gets none.
    const QString id = bench::itemId(item);
    const int have =
        c.scalar(QStringLiteral("SELECT count(*) FROM StockIn WHERE ItemID = ? AND Balance > 0"),
                 {id})
            .toInt();
    db::TransactionGuard t(c);
    const QDateTime date(QDate(2024, 6, 1), QTime());
    for (int n = have; n < count; ++n) {
        // The raw figures belong together: a quantity of 1000 at a raw cost of 25000 makes the raw
        // value of 25000000. Changing one means changing the others.
        PostStockInLine(c, id, QStringLiteral("L1"), QStringLiteral("PC"), QString(), QString(),
                        QStringLiteral("Lot %1").arg(n), 1000, 1, Currency::fromRaw(25000000),
                        Currency::fromRaw(25000), 900000 + item, n + 1, 0, date, QDateTime(), false,
                        false, lot::kReceipt, 0);
    }
    t.commit();
}

// The page of one item's open lots, or of every lot with some left.
void openPage(db::DataSet& page, TLotPicks& picks, db::Connection& c, const QString& itemId) {
    page.setConnection(&c);
    picks.setConnection(&c);
    // Ties the page to the pick handlers that pickLots sets off when it writes Proposed.
    picks.attachQuantityPage(page);
    if (itemId.isEmpty()) {
        // Each pick takes one unit, so a lot with at least 2 is never emptied by it. The order by
        // key gives the rows fixed places, so the same offset leads to the same lots on a fresh
        // copy.
        page.setSql(TLotPicks::baseSql() + QStringLiteral(" AND Balance >= 2 ORDER BY AutoKey"));
    } else {
        page.setSql(TLotPicks::baseSql() + QStringLiteral(" AND StockIn.ItemID = :ItemID"));
        page.setParameter(QStringLiteral("ItemID"), itemId);
    }
    page.open();
}

Line lineFromRow(const db::DataSet& page, int row) {
    // Reads by row number and leaves the page's current row where it is, so floor lines can be
    // collected between the engine's picks.
    const auto v = [&page, row](const char* field) {
        return page.valueAt(row, page.fieldIndex(QLatin1String(field)));
    };
    Line l;
    l.item = v("ItemID").toString();
    l.loc = v("LocID").toString();
    l.uom = v("UOM").toString();
    l.qty = 1;
    l.factor = v("Factor").toDouble();
    l.lotKey = v("AutoKey").toLongLong();
    l.lotBalance = v("Balance").toDouble();
    l.lotCost = v("New_Cost").value<Currency>();
    // An issue line goes out at the cost of its lot and in the lot's unit, so quantity and balance
    // can be subtracted without conversion.
    l.cost = l.lotCost;
    return l;
}

// Picks one unit from each of `count` lots of the page for the engine
// (through the page's handlers, as the user does) and takes lines from as
// many other lots for each floor. Returns the engine's lines, as Confirm
// makes them.
Lines pickLots(db::DataSet& page, int count, int offset, Lines* cLines, Lines* stmtLines) {
    Lines engine;
    cLines->clear();
    stmtLines->clear();
    const int rows = page.recordCount();
    // Spread over the page, never the same lot twice.
    const int stride = std::max(1, rows / std::max(1, 3 * count));
    // With 10000 rows and a count of 10 the stride is 333, and the last step is 29 x 333 = 9657,
    // short of a full round, so no row comes twice; the offset only turns the whole pattern. With
    // fewer rows than 3 x count the stride is 1 and the loop ends at the last row, leaving the
    // sides with shorter documents.
    for (int n = 0; n < 3 * count && n < rows; ++n) {
        const int row = (offset + n * stride) % rows;
        // Remainder 0 is the engine's, 1 the C API floor's and 2 the db::Statement floor's. The
        // lots must not overlap: a side that took from another's lot would change the balance the
        // other has read, and its save would fail.
        if (n % 3) {
            (n % 3 == 1 ? cLines : stmtLines)->push_back(lineFromRow(page, row));
            continue;
        }
        page.moveTo(row);
        page.edit();
        page.setValue(QStringLiteral("Proposed"), 1.0);
        Line l = lineFromRow(page, row);
        // Read back from the page and not assumed to be 1, so the line agrees with whatever the
        // handlers left there.
        l.qty = page.asDouble(QStringLiteral("Proposed"));
        engine.push_back(l);
    }
    return engine;
}

// ------------------------------------------------------------- the runs

// The three sides of one measure; each gets a fresh document per turn.
struct Sides {
    // The callers' lambdas hold references to their local lines, connection and floors, so a Sides
    // object must not outlive the function that fills it.
    std::function<void()> engine, cFloor, stmtFloor;
    // Untimed, before every turn: the documents of the next turn.
    std::function<void()> prepare;
};

// Warms and checks the three sides once, then times them in turn on one connection. Only the saves
// lie between the clock readings; preparing the documents does not.
void takeTurns(benchmark::State& state, sqlite3* db, Sides& sides, int repetitions) {
    bench::Samples engine, cFloor, stmtFloor;
    // Index 0 is the engine throughout: the logs, the samples and the test for side 0 below all
    // depend on this order.
    const std::function<void()>* order[] = {&sides.engine, &sides.cFloor, &sides.stmtFloor};
    bench::Samples* samples[] = {&engine, &cFloor, &stmtFloor};
    // One untimed save each, its statements logged: a floor must run the
    // engine's.
    sides.prepare();
    std::vector<std::unique_ptr<bench::StatementLog>> logs;
    for (const auto* side : order) {
        // Each log covers one side only and is stopped before the next begins. None is left
        // running in the timed part, where logging would add to the measured saves.
        logs.push_back(std::make_unique<bench::StatementLog>(db));
        (*side)();
        logs.back()->stop();
    }
    bench::sameStatements(state, "same_statements_c", "C API floor", *logs[0], *logs[1]);
    bench::sameStatements(state, "same_statements_stmt", "db::Statement floor", *logs[0], *logs[2]);
    for (auto _ : state) {
        for (int r = 0; r < repetitions; ++r) {
            sides.prepare();
            double total = 0;
            // Repetition 0 runs sides 0, 1, 2, repetition 1 runs 1, 2, 0 and repetition 2 runs 2,
            // 0, 1, so over three repetitions each side has had each place once.
            for (int k = 0; k < 3; ++k) {
                // Each side goes first in turn.
                const int side = (r + k) % 3;
                const double start = bench::now();
                (*order[side])();
                const double ms = bench::now() - start;
                samples[side]->add(ms);
                // The time given to the benchmark library is the engine's alone; the floors show
                // only in the counters.
                if (side == 0) {
                    total += ms;
                }
            }
            state.SetIterationTime(total / 1000);
        }
    }
    bench::report(state, "engine", engine);
    bench::report(state, "cfloor", cFloor);
    bench::report(state, "stmtfloor", stmtFloor);
    bench::reportRatio(state, "ratio_c", engine, cFloor);
    bench::reportRatio(state, "ratio_stmt", engine, stmtFloor);
}

// Read while the program starts, so the variable has to be set before launch.
const int kRepetitions = bench::environmentInt("BENCH_REPETITIONS", 20);

void BM_Receipt100(benchmark::State& state) {
    db::Connection c;
    c.open(bench::freshCopy(generatedFile(), QStringLiteral("receipt.zqv")));
    ReceiptFloor<CStatement> cFloor(c);
    ReceiptFloor<QtStatement> stmtFloor(c);
    // The fixed seed repeats the same sequence of documents in each run. The three sides draw from
    // one stream one after the other, so their lines differ but have the same spread.
    QRandomGenerator random(7);
    Lines engineLines, cLines, stmtLines;
    Sides sides;
    sides.prepare = [&] {
        engineLines = receiptLines(random, 100);
        cLines = receiptLines(random, 100);
        stmtLines = receiptLines(random, 100);
    };
    sides.engine = [&] { saveReceiptThroughEngine(c, engineLines); };
    sides.cFloor = [&] { cFloor.save(c.handle(), cLines); };
    sides.stmtFloor = [&] { stmtFloor.save(c.handle(), stmtLines); };
    takeTurns(state, c.handle(), sides, kRepetitions);
}

// Issues of `lines` lines from the page of every lot with stock (item
// empty), or of one item's lots.
void issueRun(benchmark::State& state, const QString& file, const QString& item, int lines) {
    // The file comes from the caller, so that it can be given extra lots before this connection
    // opens it.
    db::Connection c;
    c.open(file);
    IssueFloor<CStatement> cFloor(c);
    IssueFloor<QtStatement> stmtFloor(c);
    TLotPicks picks;
    db::DataSet page(QStringLiteral("queStockIn"));
    openPage(page, picks, c, item);
    Lines engineLines, cLines, stmtLines;
    int offset = 0;
    Sides sides;
    sides.prepare = [&] {
        // The page as a new document opens it: read again, no picks.
        page.requery();
        // Must follow the requery: the saves of the last turn lowered some balances, and a line
        // built from the old rows would fail the floor's check on its lot.
        engineLines = pickLots(page, lines, offset, &cLines, &stmtLines);
        // Moves the next turn's picks seven rows on, so the turns do not keep drawing on the same
        // lots.
        offset += 7;
    };
    sides.engine = [&] { saveIssueThroughEngine(c, engineLines, page); };
    sides.cFloor = [&] { cFloor.save(c.handle(), cLines); };
    sides.stmtFloor = [&] { stmtFloor.save(c.handle(), stmtLines); };
    takeTurns(state, c.handle(), sides, kRepetitions);
}

void BM_Issue100(benchmark::State& state) {
    issueRun(state, bench::freshCopy(generatedFile(), QStringLiteral("issue.zqv")), QString(), 100);
}

// Ten lines from an item with 10,000 open lots: what the save costs where
// the page is long.
void BM_Issue10From10000Lots(benchmark::State& state) {
    const QString file = bench::freshCopy(generatedFile(), QStringLiteral("issue10.zqv"));
    {
        // A connection of its own, closed at the end of the block before issueRun opens the file.
        db::Connection c;
        c.open(file);
        addLots(c, 3, 10000);
    }
    issueRun(state, file, bench::itemId(3), 10);
}

// The first save of a fresh connection on a file dropped from the page
// cache; the floors prepare their statements inside the time, as the
// engine does at its first save.
template <typename MakeLines, typename Engine, typename Floor>
void coldRun(benchmark::State& state, const QString& name, MakeLines makeLines, Engine engineSave,
             Floor floorSave) {
    // One copy serves all repetitions, so each save finds the documents of those before it. What
    // makes a turn cold is the dropped cache and the new connection, not a new file.
    const QString file = bench::freshCopy(generatedFile(), name);
    QRandomGenerator random(11);
    bench::Samples engine, cFloor;
    const int repetitions = bench::environmentInt("BENCH_COLD_REPETITIONS", 7);
    for (auto _ : state) {
        for (int r = 0; r < repetitions; ++r) {
            // Even repetitions start with the engine, odd ones with the floor.
            for (int k = 0; k < 2; ++k) {
                const bool engineTurn = (r + k) % 2 == 0;
                // Comes before opening, so the connection starts without the file's pages in the
                // system's cache.
                bench::dropFromPageCache(file);
                db::Connection c;
                c.open(file);
                // Outside the time, but it may read from the file: the issue variant loads its
                // whole page here, and the pages that brings in are warm for the save.
                const Lines lines = makeLines(c, random);
                const double start = bench::now();
                if (engineTurn) {
                    engineSave(c, lines);
                } else {
                    floorSave(c, lines);
                }
                (engineTurn ? engine : cFloor).add(bench::now() - start);
            }
        }
        state.SetIterationTime(engine.median() / 1000);
    }
    bench::report(state, "engine", engine);
    bench::report(state, "cfloor", cFloor);
    bench::reportRatio(state, "ratio_c", engine, cFloor);
}

void BM_Receipt100Cold(benchmark::State& state) {
    coldRun(
        state, QStringLiteral("receipt-cold.zqv"),
        [](db::Connection&, QRandomGenerator& random) { return receiptLines(random, 100); },
        saveReceiptThroughEngine,
        [](db::Connection& c, const Lines& lines) {
            // Built inside the timed call on purpose: this is where the floor's statements are
            // prepared.
            ReceiptFloor<CStatement> floor(c);
            floor.save(c.handle(), lines);
        });
}

void BM_Issue100Cold(benchmark::State& state) {
    // The offset page is read and picked before the time starts, as it is
    // before a save; the engine's page carries the picks of its lines.
    std::unique_ptr<db::DataSet> page;
    // Kept outside the lambdas because the page is filled when the lines are made and needed again
    // when the engine saves.
    std::unique_ptr<TLotPicks> picks;
    int offset = 0;
    coldRun(
        state, QStringLiteral("issue-cold.zqv"),
        [&](db::Connection& c, QRandomGenerator&) {
            // Made anew each turn, since each turn has a new connection.
            page = std::make_unique<db::DataSet>(QStringLiteral("queStockIn"));
            picks = std::make_unique<TLotPicks>();
            openPage(*page, *picks, c, QString());
            Lines cLines, stmtLines;
            // Whichever side has the turn saves the lines returned here; on a floor turn the
            // page's picks are simply not written. The two floor lists are filled and dropped. The
            // offset is raised before it is used, so the first turn starts at row 13.
            return pickLots(*page, 100, offset += 13, &cLines, &stmtLines);
        },
        [&](db::Connection& c, const Lines& lines) { saveIssueThroughEngine(c, lines, *page); },
        [](db::Connection& c, const Lines& lines) {
            IssueFloor<CStatement> floor(c);
            floor.save(c.handle(), lines);
        });
}

// ------------------------------------------------------- the pick page

// The offset page of one item with `range(0)` open lots read into its data
// set, beside the floor: the same SELECT stepped through the C API with
// every value copied into memory.
void BM_PickPageLoad(benchmark::State& state) {
    // The function runs once for each size, and the static path lets all of them share one copy,
    // so the 50000 lots are posted only once.
    static QString file;
    if (file.isEmpty()) {
        file = bench::freshCopy(generatedFile(), QStringLiteral("pick.zqv"));
        db::Connection c;
        c.open(file);
        addLots(c, 0, 10);
        addLots(c, 1, 1000);
        addLots(c, 2, 50000);
    }
    const int lots = int(state.range(0));
    // Has to match the addLots calls above: item 0 for 10 lots, item 1 for 1000, item 2 for any
    // other size.
    const QString item = bench::itemId(lots == 10 ? 0 : lots == 1000 ? 1 : 2);
    db::Connection c;
    c.open(file);
    TLotPicks picks;
    db::DataSet page(QStringLiteral("queStockIn"));
    openPage(page, picks, c, item);
    // The same text openPage gives the page for one item. If the two drift apart, the ratio
    // compares different queries.
    const QByteArray sql =
        (TLotPicks::baseSql() + QStringLiteral(" AND StockIn.ItemID = :ItemID")).toUtf8();
    bench::Samples engine, floor;
    std::size_t bytes = 0;
    const auto runFloor = [&] { bench::selectIntoMemory(c.handle(), sql, {item}, &bytes); };
    const auto runEngine = [&] {
        page.close();
        page.open();
    };
    // One untimed run of each, so neither side pays for the first reading of the pages.
    runFloor();
    runEngine();
    const int repetitions = lots >= 50000 ? 10 : 30;
    for (auto _ : state) {
        for (int r = 0; r < repetitions; ++r) {
            for (int k = 0; k < 2; ++k) {
                const bool engineTurn = (r + k) % 2 == 0;
                const double start = bench::now();
                engineTurn ? runEngine() : runFloor();
                (engineTurn ? engine : floor).add(bench::now() - start);
            }
        }
        state.SetIterationTime(engine.median() / 1000);
    }
    // The number of rows the page really holds, which is more than asked for if the item had more
    // open lots to begin with.
    state.counters["lots"] = page.recordCount();
    state.counters["floor_bytes_per_row"] = double(bytes) / std::max(1, page.recordCount());
    bench::report(state, "page", engine);
    bench::report(state, "select", floor);
    bench::reportRatio(state, "ratio", engine, floor);
}

// One iteration, because the repetitions are looped inside the function, and manual time, so that
// copying files and preparing documents stay out of the result.
BENCHMARK(BM_Receipt100)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_Issue100)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_Issue10From10000Lots)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_Receipt100Cold)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_Issue100Cold)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
// A new size here also needs its own item in BM_PickPageLoad, or it would measure the item with
// 50000 lots.
BENCHMARK(BM_PickPageLoad)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace

// No window is opened here, so the core application is enough.
int main(int argc, char** argv) {
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
