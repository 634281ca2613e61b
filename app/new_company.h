#pragma once

// What the new-company wizard does without its window: the defaults of its
// fields, the rule that turns a company number into a file path, the
// creation of the company file from the template, and the way back to the
// company file that was open before a failed opening.

#include "data/db_version.h"
#include "data/users.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class TPaths;
class TRegEdit;
class Tdm;

// ---------------------------------------------------------------- the fields

// One document kind's numbering as the wizard sets it: the prefix printed
// before the number and the next number.
struct TDocumentSeries {
    QString Prefix;
    qint64 NextNo = 1;
    friend bool operator==(const TDocumentSeries&, const TDocumentSeries&) = default;
};

// The document kinds in the order of the wizard's pages 6 to 8.
enum class TSeriesKind {
    Transfer,
    Receive,
    Issue,
    DeliveryOrder,
    CashOrder,
    SalesOrder,
    Quotation,
    CreditNote,
    DebitNote,
    Purchase,
    Invoice,
};
inline constexpr int SeriesKindCount = 11;

struct TSeriesInfo {
    TSeriesKind Kind;
    int Page;              // the wizard page that shows it
    QString Caption;       // "Transfer :"
    QString Name;          // the stem of its controls: "Trn" (edTrnPre, seTrnNo)
    QString PrefixColumn;  // the Company column of the prefix: "TraPre"
    QString NumberColumn;  // the Company column of the next number: "TrnDocNo"
    QString DefaultPrefix;
};
// The eleven kinds, in wizard order.
const std::array<TSeriesInfo, SeriesKindCount>& DocumentSeriesInfo();

// The stock costing methods in the order of the wizard's list; the
// position is what Company.StkMtd stores.
const QStringList& CostingMethodNames();

// Everything the wizard's pages collect, as typed (Finish trims).
struct TNewCompany {
    QString CompNo, CompName;
    QString Add1, Add2, City, State, Country, Zip;
    QString Phone1, Phone2, Fax;
    bool ApplyTax1 = false;
    double Tax1Rate = 0;
    QString Tax1 = QStringLiteral("Goods Tax");
    bool ApplyTax2 = false;
    double Tax2Rate = 0;
    QString Tax2 = QStringLiteral("Serv. Tax");
    int CurYr = 2001;
    int StkMtd = 0;  // 0 FIFO, 1 LIFO, 2 weighted average
    std::array<TDocumentSeries, SeriesKindCount> Series;

    TDocumentSeries& series(TSeriesKind kind) { return Series[std::size_t(kind)]; }
    const TDocumentSeries& series(TSeriesKind kind) const { return Series[std::size_t(kind)]; }

    // The wizard's defaults, with `currentYear` as the financial year.
    static TNewCompany Defaults(int currentYear);
};

// ---------------------------------------------------------------- the path

// Where new company files go until the user browses for another folder:
// the user's documents folder followed by "My Valdermok/Tallivex/".
QString DefaultCompanyFolder();

// The longest path, and file name, the wizard accepts for a new file.
inline constexpr int MaxCompanyPathLength = 224;

// The company file's path on page 1 as it follows the company number.
// Until the user browses for a path, the path is rebuilt from the number
// on every change; a browsed path stays until the number is cleared.
class TCompanyPath {
  public:
    explicit TCompanyPath(QString defaultFolder = DefaultCompanyFolder());

    // The company number changed to `number`.
    void NumberChanged(const QString& number);
    // The save dialog returned `chosen` (a full path). Returns the warning
    // to show, empty when there is none.
    QString Browsed(const QString& chosen);
    // A new run of the wizard: nothing browsed, no path.
    void Reset();

    // The full path of the new file; empty while the number gives none.
    const QString& Path() const { return path_; }
    // The folder of new files and of the dialogs, with a trailing "/".
    const QString& DefaultFolder() const { return folder_; }
    bool PathBrowsed() const { return browsed_; }
    // The name the save dialog offers: the path's file name without ".zqv".
    QString DialogFileName() const;

  private:
    QString folder_;
    QString path_;
    bool browsed_ = false;
};

// The file name the company number gives: trimmed, each character a file
// name cannot hold replaced by "_" (SanitizeFileName), plus ".zqv"; empty
// when the number is blank.
QString CompanyFileName(const QString& companyNo);

// ---------------------------------------------------------------- Finish

enum class TFinishResult {
    Stopped,  // nothing was made: the user kept an existing file, or it could not be replaced
    Created,  // the file exists, is open, its company row filled and it heads the recent list
    Refused,  // the opening refused the new file (a cancelled log-on); the copy is gone
};

// Finish's steps up to the main window's part: replaces an existing file
// at `path` when the user agrees (never a company file that is open, here
// or on another workstation), makes the file from the template, opens it
// without the version gate (the log-on sets up its administrator), stamps
// the version row 3.00 and fills the company row from `company` (texts
// trimmed). A refused opening disconnects and removes the copy. An error
// after the copy was made also removes it (after disconnecting) before it
// is passed on. `paths.DataFile` is the new path from the copy on.
// `keepFile` is a company file the caller still counts as open though it
// is not connected now (the file the welcome screen goes back to after a
// failed opening); it is not replaced either.
TFinishResult CreateCompanyFile(Tdm& data, TPaths& paths, TRegEdit& settings, const QString& path,
                                const TNewCompany& company, const QString& keepFile = QString());

// Writes the version row (3.00, 3.00, control 1) and the company row of
// the open company file from `company`, trimmed, in one transaction.
void WriteNewCompanyRecords(Tdm& data, const TNewCompany& company);

// ---------------------------------------------------------------- going back

// The logged-on user of a company file as the log-on left it: who, and
// every right.
struct TUserState {
    std::uint8_t LogOnStatus = 0;
    QString UserName, UserID, Password, ActingUserID, CreatedBy, ModifiedBy;
    QDateTime DateCreated, TimeCreated, DateModified, TimeModified;
    std::vector<bool> Rights;  // in the order of TUser::RightNames()

    static TUserState Capture(const TUser& user);
    void Restore(TUser& user) const;
};

// The company file open before the welcome screen tried another one: its
// path, its logged-on user and rights, and its version row as read.
struct TCompanySession {
    QString DataFile;
    TUserState User;
    TVersion Version;

    static TCompanySession Capture(const TPaths& paths, const TUser& user, const TVersion& version);
};

// Opens `previous`'s company file again after a failed attempt at another
// (its tables, and those of `activeModule`), and gives it back its
// logged-on user, rights and version: the failed attempt may have logged
// somebody else on before it was refused.
void ReopenCompanySession(Tdm& data, TPaths& paths, TUser& user, TVersion& version,
                          const TCompanySession& previous, int activeModule);
