#include "app/help.h"

#include "data/app_context.h"
#include "data/messages.h"
#include "platform/os/desktop_links.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {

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
    // xdg-open under the hood, with the address as one argument.
    return QDesktopServices::openUrl(url);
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

QString HelpContentsFile() {
    return AppPaths().HelpFolder + QStringLiteral("Tallivex.html");
}

void ShowHelpContents() {
    const QString file = HelpContentsFile();
    if (!QFileInfo(file).isFile()) {
        ShowInfoMessage(QFileInfo(file).fileName() + QStringLiteral(" could not be located."));
        return;
    }
    OpenOnDesktop(QUrl::fromLocalFile(file));
}
