#pragma once

#include "platform/report/report_layout.h"
#include "reports/printout_look.h"
#include "reports/template_store.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <span>

namespace report {
class Report;
}

// The print-outs that are not documents: address labels, the catalogue,
// barcode sheets, the price schedule, the stock take sheet, the
// inventory information report and the reorder schedule. Their layouts are built without a window
// (the build stores them as factory layouts) and their hooks read the
// criteria's options and the preferences as values handed in when the
// report prints, so they run the same under a test and in the designer.
namespace listprint {

// Pipelines.
inline constexpr const char* kContacts = "ppDBContact";     // dmReport.queContact
inline constexpr const char* kItems = "ppDBItem";           // dmReport.queItem
inline constexpr const char* kPriceSch = "ppDBPriceSch";    // dmReport.quePriceSch
inline constexpr const char* kStockTake = "ppDBStockTake";  // dm.queStockInReport
inline constexpr const char* kInventory = "ppDBInventory";  // dmReport.queInventory

// The options of the criteria forms; the defaults are what a new criteria
// form shows (and what the designer's preview prints).
struct TLabelOptions {
    int Copies = 1;  // labels per address
    bool Rounded = false;
};
struct TCatalogOptions {
    bool Notes = true;
    bool Barcode = false;
    bool Readable = false;
};
struct TBarcodeOptions {
    int Copies = 1;  // labels per item
    bool Rounded = false;
    bool Readable = false;
    bool Border = true;
};

report::Layout LabelLayout();
report::Layout CatalogLayout();
report::Layout BarcodeLayout();
report::Layout PriceScheduleLayout();
report::Layout StockTakeLayout();
report::Layout InventoryInfoLayout();
report::Layout ReorderLayout();

using TLookSource = std::function<printout::TPrintLook()>;

void InstallLabelHooks(report::Report& report, std::function<TLabelOptions()> options,
                       TLookSource look);
void InstallCatalogHooks(report::Report& report, std::function<TCatalogOptions()> options,
                         TLookSource look);
void InstallBarcodeHooks(report::Report& report, std::function<TBarcodeOptions()> options,
                         TLookSource look);
void InstallPriceScheduleHooks(report::Report& report, TLookSource look);
// `unitOf` gives an item's base unit (empty for an unknown item).
void InstallStockTakeHooks(report::Report& report, TLookSource look,
                           std::function<QString(const QString& itemID)> unitOf);
void InstallInventoryInfoHooks(report::Report& report, TLookSource look,
                               std::function<QDate()> today);
// The reorder schedule prints whatever dmReport.queInventory holds; its
// criteria choose the rows (stockwatch::ReorderStatement).
void InstallReorderHooks(report::Report& report, TLookSource look, std::function<QDate()> today);

// The symbology of an item's BarcodeType; Code 128, the layout's own, for
// a number the table does not list, whatever the item before it printed.
report::BarcodeSymbology ItemSymbology(const QVariant& barcodeType);
// "Customer" for C, "Vendor" for V: the price schedule's type groups.
QString ContactTypeText(const QString& type);

// The listings as the template store and the layout check know them.
struct TListingReport {
    const char* TemplateName;
    TLayoutBuilder Builder;
    QStringList (*HookedNames)();  // every component name the hooks reach
    const char* const* Pipelines;  // the pipelines the form adds, ending in nullptr
};
std::span<const TListingReport> ListingReports();

}  // namespace listprint
