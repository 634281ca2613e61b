#pragma once

#include "data/app_paths.h"
#include "data/reg_settings.h"
#include "data/utilities.h"

#include <QLocale>

#include <memory>

// The program's global objects, owned in one place.
//
// The parts of the program reach them by the names they have always had:
// AppPaths(), RegSettings() (and, as they are added, the others), which
// return the members of the current context. Nothing is built during static
// initialisation: main() makes one AppContext at start-up and fills it, and
// each test makes its own, so no state leaks from one test to the next.
//
//     AppContext context;                            // becomes current
//     context.paths = TPaths::ForProgram();
//     context.settings = std::make_unique<TRegEdit>(TRegEdit::DefaultSettingsFile(),
//                                                   *context.paths);
//     ...
//     AppPaths().SetDataFile(file);                   // anywhere in the program
//
// One context is current at a time; making a second while one exists is a
// programming error (it aborts). Members are destroyed in the reverse order
// of their declaration, so a member may refer to those declared before it:
// add new members (dm, CurrentUser, AuditLog, DBVersion) below the ones they
// use, each with its accessor function beside AppPaths().
class AppContext;
class Tdm;
class TLog;
class TUser;
class TVersion;

namespace detail {
// Makes the context current before its members are built and forgets it
// only after they are destroyed, so members may use app() in both.
class AppContextRegistration {
  protected:
    explicit AppContextRegistration(AppContext* context);
    ~AppContextRegistration();
};
}  // namespace detail

class AppContext : private detail::AppContextRegistration {
  public:
    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // The current context, or nullptr when there is none.
    static AppContext* current();

    std::unique_ptr<TPaths> paths;       // AppPaths()
    std::unique_ptr<TRegEdit> settings;  // RegSettings(); refers to paths
    // DisplayFormats(): from the regional settings when the context is
    // made; the program sets the font names once the GUI is up.
    TDisplayFormats formats = TDisplayFormats::FromLocale(QLocale());
    std::unique_ptr<Tdm> dm;  // dm(): the central data module; refers to paths and settings
    std::unique_ptr<TVersion> dbVersion;  // DBVersion()
    // CurrentUser(): the logged-on user; refers to dm's tblUsers.
    std::unique_ptr<TUser> currentUser;
    // AuditLog(): refers to currentUser and dm's company connection.
    std::unique_ptr<TLog> auditLog;
};

// The current context; aborts with a message when there is none.
AppContext& app();

// The global instances. Each aborts with a message when the context has
// not been given that object: a call before start-up made it is a bug.
TPaths& AppPaths();
TRegEdit& RegSettings();
const TDisplayFormats& DisplayFormats();
Tdm& dm();
TVersion& DBVersion();
TUser& CurrentUser();
TLog& AuditLog();
