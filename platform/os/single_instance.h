#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace os {

// Lets one instance of a program run per user. The first instance holds a
// lock file and listens on a local socket, both in the user's private
// runtime folder and named after `name` and the user's id. A later start
// finds the lock held, asks the running instance over the socket to raise
// its window and gives up. A lock left by an instance that was killed is
// recognised as stale (its process is gone), and its socket is removed
// before listening, so a crash never blocks the next start.
class SingleInstanceGuard : public QObject {
    Q_OBJECT
  public:
    explicit SingleInstanceGuard(const QString& name, QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when this is the first instance: it now holds the name until the
    // guard is destroyed. False when another instance runs; that instance
    // was asked to raise its window (when it could be reached).
    bool claim();
    bool isFirst() const { return first_; }

    QString socketPath() const { return socketPath_; }
    QString lockPath() const { return lockPath_; }

    // How long a second start keeps trying to reach an instance that holds
    // the lock but is not listening yet (it may be starting up).
    static constexpr int kConnectWaitMs = 5000;

  signals:
    // A later start asked for the window to be restored and brought forward.
    void raiseRequested();

  private:
    bool becomeFirst();
    bool askFirstToRaise();
    void onNewConnection();

    QString socketPath_;
    QString lockPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    bool first_ = false;
};

// Called first thing at start-up. Returns the guard (keep it for the whole
// run and connect its raiseRequested signal to the main window) in the
// first instance; returns nullptr when another instance runs, after asking
// it to raise its window: the caller then ends at once with exit code 0.
[[nodiscard]] std::unique_ptr<SingleInstanceGuard> EnsureSingleInstance(const QString& name);

}  // namespace os
