#include "data/buffer_lines.h"

#include "data/schema.h"
#include "data/schema_fields.h"
#include "stock/engine/stock_document_engine.h"
#include "tests/support/test_support.h"
#include "trade/engine/trade_document_engine.h"

#include <gtest/gtest.h>

namespace {

using db::Currency;
using testsupport::money;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

TEST(LineDeleteKey, AsksOnlyOnATypedLineOfANewDocument) {
    struct Case {
        const char* what;
        LineDeleteKey state;
        bool asks;
    };
    // key, rmNew, editing, lines, lines from picks
    const Case cases[] = {
        {"a line of a new document", {Qt::Key_Delete, true, false, 3, false}, true},
        {"the last line", {Qt::Key_Delete, true, false, 1, false}, true},
        {"another key", {Qt::Key_Backspace, true, false, 3, false}, false},
        {"a cell being edited", {Qt::Key_Delete, true, true, 3, false}, false},
        {"a saved document", {Qt::Key_Delete, false, false, 3, false}, false},
        {"an empty buffer", {Qt::Key_Delete, true, false, 0, false}, false},
        {"lines made from picks", {Qt::Key_Delete, true, false, 3, true}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LineDeleteKeyAsks(c.state), c.asks) << c.what;
    }
}

// One reader for every kind: the buffer's money lands in the members the
// kind names, everything else alike; taking the lines drops those the
// kind would not save and leaves the rest in the buffer.
TEST(BufferLines, EveryKindReadsTheSameLineIntoItsOwnNames) {
    db::DataSet buffer(S("tblDocDetails"));
    buffer.setFieldDefs(
        FieldDefsOf(*schema::findTable(schema::systemTables(), S("DocumentDetails"))));
    buffer.open();
    // A line with an item and a quantity, one without an item, one with
    // a quantity of 0: the last one dropped must not bring the first one
    // back a second time.
    for (const auto& [item, qty] :
         {std::pair{"A1", 3.0}, std::pair{"", 2.0}, std::pair{"B2", 0.0}}) {
        buffer.append();
        buffer.setValue(S("ItemID"), S(item));
        buffer.setValue(S("LocID"), S("L1"));
        buffer.setValue(S("UOM"), S("PC"));
        buffer.setValue(S("Qty"), qty);
        buffer.setValue(S("Factor"), 1.0);
        buffer.setValue(S("UPrice"), QVariant::fromValue(money("2.5")));
        buffer.setValue(S("Original_Price"), QVariant::fromValue(money("2.5")));
        buffer.setValue(S("ExtPrice"), QVariant::fromValue(money("2.5").times(qty)));
        buffer.setValue(S("StockInKey"), 7);
        buffer.post();
    }
    buffer.first();

    const stock::StockDocumentLine receipt = ReadBufferLine(
        buffer, TBufferLineMoney<stock::StockDocumentLine>{&stock::StockDocumentLine::UCost,
                                                           &stock::StockDocumentLine::Original_Cost,
                                                           &stock::StockDocumentLine::ExtCost});
    EXPECT_EQ(receipt.ItemID, S("A1"));
    EXPECT_EQ(receipt.UCost, money("2.5"));
    EXPECT_EQ(receipt.Original_Cost, money("2.5"));
    EXPECT_EQ(receipt.ExtCost, money("7.5"));
    EXPECT_EQ(receipt.StockInKey, 7);

    const std::vector<trade::TradeDocumentLine> all = trade::TradeBufferLines(buffer);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].UPrice, money("2.5"));
    EXPECT_EQ(all[0].ExtPrice, money("7.5"));
    EXPECT_EQ(buffer.recordCount(), 3);

    const std::vector<trade::TradeDocumentLine> kept = trade::TakeTradeBufferLines(buffer);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].ItemID, S("A1"));
    EXPECT_EQ(buffer.recordCount(), 1);
}

}  // namespace
