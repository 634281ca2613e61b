/*
 * Judges the text of a spin box before its value is taken: the prefix and suffix come off, the
 * rest is read in the box's locale, then its decimals and range are checked. The first check that
 * fails supplies the sentence for the user. Blank text gives an empty refusal too, so TypedSpinBox
 * also asks SpinBoxTextIsBlank before it takes a value.
 */
#include "platform/widgets/number_spin_box.h"

#include "platform/format/typed_number.h"

namespace widgets {

namespace {

// The number typed, without the prefix and suffix the box shows around it.
QString numberPart(const QAbstractSpinBox* box, const QString& text) {
    QString part = text;
    QString prefix;
    QString suffix;
    if (const auto* d = qobject_cast<const QDoubleSpinBox*>(box)) {
        prefix = d->prefix();
        suffix = d->suffix();
    } else if (const auto* i = qobject_cast<const QSpinBox*>(box)) {
        prefix = i->prefix();
        suffix = i->suffix();
    }
    // Each is removed only where present: with the suffix " kg", both "5 kg" and "5" give "5".
    if (!prefix.isEmpty() && part.startsWith(prefix)) {
        part.remove(0, prefix.size());
    }
    if (!suffix.isEmpty() && part.endsWith(suffix)) {
        part.chop(suffix.size());
    }
    return part.trimmed();
}

}  // namespace

bool SpinBoxTextIsBlank(const QAbstractSpinBox* box, const QString& text) {
    return numberPart(box, text).isEmpty();
}

QString SpinBoxRefusal(const QAbstractSpinBox* box, const QString& text, double minimum,
                       double maximum, int decimals, double* value) {
    const QString part = numberPart(box, text);
    if (part.isEmpty()) {
        return {};
    }
    QString why;
    if (!display::ReadTypedDouble(part, box->locale(), value, &why)) {
        return why;
    }
    // `*value` is already written here, even if a check below refuses it, so callers use it only
    // when the refusal is empty.
    const QString plain = display::ReadTypedNumber(part, box->locale());
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    // For "12.345" the length is 6 and the point at 2, so 3 decimals: refused when 2 are allowed.
    if (point >= 0 && plain.size() - point - 1 > decimals) {
        // Qt would round it to another number than the one typed.
        return decimals == 0
                   ? QStringLiteral("\"%1\" is not a whole number.").arg(part)
                   : QStringLiteral("\"%1\" has more than %2 decimals.").arg(part).arg(decimals);
    }
    // Both bounds are themselves accepted.
    if (*value < minimum || *value > maximum) {
        const QLocale locale = box->locale();
        return QStringLiteral("\"%1\" is not a number from %2 to %3.")
            .arg(part, locale.toString(minimum, 'f', decimals),
                 locale.toString(maximum, 'f', decimals));
    }
    return {};
}

}  // namespace widgets
