/*
 * Builds stock histories in a company database for the costing tests. Each writer method turns its
 * arguments into document lines, taking lot details fresh from StockIn, and hands them to the
 * stock document engine; what was saved is remembered under a running number, which later finds
 * its lot or voids it. Random steps take the same route: GenHistory makes plain numbers, and Apply
 * maps them onto whatever lots and documents exist at that moment. The master data must be in the
 * file first, since units, items, locations and contacts are used by name.
 */
#include "tests/analysis/engine/stock_history.h"

#include "data/document_numbering.h"
#include "data/exceptions.h"
#include "data/lot_picks.h"
#include "data/posting.h"
#include "platform/db/connection.h"
#include "stock/engine/assembly.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <cmath>

using db::Currency;

namespace history {

namespace {

// A StockIn row as it stood when read. Any document saved afterwards can change Balance and
// New_Cost, so callers read the lot again for each document instead of keeping one of these.
struct TLotRow {
    QString ItemID, LocID, Type, UOM;
    qint64 DocNo = 0;
    int Num = 0;
    int TransferType = 0;
    double Factor = 1, Qty = 0, Original_Qty = 0, Balance = 0;
    Currency Original_Cost, New_Cost;
};

// Throws when the key has no row, so callers can use the result without testing it.
TLotRow ReadLot(db::Connection& c, qint64 key) {
    db::Statement st(c, QStringLiteral("SELECT ItemID, LocID, Type, UOM, DocNo, Num, TransferType, "
                                       "Factor, Qty, Original_Qty, Balance, Original_Cost, "
                                       "New_Cost FROM StockIn WHERE AutoKey = ?"));
    st.bindValues(key);
    if (!st.next()) {
        throw EInvException(QStringLiteral("An entry in stock-in database is missing."));
    }
    TLotRow lot;
    // The indexes follow the order of the SELECT list: a column put in the middle shifts all that
    // come after it.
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

// Qt turns a null time beside a valid date into midnight, so this is the start of the day.
QDateTime At(const QDate& date) {
    return QDateTime(date, QTime());
}

}  // namespace

// A whole factor prints without a decimal point: 12.0 gives F12. The names made here must match
// those AddMasterData registers, so a factor outside kFactors names a unit that it did not add.
QString UnitOf(double factor) {
    return QStringLiteral("F%1").arg(factor);
}

void AddMasterData(db::Connection& c) {
    testsupport::CompanyBuilder b(c);
    // The list starts with 1, so the base unit F1 is there before the first conversion refers to
    // it.
    for (int f : kFactors) {
        b.unit(UnitOf(f));
        if (f != 1) {
            b.conversion(UnitOf(1), UnitOf(f), f);
        }
    }
    b.location(QStringLiteral("MAIN"), true).location(QStringLiteral("SHOP"));
    // One of the names holds an apostrophe, which breaks any SQL that pastes it into its text
    // unbound.
    for (const char* item : kItems) {
        b.item(QString::fromUtf8(item), UnitOf(1));
    }
    b.contact(QStringLiteral("V"), QStringLiteral("ACME"))
        .contact(QStringLiteral("C"), QStringLiteral("JOE"));
    // Any of them may be assembled from the others.
    c.exec(QStringLiteral("UPDATE Item SET BOMContainer = 1"));
    // A card names a lot by type, number, line and location, and the
    // transfer-in lots of a receipt and of an opening balance share a type:
    // receipts are numbered far from the openings, so that no two lots of
    // a history look alike.
    c.exec(QStringLiteral("UPDATE Company SET RecDocNo = 100001"));
}

QString CompanyTemplate() {
    // Both statics are set on the first call only. The folder object is static too, so it lasts as
    // long as the path handed out, and the connection that filled the file is gone before the
    // function returns.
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

TStockHistory::TStockHistory(db::Connection& company) : c_(company) {
    // The context and c_ refer to the caller's one connection, which must outlive this object.
    ctx_.company = &company;
    ctx_.UserID = QStringLiteral("HIST");
}

namespace {

// A line taking `qty` units of the factor's unit from the lot, priced at
// the lot's current cost as its offset page prices it.
stock::StockDocumentLine LotLine(const TLotRow& lot, qint64 key, double qty, double factor) {
    stock::StockDocumentLine l;
    l.ItemID = lot.ItemID;
    l.LocID = lot.LocID;
    l.UOM = UnitOf(factor);
    l.Qty = qty;
    l.Factor = factor;
    l.StockInKey = key;
    // Balance and cost are those of the row passed in, so that row has to be read just before the
    // document is saved.
    l.Balance = lot.Balance;
    l.New_Cost = lot.New_Cost;
    l.ConvertedFactor = ConvertedFactor(lot.Factor, factor);
    // New_Cost is per lot unit, and the converted factor restates it per unit of the line. ExtCost
    // is then multiplied from this unit cost, so any rounding here carries into the line total.
    l.UCost = lot.New_Cost.times(l.ConvertedFactor);
    l.Original_Cost = lot.Original_Cost;
    l.ExtCost = l.UCost.times(qty);
    return l;
}

// The lot a stock-in document's first line made.
qint64 LotMadeBy(db::Connection& c, const char* type, qint64 docNo) {
    return c
        .scalar(QStringLiteral("SELECT AutoKey FROM StockIn WHERE Type = ? AND DocNo = ? AND Num = "
                               "1 AND TransferType = 0 ORDER BY AutoKey LIMIT 1"),
                {QLatin1String(type), docNo})
        .toLongLong();
}

}  // namespace

stock::StockDocumentKind TStockHistory::EngineKind(TKind kind) {
    static const std::map<TKind, stock::StockDocumentKind> kinds{
        {TKind::Receive, stock::StockDocumentKind::Receive},
        {TKind::Opening, stock::StockDocumentKind::OpeningBalance},
        {TKind::Issue, stock::StockDocumentKind::Issue},
        {TKind::Transfer, stock::StockDocumentKind::Transfer},
        {TKind::Adjustment, stock::StockDocumentKind::Adjustment},
        {TKind::WriteOff, stock::StockDocumentKind::WriteOff},
        {TKind::Assembly, stock::StockDocumentKind::Assembly}};
    // Throws std::out_of_range for a kind without an entry, so a new TKind needs its line in the
    // map.
    return kinds.at(kind);
}

// Numbers the document if its kind has a counter, saves it, and files it in docs_ under this
// class's own number. That number is what callers get back, not the one on file.
qint64 TStockHistory::Save(TKind kind, const stock::StockDocumentHeader& header,
                           const std::vector<stock::StockDocumentLine>& lines) {
    stock::StockDocumentHeader h = header;
    const stock::StockDocumentKindInfo& info = stock::StockKind(EngineKind(kind));
    // Kinds without a counter column go to the engine with the header's DocNo untouched. Either
    // way the number kept below is the one the result reports.
    if (info.counterColumn) {
        const DocumentNumberingKind numbering{info.counterColumn, info.headerTable,
                                              info.numberNoun};
        h.DocNo = NewDocumentCounter(c_, numbering);
    }
    stock::StockDocumentResult r = stock::SaveStockDocument(ctx_, info.kind, h, lines);
    // The throw comes before nextDoc_ moves and before anything is filed, so a refused document
    // leaves no entry to void.
    if (!r.ok) {
        r.messages.ShowFailed();
        throw EInvException(
            QStringLiteral("The history's %1 was refused.").arg(QLatin1String(info.title)));
    }
    // Assemble and IssueRow draw from this counter too. It only rises, so the map's key order is
    // also the order of saving.
    const qint64 doc = ++nextDoc_;
    TDocument d{kind, r.DocNo, QString(), 0, false};
    // The other kinds saved here keep lot 0; the lot a transfer makes at its destination is not
    // looked up.
    if (kind == TKind::Receive || kind == TKind::Opening) {
        d.lot = LotMadeBy(c_, info.lotType, r.DocNo);
    }
    docs_[doc] = d;
    return doc;
}

qint64 TStockHistory::Receive(const QString& item, const QString& loc, const QDate& date,
                              double qty, double factor, Currency cost) {
    return StockIn(TKind::Receive, item, loc, date, qty, factor, cost);
}

qint64 TStockHistory::Opening(const QString& item, const QString& loc, const QDate& date,
                              double qty, double factor, Currency cost) {
    return StockIn(TKind::Opening, item, loc, date, qty, factor, cost);
}

// Receipts and openings differ only in the kind and the vendor: an opening balance has no contact,
// so its Type and ID stay unset.
qint64 TStockHistory::StockIn(TKind kind, const QString& item, const QString& loc,
                              const QDate& date, double qty, double factor, Currency cost) {
    stock::StockDocumentHeader h;
    if (kind == TKind::Receive) {
        h.Type = QStringLiteral("V");
        h.ID = QStringLiteral("ACME");
    }
    h.TranDate = date;
    stock::StockDocumentLine l;
    l.ItemID = item;
    l.LocID = loc;
    l.UOM = UnitOf(factor);
    l.Qty = qty;
    l.Factor = factor;
    // The cost is per unit of the given factor, not per base unit: 3 units at 2.50 extend to 7.50.
    l.UCost = l.Original_Cost = cost;
    l.ExtCost = cost.times(qty);
    return Save(kind, h, {l});
}

// Item and location come from the lot, so the caller picks only the date, quantity and unit.
qint64 TStockHistory::Issue(qint64 lot, const QDate& date, double qty, double factor) {
    stock::StockDocumentHeader h;
    h.Type = QStringLiteral("C");
    h.ID = QStringLiteral("JOE");
    h.TranDate = date;
    return Save(TKind::Issue, h, {LotLine(ReadLot(c_, lot), lot, qty, factor)});
}

// Posts the stock-out line directly, without the document engine or a lot. The number returned is
// not filed in docs_, so Void answers false for it and LotOf gives 0.
qint64 TStockHistory::IssueRow(const QString& item, const QString& loc, const QDate& date,
                               double qty, double factor) {
    db::TransactionGuard t(c_);
    // Numbered far above the documents' own issues, whose stock-out rows
    // share the table.
    const qint64 doc = 1000000 + ++nextDoc_;
    PostIssueLine(c_, item, loc, UnitOf(factor), QString(), QString(), QStringLiteral("C"),
                  QStringLiteral("JOE"), qty, factor, Currency(), Currency(), doc, 1, At(date),
                  QDateTime(), false);
    // Reached only when the posting has not thrown; without it the row would not be committed.
    t.commit();
    return doc;
}

qint64 TStockHistory::Transfer(qint64 lotKey, const QString& toLoc, const QDate& date, double qty) {
    const TLotRow s = ReadLot(c_, lotKey);
    stock::StockDocumentHeader h;
    h.TranDate = date;
    // The source is wherever the lot lies now, so a transfer cannot name a wrong one.
    h.LocFrom = s.LocID;
    h.LocTo = toLoc;
    return Save(TKind::Transfer, h, {LotLine(s, lotKey, qty, s.Factor)});
}

qint64 TStockHistory::Adjust(qint64 lotKey, double qty) {
    const TLotRow lot = ReadLot(c_, lotKey);
    stock::StockDocumentHeader h;
    // A fixed date, the day from which random steps count theirs; the step's own day plays no part
    // in an adjustment.
    h.TranDate = QDate(2024, 1, 1);
    return Save(TKind::Adjustment, h, {LotLine(lot, lotKey, qty, lot.Factor)});
}

qint64 TStockHistory::WriteOff(qint64 lotKey, Currency newCost) {
    const TLotRow lot = ReadLot(c_, lotKey);
    if (newCost == lot.New_Cost) {
        return 0;  // nothing to write down: the page confirms no line
    }
    stock::StockDocumentLine l = LotLine(lot, lotKey, lot.Balance, lot.Factor);
    // A write-off line uses the money fields differently from LotLine, so they are overwritten.
    // For a lot that first cost 10.00, now costs 8.00 and goes to 6.00, UCost is 6.00,
    // Original_Cost 8.00 and ExtCost 10.00, which is a unit cost here and not a total.
    l.UCost = newCost;
    l.Original_Cost = lot.New_Cost;
    l.ExtCost = lot.Original_Cost;
    stock::StockDocumentHeader h;
    h.TranDate = QDate(2024, 1, 1);
    return Save(TKind::WriteOff, h, {l});
}

// All materials are read before anything is saved, so two entries for the same lot would both show
// its full balance.
qint64 TStockHistory::Assemble(const QString& item, const QString& loc, const QDate& date,
                               double factor, const std::vector<TMaterial>& materials) {
    std::vector<stock::StockDocumentLine> lines;
    for (const TMaterial& m : materials) {
        // Taken in the lot's own unit.
        const TLotRow lot = ReadLot(c_, m.lot);
        lines.push_back(LotLine(lot, m.lot, m.qty, lot.Factor));
    }
    // Taken before the save because the BOMID is built from it. A refused assembly therefore uses
    // up a number, which leaves a gap but no entry.
    const qint64 doc = ++nextDoc_;
    stock::AssemblyHeader h;
    h.BOMID = QStringLiteral("BOM%1").arg(doc);
    h.ItemID = item;
    h.UOM = UnitOf(factor);
    h.LocID = loc;
    h.Date = date;
    stock::AssemblyResult r = stock::SaveAssembly(ctx_, h, lines);
    if (!r.ok) {
        r.messages.ShowFailed();
        throw EInvException(QStringLiteral("The history's assembly was refused."));
    }
    // Filed with both names: the receipt number finds the lot that was made, while voiding goes by
    // the BOMID.
    docs_[doc] = {TKind::Assembly, r.RecDocNo, h.BOMID, LotMadeBy(c_, "R", r.RecDocNo), false};
    return doc;
}

// Gives 0 for an unknown number and also for a document that made no lot of its own, such as an
// issue.
qint64 TStockHistory::LotOf(qint64 document) const {
    const auto found = docs_.find(document);
    return found == docs_.end() ? 0 : found->second.lot;
}

qint64 TStockHistory::DocNoOf(qint64 document) const {
    const auto found = docs_.find(document);
    return found == docs_.end() ? 0 : found->second.docNo;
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

bool TStockHistory::Void(qint64 number) {
    auto found = docs_.find(number);
    // Document numbers start at 1, so the 0 that Apply passes when nothing is live ends here.
    if (found == docs_.end() || found->second.voided) {
        return false;
    }
    TDocument& doc = found->second;
    const stock::StockDocumentResult r =
        doc.kind == TKind::Assembly
            ? stock::VoidAssembly(ctx_, doc.bom)
            : stock::VoidStockDocument(ctx_, EngineKind(doc.kind), doc.docNo);
    // A refused void leaves the document live, so a later step may pick it again, perhaps after
    // the document in its way has been voided.
    doc.voided = r.ok;
    return r.ok;
}

// --------------------------------------------------------------- generator

rc::Gen<std::vector<TStep>> GenHistory(int minSteps, int maxSteps) {
    // The weights add up to 17, so receipts and issues come up 4 times in 17 each and write-offs
    // once. inRange leaves out its upper bound: 1 to 41 gives quantities 1 to 40. Steps hold no
    // keys, because lots and documents exist only once the history runs.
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
    // The length is drawn first, then that many steps; the + 1 makes maxSteps itself possible. The
    // step generator is captured by value since the lambda outlives this call.
    return rc::gen::mapcat(rc::gen::inRange(minSteps, maxSteps + 1), [step](int count) {
        return rc::gen::container<std::vector<TStep>>(std::size_t(count), step);
    });
}

namespace {

// Lots with stock left, in the order made.
std::vector<qint64> OpenLots(db::Connection& c, bool withCost = false) {
    // The fixed order matters: a pick is a place in this list, so replaying the same steps on a
    // fresh copy must list the lots alike.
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
    // Balance / Factor is the base quantity. A balance of 10 in F4 is 2.5 base units, or 150
    // sixtieths; in F12 that is 150 * 12 / 60 = 30 units. Rounding removes floating-point noise
    // that could otherwise cost a whole unit.
    const qint64 sixtieths = std::llround(lot.Balance * 60 / lot.Factor);
    // Integer division drops a part unit: those 150 sixtieths hold 2 whole F1.
    return sixtieths * qint64(factor) / 60;
}

}  // namespace

// Issues, transfers, adjustments and write-offs take item and location from the lot they pick, and
// ignore those of the step.
void Apply(TStockHistory& history, db::Connection& c, const TStep& s) {
    const QDate date = QDate(2024, 1, 1).addDays(s.day);
    const QString item = QString::fromUtf8(kItems[s.item]);
    const QString loc = QString::fromLatin1(kLocations[s.loc]);
    const double factor = kFactors[s.unit];
    // A raw unit is a ten-thousandth: 250 cents become 25000, which is 2.50.
    const Currency cost = Currency::fromRaw(qint64(s.cents) * 100);
    // Rounds down but takes at least one unit: 30 percent of 7 is 2, and 10 percent of 3 is 1
    // rather than 0. The minimum would overdraw a lot without a whole unit, so callers check for
    // that first.
    auto share = [&](qint64 whole) { return std::max<qint64>(1, whole * s.percent / 100); };
    // Wraps the index around the list: 17 among 5 entries takes the one at place 2. An empty list
    // gives 0, read as nothing to act on.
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
            // A balance of 3 in F4 is 45 sixtieths, less than one F1, so a step asking for F1
            // issues in F4 instead.
            if (s.kind == 2) {
                // In the step's unit when a whole one is left, else in the lot's.
                const double unit = WholeUnits(lot, factor) >= 1 ? factor : lot.Factor;
                const qint64 whole = WholeUnits(lot, unit);
                if (whole >= 1) {
                    history.Issue(key, date, double(share(whole)), unit);
                }
                return;
            }
            // Earlier issues in a finer unit can leave less than one lot unit; such a lot is
            // passed over.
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
                // At 100 percent the cost comes out unchanged and WriteOff saves no document. Lots
                // at zero cost are not offered, as no percentage would lower them.
                history.WriteOff(key, ReadLot(c, key).New_Cost.times(s.percent / 100.0L));
            }
            return;
        }
        case 6: {
            std::vector<TStockHistory::TMaterial> materials;
            const std::vector<qint64> lots = OpenLots(c);
            for (int p : {s.pick, s.pick2}) {
                const qint64 key = pick(lots, p);
                // Both picks may land on one lot. Taking 60 percent of it twice would ask for more
                // than it holds, so the second is dropped.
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
            // Kind 7 lands here. The result is ignored because a refused void is a normal turn in
            // a random history.
            history.Void(pick(history.LiveDocuments(), s.pick));
            return;
    }
}

}  // namespace history
