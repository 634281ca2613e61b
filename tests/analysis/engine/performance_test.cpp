// The product and business rankings: the Top value, the kinds each list
// offers, and the ranked rows on a small company.

#include "analysis/engine/performance.h"
#include "platform/db/connection.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace ranking;

namespace {

// Checks the ranking engine in two layers. The first tests call CheckTop and KindsOffered directly
// and need no database. The Ranking fixture then creates a company file with a unit, a location
// and three contacts; doc() adds documents and the items they use, criteria() fills a request, and
// run() executes the statement built by ProductRanking or BusinessRanking and flattens its rows to
// text. Expected strings therefore fix values, row order and tie handling together. Documents have
// to be written before run() is called, as it reads whatever the file holds at that moment.
QString S(const char* s) {
    return QString::fromUtf8(s);
}

// Input that is not a positive whole number is put back to 1, and a number over the limit is put
// back to the limit: 1000 for records, 100 for percent. The same text can pass for one type and
// fail for the other, as 500 does.
TEST(RankingTop, AcceptsWholeNumbersWithinTheTypesLimit) {
    const QString zero = S("Please enter a value that is larger than zero.");
    const QString rows = S("Please enter a value that is not larger than 1000 Record.");
    const QString percent = S("Please enter a value that is not larger than 100 %.");
    struct Case {
        const char* text;
        TTopType type;
        bool ok;
        int n;  // the value taken, or the one put back
        QString message;
    };
    // The twenty-digit number is too big for a 64-bit integer and is answered like unreadable
    // text, with 1 and the zero message, not with the upper limit.
    const Case cases[] = {
        {"10", TTopType::Record, true, 10, {}},
        {" 7 ", TTopType::Record, true, 7, {}},
        {"1000", TTopType::Record, true, 1000, {}},
        {"500", TTopType::Record, true, 500, {}},
        {"100", TTopType::Percent, true, 100, {}},
        {"0", TTopType::Record, false, 1, zero},
        {"-1", TTopType::Percent, false, 1, zero},
        {"", TTopType::Record, false, 1, zero},
        {"abc", TTopType::Record, false, 1, zero},
        {"2.5", TTopType::Record, false, 1, zero},
        {"99999999999999999999", TTopType::Record, false, 1, zero},
        {"1001", TTopType::Record, false, 1000, rows},
        {"500", TTopType::Percent, false, 100, percent},
    };
    for (const Case& c : cases) {
        const TTopCheck got = CheckTop(S(c.text), c.type);
        EXPECT_EQ(got.Ok, c.ok) << c.text;
        // N is compared for accepted text and Reset for refused text; the other member is not
        // checked.
        EXPECT_EQ(got.Ok ? got.N : got.Reset, c.n) << c.text;
        EXPECT_EQ(got.Message, c.message) << c.text;
    }
    // Read as the locale writes numbers.
    EXPECT_EQ(CheckTop(S("1.000"), TTopType::Record, QLocale(S("de_DE"))).N, 1000);
    EXPECT_EQ(CheckTop(S("1,000"), TTopType::Record, QLocale(S("en_US"))).N, 1000);
    // In German the comma is the decimal sign, so this is one and a half and is refused as not
    // whole.
    EXPECT_FALSE(CheckTop(S("1,5"), TTopType::Record, QLocale(S("de_DE"))).Ok);
}

QString Captions(TRankSubject subject, TRankBy by) {
    QStringList out;
    for (const TRankKind* k : KindsOffered(subject, by)) {
        out << k->Caption;
    }
    return out.join(S(", "));
}

// Going from transactions to amounts, products lose Delivery Order, Issue, Transfer, Adjustment
// and Write Off (15 kinds to 10), and businesses lose Delivery Order and Issue (11 to 9). The
// joined captions also fix the order in which the kinds are offered.
TEST(RankingKinds, AmountListsLeaveOutKindsWithoutAnAmount) {
    EXPECT_EQ(Captions(TRankSubject::Product, TRankBy::Transaction),
              "Quotation, Sales Order, Delivery Order, Cash Order, Invoice, Purchase Order, "
              "Credit Note, Debit Note, Receive, Issue, Transfer, Bill Of Materials, Opening "
              "Balance, Adjustment, Write Off");
    EXPECT_EQ(Captions(TRankSubject::Product, TRankBy::Amount),
              "Quotation, Sales Order, Cash Order, Invoice, Purchase Order, Credit Note, Debit "
              "Note, Receive, Bill Of Materials, Opening Balance");
    EXPECT_EQ(Captions(TRankSubject::Business, TRankBy::Transaction),
              "Quotation, Sales Order, Delivery Order, Cash Order, Invoice, Purchase Order, "
              "Credit Note, Debit Note, Receive, Issue, Opening Balance");
    EXPECT_EQ(Captions(TRankSubject::Business, TRankBy::Amount),
              "Quotation, Sales Order, Cash Order, Invoice, Purchase Order, Credit Note, Debit "
              "Note, Receive, Opening Balance");
}

// Returns a reference into the list from RankKinds(), whose address criteria() stores, so that
// list has to outlive the request.
const TRankKind& Kind(const char* caption) {
    for (const TRankKind& k : RankKinds()) {
        if (k.Caption == S(caption)) {
            return k;
        }
    }
    // A misspelt caption fails the test at once instead of handing back a reference to nothing.
    throw std::logic_error(caption);
}

class Ranking : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::makeCompanyFile(dir.file(S("p.zqv")), c);
        // SQLite then does not wait for writes to reach the disk, which matters little for a
        // temporary file that receives hundreds of separate inserts.
        c.exec(S("PRAGMA synchronous = OFF"));
        // ACME is added as both C and V, so a contact is identified by type and ID together. MAIN
        // is the location that doc() writes on its lines.
        testsupport::CompanyBuilder(c)
            .unit(S("PCS"))
            .location(S("MAIN"), true)
            .contact(S("C"), S("ACME"))
            .contact(S("V"), S("ACME"))
            .contact(S("C"), S("O'Brien"));
    }

    void item(const QString& id) {
        // doc() asks for the item of each line, and the same item recurs across lines and
        // documents, so it is created on first use.
        if (c.scalar(S("SELECT COUNT(*) FROM Item WHERE ItemID = ?"), {id}).toInt() == 0) {
            testsupport::CompanyBuilder(c).item(id, S("PCS"));
        }
    }

    struct Line {
        QString item, desc;
        double amount;
        bool voided = false;
    };
    // A trade document of `header` with its lines; NetTotal is the lines' sum.
    void doc(const QString& header, int no, const QString& type, const QString& id,
             const QString& date, std::vector<Line> lines, bool voided = false) {
        double net = 0;
        for (const Line& l : lines) {
            // Voided lines are added in as well: an invoice with lines of 5 and a voided 1 gets a
            // NetTotal of 6.
            net += l.amount;
        }
        c.exec(S("INSERT INTO \"%1\" (DocNo, Type, ID, TranDate, NetTotal, Voided) VALUES (?, ?, "
                 "?, ?, ?, ?)")
                   .arg(header),
               {no, type, id, date, net, voided});
        int num = 0;
        for (const Line& l : lines) {
            item(l.item);
            // Voiding a document also voids its lines here, so no test document has a voided
            // header over live lines.
            c.exec(S("INSERT INTO \"%1Detail\" (DocNo, Num, LocID, ItemID, ItemDesc, ExtPrice, "
                     "Voided) VALUES (?, ?, 'MAIN', ?, ?, ?, ?)")
                       .arg(header),
                   {no, ++num, l.item, l.desc, l.amount, l.voided || voided});
        }
    }

    // "AggResult key..." per row, joined by "; ".
    std::string run(const TRankStatement& st, int keys) {
        QStringList rows;
        db::Statement q(c, st.Sql);
        q.bindAll(st.Params);
        while (q.next()) {
            QStringList row;
            for (int i = 0; i <= keys; ++i) {
                row << q.value(i).toString();
            }
            rows << row.join(QLatin1Char(' '));
        }
        return rows.join(S("; ")).toStdString();
    }

    TRankCriteria criteria(const char* kind, TRankBy by, int top,
                           TTopType type = TTopType::Record) {
        // The date range and contact type keep their defaults; tests that need them set them on
        // the returned object.
        TRankCriteria r;
        r.Kind = &Kind(kind);
        r.By = by;
        r.Top = top;
        r.Type = type;
        return r;
    }

    testsupport::TempDir dir;
    db::Connection c;
};

TEST_F(Ranking, EveryKindsStatementsRunOnAnEmptyFile) {
    for (const TRankKind& k : RankKinds()) {
        for (TRankBy by : {TRankBy::Transaction, TRankBy::Amount}) {
            // Both dates, a contact type and a percentage are set so that the optional conditions
            // are executed too, including a percentage of no rows.
            TRankCriteria r{&k,    by, 5, TTopType::Percent, QDate(2024, 1, 1), QDate(2024, 2, 1),
                            S("C")};
            const bool amount = by == TRankBy::Amount;
            // The flags say which rankings a kind supports; unsupported combinations are not run.
            if (amount ? k.ProductAmount : k.ProductCount) {
                EXPECT_EQ(run(ProductRanking(r), 2), "") << k.Caption.toStdString();
            }
            if (amount ? k.BusinessAmount : k.BusinessCount) {
                EXPECT_EQ(run(BusinessRanking(r), 3), "") << k.Caption.toStdString();
            }
        }
    }
}

TEST_F(Ranking, ProductCountsLinesPerItemUnderItsOwnDescription) {
    // W on two lines of one invoice and renamed on a third; a voided line and
    // a voided invoice count nothing.
    doc(S("Invoice"), 1, S("C"), S("ACME"), S("2024-01-05"),
        {{S("W"), S("Widget"), 10}, {S("W"), S("Widget"), 10}, {S("G"), S("Gear"), 50}});
    doc(S("Invoice"), 2, S("C"), S("ACME"), S("2024-01-06"),
        {{S("W"), S("Widget, blue"), 5}, {S("G"), S("Gear"), 1, true}});
    doc(S("Invoice"), 3, S("C"), S("ACME"), S("2024-01-07"), {{S("G"), S("Gear"), 99}}, true);
    // W counts 2 + 1 = 3 lines and G just one. By amount the order turns round: G has 50 and W 10
    // + 10 + 5 = 25. The name shown is the item's own, so the differing line descriptions do not
    // split W into two rows.
    EXPECT_EQ(run(ProductRanking(criteria("Invoice", TRankBy::Transaction, 10)), 2),
              "3 W Item W; 1 G Item G");
    EXPECT_EQ(run(ProductRanking(criteria("Invoice", TRankBy::Amount, 10)), 2),
              "50 G Item G; 25 W Item W");
}

TEST_F(Ranking, TopKeepsRowsTiedWithTheLastAndPercentRoundsUp) {
    // Item Inn has nn lines: 25 items with distinct counts, then two more
    // items tied with I23.
    int no = 0;
    for (int i = 1; i <= 25; ++i) {
        std::vector<Line> lines;
        for (int n = 0; n < i; ++n) {
            // Pads the number to two digits, giving I01 to I25, so that items sort as text in the
            // same order as their counts.
            lines.push_back({S("I%1").arg(i, 2, 10, QLatin1Char('0')), S("x"), 1});
        }
        doc(S("Sales"), ++no, S("C"), S("ACME"), S("2024-03-01"), lines);
    }
    auto top = [&](int n, TTopType type) {
        return run(ProductRanking(criteria("Sales Order", TRankBy::Transaction, n, type)), 1);
    };
    EXPECT_EQ(top(3, TTopType::Record), "25 I25; 24 I24; 23 I23");
    EXPECT_EQ(top(10, TTopType::Percent), "25 I25; 24 I24; 23 I23");  // 2.5 rows, rounded up
    // Four percent of 25 is exactly 1, so rounding up must not add a second row.
    EXPECT_EQ(top(4, TTopType::Percent), "25 I25");
    // Compares the lengths of the result texts; both requests are meant to list all 25 items.
    EXPECT_EQ(top(1000, TTopType::Record).size(), top(100, TTopType::Percent).size());

    std::vector<Line> tied(23, {S("T1"), S("x"), 1});
    doc(S("Sales"), ++no, S("C"), S("ACME"), S("2024-03-01"), tied);
    for (auto& l : tied) {
        l.item = S("T2");
    }
    doc(S("Sales"), ++no, S("C"), S("ACME"), S("2024-03-01"), tied);
    // The third row has 23 lines, so T1 and T2 with 23 come along and five rows return, tied ones
    // in item order. Below, the second row has 24 and no equal, so the limit of 2 is exact.
    EXPECT_EQ(top(3, TTopType::Record), "25 I25; 24 I24; 23 I23; 23 T1; 23 T2");
    EXPECT_EQ(top(2, TTopType::Record), "25 I25; 24 I24");
}

TEST_F(Ranking, DatesCompareWholeDays) {
    doc(S("Invoice"), 1, S("C"), S("ACME"), S("2024-01-05"), {{S("A"), S("a"), 1}});
    // Compared as plain text, this value is greater than 2024-01-06 and would miss a To of that
    // day; the first two cases need it included.
    doc(S("Invoice"), 2, S("C"), S("ACME"), S("2024-01-06 17:30:00"), {{S("B"), S("b"), 1}});
    doc(S("Invoice"), 3, S("C"), S("ACME"), S("2024-01-07"), {{S("C"), S("c"), 1}});
    struct Case {
        QDate from, to;
        const char* items;
    };
    const Case cases[] = {
        {QDate(2024, 1, 6), QDate(2024, 1, 6), "1 B"},
        {QDate(), QDate(2024, 1, 6), "1 A; 1 B"},
        {QDate(2024, 1, 6), QDate(), "1 B; 1 C"},
        {QDate(2024, 1, 8), QDate(), ""},
    };
    for (const Case& k : cases) {
        TRankCriteria r = criteria("Invoice", TRankBy::Transaction, 10);
        r.From = k.from;
        r.To = k.to;
        EXPECT_EQ(run(ProductRanking(r), 1), k.items)
            << k.from.toString().toStdString() << " " << k.to.toString().toStdString();
    }
}

TEST_F(Ranking, BusinessRanksContactsByTypeAndId) {
    // ACME is a customer and a vendor: two rows. O'Brien's quote is a value.
    doc(S("CN"), 1, S("C"), S("ACME"), S("2024-01-05"), {{S("A"), S("a"), 10}});
    doc(S("CN"), 2, S("V"), S("ACME"), S("2024-01-05"), {{S("A"), S("a"), 30}});
    doc(S("CN"), 3, S("V"), S("ACME"), S("2024-01-06"), {{S("A"), S("a"), 5}});
    doc(S("CN"), 4, S("C"), S("O'Brien"), S("2024-01-06"), {{S("A"), S("a"), 20}});
    doc(S("CN"), 5, S("C"), S("O'Brien"), S("2024-01-06"), {{S("A"), S("a"), 70}}, true);
    doc(S("Purchase"), 1, S("V"), S("ACME"), S("2024-01-06"), {{S("A"), S("a"), 5}});

    TRankCriteria r = criteria("Credit Note", TRankBy::Amount, 10);
    // V ACME has 30 + 5 = 35, apart from the customer ACME with 10. The voided 70 is left out of
    // O'Brien's 20, and the purchase order belongs to another kind.
    EXPECT_EQ(run(BusinessRanking(r), 3),
              "35 V ACME Contact ACME; 20 C O'Brien Contact O'Brien; 10 C ACME Contact ACME");
    r.By = TRankBy::Transaction;
    // The two contacts with one document each are tied and come in ID order.
    EXPECT_EQ(run(BusinessRanking(r), 2), "2 V ACME; 1 C ACME; 1 C O'Brien");
    r.ContactType = S("C");
    EXPECT_EQ(run(BusinessRanking(r), 2), "1 C ACME; 1 C O'Brien");
    // The heading names the limit, the measure and the kind; the contact type set just above does
    // not appear in it.
    EXPECT_EQ(Heading(r), S("Top 10 Records (By Transaction) : Credit Note"));

    TRankCriteria po = criteria("Purchase Order", TRankBy::Amount, 50, TTopType::Percent);
    // Half of one contact rounds up to one row. Restricting the type to C afterwards leaves
    // nothing, as the sole purchase order is from a vendor.
    EXPECT_EQ(run(BusinessRanking(po), 2), "5 V ACME");
    EXPECT_EQ(Heading(po), S("Top 50 % (By Amount) : Purchase Order"));
    po.ContactType = S("C");
    EXPECT_EQ(run(BusinessRanking(po), 2), "");
}

}  // namespace
