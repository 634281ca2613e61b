/*
 * Keeps a user's picks on a page of open StockIn lots consistent, then writes them to the file. An
 * edit on a page runs a field handler, which brings the quantity or cost into the lot's range and
 * sets the fields that follow from it while their own handlers are off. At save, PickedLots lists
 * the changed rows with the balance and cost as read, and WritePickedLots updates a lot only while
 * those two still match. ConvertedFactor turns picks into the lot's units, so it must be set
 * before a quantity is measured.
 */
#include "data/lot_picks.h"

#include "data/utilities.h"
#include "platform/db/connection.h"
#include "platform/db/sql_value.h"
#include "platform/format/display_format.h"

#include <cmath>
#include <optional>

namespace {

const QString kAll = QStringLiteral("All");
const QString kProposed = QStringLiteral("Proposed");
const QString kProposedUOM = QStringLiteral("ProposedUOM");
const QString kProposedCost = QStringLiteral("ProposedCost");
const QString kAutoKey = QStringLiteral("AutoKey");

// A number of the page's current lot, or nothing when the file holds no
// number there; `refusal` then says where it lies.
std::optional<double> lotNumber(const db::DataSet& q, const QString& field, QString* refusal) {
    try {
        return LotNumber(q, field);
    } catch (const db::StoredNotANumber& e) {
        *refusal = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

}  // namespace

db::StoredPlace LotPlace(qint64 autoKey, const QString& field) {
    db::StoredPlace place;
    place.table = QStringLiteral("StockIn");
    place.row = QStringLiteral("AutoKey %1").arg(autoKey);
    place.column = field;
    return place;
}

double LotNumber(const db::DataSet& page, const db::RowRef& row, int column, bool original) {
    const std::optional<double> number =
        db::numberOf(original ? row.originalValue(column) : row.value(column));
    if (!number) {
        throw db::StoredNotANumber(
            LotPlace(row.value(kAutoKey).toLongLong(), page.field(column).name));
    }
    return *number;
}

double LotNumber(const db::DataSet& page, const QString& field) {
    const std::optional<double> number = db::numberOf(page.value(field));
    if (!number) {
        throw db::StoredNotANumber(LotPlace(page.value(kAutoKey).toLongLong(), field));
    }
    return *number;
}

// The tolerance grows with the balance but is at least 1e-9. For a balance of 10 it is 1e-8, so 3
// units at a factor of 3.3333333333, which come to 9.9999999999, count as all of it. Without this
// a remainder of about 1e-10 would stay on the lot, and the page queries, which ask for Balance >
// 0, would go on listing it.
bool takesWholeBalance(double balance, double taken) {
    // Balances and quantities are doubles that went through divisions by
    // unit factors; a difference far below any unit anyone counts in is
    // no difference.
    return std::fabs(balance - taken) <= 1e-9 * std::max(1.0, std::fabs(balance));
}

// Takes the page's handlers off some fields and puts the page's own
// handlers back when it goes.
class TLotPicks::Detached {
  public:
    // While this object lives, a handler can set the named fields without setting off their
    // handlers, which would edit, clamp and post the same row again from inside the first change.
    // The destructor puts them back on an exception too.
    Detached(TLotPicks& picks, db::DataSet& q, QStringList fields)
        : p_(picks), q_(q), fields_(std::move(fields)) {
        for (const QString& f : fields_) {
            q_.clearFieldHandler(f);
        }
    }
    ~Detached() {
        for (const QString& f : fields_) {
            p_.attachHandler(q_, f);
        }
    }

  private:
    TLotPicks& p_;
    db::DataSet& q_;
    QStringList fields_;
};

TLotPicks::TLotPicks(QObject* parent) : QObject(parent) {}

QString TLotPicks::baseSql() {
    return QStringLiteral(
        "SELECT StockIn.*, Item.ItemDesc, Item.Category, Item.Class, Item.ProductGroup FROM Item "
        "INNER JOIN StockIn ON Item.ItemID = StockIn.ItemID WHERE Balance > 0");
}

QString TLotPicks::transferSql() {
    return baseSql() + QStringLiteral(" AND StockIn.LocID = :LocID");
}

QString TLotPicks::assemblySql() {
    return baseSql() + QStringLiteral(" AND StockIn.ItemID <> :ItemID");
}

QString TLotPicks::writeOffSql() {
    return baseSql() + QStringLiteral(" AND New_Cost > 0");
}

// Chooses the handler by page kind and field name, in any letter case. The page must be in pages_
// first: an unlisted one is taken for a quantity page, so a write-off page would get the wrong
// handler for All and none for ProposedCost.
void TLotPicks::attachHandler(db::DataSet& q, const QString& field) {
    const Page page = pages_.value(&q, Page::Quantity);
    const QString f = field.toLower();
    db::DataSet::FieldHandler h;
    if (page == Page::Quantity) {
        if (f == QLatin1String("all")) {
            h = [this](db::DataSet& ds, const QString&) { queStockInAllChange(ds); };
        } else if (f == QLatin1String("proposed")) {
            h = [this](db::DataSet& ds, const QString&) { queStockInProposedChange(ds); };
        } else if (f == QLatin1String("proposeduom")) {
            h = [this](db::DataSet& ds, const QString&) { queStockInProposedUOMChange(ds); };
        }
    } else {
        if (f == QLatin1String("all")) {
            h = [this](db::DataSet& ds, const QString&) { queWOStockInAllChange(ds); };
        } else if (f == QLatin1String("proposedcost")) {
            h = [this](db::DataSet& ds, const QString&) { queWOStockInProposedCostChange(ds); };
        }
    }
    q.setFieldHandler(field, h);
}

void TLotPicks::attachQuantityPage(db::DataSet& q) {
    pages_.insert(&q, Page::Quantity);
    q.setLockType(db::LockType::Batch);
    q.setUpdateTable(QStringLiteral("StockIn"), {QStringLiteral("AutoKey")});
    for (const QString& f : {kAll, kProposed, kProposedUOM}) {
        attachHandler(q, f);
    }
    q.afterScroll = [this](db::DataSet& ds) { queStockInAfterScroll(ds); };
}

void TLotPicks::attachWriteOffPage(db::DataSet& q) {
    pages_.insert(&q, Page::WriteOff);
    q.setLockType(db::LockType::Batch);
    q.setUpdateTable(QStringLiteral("StockIn"), {QStringLiteral("AutoKey")});
    for (const QString& f : {kAll, kProposedCost}) {
        attachHandler(q, f);
    }
    q.afterScroll = [this](db::DataSet& ds) { queWOStockInAfterScroll(ds); };
}

QString TLotPicks::baseUnitOf(const QString& itemId) const {
    if (!company_ || itemId.isEmpty()) {
        return QString();
    }
    db::Statement& st = company_->cached(QStringLiteral("SELECT UOM FROM Item WHERE ItemID = ?"));
    st.bind(1, itemId);
    const QString uom = st.next() ? st.value(0).toString() : QString();
    st.reset();
    return uom;
}

// Brings Proposed into the range from 0 to the lot's balance and derives All from the result. With
// a balance of 24 and a ConvertedFactor of 12, a pick of 3 would take 36, so it becomes 24 / 12 =
// 2 and All is ticked. Callers must have the row in edit and the handlers of Proposed and All
// detached, since both fields are set here.
void TLotPicks::clampProposed(db::DataSet& q) {
    QString refusal;
    const std::optional<double> held = lotNumber(q, QStringLiteral("Balance"), &refusal);
    const std::optional<double> factor =
        held ? lotNumber(q, QStringLiteral("ConvertedFactor"), &refusal) : std::nullopt;
    if (!held || !factor) {
        // Nothing can be measured against a lot the file holds no number
        // for: the pick stays as typed, said where it lies, and Confirm
        // refuses it there rather than taking nothing.
        emit proposedClamped(refusal);
        return;
    }
    const double balance = *held;
    const double converted = *factor;
    double proposed = q.asDouble(kProposed);
    if (converted * proposed > balance) {
        proposed = balance / converted;
        emit proposedClamped(
            QStringLiteral("The lot holds only %1 %2: the quantity is lowered to it.")
                .arg(display::formatNumber(proposed, QuantityDisplayFormat),
                     q.asString(kProposedUOM)));
    } else if (proposed < 0) {
        proposed = 0;
        emit proposedClamped(
            QStringLiteral("A quantity taken from a lot cannot be below 0: it is set to 0."));
    }
    q.setValue(kProposed, proposed);
    q.setValue(kAll, takesWholeBalance(balance, converted * proposed));
}

// Ticking proposes the whole balance in the chosen unit: 24 lot units at 12 per unit give 2.
// Unticking proposes 0. The handler of Proposed is off meanwhile, as it would write All back while
// All is still being changed.
void TLotPicks::queStockInAllChange(db::DataSet& q) {
    q.edit();
    {
        Detached detached(*this, q, {kProposed});
        if (q.asBool(kAll)) {
            QString refusal;
            const std::optional<double> balance = lotNumber(q, QStringLiteral("Balance"), &refusal);
            const std::optional<double> converted =
                balance ? lotNumber(q, QStringLiteral("ConvertedFactor"), &refusal) : std::nullopt;
            if (balance && converted) {
                q.setValue(kProposed, *balance / *converted);
            } else {
                // Ticked, it stays so: Confirm names where the file holds
                // no number rather than taking nothing.
                emit proposedClamped(refusal);
            }
        } else {
            q.setValue(kProposed, 0.0);
        }
    }
    q.post();
}

void TLotPicks::queStockInProposedChange(db::DataSet& q) {
    q.edit();
    {
        Detached detached(*this, q, {kProposed, kAll});
        clampProposed(q);
    }
    q.post();
}

// A new unit changes what the typed number means, not the number itself. The factors are therefore
// set first and the pick is measured again with them: 3 pieces from a lot of 24 pieces become 3
// boxes of 12, which is 36, and are lowered to 2 boxes.
void TLotPicks::queStockInProposedUOMChange(db::DataSet& q) {
    q.edit();
    const QString uom = q.asString(kProposedUOM);
    if (!uom.isEmpty()) {
        const QString base = baseUnitOf(q.asString(QStringLiteral("ItemID")));
        db::Statement& st = company_->cached(
            QStringLiteral("SELECT Factor FROM Conversion WHERE UOMID = ? AND ConvertedUOM = ?"));
        st.bindAll({base, uom});
        if (st.next()) {
            const std::optional<double> factor = db::numberOf(st.value(0));
            QString refusal;
            const std::optional<double> lotFactor =
                lotNumber(q, QStringLiteral("Factor"), &refusal);
            if (!factor) {
                // The statement still stands on its row here, so the place of the bad value is
                // taken from it before the reset below. When both factors fail, this text replaces
                // the one for the lot.
                refusal =
                    QString::fromUtf8(db::StoredNotANumber(db::storedPlace(st.handle(), 0)).what());
            }
            if (factor && lotFactor) {
                // Both factors count units per base unit of the item. A lot with Factor 12 picked
                // in a unit of Factor 1 gives 12 / 1 = 12 lot units per proposed unit; picked in
                // its own unit it gives 12 / 12 = 1.
                q.setValue(QStringLiteral("ConvertedFactor"), ConvertedFactor(*lotFactor, *factor));
                q.setValue(QStringLiteral("ProposedFactor"), *factor);
            } else {
                emit proposedClamped(refusal);
            }
        }
        st.reset();
    } else {
        // No unit chosen means the lot's own unit, with every factor that
        // goes with it, so that the base quantity posted and the balance
        // taken agree.
        Detached detached(*this, q, {kProposedUOM});
        q.setValue(kProposedUOM, q.value(QStringLiteral("UOM")));
        q.setValue(QStringLiteral("ProposedFactor"), q.value(QStringLiteral("Factor")));
        q.setValue(QStringLiteral("ConvertedFactor"), 1.0);
    }
    {
        Detached detached(*this, q, {kProposed, kAll});
        clampProposed(q);
    }
    q.post();
}

// The pages bound to this object share the one list units_, which holds the units for the lot last
// scrolled to. It is emptied first, so that an empty page or an item without a base unit offers
// none rather than those of the lot before.
void TLotPicks::queStockInAfterScroll(db::DataSet& q) {
    units_.clear();
    const QString base = q.isEmpty() ? QString() : baseUnitOf(q.asString(QStringLiteral("ItemID")));
    if (base.isEmpty()) {
        return;
    }
    db::Statement& st = company_->cached(QStringLiteral(
        "SELECT ConvertedUOM, Factor FROM Conversion WHERE UOMID = ? ORDER BY ConvertedUOM"));
    st.bind(1, base);
    while (st.next()) {
        units_.push_back({st.value(0).toString(), st.value(1).toDouble()});
    }
}

QString TLotPicks::queStockInProductUOMGetText(const db::DataSet& q,
                                               const QString& lookupText) const {
    return lookupText.trimmed().isEmpty() ? q.asString(kProposedUOM) : lookupText;
}

// Here All means writing the cost off completely: ticked it proposes 0, unticked it proposes the
// present New_Cost, which WritePickedLots takes as no change.
void TLotPicks::queWOStockInAllChange(db::DataSet& q) {
    q.edit();
    {
        Detached detached(*this, q, {kProposedCost});
        if (q.asBool(kAll)) {
            q.setValue(kProposedCost, QVariant::fromValue(db::Currency()));
        } else {
            q.setValue(kProposedCost, q.value(QStringLiteral("New_Cost")));
        }
    }
    q.post();
}

// The proposed cost is held between 0 and New_Cost. With a New_Cost of 5.0000, an entry of 7
// becomes 5.0000 with All unticked, and an entry of -2 becomes 0 with All ticked.
void TLotPicks::queWOStockInProposedCostChange(db::DataSet& q) {
    q.edit();
    {
        Detached detached(*this, q, {kProposedCost, kAll});
        const db::Currency newCost = q.asCurrency(QStringLiteral("New_Cost"));
        db::Currency cost = q.asCurrency(kProposedCost);
        if (cost > newCost) {
            cost = newCost;
            emit proposedClamped(
                QStringLiteral("A write-off can only lower the lot's cost of %1: the new cost is "
                               "lowered to it.")
                    .arg(display::formatValue(QVariant::fromValue(newCost),
                                              QStringLiteral(",0.0000"))));
        } else if (cost < db::Currency()) {
            cost = db::Currency();
            emit proposedClamped(QStringLiteral("A new cost cannot be below 0: it is set to 0."));
        }
        q.setValue(kProposedCost, QVariant::fromValue(cost));
        q.setValue(kAll, cost.isZero());
    }
    q.post();
}

// Balance and New_Cost are taken as the file gave them, because WritePickedLots compares them with
// what the file holds by then; the pick itself is taken as it stands on the page. A balance,
// factor or quantity that is no number throws, and no list is returned.
std::vector<PickedLot> PickedLots(db::DataSet& page) {
    if (page.state() == db::DataSetState::Edit || page.state() == db::DataSetState::Insert) {
        page.post();
    }
    const auto column = [&page](const char* name) {
        const int c = page.fieldIndex(QLatin1String(name));
        if (c < 0) {
            throw db::DbError(db::ErrorKind::Other,
                              QStringLiteral("%1 lacks the column %2.")
                                  .arg(page.objectName(), QLatin1String(name)));
        }
        return c;
    };
    const int cKey = column("AutoKey");
    const int cBalance = column("Balance");
    const int cNewCost = column("New_Cost");
    const int cConverted = column("ConvertedFactor");
    const int cProposed = column("Proposed");
    const int cProposedCost = column("ProposedCost");
    std::vector<PickedLot> picked;
    page.forEachChangedRow([&](const db::RowRef& row) {
        PickedLot p;
        p.StockInKey = row.originalValue(cKey).toLongLong();
        p.Balance = LotNumber(page, row, cBalance, true);
        p.New_Cost = row.originalValue(cNewCost).value<db::Currency>();
        p.ConvertedFactor = LotNumber(page, row, cConverted, false);
        p.Proposed = LotNumber(page, row, cProposed, false);
        p.ProposedCost = row.value(cProposedCost).value<db::Currency>();
        picked.push_back(p);
    });
    return picked;
}

namespace {

// Builds the UPDATE for one kind of take. The question marks run in a fixed order: the new values
// first, then AutoKey, Balance and New_Cost as read. WritePickedLots binds by that order, so a
// marker changed here needs the same change there.
QString pickWriteText(LotTake take) {
    // The rest values of the work columns go with every write.
    const QString rest = QStringLiteral(
        "Proposed = 0, \"All\" = 0, ProposedUOM = UOM, ProposedFactor = Factor, ConvertedFactor "
        "= 1");
    QString sql;
    switch (take) {
        case LotTake::Issue:
            sql = QStringLiteral("UPDATE StockIn SET Balance = ?, %1, ProposedCost = New_Cost");
            break;
        case LotTake::Transfer:
            sql = QStringLiteral(
                "UPDATE StockIn SET Balance = ?, Qty = StoredNumber(Qty, 'Qty') - ?, Original_Qty "
                "= StoredNumber(Original_Qty, 'Original_Qty') - ?, %1, ProposedCost = New_Cost");
            break;
        case LotTake::Adjustment:
            sql = QStringLiteral(
                "UPDATE StockIn SET Balance = ?, Qty = StoredNumber(Qty, 'Qty') - ?, %1, "
                "ProposedCost = New_Cost");
            break;
        case LotTake::WriteOff:
            // In an UPDATE the right-hand sides see the row as it was before, so ProposedCost =
            // New_Cost would store the old cost here. The new cost is therefore bound a second
            // time.
            sql = QStringLiteral("UPDATE StockIn SET New_Cost = ?, %1, ProposedCost = ?");
            break;
    }
    // A lot is written only as it was read: another workstation's save in
    // between changed its balance or cost, and this save must fail whole.
    return sql.arg(rest) +
           QStringLiteral(" WHERE AutoKey = ? AND Balance = ? AND ROUND(New_Cost, 4) = ?");
}

const db::PreparedSql& pickWriteSql(LotTake take) {
    static const db::PreparedSql issue(pickWriteText(LotTake::Issue));
    static const db::PreparedSql transfer(pickWriteText(LotTake::Transfer));
    static const db::PreparedSql adjustment(pickWriteText(LotTake::Adjustment));
    static const db::PreparedSql writeOff(pickWriteText(LotTake::WriteOff));
    switch (take) {
        case LotTake::Transfer:
            return transfer;
        case LotTake::Adjustment:
            return adjustment;
        case LotTake::WriteOff:
            return writeOff;
        case LotTake::Issue:
            break;
    }
    return issue;
}

}  // namespace

// An update that does not change exactly one row throws before commit() is reached, so the picks
// are not committed in part. A list that takes from the same lot twice fails likewise, since the
// first write has already changed the balance or cost the second one looks for.
int WritePickedLots(db::Connection& connection, const std::vector<PickedLot>& picks, LotTake take) {
    db::TransactionGuard guard(connection);
    db::Statement& st = connection.prepared(pickWriteSql(take));
    int written = 0;
    for (const PickedLot& lot : picks) {
        // The new values, then the lot as it was read. A quantity of the
        // lot that is no number is refused where it lies, not taken for 0.
        const auto run = [&st, &lot](const auto&... changes) {
            try {
                return st.bindValues(changes..., lot.StockInKey, lot.Balance, lot.New_Cost).exec();
            } catch (const db::DbError& e) {
                if (e.kind() != db::ErrorKind::NotANumber) {
                    throw;
                }
                // The database error names the column but not the lot, so the lot's key is added
                // here. Errors of other kinds pass on unchanged.
                throw db::StoredNotANumber(LotPlace(lot.StockInKey, e.field()));
            }
        };
        int changed = 0;
        if (take == LotTake::WriteOff) {
            if (lot.ProposedCost == lot.New_Cost) {
                continue;
            }
            changed = run(lot.ProposedCost, lot.ProposedCost);
        } else {
            // The negated comparison also skips a NaN quantity, which a test for Proposed <= 0
            // would let through.
            if (!(lot.Proposed > 0)) {
                continue;
            }
            const double taken = lot.Proposed * lot.ConvertedFactor;
            // From a balance of 24, a pick of 1 at a factor of 12 leaves 12. A taken quantity
            // within rounding of the balance leaves exactly 0 rather than a tiny remainder, which
            // could even be negative.
            const double left = takesWholeBalance(lot.Balance, taken) ? 0.0 : lot.Balance - taken;
            if (take == LotTake::Transfer) {
                changed = run(left, taken, taken);
            } else if (take == LotTake::Adjustment) {
                changed = run(left, taken);
            } else {
                changed = run(left);
            }
        }
        // The WHERE clause asks for the key together with the old balance and cost, so no row
        // changed means that one of them is different now or the lot is gone.
        if (changed != 1) {
            throw db::DbError(db::ErrorKind::StaleRow, db::staleRowText());
        }
        ++written;
    }
    guard.commit();
    return written;
}
