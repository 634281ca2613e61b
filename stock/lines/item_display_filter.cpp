/*
 * Turns the four display preferences into one item filter in two forms, a text and a row
 * predicate. Both ask typeShown about the stock type, so they hide the same types.
 * CurrentItemDisplayFlags supplies the flags, and ItemShown judges a single item.
 */
#include "stock/lines/item_display_filter.h"

#include "data/app_context.h"
#include "data/reg_settings.h"

TItemDisplayFlags CurrentItemDisplayFlags() {
    const TRegEdit& settings = RegSettings();
    return {settings.DisplayInventory, settings.DisplayAsset, settings.DisplayService,
            settings.DisplayDicontinued};
}

namespace {

// A type outside 0 to 2 passes whatever the flags say, which agrees with the text form, as that
// names hidden types from 0 to 2.
bool typeShown(const TItemDisplayFlags& flags, int stkType) {
    switch (stkType) {
        case 0:
            return flags.Inventory;
        case 1:
            return flags.Asset;
        case 2:
            return flags.Service;
        default:
            return true;
    }
}

bool everythingShown(const TItemDisplayFlags& flags) {
    return flags.Inventory && flags.Asset && flags.Service && flags.Discontinued;
}

}  // namespace

QString ItemDisplayFilterText(const TItemDisplayFlags& flags) {
    QString text;
    for (int type = 0; type <= 2; ++type) {
        if (typeShown(flags, type)) {
            continue;
        }
        // The first hidden type opens the parenthesis and later ones join it: with Asset alone off
        // the result is (StkType <> '1').
        text +=
            text.isEmpty() ? QStringLiteral("(StkType <> '") : QStringLiteral(" AND StkType <> '");
        text += QString::number(type) + QLatin1Char('\'');
    }
    if (!text.isEmpty()) {
        text += QLatin1Char(')');
    }
    if (!flags.Discontinued) {
        text += text.isEmpty() ? QStringLiteral("(Discontinue = false)")
                               : QStringLiteral(" AND (Discontinue = false)");
    }
    return text;
}

bool ItemShown(const TItemDisplayFlags& flags, int stkType, bool discontinued) {
    return typeShown(flags, stkType) && (flags.Discontinued || !discontinued);
}

db::DataSet::Predicate ItemDisplayPredicate(const TItemDisplayFlags& flags) {
    if (everythingShown(flags)) {
        return {};
    }
    // The flags are copied in, so a predicate keeps the preferences of the moment it was made.
    return [flags](const db::RowRef& row) {
        return ItemShown(flags, row.value(QStringLiteral("StkType")).toInt(),
                         row.value(QStringLiteral("Discontinue")).toBool());
    };
}
