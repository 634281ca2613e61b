#include "reports/document_printouts.h"

#include "data/utilities.h"
#include "platform/format/display_format.h"
#include "stock/receive_form.h"
#include "tests/reports/printout_fixture.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

namespace {

using printtest::S;
using reporttest::findText;
using reporttest::textItems;

// An amount as the screens show money.
QString M(const char* amount) {
    return display::formatValue(QVariant::fromValue(testsupport::money(amount)),
                                DisplayFormats().CurrencyDisplayFormat);
}

// Two invoices: the first with a 10 % discount the user chose as a
// percentage, taxes of 5 % and 2 %, a delivery address and both memos; the
// second with a discount typed as an amount (its stored percentage
// rounded), no delivery address and a remark that names no memo.
const char* kInvoices = R"(
UPDATE Company SET CompName = 'Valdermok Traders', CompNo = 'REG-77', Phone1 = '555-0100',
  InvPre = 'INV-';
INSERT INTO Contact (Type, ID, Name) VALUES ('C', 'C01', 'Alpha Stores'), ('C', 'C02', 'Beta Trading');
INSERT INTO LookupMemo ("Group", Type, Memo) VALUES
  (7, 'FRAGILE', 'Handle with care'), (8, 'THANKS', 'Thank you for your order');
INSERT INTO Invoice (DocNo, Type, ID, TranDate, GrossTotal, Discount, "Discount$", "Tax1%", "Tax2%",
  ShpCost, NetTotal, ShowDelAdd, DeliveryAddr, BillingAddr, Inst, Remarks) VALUES
  (1, 'C', 'C01', '2002-01-15', 1000, 10, -100, 5, 2, 0, 963, 1, '1 Dock Road', '9 High St',
   'fragile', 'THANKS'),
  (2, 'C', 'C02', '2002-01-16', 1000000, 33.3333, -333333.33, 0, 0, 0, 666666.67, 0, '', '',
   '', 'NO SUCH MEMO');
INSERT INTO InvoiceDetail (DocNo, Num, ItemID, ItemDesc, Qty, UOM, UPrice, ExtPrice, Batch,
  SerialNo, Notes) VALUES
  (1, 1, 'BOLT', 'Bolt', 10, 'PC', 100, 1000, 'B-01', 'S-01', 'First note'),
  (2, 1, 'NUT', 'Nut', 1, 'PC', 1000000, 1000000, '', '', '');
)";

class DocumentPrintOut : public printtest::PrintOutTest {
  protected:
    void SetUp() override {
        PrintOutTest::SetUp();
        dm().InvDatabase.execScript(S(kInvoices));
        for (db::DataSet* table : {&dm().tblCompany, &dm().tblLookupMemo}) {
            table->close();
            table->open();
        }
    }
};

// The lines of the invoice under the Batch and Serial No options: a line
// shown stands at its place below the item, one not shown is not there,
// and the notes follow the last line shown.
TEST_F(DocumentPrintOut, OptionLinesMoveTheNotesUp) {
    const struct {
        bool batch, serial;
        double batchAt, serialAt, notesAt;  // inches below the line's top; 0: not shown
    } cases[] = {{true, true, 0.2083, 0.375, 0.5417},
                 {false, true, 0, 0.2083, 0.375},
                 {true, false, 0.2083, 0, 0.375},
                 {false, false, 0, 0, 0.2083}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.batch << c.serial);
        RegSettings().ReportBatch(TReportKind::Invoice) = c.batch;
        RegSettings().ReportSerialNo(TReportKind::Invoice) = c.serial;
        const auto doc = Criteria(33, S("[Invoice].[DocNo] = 1"));
        ASSERT_TRUE(doc);
        const report::Page& page = doc->pages.front();
        const report::TextItem* item = findText(page, S("BOLT"));
        ASSERT_NE(item, nullptr);
        const double lineTop = item->rect.top() - report::inches(0.01);
        const auto at = [&](const char* text) {
            const report::TextItem* t = findText(page, S(text));
            return t == nullptr ? 0.0 : (t->rect.top() - lineTop) / report::kMmPerInch;
        };
        EXPECT_NEAR(at("Batch :"), c.batchAt, 0.001);
        EXPECT_NEAR(at("B-01"), c.batchAt, 0.001);
        EXPECT_NEAR(at("Serial No :"), c.serialAt, 0.001);
        EXPECT_NEAR(at("S-01"), c.serialAt, 0.001);
        EXPECT_NEAR(at("First note"), c.notesAt, 0.001);
        frm->ShowModule(13);
    }
}

TEST_F(DocumentPrintOut, OptionLinePositionsFollowEachOther) {
    const docprint::TOptionLines both = docprint::OptionLines(true, true);
    EXPECT_DOUBLE_EQ(*both.Batch, 0.2083);
    EXPECT_DOUBLE_EQ(*both.SerialNo, 0.375);
    EXPECT_DOUBLE_EQ(both.Notes, 0.5417);
    EXPECT_FALSE(docprint::OptionLines(false, true).Batch.has_value());
}

// Each invoice on its own pages, with its own totals, ship-to box and
// memos; the discount is the stored amount and the tax is what the net
// was made of.
TEST_F(DocumentPrintOut, EveryDocumentPrintsItsOwnTotalsShipToAndMemos) {
    const auto doc = Criteria(33);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 2);
    const std::vector<QStringList> pages = printtest::PageTexts(*doc);
    // The number after the company's prefix.
    EXPECT_TRUE(pages[0].contains(S("INV-1")));
    EXPECT_TRUE(pages[1].contains(S("INV-2")));
    // 10 % of 1,000.00, and 5 % + 2 % of the 900.00 left.
    EXPECT_TRUE(pages[0].contains(M("-100")));
    EXPECT_TRUE(pages[0].contains(M("63")));
    EXPECT_TRUE(pages[0].contains(M("963")));
    // The typed amount prints as typed, not as the rounded percentage
    // would make it (333,333.00).
    EXPECT_TRUE(pages[1].contains(M("-333333.33")));
    EXPECT_FALSE(pages[1].contains(M("-333333")));
    EXPECT_TRUE(pages[1].contains(M("666666.67")));
    // Ship-to box only where the document asks for it.
    EXPECT_TRUE(pages[0].contains(S("Ship To :")));
    EXPECT_TRUE(pages[0].contains(S("1 Dock Road")));
    EXPECT_FALSE(pages[1].contains(S("Ship To :")));
    // Memos found by name, letter case ignored; a name without a memo
    // prints nothing.
    EXPECT_TRUE(pages[0].contains(S("Handle with care")));
    EXPECT_TRUE(pages[0].contains(S("Thank you for your order")));
    EXPECT_FALSE(pages[1].contains(S("Thank you for your order")));
    EXPECT_FALSE(pages[1].contains(S("NO SUCH MEMO")));
    EXPECT_TRUE(pages[0].contains(S("Alpha Stores")));
    EXPECT_TRUE(pages[1].contains(S("Beta Trading")));
}

TEST_F(DocumentPrintOut, TotalsAreTheStoredAmountAndTheTaxOfTheNet) {
    using db::Currency;
    const docprint::TDocumentTotals t =
        docprint::DocumentTotals(Currency::fromDouble(1000), Currency::fromDouble(-100),
                                 Currency::fromDouble(5), Currency::fromDouble(2));
    EXPECT_EQ(t.Discount, Currency::fromDouble(-100));
    EXPECT_EQ(t.Tax, Currency::fromDouble(63));
}

int ShapesOf(const report::Document& doc, const QColor& colour) {
    int n = 0;
    for (const report::Primitive& p : doc.pages.front().items) {
        const auto* shape = std::get_if<report::ShapeItem>(&p);
        n += shape != nullptr && shape->brush == colour;
    }
    return n;
}

// With the highlight a white shape takes the kind's colour and one the
// template coloured keeps it; without it every shape is white. The
// captions and the contact's name follow: white on colour, black on white.
TEST_F(DocumentPrintOut, HighlightColoursWhiteShapesAndTurnsTheirTextsWhite) {
    const QColor teal(0, 128, 128);
    for (const bool highlight : {true, false}) {
        SCOPED_TRACE(highlight);
        RegSettings().ReportHighLight = highlight;
        auto* criteria = Enter<TfrmInterface>(33);
        ASSERT_NE(criteria, nullptr);
        criteria->mmAdv->setPlainText(S("[Invoice].[DocNo] = 1"));
        criteria->tbReportClick();
        auto* view = frm->Switcher().FormAs<TfrmReportDocument>(59);
        ASSERT_NE(view, nullptr);
        report::Layout& layout = view->Report().layout();
        static_cast<report::ShapeComponent*>(layout.component(S("ppshpBillTo")))->brush = Qt::white;
        static_cast<report::ShapeComponent*>(layout.component(S("ppshpGross")))->brush = Qt::red;
        const auto doc = view->PrintToScreen();
        EXPECT_EQ(ShapesOf(*doc, Qt::red), highlight ? 1 : 0);
        EXPECT_EQ(ShapesOf(*doc, teal), highlight ? 7 : 0);
        const QColor text = highlight ? QColor(Qt::white) : QColor(Qt::black);
        const report::Page& page = doc->pages.front();
        for (const char* caption : {"Bill To :", "Item ID", "Gross Total :", "Alpha Stores", "("}) {
            const report::TextItem* t = findText(page, S(caption));
            if (t == nullptr) {
                continue;  // the currency caption's text depends on the locale
            }
            EXPECT_EQ(t->color, text) << caption;
        }
        frm->ShowModule(13);
    }
}

TEST_F(DocumentPrintOut, LetterheadOffHidesTheWholeCompanyBlock) {
    for (const bool letterhead : {true, false}) {
        RegSettings().LetterHead = letterhead;
        const auto doc = Criteria(33, S("[Invoice].[DocNo] = 1"));
        ASSERT_TRUE(doc);
        const QStringList texts = reporttest::texts(doc->pages.front());
        for (const char* text : {"Valdermok Traders", "REG-77", "555-0100", "Tel :", "Fax :"}) {
            EXPECT_EQ(texts.contains(S(text)), letterhead) << text;
        }
        frm->ShowModule(13);
    }
}

// The lines of each bill of materials and each opening balance count from
// 1 within their document.
TEST_F(DocumentPrintOut, LineNumbersStartAgainInEveryDocument) {
    dm().InvDatabase.execScript(S(R"(
INSERT INTO Location (LocID) VALUES ('MAIN') ON CONFLICT DO NOTHING;
INSERT INTO UOM (UOMID) VALUES ('PC');
INSERT INTO Item (ItemID, ItemDesc, UOM) VALUES ('KIT', 'Kit', 'PC'), ('PART', 'Part', 'PC');
INSERT INTO BOM (BOMID, ItemID, ItemDesc, UOM, LocID, "Date", Status) VALUES
  ('B1', 'KIT', 'Kit', 'PC', 'MAIN', '2002-01-01', 'Posted'),
  ('B2', 'KIT', 'Kit', 'PC', 'MAIN', '2002-01-02', 'Posted');
INSERT INTO BOMDetail (BOMID, ItemID, ItemDesc, LocID, Qty, UOM) VALUES
  ('B1', 'PART', 'Part one', 'MAIN', 1, 'PC'), ('B1', 'PART', 'Part two', 'MAIN', 1, 'PC'),
  ('B2', 'PART', 'Part three', 'MAIN', 1, 'PC'), ('B2', 'PART', 'Part four', 'MAIN', 1, 'PC');
INSERT INTO OpeningBalance (DocNo, Type, ID, TranDate) VALUES
  (1, 'C', 'C01', '2002-01-01'), (2, 'C', 'C02', '2002-01-02');
INSERT INTO OpeningBalanceDetail (DocNo, Num, ItemID, ItemDesc, Qty, UOM) VALUES
  (1, 1, 'PART', 'Part one', 1, 'PC'), (1, 2, 'PART', 'Part two', 1, 'PC'),
  (2, 1, 'PART', 'Part three', 1, 'PC'), (2, 2, 'PART', 'Part four', 1, 'PC');
)"));
    for (const int criteria : {44, 47}) {
        SCOPED_TRACE(criteria);
        const auto doc = Criteria(criteria);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->pageCount(), 2);
        QStringList numbers;
        for (const report::Page& page : doc->pages) {
            for (const char* desc : {"Part one", "Part two", "Part three", "Part four"}) {
                const report::TextItem* d = findText(page, S(desc));
                if (d == nullptr) {
                    continue;
                }
                for (const report::TextItem* t : textItems(page)) {
                    if (std::abs(t->rect.top() - d->rect.top()) < 0.01 && t->rect.left() < 10) {
                        numbers << t->text;
                    }
                }
            }
        }
        EXPECT_EQ(numbers, (QStringList{S("1"), S("2"), S("1"), S("2")}));
        frm->ShowModule(13);
    }
}

}  // namespace

namespace {

// A receipt printed from its document form and the same receipt chosen in
// its criteria read the same, page for page.
TEST_F(DocumentPrintOut, QuickReportPrintsWhatTheCriteriaPrint) {
    if (QStandardPaths::findExecutable(S("pdftotext")).isEmpty()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    holdOnly({S("Receive"), S("Report_Receive")});
    frm->Registry().Register<TfrmReceive>(6);
    dm().InvDatabase.execScript(S(R"(
UPDATE Company SET RecPre = 'GRN/';
INSERT INTO Contact (Type, ID, Name) VALUES ('V', 'V01', 'Gamma Supplies');
INSERT INTO Receive (DocNo, Type, ID, TranDate, RefNo, GrossTotal, "Discount$", NetTotal) VALUES
  (1, 'V', 'V01', '2002-03-01', 'R-1', 50, 0, 50),
  (2, 'V', 'V01', '2002-03-02', 'R-2', 80, -8, 72);
INSERT INTO ReceiveDetail (DocNo, Num, ItemID, ItemDesc, Qty, UOM, UCost, ExtCost) VALUES
  (1, 1, 'BOLT', 'Bolt', 5, 'PC', 10, 50),
  (2, 1, 'NUT', 'Nut', 4, 'PC', 10, 40), (2, 2, 'WASHER', 'Washer', 8, 'PC', 5, 40);
)"));
    dm().tblCompany.close();
    dm().tblCompany.open();
    auto* form = Enter<TfrmReceive>(6);
    ASSERT_NE(form, nullptr);
    form->miLastClick();
    ASSERT_TRUE(frm->Switcher().QuickReport());
    ASSERT_EQ(frm->GetActiveModule(), 68);
    const QString quick = printtest::PdfText(*Shown(), dir.file(S("quick.pdf")));
    const auto chosen = Criteria(42, S("[Receive].[DocNo] = 2"));
    ASSERT_TRUE(chosen);
    const QString criteria = printtest::PdfText(*chosen, dir.file(S("criteria.pdf")));
    EXPECT_EQ(quick, criteria);
    EXPECT_TRUE(quick.contains(S("GRN/2")));
    EXPECT_TRUE(quick.contains(S("Washer")));
    EXPECT_FALSE(quick.contains(S("Bolt")));
    EXPECT_TRUE(quick.contains(M("-8")));
}

}  // namespace
