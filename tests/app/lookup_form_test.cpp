/*
 * Checks combo boxes that HookPickList() ties to a pick-list group of the company file. New text
 * left in such a box is added to its group, dropping the box down refills it from the table, and a
 * double-click or a click on its label opens a modal window whose current entry goes into the box.
 * Payment terms live in Lookup and remarks in LookupMemo, and the tests read both back by SQL. A
 * modal window blocks the test, so whenShown() has to queue its steps before the click that opens
 * one, and those steps have to close it.
 */
#include "app/lookup_form.h"

#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "tests/app/shell_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

namespace {

using apptest::S;

// A form with two hooked pick-list fields, as the later forms hook theirs.
class PickListTest : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        path = companyFile("company.zqv", {user("boss", {}, true)});
        {
            db::Connection file;
            file.open(path);
            // Shipment's Air is there to be left out: a list of payment terms that shows it has
            // lost its group filter.
            for (const auto& [group, entry] :
                 std::vector<std::pair<int, const char*>>{{PickListGroup::PaymentTerm, "Net 30"},
                                                          {PickListGroup::PaymentTerm, "cod"},
                                                          {PickListGroup::Shipment, "Air"}}) {
                file.exec(S("INSERT INTO Lookup (\"Group\", Lookup) VALUES (?, ?)"),
                          {group, S(entry)});
            }
            // Type is the title that the box lists and takes, Memo the longer text edited in the
            // memo window.
            file.exec(
                S("INSERT INTO LookupMemo (\"Group\", Type, Memo) "
                  "VALUES (8, 'Thanks', 'Thank you for your order.')"));
        }
        ASSERT_TRUE(openAs(path, "boss"));
        CreatePickListWindows(frm.get());

        form = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(form.get());
        lblTerms = new QLabel(S("Terms :"), form.get());
        cbTerms = new QComboBox(form.get());
        cbTerms->setEditable(true);
        cbRemarks = new QComboBox(form.get());
        cbRemarks->setEditable(true);
        layout->addWidget(lblTerms);
        layout->addWidget(cbTerms);
        layout->addWidget(cbRemarks);
        // The label is optional; the remarks box below does without one and is opened by
        // double-click.
        HookPickList(cbTerms, PickListGroup::PaymentTerm, lblTerms);
        HookPickList(cbRemarks, PickListGroup::Remarks);
    }

    void TearDown() override {
        // The hooked boxes have to be gone before the shell's own TearDown runs.
        form.reset();
        ShellTest::TearDown();
    }

    // Sends the focus event straight to the box, so no window has to be shown or active.
    // sendEvent() delivers it before returning and does not take ownership, which is why the event
    // can live on the stack.
    static void leave(QComboBox* box) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &out);
    }
    static void type(QComboBox* box, const char* text) { box->setEditText(S(text)); }

    QStringList terms() {
        QStringList entries;
        // Group 0 is PickListGroup::PaymentTerm. The expected lists put cod before Net 30, though
        // plain byte order would put the capital N first, so the column's order has to ignore
        // letter case.
        db::Statement st(dm().InvDatabase,
                         S("SELECT Lookup FROM Lookup WHERE \"Group\" = 0 ORDER BY Lookup"));
        while (st.next()) {
            entries << st.value(0).toString();
        }
        return entries;
    }

    static QStringList items(const QComboBox* box) {
        QStringList list;
        for (int i = 0; i < box->count(); ++i) {
            list << box->itemText(i);
        }
        return list;
    }

    // Runs `act` on the window once it is shown modally.
    static void whenShown(const std::function<void(TfrmPickList&)>& act) {
        // The zero timer fires inside the nested event loop of the modal window, after whenShown()
        // has returned, hence the copy of act. If act leaves the window open, the test never gets
        // past the click that opened it.
        QTimer::singleShot(0, [act] {
            auto* window = qobject_cast<TfrmPickList*>(QApplication::activeModalWidget());
            if (window == nullptr) {
                ADD_FAILURE() << "no pick list shown";
                return;
            }
            act(*window);
        });
    }

    // Focuses the grid's record whose column shows `text`.
    static void choose(TfrmPickList& window, const QString& column, const char* text) {
        auto* grid = window.findChild<grid::DataGrid*>();
        ASSERT_NE(grid, nullptr);
        // Rows of the model are source rows already, so no mapping is needed. The first match
        // wins; a text that is not found is reported as a failure, but the caller's steps go on.
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            if (grid->cellText(row, column) == S(text)) {
                grid->setCurrentSourceRow(row);
                return;
            }
        }
        ADD_FAILURE() << "no entry " << text;
    }

    QString path;
    std::unique_ptr<QWidget> form;
    QLabel* lblTerms = nullptr;
    QComboBox* cbTerms = nullptr;
    QComboBox* cbRemarks = nullptr;
};

TEST_F(PickListTest, LeavingABoxAddsItsTrimmedTextOnce) {
    type(cbTerms, "  Net 60 ");
    leave(cbTerms);
    EXPECT_EQ(terms(), (QStringList{S("cod"), S("Net 30"), S("Net 60")}));
    EXPECT_EQ(cbTerms->currentText(), S("  Net 60 "));  // the box keeps what was typed
    // The box has not been dropped down yet, so its list holds the new entry alone and not cod or
    // Net 30.
    EXPECT_EQ(items(cbTerms), QStringList{S("Net 60")});

    // The same text in other letter case, by Enter this time, adds nothing.
    type(cbTerms, "NET 60");
    QTest::keyClick(cbTerms, Qt::Key_Return);
    EXPECT_EQ(terms().size(), 3);
    EXPECT_EQ(items(cbTerms), QStringList{S("Net 60")});
    EXPECT_EQ(cbTerms->lineEdit()->selectedText(), S("NET 60"));

    // Enter adds a new text and selects it, so the next is typed over it.
    type(cbTerms, "Net 90");
    QTest::keyClick(cbTerms, Qt::Key_Return);
    EXPECT_TRUE(terms().contains(S("Net 90")));
    EXPECT_EQ(cbTerms->lineEdit()->selectedText(), S("Net 90"));

    // Dropping the list down or opening a window is no leaving.
    type(cbTerms, "Prepaid");
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(cbTerms, &popup);
    EXPECT_FALSE(terms().contains(S("Prepaid")));

    type(cbTerms, "   ");
    leave(cbTerms);
    EXPECT_EQ(terms().size(), 4);

    // Moving the focus on, as the user does.
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // A real focus change this time, which needs the active window. The box still holds three
    // spaces, but as the text is trimmed, Weekly is stored either way.
    cbTerms->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(cbTerms->hasFocus());
    QTest::keyClicks(cbTerms, S("Weekly"));
    cbRemarks->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(terms().contains(S("Weekly")));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PickListTest, DroppingDownListsOnlyItsGroupSorted) {
    // Added after the box was hooked, so the box can show it only if dropping down reads the table
    // afresh.
    ASSERT_TRUE(AddPickListEntry(dm().tblLookup, PickListGroup::PaymentTerm, S("Advance")));
    type(cbTerms, "typed");
    QTest::keyClick(cbTerms, Qt::Key_F4);
    EXPECT_EQ(items(cbTerms), (QStringList{S("Advance"), S("cod"), S("Net 30")}));
    EXPECT_EQ(cbTerms->currentText(), S("typed"));
    cbTerms->hidePopup();

    QTest::keyClick(cbRemarks, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(items(cbRemarks), QStringList{S("Thanks")});
    cbRemarks->hidePopup();
}

TEST_F(PickListTest, TheWindowPutsTheChosenEntryIntoTheBox) {
    type(cbTerms, "as typed");
    // Cancel leaves the box as it was.
    whenShown([](TfrmPickList& window) {
        EXPECT_EQ(window.windowTitle(), S("Look-up"));
        EXPECT_EQ(window.Table()->recordCount(), 2);  // its own group only
        choose(window, S("Lookup"), "Net 30");
        window.btnCancel->click();
    });
    // Returns only when the window has closed, so the checks after it see the final text.
    QTest::mouseDClick(cbTerms->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(cbTerms->currentText(), S("as typed"));
    EXPECT_FALSE(dm().tblLookup.isFiltered());

    // OK (here Enter in the grid) takes the current entry.
    whenShown([](TfrmPickList& window) {
        choose(window, S("Lookup"), "Net 30");
        QTest::keyClick(window.findChild<grid::DataGrid*>()->view(), Qt::Key_Return);
    });
    QTest::mouseDClick(cbTerms->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(cbTerms->currentText(), S("Net 30"));

    // The label opens the list of its box; an empty list gives an empty text.
    dm().InvDatabase.exec(S("DELETE FROM Lookup"));
    // The DELETE went to the database directly; requery() brings the dataset in line with it.
    dm().tblLookup.requery();
    whenShown([](TfrmPickList& window) {
        EXPECT_TRUE(window.Table()->isEmpty());
        window.btnOK->click();
    });
    QTest::mouseClick(lblTerms, Qt::LeftButton);
    EXPECT_EQ(cbTerms->currentText(), QString());
    EXPECT_FALSE(dm().tblLookup.isFiltered());

    // The memo list answers with an entry's title.
    whenShown([](TfrmPickList& window) {
        EXPECT_EQ(window.objectName(), S("frmLookupMemo"));
        // No entry is chosen first: the window opens on Thanks, its one record.
        window.btnOK->click();
    });
    QTest::mouseDClick(cbRemarks->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(cbRemarks->currentText(), S("Thanks"));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PickListTest, DeletingInTheWindowRemovesTheEntryButNoDocumentText) {
    dm().InvDatabase.exec(S("INSERT INTO Invoice (DocNo, Terms) VALUES (1, 'cod')"));
    whenShown([](TfrmPickList& window) {
        choose(window, S("Lookup"), "cod");
        QTest::keyClick(window.findChild<grid::DataGrid*>()->view(), Qt::Key_Delete);
        EXPECT_EQ(window.Table()->recordCount(), 1);
        // Cancel gives up the choice of an entry but not the deletion, which is already in the
        // table.
        window.btnCancel->click();
    });
    QTest::mouseDClick(cbTerms->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(terms(), QStringList{S("Net 30")});
    EXPECT_EQ(dm().InvDatabase.scalar(S("SELECT Terms FROM Invoice")).toString(), S("cod"));
    // Net 30 and Air: closing the window took the group filter away.
    EXPECT_EQ(dm().tblLookup.recordCount(), 2);  // Shipment's entry shows again
}

TEST_F(PickListTest, TheLabelIsALinkToItsList) {
    EXPECT_EQ(lblTerms->buddy(), cbTerms);
    EXPECT_EQ(ControlTag(cbTerms), PickListGroup::PaymentTerm);
    EXPECT_EQ(lblTerms->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(lblTerms->palette().color(QPalette::WindowText), QColor(Qt::blue));
    // The events are sent by hand, so the result does not hang on where the mouse pointer is.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(lblTerms, &enter);
    EXPECT_EQ(lblTerms->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(lblTerms->font().underline());
    QEvent leaveLabel(QEvent::Leave);
    QCoreApplication::sendEvent(lblTerms, &leaveLabel);
    EXPECT_EQ(lblTerms->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_FALSE(lblTerms->font().underline());
}

TEST_F(PickListTest, RemarksAreEditedInTheMemoWindow) {
    whenShown([](TfrmPickList& window) {
        auto* grid = window.findChild<grid::DataGrid*>();
        choose(window, S("Type"), "Thanks");
        // F2 edits the current cell, so Memo has to be made the current column first.
        grid->setCurrentColumn(S("Memo"));
        grid->view()->setFocus();
        QTest::keyClick(grid->view(), Qt::Key_F2);
        auto* editor = grid->view()->viewport()->findChild<QPlainTextEdit*>();
        if (editor == nullptr) {
            ADD_FAILURE() << "F2 opened no editor";
            // Closes the window on this path too, or its event loop would never end.
            window.btnCancel->click();
            return;
        }
        editor->selectAll();
        QTest::keyClicks(editor, S("Thank you."));
        QTest::keyClick(editor, Qt::Key_Return);  // a new line
        QTest::keyClicks(editor, S("Come again."));
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);  // done
        EXPECT_FALSE(grid->isEditing());
        // The edit was already finished with Ctrl+Enter, so Cancel affects the box alone: the memo
        // stays changed.
        window.btnCancel->click();
    });
    QTest::mouseDClick(cbRemarks->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(
        dm().InvDatabase.scalar(S("SELECT Memo FROM LookupMemo WHERE Type = 'Thanks'")).toString(),
        S("Thank you.\nCome again."));
    EXPECT_TRUE(cbRemarks->currentText().isEmpty());  // cancelled
}

TEST_F(PickListTest, MemoGroupsGoToTheirOwnTable) {
    type(cbRemarks, " Fragile ");
    leave(cbRemarks);
    EXPECT_EQ(dm().InvDatabase.scalar(S("SELECT count(*) FROM LookupMemo WHERE Type = 'Fragile'"))
                  .toInt(),
              1);
    EXPECT_EQ(
        dm().InvDatabase.scalar(S("SELECT count(*) FROM Lookup WHERE Lookup = 'Fragile'")).toInt(),
        0);
}

}  // namespace
