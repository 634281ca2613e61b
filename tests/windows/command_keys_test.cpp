// The toolbars' commands from the keyboard alone, on the real windows: the
// toolbars' buttons take no Tab stop (Shift+Tab from a field must not land
// on them), so each command answers a key, which a user presses from the
// field or list the keyboard is in.

#include "tests/windows/document_fixture.h"

namespace {

using CommandKeysTest = DocumentWindowTest;

// The two receipts of the company: the list entered, the first opened with
// Enter, Alt+Right goes on to the other, Alt+Left back, and Ctrl+L returns
// to the list, with the keyboard in the details all along.
TEST_F(CommandKeysTest, AReceiptIsBrowsedAndLeftFromTheKeyboardAlone) {
    form = enter("miReceive", 6);
    // The receipt shown.
    const auto shown = [] { return dm().tblReceive.asInt(S("DocNo")); };
    ASSERT_FALSE(form->DetailsShown());
    press(Qt::Key_Home, Qt::ControlModifier);
    press(Qt::Key_Return);
    ASSERT_TRUE(form->DetailsShown());
    const qint64 first = shown();

    press(Qt::Key_Right, Qt::AltModifier);
    EXPECT_TRUE(form->DetailsShown());
    const qint64 second = shown();
    EXPECT_NE(second, first);
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(shown(), first);
    press(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(shown(), second);

    press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(form->DetailsShown());
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
}

}  // namespace
