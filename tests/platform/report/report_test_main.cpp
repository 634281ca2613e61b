#include <gtest/gtest.h>

#include "platform/widgets/wheel_rule.h"

#include <QApplication>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Reports measure text with real fonts and the viewer is a widget:
    // a QApplication, without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // The wheel turns only the box the user is in, as in the program.
    widgets::installWheelRule(&app);
    return RUN_ALL_TESTS();
}
