#pragma once

#include <QString>

namespace bench {

struct CompanySize {
    int items = 10000;
    int locations = 5;
    int contacts = 200;  // half vendors, half customers
    int receipts = 500;  // history: receipts of 10 lines
    int issues = 250;    // history: issues of 10 lines taken from lots
};

// Makes (or reuses, when one of the same size is there) a company file
// with the master data, its dense Inventory and PriceSchedule rows and a
// history of receipts and issues posted through the posting routines.
// Items are "I00001"..., locations "L1"..., vendors "V001"..., customers
// "C001"...; every item has the base unit PC and the unit BOX of 12.
QString companyFile(const QString& folder, const CompanySize& size);

}  // namespace bench
