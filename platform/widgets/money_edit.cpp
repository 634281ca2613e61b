#include "platform/widgets/money_edit.h"

#include "platform/format/display_format.h"
#include "platform/widgets/read_only_look.h"
#include "platform/widgets/refusal_word.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QValidator>

namespace widgets {

namespace {

// Lets through what is a number or can still become one: a leading minus,
// digits, one decimal separator and at most four decimals.
class MoneyValidator : public QValidator {
  public:
    MoneyValidator(const QLocale& locale, QObject* parent) : QValidator(parent), locale_(locale) {}

    State validate(QString& input, int& pos) const override {
        (void)pos;
        const QString decimal = locale_.decimalPoint();
        qsizetype at = 0;
        if (input.startsWith(QLatin1Char('-'))) {
            at = 1;
        }
        int whole = 0;
        int fraction = -1;  // -1: no separator yet
        for (; at < input.size(); ++at) {
            const QChar c = input.at(at);
            if (c.isDigit() && c.unicode() < 128) {
                if (fraction >= 0) {
                    if (++fraction > 4) {
                        return Invalid;
                    }
                } else if (++whole > 14) {
                    return Invalid;
                }
            } else if (QString(c) == decimal && fraction < 0) {
                fraction = 0;
            } else {
                return Invalid;
            }
        }
        return (whole > 0 || fraction > 0) ? Acceptable : Intermediate;
    }

  private:
    QLocale locale_;
};

}  // namespace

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
    setValidator(new MoneyValidator(locale_, this));
    showValue();
}

void MoneyEdit::setValue(db::Currency value) {
    if (takingBack_ && value == value_) {
        // The code that follows the edit shows the value a refused entry
        // went back to: the refused text stays for the user to put right.
        return;
    }
    const bool changed = value != value_;
    value_ = value;
    showValue();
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
    QString plain = text.trimmed();
    if (plain.isEmpty() || plain == QLatin1String("-")) {
        *out = db::Currency();
        return true;
    }
    plain.replace(locale_.decimalPoint(), QStringLiteral("."));
    if (plain.endsWith(QLatin1Char('.'))) {
        plain.chop(1);
    }
    return db::Currency::parse(plain, out);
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
    if (lowest_ && text.trimmed() == QLatin1String("-") && *lowest_ >= db::Currency()) {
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
    if (refused_) {
        if (refusal_ != told) {
            tellRefusal();
        }
        // The entry is refused as a whole: the figures taken on the way
        // (12 of 125) go too, and the edit holds the value it had when the
        // user came to it.
        if (value_ != entered_) {
            value_ = entered_;
            takingBack_ = true;
            emit valueChanged(value_);
            takingBack_ = false;
        }
        return;
    }
    // A value the edit can take: the word about the refused one goes.
    WithdrawRefusal(this);
    db::Currency typedValue;
    if (!parseTyped(text, &typedValue) || typedValue == value_) {
        return;
    }
    value_ = typedValue;
    emit valueChanged(value_);
}

void MoneyEdit::keyPressEvent(QKeyEvent* event) {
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
    if (!refused_) {
        entered_ = value_;
    }
    if (!isReadOnly()) {
        setText(plainText());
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
