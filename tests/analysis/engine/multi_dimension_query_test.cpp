// The multi-dimensional statement run on a small company: which lines each
// set of criteria selects, and what the rows of each kind carry.

#include "analysis/engine/multi_dimension_query.h"
#include "platform/db/connection.h"
#include "tests/analysis/engine/stock_history.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

using analysis::BuildMultiDimensionQuery;
using analysis::TMultiDimensionCriteria;

namespace {

// Each test gets its own copy of a template company file, filled with nine document lines, and
// runs the SQL that BuildMultiDimensionQuery makes from a criteria object, binding the returned
// values in order. SetUp passes the fixed lines to add(), which writes headers and details; run()
// then reduces the result to short row strings. Cases() pairs criteria with the rows expected from
// those lines, so changing a line can alter several expectations at once. The other tests check
// the shape and order of the statement and the columns per kind. The enumerators are the numbers
// put in Kinds and must stay in step with the builder's numbering.
enum : int {
    kQuotation,
    kSales,
    kDO,
    kCash,
    kInvoice,
    kPurchase,
    kCN,
    kDN,
    kReceive,
    kIssue,
    kTransfer,
    kOpening
};
// Spells out the enumerators' values 0 to 11, so a kind added to the enum has to be added here
// too.
const std::vector<int> kAll = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// One detail line together with the header fields it needs. Header and Detail are table names
// pasted into the SQL by add(), while the remaining fields are bound as values.
struct TLine {
    const char* Header;
    const char* Detail;
    int DocNo;
    const char* Type;  // empty for a transfer
    const char* ID;    // the from-location of a transfer
    const char* Date;
    const char* Status;
    const char* SlsPerson;  // trade kinds only
    const char* ItemID;
    const char* Batch;
    const char* SerialNo;
    int Voided;
};

class MultiDimension : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.file(QStringLiteral("c.zqv"));
        // A fatal failure here ends SetUp and keeps the test body from running, so no test goes on
        // without its company file.
        ASSERT_TRUE(QFile::copy(history::CompanyTemplate(), path));
        c.open(path);
        for (const char* id : {"ALPHA", "O'NEIL"}) {
            // The IDs are bound, so the quote in O'NEIL needs no escaping; the same text goes in
            // as ID and as Name.
            c.exec(QStringLiteral("INSERT INTO Contact (Type, ID, Name) VALUES ('C', ?, ?)"),
                   {QString::fromLatin1(id), QString::fromLatin1(id)});
        }
        // NUT and BOLT share a class but only BOLT gets the product group, which lets the
        // classification cases tell one box from two. Item'1 gets neither here.
        c.exec(QStringLiteral("UPDATE Item SET Class = 'Metal' WHERE ItemID IN ('NUT', 'BOLT')"));
        c.exec(QStringLiteral("UPDATE Item SET ProductGroup = 'Screws' WHERE ItemID = 'BOLT'"));
        const TLine lines[] = {
            {"Invoice", "InvoiceDetail", 1, "C", "JOE", "2024-03-01", "Paid", "ANN", "NUT", "B1",
             "S1", 0},
            // The same line again: a second row, not folded into the first.
            {"Invoice", "InvoiceDetail", 1, "C", "JOE", "2024-03-01", "Paid", "ANN", "NUT", "B1",
             "S1", 0},
            {"Invoice", "InvoiceDetail", 2, "C", "ALPHA", "2024-03-05", "Paid", "ANN", "BOLT", "",
             "", 1},
            {"Sales", "SalesDetail", 1, "C", "O'NEIL", "2024-03-02", "Open", "BEN", "BOLT", "B2",
             "", 0},
            {"Purchase", "PurchaseDetail", 1, "V", "ACME", "2024-03-03", "Open", "ANN", "Item'1",
             "", "", 0},
            {"Receive", "ReceiveDetail", 1, "V", "ACME", "2024-03-03", "", "", "NUT", "B1", "", 0},
            {"Issue", "IssueDetail", 1, "C", "JOE", "2024-03-04", "", "", "NUT", "B1", "", 0},
            {"Transfer", "TransferDetail", 1, "", "MAIN", "2024-03-04", "", "", "NUT", "B1", "", 0},
            {"OpeningBalance", "OpeningBalanceDetail", 1, "V", "ACME", "2024-01-01", "", "", "BOLT",
             "", "", 0},
        };
        for (const TLine& l : lines) {
            add(l);
        }
    }

    // Writes one line, creating its header the first time the document number is seen. Later lines
    // of that document reuse the header, so their date, status and party are not stored and should
    // repeat those of the first line.
    void add(const TLine& l) {
        const QString h = QString::fromLatin1(l.Header);
        const QString d = QString::fromLatin1(l.Detail);
        const bool transfer = h == QStringLiteral("Transfer");
        // A filled sales person marks the trade kinds, whose header has SlsPerson and Attention. A
        // trade line given an empty one would be written without those two columns.
        const bool trade = QString::fromLatin1(l.SlsPerson).size() > 0;
        // These four tables name their money columns UCost and ExtCost, the others UPrice and
        // ExtPrice.
        const bool cost = h == QStringLiteral("Receive") || h == QStringLiteral("OpeningBalance") ||
                          h == QStringLiteral("Issue") || transfer;
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DocNo = ?").arg(h), {l.DocNo})
                .toInt() == 0) {
            if (transfer) {
                c.exec(QStringLiteral("INSERT INTO Transfer (DocNo, TranDate, Status, LocFrom, "
                                      "LocTo, Voided) VALUES (?, ?, ?, ?, 'SHOP', ?)"),
                       {l.DocNo, l.Date, l.Status, l.ID, l.Voided});
            } else {
                // The optional column names, their placeholders and the seventh bound value all
                // depend on trade and must change together, or the number of values no longer fits
                // the statement.
                c.exec(
                    QStringLiteral("INSERT INTO %1 (DocNo, Type, ID, TranDate, Status, Voided%2) "
                                   "VALUES (?, ?, ?, ?, ?, ?%3)")
                        .arg(h, trade ? QStringLiteral(", SlsPerson, Attention") : QString(),
                             trade ? QStringLiteral(", ?, 'Desk'") : QString()),
                    trade ? QVariantList{l.DocNo, l.Type, l.ID, l.Date, l.Status, l.Voided,
                                         l.SlsPerson}
                          : QVariantList{l.DocNo, l.Type, l.ID, l.Date, l.Status, l.Voided});
            }
        }
        // Numbers lines by counting those already stored for the document: the repeated invoice
        // line becomes Num 2 of invoice 1.
        const int num =
            c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DocNo = ?").arg(d), {l.DocNo})
                .toInt() +
            1;
        // A transfer detail takes no LocID, Tax or Discount, so %2 and %6, like %5 and %7, are
        // filled or left empty as pairs. The constants give 2 x 3 = 6 for the extended amount,
        // with tax 1 and discount 0.5 where those columns exist.
        c.exec(QStringLiteral("INSERT INTO %1 (DocNo, Num, %2ItemID, ItemDesc, Qty, Factor, UOM, "
                              "%3, %4, Batch, SerialNo, ExpDate, Voided%5) VALUES (?, ?, %6?, "
                              "'desc', 2, 1, 'F1', 3, 6, ?, ?, '2025-01-01', ?%7)")
                   .arg(d, transfer ? QString() : QStringLiteral("LocID, "),
                        cost ? QStringLiteral("UCost") : QStringLiteral("UPrice"),
                        cost ? QStringLiteral("ExtCost") : QStringLiteral("ExtPrice"),
                        transfer ? QString() : QStringLiteral(", Tax, Discount"),
                        transfer ? QString() : QStringLiteral("'MAIN', "),
                        transfer ? QString() : QStringLiteral(", 1, 0.5")),
               {l.DocNo, num, l.ItemID, l.Batch, l.SerialNo, l.Voided});
    }

    // "DocType/DocNo/ItemID" of every row, in the order returned.
    QStringList run(const TMultiDimensionCriteria& criteria) {
        // Statement and values come from one build, because the values match the placeholders by
        // position.
        const auto statement = BuildMultiDimensionQuery(criteria);
        db::Statement st(c, statement.Sql);
        st.bindAll(statement.Values);
        QStringList rows;
        while (st.next()) {
            rows << st.value(QStringLiteral("DocType")).toString() + QLatin1Char('/') +
                        st.value(QStringLiteral("DocNo")).toString() + QLatin1Char('/') +
                        st.value(QStringLiteral("ItemID")).toString();
        }
        return rows;
    }

    // Declared before the connection and so destroyed after it: the directory outlives the object
    // that has a file open in it.
    testsupport::TempDir dir;
    QString path;
    db::Connection c;
};

std::optional<QString> s(const char* text) {
    return QString::fromLatin1(text);
}
std::optional<QDate> day(int d, int m = 3) {
    return QDate(2024, m, d);
}

struct TCase {
    const char* Name;
    TMultiDimensionCriteria Criteria;
    QStringList Rows;  // sorted
};

// Leaves the other criteria at their defaults, so a case shows just the limits it sets.
TMultiDimensionCriteria kinds(std::vector<int> k) {
    TMultiDimensionCriteria c;
    c.Kinds = std::move(k);
    return c;
}

// Builds the table of criteria and expected rows. Criteria are copied into the list, which is why
// a block may go on changing c for its next case without disturbing the one already added.
std::vector<TCase> Cases() {
    std::vector<TCase> cases;
    const QString inv = QStringLiteral("Invoice/1/NUT");
    { cases.push_back({"one kind, the voided invoice absent", kinds({kInvoice}), {inv, inv}}); }
    {
        // The invoice row has to come back twice even when selects are joined; a plain SQL UNION
        // drops duplicate rows.
        cases.push_back({"two kinds keep identical lines apart",
                         kinds({kSales, kInvoice}),
                         {inv, inv, QStringLiteral("Sales Order/1/BOLT")}});
    }
    {
        auto c = kinds(kAll);
        c.TranDate = {day(3), day(3)};
        cases.push_back(
            {"From equal to To is that day",
             c,
             {QStringLiteral("Purchase Order/1/Item'1"), QStringLiteral("Receive/1/NUT")}});
    }
    {
        auto c = kinds(kAll);
        // With no From the range is open below, so the opening balance of 1 January is included
        // along with 1 and 2 March.
        c.TranDate.To = day(2);
        cases.push_back(
            {"only To",
             c,
             {inv, inv, QStringLiteral("Opening/1/BOLT"), QStringLiteral("Sales Order/1/BOLT")}});
    }
    {
        auto c = kinds(kAll);
        // JOE also has an issue on 4 March and ACME an opening balance on 1 January. If the date
        // limited just one side of the OR, one of these two would appear.
        c.Customer = {s("JOE"), s("JOE")};
        c.Vendor.From = s("ACME");
        c.TranDate = {day(1), day(3)};
        cases.push_back({"customer or vendor, the date binding both",
                         c,
                         {inv, inv, QStringLiteral("Purchase Order/1/Item'1"),
                          QStringLiteral("Receive/1/NUT")}});
    }
    {
        auto c = kinds({kInvoice, kSales, kPurchase, kOpening});
        c.ItemClassification = true;
        // The spaces around Metal must be trimmed for this to match.
        c.Class = s(" Metal ");
        // Were the range applied, it would select the purchase line and drop the metal ones.
        c.Item = {s("Item'1"), s("Item'1")};  // ignored under classification
        cases.push_back(
            {"classification",
             c,
             {inv, inv, QStringLiteral("Opening/1/BOLT"), QStringLiteral("Sales Order/1/BOLT")}});
        // Both boxes must hold: NUT is Metal but has no Screws group, so the two invoice rows drop
        // out.
        c.ProductGroup = s("Screws");
        cases.push_back({"classification, two boxes",
                         c,
                         {QStringLiteral("Opening/1/BOLT"), QStringLiteral("Sales Order/1/BOLT")}});
    }
    {
        auto c = kinds({kInvoice, kSales, kPurchase});
        // NUT sorts after Item'1 and falls outside. Invoice 2 has BOLT but is voided, leaving the
        // sales order and the purchase.
        c.Item = {s("BOLT"), s("Item'1")};
        cases.push_back(
            {"item range",
             c,
             {QStringLiteral("Purchase Order/1/Item'1"), QStringLiteral("Sales Order/1/BOLT")}});
    }
    {
        auto c = kinds(kAll);
        c.Status = s(" paid ");
        cases.push_back({"status, trimmed and regardless of case", c, {inv, inv}});
    }
    {
        auto c = kinds({kIssue, kTransfer});
        // A transfer has a location where other kinds have a party, so it yields no rows once a
        // party range is set, although it is ticked.
        c.Customer = {s("JOE"), s("JOE")};
        cases.push_back({"a party range with Transfer ticked", c, {QStringLiteral("Issue/1/NUT")}});
    }
    {
        auto c = kinds({kInvoice, kReceive, kSales});
        // Receive has no sales person and drops out in the same way; the sales order belongs to
        // BEN. Both ends of the range are trimmed.
        c.SlsPerson = {s(" ANN"), s("ANN ")};
        cases.push_back({"a sales person range with Receive ticked", c, {inv, inv}});
    }
    {
        auto c = kinds(kAll);
        c.Customer = {s("O'NEIL"), s("O'NEIL")};
        cases.push_back({"an ID with a quote", c, {QStringLiteral("Sales Order/1/BOLT")}});
    }
    {
        auto c = kinds({kInvoice});
        c.Customer.From = s("ALPHA");
        c.Customer.To = s("ALPHA");
        cases.push_back({"a voided invoice is absent", c, {}});
    }
    {
        auto c = kinds(kAll);
        c.Batch.From = s("B1");
        // Batch B1 alone would also admit the receive, issue and transfer lines; their empty
        // serial numbers exclude them.
        c.SerialNo = {s("S1"), s("S1")};
        c.ExpDate = {QDate(2025, 1, 1), QDate(2025, 1, 1)};
        cases.push_back({"batch, serial number and expiry", c, {inv, inv}});
        // The trailing space makes this a different serial number from S1, unlike the trimmed text
        // criteria above.
        c.SerialNo = {s("S1 "), s("S1 ")};
        cases.push_back({"serial numbers are not trimmed", c, {}});
    }
    return cases;
}

TEST_F(MultiDimension, CriteriaSelectTheirLines) {
    for (const TCase& t : Cases()) {
        SCOPED_TRACE(t.Name);
        QStringList rows = run(t.Criteria);
        // Sorted because a single-kind statement has no ORDER BY and several kinds promise no
        // order within a kind.
        rows.sort();
        EXPECT_EQ(rows, t.Rows);
    }
}

TEST_F(MultiDimension, OneKindIsOneSelectAndSeveralAreOrderedByKind) {
    const auto one = BuildMultiDimensionQuery(kinds({kInvoice}));
    EXPECT_FALSE(one.Sql.contains(QStringLiteral("UNION")));
    EXPECT_FALSE(one.Sql.contains(QStringLiteral("ORDER BY")));
    // No kinds gives empty SQL, which a caller has to check for before preparing it.
    EXPECT_TRUE(BuildMultiDimensionQuery(kinds({})).Sql.isEmpty());

    const QStringList rows = run(kinds(kAll));
    // Sorting stably on the DocType label alone leaves rows of one kind as they came, so the
    // comparison fails only if the labels are out of order. The order is that of the text, not of
    // the kind numbers: Invoice comes before Sales Order although kSales is smaller.
    QStringList sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.section(QLatin1Char('/'), 0, 0) < b.section(QLatin1Char('/'), 0, 0);
    });
    EXPECT_EQ(rows, sorted);
    // Nine lines were added and one is voided.
    EXPECT_EQ(rows.size(), 8);
}

TEST_F(MultiDimension, RowsOfEachKindCarryTheirColumns) {
    const auto statement = BuildMultiDimensionQuery(kinds({kInvoice, kReceive, kIssue, kTransfer}));
    db::Statement st(c, statement.Sql);
    st.bindAll(statement.Values);
    // Fatal on a mismatch, so the loop below cannot index past the end of the expected names.
    ASSERT_EQ(st.columnCount(), analysis::MultiDimensionColumns().size());
    for (int i = 0; i < st.columnCount(); ++i) {
        EXPECT_EQ(st.columnName(i), analysis::MultiDimensionColumns().at(i));
    }
    // DocType, Type, ID, Attention, SlsPerson, LocID, UPrice, ExtPrice, Tax, Discount.
    std::map<QString, QStringList> byKind;
    while (st.next()) {
        QStringList v;
        for (const char* col : {"Type", "ID", "Attention", "SlsPerson", "LocID"}) {
            v << st.value(QString::fromLatin1(col)).toString();
        }
        for (const char* col : {"UPrice", "ExtPrice", "Tax", "Discount"}) {
            v << QString::number(st.value(QString::fromLatin1(col)).toDouble());
        }
        // A later row of the same kind replaces the earlier one; the two invoice rows are alike,
        // so one entry stands for both.
        byKind[st.value(QStringLiteral("DocType")).toString()] = v;
    }
    // Costs appear under the price columns. Issue shows zero tax and discount although its stored
    // line has 1 and 0.5, while Receive keeps them. A transfer puts its own name in Type, the
    // from-location in ID and the to-location in LocID.
    const std::map<QString, QStringList> expected = {
        {"Invoice", {"C", "JOE", "Desk", "ANN", "MAIN", "3", "6", "1", "0.5"}},
        {"Receive", {"V", "ACME", "N/A", "N/A", "MAIN", "3", "6", "1", "0.5"}},
        {"Issue", {"C", "JOE", "N/A", "N/A", "MAIN", "3", "6", "0", "0"}},
        {"Transfer", {"Transfer", "MAIN", "N/A", "N/A", "SHOP", "3", "6", "0", "0"}},
    };
    EXPECT_EQ(byKind, expected);
}

}  // namespace
