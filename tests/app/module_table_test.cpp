/*
 * Checks the module table against a second statement of its contents: which numbers exist, what
 * kind each one is, and how criteria modules, report views and designer codes refer to one
 * another. ExpectedKind and the literal lists restate those relations, and the loops compare them
 * number by number with ModuleInfo and the lookup functions, so a row changed in the table has to
 * be changed here too. From 115 to 159 the numbers run in threes: criteria module, its view, the
 * designer code of that view.
 */
#include "app/module_table.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// The kinds as the prose describes the number ranges; the table itself
// lists every row.
TModuleKind ExpectedKind(int n) {
    if (n == 16 || n == 17) {
        return TModuleKind::Reserved;
    }
    // This has to come before the test for 115 and up. That test would take 117 for a view, since
    // (117 - 115) % 3 is 2 and not 0.
    if ((n >= 81 && n <= 106) || (n >= 117 && (n - 117) % 3 == 0)) {
        return TModuleKind::DesignerCode;
    }
    if (n >= 115) {
        return (n - 115) % 3 == 0 ? TModuleKind::Criteria : TModuleKind::ReportView;
    }
    if ((n >= 52 && n <= 54) || (n >= 57 && n <= 80)) {
        return TModuleKind::ReportView;
    }
    // 52 to 54 lie inside this range but are views and have already returned above. What is left
    // for this branch is 30 to 51, 55 and 56.
    if (n >= 30 && n <= 56) {
        return TModuleKind::Criteria;
    }
    return TModuleKind::Workspace;  // 1 to 29, 107 to 114
}

TEST(ModuleTable, EveryNumberFrom1To159HasItsKindAndNothingElseHasOne) {
    for (int n = 1; n <= 159; ++n) {
        EXPECT_EQ(ModuleInfo(n).Kind, ExpectedKind(n)) << n;
        EXPECT_EQ(ModuleInfo(n).Number, n);
        EXPECT_EQ(ModuleInfo(n).IsModule(), !ModuleInfo(n).Form.empty()) << n;
    }
    for (int n : {-1, 0, 160, 255, 256, 1000}) {
        EXPECT_EQ(ModuleInfo(n).Kind, TModuleKind::None) << n;
        EXPECT_FALSE(ModuleInfo(n).IsModule());
    }
}

TEST(ModuleTable, BackReturnsEachViewToItsCriteriaModule) {
    std::map<int, int> back{{52, 30}, {53, 30}, {54, 30}, {57, 31}, {58, 32}, {59, 33}, {60, 34},
                            {61, 35}, {62, 36}, {63, 37}, {64, 38}, {65, 39}, {66, 40}, {67, 41},
                            {68, 42}, {69, 44}, {70, 45}, {71, 46}, {72, 47}, {73, 48}, {74, 49},
                            {75, 56}, {76, 55}, {77, 43}, {78, 0},  {79, 50}, {80, 51}};
    // The fifteen triples follow one rule, the view being its criteria module plus 1: 116 goes
    // back to 115, and the last, 158, to 157.
    for (int i = 0; i < 15; ++i) {
        back[116 + 3 * i] = 115 + 3 * i;
    }
    for (int n = 0; n <= 160; ++n) {
        const auto found = back.find(n);
        // 78 is a report view without a criteria module, so its target is 0, the same answer a
        // number that is no view gets. IsReportView on the next line tells the two apart.
        EXPECT_EQ(ReportBackTarget(n), found == back.end() ? 0 : found->second) << n;
        EXPECT_EQ(IsReportView(n), found != back.end()) << n;
    }
}

TEST(ModuleTable, EachCriteriaModuleOwnsExactlyTheViewsItsReportButtonOpens) {
    std::set<std::pair<int, int>> pairs{
        {30, 52}, {30, 53}, {30, 54}, {31, 57}, {32, 58}, {33, 59}, {34, 60}, {35, 61}, {36, 62},
        {37, 63}, {38, 64}, {39, 65}, {40, 66}, {41, 67}, {42, 68}, {43, 77}, {44, 69}, {45, 70},
        {46, 71}, {47, 72}, {48, 73}, {49, 74}, {50, 79}, {51, 80}, {55, 76}, {56, 75}};
    for (int i = 0; i < 15; ++i) {
        pairs.insert({115 + 3 * i, 116 + 3 * i});
    }
    // Starting at 0 brings in the pair 0 and 78. ReportBackTarget(78) is 0, yet 0 does not own
    // view 78, so a bare comparison with the back target would fail here.
    for (int criteria = 0; criteria <= 159; ++criteria) {
        for (int view = 0; view <= 159; ++view) {
            EXPECT_EQ(IsOwnReportView(criteria, view), pairs.contains({criteria, view}))
                << criteria << " -> " << view;
        }
    }
}

TEST(ModuleTable, DesignerCodesOpenTheReportOfTheirViewForm) {
    const std::vector<std::pair<int, const char*>> codes{
        {81, "TfrmReportReceive"},       {82, "TfrmReportIssue"},
        {83, "TfrmReportTransfer"},      {84, "TfrmReportBOM"},
        {85, "TfrmReportAdj"},           {86, "TfrmReportWO"},
        {87, "TfrmReportOpening"},       {88, "TfrmReportBarcode"},
        {89, "TfrmReportCatalog"},       {90, "TfrmReportLabel"},
        {91, "TfrmReportQuotation"},     {92, "TfrmReportSalesOrder"},
        {93, "TfrmReportDeliveryOrder"}, {94, "TfrmReportCashOrder"},
        {95, "TfrmReportInvoice"},       {96, "TfrmReportPurchaseOrder"},
        {97, "TfrmReportCreditNote"},    {98, "TfrmReportDebitNote"},
        {99, "TfrmReportReorder"},       {100, "TfrmReportMultiDimension"},
        {101, "TfrmReportPriceSch"},     {102, "TfrmReportInventoryInfo"},
        {103, "TfrmReportStockTake"},    {104, "TfrmReportStockValuation"},
        {105, "TfrmReportStockLedger"},  {106, "TfrmReportStockLedgerWA"},
        {117, "TfrmReportXTQuo"},        {120, "TfrmReportXTSO"},
        {123, "TfrmReportXTDO"},         {126, "TfrmReportXTCO"},
        {129, "TfrmReportXTInv"},        {132, "TfrmReportXTPO"},
        {135, "TfrmReportXTCN"},         {138, "TfrmReportXTDN"},
        {141, "TfrmReportXTRec"},        {144, "TfrmReportXTIss"},
        {147, "TfrmReportXTXfer"},       {150, "TfrmReportXTBOM"},
        {153, "TfrmReportXTOpen"},       {156, "TfrmReportXTAdj"},
        {159, "TfrmReportXTWO"}};
    for (const auto& [code, form] : codes) {
        EXPECT_EQ(ModuleFormName(code), QString::fromLatin1(form)) << code;
    }
    // And back: every view has the code that designs its report (52 and 53
    // share 105).
    for (int view = 1; view <= 159; ++view) {
        if (IsReportView(view)) {
            // The code and the view are different numbers, so they are matched through the form
            // they both name.
            EXPECT_EQ(ModuleFormName(DesignerCodeOf(view)), ModuleFormName(view)) << view;
        }
    }
    EXPECT_EQ(DesignerCodeOf(53), 105);
    EXPECT_EQ(DesignerCodeOf(33), 0);
}

TEST(ModuleTable, ReportViewSetDockingOrderAndPanelNames) {
    for (int n = 1; n <= 159; ++n) {
        const TModuleInfo& info = ModuleInfo(n);
        // This set is narrower than the view kind: 116, 119 and the later views of the triples are
        // report views by kind but stay outside it.
        const bool inSet = (n >= 52 && n <= 54) || (n >= 57 && n <= 80);
        EXPECT_EQ(info.InReportViewSet, inSet) << n;

        const bool first = n == 14 || (n >= 109 && n <= 114) || n == 35 || n == 50 ||
                           (n >= 115 && (n - 115) % 3 == 0);
        EXPECT_EQ(info.PanelFirst, first) << n;

        if (info.Kind == TModuleKind::Criteria) {
            // "pnl" in place of "Tfrm".
            EXPECT_EQ(info.PanelName(), QStringLiteral("pnl") + info.FormName().mid(4)) << n;
        }
        EXPECT_EQ(info.Panel.empty(),
                  info.Kind != TModuleKind::Workspace && info.Kind != TModuleKind::Criteria)
            << n;
        EXPECT_EQ(info.KeepForm, n == 13 || n == 108) << n;
        EXPECT_EQ(info.LeaveRoutine, n != 13) << n;
        EXPECT_EQ(info.HidesBack, n == 78) << n;
    }
}

}  // namespace
