#pragma once

#include "data/file_associations.h"
#include "data/preferences.h"
#include "platform/os/settings_store.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>

class TPaths;

// The two roots of the old registry that the program used.
enum class TRegRoot {
    // Per-user settings: the settings file.
    CurrentUser,
    // File types: kept in the settings file under the group "Classes" and
    // carried over to the desktop (TDesktopAssociations). The local-machine
    // root of the old program held only help-file entries of a component
    // that does not exist here, so it has no counterpart.
    ClassesRoot,
};

// The document kinds whose print-outs can show the lines' batch and serial
// number, in the order of the report options.
enum class TReportKind {
    Quotation,
    SO,
    DO,
    CO,
    Invoice,
    PO,
    CN,
    DN,
    Receive,
    Issue,
    Transfer,
    BOM,
    Adjustment,
    WO,
    Opening
};
inline constexpr int ReportKindCount = 15;

// Per-user settings and the in-memory holder of all options (global
// instance RegSettings(), owned by the AppContext).
//
// The settings live in an INI file (organisation "Valdermok", application
// "Tallivex": ~/.config/Valdermok/Tallivex.ini); every registry key path
// is the group path of the same name ("Software\Valdermok\Tallivex\Toolbar"
// is the group Software/Valdermok/Tallivex/Toolbar), so values keep their
// names. Booleans are stored as 0 and 1. Each operation reads or writes the
// file at once. The object also holds the Preference flags of the open
// company file (loaded and saved by Tdm) and the background picture.
class TRegEdit : public PreferenceStore {
  public:
    // `settingsFile`: the INI file (tests give one in a temporary folder).
    // `paths`: the program's paths (the program file for the Open command,
    // DataFile for the recent-file list); must outlive this object.
    TRegEdit(const QString& settingsFile, const TPaths& paths);
    ~TRegEdit() override;
    TRegEdit(const TRegEdit&) = delete;
    TRegEdit& operator=(const TRegEdit&) = delete;

    // The user's settings file.
    static QString DefaultSettingsFile();

    // ---- key paths and value names
    static const QString SettingsKey;        // "Software\Valdermok\Tallivex\"
    static const QString ToolbarKey;         // SettingsKey + "Toolbar" (value "Flat")
    static const QString RecentFileKey;      // SettingsKey + "Recent File List"
    static const QString ReportBatchKey;     // SettingsKey + "General\Report\Options\Batch"
    static const QString ReportSerialNoKey;  // SettingsKey + "General\Report\Options\Serial No"
    static const QString ReportEmailKey;     // SettingsKey + "General\Report\Options\Email"
    static const QString BackgroundKey;      // SettingsKey + "General\Background"
    static const QString DevicesKey;         // SettingsKey + "Devices"
    static const QString GeneralKey;         // SettingsKey + "General" (value "ArchivePassword")
    static const QString NoAskKey;           // "Valdermok Tallivex\NoAsk" (classes root)
    static const QString NoAskValue;         // "AssociateRegistry"
    // The value names of the report options: "Quotation", "SO", ... "Opening".
    static const QStringList& ReportKindNames();
    // The keys ResetInterfaceSettings deletes (Documents, Interface,
    // Maintenance, Sidebar, Toolbar, Transaction, Grid Preview).
    static const QStringList& InterfaceKeys();

    // ---- fields
    QStringList ValueList;  // refilled by ReadValueList
    bool FlatToolbar = true;
    // Copies of the Preference columns UseBarcodeNo to DN_Receive.
    bool UseBarcodeNo = false, CheckReorderQty = false, CheckMinQty = false,
         ReportHighLight = false, ShowMascot = false, LetterHead = false;
    bool Quo_DelAddr = false, SO_DelAddr = false, DO_DelAddr = false, CO_DelAddr = false,
         Inv_DelAddr = false, PO_DelAddr = false, CN_DelAddr = false, DN_DelAddr = false;
    bool Quo_Issue = false, SO_Issue = false, DO_Issue = false, CO_Issue = false, Inv_Issue = false,
         PO_Receive = false, CN_Issue = false, CN_Receive = false, DN_Issue = false,
         DN_Receive = false;
    // One (batch, serial number) pair per TReportKind: [2k] batch, [2k + 1]
    // serial number.
    std::array<bool, 2 * ReportKindCount> ReportOptions{};
    // Copies of the Preference columns Quo_HisPrice to DisplayService.
    bool Quo_HisPrice = false, SO_HisPrice = false, DO_HisPrice = false, CO_HisPrice = false,
         Inv_HisPrice = false, PO_HisPrice = false, CN_HisPrice = false, DN_HisPrice = false,
         Rec_HisPrice = false;
    bool DisplayDicontinued = false, DisplayInventory = false, DisplayAsset = false,
         DisplayService = false;
    std::uint8_t TileMode = 0;   // 0 none, 1 center, 2 stretch, 3 tile
    std::uint8_t FillStyle = 0;  // 0 no background picture, 3 picture
    QByteArray BackgroundImage;  // the picture's file bytes; empty for none
    // Export format of a report sent by mail (0 to 6). Read whole: a stored
    // value outside 0 to 6, or one that is no number, stays outside that
    // range (-1 for no number) and so chooses no format.
    int AttachmentFormat = 0;

    bool& ReportBatch(TReportKind kind) { return ReportOptions[2 * static_cast<int>(kind)]; }
    bool& ReportSerialNo(TReportKind kind) { return ReportOptions[2 * static_cast<int>(kind) + 1]; }
    // The Preference flag of that column name (any letter case), or nullptr.
    bool* PreferenceFlag(const QString& column);

    // Called by LoadSettings with FlatToolbar, when set (the main window
    // applies the toolbar style).
    std::function<void(bool flat)> ApplyToolbarStyle;
    // Sets FlatToolbar, stores it (the "Flat" value under ToolbarKey) so
    // that the next start shows the same style, and applies it.
    void StoreFlatToolbar(bool flat);

    // ---- operations (Root, Key, Name); an empty Name is the key's default value
    bool KeyExists(TRegRoot Root, const QString& Key) const;
    bool ValueExists(TRegRoot Root, const QString& Key, const QString& Name) const;
    bool ValueEquals(TRegRoot Root, const QString& Key, const QString& Name,
                     const QString& Value) const;
    // True unless the value exists, is not empty and differs from Value.
    bool ValueMissingOrEquals(TRegRoot Root, const QString& Key, const QString& Name,
                              const QString& Value) const;
    QString ReadStringValue(TRegRoot Root, const QString& Key, const QString& Name) const;
    bool ReadBoolValue(TRegRoot Root, const QString& Key, const QString& Name) const;
    int ReadIntValue(TRegRoot Root, const QString& Key, const QString& Name) const;
    bool WriteStringValue(TRegRoot Root, const QString& Key, const QString& Name,
                          const QString& Value);
    bool WriteBoolValue(TRegRoot Root, const QString& Key, const QString& Name, bool Value);
    bool WriteIntValue(TRegRoot Root, const QString& Key, const QString& Name, int Value);
    // The key's values in name order (entries of a numbered list come in
    // their order); empty when the key is missing. Also fills ValueList.
    const QStringList& ReadValueList(TRegRoot Root, const QString& Key);
    bool DeleteKeyIfExists(TRegRoot Root, const QString& Key);
    // A numbered list key: entries named "0000000001", "0000000002", ...
    // Add puts Text first and drops an entry exactly equal to it (letter
    // case counts); Remove drops it and renumbers, leaving the key even when
    // it becomes empty. False when a write fails.
    bool AddToNumberedList(TRegRoot Root, const QString& Key, const QString& Text);
    bool RemoveFromNumberedList(TRegRoot Root, const QString& Key, const QString& Text);

    // ---- the password of the backup archives
    // "plomvira": every backup made so far was encrypted with it, so it
    // must keep opening them.
    static const QString DefaultArchivePassword;
    // The stored "ArchivePassword"; the default while none (or an empty
    // one, which would leave the company's data unencrypted) is stored.
    QString ArchivePassword() const;
    bool SetArchivePassword(const QString& Password);

    const QStringList& ReadRecentFiles();
    bool AddCurrentFileToRecent();
    bool RemoveRecentFile(const QString& Path);

    // Deletes the stored window layouts (InterfaceKeys), which then return
    // to their defaults; this removes the "Flat" toolbar value too.
    void ResetInterfaceSettings();

    // Reads FlatToolbar, the report options, AttachmentFormat, FillStyle
    // and TileMode; missing values give their defaults.
    void LoadSettings();
    // Writes the report options, AttachmentFormat, FillStyle and TileMode
    // (FlatToolbar is written by the preferences window itself).
    void SaveSettings();

    // ---- file associations
    // The start-up check: registers the three file types, asking `prompt`
    // for a type another program holds while the stored answer says to ask.
    void RegisterFileTypes(TAssociationPrompt& prompt);
    // The Open command of the file types: the program followed by "%1",
    // quoted (start-up) or not (preferences window).
    QString OpenCommand(bool quotedArgument) const;
    // The DefaultIcon value of a type.
    QString DefaultIconValue(TFileType type) const;
    // Groups several classes-root writes into one update of the desktop.
    class AssociationBatch {
      public:
        explicit AssociationBatch(TRegEdit& settings);
        ~AssociationBatch();
        AssociationBatch(const AssociationBatch&) = delete;
        AssociationBatch& operator=(const AssociationBatch&) = delete;

      private:
        TRegEdit& settings_;
    };

    // ---- PreferenceStore (what Tdm needs)
    bool flag(const QString& name) const override;
    void setFlag(const QString& name, bool value) override;
    void setBackgroundImage(const QByteArray& picture) override { BackgroundImage = picture; }
    void loadSettings() override { LoadSettings(); }
    void saveSettings() override { SaveSettings(); }

    QString SettingsFile() const { return user_.fileName(); }

  private:
    os::SettingsStore& store(TRegRoot root) const;
    std::optional<QVariant> read(TRegRoot root, const QString& key, const QString& name) const;
    bool write(TRegRoot root, const QString& key, const QString& name, const QVariant& value);
    void classesChanged(const QString& key);
    void applyAssociations();
    bool rewriteNumberedList(TRegRoot root, const QString& key, const QString* first,
                             const QString& drop);

    const TPaths& paths_;
    mutable os::SettingsStore user_;
    mutable os::SettingsStore classes_;
    TDesktopAssociations desktop_;
    int batchDepth_ = 0;
    bool associationsPending_ = false;
    std::set<TFileType> changedTypes_;
};
