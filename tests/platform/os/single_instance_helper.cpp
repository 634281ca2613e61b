// A program that runs the single-instance guard under the name given as its
// argument: prints "first" and waits (printing "raised" for every raise
// request), or prints "second" and ends with exit code 0.

#include "platform/os/single_instance.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: single_instance_helper <name>\n");
        return 2;
    }
    const auto guard = os::EnsureSingleInstance(QString::fromLocal8Bit(argv[1]));
    if (!guard) {
        std::printf("second\n");
        std::fflush(stdout);
        return 0;
    }
    QObject::connect(guard.get(), &os::SingleInstanceGuard::raiseRequested, [] {
        std::printf("raised\n");
        std::fflush(stdout);
    });
    std::printf("first\n");
    std::fflush(stdout);
    // The test ends this process; the timer only keeps a forgotten one from
    // lingering.
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
