// The pivot-table export: its title and date condition, the records it
// reads, the workbook as LibreOffice opens it, the hand-over to the
// desktop, and module 111 in the main window.

#include "analysis/pivot/pivot_export.h"
#include "analysis/pivot_table_form.h"
#include "reports/engine/crosstab_members.h"
#include "tests/app/shell_fixture.h"
#include "tests/platform/spreadsheet/libreoffice_csv.h"
#include "tests/reports/crosstab_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QThread>
#include <QToolButton>

namespace {

using apptest::S;

// These tests follow a pivot export from its title and date condition, through the records
// gathered for the workbook, to the written file as LibreOffice or unzip reads it, and last to
// clicks in the form. The database tests share one fixture, which opens a company file, loads the
// cross-tab fixture rows and registers module 111. Exports there mostly go to a fake desktop that
// notes paths in `opened` and starts no program. Where a title or file name holds dates, this
// day-first locale is passed in, so the expected text does not hang on the machine's settings.
const QLocale kDayFirst(QLocale::English, QLocale::UnitedKingdom);

// Sets environment variables for the life of the object.
class ScopedEnvironment {
  public:
    void set(const char* name, const QString& value) {
        // qgetenv gives an empty array for an unset variable and for an empty one alike, so the
        // flag is stored beside the value to tell them apart when restoring.
        saved_.emplace_back(name, qgetenv(name), qEnvironmentVariableIsSet(name));
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnvironment() {
        // Restoring runs backwards so that a name set twice ends at its first value: A changed to
        // B and then C saves A, B, and the walk puts back B, then A.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (std::get<2>(*it)) {
                qputenv(std::get<0>(*it), std::get<1>(*it));
            } else {
                qunsetenv(std::get<0>(*it));
            }
        }
    }

  private:
    // The name is kept as a bare pointer, so it must outlive the object; string literals do.
    std::vector<std::tuple<const char*, QByteArray, bool>> saved_;
};

// Creates missing parent folders and replaces an existing file's content. The ASSERT needs a void
// function and leaves just this one: the calling test runs on after a failure here.
void WriteFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Returns one member of the zip container as text, since an .xlsx file is a zip archive. The
// result is empty if unzip cannot be started or has no such part to print.
QString Unzipped(const QString& file, const char* part) {
    QProcess p;
    p.start(S("unzip"), {S("-p"), file, QString::fromLatin1(part)});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PivotExport : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(openAs(companyFile("c.zqv", {user("BOSS", {S("PivotTable")})}), "BOSS"));
        dm().InvDatabase.execScript(crosstabtest::FixtureSql());
        // The module is registered before the commands are refreshed, so the refresh already finds
        // 111 in the registry.
        frm->Registry().Register<TfrmIntf_PT>(111);
        frm->UpdateCommands();
    }

    // A desktop that has a spreadsheet program and notes what it was given.
    pivot::TPivotDesktop FakeDesktop(bool program = true) {
        // The second callback holds the fixture's `this`, so the desktop must not outlive the
        // test. It returns true to report a successful hand-over; passing false for `program`
        // plays a machine without a spreadsheet program.
        return {[program] { return program; },
                [this](const QString& path) {
                    opened << path;
                    return true;
                }};
    }

    // Paths in the order they were handed over. They add up over the exports of one test, and each
    // test starts with an empty list because it gets its own fixture object.
    QStringList opened;
};

// Either end of the range may be missing on its own, and with both missing the brackets go too.
// Day 16 cannot be a month, so a month-first format would show up at once as 01/16/2002.
TEST(PivotTitle, NamesTheChosenDatesInTheShortFormat) {
    const QDate from(2002, 1, 16), to(2002, 2, 10);
    const std::pair<pivot::TPivotRange, const char*> cases[] = {
        {{from, to}, "Invoice (From: 16/01/2002 - Until: 10/02/2002)"},
        {{from, std::nullopt}, "Invoice (From: 16/01/2002)"},
        {{std::nullopt, to}, "Invoice (Until: 10/02/2002)"},
        {{}, "Invoice"},
    };
    for (const auto& [range, title] : cases) {
        EXPECT_EQ(pivot::PivotTitle(S("Invoice"), range, kDayFirst), S(title));
    }
}

TEST(PivotFields, EveryKindArrangesItsOwnFieldsAndReadsItsOwnDateColumn) {
    struct Case {
        // The kind's position in CrossTabMembers(), which is also its row in the form's list.
        int index;
        // Joined with commas in the order of the page fields, so a changed order fails as well as
        // a changed name.
        const char* pages;
        const char* row;
        const char* column;
        // Empty for a kind without a data field.
        const char* data;
        // Quoted as in the SQL text; kind 11 names its table too.
        const char* dateColumn;
    };
    const Case cases[] = {
        {4, "Sales Person,Status,Region,Year", "Customer ID", "Month", "Net Total", "\"TranDate\""},
        {5, "Sales Person,Status,Region,Year", "Vendor ID", "Month", "Net Total", "\"TranDate\""},
        {6, "Sales Person,Status,Region,Year,Type", "ID", "Month", "Net Total", "\"TranDate\""},
        {9, "Status,Region,Year,Type", "ID", "Month", "", "\"TranDate\""},
        {10, "Status,Year", "From Location", "Month", "", "\"TranDate\""},
        {11, "Location ID,Status,Year", "Item ID", "Month", "Total Cost", "\"BOM\".\"Date\""},
        {13, "Year", "Status", "Month", "", "\"AdjDate\""},
        {14, "Year", "Status", "Month", "", "\"WriteOffDate\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const auto a = TfrmIntf_PT::ArrangePivotFields(c.index);
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->PageFields.join(u','), S(c.pages));
        EXPECT_EQ(a->RowField, S(c.row));
        EXPECT_EQ(a->ColumnField, S(c.column));
        EXPECT_EQ(a->DataField, S(c.data));
        // The upper value bound is the day after the last one chosen: 2002-12-31 becomes
        // 2003-01-01, so records with a time of day on the 31st still fall inside.
        const auto condition =
            pivot::PivotCondition(c.index, {QDate(2002, 1, 1), QDate(2002, 12, 31)});
        EXPECT_TRUE(condition.Text.contains(S(c.dateColumn))) << condition.Text.toStdString();
        EXPECT_EQ(condition.Values, (QVariantList{S("2002-01-01"), S("2003-01-01")}));
    }
    // The kinds run from 0 to 14, so 15 is the first index past the end. An index of -1, which the
    // form gives when nothing is ticked, yields an empty text instead of reading outside the list.
    EXPECT_FALSE(TfrmIntf_PT::ArrangePivotFields(15).has_value());
    EXPECT_TRUE(TfrmIntf_PT::PivotSourceSQL(-1).isEmpty());
    EXPECT_EQ(TfrmIntf_PT::PivotSourceSQL(4), CrossTabMembers()[4].Sql());
}

// Each kind's records are the rows of its cross-tab text, voided ones
// included; the dates are bound, so a day-first desktop picks the days it
// shows, and the last day counts whole.
TEST_F(PivotExport, RecordsAreTheRowsOfTheKindsTextBetweenTheChosenDays) {
    for (const TCrossTabMember& m : CrossTabMembers()) {
        SCOPED_TRACE(m.Kind.toStdString());
        // The empty range sets no date limit, so the count can be compared with that of the kind's
        // whole text.
        const auto book = pivot::BuildPivotWorkbook(dm().InvReadOnly, m.Index, {}, m.Kind);
        const qint64 rows =
            dm().InvReadOnly.scalar(S("SELECT COUNT(*) FROM (") + m.Sql() + u')').toLongLong();
        EXPECT_EQ(qint64(book.records.size()), rows);
        // Without this an empty fixture table would pass the comparison above as 0 equal to 0.
        EXPECT_GT(rows, 0);
    }
    // An afternoon time on the last chosen day: a limit at midnight of 10 February would lose this
    // invoice.
    dm().InvDatabase.exec(S("UPDATE Invoice SET TranDate = '2002-02-10 16:30:00' WHERE DocNo = 2"));
    const pivot::TPivotRange range{QDate(2002, 1, 16), QDate(2002, 2, 10)};
    const auto book = pivot::BuildPivotWorkbook(dm().InvReadOnly, 4, range,
                                                pivot::PivotTitle(S("Invoice"), range, kDayFirst));
    EXPECT_EQ(book.title, S("Invoice (From: 16/01/2002 - Until: 10/02/2002)"));
    QStringList documents;
    for (const QVariantList& r : book.records) {
        documents << r.at(0).toString();
    }
    // Sorted because the order of the records is not what is tested here.
    documents.sort();
    EXPECT_EQ(documents, (QStringList{S("2"), S("3")}));
    // Every value as the text gives it: the voided invoice's 250.50 and its
    // customer's region.
    const int net = int(book.fields.indexOf(S("Net Total")));
    // Records are plain lists running parallel to `book.fields`, so a column is found by its
    // name's position there.
    const int region = int(book.fields.indexOf(S("Region")));
    for (const QVariantList& r : book.records) {
        if (r.at(0).toInt() == 2) {
            EXPECT_DOUBLE_EQ(r.at(net).toDouble(), 250.5);
            EXPECT_EQ(r.at(region).toString(), S("North"));
        }
    }
}

// LibreOffice opens the invoice's workbook (a data field) and the
// transfer's (none) as pivot tables with the fields where they belong,
// and the invoice's first sheet totals what the text totals.
TEST_F(PivotExport, LibreOfficeOpensTheWorkbooksAsPivotTables) {
    if (!testsupport::libreOfficeAvailable()) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    const QString folder = dir.file(S("out"));
    const auto invoice =
        pivot::ExportPivotTable(dm().InvReadOnly, 4, {}, S("Invoice"), folder, FakeDesktop());
    const auto transfer =
        pivot::ExportPivotTable(dm().InvReadOnly, 10, {}, S("Transfer"), folder, FakeDesktop());
    ASSERT_TRUE(invoice.Ok) << invoice.Message.toStdString();
    ASSERT_TRUE(transfer.Ok) << transfer.Message.toStdString();
    EXPECT_EQ(opened, (QStringList{invoice.Path, transfer.Path}));

    QString error;
    const auto books =
        testsupport::odsContents({invoice.Path, transfer.Path}, dir.file(S("lo")), &error);
    // Stops here if a book is missing, as `books.at` below would throw.
    ASSERT_EQ(books.size(), 2u) << error.toStdString();
    // Every field where it belongs, and the transfer's without a data field.
    const std::pair<const char*, std::map<QString, QString>> expected[] = {
        {"Invoice",
         {{S("Customer ID"), S("row")},
          {S("Month"), S("column")},
          {S("Sales Person"), S("page")},
          {S("Status"), S("page")},
          {S("Region"), S("page")},
          {S("Year"), S("page")},
          {S("Net Total"), S("data")}}},
        {"Transfer",
         {{S("From Location"), S("row")},
          {S("Month"), S("column")},
          {S("Status"), S("page")},
          {S("Year"), S("page")}}},
    };
    for (const auto& [book, fields] : expected) {
        SCOPED_TRACE(book);
        const QString& content = books.at(S(book));
        EXPECT_TRUE(content.contains(S("<table:data-pilot-table table:name=\"PivotTable1\"")))
            << content.left(2000).toStdString();
        // The whole map is compared, so an extra field fails too; that is how the transfer is
        // shown to have no data field.
        EXPECT_EQ(testsupport::pivotFieldOrientations(content), fields);
    }

    // The CSV result has one entry per sheet, keyed by workbook and sheet name, as in
    // Invoice-Sheet1.
    const auto sheets =
        testsupport::convertWithLibreOffice({invoice.Path}, dir.file(S("csv")), &error);
    const auto first = sheets.find(S("Invoice-Sheet1"));
    ASSERT_NE(first, sheets.end()) << error.toStdString();
    const double total =
        dm().InvDatabase
            .scalar(S("SELECT SUM(\"Net Total\") FROM (") + CrossTabMembers()[4].Sql() + u')')
            .toDouble();
    // The table's last line is its grand total, whatever LibreOffice calls it.
    QStringList last;
    // Keeps overwriting `last`, so rows with an empty first cell after the table do not count.
    for (const QStringList& row : first->second) {
        if (!row.isEmpty() && !row.first().isEmpty()) {
            last = row;
        }
    }
    ASSERT_FALSE(last.isEmpty());
    QString figure = last.last();
    figure.remove(u',').remove(u'$');
    EXPECT_DOUBLE_EQ(figure.toDouble(), total) << last.join(u'|').toStdString();
}

// The sums of a pivot table show as money in the program's currency, as the
// cross-tab reports print them (a net total of 22.2176 as $22.22 in the
// United States), also where LibreOffice computes the table afresh from the
// records; a table that counts gets no format of money.
TEST_F(PivotExport, TheSumsShowAsMoney) {
    if (!testsupport::libreOfficeAvailable()) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    // Four decimals make the format visible: an unformatted cell would show 22.2176, not 22.22.
    dm().InvDatabase.exec(S("UPDATE Invoice SET NetTotal = 22.2176 WHERE DocNo = 1"));
    const QString folder = dir.file(S("out"));
    const auto invoice =
        pivot::ExportPivotTable(dm().InvReadOnly, 4, {}, S("Invoice"), folder, FakeDesktop());
    const auto delivery = pivot::ExportPivotTable(dm().InvReadOnly, 2, {}, S("Delivery Order"),
                                                  folder, FakeDesktop());
    ASSERT_TRUE(invoice.Ok) << invoice.Message.toStdString();
    ASSERT_TRUE(delivery.Ok) << delivery.Message.toStdString();
    QString error;
    const auto sheets = testsupport::convertWithLibreOffice({invoice.Path, delivery.Path},
                                                            dir.file(S("csv")), &error);
    // Joins the first line that starts with the given cell. A missing sheet or line gives an empty
    // string, so the comparison fails with a message instead of a crash.
    const auto row = [&sheets](const char* sheet, const char* first) {
        const auto found = sheets.find(S(sheet));
        if (found != sheets.end()) {
            for (const QStringList& r : found->second) {
                if (!r.isEmpty() && r.first() == S(first)) {
                    return r.join(u'|');
                }
            }
        }
        return QString();
    };
    // C01: 22.2176 in January, 250.50 in February; C02: 1,234.50 and -20.00.
    const QString c = QLocale().currencySymbol(QLocale::CurrencySymbol);
    // The cells are January, February, a third month without sales, and the total: 22.2176 +
    // 250.50 = 272.7176, shown as 272.72.
    EXPECT_EQ(row("Invoice-Sheet1", "C01"),
              S("C01|") + c + S("22.22|") + c + S("250.50||") + c + S("272.72"))
        << error.toStdString();
    // February is empty here, and the negative amount stands in brackets: 1,234.50 - 20.00 =
    // 1,214.50.
    EXPECT_EQ(row("Invoice-Sheet1", "C02"),
              S("C02|") + c + S("1,234.50||(") + c + S("20.00)|") + c + S("1,214.50"));
    EXPECT_TRUE(row("Invoice-Data", "1").endsWith(S("|") + c + S("22.22")))
        << row("Invoice-Data", "1").toStdString();
    // The delivery orders' table counts: no number format of money or
    // decimals for its figures.
    EXPECT_FALSE(Unzipped(delivery.Path, "xl/styles.xml").contains(S("<numFmt ")));
}

TEST_F(PivotExport, AnExistingWorkbookGetsANumberNotOverwritten) {
    const QString folder = dir.file(S("out"));
    const pivot::TPivotRange range{QDate(2002, 1, 1), std::nullopt};
    const auto first = pivot::ExportPivotTable(dm().InvReadOnly, 4, range, S("Invoice"), folder,
                                               FakeDesktop(), kDayFirst);
    // The same arguments give the same title and so the same wanted file name, which forces the
    // numbering.
    const auto second = pivot::ExportPivotTable(dm().InvReadOnly, 4, range, S("Invoice"), folder,
                                                FakeDesktop(), kDayFirst);
    ASSERT_TRUE(first.Ok && second.Ok);
    // "/" cannot stand in a file name.
    EXPECT_EQ(QFileInfo(first.Path).fileName(), S("Invoice (From_ 01_01_2002).xlsx"));
    // The number goes before the extension, and counting starts at 2 because the first file has
    // none.
    EXPECT_EQ(QFileInfo(second.Path).fileName(), S("Invoice (From_ 01_01_2002) (2).xlsx"));
    EXPECT_EQ(Unzipped(first.Path, "docProps/core.xml").count(S("Valdermok Tallivex 2001")), 1);
}

// The desktop's part: a program registered for workbooks (as the default,
// or only associated), xdg-open given the file as its one argument; with
// no program nothing is read or written.
TEST_F(PivotExport, TheDesktopsProgramGetsTheFileOrNothingIsWritten) {
    ScopedEnvironment env;
    const QString xdg = dir.file(S("xdg"));
    // The XDG search folders all point into the test's own folder, so spreadsheet programs
    // installed on the machine are not found. The empty desktop name keeps desktop-specific
    // association lists out as well.
    env.set("XDG_DATA_HOME", xdg + S("/data"));
    env.set("XDG_CONFIG_HOME", xdg + S("/config"));
    env.set("XDG_DATA_DIRS", xdg + S("/system"));
    env.set("XDG_CONFIG_DIRS", xdg + S("/etc"));
    env.set("XDG_CURRENT_DESKTOP", QString());
    const QString mime = pivot::WorkbookMimeType();
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Sheets\nExec=sheets %f\n";

    const QString folder = dir.file(S("none"));
    const auto refused = pivot::ExportPivotTable(dm().InvReadOnly, 4, {}, S("Invoice"), folder,
                                                 pivot::SystemDesktop());
    EXPECT_FALSE(refused.Ok);
    EXPECT_TRUE(refused.NeedsSpreadsheetProgram);
    EXPECT_EQ(refused.Message, S("MS Excel 2000 is required in order to utilize this function."));
    // The missing folder shows that the refusal comes before anything is created on disk.
    EXPECT_FALSE(QDir(folder).exists());

    WriteFile(xdg + S("/system/applications/sheets.desktop"), entry);
    WriteFile(xdg + S("/system/applications/mimeinfo.cache"),
              "[MIME Cache]\n" + mime.toUtf8() + "=sheets.desktop;\n");
    EXPECT_TRUE(pivot::SystemDesktop().HasSpreadsheetProgram());
    // The desktop entry itself stays in place: without a list tying it to the workbook type it
    // does not count as a program for workbooks.
    QFile::remove(xdg + S("/system/applications/mimeinfo.cache"));
    EXPECT_FALSE(pivot::SystemDesktop().HasSpreadsheetProgram());
    WriteFile(xdg + S("/config/mimeapps.list"),
              "[Default Applications]\n" + mime.toUtf8() + "=sheets.desktop\n");
    EXPECT_TRUE(pivot::SystemDesktop().HasSpreadsheetProgram());

    const QString bin = dir.file(S("bin"));
    const QString log = dir.file(S("xdg-open.log"));
    WriteFile(bin + S("/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + log.toUtf8() +
                                        ".part'\nmv '" + log.toUtf8() + ".part' '" + log.toUtf8() +
                                        "'\n");
    QFile(bin + S("/xdg-open")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The new folder comes first so that the script is found before a real xdg-open; the old path
    // stays because the script itself needs mv.
    env.set("PATH", bin + u':' + qEnvironmentVariable("PATH"));
    const pivot::TPivotRange range{QDate(2002, 1, 1), QDate(2002, 12, 31)};
    const auto done =
        pivot::ExportPivotTable(dm().InvReadOnly, 4, range, S("Invoice"), dir.file(S("out")),
                                pivot::SystemDesktop(), kDayFirst);
    ASSERT_TRUE(done.Ok) << done.Message.toStdString();
    // The export may return before the started script has written its log, so this waits up to 100
    // times 50 ms, five seconds.
    for (int i = 0; i < 100 && !QFileInfo::exists(log); ++i) {
        QThread::msleep(50);
    }
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The count of 1 proves that the path, which holds spaces and brackets, arrived unsplit.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), S("1\n") + done.Path + u'\n');
    EXPECT_TRUE(done.Path.endsWith(S("/Invoice (From_ 01_01_2002 - Until_ 31_12_2002).xlsx")));
}

// ---------------------------------------------------------------- the form

TEST_F(PivotExport, TheModuleKeepsOneTickAndExportsTheTickedKind) {
    action("miPivotTable")->trigger();
    ASSERT_EQ(frm->GetActiveModule(), 111);
    auto* form = frm->Switcher().FormAs<TfrmIntf_PT>(111);
    ASSERT_NE(form, nullptr);
    const int year = QDate::currentDate().year();
    EXPECT_TRUE(form->chkFrom->isChecked() && form->chkTo->isChecked());
    // The form starts with the whole current year, both ends ticked.
    EXPECT_EQ(form->dtpFrom->date(), QDate(year, 1, 1));
    EXPECT_EQ(form->dtpTo->date(), QDate(year, 12, 31));
    EXPECT_EQ(form->lvTran->count(), 15);
    // Ties the list's rows to the kind indices: row 11 is the kind whose dates come from the BOM
    // table.
    EXPECT_EQ(form->lvTran->item(11)->text(), S("Bill Of Materials"));

    form->chkFrom->setChecked(false);
    EXPECT_FALSE(form->dtpFrom->isEnabled());

    // Both are replaced before the first click, so the test writes into its own folder and starts
    // no real program.
    form->Folder = dir.file(S("out"));
    form->Desktop = FakeDesktop();
    form->tbQuery->click();
    EXPECT_EQ(boxes.last().text, S("Please select one of the transaction types to analyze."));
    EXPECT_TRUE(opened.isEmpty());

    // Ticking a second kind must clear the first, as one export handles one kind.
    form->lvTran->item(0)->setCheckState(Qt::Checked);
    form->lvTran->item(4)->setCheckState(Qt::Checked);
    EXPECT_EQ(form->lvTran->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form->TickedKind(), 4);
    form->lvTran->item(4)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(form->TickedKind(), -1);
    form->lvTran->item(4)->setCheckState(Qt::Checked);
    form->lvTran->item(6)->setCheckState(Qt::Checked);
    EXPECT_EQ(form->TickedKind(), 6);
    // Ticked again so that the export below is the invoice's, after 6 had taken the tick.
    form->lvTran->item(4)->setCheckState(Qt::Checked);

    // With both dates off the title has no brackets, hence the plain Invoice.xlsx expected below.
    form->chkTo->setChecked(false);
    // Clears the earlier message, so that an empty list means this export showed none.
    boxes.clear();
    form->tbQuery->click();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened.first()).fileName(), S("Invoice.xlsx"));

    form->Desktop = FakeDesktop(false);
    form->tbQuery->click();
    EXPECT_EQ(boxes.last().text, S("MS Excel 2000 is required in order to utilize this function."));
    // Still the one workbook from before: had the refused click written anything, a numbered
    // second file would be here.
    EXPECT_EQ(QDir(form->Folder).entryList(QDir::Files).size(), 1);
}

}  // namespace
