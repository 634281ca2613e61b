/*
 * Types texts over a spin box that holds 7 and checks what Tab makes of them, once for a box of
 * whole numbers and once for one with two decimals and a suffix. A row of the table names the
 * locale, the box, the keys, and the value and reason to expect. Where the focus lands tells taken
 * from refused: the line edit behind the box, or the box itself. A refused text is then followed
 * through Enter and a click elsewhere, its reason read from the window's status tips. Focus and
 * keys count only in an active window, so the test waits for that first.
 */
#include "platform/widgets/number_spin_box.h"
#include "tests/platform/widgets/status_watch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

using widgets::NumberSpinBox;
using widgets::WholeSpinBox;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// What keys typed over a spin box's value leave, and what Tab then does:
// taken (the focus goes on) or refused (the box keeps its value and the
// text, says why, and keeps the focus).
struct SpinCase {
    const char* locale;
    bool whole;  // a box of whole numbers from 0 to 9999, else 0 to 100 with two decimals
    const char* keys;
    double value;     // after Tab
    const char* why;  // empty: taken
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside SpinCase; without it
// a failing row is printed as raw bytes.
void PrintTo(const SpinCase& c, std::ostream* os) {
    *os << c.keys << " (" << c.locale << (c.whole ? ", whole" : "") << ")";
}

class SpinBoxTyping : public ::testing::TestWithParam<SpinCase> {};

TEST_P(SpinBoxTyping, ReadsTheTypedNumberOrKeepsItAndSaysWhy) {
    const SpinCase& c = GetParam();
    QWidget window;
    const QLocale locale(S(c.locale));
    QAbstractSpinBox* box = nullptr;
    if (c.whole) {
        auto* whole = new WholeSpinBox(&window);
        whole->setRange(0, 9999);
        whole->setValue(7);
        box = whole;
    } else {
        auto* number = new NumberSpinBox(&window);
        number->setRange(0, 100);
        number->setDecimals(2);
        number->setSuffix(S(" %"));
        number->setValue(7);
        box = number;
    }
    box->setLocale(locale);
    auto* after = new QLineEdit(&window);
    QWidget::setTabOrder(box, after);
    widgetstest::StatusWatch status;
    window.installEventFilter(&status);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, S(c.keys));
    const QString typed = box->text();
    // Only the start is compared: selectAll leaves the suffix out, so "150" typed over the 7
    // stands before the " %".
    EXPECT_TRUE(typed.startsWith(S(c.keys))) << typed.toStdString();
    QTest::keyClick(box, Qt::Key_Tab);
    // QAbstractSpinBox has no value(), so the box is cast back to the one of the two types it was
    // made as.
    const auto value = [&] {
        if (auto* whole = dynamic_cast<WholeSpinBox*>(box)) {
            return double(whole->value());
        }
        return dynamic_cast<NumberSpinBox*>(box)->value();
    };
    EXPECT_EQ(value(), c.value);
    if (*c.why == '\0') {
        EXPECT_EQ(QApplication::focusWidget(), after);
        // A row whose text is taken ends here; what follows holds for refused texts only.
        return;
    }
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->text(), typed);
    ASSERT_FALSE(status.tips.isEmpty());
    EXPECT_EQ(status.tips.last(), S(c.why));
    // Enter does not take it either; a click elsewhere puts the value back.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), typed);
    QTest::mouseClick(after, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(value(), c.value);
    // The box shows its 7 again, and no refused row's keys begin with a 7, so the typed text must
    // be gone.
    EXPECT_FALSE(box->text().startsWith(S(c.keys)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpinBoxTyping,
    ::testing::Values(
        SpinCase{"de_DE", false, "12.5", 12.5, ""}, SpinCase{"de_DE", false, "12,5", 12.5, ""},
        SpinCase{"en_US", false, "12,5", 12.5, ""}, SpinCase{"en_US", false, "12.25", 12.25, ""},
        SpinCase{"en_US", false, "12.345", 7, "\"12.345\" has more than 2 decimals."},
        SpinCase{"en_US", false, "150", 7,
                 "\"150\" is not a number from 0.00 to "
                 "100.00."},
        SpinCase{"en_US", false, "555-0300", 7, "\"555-0300\" is not a number."},
        SpinCase{"de_DE", true, "1.500", 1500, ""}, SpinCase{"en_US", true, "1,500", 1500, ""},
        SpinCase{"de_DE", true, "1.5", 7, "\"1.5\" is not a whole number."},
        SpinCase{"en_US", true, "12a", 7, "\"12a\" is not a number."}));

}  // namespace
