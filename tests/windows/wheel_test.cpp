// A stray turn of the mouse wheel changes nothing: a box takes the wheel
// only once the user has gone into it (a click, Tab, its letter, a key),
// never because the window put the focus there; over any other box the
// wheel scrolls what holds the box, or does nothing, and never gives the
// box the focus. The wheel is turned as the user turns it, with the
// pointer resting on the box; what the window then saves is read from the
// company file.

#include "tests/support/wheel.h"
#include "master/company_form.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/input_values.h"
#include "reports/condition_box.h"
#include "tests/windows/document_fixture.h"
#include "tests/windows/program_fixture.h"

#include <QAbstractSpinBox>
#include <QSpinBox>
#include <QToolButton>

namespace {

// What a box shows: its text, or the item it shows.
QString shown(const QWidget* box) {
    if (const auto* combo = qobject_cast<const QComboBox*>(box)) {
        return combo->currentText();
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(box)) {
        return spin->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(box)) {
        return edit->text();
    }
    return {};
}

// A notch each way over `box`: `where`'s problems, each naming the box and
// what the turn did (changed what it shows, took the focus).
QStringList strayTurnProblems(QWidget* box, const QString& where) {
    QStringList problems;
    for (int notches : {1, -1}) {
        QWidget* focus = QApplication::focusWidget();
        const QString before = shown(box);
        testsupport::turnWheel(box, notches);
        const QString name = where + S(": ") + box->objectName();
        if (shown(box) != before) {
            problems << name + S(" turned from \"%1\" to \"%2\"").arg(before, shown(box));
        }
        if (QApplication::focusWidget() != focus) {
            problems << name + S(" took the focus");
        }
    }
    return problems;
}

class WheelTest : public DocumentWindowTest {
  protected:
    template <typename T = QWidget>
    T* part(const char* name) const {
        auto* w = frm->pnlDisplay->findChild<T*>(S(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // A new receipt from V1 with a line of two A1 typed, the focus left in
    // the lines.
    void newReceipt() {
        form = enter("miReceive", 6);
        ASSERT_NE(form, nullptr);
        form->tbNew->trigger();
        ASSERT_TRUE(part<widgets::LookupCombo>("rxdblkContact")->setKeyValue(S("V1")));
        view()->setFocus();
        typeLine("A1", "2");
        ASSERT_TRUE(inGrid());
    }
    QVariant newestReceipt(const char* column) {
        return dm().InvDatabase.scalar(
            S("SELECT %1 FROM Receive ORDER BY DocNo DESC LIMIT 1").arg(S(column)));
    }
    QVariant company(const char* column) {
        return dm().InvDatabase.scalar(S("SELECT %1 FROM Company").arg(S(column)));
    }
};

// Receive, new, vendor V1, a line typed: the wheel turned over the header's
// Type, ID and Date boxes and the footer's money box, none of which the
// user went into, changes none of them (nor anything else the window
// shows: Type would have cleared the vendor), and the receipt is saved as
// it was entered.
TEST_F(WheelTest, AStrayWheelOverAReceiptChangesNothing) {
    newReceipt();
    const QDate date = part<widgets::DateEdit>("dtpDate")->date();
    // The line's closed editor gone, as it is once the window is idle.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto entered = widgets::InputValues({form->pnlDocument});
    QStringList problems;
    for (const char* name : {"cbType", "rxdblkContact", "dtpDate", "ceShpCost"}) {
        QWidget* box = part(name);
        ASSERT_TRUE(box->isVisible()) << name;
        problems << strayTurnProblems(box, S("Receive"));
        EXPECT_TRUE(inGrid()) << name;
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(widgets::InputValues({form->pnlDocument}), entered);

    press(Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(newestReceipt("Type").toString(), S("V"));
    EXPECT_EQ(newestReceipt("ID").toString(), S("V1"));
    EXPECT_EQ(newestReceipt("TranDate").toString(), date.toString(Qt::ISODate));
    EXPECT_EQ(newestReceipt("ShpCost").toDouble(), 0.0);
}

// Once the user is in a box (by its letter here) the wheel is its own: the
// date steps, and is saved so; the type turns (and lets the vendor go, as
// choosing another type does).
TEST_F(WheelTest, TheBoxTheUserIsInTakesTheWheel) {
    newReceipt();
    auto* date = part<widgets::DateEdit>("dtpDate");
    const QDate before = date->date();
    press(Qt::Key_E, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), date);
    testsupport::turnWheel(date, 1);
    EXPECT_NE(date->date(), before);
    EXPECT_EQ(QApplication::focusWidget(), date);
    const QDate turned = date->date();
    press(Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(newestReceipt("TranDate").toString(), turned.toString(Qt::ISODate));

    newReceipt();
    auto* type = part<QComboBox>("cbType");
    const QString vendor = type->currentText();
    press(Qt::Key_Y, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), type);
    testsupport::turnWheel(type, type->currentIndex() == 0 ? 1 : -1);
    EXPECT_NE(type->currentText(), vendor);
    EXPECT_TRUE(part<widgets::LookupCombo>("rxdblkContact")->keyValue().isNull());
}

// The company card, its costing method FIFO and its invoice counter (a
// plain spin box) shown on their pages, the user in another box of the
// page: the wheel over
// either changes nothing, and Save stores what was stored.
TEST_F(WheelTest, AStrayWheelOverTheCompanyCardChangesNothing) {
    action("miCompanyInfo")->trigger();
    auto* card = frm->Switcher().FormAs<TfrmCompanyInfo>(11);
    ASSERT_NE(card, nullptr);
    const QVariant method = company("StkMtd");
    const QVariant counter = company("InvDocNo");
    ASSERT_EQ(card->cbStkMtd->currentText(), S("FIFO"));
    const struct {
        QWidget* box;
        QWidget* elsewhere;  // the box the user is in, on the same page
    } cases[] = {{card->cbStkMtd, card->edTax1},
                 {part<QSpinBox>("seInvDocNo"), part<QLineEdit>("edInvPre")}};
    QStringList problems;
    for (const auto& c : cases) {
        // The box's page brought forward by a click on its tab, the user
        // then clicking into another box there.
        QTabBar* tabs = card->pcCompany->tabBar();
        int page = -1;
        for (int i = 0; i < card->pcCompany->count(); ++i) {
            if (card->pcCompany->widget(i)->isAncestorOf(c.box)) {
                page = i;
            }
        }
        ASSERT_GE(page, 0) << c.box->objectName().toStdString();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QTest::mouseClick(c.elsewhere, Qt::LeftButton, {}, QPoint(6, c.elsewhere->height() / 2));
        ASSERT_EQ(QApplication::focusWidget(), c.elsewhere);
        problems << strayTurnProblems(c.box, S("Company"));
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    press(Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(company("StkMtd"), method);
    EXPECT_EQ(company("InvDocNo"), counter);
}

// ---------------------------------------------------------------- the box a window focused

// Where a window puts the keyboard by itself (the first box of a new
// document, of a condition just added, of a criteria form entered), the
// user has not gone yet: the pointer resting there, a stray wheel changes
// nothing, and the document is saved as the window began it. Once the
// user goes into that box, by a click or by Tab, the wheel is the box's.
class FocusedBoxWheelTest : public WheelTest {
  public:
    // For the table of windows below.
    using WheelTest::form;
    using WheelTest::frm;
    using WheelTest::typeLine;
    using WheelTest::view;

    QWidget* shownBox(const char* name) const {
        for (QWidget* w : frm->pnlDisplay->findChildren<QWidget*>(S(name))) {
            if (w->isVisible()) {
                return w;
            }
        }
        ADD_FAILURE() << "no box " << name << " shown";
        return nullptr;
    }
    // New on a document module, by its letter from the list.
    QWidget* newDocument(const char* command, int module, const char* box) {
        form = enter(command, module);
        if (form == nullptr) {
            return nullptr;
        }
        press(Qt::Key_N, Qt::AltModifier);
        EXPECT_EQ(frm->RecordMode, rmNew);
        return shownBox(box);
    }
    TfrmStockDocument* stockForm() const { return dynamic_cast<TfrmStockDocument*>(form); }
    // On the lots page, `value` given to `field` of the lot at L1 (what
    // the kind picks by), then confirmed.
    void pickAndConfirm(const char* field, const QVariant& value) {
        TfrmStockDocument* stock = stockForm();
        ASSERT_NE(stock, nullptr);
        form->tbOffset->trigger();
        db::DataSet& lots = stock->pgOffset->Query();
        ASSERT_TRUE(lots.locate(S("AutoKey"), {lotAt("L1")}));
        lots.edit();
        lots.setValue(S(field), value);
        lots.post();
        stock->pgOffset->tbConfirm->trigger();
    }
    void save() {
        boxes.clear();
        form->tbSaveClose->trigger();
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    }
    QVariant newest(const char* table, const char* column, const char* key = "DocNo") {
        return dm().InvDatabase.scalar(
            S("SELECT %1 FROM %2 ORDER BY %3 DESC LIMIT 1").arg(S(column), S(table), S(key)));
    }
    TConditionBox* conditions() const {
        return frm->pnlDisplay->findChild<TConditionBox*>(S("fltboxConditions"));
    }
    // The conditions as "+" left them.
    std::vector<criteria::Condition> added;
};

struct FocusedBoxCase {
    const char* name;
    // Opens the window as the user does and returns the box it focuses.
    std::function<QWidget*(FocusedBoxWheelTest&)> open;
    // Finishes what the window shows, saves it where it saves, and checks
    // what was stored against what the box showed when the window began.
    std::function<void(FocusedBoxWheelTest&, const QString& shownFirst)> saved;
};

const FocusedBoxCase kFocusedBoxes[] = {
    {"Write-Off, New: Date",
     [](FocusedBoxWheelTest& t) { return t.newDocument("miWriteOff", 28, "dtpDate"); },
     [](FocusedBoxWheelTest& t, const QString&) {
         t.pickAndConfirm("ProposedCost", QVariant::fromValue(money("2")));
         t.save();
         EXPECT_EQ(t.newest("WriteOff", "WriteOffDate", "WriteOffID").toDate(),
                   QDate::currentDate());
     }},
    {"Receive, New: Type",
     [](FocusedBoxWheelTest& t) { return t.newDocument("miReceive", 6, "cbType"); },
     [](FocusedBoxWheelTest& t, const QString&) {
         ASSERT_TRUE(t.form->pnlDocument->findChild<widgets::LookupCombo*>(S("rxdblkContact"))
                         ->setKeyValue(S("V1")));
         t.view()->setFocus();
         t.typeLine("A1", "2");
         t.save();
         EXPECT_EQ(t.newest("Receive", "Type").toString(), S("V"));
     }},
    {"Issue, New: Type",
     [](FocusedBoxWheelTest& t) { return t.newDocument("miIssue", 7, "cbType"); },
     [](FocusedBoxWheelTest& t, const QString&) {
         ASSERT_TRUE(t.form->pnlDocument->findChild<widgets::LookupCombo*>(S("rxdblkContact"))
                         ->setKeyValue(S("C1")));
         t.pickAndConfirm("Proposed", 2.0);
         t.save();
         EXPECT_EQ(t.newest("Issue", "Type").toString(), S("C"));
     }},
    {"Quotation, New: Customer ID",
     [](FocusedBoxWheelTest& t) { return t.newDocument("miQuotation", 22, "rxdblkContact"); },
     [](FocusedBoxWheelTest& t, const QString& first) {
         // Still empty, as New left it: the customer is the user's to give.
         auto* contact = t.form->pnlDocument->findChild<widgets::LookupCombo*>(S("rxdblkContact"));
         EXPECT_EQ(shown(contact), first);
         EXPECT_TRUE(contact->keyValue().isNull());
         ASSERT_TRUE(contact->setKeyValue(S("C1")));
         t.view()->setFocus();
         t.typeLine("A1", "2");
         t.save();
         EXPECT_EQ(t.newest("Quotation", "ID").toString(), S("C1"));
     }},
    {"Invoice criteria, a condition added: Field",
     [](FocusedBoxWheelTest& t) -> QWidget* {
         t.frm->ShowModule(33);
         TConditionBox* box = t.conditions();
         if (box == nullptr) {
             return nullptr;
         }
         QTest::mouseClick(box->btnAdd, Qt::LeftButton);
         t.added = box->Conditions();
         return box->cbField;
     },
     [](FocusedBoxWheelTest& t, const QString& first) {
         // The condition is still the one "+" made.
         EXPECT_EQ(t.conditions()->cbField->currentText(), first);
         EXPECT_EQ(t.conditions()->Conditions(), t.added);
     }},
    {"Labels: each",
     [](FocusedBoxWheelTest& t) -> QWidget* {
         t.frm->ShowModule(32);
         return t.shownBox("rxseTotal");
     },
     [](FocusedBoxWheelTest& t, const QString&) {
         EXPECT_EQ(static_cast<QSpinBox*>(t.shownBox("rxseTotal"))->value(), 1);
     }},
};

void PrintTo(const FocusedBoxCase& c, std::ostream* os) {
    *os << c.name;
}

class FocusedBoxWheelCaseTest : public FocusedBoxWheelTest,
                                public ::testing::WithParamInterface<FocusedBoxCase> {};

TEST_P(FocusedBoxWheelCaseTest, AStrayWheelLeavesIt) {
    QWidget* box = GetParam().open(*this);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), box);
    const QString first = shown(box);
    const QStringList problems = strayTurnProblems(box, S(GetParam().name));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    GetParam().saved(*this, first);
}

// Gone into by a click, or by Tab away and Shift+Tab back, the box turns.
TEST_P(FocusedBoxWheelCaseTest, GoneIntoItTakesTheWheel) {
    for (const char* how : {"click", "Shift+Tab"}) {
        SCOPED_TRACE(how);
        QWidget* box = GetParam().open(*this);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), box);
        if (std::string(how) == "click") {
            testsupport::clickInside(box, QPoint(6, box->height() / 2));
            // A plain combo box opens its list: closed again, as it was.
            if (QWidget* list = QApplication::activePopupWidget()) {
                QTest::keyClick(list, Qt::Key_Escape);
                // The offscreen platform leaves the closed list active, and
                // says so late; a desktop gives the main window back its
                // keys.
                QTest::qWait(50);
                QApplication::setActiveWindow(frm.get());
                ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
            }
        } else {
            press(Qt::Key_Tab);
            ASSERT_NE(QApplication::focusWidget(), box);
            press(Qt::Key_Backtab, Qt::ShiftModifier);
        }
        ASSERT_EQ(QApplication::focusWidget(), box);
        const QString before = shown(box);
        testsupport::turnWheel(box, 1);
        if (shown(box) == before) {
            testsupport::turnWheel(box, -1);  // at the end of its range
        }
        EXPECT_NE(shown(box), before);
        EXPECT_EQ(QApplication::focusWidget(), box);
        // The change dropped, so the window is left without a question.
        boxes.answer(MessageResult::No);
        frm->ShowModule(13);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, FocusedBoxWheelCaseTest, ::testing::ValuesIn(kFocusedBoxes),
                         [](const ::testing::TestParamInfo<FocusedBoxCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) {
                                     name += *c;
                                 }
                             }
                             return name;
                         });

// Every window that a command of the main window docks, workspaces and
// criteria forms alike, on entry and on a new record: the wheel over each
// box the user is not in turns none of them and takes no focus.
class EveryWindowWheelTest : public windowstest::ProgramWindowsTest {
  protected:
    void SetUp() override {
        ProgramWindowsTest::SetUp();
        openSmallCompany();
    }

    QStringList strayTurnProblemsShown(const QString& where) {
        QStringList problems;
        for (QWidget* w : frm->findChildren<QWidget*>()) {
            const bool box = qobject_cast<QComboBox*>(w) != nullptr ||
                             qobject_cast<QAbstractSpinBox*>(w) != nullptr;
            if (box && w->isVisible() && w->isEnabled() && !w->hasFocus()) {
                problems << strayTurnProblems(w, where);
            }
        }
        return problems;
    }
};

TEST_F(EveryWindowWheelTest, NoBoxTurnsUnderAWheelTheUserIsNotIn) {
    QStringList problems;
    int boxesSeen = 0;
    for (int n : dockedModules()) {
        frm->ShowModule(n);
        if (frm->GetActiveModule() != n) {
            ADD_FAILURE() << "module " << n << " could not be entered";
            continue;
        }
        const QString where = S("module %1").arg(n);
        problems << strayTurnProblemsShown(where);
        auto* newRecord = frm->pnlDisplay->findChild<QAction*>(S("tbNew"));
        if (newRecord != nullptr && newRecord->isEnabled()) {
            newRecord->trigger();
            problems << strayTurnProblemsShown(where + S(", a new record"));
        }
        boxesSeen += int(frm->pnlDisplay->findChildren<QComboBox*>().size());
    }
    EXPECT_GT(boxesSeen, 0);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
