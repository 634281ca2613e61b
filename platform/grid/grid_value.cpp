/*
 * Turns cell values into two reduced forms, one for ordering and grouping and one for summing.
 * ValueKey::from does the type inspection and case folding once per value, so compareKeys, which
 * also backs operator==, works on plain integers, doubles and folded strings. toNumber reads the
 * value afresh and shares no state with the keys, so a type can sort as a number and still be left
 * out of totals.
 */
#include "platform/grid/grid_value.h"

#include "platform/db/currency.h"

#include <QDate>
#include <QDateTime>

namespace grid {

ValueKey ValueKey::from(const QVariant& value) {
    ValueKey k;
    if (!value.isValid() || value.isNull()) {
        return k;
    }
    if (value.metaType() == QMetaType::fromType<db::Currency>()) {
        k.type = Number;
        k.exact = true;
        k.i = value.value<db::Currency>().shownRaw();
        // Filled in beside the exact figure because a comparison with a Double or Float key falls
        // back to `d`.
        k.d = double(k.i) / double(db::Currency::kScale);
        return k;
    }
    switch (value.typeId()) {
        case QMetaType::Bool:
            k.type = Bool;
            k.i = value.toBool() ? 1 : 0;
            return k;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar: {
            k.type = Number;
            const qint64 v = value.toLongLong();
            k.d = double(v);
            // Integers compare exactly with money while they fit its scale.
            if (v > -(qint64(1) << 49) && v < (qint64(1) << 49)) {
                k.exact = true;
                // With a scale of 10,000, 2^49 becomes about 5.6e18, inside the qint64 limit of
                // about 9.2e18; 2^50 would overflow. Larger integers stay inexact and compare
                // through `d`.
                k.i = v * db::Currency::kScale;
            }
            return k;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            k.type = Number;
            k.d = value.toDouble();
            return k;
        case QMetaType::QDate:
            k.type = Date;
            k.i = value.toDate().toJulianDay();
            return k;
        case QMetaType::QDateTime:
            k.type = DateTime;
            k.i = value.toDateTime().toMSecsSinceEpoch();
            return k;
        case QMetaType::QTime:
            k.type = DateTime;
            // Times share the DateTime type but count from midnight, not from the epoch.
            k.i = value.toTime().msecsSinceStartOfDay();
            return k;
        case QMetaType::QString:
            k.type = Text;
            k.s = value.toString().toCaseFolded();
            return k;
        case QMetaType::QByteArray:
            k.type = Other;  // pictures and other blobs are not ordered
            return k;
        default:
            if (value.canConvert<QString>()) {
                k.type = Text;
                k.s = value.toString().toCaseFolded();
            } else {
                k.type = Other;
            }
            return k;
    }
}

// Keys of different types are ordered by their place in the Type enum, so reordering the enum
// changes how mixed columns sort. Nulls equal each other, and so do all Other keys, which puts
// blobs in one group.
int compareKeys(const ValueKey& a, const ValueKey& b) {
    if (a.type != b.type) {
        return a.type < b.type ? -1 : 1;
    }
    switch (a.type) {
        case ValueKey::Null:
        case ValueKey::Other:
            return 0;
        case ValueKey::Number:
            // Money 2.50 is held as 25000 and the integer 3 as 30000, so they compare without
            // rounding.
            if (a.exact && b.exact) {
                return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
            }
            return a.d < b.d ? -1 : (a.d > b.d ? 1 : 0);
        case ValueKey::Text: {
            const int c = a.s.compare(b.s);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        default:
            return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
    }
}

// Only the fields belonging to the kind found are written, and nothing at all on false, so pass a
// fresh Number for each value.
bool toNumber(const QVariant& value, Number* out) {
    if (!value.isValid() || value.isNull()) {
        return false;
    }
    if (value.metaType() == QMetaType::fromType<db::Currency>()) {
        const db::Currency amount = value.value<db::Currency>();
        out->kind = Number::Money;
        out->i = amount.shownRaw();
        out->beyondRange = amount.isBeyondRange();
        return true;
    }
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            out->kind = Number::Integer;
            out->i = value.toLongLong();
            return true;
        case QMetaType::Double:
        case QMetaType::Float:
            out->kind = Number::Real;
            out->d = value.toDouble();
            return true;
        // Truth values end here too: they sort, but are not summed.
        default:
            return false;
    }
}

QString totalBeyondRangeText() {
    return QStringLiteral("Beyond the range");
}

}  // namespace grid
