#pragma once

#include <QString>

#include <functional>

namespace db {
class Connection;
}

namespace bench {

struct CompanySize {
    int items = 10000;
    int locations = 5;
    int contacts = 200;  // half vendors, half customers
    int receipts = 500;  // history: receipts of 10 lines
    int issues = 250;    // history: issues of 10 lines taken from lots
    // Further history for the analyses; with all of them 0 the company is
    // the one above, under the same file name.
    int transfers = 0;    // transfers of 10 lines, each moving part of a lot elsewhere
    int adjustments = 0;  // adjustments of 10 lines, each taking part of a lot away
    int writeOffs = 0;    // write-offs of 10 lines, each lowering a lot's cost
    // Receipts and issues of the first item alone, one movement each, and
    // a tenth as many of the second item.
    int busyMovements = 0;
};

// Makes (or reuses, when one of the same size is there) a company file
// with the master data, its dense Inventory and PriceSchedule rows and a
// history of receipts and issues, each numbered by its Company counter,
// written header first, then its lines, and posted through the posting
// routines (an issue's lines take from lots through WritePickedLots).
// Items are "I00001"..., locations "L1"..., vendors "V001"..., customers
// "C001"...; every item has the base unit PC and the unit BOX of 12.
// Transfers, adjustments and write-offs change the lots as those
// documents do (without their document rows).
QString companyFile(const QString& folder, const CompanySize& size);

// A company file named `name` in `folder`, made once from the template and
// filled by `fill` (in no transaction of its own), then reused by later runs.
QString generatedOnce(const QString& folder, const QString& name,
                      const std::function<void(db::Connection&)>& fill);

// The next number of a document kind from its Company counter ("RecDocNo",
// "IssDocNo"), counted up inside the caller's transaction, as the
// documents number themselves.
qint64 takeDocumentNumber(db::Connection& c, const char* counter);

// Item, location and contact identifiers as the generator makes them.
QString itemId(int index);      // 0 -> "I00001"
QString locationId(int index);  // 0 -> "L1"

}  // namespace bench
