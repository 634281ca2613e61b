#pragma once

#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QString>

class QAction;
class QFrame;
class QMouseEvent;

namespace widgets {

// The date a user typed, or an invalid QDate when the text is no date.
// Taken are, letter case and surrounding blanks ignored:
// - the box's display format ("d MMM yyyy": 15 Jan 2025, 3 feb 2025,
//   15 January 2025), its day and month numbers with one digit or two;
// - the locale's short format (dd/MM/yyyy: 15/01/2025, 15/1/25);
// - ISO dates, year first (2025-01-15), in every locale: a date that
//   starts with four digits cannot be read another way.
// The parts may be parted by any signs or none (15-Jan-2025, 15Jan2025),
// but come in the order of the format and are of its kind: a month named
// where the format names it, a number where it numbers it. A year may have
// four digits or two, whatever the format shows; two are read by
// TwoDigitYear. A year of one or three digits is refused.
QDate ParseTypedDate(const QString& text, const QString& displayFormat,
                     const QLocale& locale = QLocale());

// The year a two-digit year (0 to 99) typed on `today` stands for: the one
// ending in those digits from 50 years before today's year to 49 after, a
// window that moves with the date and reaches the expiry dates of decades
// ahead (in 2026, 76 to 99 are 1976 to 1999 and 00 to 75 are 2000 to 2075).
int TwoDigitYear(int twoDigits, QDate today = QDate::currentDate());

// What the user is told when `text` is no date: the text and two examples,
// one in the display format and one in the locale's short format with a
// four-digit year (one example when they are the same), as "\"32 Jan 2025\"
// is not a date. Type it as 15 Jan 2025 or 15/01/2025.".
QString DateRefusalText(const QString& text, const QString& displayFormat,
                        const QLocale& locale = QLocale());

// A date box that takes the date typed as a whole. The box is a QDateEdit,
// so its date(), setDate() and dateChanged work as before; what changes is
// the typing, and that it shows the locale's short format with a four-digit
// year until given another format:
// - Coming into the box (by Tab, Shift+Tab, its letter or a click) selects
//   its whole text, and typing over a selection the box made (on coming
//   in, after a step) types a new date, whatever part was selected. A
//   caret or selection the user places after that edits the text there.
// - What is typed stays as typed until the user leaves the box (Tab,
//   Shift+Tab, Enter, a click elsewhere, a window command by its key or
//   button): then it is judged by ParseTypedDate. A date is taken and shown
//   in the display format; a text that is no date (or one outside the
//   box's range) is refused: the box keeps its date, the user is told (in
//   the window's status bar and a tip at the box, with a beep, and by
//   entryRefused), and the focus stays in the box with the text selected,
//   and the click or command that would have acted is not done. Escape
//   puts back the date the box holds.
// - Up, Down, Page Up, Page Down and the mouse wheel step the part of the
//   date the caret was in, after taking what was typed.
// - With the calendar popup on, Alt+Down and F4 open it, as its arrow does.
class DateEdit : public QDateEdit {
    Q_OBJECT
  public:
    explicit DateEdit(QWidget* parent = nullptr);
    explicit DateEdit(QDate date, QWidget* parent = nullptr);
    ~DateEdit() override;

    // Whether text is being typed that has not been judged.
    bool isTyping() const { return typing_; }
    // Judges what is being typed now, as leaving the box does: true when it
    // was taken (or nothing is being typed), false when it was refused.
    bool takeTypedDate();
    // The refusal for the text the box shows; empty when it names a date
    // the box takes.
    QString refusalText() const;

  signals:
    // Typed text was refused; `text` is what the user was told.
    void entryRefused(const QString& text);
    // A date the user typed was taken (also when it is the date held).
    void dateTyped(QDate date);

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

  private:
    void setUp();
    QDate typedDate() const;
    void beginTyping();
    void endTyping();
    void revert();
    void settleQuietly();
    void refuse();
    void selectAllQuietly();
    bool judgesKey(const QKeyEvent* key) const;
    bool onArrow(const QPoint& pos) const;
    static QWidget* pressedWidget(QObject* watched, const QMouseEvent* press);
    void openCalendar();

    bool typing_ = false;
    // The selection was made by the user (mouse, Shift+arrows), not by the
    // box on coming in or after a step: typing replaces only it.
    bool userSelection_ = false;
    // A press refused at its window: its release is swallowed too.
    bool releaseRefused_ = false;
};

// A date box as the forms have them: named, its calendar dropping down,
// the date in the locale's short format with a four-digit year (as every
// DateEdit shows it unless given another format).
DateEdit* NewDateEdit(QWidget* parent, const QString& objectName);

// A one-line editor for a date cell of a grid: a QLineEdit whose text is
// typed freely and read as a date by ParseTypedDate. It judges nothing by
// itself: its owner asks isValidText() when the user leaves the cell and
// shows refusalText() when it is not. Empty text is an empty date.
// Alt+Down, F4 and the calendar button at its right open a calendar under
// the box; a date chosen there (click, Enter) is put in the box in the
// display format; Escape closes it unchanged. Up and Down are left to the
// owner (they move between lines), and no key steps the date.
class DateCellEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit DateCellEdit(QWidget* parent = nullptr);

    // The format dates are shown in; empty (the default) is the locale's
    // short format with a four-digit year.
    void setDisplayFormat(const QString& format);
    QString displayFormat() const;

    // Shows `date` in the display format; an invalid or null date empties
    // the box.
    void setDate(QDate date);
    // The date the text names; invalid when the text is empty or no date.
    QDate date() const;
    // The text is empty but for blanks.
    bool isEmpty() const;
    // The text is empty or a date.
    bool isValidText() const;
    // What to tell the user when the text is not valid; empty when it is.
    QString refusalText() const;

    // Opens the calendar at the date shown, or at today when there is none.
    void showCalendar();
    // The open calendar's frame; nullptr when it is closed.
    QFrame* calendarPopup() const { return popup_; }

  signals:
    // A date was chosen in the calendar and put in the box.
    void dateChosen(QDate date);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void choose(QDate date);
    void closeCalendar();

    QString format_;
    QAction* calendarButton_;
    QPointer<QFrame> popup_;
};

}  // namespace widgets
