// Money that another program wrote beyond the range of money, an infinity
// included, or as a text that is no number ('NaN', 'abc', '1,91.2058') or
// a blob: the file opens and tells where it lies, and every calculation
// that would use it (a void's reversal, an issue from its lot, a price, a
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

class MoneyOnFile : public tradetest::TradeTest {
  protected:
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
};

// One case a path that reads the amount: what stands on file first, the
// amount spoiled (each of the values given, bound as `?`), then what the
// user does. `:key` in the SQL and the place is the key the case's first
// step gives (a lot's AutoKey, a DocNo, a price-schedule row's AutoKey).
TEST_F(MoneyOnFile, AnAmountThatIsNoAmountIsToldByItsPlaceWhereverItIsUsed) {
    using Act = std::function<QStringList()>;
    struct Step {
        qint64 key;
        Act act;
    };
    using Before = std::function<Step()>;
    // What stands: a receipt of NUT at MAIN (its DocNo), or its lot.
    const auto receipt = [this] { return stockIn({stocktest::line("NUT", "MAIN", 3, "63.7353")}); };
    const auto lot = [this, receipt] {
        receipt();
        return lotKey("NUT", "MAIN");
    };
    const Before receiptVoid = [this, receipt] {
        const qint64 doc = receipt();
        return Step{doc, [=, this] {
                        return told([&] { return voidOf(StockDocumentKind::Receive, doc); });
                    }};
    };
    const Before issueFromLot = [this, lot] {
        const qint64 key = lot();
        return Step{key, [=, this] {
                        return told([&] {
                            return save(StockDocumentKind::Issue, pick({{key, 1, "BOX"}}));
                        });
                    }};
    };
    const Before invoiceFromLot = [this, lot] {
        const qint64 key = lot();
        return Step{key, [=, this] {
                        return told([&] {
                            return saveTrade(TradeDocumentKind::Invoice,
                                             tradeHeader(TradeDocumentKind::Invoice),
                                             tradePick({{key, 1, "BOX"}}));
                        });
                    }};
    };
    // An invoice from the lot at the customer's first price level.
    const Before invoiceAtScheduledPrice = [this, lot] {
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
    const Before invoiceVoid = [this] {
        auto r = saveTrade(TradeDocumentKind::Invoice, tradeHeader(TradeDocumentKind::Invoice),
                           {tradetest::typed("NUT", "MAIN", 2, "5.00")});
        EXPECT_TRUE(r.ok);
        const qint64 doc = r.DocNo;
        return Step{doc, [=, this] {
                        return told([&] {
                            return trade::VoidDocument(tctx, TradeDocumentKind::Invoice, doc);
                        });
                    }};
    };
    // As the report runs it: the run valued, then stored.
    const auto valuation = [this, lot](costing::TCostMethod method) {
        return Before([=, this] {
            return Step{
                lot(), [=, this]() -> QStringList {
                    try {
                        costing::StoreValuation(c, costing::ValueItems(c, {method, {}, {}}));
                        return {};
                    } catch (const std::exception& e) {
                        return {QString::fromUtf8(e.what())};
                    }
                }};
        });
    };
    const Before opening = [this] { return Step{0, [this] { return opened(c.path()); }}; };
    const char* const lotCost = "UPDATE StockIn SET New_Cost = ? WHERE AutoKey = :key";
    const char* const lotCostPlace = "StockIn (AutoKey :key): New_Cost";
    const QVariant inf = std::numeric_limits<double>::infinity();
    const QVariant minusInf = -std::numeric_limits<double>::infinity();
    const auto text = [](const char* t) { return QVariant(QString::fromLatin1(t)); };
    const QVariant nan = text("NaN");
    // Every kind of value that is no amount, where the report met them.
    const std::vector<QVariant> noNumbers{
        nan,          text("inf"),       text("-Infinity"),     text("abc"),
        text("0x10"), text("1,91.2058"), QByteArray("191.2058")};
    const struct {
        const char* what;
        Before before;
        const char* spoil;
        std::vector<QVariant> stored;
        const char* place;
        bool opening = false;  // told once the file is open, not refused
    } cases[] = {
        {"the opening of a file holding such an amount",
         opening,
         "UPDATE Contact SET CreditLimit = ? WHERE ID = 'JOE' AND :key = 0",
         {minusInf, nan},
         "Contact (Type C, ID JOE): CreditLimit",
         true},
        {"the void of a receipt whose line's amount is no amount", receiptVoid,
         "UPDATE ReceiveDetail SET ExtCost = ? WHERE DocNo = :key",
         [&] {
             std::vector<QVariant> all{inf, minusInf};
             all.insert(all.end(), noNumbers.begin(), noNumbers.end());
             return all;
         }(),
         "ReceiveDetail (DocNo :key, Num 1): ExtCost"},
        {"an issue from a lot at such a cost", issueFromLot, lotCost, {inf, nan}, lotCostPlace},
        {"an invoice from a lot at such a cost", invoiceFromLot, lotCost, {inf, nan}, lotCostPlace},
        {"an invoice from a lot at such a price of the item",
         invoiceFromLot,
         "UPDATE Item SET UPrice = ? WHERE ItemID = 'NUT' AND :key > 0",
         {inf, nan},
         "Item (ItemID NUT): UPrice"},
        {"an invoice at such a price of the customer's price schedule",
         invoiceAtScheduledPrice,
         "UPDATE PriceSchedule SET Price1 = ? WHERE AutoKey = :key",
         {inf, nan},
         "PriceSchedule (AutoKey :key): Price1"},
        {"the void of an invoice whose line's amount is no amount",
         invoiceVoid,
         "UPDATE InvoiceDetail SET ExtPrice = ? WHERE DocNo = :key",
         {inf, nan},
         "InvoiceDetail (DocNo :key, Num 1): ExtPrice"},
        {"the valuation by FIFO with a lot at such a cost",
         valuation(costing::TCostMethod::FIFO),
         lotCost,
         {inf, nan, text("1,91.2058")},
         lotCostPlace},
        {"the valuation by LIFO with a lot at such a cost",
         valuation(costing::TCostMethod::LIFO),
         lotCost,
         {inf, nan},
         lotCostPlace},
        {"the valuation by weighted average with a lot at such an original cost",
         valuation(costing::TCostMethod::WeightedAverage),
         "UPDATE StockIn SET Original_Cost = ? WHERE AutoKey = :key",
         {minusInf, nan},
         "StockIn (AutoKey :key): Original_Cost"},
    };
    int n = 0;
    for (const auto& k : cases) {
        for (const QVariant& stored : k.stored) {
            SCOPED_TRACE(std::string(k.what) + ", stored " + stored.typeName() + " " +
                         stored.toString().toStdString());
            const QString file = dir.file(QStringLiteral("bad%1.zqv").arg(++n));
            c.close();
            testsupport::makeCompanyFile(file, c);
            stocktest::buildCompany(c);
            const Step step = k.before();
            const QString key = QString::number(step.key);
            ASSERT_EQ(
                c.exec(QString::fromLatin1(k.spoil).replace(QLatin1String(":key"), key), {stored}),
                1);
            c.close();
            const auto bytes = [&] {
                QFile f(file);
                EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                return f.readAll();
            };
            const QByteArray before = bytes();
            c.open(file);
            const QString place = QString::fromLatin1(k.place).replace(QLatin1String(":key"), key);
            EXPECT_EQ(step.act(), QStringList{k.opening ? AmountsBeyondRangeOnFileText({place}, 0)
                                                        : OnFileText(place)});
            c.close();
            EXPECT_EQ(bytes(), before);
            c.open(file);
        }
    }
}

}  // namespace
