// The posting notice tells the lists on screen that running totals moved:
// exactly once for each save, void or erase that commits, once it has
// committed (what it tells of is then on file for every reader), and
// never for one rolled back, also when the next one follows at once.

#include "data/posting_notice.h"
#include "tests/trade/engine/trade_engine_test_support.h"

#include <QObject>

#include <functional>

namespace {

using stock::StockDocumentKind;
using tradetest::typed;

class PostingNoticeTest : public tradetest::TradeTest {
  protected:
    void SetUp() override {
        TradeTest::SetUp();
        ctx.notice = &notice;
        tctx.notice = &notice;
        reader.open(dir.file(QStringLiteral("c.zqv")), db::Connection::OpenMode::ReadOnly);
        QObject::connect(&notice, &TPostingNotice::Posted, [this] {
            heard.push_back({c.inTransaction(), onFile()});
        });
    }

    // What another reader of the file finds: documents and voided ones.
    QString onFile() {
        QStringList counts;
        for (const char* table : {"Receive", "Invoice"}) {
            counts << reader
                          .scalar(QStringLiteral("SELECT count(*) || '/' || total(Voided) FROM %1")
                                      .arg(QLatin1String(table)))
                          .toString();
        }
        return counts.join(u' ');
    }

    bool saveReceipt() {
        stock::StockDocumentHeader h = stocktest::header();
        h.DocNo = NewDocumentCounter(c, kReceiveNumbering);
        return stock::SaveStockDocument(ctx, StockDocumentKind::Receive, h,
                                        {stocktest::line("NUT", "MAIN", 2, "1.5")})
            .ok;
    }

    bool saveInvoice() {
        return saveTrade(K::Invoice, tradeHeader(K::Invoice), {typed("NUT", "MAIN", 1, "3")}).ok;
    }

    // A receipt and an invoice in one transaction of the caller's, which
    // then commits it or rolls it back.
    bool saveBothIn(bool commit) {
        c.beginImmediate();
        const bool saved = saveReceipt() && saveInvoice();
        if (commit) {
            c.commit();
        } else {
            c.rollback();
        }
        return saved;
    }

    using K = TradeDocumentKind;

    struct Heard {
        bool inTransaction;
        QString onFile;
    };
    TPostingNotice notice;
    db::Connection reader;
    std::vector<Heard> heard;
};

TEST_F(PostingNoticeTest, ComesOnceForEachCommittedSaveVoidOrEraseAndNeverForOneRolledBack) {
    const struct {
        const char* what;
        std::function<bool()> run;  // whether it went through
        int notices;
    } cases[] = {
        {"a receipt saved", [this] { return saveReceipt(); }, 1},
        {"the receipt voided",
         [this] { return stock::VoidStockDocument(ctx, StockDocumentKind::Receive, 1).ok; }, 1},
        {"the receipt erased",
         [this] { return stock::EraseStockDocument(ctx, StockDocumentKind::Receive, 1).ok; }, 1},
        {"an invoice saved", [this] { return saveInvoice(); }, 1},
        {"the invoice voided", [this] { return trade::VoidDocument(tctx, K::Invoice, 1).ok; }, 1},
        {"the invoice erased", [this] { return trade::EraseDocument(tctx, K::Invoice, 1).ok; }, 1},
        {"a save refused",
         [this] {
             return !stock::SaveStockDocument(ctx, StockDocumentKind::Receive, stocktest::header(),
                                              {})
                         .ok;
         },
         0},
        // Saves inside a transaction of the caller's: told at its end.
        {"a receipt and an invoice rolled back", [this] { return saveBothIn(false); }, 0},
        {"a receipt saved after the rollback", [this] { return saveReceipt(); }, 1},
        {"a receipt and an invoice committed together", [this] { return saveBothIn(true); }, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        heard.clear();
        ASSERT_TRUE(k.run());
        ASSERT_EQ(int(heard.size()), k.notices);
        for (const Heard& h : heard) {
            EXPECT_FALSE(h.inTransaction);
            EXPECT_EQ(h.onFile, onFile());
        }
    }
}

}  // namespace
