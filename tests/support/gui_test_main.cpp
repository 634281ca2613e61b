#include <gtest/gtest.h>

#include "platform/widgets/keyboard.h"
#include "platform/widgets/wheel_rule.h"

#include <QApplication>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Widgets in tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // The keyboard's rules, and the wheel that turns only the box the user
    // is in, as in the program.
    widgets::installKeyboardRules(&app);
    widgets::installWheelRule(&app);
    return RUN_ALL_TESTS();
}
