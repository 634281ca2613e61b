// Random stock histories costed by FIFO, LIFO and the weighted average,
// at a random place and cut date, against a reference written here in the
// plainest terms: quantities counted exactly in sixtieths of a base unit,
// FIFO and LIFO as one queue of layers that the issues take from in date
// order, the average by replaying every movement in date order.

#include "analysis/engine/cost_reader.h"
#include "analysis/engine/costing.h"
#include "analysis/engine/valuation.h"
#include "platform/db/connection.h"
#include "tests/analysis/engine/stock_history.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

using costing::TCostMethod;
using costing::TCostPlace;
using costing::TCostTotals;
using db::Currency;

namespace {

// Factor is how many of a unit make one base unit, so 24 of factor 12 give 24 * 60 / 12 = 120, two
// base units. Rounding clears binary noise; a whole quantity comes out exact when its factor
// divides 60.
qint64 Sixtieths(double qty, double factor) {
    return std::llround(qty * 60 / factor);
}

// Costs here are per unit of the lot's own factor, not per base unit. Action 0 marks an opening;
// other actions count as purchases.
struct RefLot {
    int action;
    QDate date;
    qint64 key;
    qint64 qty, original;  // sixtieths
    double originalQty, lotQty, balance, factor;
    Currency originalCost, newCost;
    QString id;  // Type, DocNo, Num and LocID: what a card row shows of its lot
};

// Keeps the quantity twice: in sixtieths for exact counting against the layers, and in the issue's
// own units for pricing by the average.
struct RefIssue {
    QDate date;
    qint64 rowid;
    qint64 qty;  // sixtieths
    double unitQty, factor;
};

struct Reference {
    qint64 opening = 0, purchase = 0, sold = 0, adjusted = 0;  // sixtieths
    Currency openingValue, purchaseValue, cogs, closing;
    // Summed unrounded and turned into money once, at the end, so the lots add no rounding of
    // their own.
    long double adjustmentValue = 0, writeOff = 0;
    std::map<QString, qint64> left;  // what each layer has left, sixtieths
    int parts = 0;
    int rests = 0;  // issues no layer could serve whole
    double unitsIssued = 0;
};

// Builds the key that matches a reference layer to a card row. Both sides go through here, and the
// upper-casing keeps a difference of case in LocID from splitting one lot in two.
QString LotId(const QString& type, qint64 docNo, int num, const QString& loc) {
    return QStringLiteral("%1/%2/%3/%4").arg(type).arg(docNo).arg(num).arg(loc.toUpper());
}

// Works straight from StockIn and StockOut rather than through the engine's reader, so an error in
// reading shows up as well as one in costing. Quantities and values are gathered the same way for
// the three methods; the branches differ in the cost of goods sold, and closing follows from it.
Reference Reckon(db::Connection& c, TCostMethod method, const QString& item,
                 const TCostPlace& place) {
    const QString where = QStringLiteral(" WHERE ItemID = ?") +
                          (place.LocID ? QStringLiteral(" AND LocID = ?") : QString());
    QVariantList params{item};
    if (place.LocID) {
        params << *place.LocID;
    }
    auto inCut = [&](const QDate& d) { return !place.CutDate || d <= *place.CutDate; };

    std::vector<RefLot> openings, purchases;
    Reference r;
    db::Statement lots(c, QStringLiteral("SELECT Action, TranDate, AutoKey, Qty, Original_Qty, "
                                         "Balance, Factor, Original_Cost, New_Cost, Type, DocNo, "
                                         "Num, LocID FROM StockIn") +
                              where);
    lots.bindAll(params);
    while (lots.next()) {
        // The values follow RefLot's field order, not the query's: Original_Qty is column 4 and
        // Qty column 3. The two zeros are the counts in sixtieths, filled in below once the lot is
        // known to be inside the cut.
        RefLot l{lots.value(0).toInt(),
                 lots.value(1).toDate(),
                 lots.value(2).toLongLong(),
                 0,
                 0,
                 lots.value(4).toDouble(),
                 lots.value(3).toDouble(),
                 lots.value(5).toDouble(),
                 lots.value(6).toDouble(),
                 lots.value(7).value<Currency>(),
                 lots.value(8).value<Currency>(),
                 LotId(lots.value(9).toString(), lots.value(10).toLongLong(),
                       lots.value(11).toInt(), lots.value(12).toString())};
        // Openings count whatever their date, even past the cut.
        if (l.action != 0 && !inCut(l.date)) {
            continue;
        }
        l.qty = Sixtieths(l.lotQty, l.factor);
        l.original = Sixtieths(l.originalQty, l.factor);
        // Positive when the lot has shrunk: 10 taken in and 8 held now gives an adjustment of 2.
        // This comes before the skip below, so a lot with no original quantity still has its
        // adjustment and write-off counted though it never becomes a layer.
        r.adjusted += l.original - l.qty;
        r.adjustmentValue += (l.originalQty - l.lotQty) * l.originalCost.toLongDouble();
        r.writeOff += l.balance * (l.originalCost - l.newCost).toLongDouble();
        if (l.original <= 0) {
            continue;
        }
        const Currency value = l.originalCost.times(l.originalQty);
        if (l.action == 0) {
            r.opening += l.original;
            r.openingValue += value;
            openings.push_back(l);
        } else {
            r.purchase += l.original;
            r.purchaseValue += value;
            purchases.push_back(l);
        }
    }
    std::vector<RefIssue> issues;
    db::Statement out(c,
                      QStringLiteral("SELECT TranDate, rowid, Qty, Factor FROM StockOut") + where);
    out.bindAll(params);
    while (out.next()) {
        RefIssue o{out.value(0).toDate(), out.value(1).toLongLong(), 0, out.value(2).toDouble(),
                   out.value(3).toDouble()};
        if (inCut(o.date)) {
            o.qty = Sixtieths(o.unitQty, o.factor);
            r.sold += o.qty;
            r.unitsIssued += o.unitQty;
            issues.push_back(o);
        }
    }
    // The key settles lots of the same date and action, as std::sort promises no order for equal
    // elements.
    auto byDate = [](const RefLot& a, const RefLot& b) {
        return std::tie(a.date, a.action, a.key) < std::tie(b.date, b.action, b.key);
    };
    std::sort(openings.begin(), openings.end(), byDate);
    std::sort(purchases.begin(), purchases.end(), byDate);
    std::sort(issues.begin(), issues.end(), [](const RefIssue& a, const RefIssue& b) {
        return std::tie(a.date, a.rowid) < std::tie(b.date, b.rowid);
    });

    if (method == TCostMethod::WeightedAverage) {
        Currency value, average;
        qint64 qty = 0;
        // Layers enter at their original quantity; adjustments come off in the closing value
        // instead. While stock is at or below zero the last average stands. With 1 at 1.00, 10 at
        // 2.00 and 10 at 3.00 the value is 51.00 for 21, an average of 2.4286.
        auto layer = [&](const RefLot& l) {
            value += l.originalCost.times(l.originalQty);
            qty += l.original;
            if (qty > 0) {
                average = value.dividedBy(qty / 60.0L);
            }
        };
        auto issue = [&](const RefIssue& o) {
            qty -= o.qty;
            // The quantity is already reduced here. An issue that empties the stock takes the
            // whole remaining value, so no rounding remainder stays behind; the whole-number count
            // makes the test for zero exact. Otherwise the average, per base unit, is first
            // brought to the issue's unit.
            value -= qty == 0 ? value : average.dividedBy(o.factor).times(o.unitQty);
        };
        for (const RefLot& l : openings) {
            layer(l);
        }
        std::size_t p = 0, i = 0;
        while (p < purchases.size() || i < issues.size()) {
            // On a shared date the purchase goes in before the issue.
            if (p < purchases.size() &&
                (i == issues.size() || purchases[p].date <= issues[i].date)) {
                layer(purchases[p++]);
            } else {
                issue(issues[i++]);
            }
        }
        r.cogs = r.openingValue + r.purchaseValue - value;
    } else {
        // Openings stand ahead of purchases whatever their dates, so reversing for LIFO puts the
        // newest purchase first and the openings last. Layers are not checked against an issue's
        // date: it may draw on a lot received later.
        std::vector<RefLot> queue = openings;
        queue.insert(queue.end(), purchases.begin(), purchases.end());
        if (method == TCostMethod::LIFO) {
            std::reverse(queue.begin(), queue.end());
        }
        std::vector<qint64> left;
        for (const RefLot& l : queue) {
            // Layers start from the quantity after adjustment, unlike the average above.
            left.push_back(l.qty);
        }
        // Cost of one issue unit: a lot of factor 12 at 0.25, issued in base units, costs 0.25 *
        // 12 / 1 = 3.00.
        auto cost = [](const RefLot& l, const RefIssue& o) {
            return l.originalCost.times(static_cast<long double>(l.factor) / o.factor);
        };
        // Kept across issues, so a layer once used up is not visited again. A layer with nothing
        // in it is stepped over without counting as a part.
        std::size_t at = 0;
        for (const RefIssue& o : issues) {
            qint64 need = o.qty;
            while (need > 0 && at < queue.size()) {
                const qint64 take = std::min(need, left[at]);
                if (take > 0) {
                    r.cogs += cost(queue[at], o).times(take * o.factor / 60.0L);
                    ++r.parts;
                }
                left[at] -= take;
                need -= take;
                if (left[at] == 0) {
                    ++at;
                }
            }
            // What no layer serves is priced at the last layer of the queue, or at zero with no
            // layers. Take layers of 1 at 1.00, 10 at 2.00 and 10 at 3.00, with 25 issued: FIFO
            // costs 1 + 20 + 30 + 4 * 3 = 63, LIFO 30 + 20 + 1 + 4 * 1 = 55.
            if (need > 0) {
                const Currency rest = queue.empty() ? Currency() : cost(queue.back(), o);
                r.cogs += rest.times(need * o.factor / 60.0L);
                ++r.parts;
                ++r.rests;
            }
        }
        for (std::size_t k = 0; k < queue.size(); ++k) {
            r.left[queue[k].id] = left[k];
        }
    }
    r.closing = r.openingValue + r.purchaseValue - r.cogs -
                Currency::fromLongDouble(r.adjustmentValue) - Currency::fromLongDouble(r.writeOff);
    return r;
}

// Compares doubles exactly on purpose: both totals come from the engine, over the same rows, and
// should not differ even in the last bit.
bool Same(const TCostTotals& a, const TCostTotals& b) {
    return a.OpeningQty == b.OpeningQty && a.PurchaseQty == b.PurchaseQty &&
           a.SoldQty == b.SoldQty && a.AdjustmentQty == b.AdjustmentQty &&
           a.ClosingQty == b.ClosingQty && a.Opening == b.Opening && a.Purchase == b.Purchase &&
           a.CostOfGoodsSold == b.CostOfGoodsSold && a.AdjustmentValue == b.AdjustmentValue &&
           a.WriteOff == b.WriteOff && a.Closing == b.Closing;
}

// Relative to b, the expected value, with an absolute floor of 1e-9 for figures below one.
bool Near(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

// Allows 0.0001 for each of the given units, as a rounded unit cost or part can drift by that
// much; five parts checked with 6 units may differ by 0.0006.
bool NearMoney(Currency a, Currency b, double units) {
    return std::fabs((a - b).toDouble()) <= 0.0001 * units + 1e-9;
}

}  // namespace

RC_GTEST_PROP(CostingModel, EveryMethodAgreesWithTheReferenceAndTheCardWithTheValuation, ()) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("c.zqv"));
    RC_ASSERT(QFile::copy(history::CompanyTemplate(), path));
    db::Connection c;
    c.open(path);
    c.execScript(QStringLiteral("PRAGMA synchronous = OFF"));
    history::TStockHistory h(c);
    for (const history::TStep& step : *history::GenHistory(10, 40)) {
        history::Apply(h, c, step);
    }
    // The upper bound is excluded: 0 means no location filter, 1 and 2 pick a location. Likewise a
    // cut of -1 means no cut date, and 0 to 60 give 1 January to 1 March 2024.
    const int loc = *rc::gen::inRange(0, 3);
    const int cut = *rc::gen::inRange(-1, 61);
    TCostPlace place;
    if (loc > 0) {
        place.LocID = QString::fromLatin1(history::kLocations[loc - 1]);
    }
    if (cut >= 0) {
        place.CutDate = QDate(2024, 1, 1).addDays(cut);
    }

    const TCostMethod methods[] = {TCostMethod::FIFO, TCostMethod::LIFO,
                                   TCostMethod::WeightedAverage};
    // Totals are pushed in the order of methods, which lets the check below find them by the same
    // index.
    std::map<QString, std::vector<TCostTotals>> valued;
    for (TCostMethod method : methods) {
        for (const costing::TItemValuation& v : costing::ValueItems(c, {method, {}, place})) {
            valued[v.Item.ItemID].push_back(v.Totals);
        }
    }
    RC_ASSERT(valued.size() == std::size(history::kItems));

    for (const char* id : history::kItems) {
        const QString item = QString::fromUtf8(id);
        const costing::TItemMovements rows = costing::ReadItemMovements(c, item, place);
        std::optional<double> closingQty;
        for (std::size_t m = 0; m < std::size(methods); ++m) {
            const TCostMethod method = methods[m];
            std::vector<costing::TCardRow> card;
            const TCostTotals t = costing::CostItem(method, rows, &card);
            RC_ASSERT(Same(t, valued.at(item).at(m)));

            const Reference r = Reckon(c, method, item, place);
            RC_ASSERT(Near(t.OpeningQty, r.opening / 60.0));
            RC_ASSERT(Near(t.PurchaseQty, r.purchase / 60.0));
            RC_ASSERT(Near(t.SoldQty, r.sold / 60.0));
            RC_ASSERT(Near(t.AdjustmentQty, r.adjusted / 60.0));
            RC_ASSERT(Near(t.ClosingQty, (r.opening + r.purchase - r.sold - r.adjusted) / 60.0));
            RC_ASSERT(t.Opening == r.openingValue);
            RC_ASSERT(t.Purchase == r.purchaseValue);
            RC_ASSERT(NearMoney(t.AdjustmentValue, Currency::fromLongDouble(r.adjustmentValue), 1));
            RC_ASSERT(NearMoney(t.WriteOff, Currency::fromLongDouble(r.writeOff), 1));
            // The average's rounding error grows with the units issued, that of FIFO and LIFO with
            // the number of parts. Closing gets 2 more, for the adjustment and write-off values it
            // also subtracts.
            const double units =
                method == TCostMethod::WeightedAverage ? r.unitsIssued + 1 : r.parts + 1.0;
            RC_ASSERT(NearMoney(t.CostOfGoodsSold, r.cogs, units));
            RC_ASSERT(NearMoney(t.Closing, r.closing, units + 2));
            int rests = 0;
            for (const costing::TCardRow& row : card) {
                rests += row.State;
            }
            // The reference counts no rests for the weighted average, so its card must show none.
            RC_ASSERT(rests == r.rests);
            if (method != TCostMethod::WeightedAverage) {
                for (const costing::TCardRow& row : card) {
                    if (row.IsIn()) {
                        const QString lot = LotId(row.Type, row.DocNo, row.Num, row.LocID);
                        RC_ASSERT(r.left.count(lot) == 1u);
                        RC_ASSERT(Near(*row.Balance, r.left.at(lot) / 60.0));
                    }
                }
            }
            // The method decides cost, not quantity, so the closing quantity must agree across the
            // three.
            if (closingQty) {
                RC_ASSERT(Near(t.ClosingQty, *closingQty));
            }
            closingQty = t.ClosingQty;
        }
        // The stock tables hold present balances, so they can be compared only when no cut date
        // leaves movements out.
        if (!place.CutDate) {
            const double onHand =
                place.LocID
                    ? c.scalar(QStringLiteral("SELECT OnHand FROM Inventory WHERE ItemID "
                                              "= ? AND LocID = ?"),
                               {item, *place.LocID})
                          .toDouble()
                    : c.scalar(QStringLiteral("SELECT BalQty FROM Item WHERE ItemID = ?"), {item})
                          .toDouble();
            RC_ASSERT(std::fabs(*closingQty - onHand) <= 1e-9);
        }
    }
}
