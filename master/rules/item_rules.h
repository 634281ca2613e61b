#pragma once

// The rules of items: the card's checks, the price rules, the save and
// delete through the maintenance frame, the quick item, the search and the
// picture.

#include "master/rules/maintenance_frame.h"
#include "platform/db/currency.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <utility>
#include <vector>

namespace db {
class Connection;
class DataSet;
}  // namespace db

// The barcode types (Item.BarcodeType is the index) and the rule each sets
// for a barcode number that is not empty.
struct TBarcodeType {
    QString Text;
    bool DigitsOnly = false;
    int MaxLength = 0;  // 0: no limit
};
const std::vector<TBarcodeType>& BarcodeTypes();
// "Inventory", "Asset", "Service" (Item.StkType is the index).
const QStringList& StockTypes();

// One item as the card (or the quick dialog) gives it; the column names.
struct TItemCard {
    QString ItemID;
    QString ItemDesc;
    bool BOMContainer = false;
    db::Currency UCost;
    db::Currency UPrice;
    db::Currency ProfitMargin;
    db::Currency KitCost;
    QString PriceAlias;
    QString UOM;  // empty: none chosen
    db::Currency PurDiscount;
    db::Currency PurTax;
    db::Currency SlsDiscount;
    db::Currency SlsTax;
    int StkType = 0;
    QString Category;
    QString Class;
    QString ProductGroup;
    int BarcodeType = 0;
    QString BarcodeNo;  // stored as NULL when empty after trimming
    bool ReadableBarcodeNo = false;
    bool Serialized = true;
    bool Discontinue = false;
    bool Perishable = false;
    QString Notes;
    QString Weight;
    QString Height;
    QString Width;
    QString Length;
    // The picture file's bytes as read (empty: none); written only when
    // PictureChanged, so a save of other fields never rewrites it.
    QByteArray Picture;
    bool PictureChanged = false;
};

// The control a failed check points at.
enum class TItemField { None, ItemID, ItemDesc, UOM, BarcodeNo, PurDiscount, SlsDiscount };

struct TItemCheck {
    QString Message;  // empty: the card passes
    TItemField Field = TItemField::None;
    bool Passed() const { return Message.isEmpty(); }
};

// The card's checks in their order: the ID, the description, the unit, the
// barcode number against its type's rule, and the purchase and the sales
// discount from 0 to 100 (the lines of documents take them). The first
// failure is told.
TItemCheck CheckItemCard(const TItemCard& card);
// "Purchase Discount %" or "Sales Discount %", as the card and its
// refusals name the discount of `field`.
QString ItemDiscountCaption(TItemField field);

// The price rules of the card and of the quick dialog. A new cost or margin
// gives the price (margin / 100 + 1) x cost; a new price gives the margin
// (price - cost) / cost x 100, and with a cost of 0 no margin (it stays).
// Computed in extended precision and rounded once to four decimals.
db::Currency PriceFromMargin(db::Currency UCost, db::Currency ProfitMargin);
std::optional<db::Currency> MarginFromPrice(db::Currency UCost, db::Currency UPrice);

// Saves the card as a new item (with its dense rows, event 0) or over the
// current row of `tblItem` (event 2), through the maintenance frame.
void SaveItem(const TMaintenanceWork& work, db::DataSet& tblItem, const TItemCard& card, bool New);
// Deletes the current row of `tblItem` with its dense rows (event 1);
// refused while lots or documents name it.
void DeleteItem(const TMaintenanceWork& work, db::DataSet& tblItem);

// The fields of the quick item dialog; every other column is written as
// for a new item without them (not serialized, no barcode).
struct TQuickItem {
    QString ItemID;
    QString ItemDesc;
    bool BOMContainer = false;
    QString UOM;
    int StkType = 0;
    db::Currency UCost;
    db::Currency ProfitMargin;
    db::Currency UPrice;
    QString PriceAlias;
    QByteArray Picture;
};
TItemCard QuickItemCard(const TQuickItem& item);
// The quick dialog's duplicate message (its key is the only one it checks).
extern const QString QuickItemDuplicateText;

// The search of the item module: each criterion that is not empty after
// trimming is compared for equality (not as a pattern), in the order
// category, class, group, item ID; every column but the picture, by ItemID.
struct TItemSearch {
    QString Category;
    QString Class;
    QString ProductGroup;
    QString ItemID;
};
std::pair<QString, QVariantList> ItemSearchSql(const TItemSearch& search);

// The stored picture of one item (empty when it has none). Pictures are
// read only for the item shown, never with the list.
QByteArray ReadItemPicture(db::Connection& c, const QString& ItemID);
