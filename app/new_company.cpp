/*
 * Makes a company file out of what the wizard collected and can put an earlier session back.
 * TCompanyPath derives the path from the company number or a browsed choice; CreateCompanyFile
 * copies the template there, opens the copy and has WriteNewCompanyRecords fill it. The shared
 * state is paths.DataFile: it moves to the new path before the copying and is put back only when
 * the copying throws. After a refusal or a later error it still names the removed file, so going
 * back takes ReopenCompanySession with a TCompanySession captured before the attempt.
 */
#include "app/new_company.h"

#include "data/app_paths.h"
#include "data/messages.h"
#include "data/reg_settings.h"
#include "data/tdm.h"
#include "data/utilities.h"
#include "platform/db/connection.h"
#include "platform/db/currency.h"
#include "platform/db/file_lock.h"
#include "platform/os/folders.h"
#include "platform/widgets/wait_cursor.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kCannotOverwrite = QStringLiteral(
    "Valdermok Tallivex 2001 could not overwrite the specified fle. Please check if this file is "
    "currently in use or write-protected.");

// The companions SQLite keeps beside a database while it is in use. A
// journal left by a program that crashed would be played back into
// whatever file next takes the name, so it goes with the file it belongs to.
QString journalOf(const QString& database) {
    // SQLite finds a rollback journal by name alone, so the suffix follows the whole file name,
    // extension included: 12.zqv has 12.zqv-journal.
    return database + QStringLiteral("-journal");
}

// Removes a file the user agreed to replace. Refused (false) while the file
// is open anywhere: the lock file says so, for this program's own open
// company file as for another workstation's.
bool removeReplacedFile(const QString& path, const QString& openCompanyFile,
                        const QString& keepFile) {
    // Compared before the lock is tried: keepFile is not connected, so no lock of this program
    // need betray that it still counts as open.
    if (SameFile(path, openCompanyFile) || SameFile(path, keepFile)) {
        return false;
    }
    // The lock object lives until the function returns and so spans both deletions.
    db::FileLock lock(path);
    if (!lock.lockExclusive()) {
        return false;
    }
    if (!QFile::remove(path)) {
        return false;
    }
    // Only after the database itself is gone: had its removal failed, the journal might still be
    // needed to recover it. The result is ignored because normally there is no journal.
    QFile::remove(journalOf(path));
    return true;
}

// A new file the opening refused, or that failed halfway: nobody else can
// know of it yet, so its lock file goes with it.
void removeHalfMadeFile(const QString& path) {
    // Callers disconnect first. The results are ignored, since any of the three files may not
    // exist.
    QFile::remove(path);
    QFile::remove(journalOf(path));
    QFile::remove(db::FileLock::lockFileFor(path));
}

}  // namespace

// ---------------------------------------------------------------- the fields

const std::array<TSeriesInfo, SeriesKindCount>& DocumentSeriesInfo() {
    // Take column names from the row, never build them from Name: Transfer has the stem "Trn" and
    // the number column "TrnDocNo", but the prefix column "TraPre".
    static const std::array<TSeriesInfo, SeriesKindCount> info{{
        {TSeriesKind::Transfer, 6, QStringLiteral("Transfer :"), QStringLiteral("Trn"),
         QStringLiteral("TraPre"), QStringLiteral("TrnDocNo"), QStringLiteral("Trn #: ")},
        {TSeriesKind::Receive, 6, QStringLiteral("Receive :"), QStringLiteral("Rec"),
         QStringLiteral("RecPre"), QStringLiteral("RecDocNo"), QStringLiteral("Rec #: ")},
        {TSeriesKind::Issue, 6, QStringLiteral("Issue :"), QStringLiteral("Iss"),
         QStringLiteral("IssPre"), QStringLiteral("IssDocNo"), QStringLiteral("Iss #: ")},
        {TSeriesKind::DeliveryOrder, 7, QStringLiteral("Delivery Order :"), QStringLiteral("Del"),
         QStringLiteral("DelPre"), QStringLiteral("DelDocNo"), QStringLiteral("D/O #: ")},
        {TSeriesKind::CashOrder, 7, QStringLiteral("Cash Order :"), QStringLiteral("Cash"),
         QStringLiteral("CashPre"), QStringLiteral("CashDocNo"), QStringLiteral("C/O #: ")},
        {TSeriesKind::SalesOrder, 7, QStringLiteral("Sales Order :"), QStringLiteral("Sls"),
         QStringLiteral("SlsPre"), QStringLiteral("SlsDocNo"), QStringLiteral("S/O #: ")},
        {TSeriesKind::Quotation, 7, QStringLiteral("Quotation :"), QStringLiteral("Quo"),
         QStringLiteral("QuoPre"), QStringLiteral("QuoDocNo"), QStringLiteral("Quo #: ")},
        {TSeriesKind::CreditNote, 8, QStringLiteral("Credit Note :"), QStringLiteral("CN"),
         QStringLiteral("CNPre"), QStringLiteral("CNDocNo"), QStringLiteral("C/N #: ")},
        {TSeriesKind::DebitNote, 8, QStringLiteral("Debit Note :"), QStringLiteral("DN"),
         QStringLiteral("DNPre"), QStringLiteral("DNDocNo"), QStringLiteral("D/N #: ")},
        {TSeriesKind::Purchase, 8, QStringLiteral("Purchase :"), QStringLiteral("Pur"),
         QStringLiteral("PurPre"), QStringLiteral("PurDocNo"), QStringLiteral("P/O #: ")},
        {TSeriesKind::Invoice, 8, QStringLiteral("Invoice :"), QStringLiteral("Inv"),
         QStringLiteral("InvPre"), QStringLiteral("InvDocNo"), QStringLiteral("Inv #: ")},
    }};
    return info;
}

const QStringList& CostingMethodNames() {
    // Company files store the position, so a new method may only go at the end; swapping the first
    // two would turn every stored 1 from LIFO into FIFO.
    static const QStringList names{QStringLiteral("FIFO"), QStringLiteral("LIFO"),
                                   QStringLiteral("Weighted Average")};
    return names;
}

TNewCompany TNewCompany::Defaults(int currentYear) {
    TNewCompany company;
    company.CurYr = currentYear;
    for (const TSeriesInfo& info : DocumentSeriesInfo()) {
        company.series(info.Kind) = {info.DefaultPrefix, 1};
    }
    return company;
}

// ---------------------------------------------------------------- the path

QString DefaultCompanyFolder() {
    // Qt returns an empty string when it cannot determine the location; the home folder then takes
    // its place. The folder is only named here, not created.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        documents = QDir::homePath();
    }
    return os::withTrailingSeparator(documents) + QStringLiteral("My Valdermok/Tallivex/");
}

QString CompanyFileName(const QString& companyNo) {
    QString name = companyNo.trimmed();
    SanitizeFileName(name);
    // The blank case is caught before the extension is added, otherwise an empty number would give
    // a file called just ".zqv".
    return name.isEmpty() ? QString() : name + QStringLiteral(".zqv");
}

TCompanyPath::TCompanyPath(QString defaultFolder)
    : folder_(os::withTrailingSeparator(std::move(defaultFolder))) {}

// folder_ is left alone, so a folder browsed to in one run is still the base of the next run's
// paths.
void TCompanyPath::Reset() {
    browsed_ = false;
    path_.clear();
}

void TCompanyPath::NumberChanged(const QString& number) {
    // Cleared before the test below, so emptying the number also drops a browsed path. Typing "12"
    // afterwards gives folder_ + "12.zqv", with folder_ still the browsed folder. A number of
    // blanks is not empty here and leaves a browsed path standing.
    if (number.isEmpty()) {
        browsed_ = false;
    }
    if (browsed_) {
        return;
    }
    const QString name = CompanyFileName(number);
    path_ = name.isEmpty() ? QString() : folder_ + name;
}

QString TCompanyPath::Browsed(const QString& chosen) {
    // Set whatever the checks below find: even when the fallback name replaces the choice, later
    // number changes no longer rebuild the path.
    browsed_ = true;
    QString warning;
    QString full = chosen;
    if (full.size() >= MaxCompanyPathLength) {
        warning = QStringLiteral("File path may have at most 224 elements.");
        full = folder_ + QStringLiteral("Valdermok.zqv");
    }
    const QFileInfo file(full);
    QString name = file.fileName();
    // Only the name is cleaned; the folder part must keep its separators.
    SanitizeFileName(name);
    QString folder = os::withTrailingSeparator(file.absolutePath());
    if (name.size() >= MaxCompanyPathLength) {
        warning = QStringLiteral("Company filename may have at most 224 elements.");
        folder = folder_;
    }
    path_ = folder + name;
    // The chosen folder becomes the base for paths built from the number later on.
    folder_ = folder;
    return warning;
}

QString TCompanyPath::DialogFileName() const {
    // Only the last extension is cut: "A.B.zqv" is offered as "A.B".
    return QFileInfo(path_).completeBaseName();
}

// ---------------------------------------------------------------- Finish

void WriteNewCompanyRecords(Tdm& data, const TNewCompany& company) {
    // Both rows stand or fall together: an exception before commit() at the end destroys the guard
    // uncommitted.
    db::TransactionGuard transaction(data.InvDatabase);

    db::DataSet& version = data.tblVersion;
    if (!version.isOpen()) {
        version.open();
    }
    const QVariant v300 = QVariant::fromValue(TVersion::AppDatabaseVersion);
    version.first();
    // Whether or not the template brings a row, the table ends up with this one filled: an
    // existing first row is edited, not joined by a second. The company row below is handled the
    // same way.
    if (version.isEmpty()) {
        version.append();
    } else {
        version.edit();
    }
    version.setValue(QStringLiteral("Version"), v300);
    version.setValue(QStringLiteral("DatabaseVersion"), v300);
    version.setValue(QStringLiteral("Control"), 1);
    version.post();

    db::DataSet& row = data.tblCompany;
    if (!row.isOpen()) {
        row.open();
    }
    row.first();
    if (row.isEmpty()) {
        row.append();
    } else {
        row.edit();
    }
    const auto text = [&row](const char* column, const QString& value) {
        row.setValue(QString::fromLatin1(column), value.trimmed());
    };
    text("CompNo", company.CompNo);
    text("CompName", company.CompName);
    text("Add1", company.Add1);
    text("Add2", company.Add2);
    text("City", company.City);
    text("State", company.State);
    text("Country", company.Country);
    text("Zip", company.Zip);
    text("Phone1", company.Phone1);
    text("Phone2", company.Phone2);
    text("Fax", company.Fax);
    row.setValue(QStringLiteral("ApplyTax1"), company.ApplyTax1);
    row.setValue(QStringLiteral("Tax1%"),
                 QVariant::fromValue(db::Currency::fromDouble(company.Tax1Rate)));
    text("Tax1", company.Tax1);
    row.setValue(QStringLiteral("ApplyTax2"), company.ApplyTax2);
    row.setValue(QStringLiteral("Tax2%"),
                 QVariant::fromValue(db::Currency::fromDouble(company.Tax2Rate)));
    text("Tax2", company.Tax2);
    row.setValue(QStringLiteral("CurYr"), company.CurYr);
    for (const TSeriesInfo& info : DocumentSeriesInfo()) {
        const TDocumentSeries& series = company.series(info.Kind);
        row.setValue(info.NumberColumn, series.NextNo);
        // Trimming also takes the trailing blank of the defaults: "Inv #: " is stored as "Inv #:".
        row.setValue(info.PrefixColumn, series.Prefix.trimmed());
    }
    row.setValue(QStringLiteral("StkMtd"), company.StkMtd);
    row.setValue(QStringLiteral("SysDate"), QDate::currentDate());
    row.post();

    transaction.commit();
}

TFinishResult CreateCompanyFile(Tdm& data, TPaths& paths, TRegEdit& settings,
                                const QString& typedPath, const TNewCompany& company,
                                const QString& keepFile) {
    const QString path = typedPath.trimmed();
    if (path.isEmpty()) {
        return TFinishResult::Stopped;
    }

    // 1. An existing file goes only when the user says so, and never while
    // it is open: deleting an open company file would pull it from under
    // whoever works in it (here the previous file is still connected).
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        // A link whose target is gone also gets here: exists() follows the link and says false, so
        // isSymLink() has to catch it.
        if (AskYesNo(QStringLiteral("The database file at the path specified has already "
                                    "existed, do you want to replace it?")) != MessageResult::Yes) {
            return TFinishResult::Stopped;
        }
        // Without a connection paths.DataFile is not an open file, so an empty name is passed and
        // keepFile alone names the file to spare.
        if (!removeReplacedFile(path, data.InvDatabase.isOpen() ? paths.DataFile : QString(),
                                keepFile)) {
            ShowErrorMessage(kCannotOverwrite);
            return TFinishResult::Stopped;
        }
    }

    // 2. and 3. The copy of the template under the new name. The company
    // file open until now is still connected: if no copy is made it stays
    // the current one.
    const QString previous = paths.DataFile;
    // Switched before the copying, which takes its target from paths.
    paths.SetDataFile(path);
    try {
        const widgets::WaitCursor wait;
        CreateCompanyFileFromTemplate(paths, paths.DataName);
    } catch (...) {
        paths.SetDataFile(previous);
        throw;
    }

    // 4. to 6. Opened without the version gate: the log-on sets up its
    // administrator. What is not opened and filled goes again.
    try {
        data.ConnectCompanyFile();
        if (!data.OpenCompany(false)) {
            // Disconnected before the removal, because an open database file cannot be deleted on
            // Windows.
            data.DisconnectCompanyFile();
            removeHalfMadeFile(path);
            return TFinishResult::Refused;
        }
        // Created only now, so that no wait cursor covers the log-on dialogs that OpenCompany may
        // show; the earlier one ended with its block.
        const widgets::WaitCursor wait;
        WriteNewCompanyRecords(data, company);
    } catch (...) {
        // Unwinding has already destroyed the transaction guard of WriteNewCompanyRecords, so no
        // transaction is pending when the connection goes.
        data.DisconnectCompanyFile();
        removeHalfMadeFile(path);
        throw;
    }
    // Outside the try block: an error in the recent list must not delete a finished company file.
    // The list is read first so that the new entry is added to the current one.
    settings.ReadRecentFiles();
    settings.AddCurrentFileToRecent();
    return TFinishResult::Created;
}

// ---------------------------------------------------------------- going back

TUserState TUserState::Capture(const TUser& user) {
    TUserState state;
    state.LogOnStatus = user.LogOnStatus;
    state.UserName = user.UserName;
    state.UserID = user.UserID;
    state.Password = user.Password;
    state.ActingUserID = user.ActingUserID;
    state.CreatedBy = user.CreatedBy;
    state.ModifiedBy = user.ModifiedBy;
    state.DateCreated = user.DateCreated;
    state.TimeCreated = user.TimeCreated;
    state.DateModified = user.DateModified;
    state.TimeModified = user.TimeModified;
    for (const QString& right : TUser::RightNames()) {
        // Rights are kept by position only; Restore relies on RightNames() giving the same order.
        state.Rights.push_back(user.HasRight(right));
    }
    return state;
}

void TUserState::Restore(TUser& user) const {
    user.LogOnStatus = LogOnStatus;
    user.UserName = UserName;
    user.UserID = UserID;
    user.Password = Password;
    user.ActingUserID = ActingUserID;
    user.CreatedBy = CreatedBy;
    user.ModifiedBy = ModifiedBy;
    user.DateCreated = DateCreated;
    user.TimeCreated = TimeCreated;
    user.DateModified = DateModified;
    user.TimeModified = TimeModified;
    const QStringList& names = TUser::RightNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        // A name without a stored value is set to false, so with 3 values and 5 names the last two
        // rights are withdrawn, not left as the other log-on had them.
        user.SetRight(names[i], std::size_t(i) < Rights.size() && Rights[std::size_t(i)]);
    }
}

TCompanySession TCompanySession::Capture(const TPaths& paths, const TUser& user,
                                         const TVersion& version) {
    // Holds copies, so it has to be taken before the other file is tried; the attempt then cannot
    // alter it.
    return {paths.DataFile, TUserState::Capture(user), version};
}

void ReopenCompanySession(Tdm& data, TPaths& paths, TUser& user, TVersion& version,
                          const TCompanySession& previous, int activeModule) {
    // The path goes first because the reopening works on the current file. User and version come
    // last, so they overwrite whatever the attempt or the reopening left in them.
    paths.SetDataFile(previous.DataFile);
    data.ReopenAllTables(activeModule);
    previous.User.Restore(user);
    version = previous.Version;
}
