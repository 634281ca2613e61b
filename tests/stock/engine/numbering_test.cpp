// Document numbers taken inside the save: the shown number while it is
// still the counter, else one above the table's highest with a note for
// after the commit; a number already on file refuses the save whole.

#include "data/document_numbering.h"
#include "tests/stock/engine/stock_engine_test_support.h"

#include <sqlite3.h>

#include <cstring>
#include <limits>

using stock::StockDocumentKind;
using namespace stocktest;

namespace {

class Numbering : public EngineTest {
  protected:
    stock::StockDocumentResult save(qint64 shown) {
        stock::StockDocumentHeader h = header();
        h.DocNo = shown;
        return stock::SaveStockDocument(ctx, StockDocumentKind::Receive, h,
                                        {line("NUT", "MAIN", 1, "1")});
    }
    qint64 counter() {
        return c.scalar(QStringLiteral("SELECT RecDocNo FROM Company")).toLongLong();
    }
    void setCounter(qint64 n) { c.exec(QStringLiteral("UPDATE Company SET RecDocNo = ?"), {n}); }
};

TEST_F(Numbering, NewShowsTheCounterAndMakesZeroOne) {
    setCounter(0);
    EXPECT_EQ(NewDocumentCounter(c, kReceiveNumbering), 1);
    EXPECT_EQ(counter(), 1);
    setCounter(41);
    EXPECT_EQ(NewDocumentCounter(c, kReceiveNumbering), 41);
}

TEST_F(Numbering, TakesTheShownNumberOrRecoversFromTheTable) {
    struct Case {
        const char* what;
        std::vector<qint64> onFile;  // receipts saved before, by number
        qint64 counterAtSave;
        qint64 shown;
        qint64 stored;
        qint64 counterAfter;
        const char* note;
    };
    const Case cases[] = {
        {"shown is the counter", {}, 5, 5, 5, 6, ""},
        {"taken since New",
         {5, 6},
         7,
         5,
         7,
         8,
         "Receive no 5 has just been taken. New Receive no is 7."},
        {"counter edited below the table",
         {1, 2, 3},
         2,
         9,
         4,
         5,
         "Receive no 9 has just been taken. New Receive no is 4."},
        {"empty table numbers from 1",
         {},
         3,
         9,
         1,
         2,
         "Receive no 9 has just been taken. New Receive no is 1."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c.exec(QStringLiteral("DELETE FROM StockIn"));
        c.exec(QStringLiteral("DELETE FROM ReceiveDetail"));
        c.exec(QStringLiteral("DELETE FROM Receive"));
        for (qint64 n : k.onFile) {
            c.exec(QStringLiteral("INSERT INTO Receive (DocNo, Type, ID) VALUES (?, 'V', 'ACME')"),
                   {n});
        }
        setCounter(k.counterAtSave);
        auto r = save(k.shown);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.DocNo, k.stored);
        EXPECT_EQ(counter(), k.counterAfter);
        EXPECT_EQ(boxesOf(r).join(QLatin1Char('/')), QLatin1String(k.note));
    }
}

TEST_F(Numbering, ANumberAlreadyOnFileRefusesTheSaveAndChangesNothing) {
    ASSERT_TRUE(save(counter()).ok);
    setCounter(1);  // points at the receipt just saved
    const QByteArray before = fileBytes();

    auto r = save(1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(boxesOf(r),
              QStringList{QStringLiteral("This Receive no has already been used. Please set the "
                                         "Receive no to a new value in Company Info.")});
    EXPECT_TRUE(fileBytes() == before);
}

// The largest number a counter holds can be shown but not taken: no
// number could follow it. Refused in words that name the counter, with the
// file as it was, whether the counter or the table's highest number is the
// one.
TEST_F(Numbering, ANumberNoneCanFollowRefusesTheSaveAndChangesNothing) {
    const qint64 largest = std::numeric_limits<qint64>::max();
    const QString refusal = QStringLiteral(
        "The Receive no %1 cannot be followed by another number. Please set the "
        "Receive no to a new value in Company Info.");
    // One below the largest is taken, and leaves the largest to show.
    setCounter(largest - 1);
    auto r = save(largest - 1);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.DocNo, largest - 1);
    EXPECT_EQ(counter(), largest);
    EXPECT_EQ(NewDocumentCounter(c, kReceiveNumbering), largest);

    const struct {
        const char* what;
        qint64 shown;
        qint64 named;
    } cases[] = {
        {"the counter", largest, largest},
        // Recovered from the table: one above largest - 1 is the largest.
        {"the table's highest", 3, largest},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const QByteArray before = fileBytes();
        auto refused = save(k.shown);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(boxesOf(refused), QStringList{refusal.arg(k.named)});
        EXPECT_TRUE(fileBytes() == before);
    }
}

// New sets a counter never used to 1 only while it still is 0: another
// workstation that moved it between New's read and its update keeps its
// number.
TEST_F(Numbering, NewLeavesACounterAnotherWorkstationMovedMeanwhile) {
    setCounter(0);
    db::Connection other;
    other.open(dir.file(QStringLiteral("c.zqv")));
    struct Hook {
        db::Connection* other;
        bool moved = false;
    } hook{&other};
    // Runs as each statement of this connection starts, before it takes
    // any lock: New's update finds the counter the other workstation left.
    sqlite3_trace_v2(
        c.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) {
            auto* h = static_cast<Hook*>(context);
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
            if (!h->moved && sql && std::strncmp(sql, "UPDATE", 6) == 0) {
                // Nothing may be thrown through SQLite's own frames.
                try {
                    h->other->exec(QStringLiteral("UPDATE Company SET RecDocNo = 7"));
                    h->moved = true;
                } catch (const std::exception&) {
                }
            }
            return 0;
        },
        &hook);
    const qint64 shown = NewDocumentCounter(c, kReceiveNumbering);
    sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr);
    ASSERT_TRUE(hook.moved);
    EXPECT_EQ(shown, 7);
    EXPECT_EQ(counter(), 7);
}

}  // namespace
