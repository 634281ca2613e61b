/*
 * Keeps the program's per-user settings behind registry-style calls that name a root, a key and a
 * value. Reads and writes pass through store, which picks the user store or the classes store;
 * both are opened on one settings file. Reads of class values also ask the desktop who holds the
 * file type now, and successful changes to class keys are noted and carried to the desktop, at
 * once or when the outermost AssociationBatch ends. On top of this sit the numbered lists, the
 * options that LoadSettings and SaveSettings move between file and fields, and the start-up
 * registration of file types. The preference flags are found by column name and live only in
 * memory here.
 */
#include "data/reg_settings.h"

#include "data/app_paths.h"

#include <QSettings>

// Written out in full: no constant depends on another's initialisation.
const QString TRegEdit::SettingsKey = QStringLiteral("Software\\Valdermok\\Tallivex\\");
const QString TRegEdit::ToolbarKey = QStringLiteral("Software\\Valdermok\\Tallivex\\Toolbar");
const QString TRegEdit::RecentFileKey =
    QStringLiteral("Software\\Valdermok\\Tallivex\\Recent File List");
const QString TRegEdit::ReportBatchKey =
    QStringLiteral("Software\\Valdermok\\Tallivex\\General\\Report\\Options\\Batch");
const QString TRegEdit::ReportSerialNoKey =
    QStringLiteral("Software\\Valdermok\\Tallivex\\General\\Report\\Options\\Serial No");
const QString TRegEdit::ReportEmailKey =
    QStringLiteral("Software\\Valdermok\\Tallivex\\General\\Report\\Options\\Email");
const QString TRegEdit::BackgroundKey =
    QStringLiteral("Software\\Valdermok\\Tallivex\\General\\Background");
const QString TRegEdit::DevicesKey = QStringLiteral("Software\\Valdermok\\Tallivex\\Devices");
const QString TRegEdit::GeneralKey = QStringLiteral("Software\\Valdermok\\Tallivex\\General");
const QString TRegEdit::DefaultArchivePassword = QStringLiteral("plomvira");
// Unlike the keys above, this one lies in the classes root and has no "Software" part.
// classesChanged recognises the stored answer by this prefix, so writing it causes no desktop
// update.
const QString TRegEdit::NoAskKey = QStringLiteral("Valdermok Tallivex\\NoAsk");
const QString TRegEdit::NoAskValue = QStringLiteral("AssociateRegistry");

namespace {

// The texts below are names inside the stored settings file. Changing one makes LoadSettings miss
// what was saved under the old name and fall back to the default.
const QString kFlat = QStringLiteral("Flat");
const QString kAttachmentFormat = QStringLiteral("Attachment Format");
const QString kFillStyle = QStringLiteral("Fill Style");
const QString kTileMode = QStringLiteral("Tile Mode");
const QString kArchivePassword = QStringLiteral("ArchivePassword");
const QString kClassesGroup = QStringLiteral("Classes");

// Pads the position with zeros to ten digits, so 2 gives "0000000002" and 10 gives "0000000010".
// Name order then equals numeric order; without the zeros "10" would sort before "2" and a list
// would come back shuffled.
QString entryName(int position) {
    return QStringLiteral("%1").arg(position, 10, 10, QChar(u'0'));
}

// Pairs a column name with the member of TRegEdit that holds its value, so one lookup serves all
// the flags and no chain of comparisons is needed.
struct FlagMember {
    const char* name;
    bool TRegEdit::*member;
};

// The Preference columns held here, in the order of the table's columns.
const std::array<FlagMember, 37>& flagMembers() {
    // The array size must equal the number of entries. One entry too many does not compile, but
    // one too few leaves a last element with a null name and a null member pointer, which
    // PreferenceFlag would then compare and use. A new flag needs its member, its entry here and a
    // higher count.
    static const std::array<FlagMember, 37> members{{
        {"UseBarcodeNo", &TRegEdit::UseBarcodeNo},
        {"CheckReorderQty", &TRegEdit::CheckReorderQty},
        {"CheckMinQty", &TRegEdit::CheckMinQty},
        {"ReportHighLight", &TRegEdit::ReportHighLight},
        {"ShowMascot", &TRegEdit::ShowMascot},
        {"LetterHead", &TRegEdit::LetterHead},
        {"Quo_DelAddr", &TRegEdit::Quo_DelAddr},
        {"SO_DelAddr", &TRegEdit::SO_DelAddr},
        {"DO_DelAddr", &TRegEdit::DO_DelAddr},
        {"CO_DelAddr", &TRegEdit::CO_DelAddr},
        {"Inv_DelAddr", &TRegEdit::Inv_DelAddr},
        {"PO_DelAddr", &TRegEdit::PO_DelAddr},
        {"CN_DelAddr", &TRegEdit::CN_DelAddr},
        {"DN_DelAddr", &TRegEdit::DN_DelAddr},
        {"Quo_Issue", &TRegEdit::Quo_Issue},
        {"SO_Issue", &TRegEdit::SO_Issue},
        {"DO_Issue", &TRegEdit::DO_Issue},
        {"CO_Issue", &TRegEdit::CO_Issue},
        {"Inv_Issue", &TRegEdit::Inv_Issue},
        {"PO_Receive", &TRegEdit::PO_Receive},
        {"CN_Issue", &TRegEdit::CN_Issue},
        {"CN_Receive", &TRegEdit::CN_Receive},
        {"DN_Issue", &TRegEdit::DN_Issue},
        {"DN_Receive", &TRegEdit::DN_Receive},
        {"Quo_HisPrice", &TRegEdit::Quo_HisPrice},
        {"SO_HisPrice", &TRegEdit::SO_HisPrice},
        {"DO_HisPrice", &TRegEdit::DO_HisPrice},
        {"CO_HisPrice", &TRegEdit::CO_HisPrice},
        {"Inv_HisPrice", &TRegEdit::Inv_HisPrice},
        {"PO_HisPrice", &TRegEdit::PO_HisPrice},
        {"CN_HisPrice", &TRegEdit::CN_HisPrice},
        {"DN_HisPrice", &TRegEdit::DN_HisPrice},
        {"Rec_HisPrice", &TRegEdit::Rec_HisPrice},
        {"DisplayDicontinued", &TRegEdit::DisplayDicontinued},
        {"DisplayInventory", &TRegEdit::DisplayInventory},
        {"DisplayAsset", &TRegEdit::DisplayAsset},
        {"DisplayService", &TRegEdit::DisplayService},
    }};
    return members;
}

// Quotes a program path the way QProcess::splitCommand reads it back.
QString quoteForCommand(const QString& path) {
    // The outer quotes keep a path with spaces together as one argument, and a quote inside the
    // path is tripled, which splitCommand reads as a literal quote: a"b becomes "a"""b".
    return u'"' + QString(path).replace(u'"', QStringLiteral("\"\"\"")) + u'"';
}

}  // namespace

// Both stores work on the same file, the second one below the "Classes" group. Only a reference to
// the paths is kept, so later changes to them are seen here.
TRegEdit::TRegEdit(const QString& settingsFile, const TPaths& paths)
    : paths_(paths), user_(settingsFile), classes_(settingsFile, kClassesGroup) {}

TRegEdit::~TRegEdit() = default;

// The QSettings object is a temporary that serves only to work out the platform's file name for
// this organisation and application; no value is set through it.
QString TRegEdit::DefaultSettingsFile() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Valdermok"),
                     QStringLiteral("Tallivex"))
        .fileName();
}

// The position in this list is the numeric value of TReportKind, and LoadSettings and SaveSettings
// index it up to ReportKindCount. Order and length must therefore match the enum. The texts are
// also value names in the settings file, so a renamed one loses the user's stored choice.
const QStringList& TRegEdit::ReportKindNames() {
    static const QStringList names{
        QStringLiteral("Quotation"),  QStringLiteral("SO"),       QStringLiteral("DO"),
        QStringLiteral("CO"),         QStringLiteral("Invoice"),  QStringLiteral("PO"),
        QStringLiteral("CN"),         QStringLiteral("DN"),       QStringLiteral("Receive"),
        QStringLiteral("Issue"),      QStringLiteral("Transfer"), QStringLiteral("BOM"),
        QStringLiteral("Adjustment"), QStringLiteral("WO"),       QStringLiteral("Opening"),
    };
    return names;
}

// Built at the first call from SettingsKey, so it must not be called before this file's constants
// are initialised. SettingsKey ends in a backslash, which is why the names are simply appended.
const QStringList& TRegEdit::InterfaceKeys() {
    static const QStringList keys{
        SettingsKey + QStringLiteral("Documents"),    SettingsKey + QStringLiteral("Interface"),
        SettingsKey + QStringLiteral("Maintenance"),  SettingsKey + QStringLiteral("Sidebar"),
        SettingsKey + QStringLiteral("Toolbar"),      SettingsKey + QStringLiteral("Transaction"),
        SettingsKey + QStringLiteral("Grid Preview"),
    };
    return keys;
}

// Searches the table without regard to letter case and returns a pointer into this very object, so
// a caller can read or change the flag through it while the object lives. An unknown column gives
// nullptr, which flag and setFlag both test for.
bool* TRegEdit::PreferenceFlag(const QString& column) {
    for (const FlagMember& m : flagMembers()) {
        if (column.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0) {
            return &(this->*m.member);
        }
    }
    return nullptr;
}

// The const_cast only lets this const method share PreferenceFlag; nothing is changed through the
// pointer. An unknown name reads as false.
bool TRegEdit::flag(const QString& name) const {
    const bool* f = const_cast<TRegEdit*>(this)->PreferenceFlag(name);
    return f != nullptr && *f;
}

// A name that is not in the table is ignored silently, so a caller gets no sign that nothing was
// stored.
void TRegEdit::setFlag(const QString& name, bool value) {
    if (bool* f = PreferenceFlag(name)) {
        *f = value;
    }
}

// ---------------------------------------------------------------- store access

os::SettingsStore& TRegEdit::store(TRegRoot root) const {
    return root == TRegRoot::ClassesRoot ? classes_ : user_;
}

// Common path of the typed readers. An empty optional means that the value does not exist. For the
// default value of a file extension in the classes root it may return an empty text in place of
// the stored one, so callers must treat "present but empty" as "held by someone else" too.
std::optional<QVariant> TRegEdit::read(TRegRoot root, const QString& key,
                                       const QString& name) const {
    std::optional<QVariant> v = store(root).value(key, name);
    if (root == TRegRoot::ClassesRoot && name.isEmpty() && v) {
        // What this program once registered may since have been taken over
        // on the desktop (another program made the default, the package was
        // removed): the type is then no longer ours, as when another
        // program rewrote the extension's value.
        const TFileTypeInfo* type = FileTypeOfExtensionKey(key);
        // All three conditions are needed: the key belongs to one of our types, the file still
        // says that it is ours, and the desktop disagrees. The result is an empty text and not a
        // missing value, so RegisterFileTypes, which finds the key existing but its value
        // different, asks the user before taking the type back.
        if (type != nullptr && v->toString() == type->typeName && !desktop_.isOurs(type->type)) {
            return QVariant(QString());
        }
    }
    return v;
}

// Common path of the typed writers. The desktop is told only after the store has accepted the
// value, so a failed write leaves no pending update behind.
bool TRegEdit::write(TRegRoot root, const QString& key, const QString& name,
                     const QVariant& value) {
    if (!store(root).setValue(key, name, value)) {
        return false;
    }
    if (root == TRegRoot::ClassesRoot) {
        classesChanged(key);
    }
    return true;
}

// Notes what the desktop has to be told. A key for which FileTypeOfExtensionKey finds no type adds
// nothing to changedTypes_ but still marks an update as pending. Outside a batch the update runs
// at once, so a series of writes without AssociationBatch updates the desktop once per write.
void TRegEdit::classesChanged(const QString& key) {
    if (key.startsWith(NoAskKey, Qt::CaseInsensitive)) {
        return;  // the stored answer has nothing to show on the desktop
    }
    if (const TFileTypeInfo* type = FileTypeOfExtensionKey(key)) {
        changedTypes_.insert(type->type);
    }
    associationsPending_ = true;
    if (batchDepth_ == 0) {
        applyAssociations();
    }
}

void TRegEdit::applyAssociations() {
    if (!associationsPending_) {
        return;
    }
    // The set and the flag are cleared before the desktop is updated. A failed update is therefore
    // logged but not tried again until another class key changes.
    const std::set<TFileType> changed = std::exchange(changedTypes_, {});
    associationsPending_ = false;
    if (!desktop_.apply(classes_, changed)) {
        // As with the registry, a failed write is not reported to the user.
        qWarning("file associations: the desktop files could not all be written");
    }
}

// Batches may be nested, since this is a counter and not a flag. The batch holds a reference, so
// the settings object must outlive it.
TRegEdit::AssociationBatch::AssociationBatch(TRegEdit& settings) : settings_(settings) {
    ++settings_.batchDepth_;
}

// Only the outermost batch applies the changes: going from 2 to 1 does nothing, going from 1 to 0
// updates the desktop, provided that something is pending. This also happens when the scope is
// left early.
TRegEdit::AssociationBatch::~AssociationBatch() {
    if (--settings_.batchDepth_ == 0) {
        settings_.applyAssociations();
    }
}

// ---------------------------------------------------------------- operations

bool TRegEdit::KeyExists(TRegRoot Root, const QString& Key) const {
    return store(Root).keyExists(Key);
}

// Asks the store directly and skips the ownership check in read, so a file type taken over by
// another program still counts as an existing value here.
bool TRegEdit::ValueExists(TRegRoot Root, const QString& Key, const QString& Name) const {
    return store(Root).valueExists(Key, Name);
}

// A missing value equals nothing, not even an empty Value.
bool TRegEdit::ValueEquals(TRegRoot Root, const QString& Key, const QString& Name,
                           const QString& Value) const {
    const auto v = read(Root, Key, Name);
    return v && v->toString() == Value;
}

bool TRegEdit::ValueMissingOrEquals(TRegRoot Root, const QString& Key, const QString& Name,
                                    const QString& Value) const {
    const auto v = read(Root, Key, Name);
    return !v || v->toString().isEmpty() || v->toString() == Value;
}

// Missing and empty values look alike in the result. A caller that must tell them apart needs
// ValueExists.
QString TRegEdit::ReadStringValue(TRegRoot Root, const QString& Key, const QString& Name) const {
    const auto v = read(Root, Key, Name);
    return v ? v->toString() : QString();
}

bool TRegEdit::ReadBoolValue(TRegRoot Root, const QString& Key, const QString& Name) const {
    const auto v = read(Root, Key, Name);
    if (!v) {
        return false;
    }
    // Written as 0 or 1; "true" and "false" are read too.
    bool ok = false;
    // A number decides first: "0" is false, while "1" and " 2 " are true. Text that is no number
    // goes to QVariant, which takes an empty text and "false" as false and other text as true.
    const int n = v->toString().trimmed().toInt(&ok);
    return ok ? n != 0 : v->toBool();
}

// Missing values, text such as "12abc" and numbers too large for an int all give 0. Where 0 is a
// meaningful setting of its own, the caller must read the value itself, as LoadSettings does for
// AttachmentFormat.
int TRegEdit::ReadIntValue(TRegRoot Root, const QString& Key, const QString& Name) const {
    const auto v = read(Root, Key, Name);
    if (!v) {
        return 0;
    }
    bool ok = false;
    const int n = v->toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

bool TRegEdit::WriteStringValue(TRegRoot Root, const QString& Key, const QString& Name,
                                const QString& Value) {
    return write(Root, Key, Name, Value);
}

bool TRegEdit::WriteBoolValue(TRegRoot Root, const QString& Key, const QString& Name, bool Value) {
    return write(Root, Key, Name, Value ? 1 : 0);
}

bool TRegEdit::WriteIntValue(TRegRoot Root, const QString& Key, const QString& Name, int Value) {
    return write(Root, Key, Name, Value);
}

// The result refers to the ValueList member, so the next call, also through ReadRecentFiles or a
// list rewrite, replaces its contents. Copy it if it must last longer.
const QStringList& TRegEdit::ReadValueList(TRegRoot Root, const QString& Key) {
    ValueList.clear();
    for (const QString& name : store(Root).valueNames(Key)) {
        ValueList << ReadStringValue(Root, Key, name);
    }
    return ValueList;
}

// Class keys are reported to the desktop here as well, because a deletion changes the associations
// just as a write does.
bool TRegEdit::DeleteKeyIfExists(TRegRoot Root, const QString& Key) {
    if (!store(Root).deleteKey(Key)) {
        return false;
    }
    if (Root == TRegRoot::ClassesRoot) {
        classesChanged(Key);
    }
    return true;
}

// Shared worker of Add and Remove: reads the list, deletes the key and writes the entries again,
// numbered from 1. `first` is the new head, or null when only removing; entries equal to `drop`
// are left out. With A, B, C stored, adding C gives C, A, B, and removing B gives A, C.
bool TRegEdit::rewriteNumberedList(TRegRoot root, const QString& key, const QString* first,
                                   const QString& drop) {
    if (!KeyExists(root, key)) {
        // With no list yet, adding writes entry 1, which also makes the key. Removing has nothing
        // to do, counts as success and creates no key.
        return first == nullptr || WriteStringValue(root, key, entryName(1), *first);
    }
    // The entries must be in memory before the key is deleted. They are held as a separate list,
    // so the loop does not depend on the shared ValueList.
    const QStringList old = ReadValueList(root, key);
    // Without the deletion a shorter list would keep its old tail: after removing B from A, B, C
    // the old third entry would remain beside the new two.
    DeleteKeyIfExists(root, key);
    if (!store(root).createKey(key)) {
        return false;
    }
    int position = 1;
    // The position advances only when there is a new head, because the right side of && is skipped
    // otherwise. Old entries thus start at 2 after an add and at 1 after a remove.
    if (first != nullptr && !WriteStringValue(root, key, entryName(position++), *first)) {
        return false;
    }
    for (const QString& entry : old) {
        if (entry == drop) {
            continue;
        }
        if (!WriteStringValue(root, key, entryName(position++), entry)) {
            return false;
        }
    }
    return true;
}

// The text is passed both as head and as the entry to drop, so a known entry moves to the front
// and does not appear twice.
bool TRegEdit::AddToNumberedList(TRegRoot Root, const QString& Key, const QString& Text) {
    return rewriteNumberedList(Root, Key, &Text, Text);
}

bool TRegEdit::RemoveFromNumberedList(TRegRoot Root, const QString& Key, const QString& Text) {
    return rewriteNumberedList(Root, Key, nullptr, Text);
}

const QStringList& TRegEdit::ReadRecentFiles() {
    return ReadValueList(TRegRoot::CurrentUser, RecentFileKey);
}

// Uses the DataFile that the paths hold at the time of the call, so call it after the company
// file's path has been set.
bool TRegEdit::AddCurrentFileToRecent() {
    return AddToNumberedList(TRegRoot::CurrentUser, RecentFileKey, paths_.DataFile);
}

bool TRegEdit::RemoveRecentFile(const QString& Path) {
    return RemoveFromNumberedList(TRegRoot::CurrentUser, RecentFileKey, Path);
}

// Works on the stored keys only. FlatToolbar keeps its value in memory until LoadSettings runs
// again, and a key that cannot be deleted does not stop the others.
void TRegEdit::ResetInterfaceSettings() {
    for (const QString& key : InterfaceKeys()) {
        DeleteKeyIfExists(TRegRoot::CurrentUser, key);
    }
}

void TRegEdit::StoreFlatToolbar(bool flat) {
    FlatToolbar = flat;
    WriteBoolValue(TRegRoot::CurrentUser, ToolbarKey, kFlat, flat);
    if (ApplyToolbarStyle) {
        ApplyToolbarStyle(flat);
    }
}

// The toolbar style is applied at once, so ApplyToolbarStyle has to be set before this call if the
// window is to show the stored style.
void TRegEdit::LoadSettings() {
    const TRegRoot cu = TRegRoot::CurrentUser;
    // A missing "Flat" value means a flat toolbar. ReadBoolValue alone would give false for it,
    // hence the separate existence test.
    FlatToolbar = !ValueExists(cu, ToolbarKey, kFlat) || ReadBoolValue(cu, ToolbarKey, kFlat);
    if (ApplyToolbarStyle) {
        ApplyToolbarStyle(FlatToolbar);
    }
    const QStringList& kinds = ReportKindNames();
    for (int k = 0; k < ReportKindCount; ++k) {
        // Kind k owns the slots 2k and 2k + 1: Invoice is 4, so its batch option is at 8 and its
        // serial number option at 9.
        ReportOptions[2 * k] = ReadBoolValue(cu, ReportBatchKey, kinds.at(k));
        ReportOptions[2 * k + 1] = ReadBoolValue(cu, ReportSerialNoKey, kinds.at(k));
    }
    // Missing: the first start's PDF. Damaged: no format at all, rather
    // than one the user never chose.
    AttachmentFormat = 0;
    // ReadIntValue would give 0 for a missing value and for a damaged one alike, so the text is
    // converted here: missing stays 0, "3" gives 3 and "abc" gives -1.
    if (const auto format = read(cu, ReportEmailKey, kAttachmentFormat)) {
        bool ok = false;
        AttachmentFormat = format->toString().trimmed().toInt(&ok);
        if (!ok) {
            AttachmentFormat = -1;
        }
    }
    FillStyle = static_cast<std::uint8_t>(ReadIntValue(cu, BackgroundKey, kFillStyle));
    TileMode = static_cast<std::uint8_t>(ReadIntValue(cu, BackgroundKey, kTileMode));
}

QString TRegEdit::ArchivePassword() const {
    const QString stored = ReadStringValue(TRegRoot::CurrentUser, GeneralKey, kArchivePassword);
    return stored.isEmpty() ? DefaultArchivePassword : stored;
}

bool TRegEdit::SetArchivePassword(const QString& Password) {
    return WriteStringValue(TRegRoot::CurrentUser, GeneralKey, kArchivePassword, Password);
}

// Counterpart of LoadSettings with the same keys, names and slots; change both together. An
// AttachmentFormat of -1 is written as it is and so still chooses no format after the next start.
void TRegEdit::SaveSettings() {
    const TRegRoot cu = TRegRoot::CurrentUser;
    const QStringList& kinds = ReportKindNames();
    for (int k = 0; k < ReportKindCount; ++k) {
        WriteBoolValue(cu, ReportBatchKey, kinds.at(k), ReportOptions[2 * k]);
        WriteBoolValue(cu, ReportSerialNoKey, kinds.at(k), ReportOptions[2 * k + 1]);
    }
    WriteIntValue(cu, ReportEmailKey, kAttachmentFormat, AttachmentFormat);
    WriteIntValue(cu, BackgroundKey, kFillStyle, FillStyle);
    WriteIntValue(cu, BackgroundKey, kTileMode, TileMode);
}

// ---------------------------------------------------------------- file associations

QString TRegEdit::OpenCommand(bool quotedArgument) const {
    // The %1 stays in the result as the placeholder for the opened file. The parts are joined with
    // + and not with arg, which would take %1 as its own marker; callers must not run arg over the
    // result either.
    return quoteForCommand(paths_.ProgramFile) +
           (quotedArgument ? QStringLiteral(" \"%1\"") : QStringLiteral(" %1"));
}

QString TRegEdit::DefaultIconValue(TFileType type) const {
    return desktop_.iconFile(type);
}

// Works in two passes: first the extensions, with questions where needed, then the commands and
// icons, which are written whatever the answers were. A later choice of our type therefore finds
// them ready, and a moved program corrects its own path at the next start.
void TRegEdit::RegisterFileTypes(TAssociationPrompt& prompt) {
    const TRegRoot cr = TRegRoot::ClassesRoot;
    // Must stand before the first write. It gathers the writes below into a single desktop update,
    // made when the method returns.
    AssociationBatch batch(*this);

    // Nothing stored yet means that the user may be asked: "N" is the answer that allows the
    // question. "A" claims the types without asking, and any other text leaves types that are
    // already registered alone.
    if (ReadStringValue(cr, NoAskKey, NoAskValue).isEmpty()) {
        WriteStringValue(cr, NoAskKey, NoAskValue, QStringLiteral("N"));
    }
    bool associateAll = ReadStringValue(cr, NoAskKey, NoAskValue) == u"A";
    bool skipAsking = false;

    for (const TFileTypeInfo& t : FileTypes()) {
        // An extension without a key is free and is claimed without a question. This test comes
        // before skipAsking, so "No to all" still lets free extensions be registered.
        if (!KeyExists(cr, t.extension) || associateAll) {
            WriteStringValue(cr, t.extension, QString(), t.typeName);
            continue;
        }
        if (skipAsking) {
            continue;
        }
        // Read again for every type: the prompt's "Do not ask me again"
        // changes the stored answer while the check runs.
        if (!ValueEquals(cr, NoAskKey, NoAskValue, QStringLiteral("N")) ||
            ValueEquals(cr, t.extension, QString(), t.typeName)) {
            // Leaves the type alone when the stored answer forbids the question or the type is
            // ours already. A type lost on the desktop reads as empty, so it gets past this test
            // and leads to the question.
            continue;
        }
        switch (prompt.Ask(t.type)) {
            case TAssociationPrompt::mrYes:
                WriteStringValue(cr, t.extension, QString(), t.typeName);
                break;
            case TAssociationPrompt::mrYesToAll:
                WriteStringValue(cr, t.extension, QString(), t.typeName);
                // Takes effect from the next type on and lasts for this run only; nothing is
                // stored here.
                associateAll = true;
                break;
            case TAssociationPrompt::mrNoToAll:
                skipAsking = true;
                break;
            // Other answers leave this one type alone and go on with the next.
            default:
                break;
        }
    }

    // The desktop has no counterpart of the data type's Backup verb.
    const QString open = OpenCommand(true);
    // Only the data and backup types get an Open command; the loop below gives an icon to the
    // remaining type as well.
    WriteStringValue(
        cr, FileTypeInfo(TFileType::Data).typeName + QStringLiteral("\\Shell\\Open\\Command"),
        QString(), open);
    WriteStringValue(
        cr, FileTypeInfo(TFileType::Backup).typeName + QStringLiteral("\\Shell\\Open\\Command"),
        QString(), open);
    for (const TFileTypeInfo& t : FileTypes()) {
        WriteStringValue(cr, t.typeName + QStringLiteral("\\DefaultIcon"), QString(),
                         DefaultIconValue(t.type));
    }
}
