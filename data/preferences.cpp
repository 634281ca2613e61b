/*
 * Moves the company's flags between the Preference table and the settings object by column name,
 * picks the background picture and checks stock levels. Loading and saving draw on the same list
 * of names, so a name added there takes part in both. Saving posts the Preference row first, then
 * stores the per-user settings and last the buffered background rows, so a failed post stops the
 * later steps.
 */
#include "data/preferences.h"

#include "data/exceptions.h"
#include "data/query_texts.h"
#include "data/tdm.h"

const QStringList& preferenceFlagNames() {
    // preferenceSaveOrder picks the first three names by position, so a new name belongs after
    // them.
    static const QStringList flags{
        QStringLiteral("UseBarcodeNo"),     QStringLiteral("CheckReorderQty"),
        QStringLiteral("CheckMinQty"),      QStringLiteral("ReportHighLight"),
        QStringLiteral("ShowMascot"),       QStringLiteral("LetterHead"),
        QStringLiteral("Quo_DelAddr"),      QStringLiteral("SO_DelAddr"),
        QStringLiteral("DO_DelAddr"),       QStringLiteral("CO_DelAddr"),
        QStringLiteral("Inv_DelAddr"),      QStringLiteral("PO_DelAddr"),
        QStringLiteral("CN_DelAddr"),       QStringLiteral("DN_DelAddr"),
        QStringLiteral("Quo_Issue"),        QStringLiteral("SO_Issue"),
        QStringLiteral("DO_Issue"),         QStringLiteral("CO_Issue"),
        QStringLiteral("Inv_Issue"),        QStringLiteral("PO_Receive"),
        QStringLiteral("CN_Issue"),         QStringLiteral("CN_Receive"),
        QStringLiteral("DN_Issue"),         QStringLiteral("DN_Receive"),
        QStringLiteral("Quo_HisPrice"),     QStringLiteral("SO_HisPrice"),
        QStringLiteral("DO_HisPrice"),      QStringLiteral("CO_HisPrice"),
        QStringLiteral("Inv_HisPrice"),     QStringLiteral("PO_HisPrice"),
        QStringLiteral("CN_HisPrice"),      QStringLiteral("DN_HisPrice"),
        QStringLiteral("Rec_HisPrice"),     QStringLiteral("DisplayDicontinued"),
        QStringLiteral("DisplayInventory"), QStringLiteral("DisplayAsset"),
        QStringLiteral("DisplayService"),
    };
    return flags;
}

const QStringList& preferenceSaveOrder() {
    // Built once, on the first call: mid(3) yields 34 names and the three appended ones bring it
    // back to 37.
    static const QStringList order = [] {
        const QStringList& load = preferenceFlagNames();
        // From ReportHighLight to DisplayService, then CheckReorderQty,
        // CheckMinQty and UseBarcodeNo.
        QStringList o = load.mid(3);
        o << load.at(1) << load.at(2) << load.at(0);
        return o;
    }();
    return order;
}

void Tdm::LoadPreferences() {
    // A column that an older file lacks reads as off.
    for (const QString& name : preferenceFlagNames()) {
        // The open test comes first, so a closed table turns each flag off instead of keeping its
        // earlier value.
        settings_.setFlag(name, tblPreference.isOpen() && tblPreference.hasField(name) &&
                                    tblPreference.asBool(name));
    }
}

void Tdm::SavePreferences() {
    // With the table closed nothing is stored, neither the per-user settings nor the background
    // rows.
    if (!tblPreference.isOpen()) {
        return;
    }
    tblPreference.edit();
    try {
        for (const QString& name : preferenceSaveOrder()) {
            if (tblPreference.hasField(name)) {
                tblPreference.setValue(name, settings_.flag(name));
            }
        }
        tblPreference.post();
    } catch (...) {
        // Takes the row out of edit mode before the error goes on to the caller.
        tblPreference.cancel();
        throw;
    }
    settings_.saveSettings();
    if (tblBack.isOpen()) {
        tblBack.updateBatch();
    }
}

void Tdm::LoadBackground() {
    QByteArray picture;
    if (tblBack.isOpen()) {
        const int selected = tblBack.fieldIndex(QStringLiteral("Selected"));
        const int image = tblBack.fieldIndex(QStringLiteral("Background"));
        // Rows are read by index, which leaves the table's cursor where it was. If either column
        // is missing the loop does not run, and if several rows are selected the first one wins.
        for (int row = 0; selected >= 0 && image >= 0 && row < tblBack.recordCount(); ++row) {
            if (tblBack.valueAt(row, selected).toBool()) {
                picture = tblBack.valueAt(row, image).toByteArray();
                break;
            }
        }
    }
    // Also runs when no row was selected, so the empty picture replaces the one shown before.
    settings_.setBackgroundImage(picture);
}

bool Tdm::CheckReorderLevels(bool bReorderQty, bool bMinQty) {
    // With both off there is no level to compare stock against, so the call is refused before the
    // query is built.
    if (!bReorderQty && !bMinQty) {
        throw EInvException(QStringLiteral("At least bMinQty or bReorderQty must be set to true."));
    }
    queGeneral.close();
    queGeneral.setSql(querytext::reorderLevels(bReorderQty, bMinQty));
    queGeneral.open();
    // Only whether a row came back counts, and that is taken before the query is closed.
    const bool found = !queGeneral.isEmpty();
    queGeneral.close();
    return found;
}
