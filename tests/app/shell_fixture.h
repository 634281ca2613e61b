#pragma once

// The main window as the start-up makes it, over a private settings file
// and the built System folder, with company files made by the schema code
// and a log-on that answers from a script.

#include "app/main_window.h"
#include "app/startup.h"
#include "data/app_context.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/db/connection.h"
#include "platform/os/message_service.h"
#include "tests/app/module_fakes.h"
#include "tests/data/user_test_support.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTest>

#include <memory>
#include <vector>

namespace apptest {

inline QString S(const char* text) {
    return QString::fromUtf8(text);
}

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The program as built: System/ beside it; the user's own folder
        // gets the copy of the system database.
        context.paths = std::make_unique<TPaths>(
            QDir(testsupport::systemFolder()).absoluteFilePath(S("../tallivex")),
            dir.file(S("user")));
        ASSERT_TRUE(QDir().mkpath(context.paths->UserDataFolder));
        context.settings = std::make_unique<TRegEdit>(dir.file(S("Tallivex.ini")), *context.paths);
        frm = std::make_unique<TfrmMain>();
        CreateDataModules(context, *frm);
        prompt = &usertest::script(CurrentUser());
    }

    void TearDown() override { frm.reset(); }

    // A new company file with the users given (password "secret" each);
    // with none, the first log-on makes its administrator.
    QString companyFile(const char* name, const std::vector<usertest::UserRow>& users = {}) {
        const QString path = dir.file(S(name));
        db::Connection c;
        testsupport::makeCompanyFile(path, c);
        for (const usertest::UserRow& user : users) {
            usertest::addUser(c, user);
        }
        return path;
    }

    static usertest::UserRow user(const char* id, QStringList rights = {},
                                  bool administrator = false) {
        return {S(id), usertest::hashed(S("secret")), administrator, true, false, rights};
    }

    // Opens `path` with `id` logging on.
    bool openAs(const QString& path, const char* id) {
        prompt->logOn(S(id), S("secret"));
        return frm->OpenCompanyFile(path);
    }

    // Opens `path` as `id` in the main window shown and active, as the
    // user meets it (focus and visibility then behave as on a desktop).
    void openShown(const QString& path, const char* id) {
        ASSERT_TRUE(openAs(path, id));
        frm->show();
        QApplication::setActiveWindow(frm.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    }

    // Fake forms for modules, each labelled with its number.
    void fake(std::initializer_list<int> modules) {
        for (int module : modules) {
            const QString panel = ModuleInfo(module).PanelName();
            const QString label = QString::number(module);
            frm->Registry().Register(module, [this, label, panel](TModuleSwitcher&) {
                return std::make_unique<fakes::FakeForm>(journal, label, panel);
            });
        }
        frm->UpdateCommands();
    }

    QAction* action(const char* name) {
        QAction* a = frm->Action(S(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    // Only `rights` held by the logged-on user (in memory).
    static void holdOnly(const QStringList& rights) {
        TUser& u = CurrentUser();
        for (const QString& right : TUser::RightNames()) {
            u.SetRight(right, rights.contains(right));
        }
    }

    testsupport::TempDir dir;
    os::ScriptedMessages boxes;
    AppContext context;
    std::unique_ptr<TfrmMain> frm;
    usertest::ScriptedPrompt* prompt = nullptr;
    fakes::Journal journal;
};

}  // namespace apptest
