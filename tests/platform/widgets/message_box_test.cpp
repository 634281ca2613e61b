/*
 * Runs real modal message boxes and checks how a request's kind decides the icon, the buttons and
 * the returned answer, and which window owns the box. show() blocks until the box is answered, so
 * each test that calls it first queues a zero timer, which fires inside the box's own event loop
 * and presses or closes it. The ownership test skips that loop and inspects a box from createBox
 * directly.
 */
#include "platform/widgets/message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

using os::MessageKind;
using os::MessageResult;

// One row of the table: kind and press go in; icon, buttons and expected are what must come out.
struct BoxCase {
    MessageKind kind;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton press;
    MessageResult expected;
};

void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.kind << " pressing " << static_cast<int>(c.press);
}

class MessageBoxLooks : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxLooks, IconButtonsTitleAndResult) {
    const BoxCase& c = GetParam();
    widgets::MessageBoxService service;
    // Filled by the timer while the box is up and compared only after show() has returned.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QString title;
    QString text;
    // Presses the button once the modal box is up.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A failure here leaves only the lambda; the test body carries on.
        ASSERT_NE(box, nullptr);
        icon = box->icon();
        buttons = box->standardButtons();
        title = box->windowTitle();
        text = box->text();
        // The click comes last because it ends the modal loop.
        box->button(c.press)->click();
    });
    const MessageResult result =
        os::messageService().show({c.kind, QStringLiteral("Product 2001"), QStringLiteral("Text")});
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(title, QStringLiteral("Product 2001"));
    EXPECT_EQ(text, QStringLiteral("Text"));
}

const auto kYesNo = QMessageBox::Yes | QMessageBox::No;

// Warning and WarningQuestion share an icon and differ in their buttons. The buttons are compared
// as a whole set, so an extra one fails the row.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageBoxLooks,
    ::testing::Values(BoxCase{MessageKind::Information, QMessageBox::Information, QMessageBox::Ok,
                              QMessageBox::Ok, MessageResult::Ok},
                      BoxCase{MessageKind::Error, QMessageBox::Critical, QMessageBox::Ok,
                              QMessageBox::Ok, MessageResult::Ok},
                      BoxCase{MessageKind::Warning, QMessageBox::Warning, QMessageBox::Ok,
                              QMessageBox::Ok, MessageResult::Ok},
                      BoxCase{MessageKind::Question, QMessageBox::Question, kYesNo,
                              QMessageBox::Yes, MessageResult::Yes},
                      BoxCase{MessageKind::Question, QMessageBox::Question, kYesNo, QMessageBox::No,
                              MessageResult::No},
                      BoxCase{MessageKind::WarningQuestion, QMessageBox::Warning, kYesNo,
                              QMessageBox::Yes, MessageResult::Yes},
                      BoxCase{MessageKind::WarningQuestion, QMessageBox::Warning, kYesNo,
                              QMessageBox::No, MessageResult::No}));

TEST(MessageBox, IsOwnedByTheActiveWindowOrByNoneWhenNoneIsActive) {
    const os::MessageRequest request{MessageKind::Information, QStringLiteral("T"),
                                     QStringLiteral("x")};
    {
        std::unique_ptr<QMessageBox> box(widgets::MessageBoxService::createBox(request));
        EXPECT_EQ(box->parentWidget(), nullptr);
    }
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_EQ(QApplication::activeWindow(), &window);
    // Declared after window so that it is destroyed first; the other way round, window would
    // delete its child and the pointer would delete it again.
    std::unique_ptr<QMessageBox> box(widgets::MessageBoxService::createBox(request));
    EXPECT_EQ(box->parentWidget(), &window);
}

TEST(MessageBox, ClosingAQuestionWithEscapeAnswersNo) {
    widgets::MessageBoxService service;
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            // close() ends in the box's escape button, as the Escape key does; of Yes and No that
            // is No.
            box->close();
        }
    });
    EXPECT_EQ(os::messageService().show(
                  {MessageKind::Question, QStringLiteral("T"), QStringLiteral("Delete?")}),
              MessageResult::No);
}

}  // namespace
