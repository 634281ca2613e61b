/*
 * Turns a message request into an application-modal QMessageBox and the way it was closed into a
 * message result. The request's kind is read twice: createBox picks the icon, buttons and default
 * from it, and show falls back on it when no listed button was returned. A new kind therefore
 * needs a place in both.
 */
#include "platform/widgets/message_box.h"

#include "platform/widgets/window_frame.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>

namespace widgets {

MessageBoxService::MessageBoxService() : scope_(*this) {}

MessageBoxService::~MessageBoxService() = default;

QMessageBox* MessageBoxService::createBox(const os::MessageRequest& request) {
    // These starting values are the whole of an Information box; Error and Warning change only the
    // icon, so their one answer is OK.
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
        case os::MessageKind::QuestionCancel:
            icon = QMessageBox::Question;
            buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            defaultButton = QMessageBox::Yes;
            break;
    }
    // With a parent, the box is also destroyed by that window; with no active window the caller
    // alone owns it.
    auto* box =
        new QMessageBox(icon, request.title, request.text, buttons, QApplication::activeWindow());
    box->setDefaultButton(defaultButton);
    // A short text makes a narrow box, whose title bar would cut the
    // product's name; a spacer across the box's grid keeps it whole.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        // rowCount() is the first free row: in a grid of rows 0 to 2 the spacer goes to row 3. Its
        // height of 0 adds width only.
        grid->addItem(new QSpacerItem(widthForTitle(request.title), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

os::MessageResult MessageBoxService::show(const os::MessageRequest& request) {
    // The owner may close while the box is up; the box is then gone with it.
    QPointer<QMessageBox> box = createBox(request);
    const int pressed = box->exec();
    // Null when the owner took the box with it, and deleting null does nothing.
    delete box.data();
    // If the box was destroyed while up, exec() returned QDialog::Rejected, 0, which matches no
    // button and takes the default branch.
    switch (pressed) {
        case QMessageBox::Yes:
            return os::MessageResult::Yes;
        case QMessageBox::No:
            return os::MessageResult::No;
        case QMessageBox::Ok:
            return os::MessageResult::Ok;
        case QMessageBox::Cancel:
            return os::MessageResult::Cancel;
        default:
            // Closed with Esc or the title bar: what the box's cancel
            // button would have answered.
            if (request.kind == os::MessageKind::QuestionCancel) {
                return os::MessageResult::Cancel;
            }
            return request.kind == os::MessageKind::Question ||
                           request.kind == os::MessageKind::WarningQuestion
                       ? os::MessageResult::No
                       : os::MessageResult::Ok;
    }
}

}  // namespace widgets
