#include "platform/widgets/date_edit.h"

#include "platform/db/date_text.h"
#include "platform/widgets/keyboard.h"
#include "platform/widgets/refusal_word.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <optional>
#include <vector>

namespace widgets {

namespace {

// ------------------------------------------------------------ reading a typed date

enum class Part { Day, Month, MonthName, Year, DayName, Word };

struct FormatPart {
    Part part;
    QString word;  // Word: a literal word of the format ("de")
};

// The parts of a date format, in order; what stands between them (spaces,
// slashes, quoted signs) is left out, since a typed date may part them with
// anything. Quoted words and letters that are no date part are words the
// typed text may carry or leave out.
std::vector<FormatPart> formatParts(const QString& format) {
    std::vector<FormatPart> parts;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            qsizetype end = i + 1;
            QString quoted;
            while (end < n) {
                if (format.at(end) == u'\'') {
                    if (end + 1 < n && format.at(end + 1) == u'\'') {
                        quoted += u'\'';
                        end += 2;
                        continue;
                    }
                    break;
                }
                quoted += format.at(end++);
            }
            for (const QString& w :
                 quoted.split(QRegularExpression(QStringLiteral("[^\\w]+")), Qt::SkipEmptyParts)) {
                parts.push_back({Part::Word, w});
            }
            i = end + 1;
            continue;
        }
        if (!c.isLetter()) {
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && format.at(i + run) == c) {
            ++run;
        }
        if (c == u'd') {
            parts.push_back({run >= 3 ? Part::DayName : Part::Day, {}});
        } else if (c == u'M') {
            parts.push_back({run >= 3 ? Part::MonthName : Part::Month, {}});
        } else if (c == u'y') {
            parts.push_back({Part::Year, {}});
        } else {
            parts.push_back({Part::Word, format.mid(i, run)});
        }
        i += run;
    }
    return parts;
}

struct Token {
    bool number = false;
    QString text;
    int value = 0;  // a number's value
};

// The runs of digits and of letters in what was typed; all else parts them.
std::vector<Token> tokens(const QString& text) {
    std::vector<Token> out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        if (c.isDigit()) {
            Token t{true, {}, 0};
            while (i < n && text.at(i).isDigit()) {
                t.text += text.at(i);
                // Numbers longer than a year are no part of a date; the cap
                // only keeps the value from overflowing.
                if (t.text.size() <= 6) {
                    t.value = t.value * 10 + text.at(i).digitValue();
                }
                ++i;
            }
            out.push_back(t);
        } else if (c.isLetter() || c.isMark()) {
            Token t;
            while (i < n && (text.at(i).isLetter() || text.at(i).isMark())) {
                t.text += text.at(i++);
            }
            out.push_back(t);
        } else {
            ++i;
        }
    }
    return out;
}

QString plainName(const QString& name) {
    QString s = name.toCaseFolded();
    s.remove(u'.');
    return s;
}

// A locale's names of months or of days: QLocale::monthName and
// standaloneMonthName, or dayName and standaloneDayName.
using NameOf = QString (QLocale::*)(int, QLocale::FormatType) const;

// The number (1 up) of the name `word` stands for among `count` names: a
// whole name or its short form, as in a sentence or standing alone, or the
// start (three letters or more) of only one of them; 0 for none.
int nameNumber(const QString& word, int count, const QLocale& locale, NameOf name,
               NameOf standalone) {
    const QString typed = plainName(word);
    int started = 0;
    int starts = 0;
    for (int k = 1; k <= count; ++k) {
        bool starting = false;
        for (const NameOf of : {name, standalone}) {
            for (const QLocale::FormatType form : {QLocale::LongFormat, QLocale::ShortFormat}) {
                const QString plain = plainName((locale.*of)(k, form));
                if (plain.isEmpty()) {
                    continue;
                }
                if (plain == typed) {
                    return k;
                }
                if (typed.size() >= 3 && plain.startsWith(typed)) {
                    starting = true;
                }
            }
        }
        if (starting) {
            started = k;
            ++starts;
        }
    }
    return starts == 1 ? started : 0;
}

int monthNumber(const QString& word, const QLocale& locale) {
    return nameNumber(word, 12, locale, &QLocale::monthName, &QLocale::standaloneMonthName);
}

bool isDayName(const QString& word, const QLocale& locale) {
    return nameNumber(word, 7, locale, &QLocale::dayName, &QLocale::standaloneDayName) != 0;
}

// A year as typed: four digits as they are; two in the window that moves
// with today (TwoDigitYear); any other length is no year.
std::optional<int> typedYear(const Token& t) {
    if (t.text.size() == 4) {
        return t.value;
    }
    if (t.text.size() == 2) {
        return TwoDigitYear(t.value);
    }
    return std::nullopt;
}

QDate dateInFormat(const std::vector<Token>& typed, const QString& format, const QLocale& locale) {
    const std::vector<FormatPart> parts = formatParts(format);
    int day = 0;
    int month = 0;
    std::optional<int> year;
    std::size_t at = 0;
    for (const FormatPart& p : parts) {
        const Token* t = at < typed.size() ? &typed[at] : nullptr;
        switch (p.part) {
            case Part::Word:
                if (t != nullptr && !t->number &&
                    t->text.compare(p.word, Qt::CaseInsensitive) == 0) {
                    ++at;
                }
                continue;
            case Part::DayName:
                if (t != nullptr && !t->number && isDayName(t->text, locale)) {
                    ++at;
                }
                continue;
            case Part::Day:
                if (t == nullptr || !t->number || t->text.size() > 2) {
                    return {};
                }
                day = t->value;
                break;
            case Part::Month:
                if (t == nullptr || !t->number || t->text.size() > 2) {
                    return {};
                }
                month = t->value;
                break;
            case Part::MonthName:
                if (t == nullptr || t->number) {
                    return {};
                }
                month = monthNumber(t->text, locale);
                break;
            case Part::Year:
                if (t == nullptr || !t->number) {
                    return {};
                }
                year = typedYear(*t);
                if (!year) {
                    return {};
                }
                break;
        }
        ++at;
    }
    if (at != typed.size() || day == 0 || month == 0 || !year) {
        return {};
    }
    return QDate(*year, month, day);
}

QString exampleDates(const QString& displayFormat, const QLocale& locale) {
    // The 15th, so that which number is the day shows.
    const QDate sample(2025, 1, 15);
    const QString shortFormat = db::shortDateFormat(locale);
    const QString shown =
        locale.toString(sample, displayFormat.isEmpty() ? shortFormat : displayFormat);
    const QString numeric = locale.toString(sample, shortFormat);
    return shown == numeric ? shown : QStringLiteral("%1 or %2").arg(shown, numeric);
}

void selectQuietly(QLineEdit* edit) {
    const QSignalBlocker quiet(edit);
    edit->selectAll();
}

// Keys that change a line edit's text.
bool changesText(const QKeyEvent* key) {
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
        return true;
    }
    for (const QKeySequence::StandardKey edit :
         {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
          QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine}) {
        if (key->matches(edit)) {
            return true;
        }
    }
    const QString text = key->text();
    const Qt::KeyboardModifiers mods =
        key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
    // Ctrl+Alt is AltGr on some keyboards, which types signs.
    return !text.isEmpty() && text.at(0).isPrint() &&
           (mods == Qt::NoModifier || mods == (Qt::ControlModifier | Qt::AltModifier));
}

bool opensCalendar(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Down && mods == Qt::AltModifier) ||
           (key->key() == Qt::Key_F4 && mods == Qt::NoModifier);
}

}  // namespace

int TwoDigitYear(int twoDigits, QDate today) {
    const int first = today.year() - 50;
    return first + ((twoDigits - first) % 100 + 100) % 100;
}

QDate ParseTypedDate(const QString& text, const QString& displayFormat, const QLocale& locale) {
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        return {};
    }
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    if (const QRegularExpressionMatch m = iso.match(typed); m.hasMatch()) {
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    }
    const std::vector<Token> parts = tokens(typed);
    const QString shortFormat = db::shortDateFormat(locale);
    for (const QString& format : {displayFormat, shortFormat}) {
        if (format.isEmpty()) {
            continue;
        }
        const QDate d = dateInFormat(parts, format, locale);
        if (d.isValid()) {
            return d;
        }
    }
    return {};
}

QString DateRefusalText(const QString& text, const QString& displayFormat, const QLocale& locale) {
    const QString typed = text.trimmed();
    const QString examples = exampleDates(displayFormat, locale);
    if (typed.isEmpty()) {
        return QStringLiteral("Type a date, as %1.").arg(examples);
    }
    return QStringLiteral("\"%1\" is not a date. Type it as %2.").arg(typed, examples);
}

// ------------------------------------------------------------ DateEdit

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent) {
    setUp();
}

DateEdit::DateEdit(QDate date, QWidget* parent) : QDateEdit(date, parent) {
    setUp();
}

DateEdit::~DateEdit() {
    if (typing_ && qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
}

void DateEdit::setUp() {
    // Qt's edit shows the locale's short format, whose year may have two
    // digits; read back, such a date would change its century.
    setDisplayFormat(db::shortDateFormat(locale()));
    lineEdit()->installEventFilter(this);
    // A date set while text was being typed (by the calendar, by the
    // form) is what the box holds and shows now.
    connect(this, &QDateTimeEdit::dateChanged, this, [this] { endTyping(); });
}

QDate DateEdit::typedDate() const {
    const QDate d = ParseTypedDate(text(), displayFormat(), locale());
    return d.isValid() && d >= minimumDate() && d <= maximumDate() ? d : QDate();
}

QString DateEdit::refusalText() const {
    const QDate d = ParseTypedDate(text(), displayFormat(), locale());
    if (!d.isValid()) {
        return DateRefusalText(text(), displayFormat(), locale());
    }
    if (d < minimumDate() || d > maximumDate()) {
        return QStringLiteral("\"%1\" is not a date from %2 to %3.")
            .arg(text().trimmed(), locale().toString(minimumDate(), displayFormat()),
                 locale().toString(maximumDate(), displayFormat()));
    }
    return {};
}

void DateEdit::beginTyping() {
    if (typing_) {
        return;
    }
    typing_ = true;
    // Qt's own edit reads its text part by part as it changes; while a
    // whole date is typed it hears nothing of it, and the text is judged
    // as a whole when the user leaves.
    lineEdit()->blockSignals(true);
    // Installed now, it sees clicks and keys before anything else does, so
    // nothing acts on the date before what was typed is judged.
    qApp->installEventFilter(this);
    if (lineEdit()->hasSelectedText() && !userSelection_) {
        lineEdit()->selectAll();
    }
}

void DateEdit::endTyping() {
    if (!typing_) {
        return;
    }
    typing_ = false;
    qApp->removeEventFilter(this);
    lineEdit()->blockSignals(false);
    WithdrawRefusal(this);
}

bool DateEdit::takeTypedDate() {
    if (!typing_) {
        return true;
    }
    const QDate d = typedDate();
    if (!d.isValid()) {
        refuse();
        return false;
    }
    endTyping();
    // Shown in the display format again, even when it is the date held.
    setDate(d);
    selectAllQuietly();
    emit dateTyped(d);
    if (!hasFocus()) {
        // Taken after the box lost the focus: what its leaving says.
        emit editingFinished();
    }
    return true;
}

void DateEdit::revert() {
    endTyping();
    setDate(date());
    selectAllQuietly();
}

void DateEdit::refuse() {
    const QString message = refusalText();
    TellRefusal(this, message);
    selectAllQuietly();
    emit entryRefused(message);
}

void DateEdit::selectAllQuietly() {
    selectQuietly(lineEdit());
    userSelection_ = false;
}

// The keys that leave the box or give the window a command: what was typed
// is judged before they act. The box's own keys (typing, moving the caret,
// the clipboard, Escape, stepping, the calendar's) are not among them.
bool DateEdit::judgesKey(const QKeyEvent* key) const {
    const int k = key->key();
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Return || k == Qt::Key_Enter) {
        return true;
    }
    if (opensCalendar(key) || k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt ||
        k == Qt::Key_Meta || k == Qt::Key_AltGr) {
        return false;
    }
    if (k >= Qt::Key_F1 && k <= Qt::Key_F35) {
        return true;
    }
    const Qt::KeyboardModifiers mods = key->modifiers();
    if ((mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0 ||
        changesText(key)) {
        return false;
    }
    for (const QKeySequence::StandardKey own :
         {QKeySequence::Copy, QKeySequence::SelectAll, QKeySequence::Deselect,
          QKeySequence::MoveToNextWord, QKeySequence::MoveToPreviousWord,
          QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord,
          QKeySequence::MoveToStartOfLine, QKeySequence::MoveToEndOfLine,
          QKeySequence::SelectStartOfLine, QKeySequence::SelectEndOfLine,
          QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument,
          QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument}) {
        if (key->matches(own)) {
            return false;
        }
    }
    return true;
}

bool DateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit()) {
        // A caret or selection the user places by the mouse is where typing
        // goes.
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick ||
            (event->type() == QEvent::MouseMove &&
             static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)) {
            userSelection_ = true;
        }
        return false;
    }
    if (!typing_) {
        return false;
    }
    switch (event->type()) {
        case QEvent::ShortcutOverride: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (watched != this || !judgesKey(key)) {
                return false;
            }
            if (typedDate().isValid()) {
                takeTypedDate();
                return false;
            }
            // No shortcut acts: the key comes to the box, which refuses it.
            key->accept();
            return true;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (watched != this || !judgesKey(key)) {
                return false;
            }
            return !takeTypedDate();
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            QWidget* target = pressedWidget(watched, static_cast<QMouseEvent*>(event));
            if (target == nullptr || target == this || isAncestorOf(target)) {
                return false;
            }
            // Only a press in the box's own window leaves the box; another
            // window (a message, the box's own menus and tips) takes it
            // without a word, and the typing waits for the user's return.
            if (target->window() != window()) {
                return false;
            }
            if (takeTypedDate()) {
                return false;
            }
            // Seen at its window, the press moved nothing and its release
            // goes too; seen at a widget, the focus went there first.
            releaseRefused_ = watched->isWindowType();
            if (!hasFocus()) {
                setFocus(Qt::OtherFocusReason);
                selectAllQuietly();
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (releaseRefused_ && watched->isWindowType()) {
                releaseRefused_ = false;
                return true;
            }
            return false;
        default:
            return false;
    }
}

// The widget a press is for: the one it is sent to, or for a press seen at
// its window (before the focus moves), the one under the pointer.
QWidget* DateEdit::pressedWidget(QObject* watched, const QMouseEvent* press) {
    if (auto* w = qobject_cast<QWidget*>(watched)) {
        return w;
    }
    auto* window = qobject_cast<QWindow*>(watched);
    if (window == nullptr) {
        return nullptr;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window) {
            QWidget* child = top->childAt(press->position().toPoint());
            return child != nullptr ? child : top;
        }
    }
    return nullptr;
}

bool DateEdit::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // The box's own keys before the window's shortcuts: Escape while
        // typing puts the date back, Alt+Down and F4 open the calendar.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool escape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        if ((escape && typing_) || (opensCalendar(key) && calendarPopup())) {
            key->accept();
            return true;
        }
    }
    if (event->type() == QEvent::InputMethod && !isReadOnly()) {
        const auto* input = static_cast<QInputMethodEvent*>(event);
        if (!input->commitString().isEmpty() || !input->preeditString().isEmpty()) {
            beginTyping();
        }
    }
    return QDateEdit::event(event);
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    if (PageKeyStep(event) != 0) {
        // The window's to turn its pages (a tab widget holding the box
        // takes them as it passes up): Qt's edit stepped its parts by
        // Ctrl+Tab and ten years by Ctrl+Page Down.
        event->ignore();
        return;
    }
    if (opensCalendar(event) && calendarPopup()) {
        if (!isReadOnly()) {
            openCalendar();
        }
        event->accept();
        return;
    }
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!takeTypedDate()) {
                event->accept();
                return;
            }
            // Qt's edit sends its signals and leaves the key to the
            // dialog's default button.
            QDateEdit::keyPressEvent(event);
            selectAllQuietly();
            return;
        case Qt::Key_Escape:
            if (typing_) {
                revert();
                event->accept();
                return;
            }
            QDateEdit::keyPressEvent(event);
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            QDateEdit::keyPressEvent(event);
            return;
        default:
            break;
    }
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    // Everything else is the line edit's as in any text box: Qt's edit
    // would take a separator, or Ctrl with an arrow, as a move to the next
    // part (or out of the box).
    if (changesText(event)) {
        beginTyping();
    } else if (!typing_) {
        userSelection_ = true;
    }
    lineEdit()->event(event);
}

void DateEdit::focusInEvent(QFocusEvent* event) {
    if (typing_) {
        // Back with the text as it was left; Qt's edit would show its date.
        QAbstractSpinBox::focusInEvent(event);
        return;
    }
    QDateEdit::focusInEvent(event);
    switch (event->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason:
            selectAllQuietly();
            break;
        case Qt::MouseFocusReason:
            // After the press that gave the focus has placed the caret, as
            // a money edit does: the next key types a new date.
            QTimer::singleShot(0, this, [this] {
                if (hasFocus() && !typing_) {
                    selectAllQuietly();
                }
            });
            break;
        default:
            break;
    }
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    if (typing_) {
        const Qt::FocusReason reason = event->reason();
        const bool forAMoment =
            reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
        if (reason == Qt::MouseFocusReason) {
            // The press that moved the focus comes next and is judged
            // (refused, it brings the focus back); a focus taken by the
            // wheel brings no press, and is judged after.
            lineEdit()->event(event);
            QWidget::focusOutEvent(event);
            QTimer::singleShot(0, this, [this] {
                if (typing_ && !hasFocus() && !takeTypedDate() && isVisible() && isEnabled()) {
                    setFocus(Qt::OtherFocusReason);
                    selectAllQuietly();
                }
            });
            return;
        }
        if (forAMoment || !takeTypedDate()) {
            lineEdit()->event(event);
            QWidget::focusOutEvent(event);
            if (!forAMoment) {
                // Moved away by the program: back to the text to be put
                // right.
                QTimer::singleShot(0, this, [this] {
                    if (typing_ && isVisible() && isEnabled()) {
                        setFocus(Qt::OtherFocusReason);
                        selectAllQuietly();
                    }
                });
            }
            return;
        }
    }
    QDateEdit::focusOutEvent(event);
}

bool DateEdit::onArrow(const QPoint& pos) const {
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.frame = hasFrame();
    option.subControls = QStyle::SC_All;
    return style()->hitTestComplexControl(QStyle::CC_ComboBox, &option, pos, this) ==
           QStyle::SC_ComboBoxArrow;
}

void DateEdit::mousePressEvent(QMouseEvent* event) {
    if (typing_ && calendarPopup() && onArrow(event->position().toPoint())) {
        // The calendar opens on the date typed; a text that is no date is
        // refused and stays, as when the box is left.
        if (!takeTypedDate()) {
            event->accept();
            return;
        }
    }
    QDateEdit::mousePressEvent(event);
}

void DateEdit::openCalendar() {
    if (!takeTypedDate()) {
        return;
    }
    // Qt's edit opens its calendar only from its arrow: a press there is
    // what the keys stand for.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.frame = hasFrame();
    option.subControls = QStyle::SC_All;
    const QPoint arrow =
        style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this)
            .center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(arrow), QPointF(mapToGlobal(arrow)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QDateEdit::mousePressEvent(&press);
}

void DateEdit::contextMenuEvent(QContextMenuEvent* event) {
    const bool wasTyping = typing_;
    if (!wasTyping) {
        // The menu's Paste, Cut and Undo edit the text as typing does.
        lineEdit()->blockSignals(true);
    }
    const QPointer<DateEdit> self(this);
    QDateEdit::contextMenuEvent(event);
    if (self.isNull() || wasTyping || typing_) {
        return;
    }
    if (lineEdit()->text() != textFromDateTime(dateTime())) {
        typing_ = true;
        qApp->installEventFilter(this);
    } else {
        lineEdit()->blockSignals(false);
    }
}

void DateEdit::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        settleQuietly();
    }
    QDateEdit::hideEvent(event);
}

void DateEdit::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        settleQuietly();
    }
    QDateEdit::changeEvent(event);
}

// A date typed is taken, other text dropped without a word: for a box put
// away or greyed out by the program (a page turned, the window closed, a
// check box cleared), where nobody is there to put it right.
void DateEdit::settleQuietly() {
    if (!typing_) {
        return;
    }
    if (typedDate().isValid()) {
        takeTypedDate();
    } else {
        revert();
    }
}

bool DateEdit::focusNextPrevChild(bool next) {
    if (typing_ && !takeTypedDate()) {
        return true;
    }
    // Tab leaves the box; Qt's edit would go to the next part of the date.
    return QAbstractSpinBox::focusNextPrevChild(next);
}

void DateEdit::stepBy(int steps) {
    if (typing_ && !takeTypedDate()) {
        return;
    }
    QDateEdit::stepBy(steps);
    userSelection_ = false;
}

QValidator::State DateEdit::validate(QString& input, int& pos) const {
    if (typing_) {
        // Any text may stand while it is typed.
        return QValidator::Intermediate;
    }
    return QDateEdit::validate(input, pos);
}

void DateEdit::fixup(QString& input) const {
    if (!typing_) {
        QDateEdit::fixup(input);
    }
}

DateEdit* NewDateEdit(QWidget* parent, const QString& objectName) {
    auto* date = new DateEdit(parent);
    date->setObjectName(objectName);
    date->setCalendarPopup(true);
    return date;
}

// ------------------------------------------------------------ DateCellEdit

DateCellEdit::DateCellEdit(QWidget* parent) : QLineEdit(parent) {
    QIcon icon = QIcon::fromTheme(QStringLiteral("view-calendar"),
                                  QIcon::fromTheme(QStringLiteral("x-office-calendar")));
    if (icon.isNull()) {
        icon = style()->standardIcon(QStyle::SP_ArrowDown);
    }
    calendarButton_ = addAction(icon, QLineEdit::TrailingPosition);
    calendarButton_->setObjectName(QStringLiteral("calendarButton"));
    calendarButton_->setToolTip(QStringLiteral("Calendar (Alt+Down)"));
    connect(calendarButton_, &QAction::triggered, this, &DateCellEdit::showCalendar);
}

void DateCellEdit::setDisplayFormat(const QString& format) {
    format_ = format;
}

QString DateCellEdit::displayFormat() const {
    return format_.isEmpty() ? db::shortDateFormat(locale()) : format_;
}

void DateCellEdit::setDate(QDate date) {
    setText(date.isValid() ? locale().toString(date, displayFormat()) : QString());
}

QDate DateCellEdit::date() const {
    return ParseTypedDate(text(), displayFormat(), locale());
}

bool DateCellEdit::isEmpty() const {
    return text().trimmed().isEmpty();
}

bool DateCellEdit::isValidText() const {
    return isEmpty() || date().isValid();
}

QString DateCellEdit::refusalText() const {
    return isValidText() ? QString() : DateRefusalText(text(), displayFormat(), locale());
}

void DateCellEdit::keyPressEvent(QKeyEvent* event) {
    if (opensCalendar(event)) {
        showCalendar();
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (mods == Qt::NoModifier) {
                // The grid's: they move to another line.
                event->ignore();
                return;
            }
            break;
        default:
            break;
    }
    QLineEdit::keyPressEvent(event);
}

void DateCellEdit::showCalendar() {
    if (!popup_.isNull() || isReadOnly()) {
        return;
    }
    auto* frame = new QFrame(this, Qt::Popup);
    frame->setObjectName(QStringLiteral("calendarPopup"));
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* calendar = new QCalendarWidget(frame);
    calendar->setObjectName(QStringLiteral("calendar"));
    const QDate shown = date();
    calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(calendar);
    connect(calendar, &QCalendarWidget::clicked, this, &DateCellEdit::choose);
    connect(calendar, &QCalendarWidget::activated, this, &DateCellEdit::choose);
    // Escape reaches the calendar's parts first; it closes the popup.
    for (QWidget* w : frame->findChildren<QWidget*>()) {
        w->installEventFilter(this);
    }

    // Under the box, or above it where the screen ends below; inside the
    // screen sideways.
    frame->adjustSize();
    const QSize size = frame->size();
    const QRect screen = this->screen()->availableGeometry();
    const QPoint below = mapToGlobal(QPoint(0, height()));
    int x = std::min(below.x(), screen.right() + 1 - size.width());
    x = std::max(x, screen.left());
    int y = below.y();
    if (y + size.height() > screen.bottom() + 1) {
        y = mapToGlobal(QPoint(0, 0)).y() - size.height();
    }
    y = std::max(y, screen.top());
    frame->move(x, y);
    popup_ = frame;
    frame->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

bool DateCellEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && !popup_.isNull() && watched != this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            closeCalendar();
            return true;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

void DateCellEdit::choose(QDate date) {
    setText(locale().toString(date, displayFormat()));
    // Chosen is as typed: the cell writes it.
    setModified(true);
    closeCalendar();
    selectAll();
    emit dateChosen(date);
}

void DateCellEdit::closeCalendar() {
    QFrame* frame = popup_;
    popup_ = nullptr;
    if (frame != nullptr) {
        frame->close();
    }
    setFocus(Qt::PopupFocusReason);
}

}  // namespace widgets
