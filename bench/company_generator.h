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
    // The stock history, every document of 10 lines saved through the
    // stock document engine as its form saves it; every `voidEvery`-th
    // document of each kind is voided again right after its save.
    int receipts = 500;
    int openings = 50;     // opening balances
    int issues = 250;      // taken from random open lots
    int transfers = 50;    // part of lots at one location moved to another
    int adjustments = 50;  // part of lots taken away
    // Write-offs of up to 10 random open lots, each lot's cost lowered by
    // a fifth, saved through the engine after the documents above.
    int writeOffs = 50;
    int voidEvery = 10;  // 0: none voided
    // Receipts and issues of the first item alone, one movement each, and
    // a tenth as many of the second item.
    int busyMovements = 0;
    // The trade history, after the stock history: documents of 10 lines
    // saved through the trade document engine as its forms save them, the
    // kinds in turns over two years. Every `voidEvery`-th document of each
    // kind is voided again, with its generated document in its own module.
    int invoices = 20000;       // in issue mode: lines taken from random open lots, Issue generated
    int purchaseOrders = 2000;  // typed lines, Receive generated (new lots)
    int creditNotes = 200;      // goods a customer brought back: typed, Receive generated
    int debitNotes = 200;       // goods sent back to a vendor: taken from lots, Issue generated
};

// Makes (or reuses, when one of the same size is there) a company file
// with the master data, its dense Inventory and PriceSchedule rows and the
// history above, each document numbered by its Company counter. Items are
// "I00001"..., locations "L1"..., vendors "V001"..., customers "C001"...;
// every item has the base unit PC and the unit BOX of 12 (the factor of
// PC to BOX as the conversion table holds it, 0.0833333333333333).
// Every document is saved (and voided) through the engines, so that the
// running totals agree with the lots and with the live document lines.
QString companyFile(const QString& folder, const CompanySize& size);

// A company file named `name` in `folder`, made once and reused by later
// runs: made from the template (or, when `from` is given, as a copy of
// that file), filled by `fill` (in no transaction of its own) under a
// temporary name and renamed when done, one process making it while any
// other waits. Like the files the program leaves, it has no statistics
// (no ANALYZE).
QString generatedOnce(const QString& folder, const QString& name,
                      const std::function<void(db::Connection&)>& fill,
                      const QString& from = QString());

// The next number of a document kind from its Company counter ("RecDocNo",
// "IssDocNo"), counted up inside the caller's transaction, as the
// documents number themselves.
qint64 takeDocumentNumber(db::Connection& c, const char* counter);

// Item, location and contact identifiers as the generator makes them.
QString itemId(int index);      // 0 -> "I00001"
QString locationId(int index);  // 0 -> "L1"
QString vendorId(int index);    // 0 -> "V001"
QString customerId(int index);  // 0 -> "C001"

// The factor of the unit BOX (12 PC) as the conversion table holds it.
inline constexpr double kBoxFactor = 0.0833333333333333;

}  // namespace bench
