#pragma once

// The program's objects as the start-up makes them, over a private user
// folder and settings file; the log-on lets the user straight in, or asks
// in its dialog as the program does. For the benchmarks that measure what
// a user waits for in the main window. The including target defines
// TALLIVEX_BENCH_PROGRAM (the program's path).

#include "app/main_window.h"
#include "app/startup.h"
#include "data/app_context.h"
#include "data/tdm.h"
#include "platform/os/message_service.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace bench {

struct Program {
    enum class LogOn { Skipped, Asked };

    explicit Program(LogOn logOn = LogOn::Skipped) {
        context.paths = std::make_unique<TPaths>(QStringLiteral(TALLIVEX_BENCH_PROGRAM),
                                                 folder.filePath(QStringLiteral("user")));
        QDir().mkpath(context.paths->UserDataFolder);
        context.settings = std::make_unique<TRegEdit>(
            folder.filePath(QStringLiteral("Tallivex.ini")), *context.paths);
        frm = std::make_unique<TfrmMain>();
        CreateDataModules(context, *frm);
        if (logOn == LogOn::Skipped) {
            dm().openSteps.LogOn = [](Tdm&) { return 0; };
        }
    }
    ~Program() { frm.reset(); }

    QTemporaryDir folder;
    os::ScriptedMessages boxes;
    AppContext context;
    std::unique_ptr<TfrmMain> frm;
};

}  // namespace bench
