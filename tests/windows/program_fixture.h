#pragma once

// The main window as the program makes it, every module form registered
// and the program's windows created, over a company file opened by an
// administrator (who may enter every module), shown on the screen.

#include "app/main_commands.h"
#include "app/module_table.h"
#include "module_forms.h"
#include "tests/app/shell_fixture.h"

#include <functional>
#include <set>
#include <vector>

namespace windowstest {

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
};

class ProgramTest : public ProgramWindowsTest {
  protected:
    void SetUp() override {
        ProgramWindowsTest::SetUp();
        ASSERT_TRUE(openAs(companyFile("company.zqv", {user("boss", {}, true)}), "boss"));
        frm->show();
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

}  // namespace windowstest
