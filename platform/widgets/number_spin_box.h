#pragma once

#include "platform/widgets/refusal_word.h"

#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSpinBox>

#include <type_traits>
#include <utility>

namespace widgets {

// What a spin box with `minimum`, `maximum` and `decimals` says of the text
// typed into it (with or without its prefix and suffix): empty when it is a
// number the box takes, or blank; the number in `*value`. Read by
// display::ReadTypedDouble in the box's locale.
QString SpinBoxRefusal(const QAbstractSpinBox* box, const QString& text, double minimum,
                       double maximum, int decimals, double* value);
// Whether `text` is blank once the box's prefix and suffix are off.
bool SpinBoxTextIsBlank(const QAbstractSpinBox* box, const QString& text);

// A spin box whose typed text is read as the locale writes numbers, or by
// its only reading (display::ReadTypedDouble): Qt's own drops a key it does
// not take and reads a point as a group separator wherever it stands, so
// that "12.5" typed in de_DE became 125. Here no key is dropped; a text
// that is no number the box takes (not a number, too many decimals,
// outside the range) leaves the value as it was, and leaving the box says
// why (status bar, tip, beep): Tab, Shift+Tab and Enter stay in the box on
// the text, a click elsewhere puts the value back. An emptied box puts its
// value back, as Qt's does. The value changes when the text is taken
// (Enter, leaving the box, the arrows), not with every key.
template <class Base>
class TypedSpinBox : public Base {
  public:
    using Value = std::remove_cvref_t<decltype(std::declval<Base>().value())>;
    explicit TypedSpinBox(QWidget* parent = nullptr) : Base(parent) {
        // The value follows the text when it is taken, not key by key: a
        // text that turns out to be no number leaves nothing of its first
        // digits ("555" of "555-0300").
        this->setKeyboardTracking(false);
    }

    // What the box says of the text it shows; empty when it takes it.
    QString refusalText() const {
        Value v{};
        return refusal(this->text(), &v);
    }

  protected:
    QValidator::State validate(QString& input, int&) const override {
        Value v{};
        return refusal(input, &v).isEmpty() && !SpinBoxTextIsBlank(this, input)
                   ? QValidator::Acceptable
                   : QValidator::Intermediate;
    }
    Value valueFromText(const QString& text) const override {
        Value v = this->value();
        refusal(text, &v);
        return v;
    }
    void fixup(QString&) const override {}

    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && tellRefusal()) {
            // Nothing acts on a text the box does not take.
            event->accept();
            return;
        }
        Base::keyPressEvent(event);
        if (refusalText().isEmpty()) {
            // Put right: the word about it goes.
            WithdrawRefusal(this);
        }
    }
    bool focusNextPrevChild(bool next) override {
        return tellRefusal() || Base::focusNextPrevChild(next);
    }
    void focusOutEvent(QFocusEvent* event) override {
        if (event->reason() != Qt::ActiveWindowFocusReason &&
            event->reason() != Qt::PopupFocusReason) {
            // Said before Qt puts the value back in its place.
            tellRefusal();
        }
        Base::focusOutEvent(event);
    }

  private:
    QString refusal(const QString& text, Value* value) const {
        int decimals = 0;
        if constexpr (std::is_floating_point_v<Value>) {
            decimals = this->decimals();
        }
        double read = 0;
        const QString why = SpinBoxRefusal(this, text, double(this->minimum()),
                                           double(this->maximum()), decimals, &read);
        if (why.isEmpty() && !SpinBoxTextIsBlank(this, text)) {
            *value = Value(read);
        }
        return why;
    }
    // Says why the text shown is not taken, selected to be put right;
    // false when it is taken.
    bool tellRefusal() {
        const QString why = refusalText();
        if (why.isEmpty()) {
            return false;
        }
        this->selectAll();
        TellRefusal(this, why);
        return true;
    }
};

using NumberSpinBox = TypedSpinBox<QDoubleSpinBox>;
using WholeSpinBox = TypedSpinBox<QSpinBox>;

}  // namespace widgets
