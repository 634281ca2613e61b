#include "platform/widgets/wheel_rule.h"

#include "platform/widgets/date_edit.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/money_edit.h"
#include "tests/support/wheel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// One kind of box: how it is made on a page, and the value it holds.
struct BoxKind {
    const char* name;
    std::function<QWidget*(QWidget* page, QStandardItemModel* owners)> make;
    std::function<QString(QWidget* box)> value;
    // The wheel turns it once it has the focus (a money box never takes
    // the wheel, like every text box).
    bool turnsWithFocus = true;
};

void PrintTo(const BoxKind& kind, std::ostream* os) {
    *os << kind.name;
}

const BoxKind kBoxes[] = {
    {"Combo",
     [](QWidget* page, QStandardItemModel*) -> QWidget* {
         auto* box = new QComboBox(page);
         box->addItems({S("FIFO"), S("LIFO"), S("Average")});
         return box;
     },
     [](QWidget* box) { return static_cast<QComboBox*>(box)->currentText(); }},
    {"EditableCombo",
     [](QWidget* page, QStandardItemModel*) -> QWidget* {
         auto* box = new QComboBox(page);
         box->setEditable(true);
         box->addItems({S("North"), S("South"), S("West")});
         return box;
     },
     [](QWidget* box) { return static_cast<QComboBox*>(box)->currentText(); }},
    {"SpinBox",
     [](QWidget* page, QStandardItemModel*) -> QWidget* {
         auto* box = new QSpinBox(page);
         box->setValue(5);
         return box;
     },
     [](QWidget* box) { return static_cast<QSpinBox*>(box)->text(); }},
    {"DoubleSpinBox",
     [](QWidget* page, QStandardItemModel*) -> QWidget* {
         auto* box = new QDoubleSpinBox(page);
         box->setValue(2.5);
         return box;
     },
     [](QWidget* box) { return static_cast<QDoubleSpinBox*>(box)->text(); }},
    {"DateBox",
     [](QWidget* page, QStandardItemModel*) -> QWidget* {
         widgets::DateEdit* box = widgets::NewDateEdit(page, S("dtpDate"));
         box->setDate(QDate(2026, 12, 17));
         return box;
     },
     [](QWidget* box) {
         return static_cast<widgets::DateEdit*>(box)->date().toString(Qt::ISODate);
     }},
    {"LookupBox",
     [](QWidget* page, QStandardItemModel* owners) -> QWidget* {
         auto* box = new widgets::LookupCombo(page);
         box->setLookup(owners, S("ID"), {S("ID"), S("Name")});
         box->setKeyValue(S("V001"));
         return box;
     },
     [](QWidget* box) { return static_cast<widgets::LookupCombo*>(box)->keyValue().toString(); }},
    {"MoneyBox",
     [](QWidget* page, QStandardItemModel*) -> QWidget* {
         auto* box = new widgets::MoneyEdit(page);
         box->setValue(db::Currency::fromRaw(123450));
         return box;
     },
     [](QWidget* box) { return static_cast<widgets::MoneyEdit*>(box)->value().toString(); }, false},
};

// A window with a text box above a scroll area too short for its page; on
// the page, under its caption "&Box" (Alt+B), the box of the case, with
// room below to scroll. The focus starts in the text box.
class WheelRuleTest : public ::testing::TestWithParam<BoxKind> {
  protected:
    void SetUp() override {
        widgets::installWheelRule(qApp);
        owners.setHorizontalHeaderLabels({S("ID"), S("Name")});
        for (const char* id : {"V001", "V002", "V003"}) {
            owners.appendRow({new QStandardItem(S(id)), new QStandardItem(S("Vendor ") + S(id))});
        }
        auto* layout = new QVBoxLayout(&window);
        elsewhere = new QLineEdit(&window);
        layout->addWidget(elsewhere);
        area = new QScrollArea(&window);
        area->setFixedHeight(150);
        layout->addWidget(area);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        auto* caption = new QLabel(S("&Box :"), page);
        column->addWidget(caption);
        box = GetParam().make(page, &owners);
        caption->setBuddy(box);
        column->addWidget(box);
        column->addSpacing(1000);
        area->setWidget(page);
        area->setWidgetResizable(true);
        window.resize(300, 250);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        elsewhere->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), elsewhere);
    }

    std::string value() const { return GetParam().value(box).toStdString(); }
    int scrolled() const { return area->verticalScrollBar()->value(); }

    QStandardItemModel owners;
    QWidget window;
    QLineEdit* elsewhere = nullptr;
    QScrollArea* area = nullptr;
    QWidget* box = nullptr;
};

TEST_P(WheelRuleTest, ABoxTakesTheWheelOnlyWithTheFocus) {
    const std::string before = value();
    ASSERT_FALSE(before.empty());

    // The pointer resting on the box, the focus elsewhere: the page
    // scrolls, and the box neither changes nor takes the focus.
    testsupport::turnWheel(box, 1);
    EXPECT_EQ(value(), before);
    EXPECT_EQ(QApplication::focusWidget(), elsewhere);
    EXPECT_GT(scrolled(), 0);
    testsupport::turnWheel(box, -1);
    EXPECT_EQ(value(), before);
    EXPECT_EQ(scrolled(), 0);

    // Its letter puts the focus in it: now the wheel is the box's.
    QTest::keyClick(elsewhere, Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(box->hasFocus());
    testsupport::turnWheel(box, 1);
    if (GetParam().turnsWithFocus) {
        EXPECT_NE(value(), before);
        EXPECT_EQ(scrolled(), 0);
    } else {
        EXPECT_EQ(value(), before);
        EXPECT_GT(scrolled(), 0);
    }
    EXPECT_TRUE(box->hasFocus());
}

// The program puts the focus in the box (a window's first field): the box
// is not the user's yet, and a stray wheel scrolls the page. Once the user
// goes into it, by a click, by Tab or by a key pressed in it, the wheel is
// the box's.
TEST_P(WheelRuleTest, ABoxTheProgramFocusedTakesTheWheelOnceTheUserGoesIn) {
    const struct {
        const char* name;
        std::function<void()> goIn;
    } ways[] = {
        {"a click",
         [this] {
             testsupport::clickInside(box, QPoint(6, box->height() / 2));
             // A plain combo box opens its list: closed again.
             if (QWidget* list = QApplication::activePopupWidget()) {
                 QTest::keyClick(list, Qt::Key_Escape);
                 QTest::qWait(50);
                 QApplication::setActiveWindow(&window);
                 ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
             }
         }},
        {"Tab",
         [this] {
             elsewhere->setFocus();
             for (int i = 0; i < 5 && !box->hasFocus(); ++i) {
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             }
         }},
        {"a key", [this] { QTest::keyClick(box, Qt::Key_End); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        elsewhere->setFocus();
        box->setFocus();
        ASSERT_TRUE(box->hasFocus());
        const std::string before = value();
        testsupport::turnWheel(box, 1);
        EXPECT_EQ(value(), before);
        EXPECT_TRUE(box->hasFocus());
        EXPECT_GT(scrolled(), 0);
        testsupport::turnWheel(box, -1);
        EXPECT_EQ(value(), before);
        EXPECT_EQ(scrolled(), 0);

        way.goIn();
        ASSERT_TRUE(box->hasFocus());
        const std::string in = value();
        testsupport::turnWheel(box, 1);
        if (value() == in) {
            testsupport::turnWheel(box, -1);  // at the end of its range
        }
        if (GetParam().turnsWithFocus) {
            EXPECT_NE(value(), in);
            EXPECT_EQ(scrolled(), 0);
        } else {
            EXPECT_EQ(value(), in);
        }
        EXPECT_TRUE(box->hasFocus());
        area->verticalScrollBar()->setValue(0);
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, WheelRuleTest, ::testing::ValuesIn(kBoxes),
                         [](const ::testing::TestParamInfo<BoxKind>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
