/*
 * Checks the commands of the main window: where they sit in the menus and bars, which module they
 * open and which right they ask for. A table lists menu entries with their module and right, and
 * the tests trigger the real actions against fake modules. A scripted prompt stands in for the
 * supervisor's log-on, so a command without its right is either refused or runs under a
 * supervisor's name while its module is shown. MainCommandsTest registers its fakes up front,
 * while ShellCommandsTest adds them one by one to watch commands become available.
 */
#include "app/main_commands.h"
#include "tests/app/shell_fixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "platform/widgets/side_bar.h"

namespace {

using apptest::S;
using os::MessageKind;

// The menu item at a path of captions, as the user finds it.
QAction* menuItem(QMenuBar* bar, const QStringList& path) {
    // Goes down one menu level per caption and takes the first action whose text is exactly equal,
    // ampersands and dots included. Gives nullptr when a caption is not found, when a caption
    // before the last has no submenu, and for an empty path.
    QList<QAction*> level = bar->actions();
    for (qsizetype i = 0; i < path.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* a : level) {
            if (a->text() == path[i]) {
                found = a;
                break;
            }
        }
        if (found == nullptr) {
            return nullptr;
        }
        // Tested before the submenu is asked for, so the last caption may belong to a plain
        // command.
        if (i + 1 == path.size()) {
            return found;
        }
        if (found->menu() == nullptr) {
            return nullptr;
        }
        level = found->menu()->actions();
    }
    return nullptr;
}

// Every module entry of the menus: where it is, what it opens, the right it
// asks for.
struct Entry {
    const char* path;
    int module;
    // Empty when the command needs no right.
    const char* right;
};

// Captions carry their ampersands, which differ from menu to menu: "&Delivery Order" under
// &Document is "Deliver&y Order" in the cross-tab menu. For example, "&Report/Cr&oss-Tab
// Analysis/&Document/In&voice" goes down four levels, opens module 127 and asks for Report_XT_Inv.
// SetUp and the test of the entries both walk this table, so a new line gets its fake module and
// its check without further code.
const Entry kEntries[] = {
    {"&Maintenance/&Unit Of Measurement", 5, "Mtn_UOM"},
    {"&Maintenance/&Item", 1, "Mtn_Item"},
    {"&Maintenance/&Customer", 2, "Mtn_Customer"},
    {"&Maintenance/&Vendor", 3, "Mtn_Vendor"},
    {"&Maintenance/&Location", 4, "Mtn_Location"},
    {"&Maintenance/Price &Schedule", 27, "PriceSchedule"},
    {"&Maintenance/Inventor&y Info", 14, "InventoryInfo"},
    {"&Maintenance/&Address", 18, "Address"},
    {"&Maintenance/&Global Cost\\Price Change", 109, "GlobalCostChange"},
    {"&Transaction/&Receive", 6, "Receive"},
    {"&Transaction/&Issue", 7, "Issue"},
    {"&Transaction/&Transfer", 8, "Transfer"},
    {"&Transaction/&Bill Of Materials", 112, "BOM"},
    {"&Transaction/&Opening Balance", 29, "OpeningBalance"},
    {"&Transaction/&Adjustment", 15, "Adjustment"},
    {"&Transaction/&Write-Off", 28, "WriteOff"},
    {"&Document/&Quotation", 22, "Quotation"},
    {"&Document/&Sales Order", 19, "SalesOrder"},
    {"&Document/&Delivery Order", 21, "DeliveryOrder"},
    {"&Document/&Cash Order", 23, "CashOrder"},
    {"&Document/&Invoice", 9, "Invoice"},
    {"&Document/&Purchase Order", 20, "PurchaseOrder"},
    {"&Document/Credit &Note", 24, "CreditNote"},
    {"&Document/De&bit Note", 25, "DebitNote"},
    {"&Report/&Transaction/&Receive", 42, "Report_Receive"},
    {"&Report/&Transaction/&Issue", 41, "Report_Issue"},
    {"&Report/&Transaction/&Transfer", 43, "Report_Transfer"},
    {"&Report/&Transaction/&Bill Of Materials", 44, "Report_BOM"},
    {"&Report/&Transaction/&Opening Balance", 47, "Report_Opening"},
    {"&Report/&Transaction/&Adjustment", 45, "Report_Adjustment"},
    {"&Report/&Transaction/&Write-Off", 46, "Report_WriteOff"},
    {"&Report/&Document/&Quotation", 35, "Report_Quotation"},
    {"&Report/&Document/&Sales Order", 36, "Report_SO"},
    {"&Report/&Document/&Delivery Order", 37, "Report_DO"},
    {"&Report/&Document/&Cash Order", 34, "Report_CO"},
    {"&Report/&Document/&Invoice", 33, "Report_Invoice"},
    {"&Report/&Document/&Purchase Order", 38, "Report_PO"},
    {"&Report/&Document/Credit &Note", 39, "Report_CN"},
    {"&Report/&Document/De&bit Note", 40, "Report_DN"},
    {"&Report/Cr&oss-Tab Analysis/&Document/&Quotation", 115, "Report_XT_Quo"},
    {"&Report/Cr&oss-Tab Analysis/&Document/&Sales Order", 118, "Report_XT_SO"},
    {"&Report/Cr&oss-Tab Analysis/&Document/Deliver&y Order", 121, "Report_XT_DO"},
    {"&Report/Cr&oss-Tab Analysis/&Document/&Cash Order", 124, "Report_XT_CO"},
    {"&Report/Cr&oss-Tab Analysis/&Document/In&voice", 127, "Report_XT_Inv"},
    {"&Report/Cr&oss-Tab Analysis/&Document/&Purchase Order", 130, "Report_XT_PO"},
    {"&Report/Cr&oss-Tab Analysis/&Document/Credit &Note", 133, "Report_XT_CN"},
    {"&Report/Cr&oss-Tab Analysis/&Document/De&bit Note", 136, "Report_XT_DN"},
    {"&Report/Cr&oss-Tab Analysis/&Transaction/&Receive", 139, "Report_XT_Rec"},
    {"&Report/Cr&oss-Tab Analysis/&Transaction/&Issue", 142, "Report_XT_Iss"},
    {"&Report/Cr&oss-Tab Analysis/&Transaction/Trans&fer", 145, "Report_XT_Transfer"},
    {"&Report/Cr&oss-Tab Analysis/&Transaction/Bill Of &Materials", 148, "Report_XT_BOM"},
    {"&Report/Cr&oss-Tab Analysis/&Transaction/&Opening Balance", 151, "Report_XT_Opening"},
    {"&Report/Cr&oss-Tab Analysis/&Transaction/&Adjustment", 154, "Report_XT_Adj"},
    {"&Report/Cr&oss-Tab Analysis/&Transaction/&Write-Off", 157, "Report_XT_WO"},
    {"&Report/&Analysis/&Multi Dimensional Stock Movement", 49, "Report_MultiD"},
    {"&Report/&Analysis/&Product Performance", 113, "Report_Product_Perf"},
    {"&Report/&Analysis/&Business Performance", 114, "Report_Business_Perf"},
    {"&Report/&Analysis/&Inventory Info", 50, "Report_InventoryInfo"},
    {"&Report/&Analysis/Price &Schedule", 78, "Report_PriceSch"},
    {"&Report/&Analysis/&Reorder Schedule", 55, "Report_ReorderSchedule"},
    {"&Report/&Analysis/Stock &Valuation", 51, "Report_StockValuation"},
    {"&Report/&Analysis/Stock &Ledger Card", 30, "Report_StockLedgerCard"},
    {"&Report/&Analysis/Stock &Take", 56, "Report_StockTake"},
    {"&Report/&MS Excel PivotTable", 111, "PivotTable"},
    {"&Report/&Catalog", 31, "Report_Catalog"},
    {"&Report/&Barcode", 48, "Report_Barcodes"},
    {"&Report/&Label", 32, "Report_Labels"},
    {"Setu&p/&Lookup Database", 10, ""},
    {"Setu&p/&Preferences", 26, "Preferences"},
    {"Setu&p/Company In&fo", 11, "CompanyInfo"},
    {"Setu&p/C&OM Port Settings", 110, "COMPort"},
    {"&Help/&Infomercial", 13, ""},
};

// A path of captions; "\\" stands for a slash inside a caption.
QStringList pathOf(const char* path) {
    // The split has to come first, or the slash put back would divide the caption. The entry for
    // module 109 thus gives two levels, "&Maintenance" and "&Global Cost/Price Change".
    QStringList levels = S(path).split(QLatin1Char('/'));
    for (QString& level : levels) {
        level.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    return levels;
}

class MainCommandsTest : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        frm->SetReportHost(&host);
        std::vector<int> modules;
        for (const Entry& e : kEntries) {
            // Module 13 gets no fake here; the tests use it as the page to start from and to fall
            // back to.
            if (e.module != 13) {
                modules.push_back(e.module);
            }
        }
        for (int module : modules) {
            fake({module});
        }
        // User management is not in kEntries, since it goes by the administrator flag and not by a
        // right.
        fake({12});
    }

    fakes::FakeReportHost host{journal};
};

TEST_F(MainCommandsTest, EachEntryOpensItsModuleUnderItsRight) {
    ASSERT_TRUE(openAs(companyFile("company.zqv", {user("clerk")}), "clerk"));
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(e.path);
        QAction* item = menuItem(frm->menuBar(), pathOf(e.path));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        // Starting from 13 shows that trigger() itself brought up the module, and not the entry
        // before it.
        frm->ShowModule(13);
        // Holding that right alone is enough: no supervisor is asked.
        holdOnly(e.right[0] ? QStringList{S(e.right)} : QStringList{});
        prompt->asks.clear();
        item->trigger();
        EXPECT_EQ(frm->GetActiveModule(), e.module);
        EXPECT_TRUE(prompt->asks.empty());
    }
    EXPECT_EQ(boxes.shown().size(), 0u);
}

TEST_F(MainCommandsTest, ARefusedRightWithARefusedSupervisorDoesNothing) {
    ASSERT_TRUE(openAs(companyFile("company.zqv", {user("clerk")}), "clerk"));
    holdOnly({});
    // One command each from the transactions, the reports and the setup, so that the refusal is
    // seen to be common to them.
    for (const char* name : {"miReceive", "miRptInvoice", "miCOMPortSettings"}) {
        prompt->asks.clear();
        action(name)->trigger();  // the supervisor's log-on is cancelled
        EXPECT_EQ(frm->GetActiveModule(), 13) << name;
        // Exactly one prompt: the supervisor is asked once, and a cancel does not bring the
        // question back.
        EXPECT_EQ(prompt->asks, (std::vector<usertest::ScriptedPrompt::Ask>{
                                    {TPasswordMode::Supervisor, TPasswordEntry::First}}))
            << name;
    }
    EXPECT_EQ(CurrentUser().ActingUserID, S("clerk"));
}

TEST_F(MainCommandsTest, ASupervisorsGrantLastsWhileItsModuleIsShown) {
    // Each supervisor holds the one right that the other lacks, so a mixed-up grant would show:
    // boss can open Receive and chief can open Issue.
    const QString path = companyFile(
        "company.zqv", {user("clerk"), user("boss", {S("Receive")}), user("chief", {S("Issue")})});
    ASSERT_TRUE(openAs(path, "clerk"));
    holdOnly({});

    // The answer has to be in the script before trigger(), which shows the prompt and goes on to
    // open the module before it returns.
    prompt->logOn(S("boss"), S("secret"));
    action("miReceive")->trigger();
    EXPECT_EQ(frm->GetActiveModule(), 6);
    EXPECT_EQ(CurrentUser().ActingUserID, S("boss"));

    // Another module under another supervisor: the grant that ends with
    // Receive must not take Issue's away.
    prompt->logOn(S("chief"), S("secret"));
    // Two things happen within this call: chief is accepted for Issue, and leaving Receive ends
    // boss's grant. Whatever their order, chief has to be the acting user at the end.
    action("miIssue")->trigger();
    EXPECT_EQ(frm->GetActiveModule(), 7);
    EXPECT_EQ(CurrentUser().ActingUserID, S("chief"));

    // Infomercial needs no right, so this is a plain leave: Issue's grant ends and clerk acts
    // again.
    action("miInfomercial")->trigger();
    EXPECT_EQ(frm->GetActiveModule(), 13);
    EXPECT_EQ(CurrentUser().ActingUserID, S("clerk"));
}

TEST_F(MainCommandsTest, UserManagementIsForAdministratorsOnly) {
    ASSERT_TRUE(
        openAs(companyFile("company.zqv", {user("clerk"), user("admin", {}, true)}), "clerk"));
    QAction* item = action("miUserManagement");
    EXPECT_FALSE(item->isVisible());
    // Reached some other way (a shortcut, the side bar), it still refuses.
    item->trigger();
    EXPECT_EQ(frm->GetActiveModule(), 13);

    // Opens the same file again under another user. The pointer in item stays in use, as the
    // action outlives the change of user.
    ASSERT_TRUE(openAs(AppPaths().DataFile, "admin"));
    EXPECT_TRUE(item->isVisible());
    item->trigger();
    EXPECT_EQ(frm->GetActiveModule(), 12);
}

TEST_F(MainCommandsTest, WhileTheDesignerSwitchIsDownReportsOpenInTheDesigner) {
    ASSERT_TRUE(openAs(companyFile("company.zqv", {user("clerk")}), "clerk"));
    fake({107, 59});  // the designer module and the invoice's print view
    // The rights for the designer and both reports are held, so no prompt comes between and the
    // outcome depends on the switch alone.
    holdOnly({S("Report_Designer"), S("Report_Invoice"), S("Report_XT_Inv")});
    QAction* designer = action("miReportDesigner");
    designer->trigger();
    EXPECT_TRUE(designer->isChecked());
    EXPECT_EQ(frm->GetActiveModule(), 107);

    action("miRptInvoice")->trigger();
    // With the switch up this command shows module 33, as checked further down; with it down the
    // designer stays in front.
    EXPECT_EQ(frm->GetActiveModule(), 107);
    EXPECT_TRUE(boxes.texts().empty());
    ASSERT_NE(frm->DesignerReport().Form(), nullptr);
    EXPECT_EQ(frm->DesignerReport().Form(), frm->Switcher().Form(95));
    // Cross-tab entries have no designer code: they open their module.
    action("miXTInvoice")->trigger();
    EXPECT_EQ(frm->GetActiveModule(), 127);

    designer->trigger();
    EXPECT_FALSE(designer->isChecked());
    action("miRptInvoice")->trigger();
    EXPECT_EQ(frm->GetActiveModule(), 33);

    // Without the right, a refused supervisor leaves the switch up.
    holdOnly({});
    designer->trigger();
    // Triggering a checkable action flips it before its handler runs, so the refused command has
    // to set the switch back itself.
    EXPECT_FALSE(designer->isChecked());
}

using ShellCommandsTest = apptest::ShellTest;

TEST_F(ShellCommandsTest, CommandsWaitForTheirModuleAndACompanyFile) {
    // With module 6 registered, the company file is the one thing that Receive still lacks.
    fake({6});
    // Before a company file is open only what needs none can be used.
    EXPECT_FALSE(action("miReceive")->isEnabled());
    EXPECT_TRUE(action("miInfomercial")->isEnabled());
    EXPECT_TRUE(action("miAbout")->isEnabled());
    EXPECT_TRUE(action("miExit")->isEnabled());
    ASSERT_TRUE(openAs(companyFile("company.zqv", {user("clerk")}), "clerk"));
    EXPECT_TRUE(action("miReceive")->isEnabled());
    // Modules nobody registered, windows not given, grid commands.
    for (const char* name : {"miIssue", "miRptPriceSchedule", "miGlobalCostChange", "miQuickItem",
                             "miPrintPreview", "miFieldChooser", "miQuickReport"}) {
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    }
    fake({7});
    // Registering a module later is enough: the command comes alive without opening the file
    // again.
    EXPECT_TRUE(action("miIssue")->isEnabled());
    // Quick Report is offered only while the shown module's print view
    // exists.
    frm->EnableQuickReport(true);
    EXPECT_FALSE(action("miQuickReport")->isEnabled());
    frm->ShowModule(6);
    frm->EnableQuickReport(true);
    EXPECT_FALSE(action("miQuickReport")->isEnabled());
    // The request made above still stands, so registering 68, the print view, turns the command on
    // without another call.
    fake({68});
    EXPECT_TRUE(action("miQuickReport")->isEnabled());

    // A quick entry dialog, once given, runs under its right with the
    // contacts unfiltered.
    int shown = 0;
    frm->SetQuickEntryDialog(TfrmMain::TQuickEntry::Customer, [&] {
        // Runs in the place of the dialog, so the filter is checked at the moment when the user
        // would see it.
        ++shown;
        EXPECT_FALSE(dm().tblContact.isFiltered());
    });
    EXPECT_TRUE(action("miQuickCustomer")->isEnabled());
    frm->EnableQuickEntryMenus(false);
    EXPECT_FALSE(action("miQuickCustomer")->isEnabled());
    frm->EnableQuickEntryMenus(true);
    // A filter that lets every record through is enough, since the test asks whether filtering is
    // on and not which records remain.
    dm().tblContact.setFilter([](const db::RowRef&) { return true; });
    dm().tblContact.setFiltered(true);
    holdOnly({S("AddMtn_CustomerRecord")});
    action("miQuickCustomer")->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(dm().tblContact.isFiltered());
    holdOnly({});
    action("miQuickCustomer")->trigger();  // supervisor cancelled
    EXPECT_EQ(shown, 1);
}

TEST_F(MainCommandsTest, TheBarsAsDesigned) {
    QStringList toolbar;
    for (QAction* a : frm->tbMain->actions()) {
        // Separators are kept as dashes, so their places are compared along with the captions.
        toolbar << (a->isSeparator() ? S("-") : PlainCaption(a->text()));
    }
    EXPECT_EQ(toolbar.join(S(", ")),
              S("New Company, Open Company, -, Backup, -, Print Preview, Quick Report, -, Unit Of "
                "Measurement, Item, Customer, Vendor, Location, -, Price Schedule, Inventory "
                "Info, Address, -, Activate Barcode Scanner Port, User Management, -, "
                "Infomercial, -, About"));

    const widgets::SideBarLayout& bar = frm->dxSideBar1->barLayout();
    QStringList groups;
    for (const widgets::SideBarGroup& g : bar.groups) {
        QStringList items;
        for (const QString& id : g.items) {
            // iconText() gives the caption without ampersands and trailing dots, which is why the
            // lists below read as plain names.
            items << frm->dxSideBar1->storeAction(id)->iconText();
        }
        groups << g.caption + S(": ") + items.join(S(", "));
    }
    EXPECT_EQ(groups,
              (QStringList{S("Transaction: Receive, Issue, Transfer, Bill Of Materials, Opening "
                             "Balance, Adjustment, Write-Off"),
                           S("Document: Quotation, Sales Order, Delivery Order, Cash Order, "
                             "Invoice, Purchase Order, Credit Note, Debit Note"),
                           S("Maintenance: Unit Of Measurement, Item, Customer, Vendor, Location, "
                             "Price Schedule, Inventory Info, Address, Global Cost/Price "
                             "Change")}));
    QStringList extra;
    for (const QString& id : frm->dxSideBar1->storeItems()) {
        extra << frm->dxSideBar1->storeAction(id)->iconText();
    }
    // The store is read in full but compared by its last four items, so new ones may come before
    // them but not after.
    EXPECT_EQ(extra.mid(extra.size() - 4),
              (QStringList{S("Infomercial"), S("Report Designer"), S("Backup"), S("Restore")}));

    const struct {
        const char* path;
        const char* shortcut;
    } keys[] = {
        {"&File/&New Company...", "Ctrl+N"}, {"&File/&Open Company...", "Ctrl+O"},
        {"&File/&Backup...", "Ctrl+B"},      {"&File/&Restore...", "Ctrl+R"},
        {"&Help/&Contents", "F1"},
    };
    for (const auto& k : keys) {
        QAction* item = menuItem(frm->menuBar(), pathOf(k.path));
        ASSERT_NE(item, nullptr) << k.path;
        EXPECT_EQ(item->shortcut(), QKeySequence(S(k.shortcut))) << k.path;
    }
    // A side bar item is the menu's command itself.
    EXPECT_EQ(frm->dxSideBar1->storeAction(S("miReceive")),
              menuItem(frm->menuBar(), pathOf("&Transaction/&Receive")));
}

}  // namespace
