// Money that another program wrote beyond the range of money, an infinity
// included, or as a text that is no number ('NaN', 'abc', '1,91.2058') or
// a blob, and quantities, factors and balances that it wrote as such a
// text, a blob or an infinity: the file opens and tells where money lies,
// and every calculation that would use such a value (a void's reversal,
// a posting's running totals, an issue from its lot, a price, a
// valuation) is refused in words that name the table, row and field, with
// the file left as it was.

#include "analysis/engine/valuation.h"
#include "data/app_paths.h"
#include "data/money_range.h"
#include "data/tdm.h"
#include "tests/trade/engine/trade_engine_test_support.h"

#include <QDir>

#include <functional>
#include <limits>
#include <vector>

using stock::StockDocumentKind;

namespace {

QString OnFileText(const QString& place) {
    return QStringLiteral(
               "The amount in %1 is beyond the largest amount there can be, "
               "922,337,203,685,477.5807 either way, and cannot be used. Please correct it.")
        .arg(place);
}

QString NoAmountText(const QString& place) {
    return QStringLiteral("The amount in %1 is not a number and cannot be used. Please correct it.")
        .arg(place);
}

QString NoNumberText(const QString& place) {
    return QStringLiteral("The value in %1 is not a number and cannot be used. Please correct it.")
        .arg(place);
}

class MoneyOnFile : public tradetest::TradeTest {
  protected:
    using Act = std::function<QStringList()>;
    // What stands on file before the value is spoiled: `key` the document
    // or row the case is about, `lot` the lot made, and what the user then
    // does.
    struct Step {
        qint64 key;
        Act act;
        qint64 lot = 0;
    };
    using Before = std::function<Step()>;
    // One case: what stands, the value spoiled (each of `stored` bound as
    // `?`) and what the user is told, with `:key` and `:lot` standing for
    // the step's keys in the SQL and the texts.
    struct Case {
        const char* what;
        Before before;
        QString spoil;
        std::vector<QVariant> stored;
        std::function<QStringList(const QVariant& stored)> told;
        bool opening = false;  // money on file told once the file is open
    };

    // What the user is told: the boxes of a result, or the text of what
    // the routine raised (as the form shows it).
    template <typename Run>
    QStringList told(Run run) {
        try {
            auto r = run();
            return stocktest::boxesOf(r);
        } catch (const std::exception& e) {
            return {QString::fromUtf8(e.what())};
        }
    }

    // Opens the file as the program does and takes what the opening tells
    // of amounts beyond the range.
    QStringList opened(const QString& file) {
        TPaths paths(
            QDir(testsupport::systemFolder()).absoluteFilePath(QStringLiteral("../tallivex")),
            dir.file(QStringLiteral("user")));
        EXPECT_TRUE(QDir().mkpath(paths.UserDataFolder));
        paths.EnsureSystemDatabase();
        MemoryPreferenceStore store;
        Tdm data(paths, store);
        paths.SetDataFile(file);
        data.ConnectCompanyFile();
        EXPECT_TRUE(data.OpenCompany(false));
        const QString text = data.TakeMoneyBeyondRangeText();
        // Shown as the end of the range it lies beyond.
        EXPECT_TRUE(data.tblContact.locate(QStringLiteral("Type;ID"),
                                           {QStringLiteral("C"), QStringLiteral("JOE")}));
        const db::Currency limit = data.tblContact.asCurrency(QStringLiteral("CreditLimit"));
        EXPECT_TRUE(limit.isBeyondRange());
        EXPECT_EQ(limit < db::Currency() ? -limit.shownRaw() : limit.shownRaw(),
                  db::Currency::max().shownRaw());
        data.DisconnectCompanyFile();
        return {text};
    }

    // ----- what stands, and what the user does

    // A receipt of NUT at MAIN (its DocNo), or its lot.
    qint64 receipt() { return stockIn({stocktest::line("NUT", "MAIN", 3, "63.7353")}); }
    qint64 lot() {
        receipt();
        return lotKey("NUT", "MAIN");
    }
    Step receiptVoid() {
        const qint64 doc = receipt();
        return {doc,
                [=, this] { return told([&] { return voidOf(StockDocumentKind::Receive, doc); }); },
                lotKey("NUT", "MAIN")};
    }
    // A document of `kind` taking one box from the lot.
    Step fromLot(StockDocumentKind kind) {
        const qint64 key = lot();
        return {key,
                [=, this] { return told([&] {
                                return save(kind, pick({{key, 1, "BOX"}}));
                            }); },
                key};
    }
    Step issueVoid() {
        const qint64 key = lot();
        const qint64 doc = saved(StockDocumentKind::Issue, pick({{key, 1, "BOX"}}));
        return {doc,
                [=, this] { return told([&] { return voidOf(StockDocumentKind::Issue, doc); }); },
                key};
    }
    Step invoiceFromLot() {
        const qint64 key = lot();
        return {key,
                [=, this] {
                    return told([&] {
                        return saveTrade(TradeDocumentKind::Invoice,
                                         tradeHeader(TradeDocumentKind::Invoice),
                                         tradePick({{key, 1, "BOX"}}));
                    });
                },
                key};
    }
    // An invoice of two typed boxes, not taken from lots.
    Step invoiceTyped() {
        return {0, [this] {
                    return told([&] {
                        return saveTrade(TradeDocumentKind::Invoice,
                                         tradeHeader(TradeDocumentKind::Invoice),
                                         {tradetest::typed("NUT", "MAIN", 2, "5.00")});
                    });
                }};
    }
    Step invoiceVoid() {
        auto r = saveTrade(TradeDocumentKind::Invoice, tradeHeader(TradeDocumentKind::Invoice),
                           {tradetest::typed("NUT", "MAIN", 2, "5.00")});
        EXPECT_TRUE(r.ok);
        const qint64 doc = r.DocNo;
        return {doc, [=, this] {
                    return told(
                        [&] { return trade::VoidDocument(tctx, TradeDocumentKind::Invoice, doc); });
                }};
    }
    // As the report runs it: the run valued, then stored.
    Before valuation(costing::TCostMethod method) {
        return [=, this] {
            const qint64 key = lot();
            return Step{
                key,
                [=, this]() -> QStringList {
                    try {
                        costing::StoreValuation(c, costing::ValueItems(c, {method, {}, {}}));
                        return {};
                    } catch (const std::exception& e) {
                        return {QString::fromUtf8(e.what())};
                    }
                },
                key};
        };
    }

    // Each case on a fresh file, for each value stored: told as the case
    // says, and the file's bytes as they were.
    void run(const std::vector<Case>& cases) {
        int n = 0;
        for (const Case& k : cases) {
            for (const QVariant& stored : k.stored) {
                SCOPED_TRACE(std::string(k.what) + ", stored " + stored.typeName() + " " +
                             stored.toString().toStdString());
                const QString file = dir.file(QStringLiteral("bad%1.zqv").arg(++n));
                c.close();
                testsupport::makeCompanyFile(file, c);
                stocktest::buildCompany(c);
                const Step step = k.before();
                const auto keyed = [&](QString text) {
                    return text.replace(QLatin1String(":key"), QString::number(step.key))
                        .replace(QLatin1String(":lot"), QString::number(step.lot));
                };
                // As another program writes it, whatever the file's checks say.
                c.exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
                ASSERT_EQ(c.exec(keyed(k.spoil), {stored}), 1);
                c.close();
                const auto bytes = [&] {
                    QFile f(file);
                    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                    return f.readAll();
                };
                const QByteArray before = bytes();
                c.open(file);
                QStringList expected = k.told(stored);
                for (QString& text : expected) {
                    text = keyed(text);
                }
                EXPECT_EQ(step.act(), expected);
                c.close();
                EXPECT_EQ(bytes(), before);
                c.open(file);
            }
        }
    }

    static QVariant text(const char* t) { return QVariant(QString::fromLatin1(t)); }
    const QVariant inf = std::numeric_limits<double>::infinity();
    const QVariant minusInf = -std::numeric_limits<double>::infinity();
};

// Told in these texts, whatever was stored.
std::function<QStringList(const QVariant&)> always(const QStringList& texts) {
    return [texts](const QVariant&) { return texts; };
}

// An amount that is no number is said to be none; one beyond the range
// (an infinity) is said to be beyond it.
std::function<QStringList(const QVariant&)> amountAt(const char* place) {
    return [place](const QVariant& stored) {
        const QString at = QString::fromLatin1(place);
        const bool noNumber =
            stored.typeId() == QMetaType::QString || stored.typeId() == QMetaType::QByteArray;
        return QStringList{noNumber ? NoAmountText(at) : OnFileText(at)};
    };
}

TEST_F(MoneyOnFile, AnAmountThatIsNoAmountIsToldByItsPlaceWhereverItIsUsed) {
    const char* const lotCost = "UPDATE StockIn SET New_Cost = ? WHERE AutoKey = :key";
    const char* const lotCostPlace = "StockIn (AutoKey :key): New_Cost";
    const QVariant nan = text("NaN");
    // Every kind of value that is no amount, where the report met them.
    const std::vector<QVariant> noNumbers{
        nan,          text("inf"),       text("-Infinity"),     text("abc"),
        text("0x10"), text("1,91.2058"), QByteArray("191.2058")};
    const Before fromLot = [this] { return this->fromLot(StockDocumentKind::Issue); };
    const Before invoiceFromLot = [this] { return this->invoiceFromLot(); };
    // An invoice from the lot at the customer's first price level.
    const Before invoiceAtScheduledPrice = [this] {
        const qint64 key = lot();
        const qint64 row =
            c.scalar(QStringLiteral("SELECT AutoKey FROM PriceSchedule WHERE Type = 'C' AND ID = "
                                    "'JOE' AND LocID = 'MAIN' AND ItemID = 'NUT'"))
                .toLongLong();
        return Step{row, [=, this] {
                        return told([&] {
                            const auto kind = TradeDocumentKind::Invoice;
                            return saveTrade(kind, tradeHeader(kind),
                                             tradePick({{key, 1, "BOX"}},
                                                       trade::TradePricing::For(
                                                           TradeKind(kind), 1, QStringLiteral("C"),
                                                           QStringLiteral("JOE"))));
                        });
                    }};
    };
    const Before opening = [this] { return Step{0, [this] { return opened(c.path()); }}; };
    run({
        {"the opening of a file holding such an amount",
         opening,
         "UPDATE Contact SET CreditLimit = ? WHERE ID = 'JOE' AND :key = 0",
         {minusInf, nan},
         always({AmountsBeyondRangeOnFileText({"Contact (Type C, ID JOE): CreditLimit"}, 0)}),
         true},
        {"the void of a receipt whose line's amount is no amount", [this] { return receiptVoid(); },
         "UPDATE ReceiveDetail SET ExtCost = ? WHERE DocNo = :key",
         [&] {
             std::vector<QVariant> all{inf, minusInf};
             all.insert(all.end(), noNumbers.begin(), noNumbers.end());
             return all;
         }(),
         amountAt("ReceiveDetail (DocNo :key, Num 1): ExtCost")},
        {"an issue from a lot at such a cost",
         fromLot,
         lotCost,
         {inf, nan},
         amountAt(lotCostPlace)},
        {"an invoice from a lot at such a cost",
         invoiceFromLot,
         lotCost,
         {inf, nan},
         amountAt(lotCostPlace)},
        {"an invoice from a lot at such a price of the item",
         invoiceFromLot,
         "UPDATE Item SET UPrice = ? WHERE ItemID = 'NUT' AND :key > 0",
         {inf, nan},
         amountAt("Item (ItemID NUT): UPrice")},
        {"an invoice at such a price of the customer's price schedule",
         invoiceAtScheduledPrice,
         "UPDATE PriceSchedule SET Price1 = ? WHERE AutoKey = :key",
         {inf, nan},
         amountAt("PriceSchedule (AutoKey :key): Price1")},
        {"the void of an invoice whose line's amount is no amount",
         [this] { return invoiceVoid(); },
         "UPDATE InvoiceDetail SET ExtPrice = ? WHERE DocNo = :key",
         {inf, nan},
         amountAt("InvoiceDetail (DocNo :key, Num 1): ExtPrice")},
        {"the valuation by FIFO with a lot at such a cost",
         valuation(costing::TCostMethod::FIFO),
         lotCost,
         {inf, nan, text("1,91.2058")},
         amountAt(lotCostPlace)},
        {"the valuation by LIFO with a lot at such a cost",
         valuation(costing::TCostMethod::LIFO),
         lotCost,
         {inf, nan},
         amountAt(lotCostPlace)},
        {"the valuation by weighted average with a lot at such an original cost",
         valuation(costing::TCostMethod::WeightedAverage),
         "UPDATE StockIn SET Original_Cost = ? WHERE AutoKey = :key",
         {minusInf, nan},
         amountAt("StockIn (AutoKey :key): Original_Cost")},
        // A running total the trade engine adds to, as a posting adds its
        // own: a text that is no number is refused as none, not taken for
        // 0 or said to be beyond the range.
        {"an invoice posted over an inventory period value that is no amount",
         [this] { return invoiceTyped(); },
         "UPDATE Inventory SET PtdInvV = ? WHERE ItemID = 'NUT' AND LocID = 'MAIN'",
         {nan, text("abc"), QByteArray("1")},
         always({"There is an error updating invoice for Item ID : NUT",
                 RunningTotalNotANumberText("Inventory.PtdInvV of item NUT at location MAIN")})},
    });
}

// Quantities, factors and balances another program stored as a text that
// is no number, a blob or an infinity: every void, posting, pick and
// valuation that reads one refuses it by its place, instead of taking it
// for 0 (a void blaming transfers that are not there, an issue finding no
// lot to take from, a running total overwritten) or writing an infinity.
TEST_F(MoneyOnFile, AQuantityOrFactorThatIsNoNumberIsToldByItsPlaceWhereverItIsUsed) {
    const std::vector<QVariant> noNumbers{text("abc"), text("NaN"), text(""), QByteArray("2"), inf};
    const Before receiptVoid = [this] { return this->receiptVoid(); };
    const Before issue = [this] { return this->fromLot(StockDocumentKind::Issue); };
    const Before transfer = [this] { return this->fromLot(StockDocumentKind::Transfer); };
    const Before issueVoid = [this] { return this->issueVoid(); };
    const Before invoiceTyped = [this] { return this->invoiceTyped(); };
    const Before invoiceVoid = [this] { return this->invoiceVoid(); };
    const auto valueAt = [](const char* place) {
        return always({NoNumberText(QString::fromLatin1(place))});
    };
    const auto runningTotal = [](const char* total) {
        return always({RunningTotalNotANumberText(QString::fromLatin1(total))});
    };
    // The posting routine's box, then the total it met.
    const auto posting = [](const char* routine, const char* total) {
        return always({QString::fromLatin1(routine) + QStringLiteral(" for Item ID : NUT"),
                       RunningTotalNotANumberText(QString::fromLatin1(total))});
    };
    const auto spoilInventory = [](const char* column) {
        return QStringLiteral(
                   "UPDATE Inventory SET %1 = ? WHERE ItemID = 'NUT' AND LocID = 'MAIN' AND :key "
                   "> 0")
            .arg(QLatin1String(column));
    };
    run({
        {"the void of a receipt whose line's factor is no number", receiptVoid,
         "UPDATE ReceiveDetail SET Factor = ? WHERE DocNo = :key", noNumbers,
         valueAt("ReceiveDetail (DocNo :key, Num 1): Factor")},
        {"the void of a receipt whose line's factor is 0",
         receiptVoid,
         "UPDATE ReceiveDetail SET Factor = ? WHERE DocNo = :key",
         {0.0},
         always({"The unit factor in ReceiveDetail (DocNo :key, Num 1): Factor is 0: no quantity "
                 "can be counted in base units by it. Please correct it."})},
        {"the void of a receipt whose line's quantity is no number", receiptVoid,
         "UPDATE ReceiveDetail SET Qty = ? WHERE DocNo = :key", noNumbers,
         valueAt("ReceiveDetail (DocNo :key, Num 1): Qty")},
        {"the void of a receipt whose lot's balance is no number", receiptVoid,
         "UPDATE StockIn SET Balance = ? WHERE AutoKey = :lot", noNumbers,
         valueAt("StockIn (AutoKey :lot): Balance")},
        {"the void of a receipt over an on-hand total that is no number", receiptVoid,
         spoilInventory("OnHand"), noNumbers,
         runningTotal("Inventory.OnHand of item NUT at location MAIN")},
        {"the void of a receipt over a period quantity that is no number",
         receiptVoid,
         spoilInventory("PtdRecQ"),
         {text("NaN"), minusInf},
         runningTotal("Inventory.PtdRecQ of item NUT at location MAIN")},
        {"the void of a receipt over an item's balance that is no number",
         receiptVoid,
         "UPDATE Item SET BalQty = ? WHERE ItemID = 'NUT' AND :key > 0",
         {text("abc"), inf},
         runningTotal("Item.BalQty of item NUT")},
        {"an issue from a lot whose balance is no number", issue,
         "UPDATE StockIn SET Balance = ? WHERE AutoKey = :lot", noNumbers,
         valueAt("StockIn (AutoKey :lot): Balance")},
        {"an issue from a lot whose factor is no number",
         issue,
         "UPDATE StockIn SET Factor = ? WHERE AutoKey = :lot",
         {text("abc"), QByteArray("1")},
         valueAt("StockIn (AutoKey :lot): Factor")},
        {"an issue over an on-hand total that is no number",
         issue,
         spoilInventory("OnHand"),
         {text("abc"), inf},
         posting("There is an error updating issue",
                 "Inventory.OnHand of item NUT at location MAIN")},
        {"a transfer from a lot whose quantity is no number",
         transfer,
         "UPDATE StockIn SET Qty = ? WHERE AutoKey = :lot",
         {text("abc"), inf},
         valueAt("StockIn (AutoKey :lot): Qty")},
        {"the void of an issue over an item's balance that is no number",
         issueVoid,
         "UPDATE Item SET BalQty = ? WHERE ItemID = 'NUT' AND :key > 0",
         {text("NaN")},
         runningTotal("Item.BalQty of item NUT")},
        {"an invoice over an inventory period quantity that is no number",
         invoiceTyped,
         "UPDATE Inventory SET PtdInvQ = ? WHERE ItemID = 'NUT' AND LocID = 'MAIN'",
         {text("NaN"), inf},
         posting("There is an error updating invoice",
                 "Inventory.PtdInvQ of item NUT at location MAIN")},
        {"the void of an invoice whose line's factor is no number",
         invoiceVoid,
         "UPDATE InvoiceDetail SET Factor = ? WHERE DocNo = :key",
         {text("abc"), inf},
         valueAt("InvoiceDetail (DocNo :key, Num 1): Factor")},
        {"the valuation by FIFO with a lot whose quantity is no number",
         valuation(costing::TCostMethod::FIFO),
         "UPDATE StockIn SET Qty = ? WHERE AutoKey = :lot",
         {text("abc"), inf},
         valueAt("StockIn (AutoKey :lot): Qty")},
        {"the valuation by weighted average with a lot whose factor is no number",
         valuation(costing::TCostMethod::WeightedAverage),
         "UPDATE StockIn SET Factor = ? WHERE AutoKey = :lot",
         {text("NaN")},
         valueAt("StockIn (AutoKey :lot): Factor")},
    });
}

}  // namespace
