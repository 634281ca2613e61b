/*
 * Recalculates the lines of a document as they are edited and carries their sum into the
 * document's footer. A write to a watched field of tblDocDetails runs a handler that writes the
 * dependent fields, and those writes can run further handlers, ending at ExtPrice, whose handler
 * totals the lines. Choosing an item starts the longest chain: unit, price, discount, tax,
 * quantity, then the footer. Because of this, the order of writes matters, and some handlers are
 * taken off while a line is half filled. Amounts beyond the range of money come out as exceptions
 * naming the line or the total.
 */
#include "data/line_engine.h"

#include "data/money_range.h"
#include "data/schema.h"
#include "data/schema_fields.h"
#include "platform/db/connection.h"

#include <algorithm>

using db::Currency;

// One row of Item as read by readItem. It carries both the purchase and the sales figures, so
// costSide can pick between them later without a second query; uom is the unit that conversions
// start from.
struct TLineEngine::Item {
    QString itemId, itemDesc, uom, notes;
    bool serialized = false;
    int stkType = 0;
    Currency uCost, purDiscount, purTax, uPrice, slsDiscount, slsTax;
};

// Takes the engine's handlers off some fields and puts the engine's own
// handlers back when it goes, whatever happens in between.
class TLineEngine::Detached {
  public:
    Detached(TLineEngine& engine, QStringList fields) : e_(engine), fields_(std::move(fields)) {
        for (const QString& f : fields_) {
            e_.detachHandler(f);
        }
    }
    ~Detached() {
        // Puts handlers back without asking whether they were attached before. With nested scopes
        // the inner one therefore ends the outer one's detachment of a shared field, which
        // tblDocDetailsItemIDChange relies on for UPrice.
        for (const QString& f : fields_) {
            e_.attachHandler(f);
        }
    }

  private:
    TLineEngine& e_;
    QStringList fields_;
};

TLineEngine::TLineEngine(QObject* parent)
    : QObject(parent), tblDocDetails(QStringLiteral("tblDocDetails")) {
    // The result is dereferenced unchecked, so the system tables must contain DocumentDetails.
    const schema::Table* table =
        schema::findTable(schema::systemTables(), QStringLiteral("DocumentDetails"));
    tblDocDetails.setFieldDefs(FieldDefsOf(*table));
    for (const QString& f : handlerFields()) {
        attachHandler(f);
    }
    tblDocDetails.beforeInsert = [this](db::DataSet&) { tblDocDetailsBeforeInsert(); };
    tblDocDetails.onNewRecord = [this](db::DataSet&) { tblDocDetailsNewRecord(); };
    tblDocDetails.afterPost = [this](db::DataSet&) { tblDocDetailsAfterPost(); };
    tblDocDetails.afterScroll = [this](db::DataSet&) { tblDocDetailsAfterScroll(); };
    tblDocDetails.afterDelete = [this](db::DataSet&) { tblDocDetailsAfterDelete(); };
}

TLineEngine::~TLineEngine() = default;

// Factor, Original_Price and Discount$ are not in this list: handlers write them as results, and
// those writes start no further calculation.
const QStringList& TLineEngine::handlerFields() {
    static const QStringList fields{"ItemID", "LocID",    "Qty", "UOM",
                                    "UPrice", "Discount", "Tax", "ExtPrice"};
    return fields;
}

// Used both at construction and when a Detached scope ends, so a field gets the same handler back
// each time. UPrice, Discount and Tax share one, since a change of any of them needs the same
// amounts worked out again.
void TLineEngine::attachHandler(const QString& field) {
    const QString f = field.toLower();
    db::DataSet::FieldHandler h;
    if (f == QLatin1String("itemid")) {
        h = [this](db::DataSet&, const QString&) { tblDocDetailsItemIDChange(); };
    } else if (f == QLatin1String("locid")) {
        h = [this](db::DataSet&, const QString&) { tblDocDetailsLocIDChange(); };
    } else if (f == QLatin1String("qty")) {
        h = [this](db::DataSet&, const QString&) { tblDocDetailsQtyChange(); };
    } else if (f == QLatin1String("uom")) {
        h = [this](db::DataSet&, const QString&) { tblDocDetailsUOMChange(); };
    } else if (f == QLatin1String("uprice") || f == QLatin1String("discount") ||
               f == QLatin1String("tax")) {
        h = [this](db::DataSet&, const QString&) { tblDocDetailsUPriceChange(); };
    } else if (f == QLatin1String("extprice")) {
        h = [this](db::DataSet&, const QString&) { tblDocDetailsExtPriceChange(); };
    }
    tblDocDetails.setFieldHandler(field, h);
}

void TLineEngine::detachHandler(const QString& field) {
    tblDocDetails.clearFieldHandler(field);
}

void TLineEngine::clear() {
    if (tblDocDetails.isOpen()) {
        tblDocDetails.requery();
    } else {
        tblDocDetails.open();
    }
    setUnits({});
}

// ----------------------------------------------------------------- reading

bool TLineEngine::readItem(const QString& itemId, Item* item) const {
    // Fails without a company, for an empty ID and for an unknown item; in these cases *item is
    // left untouched. The value indexes below follow the column order of the SELECT.
    if (!company_ || itemId.isEmpty()) {
        return false;
    }
    db::Statement& st = company_->cached(QStringLiteral(
        "SELECT ItemID, ItemDesc, UOM, Notes, Serialized, StkType, UCost, PurDiscount, PurTax, "
        "UPrice, SlsDiscount, SlsTax FROM Item WHERE ItemID = ?"));
    st.bind(1, itemId);
    if (!st.next()) {
        return false;
    }
    item->itemId = st.value(0).toString();
    item->itemDesc = st.value(1).toString();
    item->uom = st.value(2).toString();
    item->notes = st.value(3).toString();
    item->serialized = st.value(4).toBool();
    item->stkType = st.value(5).toInt();
    item->uCost = st.value(6).value<Currency>();
    item->purDiscount = st.value(7).value<Currency>();
    item->purTax = st.value(8).value<Currency>();
    item->uPrice = st.value(9).value<Currency>();
    item->slsDiscount = st.value(10).value<Currency>();
    item->slsTax = st.value(11).value<Currency>();
    st.reset();
    return true;
}

// Uses company_ unchecked: the item handler calls it only after readItem has succeeded, which
// needs a company. With several default locations the first by LocID wins; with none the result is
// empty.
QString TLineEngine::defaultLocation() const {
    db::Statement& st = company_->cached(
        QStringLiteral("SELECT LocID FROM Location WHERE \"Default\" = 1 ORDER BY LocID LIMIT 1"));
    const QString loc = st.next() ? st.value(0).toString() : QString();
    st.reset();
    return loc;
}

// Writes *price and *discount only when it returns Found. Level 0 means no schedule pricing and
// reports NoRow, so applyPrice falls back to the item's own figures.
TLineEngine::Scheduled TLineEngine::readScheduledPrice(const QString& locId, const QString& itemId,
                                                       Currency* price, Currency* discount) const {
    if (PriceLevel == 0 || !company_) {
        return Scheduled::NoRow;
    }
    db::Statement& st = company_->cached(QStringLiteral(
        "SELECT Price1, Discount1, Price2, Discount2, Price3, Discount3, Price4, Discount4 FROM "
        "PriceSchedule WHERE Type = ? AND ID = ? AND LocID = ? AND ItemID = ?"));
    st.bindAll({PriceContactType, PriceContactID, locId, itemId});
    if (!st.next()) {
        return Scheduled::NoRow;
    }
    // A level outside 1 to 4 finds the row but takes neither value from it.
    Scheduled result = Scheduled::NoLevel;
    // Price and discount columns alternate, so level 3 reads columns 4 and 5, Price3 and
    // Discount3.
    if (PriceLevel >= 1 && PriceLevel <= 4) {
        *price = st.value((PriceLevel - 1) * 2).value<Currency>();
        *discount = st.value((PriceLevel - 1) * 2 + 1).value<Currency>();
        result = Scheduled::Found;
    }
    st.reset();
    return result;
}

// Prices the current line from the schedule row of its contact, location and item, or from the
// item when there is no such row. UPrice is written before Discount, each write running its
// handler if one is attached.
void TLineEngine::applyPrice(const Item& item) {
    Currency price;
    Currency discount;
    switch (readScheduledPrice(tblDocDetails.asString(QStringLiteral("LocID")), item.itemId, &price,
                               &discount)) {
        case Scheduled::Found:
            set("UPrice", QVariant::fromValue(price));
            set("Discount", QVariant::fromValue(discountTaken(
                                discount, ScheduleDiscountRefusal(
                                              PriceContactType, PriceContactID, item.itemId,
                                              tblDocDetails.asString(QStringLiteral("LocID")),
                                              PriceLevel, discount))));
            break;
        // The row exists but has no column for this level, so the line keeps the price and
        // discount it holds.
        case Scheduled::NoLevel:
            break;
        case Scheduled::NoRow:
            setPriceFromItemSide(item);
            break;
    }
}

// An empty base unit or no company gives an empty list, which clears the units offered for the
// line before.
void TLineEngine::loadUnits(const QString& baseUnit) {
    std::vector<UnitChoice> units;
    if (company_ && !baseUnit.isEmpty()) {
        db::Statement& st = company_->cached(QStringLiteral(
            "SELECT ConvertedUOM, Factor FROM Conversion WHERE UOMID = ? ORDER BY ConvertedUOM"));
        st.bind(1, baseUnit);
        while (st.next()) {
            units.push_back({st.value(0).toString(), st.value(1).toDouble()});
        }
    }
    setUnits(std::move(units));
}

void TLineEngine::setUnits(std::vector<UnitChoice> units) {
    const auto same = [](const UnitChoice& a, const UnitChoice& b) {
        return a.uom == b.uom && a.factor == b.factor;
    };
    // Most lines of a document offer the units the line before offered:
    // the unit look-up, and what shows it, hear only of a change.
    if (std::equal(units.begin(), units.end(), units_.begin(), units_.end(), same)) {
        return;
    }
    units_ = std::move(units);
    emit unitChoicesChanged();
}

// ------------------------------------------------------------------ helpers

int TLineEngine::activeModule() const {
    // Without the host's callback the module is 0, which no switch here lists: prices come from
    // the sales side and the footer gets no totals.
    return host_.activeModule ? host_.activeModule() : 0;
}

bool TLineEngine::costSide() const {
    switch (activeModule()) {
        case 6:   // Receive
        case 20:  // Purchase Order
        case 29:  // Opening Balance
            return true;
        case 24:  // Credit Note
        case 25:  // Debit Note
            // Credit and debit notes serve both sides, so the contact type decides: a vendor's
            // note takes purchase cost, discount and tax, any other the sales figures.
            return PriceContactType.compare(QLatin1String("V"), Qt::CaseInsensitive) == 0;
        default:
            return false;
    }
}

// A write to a field whose handler is attached runs that handler, so the order of set calls in a
// method is also the order of recalculation.
void TLineEngine::set(const char* field, const QVariant& value) {
    tblDocDetails.setValue(QString::fromLatin1(field), value);
}

Currency TLineEngine::money(const char* field) const {
    return tblDocDetails.asCurrency(QString::fromLatin1(field));
}

// Works in raw ten-thousandths and rounds once, at the end; the tax is charged on the discounted
// amount. For 10.00 x 3 with 10 % discount and 5 % tax: 300000 x 0.90 x 1.05 = 283500, that is
// 28.35.
Currency TLineEngine::extPrice(Currency uPrice, double qty, Currency discount, Currency tax) {
    const long double gross = static_cast<long double>(uPrice.raw()) * qty;
    const long double net = gross * (100.0L - discount.toLongDouble()) / 100.0L *
                            (100.0L + tax.toLongDouble()) / 100.0L;
    return Currency::fromRaw(db::roundHalfEven(net));
}

// The discount before tax, positive for a positive percentage, unlike the header discount, which
// is kept negative. For 10.00 x 3 at 10 % it is 30000 raw, or 3.00.
Currency TLineEngine::discountAmount(Currency uPrice, double qty, Currency discount) {
    return Currency::fromRaw(db::roundHalfEven(static_cast<long double>(uPrice.raw()) * qty *
                                               discount.toLongDouble() / 100.0L));
}

void TLineEngine::setPriceFromItemSide(const Item& item) {
    // One choice of side serves the price, the discount and the refusal text, so they cannot come
    // from different sides.
    const bool cost = costSide();
    const Currency discount = cost ? item.purDiscount : item.slsDiscount;
    set("UPrice", QVariant::fromValue(cost ? item.uCost : item.uPrice));
    set("Discount", QVariant::fromValue(
                        discountTaken(discount, ItemDiscountRefusal(item.itemId, cost, discount))));
}

Currency TLineEngine::discountTaken(Currency discount,
                                    const std::optional<QString>& refusal) const {
    // Stored before the cards refused it, or by another program: the line
    // takes no discount rather than one that adds to the total or turns
    // the sale into a payment.
    if (!refusal) {
        return discount;
    }
    // Telling the user is optional; the discount is dropped to zero whether or not the host can
    // show the reason.
    if (host_.tell) {
        host_.tell(*refusal);
    }
    return Currency();
}

Currency TLineEngine::linesTotal() const {
    Currency sum;
    for (int row = 0; row < tblDocDetails.recordCount(); ++row) {
        // Reads by row number, so summing does not move the current line. Lines with no amount yet
        // are skipped.
        const QVariant v =
            tblDocDetails.valueAt(row, tblDocDetails.fieldIndex(QStringLiteral("ExtPrice")));
        if (v.isValid() && !v.isNull()) {
            sum += v.value<Currency>();
        }
    }
    return sum;
}

void TLineEngine::updateFooter(bool afterDelete) {
    const int module = activeModule();
    IDocumentFooter* footer = host_.activeFooter ? host_.activeFooter() : nullptr;
    if (!footer) {
        return;
    }
    // A line that would take a total beyond the range of money is refused
    // with the total's name (the grid puts the line back as it was).
    Currency total;
    // The sum is taken before the module is looked at, so a total beyond the range is refused even
    // where applyFooter would write nothing. The two try blocks are separate so that the message
    // names the right total.
    try {
        total = linesTotal();
    } catch (const db::CurrencyRangeError&) {
        throw EAmountBeyondRange(TotalBeyondRangeText(
            module == 29 ? QStringLiteral("net total") : QStringLiteral("gross total")));
    }
    try {
        applyFooter(*footer, module, total, afterDelete);
    } catch (const db::CurrencyRangeError&) {
        throw EAmountBeyondRange(TotalBeyondRangeText(QStringLiteral("net total")));
    }
}

void TLineEngine::applyFooter(IDocumentFooter& footer, int module, Currency total,
                              bool afterDelete) {
    switch (module) {
        case 6:
        case 9:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
        case 24:
        case 25:
            // The order matters: ceDiscChange takes its percentage of the gross, so the new gross
            // must be in place first. With a 10 % discount and lines going from 100 to 200, this
            // call still uses the old -10 and gives a net of 190 before tax and shipping;
            // ceDiscChange then makes it -20 and 180.
            ApplyFooterRule(footer, total);
            footer.ceDiscChange();
            break;
        case 7:  // Issue: only a deleted line changes its footer
            if (afterDelete) {
                ApplyFooterRule(footer, total);
            }
            break;
        case 8:  // Transfer: the form's gross follows deletions only
            if (afterDelete) {
                footer.setGrossTotal(total);
            }
            break;
        case 29:  // Opening Balance
            footer.setNetTotal(total);
            break;
        default:
            break;
    }
}

// ----------------------------------------------------------------- handlers

void TLineEngine::tblDocDetailsItemIDChange() {
    Item item;
    if (!readItem(tblDocDetails.asString(QStringLiteral("ItemID")), &item)) {
        return;
    }
    loadUnits(item.uom);
    // While the line is half filled, LocID must not reprice it and ExtPrice must not send interim
    // amounts to the footer. The UOM handler stays on, because it is needed to set the factor.
    Detached detached(*this, {"LocID", "UPrice", "Discount", "ExtPrice"});
    if (tblDocDetails.asString(QStringLiteral("LocID")).isEmpty()) {
        const QString loc = defaultLocation();
        if (!loc.isEmpty()) {
            set("LocID", loc);
        }
    }
    // The unit handler sets the factor and reprices from the old price per
    // base unit; it puts the price handler back when it ends.
    set("UOM", item.uom);
    set("ItemDesc", item.itemDesc);
    set("Notes", item.notes);
    set("Serialized", item.serialized);
    set("StkType", item.stkType);

    // UPrice has its handler again by now, so writing the price also sets Original_Price from the
    // new factor. Discount is still detached; the Tax write below brings it into the amounts.
    applyPrice(item);
    // Must come before Tax is written: that write recalculates the line with the new price and
    // discount, and its ExtPrice then reaches the footer.
    attachHandler(QStringLiteral("ExtPrice"));
    set("Tax", QVariant::fromValue(costSide() ? item.purTax : item.slsTax));
    if (!(tblDocDetails.asDouble(QStringLiteral("Qty")) > 0)) {
        set("Qty", 1.0);
    }
}

void TLineEngine::tblDocDetailsLocIDChange() {
    // Without schedule pricing the location has no bearing on the price. Going on would find no
    // schedule row and overwrite a typed price with the item's own.
    if (PriceLevel == 0) {
        return;
    }
    Item item;
    if (!readItem(tblDocDetails.asString(QStringLiteral("ItemID")), &item)) {
        return;
    }
    applyPrice(item);
}

// The calculation comes in as a function so that it runs inside the try; a value worked out by the
// caller would throw before this could name the line.
Currency TLineEngine::lineAmount(const char* name, const std::function<Currency()>& compute) const {
    // One that leaves the range of money refuses the change with the line's
    // number, item and amount, and the grid puts the line back as it was.
    try {
        return compute();
    } catch (const db::CurrencyRangeError&) {
        throw EAmountBeyondRange(LineAmountBeyondRangeText(
            int(tblDocDetails.asInt(QStringLiteral("Num"))), QLatin1String(name),
            tblDocDetails.asString(QStringLiteral("ItemID"))));
    }
}

void TLineEngine::setLineAmounts(Currency u, double q) {
    const Currency discount = money("Discount");
    // Both amounts are worked out before either is written, so a refusal leaves both fields as
    // they were. ExtPrice is written last because its handler updates the footer.
    const Currency ext =
        lineAmount("extended amount", [&] { return extPrice(u, q, discount, money("Tax")); });
    const Currency amount =
        lineAmount("discount amount", [&] { return discountAmount(u, q, discount); });
    set("Discount$", QVariant::fromValue(amount));
    set("ExtPrice", QVariant::fromValue(ext));
}

void TLineEngine::tblDocDetailsQtyChange() {
    setLineAmounts(money("UPrice"), tblDocDetails.asDouble(QStringLiteral("Qty")));
}

void TLineEngine::tblDocDetailsUOMChange() {
    // UPrice is derived from Original_Price here, and its handler would write the rounded result
    // back: 10.00 at factor 3 gives 3.3333, which times 3 is 9.9999. Detaching it keeps the price
    // per base unit exact through changes of unit.
    Detached detached(*this, {"UPrice"});
    const QString uom = tblDocDetails.asString(QStringLiteral("UOM"));
    if (!uom.isEmpty()) {
        Item item;
        if (readItem(tblDocDetails.asString(QStringLiteral("ItemID")), &item)) {
            db::Statement& st = company_->cached(QStringLiteral(
                "SELECT Factor FROM Conversion WHERE UOMID = ? AND ConvertedUOM = ?"));
            // A conversion is found by the item's base unit together with the chosen unit, which
            // is why the item is read first.
            st.bindAll({item.uom, uom});
            if (st.next()) {
                set("Factor", st.value(0).toDouble());
            }
            st.reset();
        }
    } else {
        set("Factor", 1.0);
    }
    const double factor = tblDocDetails.asDouble(QStringLiteral("Factor"));
    const Currency u = lineAmount("unit price", [&] {
        // A zero factor gives a zero price instead of a division by zero.
        return factor != 0 ? money("Original_Price").dividedBy(factor) : Currency();
    });
    set("UPrice", QVariant::fromValue(u));
    setLineAmounts(u, tblDocDetails.asDouble(QStringLiteral("Qty")));
}

void TLineEngine::tblDocDetailsUPriceChange() {
    const Currency u = money("UPrice");
    // Original_Price is the price per base unit, the reverse of the division in the UOM handler:
    // 2.00 at factor 12 is kept as 24.00, from which another unit can be priced.
    const double factor = tblDocDetails.asDouble(QStringLiteral("Factor"));
    set("Original_Price",
        QVariant::fromValue(lineAmount("amount per base unit", [&] { return u.times(factor); })));
    setLineAmounts(u, tblDocDetails.asDouble(QStringLiteral("Qty")));
}

void TLineEngine::tblDocDetailsExtPriceChange() {
    updateFooter(false);
}

void TLineEngine::tblDocDetailsAfterDelete() {
    // Deleting a line writes no field, so the footer is updated from here; the flag lets Issue and
    // Transfer follow deletions alone.
    updateFooter(true);
}

void TLineEngine::tblDocDetailsBeforeInsert() {
    // The first line has none before it to check; without this exit its empty ItemID would block
    // it.
    if (tblDocDetails.isEmpty()) {
        return;
    }
    // A new line only after a complete one; otherwise the grid stays where
    // it is, without a message.
    if (tblDocDetails.asString(QStringLiteral("ItemID")).isEmpty() ||
        !(tblDocDetails.asDouble(QStringLiteral("Qty")) > 0)) {
        throw db::Abort();
    }
}

void TLineEngine::tblDocDetailsNewRecord() {
    // Zero means numbering has not begun. The counter moves on only after a post, so a line given
    // up before that leaves its number to the next one.
    if (NextLineNo == 0) {
        NextLineNo = 1;
    }
    set("Num", NextLineNo);
    set("Voided", false);
}

void TLineEngine::tblDocDetailsAfterPost() {
    ++NextLineNo;
    // Written as a negation so that a quantity that is not a number is replaced too, along with
    // zero and negative ones. The row is opened for editing again, and nothing here posts the new
    // quantity.
    if (!(tblDocDetails.asDouble(QStringLiteral("Qty")) > 0)) {
        tblDocDetails.edit();
        set("Qty", 1.0);
    }
}

// Keeps the unit choices in step with the current line; a line without a known item offers none.
void TLineEngine::tblDocDetailsAfterScroll() {
    Item item;
    if (readItem(tblDocDetails.asString(QStringLiteral("ItemID")), &item)) {
        loadUnits(item.uom);
    } else {
        loadUnits(QString());
    }
}

QString TLineEngine::tblDocDetailsProductUOMGetText(const QString& lookupText) const {
    // A unit the look-up has no text for is shown as stored in the line instead of as a blank
    // cell.
    return lookupText.trimmed().isEmpty() ? tblDocDetails.asString(QStringLiteral("UOM"))
                                          : lookupText;
}
