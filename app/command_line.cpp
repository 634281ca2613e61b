#include "app/command_line.h"

#include "data/messages.h"
#include "data/schema_upgrade.h"
#include "platform/db/db_error.h"

#include <QFileInfo>

namespace {

QString upperExtension(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toUpper();
}

// A switch is a slash and a word ("/B", "/x"). Anything else that begins
// with a slash is an absolute path here, and the file manager starts the
// program with exactly that.
bool isSwitch(const QString& argument) {
    return argument.startsWith(QLatin1Char('/')) && argument.indexOf(QLatin1Char('/'), 1) < 0 &&
           !argument.contains(QLatin1Char('.'));
}

}  // namespace

QString BackupPathMissingMessage() {
    return QStringLiteral("Please pass in the path of the %1 data file that you want to backup.")
        .arg(ProductTitle);
}

QString NoSuchFileMessage() {
    return QStringLiteral("The file path parameter that you pass in does not exist.");
}

TCommandLine ParseCommandLine(const QStringList& arguments,
                              const std::function<bool(const QString&)>& fileExists) {
    if (arguments.isEmpty()) {
        return {};
    }
    const QString& first = arguments.first();
    if (isSwitch(first)) {
        if (first.toUpper() != QLatin1String("/B")) {
            return {TCommandLineAction::Ignored, {}, {}};
        }
        if (arguments.size() < 2) {
            return {TCommandLineAction::Refused, {}, BackupPathMissingMessage()};
        }
        const QString file = arguments.mid(1).join(QLatin1Char(' '));
        if (upperExtension(file) != QLatin1String(".ZQV")) {
            return {TCommandLineAction::Refused, file, NotADataFileMessage()};
        }
        const bool exists = fileExists ? fileExists(file) : QFileInfo(file).isFile();
        if (!exists) {
            return {TCommandLineAction::Refused, file, NoSuchFileMessage()};
        }
        return {TCommandLineAction::Backup, file, {}};
    }
    const QString file = arguments.join(QLatin1Char(' '));
    const QString extension = upperExtension(file);
    if (extension == QLatin1String(".ZQB")) {
        return {TCommandLineAction::Restore, file, {}};
    }
    if (extension == QLatin1String(".ZQV")) {
        return {TCommandLineAction::Open, file, {}};
    }
    return {TCommandLineAction::OtherFile, file, {}};
}

QString OpenFailureMessage(const std::exception& error) {
    const auto* dbError = dynamic_cast<const db::DbError*>(&error);
    if (dbError != nullptr && dbError->kind() == db::ErrorKind::NotADatabase) {
        return NotADataFileMessage();
    }
    // Every other database error is told too: ending without a word would
    // leave the user guessing why the program did not start.
    return QStringLiteral(
               "An error has occurred while trying to open this %1 data file. The error message "
               "is:\n\n%2\n%3")
        .arg(ProductTitle, UpgradeErrorClass(error), UpgradeErrorText(error));
}

std::int64_t SplashWaitMs(std::int64_t elapsedMs) {
    if (elapsedMs < 0) {
        elapsedMs = 0;
    }
    // "More than" the minimum: at exactly 3000 ms one more millisecond.
    return elapsedMs > SplashMinimumMs ? 0 : SplashMinimumMs + 1 - elapsedMs;
}
