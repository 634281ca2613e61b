#pragma once

// Test helpers: environment variables set for the length of a test, and a
// private set of XDG folders so that tests never touch the real user's
// desktop files.

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <map>
#include <optional>

namespace testsupport {

class ScopedEnvironment {
  public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (const auto& [name, old] : saved_) {
            if (old) {
                qputenv(name.constData(), *old);
            } else {
                qunsetenv(name.constData());
            }
        }
    }

    void set(const QByteArray& name, const QByteArray& value) {
        remember(name);
        qputenv(name.constData(), value);
    }
    void unset(const QByteArray& name) {
        remember(name);
        qunsetenv(name.constData());
    }

  private:
    void remember(const QByteArray& name) {
        if (saved_.count(name) == 0) {
            saved_[name] = qEnvironmentVariableIsSet(name.constData())
                               ? std::optional<QByteArray>(qgetenv(name.constData()))
                               : std::nullopt;
        }
    }

    std::map<QByteArray, std::optional<QByteArray>> saved_;
};

// XDG_DATA_HOME and XDG_CONFIG_HOME in a temporary folder; the system data
// folder stays /usr/share so that the base MIME types are known. No
// desktop is named, so xdg-utils take their generic paths.
class XdgSandbox {
  public:
    XdgSandbox() {
        env_.set("XDG_DATA_HOME", QFile::encodeName(dataHome()));
        env_.set("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
        env_.set("XDG_DATA_DIRS", "/usr/share");
        env_.set("XDG_CONFIG_DIRS", QFile::encodeName(dir_.filePath(QStringLiteral("etc-xdg"))));
        for (const char* name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
                                 "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                 "MATE_DESKTOP_SESSION_ID", "DISPLAY", "WAYLAND_DISPLAY"}) {
            env_.unset(name);
        }
        QDir().mkpath(dataHome());
        QDir().mkpath(configHome());
    }

    QString root() const { return dir_.path(); }
    QString dataHome() const { return dir_.filePath(QStringLiteral("data")); }
    QString configHome() const { return dir_.filePath(QStringLiteral("config")); }
    bool isValid() const { return dir_.isValid(); }

  private:
    QTemporaryDir dir_;
    ScopedEnvironment env_;
};

}  // namespace testsupport
