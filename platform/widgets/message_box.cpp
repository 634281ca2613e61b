#include "platform/widgets/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace widgets {

MessageBoxService::MessageBoxService() : scope_(*this) {}

MessageBoxService::~MessageBoxService() = default;

QMessageBox* MessageBoxService::createBox(const os::MessageRequest& request) {
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    switch (request.kind) {
        case os::MessageKind::Information:
            break;
        case os::MessageKind::Error:
            icon = QMessageBox::Critical;
            break;
        case os::MessageKind::Warning:
            icon = QMessageBox::Warning;
            break;
        case os::MessageKind::Question:
            icon = QMessageBox::Question;
            buttons = QMessageBox::Yes | QMessageBox::No;
            defaultButton = QMessageBox::Yes;
            break;
        case os::MessageKind::WarningQuestion:
            icon = QMessageBox::Warning;
            buttons = QMessageBox::Yes | QMessageBox::No;
            defaultButton = QMessageBox::Yes;
            break;
    }
    auto* box =
        new QMessageBox(icon, request.title, request.text, buttons, QApplication::activeWindow());
    box->setDefaultButton(defaultButton);
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

os::MessageResult MessageBoxService::show(const os::MessageRequest& request) {
    // The owner may close while the box is up; the box is then gone with it.
    QPointer<QMessageBox> box = createBox(request);
    const int pressed = box->exec();
    delete box.data();
    switch (pressed) {
        case QMessageBox::Yes:
            return os::MessageResult::Yes;
        case QMessageBox::No:
            return os::MessageResult::No;
        case QMessageBox::Ok:
            return os::MessageResult::Ok;
        default:
            // Closed with Esc or the title bar: No for a question, as the
            // box's cancel button would have answered.
            return request.kind == os::MessageKind::Question ||
                           request.kind == os::MessageKind::WarningQuestion
                       ? os::MessageResult::No
                       : os::MessageResult::Ok;
    }
}

}  // namespace widgets
