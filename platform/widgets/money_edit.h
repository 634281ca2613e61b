#pragma once

#include "platform/db/currency.h"

#include <QLineEdit>
#include <QLocale>

#include <optional>

namespace widgets {

// An edit for money and percentages held with four decimals: its value is
// a db::Currency. While it has the focus it shows the plain number in the
// locale's notation ("1234.5"); without the focus it shows the value in
// its display format (",0.00;(,0.00)", the program's currency format).
//
// What is typed is read by display::ReadTypedMoney as it is typed, and no
// key is ever dropped. A text that is no number (yet), "555-0300" or
// "12.34567", leaves the edit with the value it had before the typing; it
// stays as typed, and leaving the edit (Tab, Shift+Tab, Enter, a click
// elsewhere) says why (status bar, tool tip beside the edit, beep,
// entryRefused) with the text kept: Tab, Shift+Tab and Enter keep the
// focus there too, and a window's command that settles its inputs
// (SettleInputs) stops at it.
//
// A value set by code is shown as it is (it already holds four decimals);
// typed text with more than four is no number, so nothing typed is
// rounded.
//
// valueChanged is sent whenever the value changes, by typing or by
// setValue. Code that sets one edit from another's change (a price from a
// cost) keeps the target's handler from running by blocking the target's
// signals for that moment:
//
//     const QSignalBlocker quiet(ceUPrice);
//     ceUPrice->setValue(price);
class MoneyEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit MoneyEdit(QWidget* parent = nullptr);

    db::Currency value() const { return value_; }
    void setValue(db::Currency value);

    // The display format when the edit does not have the focus (see
    // display::formatValue); empty shows the plain number.
    void setDisplayFormat(const QString& format);
    const QString& displayFormat() const { return format_; }

    // The locale of the number's notation (the default locale unless set).
    void setNumberLocale(const QLocale& locale);

    // The text as the edit shows it without the focus.
    QString displayText() const;

    // Locked: read-only, silver (192, 192, 192) and out of the tab order,
    // as a rate edit whose box is clear. Unlocked: editable, the window's
    // white and a tab stop again. setReadOnly alone changes neither the
    // colour nor the tab order. Disabled, locked or not, the figure shows
    // in ReadOnlyTextColour().
    void setLocked(bool locked);
    bool isLocked() const { return locked_; }

    // Typed values below `lowest` are refused where they are typed (a lone
    // minus too, while `lowest` is 0 or more): the edit keeps the value it
    // had when the user came to it (figures taken on the way to the refused
    // one, 12 of 125, are given back with valueChanged), and says `why`
    // (status bar, tool tip beside the edit, beep) as soon as the text
    // turns into one. Tab and
    // Shift+Tab then stay in the edit with the value it had, saying it
    // again; any other way out takes that value back as well. A value set
    // by code is not checked: the code that sets it decides.
    void refuseBelow(db::Currency lowest, const QString& why);
    // The same for typed values above `highest`, with their own `why`.
    void refuseAbove(db::Currency highest, const QString& why);
    // The text shown is a typed value that was refused, or no number
    // (still to be put right).
    bool holdsRefusedText() const { return refused_ || unread_; }
    // What the user is told about the text shown; empty when the edit takes
    // it.
    QString refusalText() const;

  signals:
    void valueChanged(db::Currency value);
    // A typed value was refused; `why` as given to refuseBelow or
    // refuseAbove, or what
    // refusalText() says of a text that is no number.
    void entryRefused(const QString& why);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    // The value of typed text; false when it is not a number (yet).
    bool parseTyped(const QString& text, db::Currency* out) const;
    QString plainText() const;
    void showValue();
    void typed(const QString& text);
    // Whether typed text is a value the edit refuses; `why` gets the
    // reason given for the bound it passes.
    bool refuses(const QString& text, QString* why) const;
    void tellRefusal();
    // Says why the text shown, which is no number, is not taken.
    void tellUnread();
    // Puts back the text of the value held, when the typed one was refused.
    bool takeBackRefused();

    db::Currency value_;
    QString format_;
    QLocale locale_;
    bool locked_ = false;
    std::optional<db::Currency> lowest_;
    QString belowWhy_;
    std::optional<db::Currency> highest_;
    QString aboveWhy_;
    // Why the text shown was refused.
    QString refusal_;
    // The text shown is a typed value that was refused.
    bool refused_ = false;
    // The text shown is no number; the edit holds `held_`, the value it
    // had when the user came to it, which a refused entry goes back to too.
    bool unread_ = false;
    db::Currency held_;
    // valueChanged of a typed value is being sent.
    bool givingBack_ = false;
};

}  // namespace widgets
