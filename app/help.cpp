#include "app/help.h"

#include "data/app_context.h"
#include "data/messages.h"
#include "platform/os/desktop_links.h"
#include "platform/os/process.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace {

// How long xdg-open is given to tell that nothing can open the address.
constexpr int kOpenWaitMs = 3000;

TDesktopOpener& opener() {
    static TDesktopOpener current;
    return current;
}

}  // namespace

TDesktopOpener SetDesktopOpener(TDesktopOpener opener_) {
    TDesktopOpener previous = std::move(opener());
    opener() = std::move(opener_);
    return previous;
}

bool OpenOnDesktop(const QUrl& url) {
    if (opener()) {
        return opener()(url);
    }
    // xdg-open with the address as one argument; it tells at once when
    // no program on this desktop can open it, and may then stay as long as
    // the browser it started.
    const QString argument = url.isLocalFile() ? url.toLocalFile() : url.toString();
    const os::HandOffResult run = os::handOff(QStringLiteral("xdg-open"), {argument}, kOpenWaitMs);
    if (!run.started) {
        return QDesktopServices::openUrl(url);
    }
    return run.taken();
}

void OpenProductHomePage() {
    OpenOnDesktop(QUrl(ProductHomePage));
}

void OpenMailTo(const QString& address) {
    OpenMailLink(address);
}

bool OpenWebLink(const QString& text) {
    const QUrl url = os::WebLinkUrl(text);
    return !url.isEmpty() && OpenOnDesktop(url);
}

bool OpenMailLink(const QString& text) {
    const QUrl url = os::MailLinkUrl(text);
    return !url.isEmpty() && OpenOnDesktop(url);
}

QString HelpNotOpenedText(const QString& file) {
    return QStringLiteral(
               "The help could not be shown: no program on this computer opens web pages. "
               "Please install a web browser, or open the help file %1 in one.")
        .arg(QDir::toNativeSeparators(file));
}

QString HelpContentsFile() {
    return AppPaths().HelpFolder + QStringLiteral("Tallivex.html");
}

void ShowHelpContents() {
    const QString file = HelpContentsFile();
    if (!QFileInfo(file).isFile()) {
        ShowInfoMessage(QFileInfo(file).fileName() + QStringLiteral(" could not be located."));
        return;
    }
    if (!OpenOnDesktop(QUrl::fromLocalFile(file))) {
        ShowInfoMessage(HelpNotOpenedText(file));
    }
}
