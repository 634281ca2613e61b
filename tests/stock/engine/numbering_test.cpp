// Document numbers taken inside the save: the shown number while it is
// still the counter, else one above the table's highest with a note for
// after the commit; a number already on file refuses the save whole.

#include "data/document_numbering.h"
#include "tests/stock/engine/stock_engine_test_support.h"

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

}  // namespace
