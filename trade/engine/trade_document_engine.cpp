/*
 * Saves, voids and erases trade documents of all kinds through one set of routines driven by the
 * kind's table and column names. SaveDocument trims and checks the input, then in a single
 * transaction takes the numbers, writes header and lines, posts each line to the inventory and
 * contact totals, and may generate an Issue or Receive document. VoidDocument takes those totals
 * back, and EraseDocument deletes only what was voided before. Exceptions raised inside these
 * three end as messages in the result. The last part prices lots picked from stock into trade
 * lines.
 */
#include "trade/engine/trade_document_engine.h"

#include "data/app_context.h"
#include "data/buffer_lines.h"
#include "data/document_numbering.h"
#include "data/footer.h"
#include "data/money_range.h"
#include "data/posting.h"
#include "data/reg_settings.h"
#include "data/schema.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "stock/engine/stock_out_documents.h"
#include "stock/lines/stale_picks.h"

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace trade {

namespace {

using db::Currency;
using stock::StockDocumentKind;

QString S(const char* text) {
    return QLatin1String(text);
}

QString quoted(const char* name) {
    return db::quoteIdentifier(QLatin1String(name));
}

// ---- the header row

// The header's columns in the order they are written, with their values;
// the column list depends on the kind alone, so one statement per kind
// serves every save.
using Fields = std::vector<std::pair<QString, QVariant>>;

// Everything an INSERT of the header needs, gathered before it runs. A default-constructed one
// serves makeKindSql, which wants only the column names, and checkHeader fills just the header and
// the type to measure the texts.
struct HeaderValues {
    TradeDocumentHeader h;  // trimmed
    QString Type;           // the contact type stored
    qint64 DocNo = 0;
    Currency gross, net, tax1, tax2;
    QString tax1Name, tax2Name;
    QString user, stamp;
};

// makeKindSql takes the column names from this list and SaveDocument binds the values from it, so
// both must see the same columns in the same order. A column added under a condition on a value,
// and not on the kind, would shift the values against the placeholders.
Fields headerFields(const TradeDocumentKindInfo& kind, const HeaderValues& v) {
    const TradeDocumentHeader& h = v.h;
    const TradeFooter::Values& f = h.Footer;
    Fields x{{S("DocNo"), v.DocNo},
             {S("Type"), v.Type},
             {S("ID"), h.ID},
             {S("TranDate"), QVariant(h.TranDate)},
             {S("RefNo"), h.RefNo},
             {S("Status"), h.Status},
             {S("Shipment"), h.Shipment},
             {S("Attention"), h.Attention},
             {S("Remarks"), h.Remarks},
             {S("Terms"), h.Terms},
             {S("SlsPerson"), h.SlsPerson}};
    if (kind.money) {
        x.push_back({S("Discount"), QVariant::fromValue(f.discPercent)});
        x.push_back({S("Discount$"), QVariant::fromValue(f.discount)});
    }
    x.push_back({S("ShowDelAdd"), h.ShowDelAdd});
    x.push_back({S("DeliveryAddType"), h.DeliveryAddType});
    x.push_back({S("BillingAddType"), h.BillingAddType});
    x.push_back({S("BillingAddr"), h.BillingAddr});
    x.push_back({S("DeliveryAddr"), h.DeliveryAddr});
    if (kind.orderColumn) {
        x.push_back({QLatin1String(kind.orderColumn), h.OrderNo});
    }
    x.push_back({QLatin1String(kind.takenByColumn), h.TakenBy});
    x.push_back({S("Inst"), h.Inst});
    if (kind.money) {
        x.push_back({S("GrossTotal"), QVariant::fromValue(v.gross)});
        x.push_back({S("ApplyTax1"), f.applyTax1});
        x.push_back({S("Tax1"), v.tax1Name});
        x.push_back({S("Tax1%"), QVariant::fromValue(v.tax1)});
        x.push_back({S("ApplyTax2"), f.applyTax2});
        x.push_back({S("Tax2"), v.tax2Name});
        x.push_back({S("Tax2%"), QVariant::fromValue(v.tax2)});
        x.push_back({S("ApplyShpCost"), true});
        x.push_back({S("ShpCost"), QVariant::fromValue(f.shipping)});
        x.push_back({S("NetTotal"), QVariant::fromValue(v.net)});
    }
    // A new document counts as created and modified by the same user at the same moment, hence one
    // user and one stamp for both pairs.
    x.push_back({S("CreatedBy"), v.user});
    x.push_back({S("ModifiedBy"), v.user});
    x.push_back({S("CreatedAt"), v.stamp});
    x.push_back({S("ModifiedAt"), v.stamp});
    return x;
}

// Width of a text column of the company file, 0 for an unbounded one.
int widthOf(const char* tableName, const QString& column) {
    // A table or column the schema doesn't know gives 0 as well, and the callers skip their length
    // check for 0.
    const schema::Table* t = schema::findTable(schema::companyTables(), QLatin1String(tableName));
    const schema::Column* c = t ? t->column(column) : nullptr;
    return c ? c->width : 0;
}

// ---- statements of a kind, prepared once per connection

struct KindSql {
    db::PreparedSql insertHeader;
    db::PreparedSql insertLine;
    db::PreparedSql inventory;  // period quantity and value of a line's location and item
    db::PreparedSql contact;    // period value of the contact
    db::PreparedSql readHeader;
    db::PreparedSql voidHeader;
    db::PreparedSql liveLines;
    db::PreparedSql voidLines;
    db::PreparedSql deleteLines;
    db::PreparedSql deleteHeader;
};

std::unique_ptr<KindSql> makeKindSql(const TradeDocumentKindInfo& kind) {
    const QString h = quoted(kind.headerTable);
    const QString d = quoted(kind.detailTable);
    const QString q = quoted(kind.periodQtyColumn);
    const QString v = quoted(kind.periodValueColumn);
    QStringList columns;
    // The empty values are thrown away here; only the names count. Using headerFields for both
    // purposes keeps the statement in step with what a save binds.
    for (const auto& [name, value] : headerFields(kind, HeaderValues{})) {
        columns << db::quoteIdentifier(name);
    }
    return std::make_unique<KindSql>(KindSql{
        // Voided, Printed, Posted and Report take their default, false; so
        // do IndiTax, GlobalTax, IndiDiscount and GlobalDiscount.
        db::PreparedSql(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(h, columns.join(S(", ")), QStringList(columns.size(), S("?")).join(S(", ")))),
        db::PreparedSql(
            QStringLiteral("INSERT INTO %1 (DocNo, Num, LocID, ItemID, ItemDesc, Notes, Batch, "
                           "SerialNo, ExpDate, Qty, Factor, UOM, UPrice, Original_Price, "
                           "Discount, \"Discount$\", Tax, ExtPrice, Voided) VALUES (?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)")
                .arg(d)),
        // The totals the file holds are read as numbers: a text that is no
        // number fails the posting by its field instead of counting as 0.
        db::PreparedSql(QStringLiteral("UPDATE Inventory SET %1 = StoredNumber(%1, %3) + ?, %2 = "
                                       "RoundMoney(StoredMoney(%2) + ?) WHERE LocID = ? AND "
                                       "ItemID = ?")
                            .arg(q, v, db::quoteLiteral(QLatin1String(kind.periodQtyColumn)))),
        db::PreparedSql(
            QStringLiteral(
                "UPDATE Contact SET %1 = RoundMoney(StoredMoney(%1) + ?) WHERE Type = ? AND ID = ?")
                .arg(v)),
        db::PreparedSql(QStringLiteral("SELECT Type, ID, Voided FROM %1 WHERE DocNo = ?").arg(h)),
        db::PreparedSql(
            QStringLiteral("UPDATE %1 SET Voided = 1 WHERE DocNo = ? AND Voided = 0").arg(h)),
        db::PreparedSql(QStringLiteral("SELECT ItemID, LocID, Qty, Factor, ExtPrice FROM %1 "
                                       "WHERE DocNo = ? AND Voided = 0 ORDER BY Num")
                            .arg(d)),
        db::PreparedSql(
            QStringLiteral("UPDATE %1 SET Voided = 1 WHERE DocNo = ? AND Voided = 0").arg(d)),
        db::PreparedSql(QStringLiteral("DELETE FROM %1 WHERE DocNo = ?").arg(d)),
        db::PreparedSql(QStringLiteral("DELETE FROM %1 WHERE DocNo = ? AND Voided = 1").arg(h)),
    });
}

const KindSql& sqlOf(const TradeDocumentKindInfo& kind) {
    // Made all at once, the first time any is asked for.
    static const std::vector<std::unique_ptr<KindSql>> made = [] {
        // The list is filled in the order of TradeKinds() but read by the number of the kind, so
        // that order has to match the enumerators. A position past the end makes at() throw, while
        // a changed order would silently pick another kind's tables.
        std::vector<std::unique_ptr<KindSql>> all;
        for (const TradeDocumentKindInfo& k : TradeKinds()) {
            all.push_back(makeKindSql(k));
        }
        return all;
    }();
    return *made.at(std::size_t(kind.kind));
}

// The period totals of a line, added (a void: taken back) as every posting
// adds them; the rows changed.
int postInventory(db::Connection& c, const TradeDocumentKindInfo& kind, double q, Currency value,
                  const QString& locId, const QString& itemId) {
    // The values follow the placeholders of the statement: quantity, money, location, item. A
    // result of 0 means that no Inventory row has this location and item, which the callers treat
    // as an error.
    return UpdateRunningTotals(
        c.prepared(sqlOf(kind).inventory).bindValues(q, value, locId, itemId),
        QLatin1String(kind.periodValueColumn),
        [&](const QString& column) { return InventoryTotalName(column, itemId, locId); });
}

int postContact(db::Connection& c, const TradeDocumentKindInfo& kind, Currency value,
                const QString& type, const QString& id) {
    return UpdateRunningTotals(c.prepared(sqlOf(kind).contact).bindValues(value, type, id),
                               QLatin1String(kind.periodValueColumn), [&](const QString& column) {
                                   return ContactTotalName(column, type, id);
                               });
}

// ---- refusals

struct Refusal {
    // A line of -1 says the refusal concerns the header or the document as a whole. Otherwise it
    // is the row's position in the list the caller passed, so the form can put the cursor there.
    Refusal(QString text, TradeField focus, int line = -1, QString column = QString())
        : text(std::move(text)), focus(focus), line(line), column(std::move(column)) {}
    QString text;
    TradeField focus;
    int line;
    QString column;
};

QString contactNoun(const QString& type) {
    return type == QLatin1String("V") ? S("vendor") : S("customer");
}

// Returns the first thing wrong, or nothing when the header can be saved. The type is tested
// before the ID because the ID's messages name a customer or a vendor, and the lookup needs both.
std::optional<Refusal> checkHeader(db::Connection& c, const TradeDocumentKindInfo& kind,
                                   const QString& type, const TradeDocumentHeader& h) {
    if (type.isEmpty()) {
        return Refusal{S("Please select a proper target."), TradeField::ContactType};
    }
    if (h.ID.isEmpty()) {
        return Refusal{QStringLiteral("Please select a valid %1 ID.").arg(contactNoun(type)),
                       TradeField::Contact};
    }
    // The query selects a constant, so an invalid value can only mean that no row was found.
    if (!c.scalar(S("SELECT 1 FROM Contact WHERE Type = ? AND ID = ?"), {type, h.ID}).isValid()) {
        return Refusal{
            QStringLiteral("The %1 ID \"%2\" is not on file. Please select a valid %1 ID.")
                .arg(contactNoun(type), h.ID),
            TradeField::Contact};
    }
    if (!h.TranDate.isValid()) {
        return Refusal{S("Please enter the document's date."), TradeField::Date};
    }
    // Filled only with what the user entered, which is enough to run each text column of the
    // header past its width in the schema.
    HeaderValues v;
    v.h = h;
    v.Type = type;
    for (const auto& [column, value] : headerFields(kind, v)) {
        // Dates, numbers, money and flags have no width to exceed. Only text goes on to the
        // comparison.
        if (value.typeId() != QMetaType::QString) {
            continue;
        }
        const QString text = value.toString();
        const int width = widthOf(kind.headerTable, column);
        if (width > 0 && text.size() > width) {
            return Refusal{QStringLiteral("%1 may hold at most %2 characters; \"%3\" has %4.")
                               .arg(column)
                               .arg(width)
                               .arg(text)
                               .arg(text.size()),
                           column == QLatin1String("ID") ? TradeField::Contact : TradeField::Header,
                           -1, column};
        }
    }
    // A kind without money stores no discount and takes none off.
    if (auto text = HeaderDiscountRefusal(h.Footer.discount); text && kind.money) {
        return Refusal{*text, TradeField::Header, -1, S("Discount$")};
    }
    return std::nullopt;
}

// Works on a copy, so the caller's header keeps its spaces. BillingAddr and DeliveryAddr are not
// in the list and are stored exactly as given, including their line breaks.
TradeDocumentHeader trimmed(TradeDocumentHeader h) {
    for (QString* s :
         {&h.Type, &h.ID, &h.RefNo, &h.Status, &h.Shipment, &h.Attention, &h.Remarks, &h.Terms,
          &h.SlsPerson, &h.DeliveryAddType, &h.BillingAddType, &h.OrderNo, &h.TakenBy, &h.Inst}) {
        *s = s->trimmed();
    }
    return h;
}

// Notes is left out on purpose of the list's effect: it is stored with its spaces, while the IDs
// and short texts that are compared or measured lose theirs.
TradeDocumentLine trimmed(TradeDocumentLine l) {
    for (QString* s : {&l.ItemID, &l.LocID, &l.ItemDesc, &l.Batch, &l.SerialNo, &l.UOM}) {
        *s = s->trimmed();
    }
    return l;
}

// ---- numbering

// The number of the document and of its generated one, taken inside the
// transaction. A shown number below 1 (a counter never set) is recovered
// from the table as a taken one is, without telling the user: documents
// are numbered from 1.
struct Numbers {
    DocumentNumber main;
    // Stays 0 when the save generates no further document.
    qint64 generated = 0;
};

qint64 readCounter(db::Connection& c, const char* column) {
    // A missing row or an empty counter converts to 0. takeNumbers reads that as a counter never
    // set and recovers the number from the table.
    return c.scalar(QStringLiteral("SELECT %1 FROM Company LIMIT 1").arg(quoted(column)))
        .toLongLong();
}

Numbers takeNumbers(db::Connection& c, const TradeDocumentKindInfo& kind, qint64 shown,
                    const DocumentNumberingKind* generated) {
    const DocumentNumberingKind own{kind.counterColumn, kind.headerTable, kind.kindNoun};
    Numbers n;
    // A usable shown number is offered first, and its takenNote tells whether it had to be
    // replaced. In the other branch only DocNo is copied, which is what keeps the note empty and
    // the user undisturbed.
    if (shown >= 1) {
        n.main = DocumentNumbering(c, own, shown);
    } else {
        n.main.DocNo = DocumentNumbering(c, own, -1).DocNo;
    }
    if (generated) {
        // The generated document's counter is taken as it stands while the
        // shown number was free; once another workstation took that, its
        // number is recovered from its own table too.
        const qint64 counter = readCounter(c, generated->counterColumn);
        // With shown number 12 still free and the other counter at 40, 40 is asked for. If 12 was
        // taken, if nothing valid was shown, or if the counter is 0, then -1 is passed and the
        // number is recovered.
        const bool recover = !n.main.takenNote.isEmpty() || shown < 1 || counter < 1;
        n.generated = DocumentNumbering(c, *generated, recover ? -1 : counter).DocNo;
    }
    return n;
}

// ---- failures

enum class Stage { Before, Document, Generated };

// Goes from the types that carry their own texts to the general one, and stops at the first match.
// A posting error adds two messages, first the routine with its item and then the cause; an
// exception of no known type is shown by its what() text, read as UTF-8.
void addFailure(TradeDocumentResult& r, const std::exception& e) {
    if (const auto* posting = dynamic_cast<const EPostingError*>(&e)) {
        r.messages.AddOnFailure(MessageKind::Error, posting->routineMessage());
        r.messages.AddOnFailure(MessageKind::Error, posting->message());
        return;
    }
    if (const auto* dbError = dynamic_cast<const db::DbError*>(&e)) {
        r.messages.AddOnFailure(MessageKind::Error, dbError->text());
        return;
    }
    if (const auto* own = dynamic_cast<const EValdermok*>(&e)) {
        r.messages.AddOnFailure(MessageKind::Error, own->message());
        return;
    }
    r.messages.AddOnFailure(MessageKind::Error, QString::fromUtf8(e.what()));
}

// The lots the lines take from, as their page read them.
std::vector<PickedLot> picksOf(const std::vector<TradeDocumentLine>& lines) {
    std::vector<PickedLot> picks;
    for (const TradeDocumentLine& l : lines) {
        // Only a line tied to a lot has a key above 0. The balance and cost are those the page
        // showed, so a later comparison with the file can tell whether another workstation touched
        // the lot.
        if (l.StockInKey > 0) {
            PickedLot p;
            p.StockInKey = l.StockInKey;
            p.Balance = l.Balance;
            p.New_Cost = l.New_Cost;
            picks.push_back(p);
        }
    }
    return picks;
}

struct HeaderRow {
    QString Type;
    QString ID;
    bool Voided = false;
};

// Used by void, erase and the state query alike. The first two call it inside their transaction,
// so the row can't change between this look and their own updates.
std::optional<HeaderRow> readHeader(db::Connection& c, const TradeDocumentKindInfo& kind,
                                    qint64 docNo) {
    db::Statement& st = c.prepared(sqlOf(kind).readHeader).bindValues(docNo);
    std::optional<HeaderRow> row;
    if (st.next()) {
        row = HeaderRow{st.value(0).toString(), st.value(1).toString(), st.value(2).toBool()};
    }
    // The texts are already copied into the row. The reset ends the read, so this prepared
    // statement doesn't stay open on the header table while the caller changes it.
    st.reset();
    return row;
}

// The header a void or erase is about, read inside its transaction; none
// when another workstation erased it meanwhile (said in `r`).
std::optional<HeaderRow> headerToChange(db::Connection& c, const TradeDocumentKindInfo& kind,
                                        qint64 docNo, TradeDocumentResult& r) {
    std::optional<HeaderRow> row = readHeader(c, kind, docNo);
    // Sets stale as well as the message, so the caller can tell an outdated display from an
    // ordinary refusal.
    if (!row) {
        r.stale = true;
        r.messages.AddOnFailure(MessageKind::Information, stock::DeletedElsewhereText());
    }
    return row;
}

QString lowerNoun(const TradeDocumentKindInfo& kind) {
    return QString::fromLatin1(kind.kindNoun).toLower();
}

}  // namespace

// ---- preferences and context

TradePreferences TradePreferences::Of(const TRegEdit& s) {
    // The three arrays are indexed by the number of the kind, as the statements in sqlOf are.
    // Rec_HisPrice is copied by itself because receipts are no trade kind and have no place in
    // those arrays.
    TradePreferences p;
    for (const TradeDocumentKindInfo& k : TradeKinds()) {
        const std::size_t i = std::size_t(k.kind);
        p.Issue[i] = TradePreference(s, k.issuePreference);
        p.Receive[i] = TradePreference(s, k.receivePreference);
        p.HisPrice[i] = TradePreference(s, k.historyPreference);
    }
    p.Rec_HisPrice = s.Rec_HisPrice;
    return p;
}

PriceHistoryPreferences TradePreferences::history() const {
    using K = TradeDocumentKind;
    // Spreads the per-kind flags over the named ones that the stock code and the price history
    // take. A further kind that keeps history needs its own assignment here, or recomputing would
    // not learn of it.
    PriceHistoryPreferences h;
    h.Quo_HisPrice = keepsHistory(K::Quotation);
    h.SO_HisPrice = keepsHistory(K::SalesOrder);
    h.DO_HisPrice = keepsHistory(K::DeliveryOrder);
    h.CO_HisPrice = keepsHistory(K::CashOrder);
    h.Inv_HisPrice = keepsHistory(K::Invoice);
    h.PO_HisPrice = keepsHistory(K::PurchaseOrder);
    h.CN_HisPrice = keepsHistory(K::CreditNote);
    h.DN_HisPrice = keepsHistory(K::DebitNote);
    h.Rec_HisPrice = Rec_HisPrice;
    return h;
}

TradeDocumentContext TradeDocumentContext::Current() {
    TradeDocumentContext ctx;
    // The connection and the notice are borrowed from the data module, so the context must not
    // outlive it. User and preferences are read at this moment, and a context kept for longer goes
    // on using the old ones.
    ctx.company = &dm().InvDatabase;
    ctx.UserID = CurrentUser().UserID;
    ctx.preferences = TradePreferences::Of(RegSettings());
    ctx.notice = &dm().PostingNotice;
    return ctx;
}

stock::StockDocumentContext TradeDocumentContext::stock() const {
    // Passes on the same connection, so a generated stock document is written inside the
    // transaction the trade document has open and is rolled back with it.
    stock::StockDocumentContext s;
    s.company = company;
    s.UserID = UserID;
    s.preferences = preferences.history();
    s.now = now;
    s.notice = notice;
    return s;
}

namespace {

// Tells the shared buffer readers which members of a trade line hold the unit price, the original
// price and the extended price. Reading and taking lines both use it, so the two can't disagree.
const TBufferLineMoney<TradeDocumentLine> kTradeLineMoney{
    &TradeDocumentLine::UPrice, &TradeDocumentLine::Original_Price, &TradeDocumentLine::ExtPrice};

}  // namespace

TradeDocumentLine TradeLineOf(const db::DataSet& buffer) {
    return ReadBufferLine(buffer, kTradeLineMoney);
}

std::vector<TradeDocumentLine> TradeBufferLines(db::DataSet& buffer) {
    return ReadBufferLines(buffer, kTradeLineMoney);
}

std::vector<TradeDocumentLine> TakeTradeBufferLines(db::DataSet& buffer) {
    return TakeBufferLines(buffer, kTradeLineMoney,
                           [](const TradeDocumentLine& l) { return KeepsTradeLine(l); });
}

void AttachPicks(std::vector<TradeDocumentLine>& lines,
                 const std::vector<TradeDocumentLine>& confirmed) {
    // Gives lines read back from the buffer the lot details of the picks they came from, matched
    // by StockInKey. Lines without a lot, and lots not among the confirmed picks, keep the values
    // they have.
    for (TradeDocumentLine& l : lines) {
        if (l.StockInKey == 0) {
            continue;
        }
        for (const TradeDocumentLine& p : confirmed) {
            if (p.StockInKey == l.StockInKey) {
                l.Balance = p.Balance;
                l.New_Cost = p.New_Cost;
                l.ConvertedFactor = p.ConvertedFactor;
                break;
            }
        }
    }
}

// Decides which rows count as detail lines. A blank row, a quantity of 0 and one of -2 are all
// dropped without a message; a NaN fails the test for being above 0 and would vanish the same way
// but for the second condition.
bool KeepsTradeLine(const TradeDocumentLine& line) {
    // A quantity that is no finite number stays for the checks to refuse.
    return !line.ItemID.trimmed().isEmpty() && (line.Qty > 0 || !std::isfinite(line.Qty));
}

// Maps the sales names onto the stock names: UPrice becomes UCost, Original_Price becomes
// Original_Cost and ExtPrice becomes ExtCost. The lot fields go along unchanged, so the stock
// checks and ReapplyPicks see the lot as it was picked.
stock::StockDocumentLine ToStockLine(const TradeDocumentLine& t) {
    stock::StockDocumentLine l;
    l.ItemID = t.ItemID;
    l.LocID = t.LocID;
    l.ItemDesc = t.ItemDesc;
    l.Notes = t.Notes;
    l.Batch = t.Batch;
    l.SerialNo = t.SerialNo;
    l.UOM = t.UOM;
    l.ExpDate = t.ExpDate;
    l.Qty = t.Qty;
    l.Factor = t.Factor;
    l.UCost = t.UPrice;
    l.Original_Cost = t.Original_Price;
    l.Discount = t.Discount;
    l.DiscountAmount = t.DiscountAmount;
    l.Tax = t.Tax;
    l.ExtCost = t.ExtPrice;
    l.StkType = t.StkType;
    l.Serialized = t.Serialized;
    l.StockInKey = t.StockInKey;
    l.Balance = t.Balance;
    l.New_Cost = t.New_Cost;
    l.ConvertedFactor = t.ConvertedFactor;
    return l;
}

// ---- the line routine

void PostTradeLine(db::Connection& c, const TradeDocumentKindInfo& kind, const QString& Type,
                   const QString& ID, const TradeDocumentLine& l, const QDate& tranDate,
                   bool keepsHistory, const QDate& latest) {
    // Has to run inside the caller's transaction. The inventory totals are already changed when a
    // missing contact throws, and only the rollback takes them back.
    try {
        const double q = BaseQuantity(l.Qty, l.Factor);
        // An UPDATE that finds no row is no error to the database. Without the count, the line
        // would be saved while its quantity and value reached no total.
        if (postInventory(c, kind, q, l.ExtPrice, l.LocID, l.ItemID) != 1) {
            throw EInvException(
                QStringLiteral("There is no inventory record for Item ID : %1 at Location : %2.")
                    .arg(l.ItemID, l.LocID));
        }
        if (postContact(c, kind, l.ExtPrice, Type, ID) != 1) {
            throw EInvException(
                QStringLiteral("There is no contact record for %1 %2.").arg(Type, ID));
        }
        if (keepsHistory) {
            PostPriceHistory(c, Type, ID, l.LocID, l.ItemID, l.UPrice, l.Factor, tranDate, latest);
        }
    } catch (const EPostingError&) {
        // Already names its routine and cause, so it passes through as it is. The handler below
        // would wrap it a second time and hide the inner text.
        throw;
    } catch (const std::exception& e) {
        // Puts the item in front of the cause, so the user can see which of many lines failed. The
        // original exception travels along as the nested one.
        throw EPostingError(
            QStringLiteral("There is an error updating %1 for Item ID : ").arg(lowerNoun(kind)) +
                l.ItemID,
            QString::fromUtf8(e.what()), std::current_exception());
    }
}

// ---- save

TradeDocumentResult SaveDocument(const TradeDocumentContext& ctx, TradeDocumentKind kindId,
                                 const TradeDocumentHeader& header,
                                 const std::vector<TradeDocumentLine>& lines) {
    const TradeDocumentKindInfo& kind = TradeKind(kindId);
    const TradePreferences& prefs = ctx.preferences;
    const bool issues = prefs.issues(kindId);
    const bool receives = prefs.receives(kindId);
    TradeDocumentResult r;
    db::Connection& c = *ctx.company;
    // Moves the result out, so r is spent after a call and the caller has to return at once. The
    // refusals given this way all come before the transaction begins.
    const auto refuse = [&r](const Refusal& refusal) {
        r.messages.AddOnFailure(MessageKind::Information, refusal.text);
        r.focus = refusal.focus;
        r.line = refusal.line;
        r.column = refusal.column;
        return std::move(r);
    };
    // The stage and the picks are declared outside the try because the handler at the end needs
    // them: one to tell whose number was a duplicate, the other to see whether the lots have
    // changed.
    Stage stage = Stage::Before;
    std::vector<PickedLot> picks;  // issue mode: what the save takes from
    // Issue wins when both preferences are set, so a save generates at most one document. The
    // checks and the writing below test issues first for the same reason.
    const DocumentNumberingKind* generated =
        issues ? &kIssueNumbering : (receives ? &kReceiveNumbering : nullptr);
    try {
        const TradeDocumentHeader h = trimmed(header);
        // Where the party is chosen per document, only "C" and "V" are accepted. Anything else
        // becomes empty, which checkHeader refuses as a missing target.
        const QString type =
            kind.party == TradeParty::PerDocument
                ? (h.Type == QLatin1String("C") || h.Type == QLatin1String("V") ? h.Type
                                                                                : QString())
                : TradeContactType(kind);
        if (auto refusal = checkHeader(c, kind, type, h)) {
            return refuse(*refusal);
        }
        std::vector<TradeDocumentLine> kept;
        // Remembers where each kept line stood in the caller's list. If row 0 is blank and rows 1
        // and 2 are kept, indexes holds 1 and 2, and a refusal of the first kept line points the
        // form to row 1.
        std::vector<int> indexes;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            TradeDocumentLine l = trimmed(lines[i]);
            if (KeepsTradeLine(l)) {
                kept.push_back(std::move(l));
                indexes.push_back(int(i));
            }
        }
        if (kept.empty()) {
            return refuse(Refusal{S("There is no detail items yet."),
                                  issues ? TradeField::Offset : TradeField::Lines});
        }
        std::vector<stock::StockDocumentLine> stockLines;
        stockLines.reserve(kept.size());
        const stock::StockDocumentKindInfo& issueKind = stock::StockKind(StockDocumentKind::Issue);
        // Lines that become lots are checked as a receipt's are (no price
        // below 0); the others as an issue's, whose lines may carry one.
        const stock::StockDocumentKindInfo& lineKind =
            receives ? stock::StockKind(StockDocumentKind::Receive) : issueKind;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            // Added in the order of kept, so that stockLines, kept and indexes share one position.
            // The issue checks below are given stockLines and indexes together and rely on this.
            stockLines.push_back(ToStockLine(kept[i]));
            if (auto refusal =
                    stock::CheckDocumentLine(c, lineKind, stockLines.back(), indexes[i])) {
                return refuse(
                    Refusal{refusal->text, TradeField::Lines, refusal->line, refusal->column});
            }
        }
        if (issues) {
            picks = picksOf(kept);
            // The check asks for a stock header, but the generated one can't be filled yet because
            // its number and reference are known only inside the transaction. An empty one stands
            // in for it.
            stock::StockDocumentHeader probe;
            if (auto refusal =
                    stock::CheckStockOutLines(c, issueKind, probe, stockLines, indexes)) {
                return refuse(
                    Refusal{refusal->text, TradeField::Lines, refusal->line, refusal->column});
            }
        }

        // The totals come from the lines written, not from the footer shown.
        HeaderValues v;
        v.h = h;
        v.Type = type;
        try {
            // Adding can pass the range of Currency, which throws. It is caught here so the user
            // gets a refusal about the gross total instead of a general error.
            for (const TradeDocumentLine& l : kept) {
                v.gross += l.ExtPrice;
            }
        } catch (const db::CurrencyRangeError&) {
            return refuse(Refusal{TotalBeyondRangeText(S("gross total")), TradeField::Lines});
        }
        const TradeFooter::Values& f = h.Footer;
        // A tax not applied counts as a rate of 0, both in the net and in the column stored,
        // whatever rate the footer still shows.
        v.tax1 = f.applyTax1 ? f.tax1 : Currency();
        v.tax2 = f.applyTax2 ? f.tax2 : Currency();
        // The footer rule's net; the delivery order stores no totals of its
        // own, but its generated Issue takes them from its footer as well.
        Currency footerNet;
        try {
            footerNet = FooterNet(v.gross, f.discount, v.tax1, v.tax2, f.shipping);
        } catch (const db::CurrencyRangeError&) {
            return refuse(Refusal{TotalBeyondRangeText(S("net total")), TradeField::Lines});
        }
        if (auto text = DiscountBeyondGrossRefusal(f.discount, v.gross); text && kind.money) {
            return refuse(Refusal{*text, TradeField::Header, -1, S("Discount$")});
        }
        // A kind without money reports its gross as its net, while footerNet is kept apart for the
        // generated Issue.
        v.net = kind.money ? footerNet : v.gross;
        v.user = ctx.UserID;
        // Taken once, so the created and modified columns hold the same time.
        v.stamp = db::dateTimeToSql(ctx.stock().Stamp());

        // Begun before the counter is read: BEGIN IMMEDIATE queues a second
        // workstation here, so it reads the counter this save leaves.
        db::TransactionGuard guard(c);
        {
            db::Statement& st = c.cached(
                S("SELECT Tax1, Tax2, %1 FROM Company LIMIT 1").arg(quoted(kind.prefixColumn)));
            QString prefix;
            if (st.next()) {
                v.tax1Name = st.value(0).toString();
                v.tax2Name = st.value(1).toString();
                prefix = st.value(2).toString();
            }
            // The names and the prefix have been copied, so the read of Company can end before the
            // numbering works on the counters of that table.
            st.reset();
            const Numbers numbers = takeNumbers(c, kind, h.DocNo, generated);
            v.DocNo = numbers.main.DocNo;
            // The generated document names this one by prefix and number;
            // refused in the field's words, before anything is written.
            const QString generatedRefNo = prefix + QString::number(v.DocNo);
            // With the prefix "AB" and number 57 the generated document refers to "AB57". The
            // length can be tested only now, because the number may have changed from the one
            // shown; throwing here also undoes the numbering.
            if (generated) {
                const char* table = issues ? "Issue" : "Receive";
                const int width = widthOf(table, S("RefNo"));
                if (width > 0 && generatedRefNo.size() > width) {
                    throw EInvException(
                        QStringLiteral("The Ref No of the generated %1, \"%2\", may hold at most "
                                       "%3 characters; it has %4. Please shorten the %5 prefix in "
                                       "Company Info.")
                            .arg(S(table), generatedRefNo)
                            .arg(width)
                            .arg(generatedRefNo.size())
                            .arg(S(kind.kindNoun)));
                }
            }
            // From here on a duplicate key is reported as a document number already in use. Before
            // this point it would be shown as the database words it.
            stage = Stage::Document;

            const KindSql& s = sqlOf(kind);
            // The order is that of headerFields, the same the INSERT was built from, so the values
            // fall on their columns without being named.
            QVariantList values;
            for (auto& field : headerFields(kind, v)) {
                values << std::move(field.second);
            }
            c.prepared(s.insertHeader).bindAll(values).exec();

            const bool history = prefs.keepsHistory(kindId);
            // Read once, after the header: this document's own date counts.
            const QDate latest =
                history ? LatestDocumentDate(c, QLatin1String(kind.headerTable)) : QDate();
            db::Statement& insertLine = c.prepared(s.insertLine);
            // Counts the lines written, not the rows of the form, so the stored lines run from 1
            // without gaps where blank rows were dropped.
            int num = 0;
            for (const TradeDocumentLine& l : kept) {
                ++num;
                insertLine
                    .bindValues(v.DocNo, num, l.LocID, l.ItemID, l.ItemDesc, l.Notes, l.Batch,
                                l.SerialNo, l.ExpDate, l.Qty, l.Factor, l.UOM, l.UPrice,
                                l.Original_Price, l.Discount, l.DiscountAmount, l.Tax, l.ExtPrice)
                    .exec();
                // The line is inserted and posted in one step of the loop. If the third line
                // fails, the first two and their totals are rolled back with the header.
                PostTradeLine(c, kind, type, h.ID, l, h.TranDate, history, latest);
            }

            if (generated) {
                // Moves the blame for a duplicate key to the generated document, whose number
                // comes from another counter and table.
                stage = Stage::Generated;
                const stock::StockDocumentContext sctx = ctx.stock();
                stock::StockDocumentHeader g;
                g.Type = type;
                g.ID = h.ID;
                g.TranDate = h.TranDate;
                g.RefNo = generatedRefNo;
                g.Status = h.Status;
                if (issues) {
                    stock::WriteIssueDocument(sctx, g, stockLines, numbers.generated);
                    // The Issue keeps the trade document's totals: its
                    // gross and the footer rule's net, also for the
                    // delivery order, which stores neither itself.
                    c.cached(S("UPDATE Issue SET GrossTotal = ?, NetTotal = ? WHERE DocNo = ?"))
                        .bindValues(v.gross, footerNet, numbers.generated)
                        .exec();
                    r.Generated = StockDocumentKind::Issue;
                } else {
                    // A receipt takes the footer's discount, taxes and shipping as its own header
                    // values. The tax rates are the ones zeroed above where a tax isn't applied.
                    g.Discount = f.discPercent;
                    g.DiscountAmount = f.discount;
                    g.ApplyTax1 = f.applyTax1;
                    g.ApplyTax2 = f.applyTax2;
                    g.Tax1 = v.tax1Name;
                    g.Tax2 = v.tax2Name;
                    g.Tax1Pct = v.tax1;
                    g.Tax2Pct = v.tax2;
                    g.ShpCost = f.shipping;
                    // Clears the amount only in the stock copies handed to the receipt. The trade
                    // lines are already written from kept and retain theirs.
                    for (stock::StockDocumentLine& l : stockLines) {
                        l.DiscountAmount = Currency();
                    }
                    stock::WriteStockInDocument(sctx, StockDocumentKind::Receive, g, stockLines,
                                                numbers.generated);
                    r.Generated = StockDocumentKind::Receive;
                }
                r.GeneratedDocNo = numbers.generated;
            }
            ctx.stock().NoticeOnCommit();
            guard.commit();
            // Added only after the commit succeeded, since the note about a replaced number makes
            // sense only for a document that exists.
            if (!numbers.main.takenNote.isEmpty()) {
                r.messages.AddOnCommit(MessageKind::Information, numbers.main.takenNote);
            }
        }
        // Committed: the document is on file whatever may still go wrong.
        r.ok = true;
        r.DocNo = v.DocNo;
        r.GrossTotal = v.gross;
        r.NetTotal = v.net;
    } catch (const std::exception& e) {
        // Something thrown after the save was marked as done must not turn it into a failure, or
        // the user would enter the document a second time.
        if (r.ok) {
            return r;
        }
        // Drops whatever was filled in before the failure, such as the generated document's kind
        // and number, which no longer exist after the rollback.
        r = TradeDocumentResult{};
        const auto* dbError = dynamic_cast<const db::DbError*>(&e);
        // The stage picks the numbering to name in the message: the trade document's own, or that
        // of the Issue or Receive being generated.
        if (dbError && dbError->kind() == db::ErrorKind::DuplicateKey && stage != Stage::Before) {
            const DocumentNumberingKind own{kind.counterColumn, kind.headerTable, kind.kindNoun};
            r.messages.AddOnFailure(
                MessageKind::Error,
                DuplicateNumberText(stage == Stage::Generated && generated ? *generated : own));
        } else {
            addFailure(r, e);
        }
        // Rolled back: a lot no longer as the page read it asks for the
        // page again, whatever the failure said.
        try {
            // The guard was destroyed while the exception left the try block, so this reads the
            // file as other workstations left it and not this save's own withdrawals.
            r.staleLots = !picks.empty() && PickedLotsChanged(c, picks);
        } catch (const std::exception&) {
            // A failure of this second look is swallowed, so the message about the first one still
            // reaches the user.
            r.staleLots = false;
        }
    }
    return r;
}

// ---- void and erase

TradeDocumentResult VoidDocument(const TradeDocumentContext& ctx, TradeDocumentKind kindId,
                                 qint64 docNo) {
    const TradeDocumentKindInfo& kind = TradeKind(kindId);
    TradeDocumentResult r;
    r.DocNo = docNo;
    db::Connection& c = *ctx.company;
    try {
        // Each early return below leaves without a commit, so the guard undoes whatever was done
        // up to then.
        db::TransactionGuard guard(c);
        const std::optional<HeaderRow> row = headerToChange(c, kind, docNo, r);
        if (!row) {
            return r;
        }
        const KindSql& s = sqlOf(kind);
        // Only a live header turns voided: of two workstations voiding one
        // document, the second changes nothing and is told so.
        if (c.prepared(s.voidHeader).bindValues(docNo).exec() != 1) {
            r.stale = true;
            r.messages.AddOnFailure(
                MessageKind::Information,
                S("This document has already been voided by another user. Your display will "
                  "now be updated."));
            return r;
        }
        struct Line {
            QString ItemID, LocID;
            double Qty, Factor;
            Currency ExtPrice;
        };
        // The lines are read into memory before any total changes, and before they are marked
        // voided, because the query finds only lines not yet voided.
        std::vector<Line> live;
        {
            db::Statement& st = c.prepared(s.liveLines).bindValues(docNo);
            while (st.next()) {
                // As the file holds them: a quantity or factor that is no
                // number is refused where it lies, never taken for 0.
                live.push_back({st.value(0).toString(), st.value(1).toString(), st.number(2),
                                StoredFactor(st, 3), st.value(4).value<Currency>()});
            }
            st.reset();
        }
        for (const Line& l : live) {
            // Posts the negated figures through the same statement a save uses: a line saved with
            // an extended price of 45.00 now adds -45.00. A missing inventory row throws, which
            // also brings the header back to live.
            if (postInventory(c, kind, -BaseQuantity(l.Qty, l.Factor), -l.ExtPrice, l.LocID,
                              l.ItemID) != 1) {
                throw EInvException(
                    QStringLiteral(
                        "There is no inventory record for Item ID : %1 at Location : %2.")
                        .arg(l.ItemID, l.LocID));
            }
            // The type and ID come from the stored header, not from the form, so the value goes
            // back to the contact it was posted to.
            postContact(c, kind, -l.ExtPrice, row->Type, row->ID);
        }
        c.prepared(s.voidLines).bindValues(docNo).exec();
        // With every line of the document voided, each contact, item and
        // location it priced is recomputed from what remains, once.
        if (ctx.preferences.keepsHistory(kindId)) {
            std::set<std::pair<QString, QString>> touched;
            for (const Line& l : live) {
                // Upper case makes the set treat "Main" and "MAIN" as one location, so lines that
                // differ only in letter case cause one recompute and not two.
                if (touched.insert({l.LocID.toUpper(), l.ItemID.toUpper()}).second) {
                    RecomputePriceHistory(c, ctx.preferences.history(), row->Type, row->ID, l.LocID,
                                          l.ItemID);
                }
            }
        }
        ctx.stock().NoticeOnCommit();
        guard.commit();
        r.ok = true;
    } catch (const std::exception& e) {
        // The result starts afresh with only the document's number kept, so nothing noted before
        // the exception is mistaken for the outcome.
        r = TradeDocumentResult{};
        r.DocNo = docNo;
        addFailure(r, e);
    }
    return r;
}

TradeDocumentResult EraseDocument(const TradeDocumentContext& ctx, TradeDocumentKind kindId,
                                  qint64 docNo) {
    const TradeDocumentKindInfo& kind = TradeKind(kindId);
    TradeDocumentResult r;
    r.DocNo = docNo;
    db::Connection& c = *ctx.company;
    try {
        db::TransactionGuard guard(c);
        const std::optional<HeaderRow> row = headerToChange(c, kind, docNo, r);
        if (!row) {
            return r;
        }
        if (!row->Voided) {
            // Erasing reverses nothing, so a live document would leave its
            // totals behind.
            r.messages.AddOnFailure(
                MessageKind::Information,
                S("Only a voided document can be deleted. Please void this document first."));
            return r;
        }
        const KindSql& s = sqlOf(kind);
        // Lines go before their header. Both deletions share the transaction, so neither header
        // nor lines can remain alone if the second one fails.
        c.prepared(s.deleteLines).bindValues(docNo).exec();
        // The statement itself asks for a voided header, so the rule holds in the database as
        // well. Any count but 1 throws, and the lines just deleted come back.
        if (c.prepared(s.deleteHeader).bindValues(docNo).exec() != 1) {
            throw db::DbError(db::ErrorKind::StaleRow, db::staleRowText());
        }
        ctx.stock().NoticeOnCommit();
        guard.commit();
        r.ok = true;
    } catch (const std::exception& e) {
        r = TradeDocumentResult{};
        r.DocNo = docNo;
        addFailure(r, e);
    }
    return r;
}

stock::StockDocumentState ReadDocumentState(const TradeDocumentContext& ctx, TradeDocumentKind kind,
                                            qint64 docNo) {
    // Reads without a transaction of its own, so the answer is a snapshot. Void and erase look
    // again for themselves before they change anything.
    const std::optional<HeaderRow> row = readHeader(*ctx.company, TradeKind(kind), docNo);
    if (!row) {
        return stock::StockDocumentState::Missing;
    }
    return row->Voided ? stock::StockDocumentState::Voided : stock::StockDocumentState::Live;
}

// ---- issue mode

TradePricing TradePricing::For(const TradeDocumentKindInfo& kind, int priceLevel,
                               const QString& contactType, const QString& contactId) {
    TradePricing p;
    p.PriceLevel = priceLevel;
    p.ContactType = contactType;
    p.ContactID = contactId;
    // Decides whether purchase or sales columns of the item are used. Where the party is chosen
    // per document the contact type settles it; for the other kinds it is fixed by the kind.
    p.VendorSide = kind.party == TradeParty::PerDocument ? contactType == QLatin1String("V")
                                                         : kind.vendorPrices;
    return p;
}

TradeLinePrice PriceLotLine(Currency basePrice, Currency discount, Currency tax, double qty,
                            double factor) {
    TradeLinePrice p;
    // The base price covers factor units. With base price 24, factor 12, quantity 5, discount 10
    // and tax 6, the unit price is 2, the original price 24, the discount 2 x 0.5 = 1 and the
    // extended price 2 x 4.77 = 9.54. A factor that isn't above 0 leaves the base price undivided.
    p.UPrice = factor > 0 ? basePrice.dividedBy(factor) : basePrice;
    p.Discount = discount;
    p.Tax = tax;
    p.Original_Price = p.UPrice.times(factor);
    const long double d = discount.toLongDouble();
    const long double t = tax.toLongDouble();
    p.DiscountAmount = p.UPrice.times(qty * d / 100);
    // Discount and tax are worked into the quantity first, so the money is multiplied once and not
    // rounded at each step. The tax is charged on the discounted amount.
    p.ExtPrice = p.UPrice.times(qty * (100 - d) / 100 * (100 + t) / 100);
    return p;
}

ConfirmedTradePicks ConfirmTradePicks(db::DataSet& page, db::Connection& company,
                                      const TradePricing& pricing,
                                      const std::function<bool(const QString&)>& itemShown) {
    ConfirmedTradePicks confirmed;
    // The stock code reads the page and settles quantities and lots; what follows only adds
    // prices. Each pick becomes one trade line in the same order.
    const std::vector<stock::StockDocumentLine> picks = stock::ConfirmPicks(page);
    const QString side =
        pricing.VendorSide ? S("UCost, PurDiscount, PurTax") : S("UPrice, SlsDiscount, SlsTax");
    const int level = pricing.PriceLevel;
    for (const stock::StockDocumentLine& pick : picks) {
        // Ends the whole run at the first item that may not be shown. Lines priced before it stay
        // in the result, so the caller has to look at refusal before using them. An empty function
        // switches the test off.
        if (itemShown && !itemShown(pick.ItemID)) {
            confirmed.refusal =
                S("The selected item is not currently available. If you want to add this item, you "
                  "may change the options under Inventory Lookup page in Preferences.");
            break;
        }
        Currency price, discount, tax;
        std::optional<QString> refusal;
        {
            db::Statement& st =
                company.cached(QStringLiteral("SELECT %1 FROM Item WHERE ItemID = ?").arg(side));
            st.bindValues(pick.ItemID);
            // An item not found leaves price, discount and tax at zero and gives no refusal.
            if (st.next()) {
                price = st.value(0).value<Currency>();
                discount = st.value(1).value<Currency>();
                tax = st.value(2).value<Currency>();
                refusal = ItemDiscountRefusal(pick.ItemID, pricing.VendorSide, discount);
            }
            st.reset();
        }
        // The level becomes part of the column names, so only 1 to 4 may pass; level 2 reads
        // Price2 and Discount2. Any other level stays with the item's own price.
        if (level >= 1 && level <= 4) {
            db::Statement& st = company.cached(
                QStringLiteral("SELECT Price%1, Discount%1 FROM PriceSchedule WHERE Type = ? AND "
                               "ID = ? AND LocID = ? AND ItemID = ?")
                    .arg(level));
            st.bindValues(pricing.ContactType, pricing.ContactID, pick.LocID, pick.ItemID);
            if (st.next()) {
                // A schedule row replaces price, discount and refusal together, so an unusable
                // item discount no longer matters once the schedule gives its own. The tax remains
                // the item's, and without a row the item's figures stand.
                price = st.value(0).value<Currency>();
                discount = st.value(1).value<Currency>();
                refusal = ScheduleDiscountRefusal(pricing.ContactType, pricing.ContactID,
                                                  pick.ItemID, pick.LocID, level, discount);
            }
            st.reset();
        }
        // Stored before the cards refused it, or by another program: the
        // line is priced without it, as a typed line is.
        if (refusal) {
            discount = Currency();
            // Several lots of one item would repeat the same sentence, so each text is kept once.
            if (!confirmed.told.contains(*refusal)) {
                confirmed.told << *refusal;
            }
        }
        const TradeLinePrice p = PriceLotLine(price, discount, tax, pick.Qty, pick.Factor);
        TradeDocumentLine l;
        l.ItemID = pick.ItemID;
        l.LocID = pick.LocID;
        l.ItemDesc = pick.ItemDesc;
        l.Notes = pick.Notes;
        l.Batch = pick.Batch;
        l.SerialNo = pick.SerialNo;
        l.UOM = pick.UOM;
        l.ExpDate = pick.ExpDate;
        l.Qty = pick.Qty;
        l.Factor = pick.Factor;
        l.UPrice = p.UPrice;
        l.Original_Price = p.Original_Price;
        l.Discount = p.Discount;
        l.DiscountAmount = p.DiscountAmount;
        l.Tax = p.Tax;
        l.ExtPrice = p.ExtPrice;
        l.StkType = pick.StkType;
        l.Serialized = pick.Serialized;
        // The lot's key, balance and cost are carried along for the check at saving, which
        // compares them with the file to find out whether the lot has changed since the page was
        // read.
        l.StockInKey = pick.StockInKey;
        l.Balance = pick.Balance;
        l.New_Cost = pick.New_Cost;
        l.ConvertedFactor = pick.ConvertedFactor;
        confirmed.lines.push_back(std::move(l));
    }
    return confirmed;
}

void ReapplyTradePicks(db::DataSet& page, const std::vector<TradeDocumentLine>& lines) {
    std::vector<stock::StockDocumentLine> picks;
    picks.reserve(lines.size());
    for (const TradeDocumentLine& l : lines) {
        picks.push_back(ToStockLine(l));
    }
    // Goes back through the stock line type because the page knows only that one. The prices
    // travel in its cost fields.
    stock::ReapplyPicks(page, picks);
}

bool TradePicksChanged(db::Connection& company, const std::vector<TradeDocumentLine>& lines) {
    const std::vector<PickedLot> picks = picksOf(lines);
    // Lines without lots answer false without a query.
    return !picks.empty() && PickedLotsChanged(company, picks);
}

}  // namespace trade
