/*
 * Runs a real report host under a real module switcher and drives it by clicks, key presses and
 * menu picks. Results are read back from the active module, the main window's status text, the
 * viewer's pages and zoom, and the collected message boxes. A report view has to be registered
 * with the switcher before it can be shown, and registrations go when the switcher is remade.
 * Tests of stored settings therefore stop the host, change and load the settings, and start again.
 * The mail tests put small shell scripts first on PATH and check the arguments the scripts wrote
 * down and the files exported.
 */
#include "reports/report_form.h"

#include "app/module_switcher.h"
#include "platform/os/message_service.h"
#include "platform/report/report_viewer.h"
#include "reports/report_mail.h"
#include "tests/app/module_fakes.h"
#include "tests/platform/os/xdg_environment.h"
#include "tests/reports/reports_test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using os::MessageKind;
using os::ShownMessage;
using reportstest::InvoiceLayout;
using reportstest::TfrmSampleView;
using reportstest::WhileShown;
using Zoom = report::ReportViewer::Zoom;
using ZoomMode = report::ReportViewer::ZoomMode;

// The main window's display panel with a real switcher and a real report
// host over it; module forms are fakes, report views sample views.
class Host : public reportstest::ProgramFixture {
  protected:
    // ProgramFixture's constructor has already filled context.paths and context.settings, so the
    // host made here finds its settings.
    Host() { Start(); }
    // Left to the members' own destruction, the host would go before the switcher that holds a
    // pointer to it; Stop() keeps the switcher first.
    ~Host() override { Stop(); }

    // As the program starts (and, after Stop, starts again): the host reads
    // the settings when it is made.
    void Start() {
        // The two need each other: the host takes the switcher by reference, so the switcher comes
        // first and is told of the host afterwards.
        switcher = std::make_unique<TModuleSwitcher>(&display, main);
        host = std::make_unique<TfrmReport>(*switcher);
        switcher->SetReportHost(host.get());
    }
    void Stop() {
        switcher.reset();
        host.reset();
    }

    // The form is made when the switcher asks for it, and it is known to the journal by the module
    // number as text. That text is the key for failActivate: "33" makes module 33 fail.
    void Fake(int module) {
        switcher->Registry().Register(module, [this, module](TModuleSwitcher&) {
            return std::make_unique<fakes::FakeForm>(journal, QString::number(module),
                                                     ModuleInfo(module).PanelName());
        });
    }
    // The number of lines is the number of pages: InvoiceLayout has a 20 mm header and a 200 mm
    // detail band, so an A4 page of 297 mm has no room for a second record. With lines = 9 the
    // viewer holds 9 pages.
    void View(int module, int lines = 3, bool twoPass = false) {
        switcher->Registry().Register(module, [lines, twoPass](TModuleSwitcher&) {
            return std::make_unique<TfrmSampleView>(QStringLiteral("Invoice"), &InvoiceLayout,
                                                    lines, twoPass);
        });
    }

    // 0 means that no module is active, as after a Back whose target fails to open.
    int Active() const { return switcher->GetActiveModule(); }
    bool BackShown() const { return host->IsBackVisible(); }
    // The host's panel is lent to the display while a report view is shown; on leaving the views
    // it goes back to the host itself.
    bool HostDocked() const { return host->pnlReport->parentWidget() == &display; }

    // Declared before main, which is built from it, and before the switcher, whose fake forms
    // write to it.
    fakes::Journal journal;
    QWidget display;
    fakes::FakeMainWindow main{journal};
    std::unique_ptr<TModuleSwitcher> switcher;
    std::unique_ptr<TfrmReport> host;
};

// ---------------------------------------------------------------- Back

struct BackCase {
    int view;
    int criteria;
};

// GoogleTest finds this by argument-dependent lookup and names the case with it in its output, so
// it has to stay in the same namespace as BackCase.
void PrintTo(const BackCase& c, std::ostream* os) {
    *os << "view " << c.view;
}

class BackToCriteria : public Host, public ::testing::WithParamInterface<BackCase> {};

// The criteria module is opened first, then its view, as a user would get there. Back is pressed
// through the button itself, so its connection to the host is covered too.
TEST_P(BackToCriteria, ReturnsToTheViewsCriteriaModuleAndLeavesTheReportViews) {
    Fake(GetParam().criteria);
    View(GetParam().view);
    switcher->ShowModule(GetParam().criteria);
    switcher->ShowModule(GetParam().view);
    ASSERT_EQ(Active(), GetParam().view);
    EXPECT_TRUE(HostDocked());
    // The view has three pages, but a one-pass report shows the page number alone, not "1/3".
    EXPECT_EQ(main.status, QStringLiteral("1"));

    host->tbClose->click();
    EXPECT_EQ(Active(), GetParam().criteria);
    EXPECT_FALSE(HostDocked());
    EXPECT_EQ(host->pnlReport->parentWidget(), host.get());
    EXPECT_EQ(main.status, QString());
    EXPECT_TRUE(host->ViewerReport().IsNull()) << "the view form was freed";
}

// The links are not one to one: views 52 and 54 both lead back to 30.
INSTANTIATE_TEST_SUITE_P(Table, BackToCriteria,
                         ::testing::Values(BackCase{59, 33}, BackCase{52, 30}, BackCase{54, 30},
                                           BackCase{77, 43}, BackCase{80, 51}, BackCase{116, 115},
                                           BackCase{158, 157}));

// A quick report remembers the document it was started from, here 9, and Back prefers it to the
// view's usual criteria module, which for 59 is 33. The memory has to survive a change of view and
// be cleared to 0 by Back.
TEST_F(Host, BackFromAQuickReportReturnsToTheDocumentEvenAfterAnotherView) {
    Fake(9);
    View(59);
    View(57);
    switcher->ShowModule(9);
    // QuickReport() finds the view for the active document and shows it itself, so 59 is active
    // with no further ShowModule().
    ASSERT_TRUE(switcher->QuickReport());
    EXPECT_EQ(Active(), 59);
    EXPECT_EQ(switcher->GetLastReportModule(), 9);

    // From one view of the set straight to another: both are kept.
    switcher->ShowModule(57);
    EXPECT_EQ(switcher->GetLastReportModule(), 9);
    EXPECT_TRUE(HostDocked());
    EXPECT_EQ(main.status, QStringLiteral("1"));

    host->tbCloseClick();
    EXPECT_EQ(Active(), 9);
    EXPECT_EQ(switcher->GetLastReportModule(), 0);
    EXPECT_EQ(main.status, QString());
}

// Whether Back is visible is settled for each view shown, so hiding it for 78 must not carry over
// to 59.
TEST_F(Host, ThePriceScheduleHasNoBackAndTheNextViewHasItAgain) {
    View(78);
    View(59);
    switcher->ShowModule(78);
    EXPECT_FALSE(BackShown());
    host->tbCloseClick();  // as if it could be pressed: nowhere to go
    EXPECT_EQ(Active(), 78);

    switcher->ShowModule(59);
    EXPECT_TRUE(BackShown());
}

TEST_F(Host, ABackThatFailsShowsItsErrorAndLeavesNoModuleHalfShown) {
    Fake(33);
    View(59);
    switcher->ShowModule(33);
    switcher->ShowModule(59);
    // Set after 33 has been shown once, so the first entry succeeds and the return by Back is the
    // one that fails.
    journal.failActivate.insert(QStringLiteral("33"));
    os::ScriptedMessages boxes;
    host->tbCloseClick();
    EXPECT_EQ(boxes.shown(),
              (std::vector<ShownMessage>{{MessageKind::Error, QStringLiteral("cannot enter 33")}}));
    // View 59 has been left and 33 was not entered, so neither may count as active.
    EXPECT_EQ(Active(), 0);
}

// ---------------------------------------------------------------- page counter, keys, zoom

struct CounterCase {
    bool twoPass;
    // Status texts after the steps of the test in turn: on opening, after four Next clicks, on the
    // last page, and one page back from it.
    const char *first, *fifth, *last, *beforeLast;
};

void PrintTo(const CounterCase& c, std::ostream* os) {
    *os << (c.twoPass ? "two passes" : "one pass");
}

class PageCounter : public Host, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(PageCounter, FollowsTheButtonsInTheStatusText) {
    View(59, 9, GetParam().twoPass);
    switcher->ShowModule(59);
    // The viewer knows all nine pages even for a one-pass report; the total is just not part of
    // its status text.
    ASSERT_EQ(host->ppViewer1->pageCount(), 9);
    EXPECT_EQ(main.status, QString::fromLatin1(GetParam().first));
    // Page 1 plus four clicks gives page 5.
    for (int i = 0; i < 4; ++i) {
        host->btnNext->click();
    }
    EXPECT_EQ(main.status, QString::fromLatin1(GetParam().fifth));
    host->btnLast->click();
    EXPECT_EQ(main.status, QString::fromLatin1(GetParam().last));
    host->btnNext->click();  // past the end: stays
    EXPECT_EQ(main.status, QString::fromLatin1(GetParam().last));
    host->btnPrevious->click();
    EXPECT_EQ(main.status, QString::fromLatin1(GetParam().beforeLast));
    host->btnFirst->click();
    EXPECT_EQ(main.status, QString::fromLatin1(GetParam().first));
}

INSTANTIATE_TEST_SUITE_P(Table, PageCounter,
                         ::testing::Values(CounterCase{false, "1", "5", "9", "8"},
                                           CounterCase{true, "1/9", "5/9", "9/9", "8/9"}));

// The report has two pages, so a page key that wrongly turned the page would show in
// currentPage().
TEST_F(Host, PageKeysOnTheKeyboardFieldJumpWithinThePageAndArrowsScroll) {
    View(59, 2);
    display.resize(500, 300);
    display.show();
    switcher->ShowModule(59);
    // The scroll ranges depend on the viewer's real size, so the layout is applied now instead of
    // at some later event.
    display.layout()->activate();
    QScrollBar* v = host->ppViewer1->verticalScrollBar();
    QScrollBar* h = host->ppViewer1->horizontalScrollBar();
    ASSERT_GT(v->maximum(), 0) << "the page at page width is taller than the viewer";

    QTest::keyClick(host->edKeyboard, Qt::Key_PageDown);
    EXPECT_EQ(v->value(), v->maximum());
    // An arrow key moves the scroll bar by 8, while the page keys go straight to the end or the
    // start of its range.
    QTest::keyClick(host->edKeyboard, Qt::Key_Up);
    EXPECT_EQ(v->value(), v->maximum() - 8);
    QTest::keyClick(host->edKeyboard, Qt::Key_PageUp);
    EXPECT_EQ(v->value(), 0);
    EXPECT_EQ(host->ppViewer1->currentPage(), 1) << "the page keys do not turn the page";

    host->cbZoom->setEditText(QStringLiteral("200"));
    // The range has to exceed 8, or the step to the right would be cut short and the next check
    // would say nothing.
    ASSERT_GT(h->maximum(), 8);
    QTest::keyClick(host->edKeyboard, Qt::Key_Right);
    EXPECT_EQ(h->value(), 8);
    QTest::keyClick(host->edKeyboard, Qt::Key_A);  // typed, not a scroll key
    EXPECT_EQ(h->value(), 8);
}

struct ZoomCase {
    const char* typed;
    // The two fitting modes are expected with a factor of 100, since Zoom is compared as a whole.
    Zoom zoom;
    const char* error;  // empty: none
    const char* boxAfter;
};

void PrintTo(const ZoomCase& c, std::ostream* os) {
    *os << '"' << c.typed << '"';
}

class ZoomBox : public Host, public ::testing::WithParamInterface<ZoomCase> {};

// The box acts as soon as its text changes, with no Enter. Refused text gives one error box and
// sets both the viewer and the box back to page width.
TEST_P(ZoomBox, TakesItsItemsAndWholeNumbersAndResetsOnAnythingElse) {
    View(59);
    switcher->ShowModule(59);
    // Starts from 50 percent, which differs from the page width that errors fall back to, so "left
    // alone" and "reset" can be told apart.
    host->cbZoom->setEditText(QStringLiteral("50"));
    os::ScriptedMessages boxes;
    // The whole text is set at once, so "130" is judged as 130 and not first as 1 and 13.
    host->cbZoom->setEditText(QString::fromLatin1(GetParam().typed));
    EXPECT_EQ(host->ppViewer1->zoom(), GetParam().zoom);
    EXPECT_EQ(host->cbZoom->currentText(), QString::fromLatin1(GetParam().boxAfter));
    if (*GetParam().error) {
        EXPECT_EQ(boxes.shown(), (std::vector<ShownMessage>{
                                     {MessageKind::Error, QString::fromLatin1(GetParam().error)}}));
    } else {
        EXPECT_TRUE(boxes.shown().empty());
    }
}

// There are two kinds of refusal: "abc" and "12.5" are not whole numbers, while "0" is one but
// lies outside 1 to 1000, and each has its own message.
INSTANTIATE_TEST_SUITE_P(
    Table, ZoomBox,
    ::testing::Values(ZoomCase{"Zoom To Fit", {ZoomMode::WholePage, 100}, "", "Zoom To Fit"},
                      ZoomCase{"Zoom To Width", {ZoomMode::PageWidth, 100}, "", "Zoom To Width"},
                      ZoomCase{"75", {ZoomMode::Percent, 75}, "", "75"},
                      ZoomCase{"130", {ZoomMode::Percent, 130}, "", "130"},
                      ZoomCase{"abc",
                               {ZoomMode::PageWidth, 100},
                               "'abc' is not a valid integer value",
                               "Zoom To Width"},
                      ZoomCase{"12.5",
                               {ZoomMode::PageWidth, 100},
                               "'12.5' is not a valid integer value",
                               "Zoom To Width"},
                      ZoomCase{"0",
                               {ZoomMode::PageWidth, 100},
                               "'0' is not a zoom factor from 1 to 1000",
                               "Zoom To Width"},
                      // Clearing the box does nothing.
                      ZoomCase{"", {ZoomMode::Percent, 50}, "", ""}));

// No view is shown here: the zoom box works on the viewer before there is a report in it. With 9
// items, index 8 is the last.
TEST_F(Host, ZoomItemsPickedFromTheListZoom) {
    EXPECT_EQ(host->cbZoom->count(), 9);
    EXPECT_EQ(host->cbZoom->currentText(), QStringLiteral("Zoom To Width"));
    host->cbZoom->setCurrentIndex(1);
    EXPECT_EQ(host->ppViewer1->zoom(), (Zoom{ZoomMode::WholePage, 100}));
    host->cbZoom->setCurrentIndex(8);
    EXPECT_EQ(host->ppViewer1->zoom(), (Zoom{ZoomMode::Percent, 10}));
}

// ---------------------------------------------------------------- attachment format

TEST_F(Host, TheChosenFormatOutlivesARestart) {
    EXPECT_TRUE(host->miPDF->isChecked()) << "no stored choice: PDF";
    EXPECT_EQ(host->GetAttachmentDeviceType(), QStringLiteral("PDFFile"));

    host->miTXT1->trigger();
    EXPECT_TRUE(host->miTXT1->isChecked());
    EXPECT_FALSE(host->miPDF->isChecked());
    EXPECT_EQ(host->tbReportOption->text(), QStringLiteral("&As Text File (TXT)"));
    // The device type is what tells the two text formats apart: miTXT and miTXT1 share the
    // extension ".txt", but miTXT gives "ReportTextFile".
    EXPECT_EQ(host->GetAttachmentDeviceType(), QStringLiteral("TextFile"));
    EXPECT_EQ(host->GetAttachmentExtension(), QStringLiteral(".txt"));
    EXPECT_EQ(RegSettings().AttachmentFormat, 6);

    // The program ends (saving the settings) and starts again.
    RegSettings().SaveSettings();
    Stop();
    // A new settings object on the same file, so the choice has to come from disk and not from
    // memory. The host is already gone by now and cannot still be using the old object.
    context.settings = std::make_unique<TRegEdit>(SettingsFile(), *context.paths);
    // Has to precede Start(), or the new host would be made before the stored format is read.
    RegSettings().LoadSettings();
    Start();
    EXPECT_TRUE(host->miTXT1->isChecked());
    EXPECT_EQ(host->tbReportOption->text(), QStringLiteral("&As Text File (TXT)"));
    EXPECT_EQ(host->GetAttachmentDeviceType(), QStringLiteral("TextFile"));
}

struct StoredFormat {
    // Kept as text, because the settings may hold something that is no number at all.
    const char* stored;
    const char* deviceType;  // empty: none chosen
    const char* extension;
    const char* checkedItem;  // empty: none ticked
};

void PrintTo(const StoredFormat& c, std::ostream* os) {
    *os << "stored \"" << c.stored << '"';
}

class StoredFormats : public Host, public ::testing::WithParamInterface<StoredFormat> {};

TEST_P(StoredFormats, ChooseTheirItemOrNothingAtAll) {
    Stop();
    // Written as a raw string instead of through AttachmentFormat, which could not carry a value
    // such as "abc".
    RegSettings().WriteStringValue(TRegRoot::CurrentUser, TRegEdit::ReportEmailKey,
                                   QStringLiteral("Attachment Format"),
                                   QString::fromLatin1(GetParam().stored));
    RegSettings().LoadSettings();
    Start();
    EXPECT_EQ(host->GetAttachmentDeviceType(), QString::fromLatin1(GetParam().deviceType));
    EXPECT_EQ(host->GetAttachmentExtension(), QString::fromLatin1(GetParam().extension));
    // Names of all ticked items are run together, so a second tick would give something like
    // "miPDFmiTXT" and fail the comparison.
    QString checked;
    for (QAction* item : host->pmenuReportOpt->actions()) {
        if (item->isChecked()) {
            checked += item->objectName();
        }
    }
    EXPECT_EQ(checked, QString::fromLatin1(GetParam().checkedItem));
    if (!*GetParam().deviceType) {
        EXPECT_FALSE(host->GetAttachmentFormat().has_value());
        // The button shows its first item, but that is no choice.
        EXPECT_EQ(host->tbReportOption->text(), QStringLiteral("&As Adobe Acrobat (PDF)"));
    }
}

// Format 6 is valid, as the restart test shows, so 7 is the first number past the end. A value
// outside the range is not moved to the nearest format but leaves none chosen.
INSTANTIATE_TEST_SUITE_P(Table, StoredFormats,
                         ::testing::Values(StoredFormat{"0", "PDFFile", ".pdf", "miPDF"},
                                           StoredFormat{"3", "LotusFile", ".wk1", "miWK1"},
                                           StoredFormat{"5", "ReportTextFile", ".txt", "miTXT"},
                                           StoredFormat{"7", "", "", ""},
                                           StoredFormat{"-1", "", "", ""},
                                           // Once cut to a byte, this one came back as 0: PDF.
                                           StoredFormat{"256", "", "", ""},
                                           StoredFormat{"abc", "", "", ""},
                                           StoredFormat{"", "", "", ""}));

// ---------------------------------------------------------------- e-mail

// Stand-ins for xdg-email (records its arguments, NUL-separated, and ends
// with FAKE_MAIL_EXIT) and xdg-mime (names FAKE_MAILTO as the mail
// program), first on PATH.
class Mail : public Host {
  protected:
    Mail() {
        // The script reads its variables each time it runs, so a test can change the exit code
        // later through env. Its record is overwritten on each run and holds the last hand-off
        // alone.
        Script(QStringLiteral("xdg-email"),
               "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$FAKE_MAIL_RECORD\"\n"
               "exit \"${FAKE_MAIL_EXIT:-0}\"\n");
        // Answers this one query and prints nothing for other arguments, so a differently worded
        // query would find no mail program.
        Script(QStringLiteral("xdg-mime"),
               "#!/bin/sh\n[ \"$*\" = 'query default x-scheme-handler/mailto' ] && "
               "printf '%s\\n' \"$FAKE_MAILTO\"\n");
        // The folder of the scripts comes first, so they are found before installed programs of
        // the same names.
        env.set("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
        env.set("FAKE_MAIL_RECORD", QFile::encodeName(record()));
        env.set("FAKE_MAILTO", "mailer.desktop");
        View(59);
        switcher->ShowModule(59);
    }

    // A failed ASSERT returns from this helper only, not from the constructor that calls it. The
    // execute permission is needed for the script to be run as a program.
    void Script(const QString& name, const char* text) {
        QFile f(bin.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString record() const { return records.file(QStringLiteral("args")); }
    // An empty list means xdg-email was not run, since there is no record file then. Each argument
    // ends in a NUL, so "a" and "b" split into "a", "b" and an empty rest, which is removed.
    QStringList Recorded() const {
        QFile f(record());
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList args = QString::fromUtf8(f.readAll()).split(QChar(u'\0'));
        args.removeLast();
        return args;
    }
    // Joined without a slash, so MailFolder has to end in one.
    QString MailFile(const QString& name) const { return AppPaths().MailFolder + name; }

    testsupport::TempDir bin;
    testsupport::TempDir records;
    // Declared after the two folders, so it is destroyed before them.
    testsupport::ScopedEnvironment env;
};

TEST_F(Mail, TheReportGoesAsTheOnlyAttachmentWithItsTitleAsSubject) {
    os::ScriptedMessages boxes;
    host->tbMailClick();
    // The text after << is evaluated only when the check fails, so last() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    const QString pdf = MailFile(QStringLiteral("Invoice.pdf"));
    // The complete argument list is compared, so a second attachment would fail here. "Invoice" is
    // the name given to the view, not the layout's own title "Built-in invoice".
    EXPECT_EQ(Recorded(), (QStringList{"--utf8", "--subject", "Invoice", "--attach", pdf}));
    EXPECT_EQ(host->mmAttachments->toPlainText(), pdf);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
    // The user's own folder, which outlives the run: the message may be
    // sent after the program has ended.
    EXPECT_TRUE(pdf.startsWith(AppPaths().MailFolder));
    EXPECT_EQ(QFileInfo(AppPaths().MailFolder).permissions() &
                  (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());

    // Another format, and the same one again: the file of the first send
    // is replaced, not added to.
    host->miXLS->trigger();
    host->tbMailClick();
    EXPECT_EQ(Recorded().last(), MailFile(QStringLiteral("Invoice.xls")));
    host->tbMailClick();
    EXPECT_EQ(Recorded().last(), MailFile(QStringLiteral("Invoice.xls")));
    // Three sends leave two files, because the second .xls replaced the first.
    EXPECT_EQ(QDir(AppPaths().MailFolder).entryList(QDir::Files),
              (QStringList{"Invoice.pdf", "Invoice.xls"}));
    EXPECT_TRUE(boxes.shown().empty());
}

struct MailFailure {
    const char* what;
    const char* mailto;    // the desktop's mail program
    const char* exitCode;  // of xdg-email
    // Remakes the host with a format number that no menu item has.
    bool unsetFormat;
    const char* message;
    // Whether xdg-email was started at all; a failure found earlier must not start it.
    bool handedOver;
};

void PrintTo(const MailFailure& c, std::ostream* os) {
    *os << c.what;
}

class MailFailures : public Mail, public ::testing::WithParamInterface<MailFailure> {};

TEST_P(MailFailures, ShowTheirMessage) {
    const MailFailure& c = GetParam();
    env.set("FAKE_MAILTO", c.mailto);
    env.set("FAKE_MAIL_EXIT", c.exitCode);
    if (c.unsetFormat) {
        Stop();
        // Changed in memory with no LoadSettings() afterwards, which would read the stored value
        // again.
        RegSettings().AttachmentFormat = 9;
        Start();
        // Start() made a new switcher, so the view registered in Mail's constructor is no longer
        // known.
        View(59);
        switcher->ShowModule(59);
    }
    os::ScriptedMessages boxes;
    host->tbMailClick();
    EXPECT_EQ(boxes.shown(),
              (std::vector<ShownMessage>{{MessageKind::Error, QString::fromUtf8(c.message)}}));
    EXPECT_EQ(!Recorded().isEmpty(), c.handedOver);
    if (!c.handedOver) {
        EXPECT_TRUE(QDir(AppPaths().MailFolder).entryList(QDir::Files).isEmpty())
            << "nothing exported for nothing";
    }
}

// The last two xdg-email failures differ by exit code: 1 is reported as a failed sending, 3 as a
// missing mail client, even though xdg-mime named one beforehand.
INSTANTIATE_TEST_SUITE_P(
    Table, MailFailures,
    ::testing::Values(MailFailure{"no default mail program", "", "0", false,
                                  "No MAPI-compliant mail client is available on your system.",
                                  false},
                      MailFailure{"the hand-off fails", "mailer.desktop", "1", false,
                                  "Failure sending mail.", true},
                      MailFailure{"xdg-email finds no mail program", "mailer.desktop", "3", false,
                                  "No MAPI-compliant mail client is available on your system.",
                                  true},
                      MailFailure{"a stored format that names none", "mailer.desktop", "0", true,
                                  "Please select the email attachment format first.", false}));

TEST_F(Mail, WithoutXdgEmailNothingIsExported) {
    // The records folder holds no programs, so neither xdg-email nor xdg-mime can be found.
    env.set("PATH", QFile::encodeName(records.path()));
    EXPECT_FALSE(IsMapiAvailable());
    os::ScriptedMessages boxes;
    host->tbMailClick();
    EXPECT_EQ(boxes.texts(), std::vector<QString>{QStringLiteral(
                                 "No MAPI-compliant mail client is available on your system.")});
    EXPECT_TRUE(QDir(AppPaths().MailFolder).entryList(QDir::Files).isEmpty());
}

// ---------------------------------------------------------------- keyboard

// Print, Email and the attachment format are at the keyboard: Ctrl+P and
// Alt+I print, Alt+E mails, Alt+A opens the format menu, whose own letters
// choose; and Tab reaches every command of the tool bar.
TEST_F(Mail, PrintMailAndTheFormatAnswerTheKeyboard) {
    // The large screen the tool bar is made for: every command shown.
    display.resize(1280, 1024);
    display.show();
    // Where the host leaves the keyboard when the report is shown (and
    // where a closed dialog gives it back).
    const auto keyboard = [this]() -> QWidget* {
        // A dialog or menu from the step before has taken the activation, so the window is made
        // active again and waited for; key presses and focus checks depend on it.
        display.activateWindow();
        QApplication::setActiveWindow(&display);
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &display; }));
        host->ActivateModule();
        EXPECT_EQ(QApplication::focusWidget(), host->edKeyboard);
        return host->edKeyboard;
    };
    os::ScriptedMessages boxes;

    for (const auto& [key, modifier] :
         {std::pair{Qt::Key_P, Qt::ControlModifier}, std::pair{Qt::Key_I, Qt::AltModifier}}) {
        SCOPED_TRACE(QKeySequence(modifier | key).toString().toStdString());
        QWidget* owner = nullptr;
        // The dialog is met by WhileShown's timer, which stops when the first function returns.
        // The wait for the button therefore has to be inside that function.
        const QString shown = WhileShown(
            [&] {
                QTest::keyClick(keyboard(), key, modifier);
                // A letter presses its button a moment later, as it is seen down.
                QTest::qWait(400);
            },
            [&](QWidget* dialog) {
                EXPECT_TRUE(dialog->inherits("QPrintDialog"));
                // Noted while the dialog is open, since it may no longer exist once WhileShown
                // returns.
                owner = dialog->parentWidget();
            });
        EXPECT_FALSE(shown.isEmpty()) << "no print dialog";
        EXPECT_EQ(owner, &display);
    }

    const QString menu =
        WhileShown([&] { QTest::keyClick(keyboard(), Qt::Key_A, Qt::AltModifier); },
                   [&](QWidget* popup) {
                       EXPECT_EQ(popup, host->pmenuReportOpt);
                       QTest::keyClick(popup, Qt::Key_R);  // "&Rich Text File (RTF)"
                   });
    EXPECT_EQ(menu, QStringLiteral("QMenu"));
    EXPECT_EQ(host->GetAttachmentExtension(), QStringLiteral(".rtf"));
    EXPECT_EQ(host->tbReportOption->text(), QStringLiteral("&As Rich Text File (RTF)"));

    QTest::keyClick(keyboard(), Qt::Key_E, Qt::AltModifier);
    QTest::qWait(400);
    // Index 4 is the path after "--utf8", "--subject", the subject and "--attach". value() gives
    // an empty string if nothing was recorded, so the check fails without an index error.
    EXPECT_EQ(Recorded().value(4), MailFile(QStringLiteral("Invoice.rtf")));
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();

    // Returns the names of the commands Tab missed, so a failure tells which they are. Twenty
    // presses leave room for other stops between the five commands.
    EXPECT_EQ(
        reportstest::UnreachedByTab(
            keyboard(),
            {host->btnPrint, host->tbMail, host->tbReportOption, host->cbZoom, host->tbClose}, 20),
        QStringList());
}

// The handler is changed between two calls in one run, so the answer has to be asked for anew and
// not kept from the first call.
TEST_F(Mail, TheDefaultMailProgramIsTheMailtoHandler) {
    EXPECT_TRUE(IsMapiAvailable());
    EXPECT_EQ(GetDefaultMailClient(), QStringLiteral("mailer.desktop"));
    env.set("FAKE_MAILTO", "");
    EXPECT_EQ(GetDefaultMailClient(), QString());
}

}  // namespace
