#pragma once

#include <vector>

class Tdm;
namespace db {
class Connection;
}

// Putting reports back to their factory layouts: the company file's
// ReportItem rows take Name, Size and Template from the template
// database's rows, and Modified becomes now. FolderID, ItemType and
// Deleted stay; rows are never added.

// What happened to one report of the list.
enum class TRestoreMatch {
    ByItemID,  // the company row of the report's ItemID
    ByName,    // no row of that ItemID, but one of its template name
    None,      // neither (or the template lacks the report): nothing changed
};

// Restores the reports of the designer module's list at ListIndexes (0 to
// 40), in list order, all in one transaction on Company: a failure restores
// none and raises. Returns one match per index, in the order given.
// Raises EValdermok for an index outside the list.
std::vector<TRestoreMatch> RestoreFactoryReports(db::Connection& Company, db::Connection& Template,
                                                 const std::vector<int>& ListIndexes);

// The Restore button of the report designer module: asks first, restores
// the ticked reports from dm's template database (connected for the length
// of the work, under the hourglass) and tells the user to restart; shows
// "No report is selected yet." when nothing is ticked. Errors are shown in
// the error box after the work was rolled back and the template
// disconnected; nothing raises.
void RestoreTickedReports(Tdm& dm, const std::vector<int>& TickedListIndexes);
