#pragma once

// An offset page as a trade form holds it: the lot-pick query over the open
// lots of a connection with the pick handlers attached, opened.

#include "data/lot_picks.h"
#include "platform/db/dataset.h"

namespace tradetest {

struct OffsetPage {
    explicit OffsetPage(db::Connection& c, const QString& orderBy = QString()) {
        handlers.setConnection(&c);
        page.setConnection(&c);
        handlers.attachQuantityPage(page);
        page.setSql(TLotPicks::baseSql() + orderBy);
        page.open();
    }
    TLotPicks handlers;
    db::DataSet page{QStringLiteral("queStockIn")};
};

}  // namespace tradetest
