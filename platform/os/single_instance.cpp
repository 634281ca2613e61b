#include "platform/os/single_instance.h"

#include "platform/os/folders.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <unistd.h>

namespace os {

namespace {

constexpr char kRaiseRequest[] = "raise\n";
constexpr char kRaiseReply[] = "ok\n";

// sockaddr_un holds 108 bytes with the terminating zero.
constexpr int kMaxSocketPath = 100;

QString privateFolder() {
    QString folder = runtimeFolder();
    if (folder.isEmpty()) {
        // No runtime folder could be made: fall back to the temporary
        // folder; the user id in the name still keeps users apart.
        folder = QDir::tempPath();
    }
    return withTrailingSeparator(folder);
}

}  // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString& name, QObject* parent) : QObject(parent) {
    const QString folder = privateFolder();
    QString base = name + u'-' + QString::number(::getuid());
    if ((folder + base).toLocal8Bit().size() > kMaxSocketPath) {
        base = QString::fromLatin1(
            QCryptographicHash::hash(base.toUtf8(), QCryptographicHash::Sha1).toHex().left(24));
    }
    socketPath_ = folder + base;
    lockPath_ = socketPath_ + QStringLiteral(".lock");
    lock_ = std::make_unique<QLockFile>(lockPath_);
    // The lock is held for the whole run, possibly for days: it must never
    // count as stale by age, only when its process is gone.
    lock_->setStaleLockTime(0);
}

SingleInstanceGuard::~SingleInstanceGuard() {
    if (server_ != nullptr) {
        server_->close();
    }
    if (first_) {
        lock_->unlock();
    }
}

bool SingleInstanceGuard::claim() {
    if (first_) {
        return true;
    }
    const QDeadlineTimer deadline(kConnectWaitMs);
    for (;;) {
        if (lock_->tryLock(0)) {
            return becomeFirst();
        }
        if (lock_->error() == QLockFile::PermissionError ||
            lock_->error() == QLockFile::UnknownError) {
            // The lock cannot be made at all; running unguarded is better
            // than refusing to start.
            qWarning("single instance: cannot create %s", qPrintable(lockPath_));
            first_ = true;
            return true;
        }
        if (askFirstToRaise()) {
            return false;
        }
        if (deadline.hasExpired()) {
            // Held by a live process that does not answer: it is there, so
            // this start still gives way.
            return false;
        }
        QThread::msleep(50);
    }
}

bool SingleInstanceGuard::becomeFirst() {
    first_ = true;
    // A socket left by a killed instance would make listen() fail.
    QLocalServer::removeServer(socketPath_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_)) {
        qWarning("single instance: cannot listen on %s: %s", qPrintable(socketPath_),
                 qPrintable(server_->errorString()));
        return true;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstanceGuard::onNewConnection);
    return true;
}

bool SingleInstanceGuard::askFirstToRaise() {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(500)) {
        return false;
    }
    socket.write(kRaiseRequest);
    if (!socket.waitForBytesWritten(1000)) {
        return false;
    }
    // Wait for the answer, so that the request has been taken before this
    // process ends; a missing answer still counts as delivered.
    while (!socket.canReadLine() && socket.waitForReadyRead(2000)) {
    }
    socket.disconnectFromServer();
    return true;
}

void SingleInstanceGuard::onNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine();
                if (line == kRaiseRequest) {
                    socket->write(kRaiseReply);
                    socket->flush();
                    emit raiseRequested();
                }
            }
            // Nobody sends more than one short line; a peer that floods the
            // socket without a line end is dropped.
            if (socket->bytesAvailable() > 1024) {
                socket->abort();
            }
        });
    }
}

std::unique_ptr<SingleInstanceGuard> EnsureSingleInstance(const QString& name) {
    auto guard = std::make_unique<SingleInstanceGuard>(name);
    if (!guard->claim()) {
        return nullptr;
    }
    return guard;
}

}  // namespace os
