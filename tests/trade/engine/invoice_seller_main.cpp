// A second workstation for the trade concurrency tests: sells from a lot
// of the company file given, one invoice at a time, and writes what became
// of its saves as "<saved> <stale retries> <failed>".
//
//     trade_engine_peer <company file> <lot> <count>

#include "tests/trade/engine/sell_from_lot.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: trade_engine_peer <company file> <lot> <count>\n");
        return 2;
    }
    db::Connection c;
    c.open(args.at(1));
    // The test starts selling when this workstation is ready to.
    std::printf("ready\n");
    std::fflush(stdout);
    const tradetest::Sales sales = tradetest::SellFromLot(
        c, args.at(2).toLongLong(), args.at(3).toInt(), QStringLiteral("PEER"));
    std::printf("%d %d %d\n", sales.saved, sales.staleRetries, sales.failed);
    return sales.failed == 0 ? 0 : 1;
}
