// Dates as a document saves them, in the locale the test program was
// started in (the test command runs these under C, en_US, de_DE and en_GB;
// nothing here sets another): a date from last century to decades ahead,
// typed into the header and into a line's expiry date, shown, opened and
// left, is the date stored in the company file.

#include "platform/widgets/date_edit.h"
#include "tests/support/century_dates.h"
#include "tests/windows/document_fixture.h"

#include <QDateEdit>

#include <string>

namespace {

class SavedDatesTest : public DocumentKindTest {
  protected:
    widgets::DateEdit* headerDate() const {
        return qobject_cast<widgets::DateEdit*>(
            form->pnlDocument->findChild<QDateEdit*>(S("dtpDate")));
    }
    void goTo(int row, const char* column) {
        form->dxdbgDetail->setCurrentSourceRow(row);
        form->dxdbgDetail->setCurrentColumn(S(column));
        view()->setFocus();
        QCoreApplication::processEvents();
    }
    // A double click on the cell the cursor is on, as the window system
    // sends it.
    void doubleClickCell() {
        QWidget* area = view()->viewport();
        const QPoint at = view()->visualRect(view()->currentIndex()).center();
        QTest::mousePress(area, Qt::LeftButton, {}, at);
        QTest::mouseRelease(area, Qt::LeftButton, {}, at);
        QTest::mouseDClick(area, Qt::LeftButton, {}, at);
        QTest::mouseRelease(area, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    QDate expiry() { return bufferValue(0, "ExpDate").toDate(); }
};

// Typed as ISO, shown with a four-digit year, opened and left (F2 then
// Enter or Tab, a double click then Tab), typed again as shown: the date
// stays the date typed, and it is the one saved, in the header, the line
// and the lot.
TEST_P(SavedDatesTest, KeepTheirCenturyTypedShownOpenedAndSaved) {
    const std::string kind = GetParam().name;
    const char* header = kind == "Receive" ? "Receive" : "OpeningBalance";
    const char* lines = kind == "Receive" ? "ReceiveDetail" : "OpeningBalanceDetail";
    for (const QDate d : testsupport::centuryDates()) {
        SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
        if (frm->RecordMode != rmNew) {
            form->tbNew->trigger();
        }
        ASSERT_EQ(frm->RecordMode, rmNew);
        chooseParty(GetParam());

        widgets::DateEdit* date = headerDate();
        ASSERT_NE(date, nullptr);
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(8, date->height() / 2));
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), date);
        type(d.toString(Qt::ISODate).toUtf8().constData());
        press(Qt::Key_Tab);
        EXPECT_EQ(date->date(), d);
        EXPECT_TRUE(date->text().contains(QString::number(d.year()))) << date->text().toStdString();

        view()->setFocus();
        typeLine("A1", "2");
        goTo(0, "ExpDate");
        type(d.toString(Qt::ISODate).toUtf8().constData());
        press(Qt::Key_Return);
        EXPECT_EQ(expiry(), d);
        const QString shown = form->dxdbgDetail->cellText(0, S("ExpDate"));
        EXPECT_TRUE(shown.contains(QString::number(d.year()))) << shown.toStdString();

        for (const char* how : {"F2, Enter", "F2, Tab", "double click, Tab"}) {
            SCOPED_TRACE(how);
            goTo(0, "ExpDate");
            if (std::string(how).starts_with("F2")) {
                press(Qt::Key_F2);
            } else {
                doubleClickCell();
            }
            ASSERT_NE(qobject_cast<widgets::DateCellEdit*>(QApplication::focusWidget()), nullptr);
            press(std::string(how).ends_with("Enter") ? Qt::Key_Return : Qt::Key_Tab);
            EXPECT_EQ(expiry(), d);
            if (form->dxdbgDetail->isEditing()) {
                press(Qt::Key_Escape);
            }
        }
        goTo(0, "ExpDate");
        type(shown.toUtf8().constData());
        press(Qt::Key_Return);
        EXPECT_EQ(expiry(), d);

        boxes.clear();
        form->tbSaveClose->trigger();
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
        db::Connection file;
        file.open(path);
        const QVariant docNo = file.scalar(S("SELECT max(DocNo) FROM %1").arg(S(header)));
        EXPECT_EQ(file.scalar(S("SELECT TranDate FROM %1 WHERE DocNo = ?").arg(S(header)), {docNo})
                      .toDate(),
                  d);
        EXPECT_EQ(file.scalar(S("SELECT ExpDate FROM %1 WHERE DocNo = ?").arg(S(lines)), {docNo})
                      .toDate(),
                  d);
        EXPECT_EQ(
            file.scalar(S("SELECT ExpDate FROM StockIn ORDER BY AutoKey DESC LIMIT 1")).toDate(),
            d);
    }
}

std::vector<DocumentKind> receiptKinds() {
    std::vector<DocumentKind> kinds;
    for (const DocumentKind& k : typedKinds()) {
        if (std::string(k.name) == "Receive" || std::string(k.name) == "OpeningBalance") {
            kinds.push_back(k);
        }
    }
    return kinds;
}

INSTANTIATE_TEST_SUITE_P(Kinds, SavedDatesTest, ::testing::ValuesIn(receiptKinds()), kindName);

}  // namespace
