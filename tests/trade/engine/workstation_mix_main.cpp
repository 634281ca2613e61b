// A workstation of the stress test, run as a process of its own: a random
// mix of documents, voids, erases and refused saves on the company file
// given, or (mode "die") documents saved inside one transaction that is
// never committed, for the test to kill the process in it.
//
//     company_workstation_peer <company file> <name> <seed> <steps> patient|impatient|die
//
// Prints every fault found as "FAULT <text>", then
// "<saved> <refused> <voided> <erased> <errors>"; in mode "die", "inside"
// once the work is written and the transaction still open.

#include "tests/trade/engine/workstation_mix.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr,
                     "usage: company_workstation_peer <company file> <name> <seed> <steps> "
                     "patient|impatient|die\n");
        return 2;
    }
    const QString mode = args.at(5);
    try {
        // An impatient workstation gives up on a busy file at once; the one
        // that dies waits as long as it takes to begin its transaction.
        const int timeout = mode == QLatin1String("impatient") ? 20
                            : mode == QLatin1String("die")     ? 60000
                                                               : -1;
        stresstest::Workstation w(args.at(1), args.at(2), args.at(3).toUInt(), timeout);
        if (mode == QLatin1String("die")) {
            w.saveUncommitted(args.at(2));
            std::printf("inside\n");
            std::fflush(stdout);
            QThread::sleep(120);
            return 3;  // never killed
        }
        const int steps = args.at(4).toInt();
        for (int n = 1; n <= steps; ++n) {
            w.step(n);
        }
        for (const QString& f : w.faults) {
            std::printf("FAULT %s\n", qPrintable(f));
        }
        std::printf("%d %d %d %d %d\n", w.tally.saved, w.tally.refused, w.tally.voided,
                    w.tally.erased, w.tally.errors);
        return w.faults.isEmpty() ? 0 : 1;
    } catch (const std::exception& e) {
        std::printf("FAULT %s\n", e.what());
        return 1;
    }
}
