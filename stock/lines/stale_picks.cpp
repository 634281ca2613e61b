/*
 * Reads each picked lot again by its key and reports a change at the first one that no longer
 * matches its pick; an empty list gives false.
 */
#include "stock/lines/stale_picks.h"

#include "platform/db/connection.h"

bool PickedLotsChanged(db::Connection& company, const std::vector<PickedLot>& picks) {
    db::Statement& st =
        company.cached(QStringLiteral("SELECT Balance, New_Cost FROM StockIn WHERE AutoKey = ?"));
    for (const PickedLot& p : picks) {
        st.bindValues(p.StockInKey);
        // Compared as the save's write compares them: exactly.
        const bool same = st.next() && st.value(0).toDouble() == p.Balance &&
                          st.value(1).value<db::Currency>() == p.New_Cost;
        // Reset comes before the early return, so the cached statement is not left in mid-read.
        st.reset();
        if (!same) {
            return true;
        }
    }
    return false;
}
