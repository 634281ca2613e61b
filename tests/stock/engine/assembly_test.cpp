#include "tests/stock/engine/write_off_assembly_test_support.h"

#include "data/document_numbering.h"

#include <functional>

using stock::StockDocumentKind;
using stock::StockField;
using testsupport::money;
using namespace stocktest;

namespace {

class Assembly : public LotDocumentTest {
  protected:
    // Lot A: 5 pieces of BOLT at 3.0000; lot B: 3 boxes of NUT at 4.5000.
    void SetUp() override {
        LotDocumentTest::SetUp();
        testsupport::CompanyBuilder(c).unit(QStringLiteral("KG"));  // not convertible from BOX
        stockIn({line("BOLT", "MAIN", 5, "3", "PC"), line("NUT", "SHOP", 3, "4.5")});
        lotA = lotKey("BOLT", "MAIN");
        lotB = lotKey("NUT", "SHOP");
    }

    std::vector<stock::StockDocumentLine> materials(db::Connection* conn = nullptr) {
        return pick({{lotA, 2, "PC"}, {lotB, 1, "BOX"}}, conn);
    }

    double internal(const char* column) {
        return value(QStringLiteral("SELECT %1 FROM Contact WHERE Type = 'I' AND ID = 'Internal'")
                         .arg(QLatin1String(column)));
    }

    qint64 lotA = 0, lotB = 0;
};

TEST_F(Assembly, TheWorkedExampleWritesIssueReceiptAndBomAndItsVoidGivesEverythingBack) {
    const QString before = everything();
    const qint64 issueCounter = value("SELECT IssDocNo FROM Company");
    const qint64 receiptCounter = value("SELECT RecDocNo FROM Company");
    auto r = assemble(kit(), materials());
    ASSERT_TRUE(r.ok) << boxesOf(r).join('|').toStdString();
    EXPECT_EQ(r.IssDocNo, issueCounter);
    EXPECT_EQ(r.RecDocNo, receiptCounter);
    EXPECT_EQ(r.GrossTotal, money("10.5"));
    EXPECT_EQ(r.NetTotal, money("16.5"));
    EXPECT_EQ(value("SELECT IssDocNo FROM Company"), issueCounter + 1);
    EXPECT_EQ(value("SELECT RecDocNo FROM Company"), receiptCounter + 1);

    const QVariantList issue{r.IssDocNo};
    EXPECT_EQ(value("SELECT count(*) FROM Issue WHERE DocNo = ? AND Type = 'I' AND ID = "
                    "'Internal' AND RefNo = 'KIT-1' AND Status = 'Built' AND GrossTotal = 10.5 "
                    "AND NetTotal = 16.5",
                    issue),
              1);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT group_concat(ItemID || ':' || ExtCost, ' ') FROM "
                                      "(SELECT * FROM IssueDetail WHERE DocNo = ? ORDER BY "
                                      "ItemID)"),
                       issue)
                  .toString(),
              QStringLiteral("BOLT:6.0 NUT:4.5"));
    const QVariantList receipt{r.RecDocNo};
    EXPECT_EQ(value("SELECT count(*) FROM Receive WHERE DocNo = ? AND Type = 'I' AND ID = "
                    "'Internal' AND RefNo = 'KIT-1' AND GrossTotal = 10.5 AND ShpCost = 6 AND "
                    "NetTotal = 16.5 AND ApplyShpCost = 1",
                    receipt),
              1);
    EXPECT_EQ(value("SELECT count(*) FROM ReceiveDetail WHERE DocNo = ? AND Num = 1 AND Qty = 1 "
                    "AND UCost = 16.5 AND Original_Cost = 16.5 AND ExtCost = 16.5 AND ItemID = "
                    "'KIT' AND LocID = 'MAIN'",
                    receipt),
              1);
    const qint64 made = lotKey("KIT", "MAIN");
    EXPECT_EQ(lotValue(made, "Qty"), 1);
    EXPECT_EQ(lotValue(made, "Balance"), 1);
    EXPECT_EQ(lotValue(made, "Original_Cost"), 16.5);
    EXPECT_EQ(lotValue(made, "New_Cost"), 16.5);
    EXPECT_EQ(lotValue(lotA, "Balance"), 3);
    EXPECT_EQ(lotValue(lotB, "Balance"), 2);
    EXPECT_EQ(internal("PtdIssV"), 10.5);
    EXPECT_EQ(internal("PtdRecV"), 16.5);
    EXPECT_EQ(value("SELECT count(*) FROM BOM WHERE BOMID = 'KIT-1' AND MaterialCost = 10.5 AND "
                    "LabourCost = 5 AND OtherCost = 1 AND TotalCost = 16.5 AND IssDocNo = ? AND "
                    "RecDocNo = ? AND Voided = 0",
                    {r.IssDocNo, r.RecDocNo}),
              1);
    EXPECT_EQ(value("SELECT total(ExtCost) FROM BOMDetail WHERE BOMID = 'KIT-1'"), 10.5);
    EXPECT_EQ(faults(), QStringList());

    auto v = stock::VoidAssembly(ctx, QStringLiteral("KIT-1"));
    ASSERT_TRUE(v.ok) << boxesOf(v).join('|').toStdString();
    EXPECT_EQ(value("SELECT count(*) FROM BOM WHERE Voided = 1"), 1);
    EXPECT_EQ(value("SELECT count(*) FROM BOMDetail WHERE Voided = 1"), 2);
    // The generated documents go, lines and all.
    for (const auto& [t, docNo] : {std::pair{"Issue", r.IssDocNo},
                                   {"IssueDetail", r.IssDocNo},
                                   {"StockOut", r.IssDocNo},
                                   {"Receive", r.RecDocNo},
                                   {"ReceiveDetail", r.RecDocNo}}) {
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM %1 WHERE DocNo = ?").arg(t), {docNo}),
                  0)
            << t;
    }
    EXPECT_EQ(faults(), QStringList());
    // The file is as before, but for the counters and the voided BOM.
    c.exec(QStringLiteral("UPDATE Company SET IssDocNo = ?, RecDocNo = ?"),
           {issueCounter, receiptCounter});
    c.exec(QStringLiteral("DELETE FROM BOM"));
    EXPECT_EQ(value("SELECT count(*) FROM BOMDetail"), 0);  // by the relation's cascade
    EXPECT_EQ(everything(), before);
}

TEST_F(Assembly, BadInputIsRefusedInTheFormsOrderAndNothingIsWritten) {
    const QString before = everything();
    const std::vector<stock::StockDocumentLine> good = materials();
    stock::StockDocumentLine blank;
    stock::StockDocumentLine own = good[0];
    own.ItemID = QStringLiteral("KIT");
    struct Case {
        const char* name;
        std::function<void(stock::AssemblyHeader&, std::vector<stock::StockDocumentLine>&)> spoil;
        QString text;
        StockField focus;
    };
    const QString noUnit =
        QStringLiteral("Please select a proper unit for the item to be assembled.");
    const Case cases[] = {
        {"everything empty",
         [](auto& h, auto& l) {
             h = stock::AssemblyHeader{};
             l.clear();
         },
         QStringLiteral("Please enter a unique BOM ID."), StockField::BOMID},
        {"only a BOM ID",
         [](auto& h, auto& l) {
             h = stock::AssemblyHeader{};
             h.BOMID = QStringLiteral("X");
             l.clear();
         },
         QStringLiteral("Please select a proper location where the assembled item is to be "
                        "deposited."),
         StockField::Location},
        {"blank BOM ID", [](auto& h, auto&) { h.BOMID = QStringLiteral("   "); },
         QStringLiteral("Please enter a unique BOM ID."), StockField::BOMID},
        {"BOM ID over 20",
         [](auto& h, auto&) { h.BOMID = QStringLiteral("ABCDEFGHIJKLMNOPQRSTU"); },
         QStringLiteral("BOM ID may hold at most 20 characters; \"ABCDEFGHIJKLMNOPQRSTU\" has 21."),
         StockField::BOMID},
        {"unknown location", [](auto& h, auto&) { h.LocID = QStringLiteral("ROOF"); },
         QStringLiteral("Please select a proper location where the assembled item is to be "
                        "deposited."),
         StockField::Location},
        {"no item", [](auto& h, auto&) { h.ItemID.clear(); },
         QStringLiteral("Please select an item to be assembled."), StockField::Item},
        {"not a container", [](auto& h, auto&) { h.ItemID = QStringLiteral("NUT"); },
         QStringLiteral("Item \"NUT\" is not an item that can be assembled. Please select an "
                        "item to be assembled."),
         StockField::Item},
        {"no unit", [](auto& h, auto&) { h.UOM.clear(); }, noUnit, StockField::Unit},
        {"a unit not convertible from BOX",
         [](auto& h, auto&) {
             h.ItemID = QStringLiteral("KIT");
             h.UOM = QStringLiteral("KG");
         },
         noUnit, StockField::Unit},
        {"no lines", [](auto&, auto& l) { l.clear(); },
         QStringLiteral("There is no bill of materials details yet."), StockField::Lines},
        {"only a line without an item", [&](auto&, auto& l) { l = {blank}; },
         QStringLiteral("There is no bill of materials details yet."), StockField::Lines},
        {"the assembled item as material", [&](auto&, auto& l) { l.push_back(own); },
         QStringLiteral("Line 3: KIT is the item being assembled; it cannot be one of its own "
                        "materials."),
         StockField::Lines},
        {"serial number over 20",
         [](auto& h, auto&) { h.SerialNo = QStringLiteral("S12345678901234567890"); },
         QStringLiteral("Serial No may hold at most 20 characters; \"S12345678901234567890\" has "
                        "21."),
         StockField::SerialNo},
        // The assembled unit's lot carries the total cost.
        {"a total cost below 0", [](auto& h, auto&) { h.OtherCost = money("-1000"); },
         QStringLiteral("The total cost of the assembled unit must not be below 0."),
         StockField::Lines},
        {"a total cost beyond the range",
         [](auto& h, auto&) {
             h.LabourCost = money("99999999999999.9999");
             h.OtherCost = db::Currency::max();
         },
         QStringLiteral("The total cost is beyond the largest amount there can be, "
                        "922,337,203,685,477.5807."),
         StockField::Lines},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        stock::AssemblyHeader h = kit();
        std::vector<stock::StockDocumentLine> lines = good;
        k.spoil(h, lines);
        auto r = assemble(h, lines);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(boxesOf(r), QStringList{k.text});
        EXPECT_EQ(r.focus, k.focus);
        EXPECT_EQ(everything(), before);
    }
    // A line without an item beside the materials is dropped.
    std::vector<stock::StockDocumentLine> lines = good;
    lines.push_back(blank);
    auto r = assemble(kit(), lines);
    ASSERT_TRUE(r.ok) << boxesOf(r).join('|').toStdString();
    EXPECT_EQ(value("SELECT count(*) FROM BOMDetail"), 2);
}

TEST_F(Assembly, ADuplicateBomIdIsRefusedWhateverItsCaseAndLeavesNothing) {
    ASSERT_TRUE(assemble(kit("KIT-1"), pick({{lotA, 1, "PC"}})).ok);
    const QString before = everything();
    const std::vector<stock::StockDocumentLine> lines = pick({{lotB, 1, "BOX"}});
    auto r = assemble(kit("kit-1"), lines);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(boxesOf(r), QStringList{stock::DuplicateBomText()});
    EXPECT_EQ(r.focus, StockField::BOMID);
    EXPECT_EQ(everything(), before);
    // The same lines save under another ID.
    EXPECT_TRUE(assemble(kit("KIT-2"), lines).ok);
}

// The counters are read inside the save: documents saved elsewhere since
// do not fail it; a number already on file names the document that holds it.
TEST_F(Assembly, NumbersComeFromTheCountersAsStoredAndACollisionNamesItsDocument) {
    stockIn({line("BOLT", "SHOP", 4, "2", "PC")});
    const qint64 elsewhere = lotKey("BOLT", "SHOP");
    db::Connection other;
    other.open(c.path());
    stock::StockDocumentContext there = ctx;
    there.company = &other;
    const std::vector<stock::StockDocumentLine> lines = materials();
    stock::StockDocumentHeader issue = outHeader(StockDocumentKind::Issue);
    ASSERT_TRUE(stock::SaveStockDocument(there, StockDocumentKind::Issue, issue,
                                         pick({{elsewhere, 1, "PC"}}, &other))
                    .ok);
    stock::StockDocumentHeader receipt = header();
    receipt.DocNo = NewDocumentCounter(other, kReceiveNumbering);
    ASSERT_TRUE(stock::SaveStockDocument(there, StockDocumentKind::Receive, receipt,
                                         {line("BOLT", "SHOP", 1, "1", "PC")})
                    .ok);
    auto r = assemble(kit(), lines);
    ASSERT_TRUE(r.ok) << boxesOf(r).join('|').toStdString();
    EXPECT_EQ(r.IssDocNo, issue.DocNo + 1);
    EXPECT_EQ(r.RecDocNo, receipt.DocNo + 1);

    for (const auto& [table, numbering] :
         {std::pair{"Issue", kIssueNumbering}, std::pair{"Receive", kReceiveNumbering}}) {
        SCOPED_TRACE(table);
        const qint64 taken =
            value(QStringLiteral("SELECT %1 FROM Company").arg(numbering.counterColumn));
        c.exec(QStringLiteral("INSERT INTO %1 (DocNo, Type, ID) VALUES (?, 'C', 'JOE')").arg(table),
               {taken});
        const QString before = everything();
        auto refused = assemble(kit("KIT-9"), pick({{lotB, 1, "BOX"}}));
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(boxesOf(refused), QStringList{DuplicateNumberText(numbering)});
        EXPECT_EQ(everything(), before);
        c.exec(QStringLiteral("DELETE FROM %1 WHERE DocNo = ?").arg(table), {taken});
    }
}

// A counter at the largest number there is cannot hand it out: nothing
// could follow it. The assembly names the counter and writes nothing.
TEST_F(Assembly, ACounterNoNumberCanFollowRefusesTheAssembly) {
    for (const auto& [column, noun] :
         {std::pair{"IssDocNo", "Issue"}, std::pair{"RecDocNo", "Receive"}}) {
        SCOPED_TRACE(column);
        c.exec(QStringLiteral("UPDATE Company SET IssDocNo = 1, RecDocNo = 1"));
        c.exec(QStringLiteral("UPDATE Company SET %1 = 9223372036854775807").arg(column));
        const QString before = everything();
        auto r = assemble(kit(), materials());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(boxesOf(r),
                  QStringList{QStringLiteral("The %1 no 9223372036854775807 cannot be followed by "
                                             "another number. Please set the %1 no to a new value "
                                             "in Company Info.")
                                  .arg(QLatin1String(noun))});
        EXPECT_EQ(everything(), before);
    }
}

// The void removes the generated documents' lines with their headers: an
// issue that gets the freed number again saves with its own lines only.
TEST_F(Assembly, AfterAVoidAnIssueTakingTheFreedNumberSavesWithItsOwnLinesOnly) {
    auto r = assemble(kit(), materials());
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(stock::VoidAssembly(ctx, QStringLiteral("KIT-1")).ok);
    stock::StockDocumentHeader h = outHeader(StockDocumentKind::Issue);
    h.DocNo = 999;  // a number shown long ago: the recovery takes the highest + 1
    auto issue =
        stock::SaveStockDocument(ctx, StockDocumentKind::Issue, h, pick({{lotA, 1, "PC"}}));
    ASSERT_TRUE(issue.ok) << boxesOf(issue).join('|').toStdString();
    EXPECT_EQ(issue.DocNo, r.IssDocNo);
    EXPECT_EQ(value("SELECT count(*) FROM IssueDetail WHERE DocNo = ?", {issue.DocNo}), 1);
    EXPECT_EQ(value("SELECT count(*) FROM StockOut WHERE DocNo = ?", {issue.DocNo}), 1);
    EXPECT_EQ(faults(), QStringList());
}

TEST_F(Assembly, AUnitOfTwelveToTheBaseUnitRaisesOnHandByATwelfth) {
    auto r = assemble(kit("KIT-PC", "PC"), materials());
    ASSERT_TRUE(r.ok) << boxesOf(r).join('|').toStdString();
    EXPECT_DOUBLE_EQ(value("SELECT OnHand FROM Inventory WHERE ItemID = 'KIT' AND LocID = 'MAIN'"),
                     1.0 / 12);
    EXPECT_DOUBLE_EQ(value("SELECT PtdRecQ FROM Inventory WHERE ItemID = 'KIT' AND LocID = 'MAIN'"),
                     1.0 / 12);
    EXPECT_DOUBLE_EQ(value("SELECT BalQty FROM Item WHERE ItemID = 'KIT'"), 1.0 / 12);
    EXPECT_EQ(value("SELECT Factor FROM ReceiveDetail WHERE DocNo = ?", {r.RecDocNo}), 12);
    EXPECT_EQ(faults(), QStringList());
    ASSERT_TRUE(stock::VoidAssembly(ctx, QStringLiteral("KIT-PC")).ok);
    EXPECT_DOUBLE_EQ(value("SELECT BalQty FROM Item WHERE ItemID = 'KIT'"), 0);
}

// The offset page binds the assembled item: one called "ItemID" does not
// turn the condition into a comparison of a column with itself.
TEST_F(Assembly, TheOffsetPageOfAnItemCalledItemIdListsTheOtherItemsLots) {
    testsupport::CompanyBuilder(c).item(QStringLiteral("ItemID"), QStringLiteral("PC"));
    c.exec(QStringLiteral("UPDATE Item SET BOMContainer = 1 WHERE ItemID = 'ItemID'"));
    stockIn({line("ItemID", "MAIN", 2, "1", "PC")});
    db::DataSet page(QStringLiteral("queStockIn"));
    page.setConnection(&c);
    page.setSql(TLotPicks::assemblySql());
    page.setParameter(QStringLiteral("ItemID"), QStringLiteral("ItemID"));
    page.open();
    QStringList items;
    page.forEachRow(
        [&](const db::RowRef& row) { items << row.value(QStringLiteral("ItemID")).toString(); });
    items.sort();
    EXPECT_EQ(items, (QStringList{QStringLiteral("BOLT"), QStringLiteral("NUT")}));
}

TEST_F(Assembly, AVoidAfterTheAssembledUnitWasIssuedFailsAndChangesNothing) {
    ASSERT_TRUE(assemble(kit(), materials()).ok);
    saved(StockDocumentKind::Issue, pick({{lotKey("KIT", "MAIN"), 0.5, "BOX"}}));
    const QString before = everything();
    auto r = stock::VoidAssembly(ctx, QStringLiteral("KIT-1"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(boxesOf(r), QStringList{QStringLiteral(
                              "Some items in this transaction have been issued out. You can only "
                              "void this transaction if those associated issues are deleted "
                              "first.")});
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(stock::ReadAssemblyState(ctx, QStringLiteral("KIT-1")),
              stock::StockDocumentState::Live);
}

TEST_F(Assembly, OnlyAVoidedBomIsErasedAndItsLinesGoWithIt) {
    ASSERT_TRUE(assemble(kit(), materials()).ok);
    auto live = stock::EraseAssembly(ctx, QStringLiteral("KIT-1"));
    EXPECT_FALSE(live.ok);
    EXPECT_EQ(boxesOf(live), QStringList{stock::EraseLiveText()});
    ASSERT_TRUE(stock::VoidAssembly(ctx, QStringLiteral("KIT-1")).ok);
    EXPECT_EQ(stock::ReadAssemblyState(ctx, QStringLiteral("kit-1")),
              stock::StockDocumentState::Voided);
    ASSERT_TRUE(stock::EraseAssembly(ctx, QStringLiteral("KIT-1")).ok);
    EXPECT_EQ(value("SELECT count(*) FROM BOM") + value("SELECT count(*) FROM BOMDetail"), 0);
    EXPECT_EQ(stock::ReadAssemblyState(ctx, QStringLiteral("KIT-1")),
              stock::StockDocumentState::Missing);
    auto gone = stock::EraseAssembly(ctx, QStringLiteral("KIT-1"));
    EXPECT_TRUE(gone.stale);
    EXPECT_EQ(boxesOf(gone), QStringList{stock::DeletedElsewhereText()});
}

// The generated documents are the assembly's: their own Delete refuses them.
TEST_F(Assembly, TheGeneratedIssueAndReceiptRefuseTheirOwnVoid) {
    auto r = assemble(kit(), materials());
    ASSERT_TRUE(r.ok);
    const QString before = everything();
    for (const auto& [kind, docNo] : {std::pair{StockDocumentKind::Issue, r.IssDocNo},
                                      std::pair{StockDocumentKind::Receive, r.RecDocNo}}) {
        EXPECT_EQ(stock::ReadStockDocumentState(ctx, kind, docNo),
                  stock::StockDocumentState::AssemblyMade);
        auto v = voidOf(kind, docNo);
        EXPECT_FALSE(v.ok);
        EXPECT_EQ(boxesOf(v), QStringList{QLatin1String(stock::StockKind(kind).assemblyRefusal)});
    }
    EXPECT_EQ(everything(), before);
}

}  // namespace
