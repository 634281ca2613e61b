#include "platform/widgets/query_progress.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/widgets/window_frame.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>

namespace widgets {

namespace {

// What the user sees once a run takes more than a moment.
class ProgressWindow : public QDialog {
  public:
    ProgressWindow(QWidget* parent, const QString& title) : QDialog(parent) {
        setObjectName(QStringLiteral("frmQueryProgress"));
        setWindowTitle(title);
        setWindowModality(Qt::ApplicationModal);
        auto* text =
            new QLabel(QStringLiteral("The query is running. Click Cancel to stop it."), this);
        text->setObjectName(QStringLiteral("lblQuery"));
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("pbQuery"));
        bar->setRange(0, 0);  // how long it takes is not known
        bar->setTextVisible(false);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("btnCancel"));
        cancel->setDefault(true);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(cancel);
        auto* column = new QVBoxLayout(this);
        column->addWidget(text);
        column->addWidget(bar);
        column->addLayout(buttons);
        setMinimumWidth(std::max(360, widthForTitle(title)));
        adjustSize();
        centreOnParent(this);
    }
};

bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::Close:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

// Keeps the user's input from every window but the progress window while
// a run lasts: a modal window alone would let it through before it shows,
// and to anything that delivers input without the window system.
class InputGate : public QObject {
  public:
    void allow(QWidget* window) { allowed_ = window; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!isUserInput(event->type())) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr && event->type() != QEvent::Shortcut) {
            return false;  // the native window's share: its widget gets the event next
        }
        if (widget != nullptr && allowed_ != nullptr &&
            (widget == allowed_ || allowed_->isAncestorOf(widget))) {
            return false;
        }
        event->ignore();
        return true;
    }

  private:
    QPointer<QWidget> allowed_;
};

}  // namespace

QueryProgress::QueryProgress(QWidget* parent, QString title, qint64 rowLimit, int delayMs)
    : parent_(parent), title_(std::move(title)), rowLimit_(rowLimit), delayMs_(delayMs) {}

void QueryProgress::run(db::Connection& connection, const Work& work) {
    if (!connection.isOpen()) {
        throw db::DbError(db::ErrorKind::Other, QStringLiteral("The database is not open."));
    }
    db::QueryControl control(rowLimit_);
    // A connection of the run's own: the caller's stays free for the
    // windows, and closing this one ends the run's read of the file.
    db::Connection reader;
    reader.copyRulesFrom(connection);
    reader.setQueryControl(&control);
    const QString path = connection.path();

    QEventLoop loop;
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            reader.open(path, db::Connection::OpenMode::ReadOnly);
            work(reader, control);
        } catch (...) {
            failure = std::current_exception();
        }
        reader.close();
        done.store(true);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    }));

    InputGate gate;
    qApp->installEventFilter(&gate);
    worker->start();
    // Whatever ends this call, the work ends first: it uses what is here.
    const auto join = qScopeGuard([&] {
        control.cancel();
        worker->wait();
        qApp->removeEventFilter(&gate);
    });

    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, &loop, &QEventLoop::quit);
    delay.start(delayMs_);
    if (!done.load()) {
        loop.exec();
    }
    if (!done.load()) {
        ProgressWindow window(parent_ != nullptr ? parent_->window() : nullptr, title_);
        QObject::connect(&window, &QDialog::rejected, [&control] { control.cancel(); });
        gate.allow(&window);
        // The hourglass of the work that started the run stays off the
        // one button the user may press now.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        window.show();
        while (!done.load()) {
            loop.exec();
        }
    }
    worker->wait();
    if (control.cancelled()) {
        throw db::DbError(db::ErrorKind::Cancelled, db::cancelledText());
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace widgets
