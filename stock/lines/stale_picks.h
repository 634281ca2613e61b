#pragma once

// After a save that took from picked lots failed: whether any of those
// lots is no longer as the offset page read it (another workstation took
// from it, wrote it down or deleted it), so that the page must be read
// again before the user can confirm.

#include "data/lot_picks.h"

#include <vector>

namespace db {
class Connection;
}

// True when a lot of `picks` holds another Balance or New_Cost than the
// pick recorded, or is gone.
bool PickedLotsChanged(db::Connection& company, const std::vector<PickedLot>& picks);
