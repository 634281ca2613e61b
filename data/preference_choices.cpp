/*
 * Carries the preference choices between the settings object and a plain struct, and keeps one
 * background row selected. Saving writes the associations first, then fills the settings object,
 * and only then calls the data module, which takes its flag values from those settings. The
 * picture functions edit the dataset's rows, and those edits stay buffered until the same save.
 */
#include "data/preference_choices.h"

#include "data/file_associations.h"
#include "data/preferences.h"
#include "data/reg_settings.h"
#include "data/tdm.h"
#include "platform/db/dataset.h"

namespace {

const QString kSelected = QStringLiteral("Selected");

}  // namespace

TAssociationChoices ReadAssociationChoices(const TRegEdit& settings) {
    const TRegRoot cr = TRegRoot::ClassesRoot;
    TAssociationChoices choices;
    choices.AlwaysCheck =
        settings.ValueEquals(cr, TRegEdit::NoAskKey, TRegEdit::NoAskValue, QStringLiteral("N"));
    const auto& types = FileTypes();
    // A fourth entry in FileTypes() would be skipped here and in the writer until Associate, fixed
    // at three, grows too.
    for (std::size_t i = 0; i < types.size() && i < choices.Associate.size(); ++i) {
        choices.Associate[i] =
            settings.ValueEquals(cr, types[i].extension, QString(), types[i].typeName);
    }
    return choices;
}

void WriteAssociationChoices(TRegEdit& settings, const TAssociationChoices& choices) {
    const TRegRoot cr = TRegRoot::ClassesRoot;
    TRegEdit::AssociationBatch batch(settings);
    settings.WriteStringValue(cr, TRegEdit::NoAskKey, TRegEdit::NoAskValue,
                              choices.AlwaysCheck ? QStringLiteral("N") : QStringLiteral("Y"));
    const auto& types = FileTypes();
    for (std::size_t i = 0; i < types.size() && i < choices.Associate.size(); ++i) {
        const TFileTypeInfo& t = types[i];
        if (!choices.Associate[i]) {
            // For an unticked type only the extension's value changes; its command and icon keys
            // are left as they are.
            settings.WriteStringValue(cr, t.extension, QString(), QString());
            continue;
        }
        settings.WriteStringValue(cr, t.extension, QString(), t.typeName);
        if (t.opensInProgram) {
            settings.WriteStringValue(cr, t.typeName + QStringLiteral("\\Shell\\Open\\Command"),
                                      QString(), settings.OpenCommand(false));
        }
        settings.WriteStringValue(cr, t.typeName + QStringLiteral("\\DefaultIcon"), QString(),
                                  settings.DefaultIconValue(t.type));
    }
}

TPreferenceChoices ReadPreferenceChoices(const TRegEdit& settings) {
    TPreferenceChoices choices;
    for (const QString& name : preferenceFlagNames()) {
        choices.Flags.insert(name, settings.flag(name));
    }
    choices.NoBackground = settings.FillStyle == 0;
    // A stored mode of 7 becomes -1 here, and SavePreferenceChoices then skips the assignment, so
    // the 7 survives a save.
    choices.TileMode = settings.TileMode <= 3 ? settings.TileMode : -1;
    choices.FlatToolbar = settings.FlatToolbar;
    choices.Associations = ReadAssociationChoices(settings);
    return choices;
}

void SavePreferenceChoices(TRegEdit& settings, Tdm& data, const TPreferenceChoices& choices) {
    WriteAssociationChoices(settings, choices.Associations);

    for (auto it = choices.Flags.cbegin(); it != choices.Flags.cend(); ++it) {
        // A name the settings have no flag for gives null and is passed over.
        if (bool* flag = settings.PreferenceFlag(it.key())) {
            *flag = it.value();
        }
    }
    settings.FillStyle = choices.NoBackground ? 0 : 3;
    if (choices.TileMode >= 0 && choices.TileMode <= 3) {
        settings.TileMode = static_cast<std::uint8_t>(choices.TileMode);
    }

    settings.StoreFlatToolbar(choices.FlatToolbar);

    // Copies the flags assigned above into the Preference row, so it has to come after them.
    data.SavePreferences();
    data.LoadBackground();
}

// ---------------------------------------------------------------- pictures

void SelectBackgroundRow(db::DataSet& back) {
    const int current = back.recNo();
    if (!back.isOpen() || current < 0) {
        return;
    }
    for (int row = 0; row < back.recordCount(); ++row) {
        back.moveTo(row);
        const bool selected = row == current;
        // Rows already right are left alone: with row 0 selected and row 2 current, row 0 is
        // cleared, row 2 set and row 1 gets no edit.
        if (back.asBool(kSelected) != selected) {
            back.edit();
            back.setValue(kSelected, selected);
            back.post();
        }
    }
    back.moveTo(current);
}

void AddBackgroundPicture(db::DataSet& back, const QByteArray& picture) {
    back.append();
    try {
        back.setValue(QStringLiteral("Background"), picture);
        // Starts unselected; SelectBackgroundRow then sets this row and clears the former one in
        // the same pass.
        back.setValue(kSelected, false);
        back.post();
    } catch (...) {
        back.cancel();
        throw;
    }
    SelectBackgroundRow(back);
}

void RemoveBackgroundRow(db::DataSet& back) {
    if (!back.isOpen() || back.isEmpty()) {
        return;
    }
    // Read before the removal, because afterwards the cursor no longer stands on this row.
    const bool wasSelected = back.asBool(kSelected);
    back.remove();
    if (wasSelected && !back.isEmpty()) {
        back.first();
        SelectBackgroundRow(back);
    }
}
