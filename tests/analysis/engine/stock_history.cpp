#include "tests/analysis/engine/stock_history.h"

#include "data/exceptions.h"
#include "data/lot_picks.h"
#include "data/posting.h"
#include "platform/db/connection.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <cmath>

using db::Currency;

namespace history {

namespace {

struct TLotRow {
    QString ItemID, LocID, Type, UOM;
    qint64 DocNo = 0;
    int Num = 0;
    int TransferType = 0;
    double Factor = 1, Qty = 0, Original_Qty = 0, Balance = 0;
    Currency Original_Cost, New_Cost;
};

TLotRow ReadLot(db::Connection& c, qint64 key) {
    db::Statement st(c, QStringLiteral("SELECT ItemID, LocID, Type, UOM, DocNo, Num, TransferType, "
                                       "Factor, Qty, Original_Qty, Balance, Original_Cost, "
                                       "New_Cost FROM StockIn WHERE AutoKey = ?"));
    st.bindValues(key);
    if (!st.next()) {
        throw EInvException(QStringLiteral("An entry in stock-in database is missing."));
    }
    TLotRow lot;
    lot.ItemID = st.value(0).toString();
    lot.LocID = st.value(1).toString();
    lot.Type = st.value(2).toString();
    lot.UOM = st.value(3).toString();
    lot.DocNo = st.value(4).toLongLong();
    lot.Num = st.value(5).toInt();
    lot.TransferType = st.value(6).toInt();
    lot.Factor = st.value(7).toDouble();
    lot.Qty = st.value(8).toDouble();
    lot.Original_Qty = st.value(9).toDouble();
    lot.Balance = st.value(10).toDouble();
    lot.Original_Cost = st.value(11).value<Currency>();
    lot.New_Cost = st.value(12).value<Currency>();
    return lot;
}

QDateTime At(const QDate& date) {
    return QDateTime(date, QTime());
}

// Changes a lot's three quantities as a transfer or its void does.
void MoveLot(db::Connection& c, qint64 lot, double qty) {
    c.exec(QStringLiteral("UPDATE StockIn SET Original_Qty = Original_Qty + ?1, Qty = Qty + ?1, "
                          "Balance = Balance + ?1 WHERE AutoKey = ?2"),
           {qty, lot});
}

}  // namespace

QString UnitOf(double factor) {
    return QStringLiteral("F%1").arg(factor);
}

void AddMasterData(db::Connection& c) {
    testsupport::CompanyBuilder b(c);
    for (int f : kFactors) {
        b.unit(UnitOf(f));
        if (f != 1) {
            b.conversion(UnitOf(1), UnitOf(f), f);
        }
    }
    b.location(QStringLiteral("MAIN"), true).location(QStringLiteral("SHOP"));
    for (const char* item : kItems) {
        b.item(QString::fromUtf8(item), UnitOf(1));
    }
    b.contact(QStringLiteral("V"), QStringLiteral("ACME"))
        .contact(QStringLiteral("C"), QStringLiteral("JOE"));
}

QString CompanyTemplate() {
    static testsupport::TempDir dir;
    static const QString path = [] {
        const QString p = dir.file(QStringLiteral("costing.zqv"));
        db::Connection c;
        testsupport::makeCompanyFile(p, c);
        AddMasterData(c);
        return p;
    }();
    return path;
}

// ------------------------------------------------------------------ writer

qint64 TStockHistory::StockIn(const QString& item, const QString& loc, const QDate& date,
                              double qty, double factor, Currency cost, int action) {
    const Currency value = cost.times(qty);
    if (action == lot::kReceipt) {
        PostReceiptTotals(c_, item, loc, QStringLiteral("V"), QStringLiteral("ACME"), qty, factor,
                          cost, cost, value, At(date), false);
    }
    PostStockInLine(c_, item, loc, UnitOf(factor), QString(), QString(), QString(), qty, factor,
                    value, cost, nextDoc_, 1, 0, At(date), QDateTime(), false, false, action, 0);
    return c_.scalar(QStringLiteral("SELECT MAX(AutoKey) FROM StockIn")).toLongLong();
}

qint64 TStockHistory::Receive(const QString& item, const QString& loc, const QDate& date,
                              double qty, double factor, Currency cost) {
    return NewLot(TKind::Receive, item, loc, date, qty, factor, cost);
}

qint64 TStockHistory::Opening(const QString& item, const QString& loc, const QDate& date,
                              double qty, double factor, Currency cost) {
    return NewLot(TKind::Opening, item, loc, date, qty, factor, cost);
}

qint64 TStockHistory::NewLot(TKind kind, const QString& item, const QString& loc, const QDate& date,
                             double qty, double factor, Currency cost) {
    db::TransactionGuard t(c_);
    const qint64 doc = ++nextDoc_;
    const qint64 lot = StockIn(item, loc, date, qty, factor, cost,
                               kind == TKind::Opening ? lot::kOpening : lot::kReceipt);
    t.commit();
    docs_[doc] = {kind, {}, lot, false};
    return doc;
}

TStockHistory::TLine TStockHistory::IssueLine(qint64 lotKey, const QDate& date, double qty,
                                              double factor, int num, const QString& type,
                                              const QString& id) {
    const TLotRow lot = ReadLot(c_, lotKey);
    const double converted = lot.Factor / factor;
    const Currency cost = lot.New_Cost.times(converted);
    PostIssueLine(c_, lot.ItemID, lot.LocID, UnitOf(factor), QString(), QString(), type, id, qty,
                  factor, cost, cost.times(qty), nextDoc_, num, At(date), QDateTime(), false);
    WritePickedLots(c_, {{lotKey, lot.Balance, lot.New_Cost, converted, qty, Currency()}},
                    LotTake::Issue);
    return TLine{lotKey, 0, qty * converted, Currency(), num};
}

qint64 TStockHistory::Issue(qint64 lot, const QDate& date, double qty, double factor) {
    db::TransactionGuard t(c_);
    const qint64 doc = ++nextDoc_;
    TDocument d{TKind::Issue, {}, 0, false};
    d.lines.push_back(
        IssueLine(lot, date, qty, factor, 1, QStringLiteral("C"), QStringLiteral("JOE")));
    t.commit();
    docs_[doc] = d;
    return doc;
}

qint64 TStockHistory::IssueRow(const QString& item, const QString& loc, const QDate& date,
                               double qty, double factor) {
    db::TransactionGuard t(c_);
    const qint64 doc = ++nextDoc_;
    PostIssueLine(c_, item, loc, UnitOf(factor), QString(), QString(), QStringLiteral("C"),
                  QStringLiteral("JOE"), qty, factor, Currency(), Currency(), doc, 1, At(date),
                  QDateTime(), false);
    t.commit();
    return doc;
}

void TStockHistory::MoveOnHand(const QString& item, const QString& loc, double baseQty,
                               bool itemToo) {
    c_.exec(
        QStringLiteral("UPDATE Inventory SET OnHand = OnHand + ? WHERE ItemID = ? AND LocID = ?"),
        {baseQty, item, loc});
    if (itemToo) {
        c_.exec(QStringLiteral("UPDATE Item SET BalQty = BalQty + ? WHERE ItemID = ?"),
                {baseQty, item});
    }
}

qint64 TStockHistory::Transfer(qint64 lotKey, const QString& toLoc, const QDate& date, double qty) {
    db::TransactionGuard t(c_);
    const qint64 doc = ++nextDoc_;
    const TLotRow s = ReadLot(c_, lotKey);
    WritePickedLots(c_, {{lotKey, s.Balance, s.New_Cost, 1, qty, Currency()}}, LotTake::Transfer);
    // The stock goes back into its origin lot when that lies at the
    // destination, else into the transfer-in lot of its origin line there.
    const bool fromOpening =
        s.Type == QLatin1String("O") || (s.Type == QLatin1String("T") && s.TransferType == 2);
    const int transferType = fromOpening ? 2 : 1;
    qint64 dest = 0;
    for (const auto& [type, tt] : {std::pair<QString, int>{fromOpening ? "O" : "R", 0},
                                   std::pair<QString, int>{"T", transferType}}) {
        dest = c_.scalar(QStringLiteral("SELECT AutoKey FROM StockIn WHERE ItemID = ? AND Type = "
                                        "? AND DocNo = ? AND Num = ? AND LocID = ? AND "
                                        "TransferType = ?"),
                         {s.ItemID, type, s.DocNo, s.Num, toLoc, tt})
                   .toLongLong();
        if (dest != 0) {
            break;
        }
    }
    if (dest == 0) {
        c_.exec(QStringLiteral(
                    "INSERT INTO StockIn (ItemID, Type, DocNo, Num, LocID, TranDate, Factor, UOM, "
                    "ProposedFactor, ProposedUOM, ConvertedFactor, Proposed, \"All\", "
                    "Original_Cost, New_Cost, ProposedCost, Action, TransferType, Qty, "
                    "Original_Qty, Balance) VALUES (?, 'T', ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, 0, ?, ?, "
                    "?, 2, ?, 0, 0, 0)"),
                {s.ItemID, s.DocNo, s.Num, toLoc, date, s.Factor, s.UOM, s.Factor, s.UOM,
                 QVariant::fromValue(s.Original_Cost), QVariant::fromValue(s.Original_Cost),
                 QVariant::fromValue(s.Original_Cost), transferType});
        dest = c_.lastInsertId();
    }
    if (ReadLot(c_, dest).Original_Qty == 0) {
        c_.exec(QStringLiteral("UPDATE StockIn SET TranDate = ? WHERE AutoKey = ?"), {date, dest});
    }
    MoveLot(c_, dest, qty);
    MoveOnHand(s.ItemID, s.LocID, -qty / s.Factor, false);
    MoveOnHand(s.ItemID, toLoc, qty / s.Factor, false);
    t.commit();
    docs_[doc] = {TKind::Transfer, {TLine{lotKey, dest, qty, Currency(), 0}}, 0, false};
    return doc;
}

qint64 TStockHistory::Adjust(qint64 lotKey, double qty) {
    db::TransactionGuard t(c_);
    const qint64 doc = ++nextDoc_;
    const TLotRow lot = ReadLot(c_, lotKey);
    WritePickedLots(c_, {{lotKey, lot.Balance, lot.New_Cost, 1, qty, Currency()}},
                    LotTake::Adjustment);
    MoveOnHand(lot.ItemID, lot.LocID, -qty / lot.Factor, true);
    t.commit();
    docs_[doc] = {TKind::Adjustment, {TLine{lotKey, 0, qty, Currency(), 0}}, 0, false};
    return doc;
}

qint64 TStockHistory::WriteOff(qint64 lotKey, Currency newCost) {
    db::TransactionGuard t(c_);
    const qint64 doc = ++nextDoc_;
    const TLotRow lot = ReadLot(c_, lotKey);
    WritePickedLots(c_, {{lotKey, lot.Balance, lot.New_Cost, 1, 0, newCost}}, LotTake::WriteOff);
    t.commit();
    docs_[doc] = {TKind::WriteOff, {TLine{lotKey, 0, 0, lot.New_Cost, 0}}, 0, false};
    return doc;
}

qint64 TStockHistory::Assemble(const QString& item, const QString& loc, const QDate& date,
                               double factor, const std::vector<TMaterial>& materials) {
    db::TransactionGuard t(c_);
    const qint64 doc = ++nextDoc_;
    TDocument d{TKind::Assembly, {}, 0, false};
    Currency materialCost;
    int num = 0;
    for (const TMaterial& m : materials) {
        const TLotRow lot = ReadLot(c_, m.lot);
        // Taken in the lot's own unit.
        d.lines.push_back(IssueLine(m.lot, date, m.qty, lot.Factor, ++num, QStringLiteral("I"),
                                    QStringLiteral("Internal")));
        materialCost += lot.New_Cost.times(m.qty);
    }
    d.lot = StockIn(item, loc, date, 1, factor, materialCost, lot::kReceipt);
    t.commit();
    docs_[doc] = d;
    return doc;
}

qint64 TStockHistory::LotOf(qint64 document) const {
    const auto found = docs_.find(document);
    return found == docs_.end() ? 0 : found->second.lot;
}

std::vector<qint64> TStockHistory::LiveDocuments() const {
    std::vector<qint64> live;
    for (const auto& [number, doc] : docs_) {
        if (!doc.voided) {
            live.push_back(number);
        }
    }
    return live;
}

bool TStockHistory::UntouchedLot(qint64 key) const {
    const TLotRow lot = ReadLot(c_, key);
    const bool derived =
        c_.scalar(QStringLiteral("SELECT COUNT(*) FROM StockIn WHERE ItemID = ? AND Type = 'T' "
                                 "AND DocNo = ? AND Num = ? AND Original_Qty > 0"),
                  {lot.ItemID, lot.DocNo, lot.Num})
            .toInt() > 0;
    return !derived && lot.Balance == lot.Qty && lot.Qty == lot.Original_Qty &&
           lot.New_Cost == lot.Original_Cost;
}

bool TStockHistory::HeldByLiveDocument(qint64 lot, qint64 except) const {
    for (const auto& [number, doc] : docs_) {
        if (number == except || doc.voided) {
            continue;
        }
        for (const TLine& line : doc.lines) {
            if (line.lot == lot || line.lot2 == lot) {
                return true;
            }
        }
    }
    return false;
}

void TStockHistory::VoidIssueLines(const TDocument& doc, qint64 number) {
    for (const TLine& line : doc.lines) {
        const TLotRow lot = ReadLot(c_, line.lot);
        if (c_.exec(QStringLiteral("DELETE FROM StockOut WHERE ItemID = ? AND Type = 'I' AND "
                                   "DocNo = ? AND Num = ?"),
                    {lot.ItemID, number, line.num}) != 1) {
            throw EInvException(QStringLiteral("An entry in stock-out database is missing."));
        }
        c_.exec(QStringLiteral("UPDATE StockIn SET Balance = Balance + ? WHERE AutoKey = ?"),
                {line.qty, line.lot});
        MoveOnHand(lot.ItemID, lot.LocID, line.qty / lot.Factor, true);
    }
}

bool TStockHistory::VoidWriteOff(qint64 number, const TDocument& doc) {
    const TLine& line = doc.lines.front();
    // A later live write-off of the same lot inherits the cost this one
    // replaced; without one the lot gets it back.
    for (auto& [later, other] : docs_) {
        if (later > number && !other.voided && other.kind == TKind::WriteOff &&
            other.lines.front().lot == line.lot) {
            other.lines.front().cost = line.cost;
            return true;
        }
    }
    c_.exec(
        QStringLiteral("UPDATE StockIn SET New_Cost = ?1, ProposedCost = ?1 WHERE AutoKey = ?2"),
        {QVariant::fromValue(line.cost), line.lot});
    return true;
}

bool TStockHistory::Void(qint64 number) {
    auto found = docs_.find(number);
    if (found == docs_.end() || found->second.voided) {
        return false;
    }
    TDocument& doc = found->second;
    db::TransactionGuard t(c_);
    switch (doc.kind) {
        case TKind::Receive:
        case TKind::Opening:
        case TKind::Assembly: {
            // A live document that moved stock in or out of the lot holds it,
            // even when its moves left the lot's quantities where they began
            // (there and back again by two transfers).
            if (!UntouchedLot(doc.lot) || HeldByLiveDocument(doc.lot, number)) {
                return false;
            }
            const TLotRow lot = ReadLot(c_, doc.lot);
            MoveOnHand(lot.ItemID, lot.LocID, -lot.Qty / lot.Factor, true);
            c_.exec(QStringLiteral("DELETE FROM StockIn WHERE AutoKey = ?"), {doc.lot});
            VoidIssueLines(doc, number);
            break;
        }
        case TKind::Issue:
            VoidIssueLines(doc, number);
            break;
        case TKind::Transfer: {
            const TLine& line = doc.lines.front();
            const TLotRow dest = ReadLot(c_, line.lot2);
            if (line.qty > dest.Balance + 1e-9) {
                return false;
            }
            MoveLot(c_, line.lot2, -line.qty);
            MoveLot(c_, line.lot, line.qty);
            const TLotRow source = ReadLot(c_, line.lot);
            MoveOnHand(dest.ItemID, dest.LocID, -line.qty / dest.Factor, false);
            MoveOnHand(source.ItemID, source.LocID, line.qty / source.Factor, false);
            break;
        }
        case TKind::Adjustment: {
            const TLine& line = doc.lines.front();
            const TLotRow lot = ReadLot(c_, line.lot);
            c_.exec(
                QStringLiteral(
                    "UPDATE StockIn SET Qty = Qty + ?1, Balance = Balance + ?1 WHERE AutoKey = ?2"),
                {line.qty, line.lot});
            MoveOnHand(lot.ItemID, lot.LocID, line.qty / lot.Factor, true);
            break;
        }
        case TKind::WriteOff:
            VoidWriteOff(number, doc);
            break;
    }
    t.commit();
    doc.voided = true;
    return true;
}

// --------------------------------------------------------------- generator

rc::Gen<std::vector<TStep>> GenHistory(int minSteps, int maxSteps) {
    const auto step = rc::gen::build<TStep>(
        rc::gen::set(&TStep::kind, rc::gen::weightedOneOf<int>({{4, rc::gen::just(0)},
                                                                {2, rc::gen::just(1)},
                                                                {4, rc::gen::just(2)},
                                                                {2, rc::gen::just(3)},
                                                                {1, rc::gen::just(4)},
                                                                {1, rc::gen::just(5)},
                                                                {1, rc::gen::just(6)},
                                                                {2, rc::gen::just(7)}})),
        rc::gen::set(&TStep::item, rc::gen::inRange(0, int(std::size(kItems)))),
        rc::gen::set(&TStep::loc, rc::gen::inRange(0, int(std::size(kLocations)))),
        rc::gen::set(&TStep::day, rc::gen::inRange(0, 60)),
        rc::gen::set(&TStep::qty, rc::gen::inRange(1, 41)),
        rc::gen::set(&TStep::unit, rc::gen::inRange(0, int(std::size(kFactors)))),
        rc::gen::set(&TStep::cents, rc::gen::inRange(1, 10000)),
        rc::gen::set(&TStep::pick, rc::gen::inRange(0, 1000)),
        rc::gen::set(&TStep::pick2, rc::gen::inRange(0, 1000)),
        // Whole balances often: that is where rounding shows.
        rc::gen::set(
            &TStep::percent,
            rc::gen::weightedOneOf<int>({{1, rc::gen::just(100)}, {2, rc::gen::inRange(1, 101)}})));
    return rc::gen::mapcat(rc::gen::inRange(minSteps, maxSteps + 1), [step](int count) {
        return rc::gen::container<std::vector<TStep>>(std::size_t(count), step);
    });
}

namespace {

// Lots with stock left, in the order made.
std::vector<qint64> OpenLots(db::Connection& c, bool withCost = false) {
    std::vector<qint64> lots;
    db::Statement st(c, QStringLiteral("SELECT AutoKey FROM StockIn WHERE Balance > 0") +
                            (withCost ? QStringLiteral(" AND New_Cost > 0") : QString()) +
                            QStringLiteral(" ORDER BY AutoKey"));
    while (st.next()) {
        lots.push_back(st.value(0).toLongLong());
    }
    return lots;
}

// Whole units of the factor's unit a lot's balance holds: base quantities
// are whole sixtieths, so this is exact.
qint64 WholeUnits(const TLotRow& lot, double factor) {
    const qint64 sixtieths = std::llround(lot.Balance * 60 / lot.Factor);
    return sixtieths * qint64(factor) / 60;
}

}  // namespace

void Apply(TStockHistory& history, db::Connection& c, const TStep& s) {
    const QDate date = QDate(2024, 1, 1).addDays(s.day);
    const QString item = QString::fromUtf8(kItems[s.item]);
    const QString loc = QString::fromLatin1(kLocations[s.loc]);
    const double factor = kFactors[s.unit];
    const Currency cost = Currency::fromRaw(qint64(s.cents) * 100);
    auto share = [&](qint64 whole) { return std::max<qint64>(1, whole * s.percent / 100); };
    auto pick = [](const std::vector<qint64>& from, int index) {
        return from.empty() ? 0 : from[std::size_t(index) % from.size()];
    };
    switch (s.kind) {
        case 0:
            history.Receive(item, loc, date, s.qty, factor, cost);
            return;
        case 1:
            history.Opening(item, loc, date, s.qty, factor, cost);
            return;
        case 2:
        case 3:
        case 4: {
            const qint64 key = pick(OpenLots(c), s.pick);
            if (key == 0) {
                return;
            }
            const TLotRow lot = ReadLot(c, key);
            if (s.kind == 2) {
                // In the step's unit when a whole one is left, else in the lot's.
                const double unit = WholeUnits(lot, factor) >= 1 ? factor : lot.Factor;
                const qint64 whole = WholeUnits(lot, unit);
                if (whole >= 1) {
                    history.Issue(key, date, double(share(whole)), unit);
                }
                return;
            }
            const qint64 whole = WholeUnits(lot, lot.Factor);
            if (whole < 1) {
                return;
            }
            if (s.kind == 3) {
                const QString to =
                    lot.LocID.compare(QLatin1String("MAIN"), Qt::CaseInsensitive) == 0
                        ? QStringLiteral("SHOP")
                        : QStringLiteral("MAIN");
                history.Transfer(key, to, date, double(share(whole)));
            } else {
                history.Adjust(key, double(share(whole)));
            }
            return;
        }
        case 5: {
            const qint64 key = pick(OpenLots(c, true), s.pick);
            if (key != 0) {
                history.WriteOff(key, ReadLot(c, key).New_Cost.times(s.percent / 100.0L));
            }
            return;
        }
        case 6: {
            std::vector<TStockHistory::TMaterial> materials;
            const std::vector<qint64> lots = OpenLots(c);
            for (int p : {s.pick, s.pick2}) {
                const qint64 key = pick(lots, p);
                if (key == 0 || (!materials.empty() && materials.front().lot == key)) {
                    continue;
                }
                const TLotRow lot = ReadLot(c, key);
                // Never the item it assembles.
                const qint64 whole = WholeUnits(lot, lot.Factor);
                if (lot.ItemID != item && whole >= 1) {
                    materials.push_back({key, double(share(whole))});
                }
            }
            if (!materials.empty()) {
                history.Assemble(item, loc, date, factor, materials);
            }
            return;
        }
        default:
            history.Void(pick(history.LiveDocuments(), s.pick));
            return;
    }
}

}  // namespace history
