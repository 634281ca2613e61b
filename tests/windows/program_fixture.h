#pragma once

// The main window as the program makes it, every module form registered
// and the program's windows created, over a company file opened by an
// administrator (who may enter every module), shown on the screen.

#include "app/grid_binding.h"
#include "app/main_commands.h"
#include "app/module_table.h"
#include "data/document_numbering.h"
#include "module_forms.h"
#include "stock/engine/stock_document_engine.h"
#include "tests/app/shell_fixture.h"
#include "trade/engine/trade_document_engine.h"

#include <functional>
#include <set>
#include <vector>

namespace windowstest {

// A line of a document the tests save as its window would.
struct TestLine {
    const char* item;
    const char* location;
    const char* unit;
    double qty;
    const char* price;  // the unit cost of a receipt, the unit price of an invoice
};

// A receipt from the vendor `vendor` of `lines`, saved as the Receive
// window saves it.
inline stock::StockDocumentResult SaveReceipt(const char* vendor,
                                              const std::vector<TestLine>& lines) {
    stock::StockDocumentHeader h;
    h.DocNo = NewDocumentCounter(dm().InvDatabase, kReceiveNumbering);
    h.Type = apptest::S("V");
    h.ID = apptest::S(vendor);
    h.TranDate = QDate::currentDate();
    std::vector<stock::StockDocumentLine> saved;
    for (const TestLine& line : lines) {
        stock::StockDocumentLine l;
        l.ItemID = apptest::S(line.item);
        l.LocID = apptest::S(line.location);
        l.UOM = apptest::S(line.unit);
        l.Qty = line.qty;
        l.UCost = testsupport::money(line.price);
        l.Original_Cost = l.UCost;
        l.ExtCost = l.UCost.times(line.qty);
        saved.push_back(l);
    }
    return stock::SaveStockDocument(stock::StockDocumentContext::Current(),
                                    stock::StockDocumentKind::Receive, h, saved);
}

// An invoice to the customer `customer` of `lines`, saved as the Invoice
// window saves it.
inline trade::TradeDocumentResult SaveInvoice(const char* customer,
                                              const std::vector<TestLine>& lines) {
    const TradeDocumentKindInfo& k = TradeKind(TradeDocumentKind::Invoice);
    trade::TradeDocumentHeader h;
    h.DocNo = NewDocumentCounter(dm().InvDatabase, {k.counterColumn, k.headerTable, k.kindNoun});
    h.Type = apptest::S("C");
    h.ID = apptest::S(customer);
    h.TranDate = QDate::currentDate();
    std::vector<trade::TradeDocumentLine> saved;
    for (const TestLine& line : lines) {
        trade::TradeDocumentLine l;
        l.ItemID = apptest::S(line.item);
        l.LocID = apptest::S(line.location);
        l.UOM = apptest::S(line.unit);
        l.Qty = line.qty;
        l.UPrice = testsupport::money(line.price);
        l.Original_Price = l.UPrice;
        l.ExtPrice = l.UPrice.times(line.qty);
        saved.push_back(l);
    }
    return trade::SaveDocument(trade::TradeDocumentContext::Current(), TradeDocumentKind::Invoice,
                               h, saved);
}

// The main window with every module form registered and the program's
// windows created, before a company file is opened.
class ProgramWindowsTest : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterModuleForms(*frm);
        CreateProgramWindows(*frm);
        frm->UpdateCommands();
    }

    // Opens a company file that `build` fills first, as an administrator
    // holding every right, in the main window shown and active.
    void openCompany(const std::function<void(db::Connection&)>& build) {
        const QString path = companyFile("company.zqv", {user("boss", TUser::RightNames(), true)});
        {
            db::Connection c;
            c.open(path);
            build(c);
        }
        openShown(path, "boss");
    }

    // Enters a module by its command, as the menu does, and returns the
    // list grid it binds (nullptr for none); the form of the module left
    // is freed, so that a list entered again is made from the settings.
    grid::DataGrid* enterList(const char* command) {
        QAction* a = action(command);
        if (a == nullptr) {
            return nullptr;
        }
        a->trigger();
        QApplication::processEvents();
        return frm->GridCommands().BoundGrid();
    }

    // The same over a small company: the location L1 (the default), the
    // customer C1, the vendor V1 and the item A1 counted in PC.
    void openSmallCompany() {
        openCompany([](db::Connection& c) {
            testsupport::CompanyBuilder(c)
                .unit(apptest::S("PC"))
                .location(apptest::S("L1"), true)
                .contact(apptest::S("C"), apptest::S("C1"))
                .contact(apptest::S("V"), apptest::S("V1"))
                .item(apptest::S("A1"), apptest::S("PC"));
        });
    }

    // The modules, workspaces and criteria, that a command of the main
    // window docks, in number order.
    std::vector<int> dockedModules() const {
        std::set<int> docked;
        for (const TMainCommand& command : MainCommands()) {
            if (command.Kind == TCommandKind::Module) {
                docked.insert(command.Module);
            }
        }
        std::vector<int> modules;
        for (int n : docked) {
            const TModuleKind kind = ModuleInfo(n).Kind;
            if (frm->Registry().IsRegistered(n) &&
                (kind == TModuleKind::Workspace || kind == TModuleKind::Criteria)) {
                modules.push_back(n);
            }
        }
        return modules;
    }
};

class ProgramTest : public ProgramWindowsTest {
  protected:
    void SetUp() override {
        ProgramWindowsTest::SetUp();
        ASSERT_TRUE(openAs(companyFile("company.zqv", {user("boss", {}, true)}), "boss"));
        frm->show();
    }
};

}  // namespace windowstest
