/*
 * Turns a caption into rich text with its key letter underlined and finds the link that a pressed
 * letter runs. The caption is scanned twice, for the letter and for the markup, and both scans
 * must treat "&&" alike, or the underlined letter would not be the one that answers.
 */
#include "app/command_link.h"

#include <QColor>

TCommandLink::TCommandLink(const QString& caption, const QString& hint, QWidget* parent)
    : TLinkLabel(QString(), parent), caption_(caption) {
    setTextFormat(Qt::RichText);
    setText(MnemonicHtml(caption));
    setToolTip(hint);
    setColours(Qt::black, QColor(26, 164, 204), false);
}

QChar TCommandLink::Mnemonic() const {
    for (qsizetype i = 0; i + 1 < caption_.size(); ++i) {
        if (caption_.at(i) != QLatin1Char('&')) {
            continue;
        }
        if (caption_.at(i + 1) == QLatin1Char('&')) {
            // Steps over the whole pair, so that in "A&&B&C" the second "&" does not mark "B" and
            // the result is "C".
            ++i;
            continue;
        }
        return caption_.at(i + 1).toUpper();
    }
    return {};
}

void TCommandLink::Click() {
    if (isEnabled()) {
        emit clicked();
    }
}

void TCommandLink::SetDefault(bool on) {
    if (default_ == on) {
        return;
    }
    default_ = on;
    QFont f = font();
    f.setBold(on);
    setFont(f);
}

QString MnemonicHtml(const QString& caption) {
    QString html;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c == QLatin1Char('&') && i + 1 < caption.size()) {
            const QChar next = caption.at(++i);
            if (next == QLatin1Char('&')) {
                html += QStringLiteral("&amp;");
            } else {
                html +=
                    QStringLiteral("<u>") + QString(next).toHtmlEscaped() + QStringLiteral("</u>");
            }
            continue;
        }
        html += c == QLatin1Char(' ') ? QStringLiteral("&nbsp;") : QString(c).toHtmlEscaped();
    }
    return html;
}

bool TriggerMnemonic(QWidget* root, QChar letter) {
    const QChar wanted = letter.toUpper();
    for (TCommandLink* link : root->findChildren<TCommandLink*>()) {
        // Visibility is judged relative to `root`, so a link counts even before its window is
        // shown. An unusable link is passed over for a later one with the same letter.
        if (link->Mnemonic() == wanted && link->isEnabled() && link->isVisibleTo(root)) {
            link->Click();
            return true;
        }
    }
    return false;
}
