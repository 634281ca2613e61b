/*
 * Checks, without a form, how items are filtered and searched and how the lines of an existing
 * document are copied into the line buffer. For a copy, OpenReferenceLines fills a query from the
 * document, DescribeReference names its contact, and CopyReferenceLines appends the rows to the
 * buffer of TLineEngine. That buffer has field handlers that react to typed values, so the copy
 * tests check both that the amounts arrive unchanged and that the handlers are in place
 * afterwards.
 */
#include "data/line_engine.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "stock/lines/item_display_filter.h"
#include "stock/lines/item_search.h"
#include "stock/lines/reference_copy.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace {

using db::Currency;
using testsupport::money;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// ---------------------------------------------------------------- display filter

struct FilterCase {
    TItemDisplayFlags flags;
    const char* text;
};

TEST(ItemDisplayFilter, WrittenFormAndPredicateAgree) {
    const FilterCase cases[] = {
        {{true, true, true, true}, ""},
        {{false, true, true, true}, "(StkType <> '0')"},
        {{true, false, false, true}, "(StkType <> '1' AND StkType <> '2')"},
        {{true, true, true, false}, "(Discontinue = false)"},
        {{false, true, false, false},
         "(StkType <> '0' AND StkType <> '2') AND (Discontinue = false)"},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ItemDisplayFilterText(c.flags), S(c.text));
        // An empty predicate stands for no filter at all and goes with the empty text of the first
        // case.
        EXPECT_EQ(bool(ItemDisplayPredicate(c.flags)), *c.text != '\0');
        // The index is the StkType number in the written filter: 0 inventory, 1 asset, 2 service.
        // In the last case only type 1 is shown, and only while it is not discontinued.
        const bool flagOf[] = {c.flags.Inventory, c.flags.Asset, c.flags.Service};
        for (int type = 0; type <= 2; ++type) {
            EXPECT_EQ(ItemShown(c.flags, type, false), flagOf[type]) << type;
            EXPECT_EQ(ItemShown(c.flags, type, true), flagOf[type] && c.flags.Discontinued) << type;
        }
    }
}

// ---------------------------------------------------------------- on a company file

class LinesOnFile : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::makeCompanyFile(dir.file(S("c.zqv")), c);
        // The quote in the ID B"2 goes through search, invoice and copy, which must carry it as
        // plain text.
        testsupport::CompanyBuilder(c)
            .unit(S("PC"))
            .location(S("L1"), true)
            .contact(S("V"), S("V1"))
            .contact(S("C"), S("C1"))
            .item(S("A1"), S("PC"))
            .item(S("B\"2"), S("PC"))
            .item(S("C3"), S("PC"));
        // C3 is left out, so that a search by category has an item it must not find.
        c.exec(S("UPDATE Item SET Category = 'TOOLS', Class = 'HAND' WHERE ItemID <> 'C3'"));
        c.exec(S("UPDATE Item SET Serialized = 1, StkType = 1 WHERE ItemID = 'A1'"));
        engine.setConnection(&c);
        engine.clear();
    }

    // An invoice for C1 of two lines; an empty one when lines is false.
    void invoice(qint64 docNo, bool voided = false) {
        c.exec(S("INSERT INTO Invoice (DocNo, Type, ID, TranDate) VALUES (?, 'C', 'C1', "
                 "'2026-01-05')"),
               {docNo});
        // The voided mark is written to the two lines only, as the header insert above does not
        // set it. Each docNo and mark is bound twice, once for each line.
        c.exec(S("INSERT INTO InvoiceDetail (DocNo, Num, LocID, ItemID, ItemDesc, Qty, UOM, "
                 "Factor, UPrice, Original_Price, Discount, \"Discount$\", Tax, ExtPrice, Voided) "
                 "VALUES (?, 1, 'L1', 'A1', 'first', 3, 'PC', 1, 12.5, 13, 10, -3.75, 5, 35.4375, "
                 "?), (?, 2, 'L1', 'B\"2', 'second', 2, 'PC', 1, 4, 4, 0, 0, 0, 8, ?)"),
               {docNo, voided, docNo, voided});
    }

    // Members are destroyed in reverse order, so the query, the engine and the connection are gone
    // before the directory that holds their file. Keep dir first and c ahead of its users.
    testsupport::TempDir dir;
    db::Connection c;
    TLineEngine engine;
    db::DataSet query{S("queReference")};
};

TEST_F(LinesOnFile, SearchMatchesEveryCriterionGivenAndNothingElse) {
    const struct {
        TItemSearchCriteria criteria;
        QStringList found;
    } cases[] = {
        {{}, {S("A1"), S("B\"2"), S("C3")}},
        {{S(" tools "), QString(), QString(), QString()}, {S("A1"), S("B\"2")}},
        {{S("TOOLS"), S("HAND"), QString(), S("B\"2")}, {S("B\"2")}},
        {{QString(), QString(), S("nothing"), QString()}, {}},
        {{QString(), QString(), QString(), S("a1' OR '1'='1")}, {}},
    };
    for (const auto& row : cases) {
        // The criteria travel as bound values beside the SQL text, so the last row's quotes and OR
        // are compared as an item ID and match nothing. The second row shows that blanks around a
        // value and its letter case do not count.
        const auto [sql, values] = ItemSearchStatement(row.criteria);
        db::DataSet search;
        search.setConnection(&c);
        search.setSql(sql);
        search.setParameters(values);
        search.open();
        QStringList found;
        for (search.first(); !search.eof(); search.next()) {
            found << search.asString(S("ItemID"));
        }
        // Comparing the lists checks the order of the items as well as the hits.
        EXPECT_EQ(found, row.found) << sql.toStdString();
    }
}

TEST_F(LinesOnFile, FindDescribesTheDocumentAndItsContact) {
    invoice(7, true);
    OpenReferenceLines(query, c, 4, 7);
    EXPECT_EQ(query.recordCount(), 2);
    const TReferenceFound found = DescribeReference(c, 4, 7, query);
    EXPECT_TRUE(found.Voided);
    EXPECT_EQ(found.Target, S("Customer ID : C1"));

    // Document 8 does not exist. The same query object is used again, so the lines of document 7
    // must not remain in it.
    OpenReferenceLines(query, c, 4, 8);
    EXPECT_TRUE(query.isEmpty());
    const TReferenceFound none = DescribeReference(c, 4, 8, query);
    EXPECT_FALSE(none.Voided);
    EXPECT_TRUE(none.Target.isEmpty());
}

TEST_F(LinesOnFile, CopyKeepsEveryAmountAndLeavesNothingPricedAgain) {
    invoice(7);
    OpenReferenceLines(query, c, 4, 7);
    query.last();
    // B"2 is hidden from the look-ups: it gets no item facts.
    const TItemFacts facts = [](const QString& itemId, bool* serialized, int* stkType) {
        // Returning false leaves both outputs alone; the line is still copied, only without these
        // facts.
        if (itemId != QLatin1String("A1")) {
            return false;
        }
        *serialized = true;
        *stkType = 1;
        return true;
    };
    db::DataSet& buffer = engine.tblDocDetails;
    EXPECT_EQ(CopyReferenceLines(query, buffer, facts), 2);
    ASSERT_EQ(buffer.recordCount(), 2);
    buffer.first();
    EXPECT_EQ(buffer.asString(S("ItemID")), S("A1"));
    EXPECT_EQ(buffer.asString(S("ItemDesc")), S("first"));
    EXPECT_EQ(buffer.asCurrency(S("UPrice")), money("12.5"));
    EXPECT_EQ(buffer.asCurrency(S("Original_Price")), money("13"));
    EXPECT_EQ(buffer.asCurrency(S("Discount")), money("10"));
    EXPECT_EQ(buffer.asCurrency(S("Discount$")), money("-3.75"));
    EXPECT_EQ(buffer.asCurrency(S("Tax")), money("5"));
    EXPECT_EQ(buffer.asCurrency(S("ExtPrice")), money("35.4375"));
    EXPECT_DOUBLE_EQ(buffer.asDouble(S("Qty")), 3.0);
    EXPECT_TRUE(buffer.asBool(S("Serialized")));
    EXPECT_EQ(buffer.asInt(S("StkType")), 1);
    buffer.next();
    EXPECT_EQ(buffer.asString(S("ItemID")), S("B\"2"));
    EXPECT_FALSE(buffer.asBool(S("Serialized")));
    // The source stays where the user left it, the handlers are back.
    EXPECT_EQ(query.recNo(), 1);
    // With a handler missing, a line typed after the copy would no longer react to that field.
    for (const QString& field : TLineEngine::handlerFields()) {
        EXPECT_TRUE(bool(buffer.fieldHandler(field))) << field.toStdString();
    }
    // 35.4375 + 8 = 43.4375, and twice that after the second copy.
    EXPECT_EQ(BufferLinesTotal(buffer), money("43.4375"));

    // A second copy adds the lines again.
    EXPECT_EQ(CopyReferenceLines(query, buffer, facts), 2);
    EXPECT_EQ(buffer.recordCount(), 4);
    EXPECT_EQ(BufferLinesTotal(buffer), money("86.875"));
}

// A voided document's lines come over as ordinary lines; a copy that
// fails part way leaves the buffer and the footer as they were, all lines
// or none.
TEST_F(LinesOnFile, CopyTakesAllLinesOrNoneAndThenReTotalsTheFooter) {
    invoice(7, true);
    OpenReferenceLines(query, c, 4, 7);
    db::DataSet& buffer = engine.tblDocDetails;
    // A line worth 1.50 is there beforehand, so undoing a failed copy must remove the copied lines
    // and spare this one.
    buffer.append();
    buffer.setValue(S("ItemID"), S("C3"));
    buffer.setValue(S("Qty"), 1.0);
    buffer.setValue(S("ExtPrice"), QVariant::fromValue(money("1.5")));
    buffer.post();
    std::vector<Currency> footer;
    const auto hook = [&footer](Currency total) { footer.push_back(total); };
    int seen = 0;
    // Throws at the second line, when the first has already been dealt with, so the copy has
    // something to take back.
    const TItemFacts failsAtSecond = [&seen](const QString&, bool*, int*) {
        if (++seen == 2) {
            throw std::runtime_error("lost the item table");
        }
        return false;
    };
    EXPECT_THROW(CopyReferenceLines(query, buffer, failsAtSecond, hook), std::runtime_error);
    EXPECT_EQ(buffer.recordCount(), 1);
    EXPECT_TRUE(footer.empty());
    for (const QString& field : TLineEngine::handlerFields()) {
        EXPECT_TRUE(bool(buffer.fieldHandler(field))) << field.toStdString();
    }

    // An empty TItemFacts is allowed: both lines come over without item facts.
    EXPECT_EQ(CopyReferenceLines(query, buffer, {}, hook), 2);
    ASSERT_EQ(buffer.recordCount(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE(buffer.valueAt(row, buffer.fieldIndex(S("Voided"))).toBool()) << row;
    }
    // 1.50 + 43.4375 = 44.9375. The single entry shows that the hook runs once after a whole copy,
    // not for each line, and that the failed copy did not call it.
    EXPECT_EQ(footer, std::vector<Currency>{money("44.9375")});
}

// The box after a failed copy says that nothing came over, and why: the
// engine's silent refusal of a new line gets words of its own.
TEST(CopyRefused, SaysThatNoLineCameOverAndWhy) {
    // An Abort gets a fixed explanation, while the text of another exception is appended as it is.
    EXPECT_EQ(CopyRefusedText(db::Abort()),
              S("None of the document's lines was copied: the line buffer takes no new line "
                "after a line without an item or without a quantity above 0."));
    EXPECT_EQ(CopyRefusedText(std::runtime_error("disk I/O error")),
              S("None of the document's lines was copied: disk I/O error"));
}

TEST_F(LinesOnFile, CopyOfNothingFoundAddsNothing) {
    OpenReferenceLines(query, c, 0, 1);
    EXPECT_EQ(CopyReferenceLines(query, engine.tblDocDetails, {}), 0);
    EXPECT_TRUE(engine.tblDocDetails.isEmpty());
    // A query that was never opened counts as having no lines and must not make the copy throw.
    db::DataSet closed;
    EXPECT_EQ(CopyReferenceLines(closed, engine.tblDocDetails, {}), 0);
}

// An item is offered as the preferences filter its stock type and its
// discontinued mark; one not on file is not, its facts left alone.
TEST_F(LinesOnFile, ItemFactsComeFromTheFileAndTheDisplayFlags) {
    c.exec(S("UPDATE Item SET Discontinue = 1 WHERE ItemID = 'C3'"));
    const struct {
        const char* item;
        TItemDisplayFlags flags;
        bool shown;
        bool serialized;
        int stkType;
    } cases[] = {
        {"A1", {}, true, true, 1},
        {"A1", {true, false, true, true}, false, true, 1},
        {"B\"2", {false, true, true, true}, false, false, 0},
        {"C3", {}, true, false, 0},
        {"C3", {true, true, true, false}, false, false, 0},
        {"NONE", {}, false, false, 7},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.item);
        bool serialized = false;
        // 7 is no stock type used here, so finding it again proves that an item not on file left
        // the output alone. An item on file but hidden still reports its facts, as A1 does with
        // assets switched off: not shown, yet serialized and of type 1.
        int stkType = 7;
        EXPECT_EQ(ItemFactsOnFile(c, k.flags)(S(k.item), &serialized, &stkType), k.shown);
        EXPECT_EQ(serialized, k.serialized);
        EXPECT_EQ(stkType, k.stkType);
    }
}

}  // namespace
