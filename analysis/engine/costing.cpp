#include "analysis/engine/costing.h"

#include "data/lot_picks.h"
#include "platform/db/dataset.h"

#include <algorithm>
#include <climits>
#include <iterator>

using db::Currency;

namespace costing {

namespace {

constexpr TCostMethodInfo kMethods[] = {
    {TCostMethod::FIFO, "FIFO", "FIFO Method", false, false},
    {TCostMethod::LIFO, "LIFO", "LIFO Method", false, true},
    {TCostMethod::WeightedAverage, "Weighted Average", "Weighted Average Method", true, false},
};

// A lot whose stock was all transferred away is no layer; it still counts
// in the adjustment and write-off sums.
bool IsLayer(const TStockRow& lot) {
    return lot.Original_Qty > 0 && lot.Action != kIssueAction;
}

// The cost of one unit of the issue's unit taken from a layer.
Currency LayerUnitCost(const TStockRow& layer, const TStockRow& issue) {
    return layer.Original_Cost.times(static_cast<long double>(layer.Factor) / issue.Factor);
}

TCardRow RowFrom(const TStockRow& source, double qty, Currency originalCost, Currency newCost) {
    TCardRow row;
    row.Qty = qty;
    row.Original_Cost = originalCost;
    row.New_Cost = newCost;
    row.Type = source.Type;
    row.DocNo = source.DocNo;
    row.Num = source.Num;
    row.LocID = source.LocID;
    // Openings carry no date on a card: they head it, whatever their date.
    if (source.Action != kOpeningAction) {
        row.TranDate = source.TranDate;
    }
    row.UOM = source.UOM;
    row.Action = source.Action;
    return row;
}

// The layers of a run and the sums over every lot read.
struct TLayers {
    std::vector<const TStockRow*> Openings;
    std::vector<const TStockRow*> Purchases;
};

TLayers SumLots(const TItemMovements& rows, TCostTotals& t) {
    TLayers layers;
    long double adjustmentValue = 0;
    long double writeOff = 0;
    for (const TStockRow& lot : rows.Lots) {
        t.AdjustmentQty += (lot.Original_Qty - lot.Qty) / lot.Factor;
        adjustmentValue +=
            static_cast<long double>(lot.Original_Qty - lot.Qty) * lot.Original_Cost.toLongDouble();
        writeOff += static_cast<long double>(lot.Balance) *
                    (lot.Original_Cost - lot.New_Cost).toLongDouble();
        if (!IsLayer(lot)) {
            continue;
        }
        const double qty = lot.Original_Qty / lot.Factor;
        const Currency value = lot.Original_Cost.times(lot.Original_Qty);
        if (lot.Action == kOpeningAction) {
            layers.Openings.push_back(&lot);
            t.OpeningQty += qty;
            t.Opening += value;
        } else {
            layers.Purchases.push_back(&lot);
            t.PurchaseQty += qty;
            t.Purchase += value;
        }
    }
    // The sums are what one SQL SUM over the lots gives, rounded once.
    t.AdjustmentValue = Currency::fromLongDouble(adjustmentValue);
    t.WriteOff = Currency::fromLongDouble(writeOff);
    return layers;
}

// FIFO and LIFO: the layers, in the order the method takes them, serve the
// issues in their own order. R carries what a layer left over (positive)
// or what the current issue still lacks (negative); k numbers the parts of
// an issue served by several layers.
class TLayerReplay {
  public:
    TLayerReplay(const std::vector<TStockRow>& issues, TCostTotals& totals,
                 std::vector<TCardRow>* card)
        : issues_(issues), t_(totals), card_(card) {}

    void Layer(const TStockRow& layer) {
        const double q = layer.Qty / layer.Factor;
        const double before = R_;
        R_ = SubtractQty(R_, -q);
        if (before < 0 && current_ < issues_.size()) {
            // The current issue still lacks quantity: this layer serves it first.
            const TStockRow& issue = issues_[current_];
            const Currency cost = LayerUnitCost(layer, issue);
            if (R_ >= 0) {
                Part(issue, -before * issue.Factor, cost, 0);
                NextIssue();
            } else {
                Part(issue, q * issue.Factor, cost, 0);
                ++k_;
            }
        }
        while (R_ > 0 && current_ < issues_.size()) {
            const TStockRow& issue = issues_[current_];
            const Currency cost = LayerUnitCost(layer, issue);
            const double left = R_;
            R_ = SubtractQty(R_, issue.Qty / issue.Factor);
            if (R_ >= 0) {
                Part(issue, issue.Qty, cost, 0);
                NextIssue();
                if (R_ == 0) {
                    break;
                }
            } else {
                // What was left of the layer; the issue goes on in the next one.
                Part(issue, left * issue.Factor, cost, 0);
                ++k_;
                break;
            }
        }
        if (card_) {
            TCardRow row = RowFrom(layer, layer.Original_Qty, layer.Original_Cost, layer.New_Cost);
            row.Balance = R_ <= 0 ? 0.0 : std::min(R_, q);
            row.TotalCostIn = layer.Original_Cost.times(layer.Original_Qty);
            row.TotalCostOut = row.TotalCostIn;
            card_->push_back(std::move(row));
        }
        last_ = &layer;
    }

    // Every issue still unserved, at the cost of the last layer replayed
    // (0 only when there was none).
    void Rest() {
        while (current_ < issues_.size()) {
            const TStockRow& issue = issues_[current_];
            const double qty = k_ != 0 ? -R_ * issue.Factor : issue.Qty;
            Part(issue, qty, last_ ? LayerUnitCost(*last_, issue) : Currency(), 1);
            NextIssue();
        }
    }

  private:
    void NextIssue() {
        k_ = 0;
        ++current_;
    }

    void Part(const TStockRow& issue, double qty, Currency unitCost, int state) {
        const Currency total = unitCost.times(qty);
        t_.CostOfGoodsSold += total;
        t_.SoldQty += qty / issue.Factor;
        if (card_) {
            TCardRow row = RowFrom(issue, qty, unitCost, unitCost);
            row.PartNo = k_;
            row.State = state;
            row.TotalCostIn = total;
            row.TotalCostOut = total;
            card_->push_back(std::move(row));
        }
    }

    const std::vector<TStockRow>& issues_;
    TCostTotals& t_;
    std::vector<TCardRow>* card_;
    double R_ = 0;
    int k_ = 0;
    std::size_t current_ = 0;
    const TStockRow* last_ = nullptr;
};

void ReplayLayers(bool newestFirst, const TLayers& layers, const TItemMovements& rows,
                  TCostTotals& t, std::vector<TCardRow>* card) {
    // FIFO: openings, then purchases, oldest first. LIFO: the same queue
    // taken from its other end.
    std::vector<const TStockRow*> queue = layers.Openings;
    queue.insert(queue.end(), layers.Purchases.begin(), layers.Purchases.end());
    if (newestFirst) {
        std::reverse(queue.begin(), queue.end());
    }
    TLayerReplay replay(rows.Issues, t, card);
    for (const TStockRow* layer : queue) {
        replay.Layer(*layer);
    }
    replay.Rest();
}

// The weighted average: openings first, then purchases and issues by date,
// a day's purchases before its issues. The average is set where a layer
// leaves stock on hand; an issue takes it per its own unit.
void ReplayAverage(const TLayers& layers, const TItemMovements& rows, TCostTotals& t,
                   std::vector<TCardRow>* card) {
    Currency value;
    Currency average;
    double qty = 0;
    // A row shows the running balance after it.
    auto push = [&](TCardRow row, const TStockRow& source) {
        row.Factor = source.Factor;
        row.BalQty = qty;
        row.BalCost = average;
        row.BalTotal = value;
        card->push_back(std::move(row));
    };
    auto addLayer = [&](const TStockRow& layer) {
        const Currency in = layer.Original_Cost.times(layer.Original_Qty);
        value += in;
        qty = SubtractQty(qty, -layer.Original_Qty / layer.Factor);
        if (qty > 0) {
            average = value.dividedBy(qty);
        }
        if (card) {
            TCardRow row = RowFrom(layer, layer.Original_Qty, layer.Original_Cost, layer.New_Cost);
            row.Balance = layer.Original_Qty;
            row.TotalCostIn = in;
            push(std::move(row), layer);
        }
    };
    auto takeIssue = [&](const TStockRow& issue) {
        const double q = issue.Qty / issue.Factor;
        const Currency unitCost = average.dividedBy(issue.Factor);
        const double after = SubtractQty(qty, q);
        // The issue that empties the stock takes what value is left, so no
        // rounding residue stays on an item that has none.
        const Currency cost = after == 0 ? value : unitCost.times(issue.Qty);
        value -= cost;
        qty = after;
        t.SoldQty += q;
        if (card) {
            TCardRow row = RowFrom(issue, issue.Qty, issue.Original_Cost, issue.New_Cost);
            row.Balance = issue.Qty;
            row.CostOut = unitCost;
            row.TotalCostOut = cost;
            push(std::move(row), issue);
        }
    };
    for (const TStockRow* opening : layers.Openings) {
        addLayer(*opening);
    }
    const std::vector<const TStockRow*>& purchases = layers.Purchases;
    const std::vector<TStockRow>& issues = rows.Issues;
    std::size_t p = 0;
    std::size_t i = 0;
    while (p < purchases.size() || i < issues.size()) {
        if (p < purchases.size() &&
            (i == issues.size() || purchases[p]->TranDate <= issues[i].TranDate)) {
            addLayer(*purchases[p++]);
        } else {
            takeIssue(issues[i++]);
        }
    }
    t.CostOfGoodsSold = t.Opening + t.Purchase - value;
}

qint64 SortDay(const TCardRow& row) {
    return row.TranDate.isValid() ? row.TranDate.toJulianDay() : LLONG_MIN;
}

}  // namespace

const TCostMethodInfo& MethodInfo(TCostMethod Method) {
    for (const TCostMethodInfo& info : kMethods) {
        if (info.Method == Method) {
            return info;
        }
    }
    return kMethods[0];
}

TCostMethod MethodFromIndex(int Index) {
    return Index >= 0 && Index < int(std::size(kMethods)) ? kMethods[Index].Method
                                                          : TCostMethod::FIFO;
}

double SubtractQty(double a, double b) {
    return takesWholeBalance(a, b) ? 0.0 : a - b;
}

TCostTotals CostItem(TCostMethod Method, const TItemMovements& Rows, std::vector<TCardRow>* Card) {
    TCostTotals t;
    const TLayers layers = SumLots(Rows, t);
    const TCostMethodInfo& info = MethodInfo(Method);
    if (Card) {
        Card->clear();
        Card->reserve(Rows.Lots.size() + Rows.Issues.size() * 2);
    }
    if (info.Average) {
        ReplayAverage(layers, Rows, t, Card);
    } else {
        ReplayLayers(info.NewestFirst, layers, Rows, t, Card);
    }
    t.ClosingQty = SubtractQty(t.OpeningQty + t.PurchaseQty, t.SoldQty + t.AdjustmentQty);
    t.Closing = t.Opening + t.Purchase - t.CostOfGoodsSold - t.AdjustmentValue - t.WriteOff;
    if (Card) {
        std::stable_sort(Card->begin(), Card->end(), [](const TCardRow& a, const TCardRow& b) {
            const qint64 da = SortDay(a);
            const qint64 db = SortDay(b);
            return da != db ? da < db : a.Action < b.Action;
        });
    }
    return t;
}

void FillMovements(db::DataSet& Movements, const QString& ItemID,
                   const std::vector<TCardRow>& Rows) {
    const char* const names[] = {"ItemID",        "Type",     "DocNo",   "Num",    "PartNo",
                                 "LocID",         "TranDate", "Qty",     "Factor", "UOM",
                                 "Original_Cost", "New_Cost", "Balance", "Action", "State"};
    // Where each value goes among the data set's fields (opened first, so
    // that they are known).
    Movements.open();
    int columns[std::size(names)];
    for (std::size_t c = 0; c < std::size(names); ++c) {
        columns[c] = Movements.fieldIndex(QString::fromLatin1(names[c]));
    }
    const auto money = [](Currency value) { return QVariant::fromValue(value); };
    std::vector<std::vector<QVariant>> rows;
    rows.reserve(Rows.size());
    for (const TCardRow& r : Rows) {
        const QVariant values[] = {ItemID,
                                   r.Type,
                                   r.DocNo,
                                   r.Num,
                                   r.PartNo,
                                   r.LocID,
                                   r.TranDate.isValid() ? QVariant(r.TranDate) : QVariant(),
                                   r.Qty,
                                   r.Factor ? QVariant(*r.Factor) : QVariant(),
                                   r.UOM,
                                   money(r.Original_Cost),
                                   money(r.New_Cost),
                                   r.Balance ? QVariant(*r.Balance) : QVariant(),
                                   r.Action,
                                   QString::number(r.State)};
        std::vector<QVariant> row(std::size_t(Movements.fieldCount()));
        for (std::size_t c = 0; c < std::size(names); ++c) {
            if (columns[c] >= 0) {
                row[std::size_t(columns[c])] = values[c];
            }
        }
        rows.push_back(std::move(row));
    }
    Movements.setRows(std::move(rows));
}

}  // namespace costing
