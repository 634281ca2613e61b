/*
 * Guards Qt's event dispatch, so a std::exception from a handler ends that one delivery with
 * false.
 */
#include "app/program_application.h"

#include "data/messages.h"
#include "platform/db/dataset.h"

#include <exception>

TProgramApplication::TProgramApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TProgramApplication::notify(QObject* receiver, QEvent* event) {
    return DeliverShowingErrors([&] { return QApplication::notify(receiver, event); });
}

bool DeliverShowingErrors(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (const db::Abort&) {
        // Listed before the std::exception handler, so an Abort shows no box even if it derives
        // from that class.
        return false;
    } catch (const std::exception& e) {
        ShowErrorMessage(QStringLiteral("The action could not be completed:\n\n%1")
                             .arg(QString::fromUtf8(e.what())));
        return false;
    }
}
