#pragma once

// One workstation of the stress test: a connection of its own on a shared
// company file and a random mix of everything a user does to it, each
// through the engines as the forms call them. Stock documents of every
// kind (lines typed or picked on a freshly read offset page), trade
// documents of every kind (typed, in issue mode with their generated
// Issue, or with their generated Receive), voids and erases of any
// workstation's documents, and saves that must be refused: a line whose
// inventory row is missing (the save fails midway), picks on lots this
// workstation changed since it read them, a number already used (the
// counter set back inside the caller's transaction, so no one else sees
// it), a BOM ID already used. A refused save must leave nothing of itself
// behind; an accepted one that had to be refused is a fault.
//
// The stress test runs several of these in peer processes at once
// (workstation_mix_main.cpp) and checks tradetest::companyFaults between
// and after.

#include "tests/trade/engine/trade_invariants.h"
#include "trade/engine/trade_document_engine.h"

#include "data/document_numbering.h"
#include "data/lot_picks.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/os/message_service.h"
#include "stock/engine/assembly.h"
#include "stock/engine/stock_out_documents.h"
#include "stock/engine/write_off.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <random>
#include <utility>

namespace stresstest {

using trade::TradeDocumentLine;
using K = TradeDocumentKind;
using S = stock::StockDocumentKind;

// Boxes of BOLT, whose base unit is the piece: the factor as a conversion
// row holds a twelfth, not exactly.
inline constexpr double kTwelfth = 0.0833333333333333;

// The preferences every workstation of a run saves and voids with: the
// issuing kinds take their lines from lots, the purchase order and the
// credit note receive, every kind that can keeps its price history.
inline trade::TradePreferences mixPreferences() {
    trade::TradePreferences p;
    for (K k : {K::DeliveryOrder, K::CashOrder, K::Invoice, K::DebitNote}) {
        p.Issue[std::size_t(k)] = true;
    }
    for (K k : {K::PurchaseOrder, K::CreditNote}) {
        p.Receive[std::size_t(k)] = true;
    }
    for (K k : {K::Quotation, K::SalesOrder, K::CashOrder, K::Invoice, K::PurchaseOrder,
                K::CreditNote, K::DebitNote}) {
        p.HisPrice[std::size_t(k)] = true;
    }
    p.Rec_HisPrice = true;
    return p;
}

// What a workstation did, for the test to see that the mix ran.
struct Tally {
    int saved = 0;
    int refused = 0;  // saves refused as they had to be, or lost to another workstation
    int voided = 0;
    int erased = 0;
    int errors = 0;  // an impatient workstation's reads that found the file busy
};

class Workstation {
  public:
    // `busyTimeoutMs` below 0 keeps the connection's own timeout; a short
    // one makes a workstation that gives up on a busy file.
    Workstation(const QString& path, QString name, quint32 seed, int busyTimeoutMs = -1)
        : name_(std::move(name)), rng_(seed), impatient_(busyTimeoutMs >= 0) {
        c.open(path);
        if (impatient_) {
            c.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyTimeoutMs));
        }
        ctx_.company = &c;
        ctx_.UserID = name_.left(10);
        ctx_.preferences = mixPreferences();
        sctx_ = ctx_.stock();
    }

    // One action of the mix, numbered `n` (its documents carry the tag
    // "<name>-<n>" as their status).
    void step(int n) {
        tag_ = QStringLiteral("%1-%2").arg(name_).arg(n);
        try {
            act(pick(17));
        } catch (const std::exception& e) {
            // Only a workstation that gives up on a busy file may see its
            // own reads fail.
            ++tally.errors;
            if (!impatient_) {
                fault(QStringLiteral("raised: %1").arg(QString::fromUtf8(e.what())));
            }
        }
        if (c.inTransaction()) {
            fault(QStringLiteral("left a transaction open"));
            c.rollback();
        }
    }

    // companyFaults inside one read transaction, so that it sees one state
    // of a file that other workstations write meanwhile.
    void checkInvariants() {
        try {
            c.exec(QStringLiteral("BEGIN"));
            const QStringList found = tradetest::companyFaults(c, ctx_.preferences.history());
            c.rollback();
            for (const QString& f : found) {
                fault(QStringLiteral("invariant: %1").arg(f));
            }
        } catch (const std::exception& e) {
            c.rollback();
            ++tally.errors;
            if (!impatient_) {
                fault(QStringLiteral("check raised: %1").arg(QString::fromUtf8(e.what())));
            }
        }
    }

    // Work that a killed process leaves unfinished: documents of several
    // kinds saved inside one transaction that is never committed, with a
    // cache small enough that pages reach the file before the end. The
    // caller holds the transaction open.
    void saveUncommitted(const QString& tag) {
        tag_ = tag;
        c.exec(QStringLiteral("PRAGMA cache_size = 2"));
        c.beginImmediate();
        for (int i = 0; i < 4; ++i) {
            stockIn(S::Receive, false);
            typedTrade(K::PurchaseOrder, false);
            takeFromLots(S::Issue, false);
            issueTrade(K::Invoice, false);
        }
    }

    db::Connection c;
    Tally tally;
    QStringList faults;

  private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return pick(100) < percent; }

    void fault(const QString& what) { faults << QStringLiteral("%1: %2").arg(tag_, what); }

    void act(int action) {
        switch (action) {
            case 0:
            case 1:
                stockIn(chance(75) ? S::Receive : S::OpeningBalance, chance(10));
                break;
            case 2:
                takeFromLots(S::Issue, false);
                break;
            case 3:
                takeFromLots(pick(2) ? S::Transfer : S::Adjustment, false);
                break;
            case 4:
                writeOff(false);
                break;
            case 5:
                assemble(false);
                break;
            case 6:
                typedTrade(chance(50) ? K::Quotation : K::SalesOrder, chance(10));
                break;
            case 7:
                typedTrade(chance(50) ? K::PurchaseOrder : K::CreditNote, chance(10));
                break;
            case 8:
            case 9: {
                const K kinds[] = {K::DeliveryOrder, K::CashOrder, K::Invoice, K::DebitNote};
                issueTrade(kinds[pick(4)], false);
                break;
            }
            case 10:
            case 11:
                voidOrErase(false);
                break;
            case 12:
                voidOrErase(true);
                break;
            case 13:
                // The same picks saved twice: the second save finds its lots changed.
                switch (pick(3)) {
                    case 0:
                        takeFromLots(S::Issue, true);
                        break;
                    case 1:
                        issueTrade(K::Invoice, true);
                        break;
                    default:
                        writeOff(true);
                }
                break;
            case 14:
                numberTaken();
                break;
            case 15:
                assemble(true);
                break;
            default:
                // Mid-run: the file as a whole, while the others write.
                checkInvariants();
        }
    }

    // ---- lines

    static QString baseUnit(const QString& item) {
        return item == QLatin1String("BOLT") ? QStringLiteral("PC") : QStringLiteral("BOX");
    }

    // Typed lines of NUT (in boxes or pieces of 12), BOLT (in pieces or
    // boxes) and KIT at MAIN or SHOP; `failing` adds a BOLT line at ATTIC,
    // whose inventory row is missing, so that the save fails at its last
    // line.
    std::vector<stock::StockDocumentLine> typedLines(bool failing) {
        std::vector<stock::StockDocumentLine> lines;
        const int n = 1 + pick(3);
        for (int i = 0; i < n; ++i) {
            const char* items[] = {"NUT", "BOLT", "KIT"};
            stock::StockDocumentLine l;
            l.ItemID = QLatin1String(items[pick(i == 0 ? 2 : 3)]);
            l.LocID = pick(2) ? QStringLiteral("MAIN") : QStringLiteral("SHOP");
            const bool other = l.ItemID != QLatin1String("KIT") && chance(30);
            l.UOM = other ? (l.ItemID == QLatin1String("NUT") ? QStringLiteral("PC")
                                                              : QStringLiteral("BOX"))
                          : baseUnit(l.ItemID);
            l.Factor = other ? (l.ItemID == QLatin1String("NUT") ? 12 : kTwelfth) : 1;
            l.Qty = 1 + pick(30);
            l.UCost = db::Currency::fromRaw((1 + pick(5000)) * 100);
            l.Original_Cost = l.UCost;
            l.ExtCost = l.UCost.times(l.Qty);
            lines.push_back(l);
        }
        if (failing) {
            stock::StockDocumentLine l = lines.front();
            l.ItemID = QStringLiteral("BOLT");
            l.LocID = QStringLiteral("ATTIC");
            l.UOM = QStringLiteral("PC");
            l.Factor = 1;
            lines.push_back(l);
        }
        return lines;
    }

    // A freshly read quantity page with a few lots picked (a share of each
    // balance, in the lot's unit or the item's base unit), confirmed by
    // `confirm`; the page is dropped after.
    template <class Confirm>
    auto picked(Confirm confirm) {
        TLotPicks handlers;
        handlers.setConnection(&c);
        db::DataSet page(QStringLiteral("queStockIn"));
        page.setConnection(&c);
        handlers.attachQuantityPage(page);
        page.setSql(TLotPicks::baseSql() + QStringLiteral(" ORDER BY StockIn.AutoKey"));
        page.open();
        if (!page.isEmpty()) {
            const int n = 1 + pick(3);
            for (int i = 0; i < n; ++i) {
                page.moveTo(pick(page.recordCount()));
                page.edit();
                const QString item = page.asString(QStringLiteral("ItemID"));
                page.setValue(QStringLiteral("ProposedUOM"),
                              chance(30) ? baseUnit(item) : page.asString(QStringLiteral("UOM")));
                page.edit();
                const double offered = page.asDouble(QStringLiteral("Balance")) /
                                       page.asDouble(QStringLiteral("ConvertedFactor"));
                page.setValue(QStringLiteral("Proposed"), offered * (1 + pick(100)) / 100.0);
                if (page.state() != db::DataSetState::Browse) {
                    page.post();
                }
            }
        }
        return confirm(page);
    }

    // ---- refusals

    // A refused save leaves no header of its own behind, in its table nor
    // as a generated document.
    void leftNothing(const QStringList& tables, const char* statusColumn = "Status") {
        for (const QString& table : tables) {
            const int left = c.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                                          .arg(db::quoteIdentifier(table),
                                               db::quoteIdentifier(QLatin1String(statusColumn))),
                                      {tag_})
                                 .toInt();
            if (left != 0) {
                fault(QStringLiteral("a refused save left %1 row(s) in %2").arg(left).arg(table));
            }
        }
    }

    // The boxes a failed result would show, in order.
    template <typename Result>
    static QStringList failureTexts(Result r) {
        os::ScriptedMessages boxes;
        r.messages.ShowFailed();
        QStringList texts;
        for (const QString& t : boxes.texts()) {
            texts << t;
        }
        return texts;
    }

    void counted(bool ok, bool mustFail, const char* what) {
        if (ok && mustFail) {
            fault(QStringLiteral("%1 was saved though it had to be refused").arg(what));
        }
        ok ? ++tally.saved : ++tally.refused;
    }

    // ---- stock documents

    void stockIn(S kind, bool failing) {
        stock::StockDocumentHeader h;
        h.Type = QStringLiteral("V");
        h.ID = QStringLiteral("ACME");
        h.TranDate = QDate(2024, 1, 1).addDays(pick(200));
        h.Status = tag_;
        if (kind == S::Receive) {
            h.DocNo = NewDocumentCounter(c, kReceiveNumbering);
        }
        const auto r = stock::SaveStockDocument(sctx_, kind, h, typedLines(failing));
        counted(r.ok, failing, "a receipt with a missing inventory row");
        if (!r.ok) {
            leftNothing({QLatin1String(stock::StockKind(kind).headerTable)});
        }
    }

    void takeFromLots(S kind, bool twice) {
        std::vector<stock::StockDocumentLine> lines =
            picked([](db::DataSet& page) { return stock::ConfirmPicks(page); });
        if (kind == S::Assembly || lines.empty()) {
            return;
        }
        stock::StockDocumentHeader h;
        h.TranDate = QDate(2024, 1, 1).addDays(pick(200));
        h.Status = tag_;
        if (kind == S::Transfer) {
            h.LocFrom = lines.front().LocID;
            std::erase_if(lines, [&](const auto& l) { return l.LocID != h.LocFrom; });
            h.LocTo = h.LocFrom == QLatin1String("MAIN") ? QStringLiteral("SHOP")
                                                         : QStringLiteral("MAIN");
            h.DocNo = NewDocumentCounter(c, kTransferNumbering);
        } else if (kind == S::Issue) {
            h.Type = QStringLiteral("C");
            h.ID = QStringLiteral("JOE");
            h.DocNo = NewDocumentCounter(c, kIssueNumbering);
        }
        const auto r = stock::SaveStockDocument(sctx_, kind, h, lines);
        counted(r.ok, false, "");
        if (!r.ok) {
            leftNothing({QLatin1String(stock::StockKind(kind).headerTable)});
        } else if (twice) {
            tag_ += QLatin1Char('b');
            h.Status = tag_;
            h.DocNo = NewDocumentCounter(c, kIssueNumbering);
            const auto again = stock::SaveStockDocument(sctx_, kind, h, lines);
            counted(again.ok, true, "an issue from lots changed since their page was read");
            leftNothing({QLatin1String(stock::StockKind(kind).headerTable)});
        }
    }

    void writeOff(bool twice) {
        TLotPicks handlers;
        handlers.setConnection(&c);
        db::DataSet page(QStringLiteral("queWOStockIn"));
        page.setConnection(&c);
        handlers.attachWriteOffPage(page);
        page.setSql(TLotPicks::writeOffSql() + QStringLiteral(" ORDER BY StockIn.AutoKey"));
        page.open();
        if (page.isEmpty()) {
            return;
        }
        const int n = 1 + pick(3);
        for (int i = 0; i < n; ++i) {
            page.moveTo(pick(page.recordCount()));
            page.edit();
            const db::Currency cost = page.asCurrency(QStringLiteral("New_Cost"));
            page.setValue(QStringLiteral("ProposedCost"),
                          QVariant::fromValue(cost.times(pick(100) / 100.0)));
            if (page.state() != db::DataSetState::Browse) {
                page.post();
            }
        }
        const std::vector<stock::StockDocumentLine> lines = stock::ConfirmWriteOffPicks(page);
        if (lines.empty()) {
            return;
        }
        stock::StockDocumentHeader h;
        h.TranDate = QDate(2024, 1, 1).addDays(pick(200));
        h.Status = tag_;
        const auto r = stock::SaveStockDocument(sctx_, S::WriteOff, h, lines);
        counted(r.ok, false, "");
        if (!r.ok) {
            leftNothing({QStringLiteral("WriteOff")});
        } else if (twice) {
            tag_ += QLatin1Char('b');
            h.Status = tag_;
            const auto again = stock::SaveStockDocument(sctx_, S::WriteOff, h, lines);
            counted(again.ok, true, "a write-off of lots changed since their page was read");
            leftNothing({QStringLiteral("WriteOff")});
        }
    }

    // An assembly of KIT from picked lots of the other items, under this
    // step's tag; none when no lot was picked.
    std::optional<std::pair<stock::AssemblyHeader, std::vector<stock::StockDocumentLine>>>
    assembly() {
        std::vector<stock::StockDocumentLine> lines =
            picked([](db::DataSet& page) { return stock::ConfirmPicks(page); });
        std::erase_if(lines, [](const auto& l) { return l.ItemID == QLatin1String("KIT"); });
        if (lines.empty()) {
            return std::nullopt;
        }
        stock::AssemblyHeader a;
        a.BOMID = tag_;
        a.ItemID = QStringLiteral("KIT");
        a.UOM = chance(30) ? QStringLiteral("PC") : QStringLiteral("BOX");
        a.LocID = pick(2) ? QStringLiteral("MAIN") : QStringLiteral("SHOP");
        a.Date = QDate(2024, 1, 1).addDays(pick(200));
        a.Status = tag_;
        a.LabourCost = db::Currency::fromRaw(pick(1000) * 100);
        return std::make_pair(a, lines);
    }

    // `taken` reuses a BOM ID already on file, which must be refused.
    void assemble(bool taken) {
        auto a = assembly();
        if (!a) {
            return;
        }
        if (taken) {
            a->first.BOMID =
                c.scalar(QStringLiteral("SELECT BOMID FROM BOM ORDER BY random() LIMIT 1"))
                    .toString();
            if (a->first.BOMID.isEmpty()) {
                return;
            }
        }
        const auto r = stock::SaveAssembly(sctx_, a->first, a->second);
        counted(r.ok, taken, "an assembly under a BOM ID already used");
        if (!r.ok) {
            leftNothing({QStringLiteral("BOM")});
        }
    }

    // ---- trade documents

    trade::TradeDocumentHeader tradeHeader(K kind) {
        const TradeDocumentKindInfo& k = TradeKind(kind);
        trade::TradeDocumentHeader h;
        h.DocNo = NewDocumentCounter(c, {k.counterColumn, k.headerTable, k.kindNoun});
        const bool vendor = kind == K::PurchaseOrder ||
                            ((kind == K::CreditNote || kind == K::DebitNote) && chance(50));
        h.Type = vendor ? QStringLiteral("V") : QStringLiteral("C");
        h.ID = vendor ? QStringLiteral("ACME") : QStringLiteral("JOE");
        h.TranDate = QDate(2024, 1, 1).addDays(pick(200));
        h.Status = tag_;
        return h;
    }

    // The tables a refused trade save of `kind` must have left alone.
    static QStringList tradeTables(K kind) {
        return {QLatin1String(TradeKind(kind).headerTable), QStringLiteral("Issue"),
                QStringLiteral("Receive")};
    }

    // typedLines as trade lines, priced at the typed costs.
    std::vector<TradeDocumentLine> typedTradeLines(bool failing) {
        std::vector<TradeDocumentLine> lines;
        for (const stock::StockDocumentLine& s : typedLines(failing)) {
            TradeDocumentLine l;
            l.ItemID = s.ItemID;
            l.LocID = s.LocID;
            l.UOM = s.UOM;
            l.Qty = s.Qty;
            l.Factor = s.Factor;
            l.UPrice = s.UCost;
            l.Original_Price = s.UCost.times(s.Factor);
            l.ExtPrice = s.ExtCost;
            lines.push_back(l);
        }
        return lines;
    }

    void typedTrade(K kind, bool failing) {
        const auto r = trade::SaveDocument(ctx_, kind, tradeHeader(kind), typedTradeLines(failing));
        counted(r.ok, failing, "a trade document with a missing inventory row");
        if (!r.ok) {
            leftNothing(tradeTables(kind));
        }
    }

    // Lines of lots picked on the offset page, at the sales prices.
    std::vector<TradeDocumentLine> tradePicked() {
        return picked(
            [this](db::DataSet& page) { return trade::ConfirmTradePicks(page, c, {}, {}).lines; });
    }

    void issueTrade(K kind, bool twice) {
        const std::vector<TradeDocumentLine> lines = tradePicked();
        if (lines.empty()) {
            return;
        }
        const auto r = trade::SaveDocument(ctx_, kind, tradeHeader(kind), lines);
        counted(r.ok, false, "");
        if (!r.ok) {
            leftNothing(tradeTables(kind));
        } else if (twice) {
            tag_ += QLatin1Char('b');
            const auto again = trade::SaveDocument(ctx_, kind, tradeHeader(kind), lines);
            counted(again.ok, true, "a trade document from lots changed since their page was read");
            // (A workstation that gave up on a busy file may not have got
            // as far as reading the lots again.)
            if (!again.ok && !again.staleLots && !impatient_) {
                fault(QStringLiteral("a save on changed lots did not ask for the page again: %1")
                          .arg(failureTexts(again).join(QLatin1Char('|'))));
            }
            leftNothing(tradeTables(kind));
        }
    }

    // A number already on file as the counter: the counter of `collides`
    // is set back inside this workstation's own transaction, `save` joins
    // it and must fail on the duplicate with that document's text (or on a
    // lot another workstation took since the page was read), and the
    // rollback puts the counter back. `save` gets the number set back and
    // returns whether it saved and the texts it would show.
    void numberTaken(const DocumentNumberingKind& collides, const QStringList& tables,
                     const std::function<std::pair<bool, QStringList>(qint64)>& save) {
        {
            db::TransactionGuard t(c);
            const QVariant used =
                c.scalar(QStringLiteral("SELECT max(DocNo) FROM %1")
                             .arg(db::quoteIdentifier(QLatin1String(collides.table))));
            if (used.isNull()) {
                return;
            }
            c.exec(QStringLiteral("UPDATE Company SET %1 = ?")
                       .arg(db::quoteIdentifier(QLatin1String(collides.counterColumn))),
                   {used});
            const auto [ok, texts] = save(used.toLongLong());
            if (ok) {
                fault(QStringLiteral("saved though %1 no %2 was on file: %3")
                          .arg(QLatin1String(collides.noun))
                          .arg(used.toLongLong())
                          .arg(tables.join(QLatin1Char(','))));
            }
            ok ? ++tally.saved : ++tally.refused;
            const bool stale =
                !texts.filter(QStringLiteral("Please try to offset again")).isEmpty();
            if (!ok && !stale && !texts.contains(DuplicateNumberText(collides))) {
                fault(QStringLiteral("a %1 number already used was refused with: %2")
                          .arg(QLatin1String(collides.noun), texts.join(QLatin1Char('|'))));
            }
        }
        leftNothing(tables);
    }

    qint64 readCounter(const char* column) {
        return c
            .scalar(QStringLiteral("SELECT %1 FROM Company")
                        .arg(db::quoteIdentifier(QLatin1String(column))))
            .toLongLong();
    }

    template <typename Result>
    static std::pair<bool, QStringList> outcome(Result r) {
        const bool ok = r.ok;
        return {ok, ok ? QStringList() : failureTexts(std::move(r))};
    }

    void numberTaken() {
        switch (pick(5)) {
            case 0:
            case 1: {
                // A trade document's own number, or its generated Issue's or
                // Receive's.
                const int generated = pick(3);
                const K kind = generated == 1   ? K::Invoice
                               : generated == 2 ? K::PurchaseOrder
                                                : K(pick(8));
                const TradeDocumentKindInfo& k = TradeKind(kind);
                const DocumentNumberingKind own{k.counterColumn, k.headerTable, k.kindNoun};
                const std::vector<TradeDocumentLine> lines =
                    ctx_.preferences.issues(kind) ? tradePicked() : typedTradeLines(false);
                if (lines.empty()) {
                    return;
                }
                trade::TradeDocumentHeader h = tradeHeader(kind);
                numberTaken(generated == 1   ? kIssueNumbering
                            : generated == 2 ? kReceiveNumbering
                                             : own,
                            tradeTables(kind), [&](qint64 used) {
                                // The document's own number stays free: shown as its counter
                                // stands now, or a save by another workstation since would
                                // have both numbers recovered.
                                h.DocNo = generated == 0 ? used : readCounter(k.counterColumn);
                                return outcome(trade::SaveDocument(ctx_, kind, h, lines));
                            });
                break;
            }
            case 2: {
                stock::StockDocumentHeader h;
                h.Type = QStringLiteral("V");
                h.ID = QStringLiteral("ACME");
                h.TranDate = QDate(2024, 1, 1).addDays(pick(200));
                h.Status = tag_;
                const auto lines = typedLines(false);
                numberTaken(kReceiveNumbering, {QStringLiteral("Receive")}, [&](qint64 used) {
                    h.DocNo = used;
                    return outcome(stock::SaveStockDocument(sctx_, S::Receive, h, lines));
                });
                break;
            }
            case 3: {
                const std::vector<stock::StockDocumentLine> lines =
                    picked([](db::DataSet& page) { return stock::ConfirmPicks(page); });
                if (lines.empty()) {
                    return;
                }
                stock::StockDocumentHeader h;
                h.Type = QStringLiteral("C");
                h.ID = QStringLiteral("JOE");
                h.TranDate = QDate(2024, 1, 1).addDays(pick(200));
                h.Status = tag_;
                numberTaken(kIssueNumbering, {QStringLiteral("Issue")}, [&](qint64 used) {
                    h.DocNo = used;
                    return outcome(stock::SaveStockDocument(sctx_, S::Issue, h, lines));
                });
                break;
            }
            default: {
                // An assembly reads both its counters inside its transaction.
                std::optional<
                    std::pair<stock::AssemblyHeader, std::vector<stock::StockDocumentLine>>>
                    a = assembly();
                if (!a) {
                    return;
                }
                numberTaken(pick(2) ? kIssueNumbering : kReceiveNumbering, {QStringLiteral("BOM")},
                            [&](qint64) {
                                return outcome(stock::SaveAssembly(sctx_, a->first, a->second));
                            });
            }
        }
    }

    // ---- voids and erases, of any workstation's documents

    struct Target {
        bool stockKind;
        S stockDoc;
        K tradeDoc;
    };

    Target anyKind() {
        const int k = pick(15);
        const S stockKinds[] = {S::Receive,    S::OpeningBalance, S::Issue,   S::Transfer,
                                S::Adjustment, S::WriteOff,       S::Assembly};
        if (k < 7) {
            return {true, stockKinds[k], K::Quotation};
        }
        return {false, S::Receive, K(k - 7)};
    }

    // A document of the kind whose Voided is `voided`: the latest, which
    // other workstations are likely to reach for at the same time, or one
    // at random; empty when none.
    QVariant anyDocument(const Target& t, bool voided) {
        const char* table = t.stockKind ? stock::StockKind(t.stockDoc).headerTable
                                        : TradeKind(t.tradeDoc).headerTable;
        const QString key = db::quoteIdentifier(
            QLatin1String(t.stockKind ? stock::StockKind(t.stockDoc).keyColumn : "DocNo"));
        return c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Voided = ? ORDER BY %3 LIMIT 1")
                            .arg(key, db::quoteIdentifier(QLatin1String(table)),
                                 chance(50) ? QStringLiteral("random()") : key + " DESC"),
                        {voided ? 1 : 0});
    }

    // Voids a live document of any kind, or erases a voided one.
    void voidOrErase(bool erase) {
        const Target t = anyKind();
        const QVariant doc = anyDocument(t, erase);
        if (doc.isNull()) {
            return;
        }
        bool ok;
        if (!t.stockKind) {
            ok = (erase ? trade::EraseDocument : trade::VoidDocument)(ctx_, t.tradeDoc,
                                                                      doc.toLongLong())
                     .ok;
        } else if (t.stockDoc == S::Assembly) {
            ok = (erase ? stock::EraseAssembly : stock::VoidAssembly)(sctx_, doc.toString()).ok;
        } else {
            ok = (erase ? stock::EraseStockDocument : stock::VoidStockDocument)(sctx_, t.stockDoc,
                                                                                doc.toLongLong())
                     .ok;
        }
        ok ? ++(erase ? tally.erased : tally.voided) : ++tally.refused;
    }

    QString name_;
    std::mt19937 rng_;
    bool impatient_;
    QString tag_;
    trade::TradeDocumentContext ctx_;
    stock::StockDocumentContext sctx_;
};

}  // namespace stresstest
