#include "platform/db/sql_value.h"
#include "platform/db/connection.h"
#include "platform/db/currency.h"
#include "platform/db/db_error.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using db::Currency;
using db::FieldType;

TEST(SqlDates, WriteTheIsoTextOfTheColumnKind) {
    EXPECT_EQ(db::dateToSql(QDate(2024, 2, 29)), "2024-02-29");
    EXPECT_EQ(db::dateToSql(QDate(1999, 1, 5)), "1999-01-05");
    EXPECT_EQ(db::dateToSql(QDate()), QString());
    // Milliseconds are not kept: the column holds whole seconds.
    EXPECT_EQ(db::dateTimeToSql(QDateTime(QDate(2024, 1, 5), QTime(7, 8, 9, 500))),
              "2024-01-05 07:08:09");
    EXPECT_EQ(db::dateTimeToSql(QDateTime(QDate(2001, 12, 31), QTime(23, 59, 59))),
              "2001-12-31 23:59:59");
    EXPECT_EQ(db::dateTimeToSql(QDateTime()), QString());
}

TEST(SqlDates, ReadEitherFormAndRefuseOtherText) {
    struct Case {
        QString text;
        QDate date;
        QDateTime dateTime;
    };
    const std::vector<Case> cases = {
        {"2024-02-29", QDate(2024, 2, 29), QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"2024-01-05 07:08:09", QDate(2024, 1, 5), QDateTime(QDate(2024, 1, 5), QTime(7, 8, 9))},
        {"2024-01-05T07:08:09", QDate(2024, 1, 5), QDateTime(QDate(2024, 1, 5), QTime(7, 8, 9))},
        {"2023-02-29", QDate(), QDateTime()},
        {"05/01/2024", QDate(), QDateTime()},
        {"", QDate(), QDateTime()},
        {"not a date", QDate(), QDateTime()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(db::dateFromSql(c.text), c.date) << c.text.toStdString();
        EXPECT_EQ(db::dateTimeFromSql(c.text), c.dateTime) << c.text.toStdString();
    }
}

TEST(DeclaredType, TellsTheKindsTheSchemaUses) {
    struct Case {
        QString declared;
        FieldType type;
        int width;
    };
    const std::vector<Case> cases = {
        {"TEXT(50)", FieldType::Text, 50},    {"text(5)", FieldType::Text, 5},
        {"TEXT", FieldType::Text, 0},         {"LONGTEXT", FieldType::Memo, 0},
        {"INTEGER", FieldType::Integer, 0},   {"SMALLINT", FieldType::Integer, 0},
        {"DOUBLE", FieldType::Double, 0},     {"CURRENCY REAL", FieldType::Currency, 0},
        {"BOOLEAN", FieldType::Boolean, 0},   {"DATE", FieldType::Date, 0},
        {"DATETIME", FieldType::DateTime, 0}, {"BLOB", FieldType::Blob, 0},
        {"", FieldType::Unknown, 0},          {"  datetime ", FieldType::DateTime, 0},
    };
    for (const Case& c : cases) {
        const db::DeclaredType t = db::parseDeclaredType(c.declared);
        EXPECT_EQ(t.type, c.type) << c.declared.toStdString();
        EXPECT_EQ(t.width, c.width) << c.declared.toStdString();
    }
}

TEST(CoerceToFieldType, ConvertsWhatCodeAssignsToTheFieldsType) {
    const auto money = [](const QVariant& v) { return v.value<Currency>().raw(); };
    EXPECT_EQ(money(db::coerceToFieldType(QVariant(12.34565), FieldType::Currency)), 123456);
    EXPECT_EQ(money(db::coerceToFieldType(QVariant(3), FieldType::Currency)), 30000);
    EXPECT_EQ(
        money(db::coerceToFieldType(QVariant(QStringLiteral("1,234.5")), FieldType::Currency)),
        12345000);
    EXPECT_EQ(db::coerceToFieldType(QVariant(QStringLiteral("2024-03-01")), FieldType::Date),
              QVariant(QDate(2024, 3, 1)));
    EXPECT_EQ(db::coerceToFieldType(QVariant(QDateTime(QDate(2024, 3, 1), QTime(10, 0))),
                                    FieldType::Date),
              QVariant(QDate(2024, 3, 1)));
    EXPECT_EQ(db::coerceToFieldType(QVariant(QDate(2024, 3, 1)), FieldType::DateTime),
              QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
    EXPECT_EQ(db::coerceToFieldType(QVariant(QStringLiteral("Yes")), FieldType::Boolean),
              QVariant(true));
    EXPECT_EQ(db::coerceToFieldType(QVariant(QStringLiteral("false")), FieldType::Boolean),
              QVariant(false));
    EXPECT_EQ(
        db::coerceToFieldType(QVariant::fromValue(Currency::fromRaw(-123400)), FieldType::Text),
        QVariant(QStringLiteral("-12.3400")));
    EXPECT_FALSE(db::coerceToFieldType(QVariant(), FieldType::Integer).isValid());
    // No date at all makes the field null rather than an invalid date that
    // would be written as ''.
    for (FieldType type : {FieldType::Date, FieldType::DateTime}) {
        EXPECT_TRUE(db::coerceToFieldType(QVariant(QString()), type).isNull());
        EXPECT_TRUE(db::coerceToFieldType(QVariant(QStringLiteral("31/12/2024")), type).isNull());
        EXPECT_TRUE(db::coerceToFieldType(QVariant(QDate()), type).isNull());
        EXPECT_TRUE(db::coerceToFieldType(QVariant(QDateTime()), type).isNull());
    }
}

TEST(SameStoredValue, TellsAnEditFromNoChange) {
    const QVariant a = QVariant::fromValue(Currency::fromRaw(10000));
    EXPECT_TRUE(db::sameStoredValue(a, QVariant::fromValue(Currency::fromRaw(10000))));
    EXPECT_FALSE(db::sameStoredValue(a, QVariant::fromValue(Currency::fromRaw(10001))));
    EXPECT_TRUE(db::sameStoredValue(QVariant(), QVariant(QMetaType(QMetaType::QString))));
    EXPECT_FALSE(db::sameStoredValue(QVariant(), QVariant(0)));
    // A change of letter case is an edit the user wants written.
    EXPECT_FALSE(
        db::sameStoredValue(QVariant(QStringLiteral("bolt")), QVariant(QStringLiteral("Bolt"))));
    EXPECT_TRUE(db::sameStoredValue(QVariant(qlonglong(5)), QVariant(5)));
}

// Values written through bound parameters and read back by declared type.
class StoredValues : public ::testing::Test {
  protected:
    void SetUp() override {
        conn.open(dir.file("values.zqv"), db::Connection::OpenMode::CreateNew);
        conn.execScript(
            "CREATE TABLE V (ID INTEGER PRIMARY KEY, D DATE, DT DATETIME, M CURRENCY REAL, "
            "B BOOLEAN, X BLOB, N LONGTEXT, T TEXT(10), F DOUBLE)");
    }

    QVariant readBack(const QString& column, int id = 1) {
        db::Statement st(
            conn, QStringLiteral("SELECT %1 FROM V WHERE ID = ?").arg(db::quoteIdentifier(column)));
        st.bind(1, id);
        EXPECT_TRUE(st.next());
        return st.value(0);
    }

    testsupport::TempDir dir;
    db::Connection conn;
};

TEST_F(StoredValues, RoundTripThroughTheirDeclaredTypes) {
    const QDate date(2024, 2, 29);
    const QDateTime stamp(QDate(2023, 12, 31), QTime(23, 59, 58));
    const QByteArray blob("\x00\x01\xff zip", 7);
    conn.exec("INSERT INTO V (ID, D, DT, M, B, X, N, T, F) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?)",
              {date, stamp, QVariant::fromValue(Currency::fromRaw(-739502)), true, blob,
               QStringLiteral("line one\nline two"), QStringLiteral("caf\u00e9"), 0.125});

    // The file holds what other programs and the Parts' SQL expect.
    EXPECT_EQ(conn.scalar("SELECT D || '|' || DT FROM V").toString(),
              "2024-02-29|2023-12-31 23:59:58");
    EXPECT_EQ(conn.scalar("SELECT typeof(M) || '|' || typeof(B) || '|' || B FROM V").toString(),
              "real|integer|1");
    EXPECT_DOUBLE_EQ(conn.scalar("SELECT M FROM V").toDouble(), -73.9502);

    EXPECT_EQ(readBack("D"), QVariant(date));
    EXPECT_EQ(readBack("DT"), QVariant(stamp));
    EXPECT_EQ(readBack("M").value<Currency>().raw(), -739502);
    EXPECT_EQ(readBack("M").metaType(), QMetaType::fromType<Currency>());
    EXPECT_EQ(readBack("B"), QVariant(true));
    EXPECT_EQ(readBack("X").toByteArray(), blob);
    EXPECT_EQ(readBack("N").toString(), "line one\nline two");
    EXPECT_EQ(readBack("T").toString(), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(readBack("F").toDouble(), 0.125);
}

TEST_F(StoredValues, MoneyColumnsHaveRealAffinityAndReadBackRounded) {
    // An integer written by SQL is stored as REAL, and a REAL with more
    // decimals (a SUM or a product in the Parts' SQL) reads back rounded.
    conn.exec("INSERT INTO V (ID, M) VALUES (1, 5), (2, 0.0002), (3, 2.71828), (4, 0.1 + 0.2)");
    EXPECT_EQ(conn.scalar("SELECT group_concat(typeof(M)) FROM V").toString(),
              "real,real,real,real");
    EXPECT_EQ(readBack("M", 1).value<Currency>().raw(), 50000);
    EXPECT_EQ(readBack("M", 2).value<Currency>().raw(), 2);
    EXPECT_EQ(readBack("M", 3).value<Currency>().raw(), 27183);
    EXPECT_EQ(readBack("M", 4).value<Currency>().raw(), 3000);
}

TEST_F(StoredValues, NullsStayNullWhateverTheType) {
    conn.exec("INSERT INTO V (ID) VALUES (1)");
    for (const char* column : {"D", "DT", "M", "B", "X", "N", "T", "F"}) {
        const QVariant v = readBack(column);
        EXPECT_TRUE(!v.isValid() || v.isNull()) << column;
    }
    // Binding an invalid date or a null variant writes NULL, not ''.
    conn.exec("INSERT INTO V (ID, D, DT, T) VALUES (2, ?, ?, ?)",
              {QDate(), QVariant(), QVariant(QMetaType(QMetaType::QString))});
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM V WHERE ID = 2 AND D IS NULL AND DT IS NULL "
                          "AND T IS NULL")
                  .toInt(),
              1);
}

// A new file holding the tables of `script`, as another program may have
// written them.
struct ScratchFile {
    explicit ScratchFile(const char* script) {
        conn.open(dir.file("scratch.zqv"), db::Connection::OpenMode::CreateNew);
        conn.execScript(QString::fromLatin1(script));
    }
    testsupport::TempDir dir;
    db::Connection conn;
};

// Money another program stored beyond the range of money (an infinity
// included) is read as such, with the table, row and field it came from:
// shown as the end of the range, refused by every calculation and every
// write in words that name that place. The row is named by its key, taken
// from the row read or looked up by what it read.
TEST(StoredMoney, AnAmountBeyondTheRangeIsReadWithItsPlace) {
    ScratchFile file(R"(
CREATE TABLE Lots (AutoKey INTEGER PRIMARY KEY, Cost CURRENCY REAL);
CREATE TABLE Lines (DocNo INTEGER, Num INTEGER, Item TEXT, Amount CURRENCY REAL,
                    PRIMARY KEY (DocNo, Num));
CREATE TABLE Loose (Amount CURRENCY REAL);
INSERT INTO Lots VALUES (7, 1e999), (8, -1e999), (9, 1e16);
INSERT INTO Lines VALUES (3, 1, 'BOLT', 2), (3, 2, 'NUT', -1e999), (4, 2, 'WASHER', -1e999);
INSERT INTO Loose VALUES (1), (1e999);
)");
    db::Connection& conn = file.conn;
    const struct {
        const char* sql;
        bool negative;
        const char* place;
    } cases[] = {
        {"SELECT AutoKey, Cost FROM Lots WHERE AutoKey = 7", false, "Lots (AutoKey 7): Cost"},
        {"SELECT Cost FROM Lots WHERE AutoKey = 8", true, "Lots (AutoKey 8): Cost"},
        {"SELECT Cost FROM Lots WHERE AutoKey = 9", false, "Lots (AutoKey 9): Cost"},
        {"SELECT Item, Amount FROM Lines WHERE DocNo = 3 AND Num = 2", true,
         "Lines (DocNo 3, Num 2): Amount"},
        {"SELECT o.AutoKey * 0, l.Item, l.Amount FROM Lines l JOIN Lots o ON o.AutoKey = 8 "
         "WHERE l.Item = 'WASHER'",
         true, "Lines (DocNo 4, Num 2): Amount"},
        // What the row read tells two rows apart no more: both are named.
        {"SELECT Amount FROM Lines WHERE Num = 2 AND Item = 'WASHER'", true,
         "Lines (one of DocNo 3, Num 2; DocNo 4, Num 2): Amount"},
        {"SELECT Amount FROM Loose WHERE Amount > 1", false, "Loose (row 2): Amount"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sql);
        db::Statement st(conn, QString::fromLatin1(k.sql));
        ASSERT_TRUE(st.next());
        const QVariant read = st.value(st.columnCount() - 1);
        ASSERT_EQ(read.metaType(), QMetaType::fromType<Currency>());
        const Currency amount = read.value<Currency>();
        EXPECT_TRUE(amount.isBeyondRange());
        EXPECT_EQ(amount, k.negative ? -Currency::max() : Currency::max());
        EXPECT_EQ(amount.storedPlace().text(), QLatin1String(k.place));
        const QString refusal =
            QStringLiteral(
                "The amount in %1 is beyond the largest amount there can be, "
                "922,337,203,685,477.5807 either way, and cannot be used. Please "
                "correct it.")
                .arg(QLatin1String(k.place));
        try {
            (void)(amount + Currency::fromRaw(1));
            ADD_FAILURE() << "computed";
        } catch (const db::StoredAmountBeyondRange& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), refusal);
        }
        // Nor is it ever written back as the end of the range.
        EXPECT_THROW(conn.exec("UPDATE Loose SET Amount = ?", {read}), db::StoredAmountBeyondRange);
    }
    EXPECT_EQ(conn.scalar("SELECT group_concat(CAST(Amount AS TEXT), ' ') FROM Loose").toString(),
              QStringLiteral("1.0 Inf"));
}

// Money another program stored as text or as a blob. A text is read as
// the number it is only where SQLite itself would have stored that number
// in the column (blanks around it allowed, as SQLite allows them); any
// other text and every blob is refused at its place as no number, as an
// infinity is as beyond the range: never 0, never the number its first
// digits make. The functions the posting SQL computes with see the same.
TEST(StoredMoney, ATextThatIsNoExactNumberOrABlobIsBeyondTheRangeAtItsPlace) {
    // Declared as money SQLite keeps as written (a file of another program
    // may be): a text stays a text, numbers too.
    ScratchFile file(R"(
CREATE TABLE Lines (DocNo INTEGER, Num INTEGER, ExtCost CURRENCY BLOB, PRIMARY KEY (DocNo, Num));
)");
    db::Connection& conn = file.conn;
    const struct {
        QVariant stored;
        bool beyond;
        bool negative;
        qint64 raw;  // as read, where it is an amount
    } cases[] = {
        {QStringLiteral("191.2058"), false, false, 1912058},
        {QStringLiteral("-5"), false, false, -50000},
        {QStringLiteral("1e3"), false, false, 10000000},
        {QStringLiteral(" 12.5 "), false, false, 125000},
        {QStringLiteral("+.5"), false, false, 5000},
        {QStringLiteral("NaN"), true, false, 0},
        {QStringLiteral("inf"), true, false, 0},
        {QStringLiteral("-Infinity"), true, true, 0},
        {QStringLiteral("abc"), true, false, 0},
        {QStringLiteral("0x10"), true, false, 0},
        {QStringLiteral("1,91.2058"), true, false, 0},
        {QStringLiteral("-1,91.2058"), true, true, 0},
        {QStringLiteral("5e"), true, false, 0},
        {QStringLiteral(""), true, false, 0},
        {QStringLiteral("1e999"), true, false, 0},
        {QByteArray("\x40\x08", 2), true, false, 0},
        {QByteArray("191.2058"), true, false, 0},
    };
    // A text that makes an infinity ('1e999') is a number beyond the
    // range; any other is no number at all, and said so.
    const QString beyondRange = QStringLiteral(
        "The amount in Lines (DocNo 2, Num 1): ExtCost is beyond the largest amount there can "
        "be, 922,337,203,685,477.5807 either way, and cannot be used. Please correct it.");
    const QString noNumber = QStringLiteral(
        "The amount in Lines (DocNo 2, Num 1): ExtCost is not a number and cannot be used. "
        "Please correct it.");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.stored.toString().toStdString() + " " + k.stored.typeName());
        conn.exec("DELETE FROM Lines");
        conn.exec("INSERT INTO Lines VALUES (2, 1, ?)", {k.stored});
        ASSERT_EQ(conn.scalar("SELECT typeof(ExtCost) FROM Lines").toString(),
                  k.stored.typeId() == QMetaType::QString ? "text" : "blob");
        db::Statement st(conn, QStringLiteral("SELECT ExtCost FROM Lines WHERE DocNo = 2"));
        ASSERT_TRUE(st.next());
        const Currency amount = st.value(0).value<Currency>();
        EXPECT_EQ(amount.isBeyondRange(), k.beyond);
        // SQL that computes with the stored amount, as a running total
        // does, and the search for the rows that hold such an amount.
        const auto posted = [&] {
            return conn.exec("UPDATE Lines SET ExtCost = RoundMoney(StoredMoney(ExtCost) + 1)");
        };
        EXPECT_EQ(conn.scalar("SELECT count(*) FROM Lines WHERE MoneyBeyondRange(ExtCost)").toInt(),
                  k.beyond ? 1 : 0);
        if (!k.beyond) {
            EXPECT_EQ(amount.raw(), k.raw);
            EXPECT_EQ(posted(), 1);
            EXPECT_EQ(conn.scalar("SELECT ExtCost FROM Lines").toDouble(),
                      double(k.raw + Currency::kScale) / Currency::kScale);
            continue;
        }
        EXPECT_EQ(amount, k.negative ? -Currency::max() : Currency::max());
        EXPECT_EQ(amount.storedPlace().text(), "Lines (DocNo 2, Num 1): ExtCost");
        const bool infinite = k.stored == QVariant(QStringLiteral("1e999"));
        try {
            (void)(amount - Currency::fromRaw(1));
            ADD_FAILURE() << "computed";
        } catch (const db::StoredAmountBeyondRange& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), infinite ? beyondRange : noNumber);
        }
        try {
            posted();
            ADD_FAILURE() << "posted";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.kind(), infinite ? db::ErrorKind::BeyondRange : db::ErrorKind::NotANumber);
        }
        EXPECT_THROW(conn.scalar("SELECT RoundMoney(ExtCost) FROM Lines"), db::DbError);
        // The file keeps what it held.
        EXPECT_EQ(conn.scalar("SELECT count(*) FROM Lines WHERE ExtCost IS ?", {k.stored}).toInt(),
                  1);
    }
}

// A floating-point column (a quantity, a factor, a balance) that another
// program filled with a text that is no number, a blob or an infinity. It
// shows as it is stored, never as 0; every reading for use refuses it in
// words that name its table, row and field; and the SQL that computes
// with it fails by the field it names, leaving the file as it was.
TEST(StoredNumber, AValueThatIsNoNumberIsRefusedByItsPlace) {
    // Kept as written, as in a file of another program: the declared type
    // is read as DOUBLE, but SQLite converts nothing.
    ScratchFile file(R"(
CREATE TABLE Lots (AutoKey INTEGER PRIMARY KEY, Balance DOUBLE BLOB);
)");
    db::Connection& conn = file.conn;
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        QVariant stored;
        bool number;
        double read;        // where it is a number
        const char* shown;  // as a number field presents it, where it is none
    } cases[] = {
        {QVariant(2.5), true, 2.5, nullptr},
        {QVariant(qint64(7)), true, 7, nullptr},
        {QVariant(), true, 0, nullptr},
        {QStringLiteral(" 12.5 "), true, 12.5, nullptr},
        {QStringLiteral("-3e2"), true, -300, nullptr},
        {QStringLiteral("abc"), false, 0, "abc"},
        {QStringLiteral("NaN"), false, 0, "NaN"},
        {QStringLiteral("inf"), false, 0, "inf"},
        {QStringLiteral(""), false, 0, ""},
        {QStringLiteral("1,5"), false, 0, "1,5"},
        {QStringLiteral("1e999"), false, 0, nullptr},
        {QVariant(inf), false, 0, nullptr},
        {QVariant(-inf), false, 0, nullptr},
        {QByteArray("2.5"), false, 0, nullptr},
    };
    const QString refusal = QStringLiteral(
        "The value in Lots (AutoKey 7): Balance is not a number and cannot be used. Please "
        "correct it.");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.stored.toString().toStdString() + " " +
                     (k.stored.isValid() ? k.stored.typeName() : "NULL"));
        conn.exec("DELETE FROM Lots");
        conn.exec("INSERT INTO Lots VALUES (7, ?)", {k.stored});
        db::Statement st(conn, QStringLiteral("SELECT Balance FROM Lots"));
        ASSERT_TRUE(st.next());
        ASSERT_EQ(st.columnType(0).type, FieldType::Double);
        const QVariant shown = st.value(0);
        if (k.number) {
            EXPECT_EQ(st.number(0), k.read);
            EXPECT_EQ(db::numberOf(shown), k.read);
        } else {
            try {
                (void)st.number(0);
                ADD_FAILURE() << "read as a number";
            } catch (const db::StoredNotANumber& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), refusal);
                EXPECT_EQ(e.place().text(), "Lots (AutoKey 7): Balance");
            }
            EXPECT_FALSE(db::numberOf(shown).has_value());
            if (k.shown) {
                EXPECT_EQ(shown, QVariant(QString::fromUtf8(k.shown)));
            }
        }
        st.reset();
        // A running quantity computed in SQL: refused by the field named,
        // or by none, and nothing of the row written.
        for (const char* field : {"'Balance'", "NULL"}) {
            const auto changed = [&] {
                return conn.exec(QStringLiteral("UPDATE Lots SET Balance = StoredNumber(Balance, "
                                                "%1) + 1")
                                     .arg(QLatin1String(field)));
            };
            if (k.number) {
                continue;
            }
            try {
                changed();
                ADD_FAILURE() << "written";
            } catch (const db::DbError& e) {
                EXPECT_EQ(e.kind(), db::ErrorKind::NotANumber);
                EXPECT_EQ(e.field(), QString::fromLatin1(field) == "NULL"
                                         ? QString()
                                         : QStringLiteral("Balance"));
                EXPECT_EQ(e.text(), e.field().isEmpty()
                                        ? QStringLiteral("The value is not a number.")
                                        : QStringLiteral("The value of Balance is not a number."));
            }
            EXPECT_EQ(
                conn.scalar("SELECT count(*) FROM Lots WHERE Balance IS ?", {k.stored}).toInt(),
                k.stored.isNull() ? 0 : 1);
        }
        if (k.number) {
            EXPECT_EQ(conn.exec("UPDATE Lots SET Balance = StoredNumber(Balance) + 1"), 1);
            EXPECT_EQ(conn.scalar("SELECT Balance FROM Lots").isNull(), k.stored.isNull());
            if (!k.stored.isNull()) {
                EXPECT_EQ(conn.scalar("SELECT Balance FROM Lots").toDouble(), k.read + 1);
            }
            EXPECT_FALSE(
                db::findNotANumber(conn, QStringLiteral("Lots"), {QStringLiteral("Balance")}));
        } else {
            // Found where it is no number at all; an infinity is a number
            // there, beyond what a quantity can be.
            const auto place =
                db::findNotANumber(conn, QStringLiteral("Lots"), {QStringLiteral("Balance")});
            const bool text = k.stored.typeId() == QMetaType::QString ||
                              k.stored.typeId() == QMetaType::QByteArray;
            const bool infinite = k.stored == QVariant(QStringLiteral("1e999"));
            ASSERT_EQ(place.has_value(), text && !infinite);
            if (place) {
                EXPECT_EQ(place->text(), "Lots (AutoKey 7): Balance");
            }
        }
    }
}

// Money as code takes it from a value that is no Currency (a computed
// column, a field of another type): a number is the nearest amount, and a
// value that is no number or an infinity is refused, never taken for 0.
TEST(StoredMoney, AValueThatIsNoAmountIsRefusedAsMoney) {
    EXPECT_EQ(db::currencyOf(QVariant(191.2058)), Currency::fromRaw(1912058));
    EXPECT_EQ(db::currencyOf(QVariant(QStringLiteral("-5"))), Currency::fromRaw(-50000));
    EXPECT_EQ(db::currencyOf(QVariant()), Currency());
    for (const QVariant& v :
         {QVariant(std::numeric_limits<double>::quiet_NaN()),
          QVariant(std::numeric_limits<double>::infinity()),
          QVariant(-std::numeric_limits<double>::infinity()), QVariant(QStringLiteral("abc")),
          QVariant(QStringLiteral("1,91.2058")), QVariant(1e300)}) {
        SCOPED_TRACE(v.toString().toStdString());
        EXPECT_THROW(db::currencyOf(v), db::CurrencyRangeError);
    }
}

}  // namespace
