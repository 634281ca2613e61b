// A cell being typed in shows the whole of what is typed, however narrow
// its column: the item's ID and the expiry date of every typed line, the
// unit of a lot to pick.

#include "platform/db/date_text.h"
#include "stock/issue_form.h"
#include "tests/windows/document_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// Whether a line edit shows the whole of its text: with the caret at its
// end (where typing leaves it, and always in sight), nothing has scrolled
// out at its left.
bool showsWholeText(QLineEdit* edit) {
    edit->grab();  // lays the text out as it is painted
    const int left = edit->textMargins().left() + 1;
    return edit->cursorPosition() == edit->text().size() &&
           edit->cursorPositionAt(QPoint(left, edit->height() / 2)) == 0;
}

// Types `text` into the cell the cursor is on and checks the open cell
// shows all of it; Escape puts the cell back.
void expectWholeWhenTyped(const QString& text) {
    for (const QChar c : text) {
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    QCoreApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), text);
    EXPECT_TRUE(showsWholeText(editor)) << text.toStdString() << " in " << editor->width() << " px";
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
}

// The company has an item whose ID is wider than its column.
class OpenLineCellsTest : public TypedKindTest {
  protected:
    void addToCompany(db::Connection& c) override {
        testsupport::CompanyBuilder(c).item(S("GLOVEZ"), S("PC"), {});
    }
};

// The Item ID cut to "LOVEZ", a date to "0 Jun 2027": the open cell of
// a line is as wide as its text.
TEST_P(OpenLineCellsTest, ShowTheirWholeText) {
    chooseParty(GetParam());
    view()->setFocus();
    expectWholeWhenTyped(S("GLOVEZ"));
    typeLine("A1", "2");
    for (const QDate d : {QDate(2029, 3, 31), QDate(2027, 6, 30)}) {
        for (const QString& typed :
             {QLocale().toString(d, S("d MMM yyyy")), db::shortDateText(d)}) {
            SCOPED_TRACE(typed.toStdString());
            form->dxdbgDetail->setCurrentSourceRow(0);
            form->dxdbgDetail->setCurrentColumn(S("ExpDate"));
            view()->setFocus();
            expectWholeWhenTyped(typed);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, OpenLineCellsTest, ::testing::ValuesIn(typedKinds()), kindName);

class OpenLotCellsTest : public DocumentWindowTest {};

// The unit of a lot to pick, cut to "OX" on the lots page.
TEST_F(OpenLotCellsTest, ShowTheirWholeText) {
    TfrmIssue* issue = issueOnItsLots();
    ASSERT_NE(issue, nullptr);
    db::DataSet& q = issue->pgOffset->Query();
    ASSERT_TRUE(q.locate(S("AutoKey"), {lotAt("L1")}));
    grid::DataGrid* lots = issue->pgOffset->dxdbgOffset;
    lots->setCurrentSourceRow(q.recNo());
    lots->setCurrentColumn(S("ProductUOM"));
    lots->view()->setFocus();
    expectWholeWhenTyped(S("BOX"));
}

}  // namespace
