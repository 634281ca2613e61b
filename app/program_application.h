#pragma once

// The program's application object. Qt delivers every click, key and timer
// through notify(); an error a handler does not catch itself (most often the
// company file held by another workstation longer than the busy timeout)
// would otherwise unwind through Qt's event loop and end the program,
// losing whatever the user had typed. Here it becomes an error box and the
// event is dropped; the transaction guards have already rolled back on the
// way out, so the file is as it was.

#include <QApplication>

#include <functional>

class TProgramApplication : public QApplication {
  public:
    TProgramApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs one delivery; an escaping error is shown in the error box and the
// delivery counts as not handled. A db::Abort (a step the user or a check
// already refused with its own message) passes silently.
bool DeliverShowingErrors(const std::function<bool()>& deliver);
