#include "platform/widgets/money_edit.h"

#include "platform/format/display_format.h"
#include "platform/format/typed_number.h"
#include "platform/widgets/read_only_look.h"
#include "platform/widgets/refusal_word.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTimer>

namespace widgets {

MoneyEdit::MoneyEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A figure greyed out (a saved document's, a locked rate's on its
    // silver) is still read: the style's grey for disabled text is about as
    // light as the grey behind it.
    QPalette colours = palette();
    colours.setColor(QPalette::Disabled, QPalette::Text, ReadOnlyTextColour());
    setPalette(colours);
    setNumberLocale(QLocale());
    connect(this, &QLineEdit::textEdited, this, &MoneyEdit::typed);
    showValue();
}

void MoneyEdit::setNumberLocale(const QLocale& locale) {
    locale_ = locale;
    locale_.setNumberOptions(QLocale::OmitGroupSeparator);
    showValue();
}

void MoneyEdit::setValue(db::Currency value) {
    const bool changed = value != value_;
    value_ = value;
    // The value being typed, given back by a window that shows all its
    // figures again whenever one changes, leaves the text as typed: "12,5"
    // is not turned into "12.5", nor "1,2" of "1,234.50" into "1.2", under
    // the caret; nor is a text that is no number yet, for which the value
    // went back, put away while it is typed. Set at another time, the
    // value replaces a text that is no number.
    const bool typedShown = hasFocus() && isModified() && (givingBack_ || !holdsRefusedText());
    if (changed || !typedShown) {
        showValue();
    }
    if (changed) {
        emit valueChanged(value_);
    }
}

void MoneyEdit::setDisplayFormat(const QString& format) {
    format_ = format;
    showValue();
}

QString MoneyEdit::plainText() const {
    // Four decimals without the zeros that mean nothing: 12.5, not 12.5000.
    QString text = value_.toString();
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    text.replace(QLatin1Char('.'), locale_.decimalPoint());
    return text;
}

QString MoneyEdit::displayText() const {
    if (format_.isEmpty()) {
        return plainText();
    }
    return display::formatValue(QVariant::fromValue(value_), format_, locale_);
}

void MoneyEdit::showValue() {
    // Setting the text programmatically sends no textEdited, so the value
    // stays as given.
    refused_ = false;
    unread_ = false;
    held_ = value_;
    setText(hasFocus() && !isReadOnly() ? plainText() : displayText());
}

void MoneyEdit::setLocked(bool locked) {
    locked_ = locked;
    setReadOnly(locked);
    setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
    // Unlocked, each state takes the standard colour again: a disabled edit
    // (a saved document's rate) shows disabled, not white.
    QPalette colours = palette();
    const QPalette standard = QApplication::palette(this);
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base,
                         locked ? QColor(192, 192, 192) : standard.color(group, QPalette::Base));
    }
    setPalette(colours);
    showValue();
}

bool MoneyEdit::parseTyped(const QString& text, db::Currency* out) const {
    const QString plain = text.trimmed();
    if (plain.isEmpty() || plain == QLatin1String("-") || plain == locale_.negativeSign()) {
        *out = db::Currency();
        return true;
    }
    return display::ReadTypedMoney(plain, locale_, out);
}

QString MoneyEdit::refusalText() const {
    if (refused_) {
        return refusal_;
    }
    QString why;
    db::Currency typedValue;
    if (unread_ && !display::ReadTypedMoney(text(), locale_, &typedValue, &why)) {
        return why;
    }
    return {};
}

void MoneyEdit::tellUnread() {
    const QString why = refusalText();
    TellRefusal(this, why);
    emit entryRefused(why);
}

void MoneyEdit::refuseBelow(db::Currency lowest, const QString& why) {
    lowest_ = lowest;
    belowWhy_ = why;
}

void MoneyEdit::refuseAbove(db::Currency highest, const QString& why) {
    highest_ = highest;
    aboveWhy_ = why;
}

bool MoneyEdit::refuses(const QString& text, QString* why) const {
    const QString plain = text.trimmed();
    if (lowest_ && *lowest_ >= db::Currency() &&
        (plain == QLatin1String("-") || plain == locale_.negativeSign())) {
        // The start of a negative number, where none is taken.
        *why = belowWhy_;
        return true;
    }
    db::Currency typedValue;
    if ((!lowest_ && !highest_) || !parseTyped(text, &typedValue)) {
        return false;
    }
    if (lowest_ && typedValue < *lowest_) {
        *why = belowWhy_;
        return true;
    }
    if (highest_ && typedValue > *highest_) {
        *why = aboveWhy_;
        return true;
    }
    return false;
}

void MoneyEdit::tellRefusal() {
    TellRefusal(this, refusal_);
    emit entryRefused(refusal_);
}

bool MoneyEdit::takeBackRefused() {
    if (!refused_) {
        return false;
    }
    showValue();
    return true;
}

void MoneyEdit::typed(const QString& text) {
    // Said once as the text turns into a refused value, and again only
    // when it is refused for the other bound.
    const QString told = refused_ ? refusal_ : QString();
    refused_ = refuses(text, &refusal_);
    db::Currency typedValue;
    if (refused_) {
        unread_ = false;
        if (refusal_ != told) {
            tellRefusal();
        }
        // The entry is refused as a whole: the figures taken on the way
        // (12 of 125) go too, and the edit holds the value it had when the
        // user came to it.
        typedValue = held_;
    } else {
        // A value the edit can take, or a text that is no number yet: the
        // word about the refused one goes.
        WithdrawRefusal(this);
        unread_ = !parseTyped(text, &typedValue);
        if (unread_) {
            // Until the text is a number again the edit holds the value it
            // had before the typing, never one read from a part of the text
            // ("555" of "555-0300").
            typedValue = held_;
        }
    }
    if (typedValue == value_) {
        return;
    }
    value_ = typedValue;
    const QScopedValueRollback<bool> givingBack(givingBack_, true);
    emit valueChanged(value_);
}

void MoneyEdit::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && unread_) {
        // Enter acts on no text that is no number: it stays, selected to be
        // put right, told, and the window's default command waits.
        selectAll();
        tellUnread();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && takeBackRefused()) {
        // Enter acts on the value the edit holds, never on one it refused:
        // the value goes back, selected for typing over, and nothing else
        // (the window's default command) is done.
        selectAll();
        tellRefusal();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void MoneyEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (!isReadOnly()) {
        if (!unread_) {
            if (!refused_) {
                held_ = value_;
            }
            setText(plainText());
        }
        // After the mouse press that gave the focus has placed the caret.
        QTimer::singleShot(0, this, [this] {
            if (hasFocus()) {
                selectAll();
            }
        });
    }
}

void MoneyEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (unread_) {
        // A text that is no number stays to be put right, as a mistyped ID
        // does, and the edit keeps the value it had; a window's command
        // that reads the box stops at it.
        if (event->reason() != Qt::ActiveWindowFocusReason &&
            event->reason() != Qt::PopupFocusReason) {
            tellUnread();
        }
        return;
    }
    // A refused value is not kept for later, even when the focus only
    // went to a menu or another window for a moment.
    const bool refused = refused_;
    refused_ = false;
    setText(displayText());
    if (refused && event->reason() != Qt::ActiveWindowFocusReason &&
        event->reason() != Qt::PopupFocusReason) {
        tellRefusal();
    }
}

bool MoneyEdit::focusNextPrevChild(bool next) {
    if (unread_) {
        // The focus stays on the text, selected to be put right.
        selectAll();
        tellUnread();
        return true;
    }
    if (takeBackRefused()) {
        // The focus stays, on the value the edit had, selected for typing
        // over.
        selectAll();
        tellRefusal();
        return true;
    }
    return QLineEdit::focusNextPrevChild(next);
}

}  // namespace widgets
