#include "platform/os/desktop_links.h"

#include <QRegularExpression>

namespace os {

namespace {

// A scheme followed by its colon; "host:8080" is a host and its port.
bool hasScheme(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d)"));
    return scheme.match(text).hasMatch();
}

bool hasBlankOrControl(const QString& text) {
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format) {
            return true;
        }
    }
    return false;
}

}  // namespace

QUrl WebLinkUrl(const QString& text) {
    QString address = text.trimmed();
    if (address.isEmpty() || hasBlankOrControl(address)) {
        return {};
    }
    if (!hasScheme(address)) {
        address = (address.startsWith(QLatin1String("//")) ? QStringLiteral("http:")
                                                           : QStringLiteral("http://")) +
                  address;
    }
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        return {};
    }
    return url;
}

QUrl MailLinkUrl(const QString& text) {
    const QString address = text.trimmed();
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at <= 0 || at == address.size() - 1 || hasBlankOrControl(address)) {
        return {};
    }
    // Every character but the unreserved ones and the "@" is encoded: a "?"
    // becomes %3F, so no query ever starts.
    const QByteArray encoded = QUrl::toPercentEncoding(address, QByteArrayLiteral("@"));
    return QUrl::fromEncoded(QByteArrayLiteral("mailto:") + encoded, QUrl::StrictMode);
}

}  // namespace os
