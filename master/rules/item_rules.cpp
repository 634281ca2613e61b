/*
 * Checks an item card, works out price or margin, and turns a card into the column lists that the
 * shared save routine writes. CheckItemCard only reports the first failure and SaveItem does not
 * call it, so the caller has to check before saving. A quick item is first widened to a full card
 * by QuickItemCard and can then take the same route. The search is only built here, as SQL text
 * with its values, while the picture is read directly.
 */
#include "master/rules/item_rules.h"

#include "data/footer.h"
#include "data/query_texts.h"
#include "master/rules/card_checks.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

QVariant money(db::Currency value) {
    return QVariant::fromValue(value);
}

// Accepts the ASCII digits only, so a digit of another script is refused, which QChar::isDigit
// would let through. Empty text passes, but CheckItemCard skips an empty barcode before it gets
// here.
bool digitsOnly(const QString& text) {
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

}  // namespace

const QString QuickItemDuplicateText =
    S("This item ID has already existed in the database. Please enter a unique item ID.");

const std::vector<TBarcodeType>& BarcodeTypes() {
    // The position in this list is the number stored with an item, so inserting or moving an entry
    // would give saved items another type.
    static const std::vector<TBarcodeType> types{
        {S("Codabar"), false, 0},
        {S("Code 128"), false, 0},
        {S("Code 39"), false, 0},
        {S("EAN-13 (European Article Numbering)"), true, 0},
        {S("EAN-8 (European Article Numbering)"), true, 0},
        {S("FIM A,B,C (Facing Identification Mark)"), false, 0},
        {S("Interleaved 2 of 5 (ITF/I2of5)"), true, 0},
        {S("PostNet"), true, 26},
        {S("UPC-A (Universal Product Code)"), true, 0},
        {S("UPC-E (Universal Product Code)"), true, 0},
    };
    return types;
}

const QStringList& StockTypes() {
    static const QStringList types{S("Inventory"), S("Asset"), S("Service")};
    return types;
}

TItemCheck CheckItemCard(const TItemCard& card) {
    const TCardCheck key = CheckIdAndName(S("item"), S("description"), card.ItemID, card.ItemDesc);
    // A failure on anything but the ID points at the description, the only other text this check
    // was given.
    if (!key.Passed()) {
        return {key.Message,
                key.Field == TCardField::ID ? TItemField::ItemID : TItemField::ItemDesc};
    }
    if (card.UOM.trimmed().isEmpty()) {
        return {S("Please select a proper default unit of measurement."), TItemField::UOM};
    }
    const QString barcode = card.BarcodeNo.trimmed();
    // The range test has to come before the list is indexed; a type number outside the list brings
    // no barcode rule with it.
    if (!barcode.isEmpty() && card.BarcodeType >= 0 &&
        card.BarcodeType < int(BarcodeTypes().size())) {
        const TBarcodeType& type = BarcodeTypes()[std::size_t(card.BarcodeType)];
        // Digits are tested before length, so a PostNet number of 30 characters with a letter in
        // it gets the digits message.
        if (type.DigitsOnly && !digitsOnly(barcode)) {
            return {type.Text + S(" can only consist of integer numbers."), TItemField::BarcodeNo};
        }
        // For PostNet, 26 digits pass and 27 give "Please enter 26 numbers only for PostNet".
        if (type.MaxLength > 0 && barcode.size() > type.MaxLength) {
            return {S("Please enter %1 numbers only for ").arg(type.MaxLength) + type.Text,
                    TItemField::BarcodeNo};
        }
    }
    // Stored by an earlier version or another program, and shown as it is.
    const std::pair<db::Currency, TItemField> discounts[] = {
        {card.PurDiscount, TItemField::PurDiscount}, {card.SlsDiscount, TItemField::SlsDiscount}};
    // The caption in the refusal is chosen by the same field that is returned, so the message and
    // the control agree.
    for (const auto& [discount, field] : discounts) {
        if (auto refusal = DiscountPercentRefusal(discount, ItemDiscountCaption(field))) {
            return {*refusal, field};
        }
    }
    return {};
}

QString ItemDiscountCaption(TItemField field) {
    return field == TItemField::PurDiscount ? S("Purchase Discount %") : S("Sales Discount %");
}

db::Currency PriceFromMargin(db::Currency UCost, db::Currency ProfitMargin) {
    // The margin is a markup on cost: a cost of 8 at 25 gives 8 x (25 / 100 + 1) = 10, and a
    // margin of -100 gives 0.
    return UCost.times(ProfitMargin.toLongDouble() / 100.0L + 1.0L);
}

std::optional<db::Currency> MarginFromPrice(db::Currency UCost, db::Currency UPrice) {
    // Must come before the division below, which uses the cost as its divisor.
    if (UCost.isZero()) {
        return std::nullopt;
    }
    const long double cost = UCost.toLongDouble();
    // A cost of 8 and a price of 10 give (10 - 8) / 8 x 100 = 25. The rounded margin need not lead
    // back to the exact price: 300000 and 400000 give 33.3333, from which PriceFromMargin makes
    // 399999.9.
    return db::Currency::fromLongDouble((UPrice.toLongDouble() - cost) / cost * 100.0L);
}

void SaveItem(const TMaintenanceWork& work, db::DataSet& tblItem, const TItemCard& card, bool New) {
    const QString barcode = card.BarcodeNo.trimmed();
    TMasterRecord record;
    record.New = New;
    // Report, Catalog and Barcode stand here and not among the new-item columns, so a save over an
    // existing item sets them to false too.
    record.Columns = {
        {S("ItemID"), card.ItemID},
        {S("ItemDesc"), card.ItemDesc},
        {S("BOMContainer"), card.BOMContainer},
        {S("UCost"), money(card.UCost)},
        {S("UPrice"), money(card.UPrice)},
        {S("ProfitMargin"), money(card.ProfitMargin)},
        {S("KitCost"), money(card.KitCost)},
        {S("PriceAlias"), card.PriceAlias},
        {S("UOM"), card.UOM},
        {S("PurDiscount"), money(card.PurDiscount)},
        {S("PurTax"), money(card.PurTax)},
        {S("SlsDiscount"), money(card.SlsDiscount)},
        {S("SlsTax"), money(card.SlsTax)},
        {S("StkType"), card.StkType},
        {S("Category"), card.Category},
        {S("Class"), card.Class},
        {S("ProductGroup"), card.ProductGroup},
        {S("BarcodeType"), card.BarcodeType},
        {S("BarcodeNo"), barcode.isEmpty() ? QVariant() : QVariant(barcode)},
        {S("ReadableBarcodeNo"), card.ReadableBarcodeNo},
        {S("Perishable"), card.Perishable},
        {S("Discontinue"), card.Discontinue},
        {S("Notes"), card.Notes},
        {S("Height"), card.Height},
        {S("Width"), card.Width},
        {S("Length"), card.Length},
        {S("Weight"), card.Weight},
        {S("Serialized"), card.Serialized},
        {S("Report"), false},
        {S("Catalog"), false},
        {S("Barcode"), false},
    };
    // A new item starts with no stock and no history.
    for (const char* quantity : {"BalQty", "OpenBal", "OpeningQty", "ClosingQty", "PurchaseQty",
                                 "GoodsSoldQty", "AdjustmentQty", "WriteOffQty"}) {
        // Quantities go in as plain doubles and the amounts below as Currency, so a new column has
        // to join the list of its own type.
        record.NewColumns.emplace_back(S(quantity), 0.0);
    }
    for (const char* value : {"OpenCost", "OpeningBalance", "ClosingInv", "Purchase",
                              "CostOfGoodsSold", "AdjustmentValue", "WriteOffValue"}) {
        record.NewColumns.emplace_back(S(value), money(db::Currency()));
    }
    record.NewColumns.emplace_back(S("Voided"), false);
    record.NewColumns.emplace_back(S("StockChk"), false);
    if (card.PictureChanged) {
        // The lambda keeps its own copy of the bytes and so does not depend on the card when it
        // runs. An empty picture writes NULL, which clears the stored one.
        const QByteArray picture = card.Picture;
        record.AfterWrite = [picture](db::Connection& c, const QVariantList& key) {
            c.exec(S("UPDATE Item SET Picture = ? WHERE ItemID = ?"),
                   {picture.isEmpty() ? QVariant() : QVariant(picture), key.value(0)});
        };
    }
    SaveMasterRecord(MaintenanceMember::Item(), tblItem, record, work);
}

void DeleteItem(const TMaintenanceWork& work, db::DataSet& tblItem) {
    DeleteMasterRecord(MaintenanceMember::Item(), tblItem, work);
}

TItemCard QuickItemCard(const TQuickItem& item) {
    TItemCard card;
    card.ItemID = item.ItemID;
    card.ItemDesc = item.ItemDesc;
    card.BOMContainer = item.BOMContainer;
    card.UOM = item.UOM;
    card.StkType = item.StkType;
    card.UCost = item.UCost;
    card.ProfitMargin = item.ProfitMargin;
    card.UPrice = item.UPrice;
    card.PriceAlias = item.PriceAlias;
    // Has to be set, because a fresh card starts as serialized.
    card.Serialized = false;
    card.Picture = item.Picture;
    // With no picture given the flag is false, and SaveItem adds no picture update.
    card.PictureChanged = !item.Picture.isEmpty();
    return card;
}

std::pair<QString, QVariantList> ItemSearchSql(const TItemSearch& search) {
    QStringList conditions;
    QVariantList values;
    const std::pair<const char*, const QString*> criteria[] = {
        {"Category", &search.Category},
        {"Class", &search.Class},
        {"ProductGroup", &search.ProductGroup},
        {"ItemID", &search.ItemID},
    };
    for (const auto& [column, text] : criteria) {
        const QString value = text->trimmed();
        if (!value.isEmpty()) {
            // Condition and value are added together, so placeholders and values keep the same
            // order: Category " Tools " with ItemID "A1" gives two conditions and the values
            // Tools, A1. Column names come from the fixed list above, and typed text is only ever
            // bound.
            conditions << S("(%1 = ?)").arg(db::quoteIdentifier(S(column)));
            values << value;
        }
    }
    QString sql = S("SELECT %1 FROM Item").arg(querytext::itemColumnsWithoutPicture());
    if (!conditions.isEmpty()) {
        sql += S(" WHERE ") + conditions.join(S(" AND "));
    }
    return {sql + S(" ORDER BY ItemID"), values};
}

QByteArray ReadItemPicture(db::Connection& c, const QString& ItemID) {
    // A NULL picture converts to an empty byte array.
    return c.scalar(S("SELECT Picture FROM Item WHERE ItemID = ?"), {ItemID}).toByteArray();
}
