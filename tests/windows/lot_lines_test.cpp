// The lines of the documents made from picked lots (issue, transfer,
// adjustment, write-off) as fast typists meet them: only the cells a user
// may still change take typing, what is typed there is kept or stays to be
// put right, and the arrows move between the lines.

#include "data/app_context.h"
#include "stock/transfer_form.h"
#include "tests/stock/forms/offset_picks.h"
#include "tests/windows/document_fixture.h"

#include <QApplication>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <string>

namespace {

class LotLinesTest : public DocumentKindTest {
  protected:
    // Two lines: 2 PC of A1's lot at L1 and (where the kind offers it) 1 PC
    // of its lot at L2; a transfer goes from L1 to L2 with one line.
    void pickLines() {
        chooseParty(GetParam());
        auto* stockForm = dynamic_cast<TfrmStockDocument*>(form);
        ASSERT_NE(stockForm, nullptr);
        if (auto* transfer = dynamic_cast<TfrmTransfer*>(form)) {
            ASSERT_TRUE(transfer->rxdblkLocFrom->setKeyValue(S("L1")));
            ASSERT_TRUE(transfer->rxdblkLocTo->setKeyValue(S("L2")));
        }
        form->tbOffset->trigger();
        ASSERT_TRUE(stockForm->OffsetShown());
        if (std::string(GetParam().name) == "WriteOff") {
            // A write-off picks a lot by the lower cost it is written down to.
            for (const char* loc : {"L1", "L2"}) {
                db::DataSet& q = stockForm->pgOffset->Query();
                ASSERT_TRUE(q.locate(S("AutoKey"), {lotAt(loc)}));
                q.edit();
                q.setValue(S("ProposedCost"), QVariant::fromValue(money("1")));
                if (q.state() != db::DataSetState::Browse) {
                    q.post();
                }
            }
        } else {
            stocktest::pickLot(*stockForm, lotAt("L1"), 2);
            if (dynamic_cast<TfrmTransfer*>(form) == nullptr) {
                stocktest::pickLot(*stockForm, lotAt("L2"), 1);
            }
        }
        stockForm->pgOffset->tbConfirm->trigger();
        ASSERT_GE(buffer().recordCount(), 1) << boxes.last().text.toStdString();
    }
    void goTo(int row, const char* column) {
        form->dxdbgDetail->setCurrentSourceRow(row);
        form->dxdbgDetail->setCurrentColumn(S(column));
        view()->setFocus();
        QCoreApplication::processEvents();
    }
};

// A note typed on a line and left by Down goes with its line, and the
// cursor goes to the next line, as from every other cell.
TEST_P(LotLinesTest, ANoteTypedIsKeptAndDownGoesToTheNextLine) {
    pickLines();
    const int lines = buffer().recordCount();
    goTo(0, "Notes");
    type("fragile");
    press(Qt::Key_Down);
    EXPECT_EQ(bufferValue(0, "Notes").toString(), S("fragile"));
    EXPECT_EQ(line(), lines > 1 ? 1 : 0);
    EXPECT_FALSE(form->dxdbgDetail->isEditing());
    EXPECT_EQ(buffer().recordCount(), lines);
}

// Another from-location typed over the one the lines were picked at takes
// the lines away: never without a word, as the assembly's item does.
class TransferLinesTest : public LotLinesTest {};

TEST_P(TransferLinesTest, AnotherFromLocationTypedNeverDropsTheLinesUnsaid) {
    pickLines();
    auto* transfer = dynamic_cast<TfrmTransfer*>(form);
    ASSERT_NE(transfer, nullptr);
    ASSERT_EQ(buffer().recordCount(), 1);
    boxes.clear();
    transfer->rxdblkLocFrom->setFocus();
    QCoreApplication::processEvents();
    press(Qt::Key_A, Qt::ControlModifier);
    type("L2");
    press(Qt::Key_Tab);
    ASSERT_EQ(transfer->rxdblkLocFrom->keyValue().toString(), S("L2"));
    // The picks are either still there or the user was told they went.
    EXPECT_TRUE(buffer().recordCount() == 1 || !boxes.shown().empty())
        << "the picked line went without a word; status: " << frm->StatusPanelText(0).toStdString();
}

std::vector<DocumentKind> transferKind() {
    std::vector<DocumentKind> kinds;
    for (const DocumentKind& k : kKinds) {
        if (std::string(k.name) == "Transfer") {
            kinds.push_back(k);
        }
    }
    return kinds;
}

INSTANTIATE_TEST_SUITE_P(Kinds, TransferLinesTest, ::testing::ValuesIn(transferKind()), kindName);

// Every kind whose lines come from picked lots alone: neither typed nor an
// invoice, nor the assembly, whose header names the item first.
std::vector<DocumentKind> lotKinds() {
    const std::vector<DocumentKind> typed = typedKinds();
    std::vector<DocumentKind> kinds;
    for (const DocumentKind& k : kKinds) {
        const bool isTyped = std::any_of(typed.begin(), typed.end(), [&](const DocumentKind& t) {
            return std::string(t.name) == k.name;
        });
        if (!isTyped && !k.issueMode && std::string(k.name) != "BillOfMaterials") {
            kinds.push_back(k);
        }
    }
    return kinds;
}

INSTANTIATE_TEST_SUITE_P(Kinds, LotLinesTest, ::testing::ValuesIn(lotKinds()), kindName);

}  // namespace
