/*
 * Drives a TModuleSwitcher through paths of module switches and compares what it made the fake
 * forms, main window and report host do with what is expected. A test usually builds a Bench,
 * registers fakes for the numbers it will show, makes some switches to set the scene, clears the
 * trace and then makes the switch under test. The checks read the journal's trace and list of
 * living forms, the active module number and the docked panel. Failures are injected by putting a
 * form's label into one of the journal's fail sets. Two tables cover plain switches and the Quick
 * Report command, while single tests cover longer stories in which form identity or typed text
 * must last, and the report designer.
 */
#include "app/module_switcher.h"

#include "data/exceptions.h"
#include "tests/app/module_fakes.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabWidget>

#include <ostream>
#include <vector>

namespace {

using fakes::Bench;
using fakes::FakeForm;

// Stands for the report host's Back button in a path of switches.
constexpr int Back = -1;

// Lets a table row mix module numbers and the Back button in one list of steps. Back is -1, so it
// cannot be mistaken for a row's module number, not even for 0, which is itself tested.
void Go(Bench& b, int step) {
    if (step == Back) {
        b.switcher.ReportBack();
    } else {
        b.switcher.ShowModule(step);
    }
}

// One row of the switching table, filled by position. The last two members have defaults, so a row
// whose switch succeeds ends with docked; a row that sets raises has to give failActivate first.
struct SwitchCase {
    const char* name;
    std::vector<int> before;  // switches made first; their trace is not checked
    int to;                   // the switch under test (a module number or Back)
    QStringList trace;        // what the forms and the host were made to do
    QStringList alive;        // the forms that exist afterwards, in order of creation
    // 0 when no module is shown, as after an enter routine that raised; docked is then empty.
    int active;
    QString docked;  // the panel in the display panel afterwards
    // Form labels, not module numbers. They are armed before the steps of before are made, so a
    // label entered in those steps would raise during the set-up instead of in the switch under
    // test.
    QStringList failActivate = {};
    // The switch must throw EValdermok. The trace and the state afterwards are still compared, so
    // such a row also pins down how the switcher cleans up.
    bool raises = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SwitchCase. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

// The rows run as the suite Table/Switching. The plain TESTs named Switching further down use
// neither this fixture nor its parameter.
class Switching : public ::testing::TestWithParam<SwitchCase> {};

// Runs one row on a fresh Bench, so no form or host state carries over from another row.
TEST_P(Switching, TraceOfFormsAndHost) {
    const SwitchCase& c = GetParam();
    Bench b;
    // Registering creates no form: the factory runs when the switcher first needs one, which is
    // why "create" lines appear in the traces. Numbers that a row expects to be ignored, such as
    // 16 or 95, have no fake here.
    for (int n : {6, 7, 13, 14, 30, 33, 34, 35, 54, 59, 60, 78, 108, 115, 116}) {
        b.fake(n);
    }
    // Registered under 52 only, yet 53 is shown on the same form. As the label is no number, the
    // fake adds the module it was entered as, giving "activate ledger as 53".
    b.fake(52, QStringLiteral("ledger"));  // one form for 52 and 53
    for (const QString& label : c.failActivate) {
        b.journal.failActivate.insert(label);
    }
    for (int step : c.before) {
        Go(b, step);
    }
    // Drops only the trace. The list of living forms still holds those the set-up left, so a row
    // going from 33 to 59 expects both in alive.
    b.journal.trace.clear();

    if (c.raises) {
        EXPECT_THROW(Go(b, c.to), EValdermok);
    } else {
        Go(b, c.to);
    }
    EXPECT_EQ(b.journal.trace, c.trace);
    EXPECT_EQ(b.journal.alive, c.alive);
    EXPECT_EQ(b.switcher.GetActiveModule(), c.active);
    // docked() joins the names of all direct child widgets with commas, so an old panel left
    // beside the new one fails this check too.
    EXPECT_EQ(b.docked(), c.docked);
}

// The rows fix the order of steps. In the plain case the old form is deactivated and freed before
// the new one is created: 6 to 7 gives deactivate 6, free 6, create 7, activate 7. A view's report
// reaches the viewer before its enter routine runs, and the host is activated last. A criteria
// form outlives the switch to its own view only: 33 to 59 keeps 33, but going on to 60 frees 59
// and then 33. After a failed enter the active number is 0 and nothing is docked.
INSTANTIATE_TEST_SUITE_P(
    Table, Switching,
    ::testing::Values(
        SwitchCase{"first switch", {}, 6, {"create 6", "activate 6"}, {"6"}, 6, "pnlReceive"},
        SwitchCase{"the same number twice does nothing", {6}, 6, {}, {"6"}, 6, "pnlReceive"},
        SwitchCase{"workspace to workspace frees the old form",
                   {6},
                   7,
                   {"deactivate 6", "free 6", "create 7", "activate 7"},
                   {"7"},
                   7,
                   "pnlIssue"},
        SwitchCase{"panel docked before the enter routine where the table says so",
                   {6},
                   14,
                   {"deactivate 6", "free 6", "create 14", "activate 14 docked"},
                   {"14"},
                   14,
                   "pnlInventoryInfo"},
        SwitchCase{"criteria 35 and the cross-tab criteria dock first too",
                   {35},
                   115,
                   {"deactivate 35", "free 35", "create 115", "activate 115 docked"},
                   {"115"},
                   115,
                   "pnlIntf_XTQuo"},
        SwitchCase{"criteria to another criteria module frees it",
                   {33},
                   34,
                   {"deactivate 33", "free 33", "create 34", "activate 34"},
                   {"34"},
                   34,
                   "pnlInterfaceCO"},
        SwitchCase{"criteria to its own view keeps the criteria form",
                   {33},
                   59,
                   {"deactivate 33", "create 59", "viewer 59", "activate 59", "host activate"},
                   {"33", "59"},
                   59,
                   "pnlReport"},
        SwitchCase{"the stock ledger criteria survive their LIFO card",
                   {30},
                   53,
                   {"deactivate 30", "create ledger", "viewer ledger", "activate ledger as 53",
                    "host activate"},
                   {"30", "ledger"},
                   53,
                   "pnlReport"},
        SwitchCase{"Back from the view returns to the kept criteria form",
                   {33, 59},
                   Back,
                   {"deactivate 59", "free 59", "host deactivate", "activate 33"},
                   {"33"},
                   33,
                   "pnlInterfaceInvoice"},
        SwitchCase{"Back from a ledger card returns to 30",
                   {30, 54},
                   Back,
                   {"deactivate 54", "free 54", "host deactivate", "activate 30"},
                   {"30"},
                   30,
                   "pnlInterfaceStockLedger"},
        SwitchCase{
            "view to another module frees the criteria form",
            {33, 59},
            6,
            {"deactivate 59", "free 59", "free 33", "host deactivate", "create 6", "activate 6"},
            {"6"},
            6,
            "pnlReceive"},
        SwitchCase{"view to view inside the set keeps the host's panel",
                   {33, 59},
                   60,
                   {"deactivate 59", "free 59", "free 33", "create 60", "viewer 60", "activate 60",
                    "host activate"},
                   {"60"},
                   60,
                   "pnlReport"},
        SwitchCase{"a cross-tab view is outside the set: the host leaves and comes back",
                   {59},
                   116,
                   {"deactivate 59", "free 59", "host deactivate", "create 116", "viewer 116",
                    "activate 116", "host activate"},
                   {"116"},
                   116,
                   "pnlReport"},
        SwitchCase{"entering 78 hides Back before its enter routine",
                   {6},
                   78,
                   {"deactivate 6", "free 6", "create 78", "viewer 78", "back hidden",
                    "activate 78", "host activate"},
                   {"78"},
                   78,
                   "pnlReport"},
        SwitchCase{
            "leaving 78 shows Back again",
            {78},
            6,
            {"deactivate 78", "free 78", "back shown", "host deactivate", "create 6", "activate 6"},
            {"6"},
            6,
            "pnlReceive"},
        SwitchCase{"leaving 78 for another view shows Back and keeps the host",
                   {78},
                   59,
                   {"deactivate 78", "free 78", "back shown", "create 59", "viewer 59",
                    "activate 59", "host activate"},
                   {"59"},
                   59,
                   "pnlReport"},
        SwitchCase{"13 has no leave routine and keeps its form",
                   {13},
                   6,
                   {"create 6", "activate 6"},
                   {"13", "6"},
                   6,
                   "pnlReceive"},
        SwitchCase{"13 is entered again on its kept form",
                   {13, 6},
                   13,
                   {"deactivate 6", "free 6", "activate 13"},
                   {"13"},
                   13,
                   "pnlInfo"},
        SwitchCase{"108 leaves but keeps its form; entering clears the header picture",
                   {108, 6},
                   108,
                   {"deactivate 6", "free 6", "header image -1", "activate 108"},
                   {"108"},
                   108,
                   "pnlBackup"},
        SwitchCase{"a reserved number does nothing", {6}, 16, {}, {"6"}, 6, "pnlReceive"},
        SwitchCase{"a designer code does nothing", {6}, 95, {}, {"6"}, 6, "pnlReceive"},
        SwitchCase{"a number beyond the table does nothing", {6}, 200, {}, {"6"}, 6, "pnlReceive"},
        SwitchCase{"0 does nothing", {6}, 0, {}, {"6"}, 6, "pnlReceive"},
        SwitchCase{"a failing enter leaves no module shown",
                   {6},
                   7,
                   {"deactivate 6", "free 6", "create 7", "activate 7", "deactivate 7", "free 7"},
                   {},
                   0,
                   "",
                   {"7"},
                   true},
        SwitchCase{"a failing view frees its criteria form and parks nothing",
                   {33},
                   59,
                   {"deactivate 33", "create 59", "viewer 59", "activate 59", "deactivate 59",
                    "free 59", "free 33"},
                   {},
                   0,
                   "",
                   {"59"},
                   true},
        SwitchCase{"a failing view after another view takes the host's panel away",
                   {59},
                   60,
                   {"deactivate 59", "free 59", "create 60", "viewer 60", "activate 60",
                    "deactivate 60", "free 60", "host deactivate"},
                   {},
                   0,
                   "",
                   {"60"},
                   true},
        SwitchCase{"a failing 78 gives Back back",
                   {6},
                   78,
                   {"deactivate 6", "free 6", "create 78", "viewer 78", "back hidden",
                    "activate 78", "deactivate 78", "free 78", "back shown"},
                   {},
                   0,
                   "",
                   {"78"},
                   true},
        SwitchCase{"a failing 13 keeps its form but not its panel in the window",
                   {6},
                   13,
                   {"deactivate 6", "free 6", "create 13", "activate 13"},
                   {"13"},
                   0,
                   "",
                   {"13"},
                   true}));

// The failed switch must leave 0 as the active number. If 7 were still recorded, the second
// ShowModule(7) would count as the same number twice and do nothing.
TEST(Switching, RecoversAfterAFailedEnter) {
    Bench b;
    b.fake(6);
    b.fake(7);
    b.journal.failActivate.insert(QStringLiteral("7"));
    b.switcher.ShowModule(6);
    EXPECT_THROW(b.switcher.ShowModule(7), EValdermok);
    // The fakes look into the set each time they are entered, so clearing it is enough to let the
    // next attempt succeed.
    b.journal.failActivate.clear();
    b.switcher.ShowModule(7);
    EXPECT_EQ(b.switcher.GetActiveModule(), 7);
    EXPECT_EQ(b.docked(), QStringLiteral("pnlIssue"));
    // One entry for 7 shows that the form of the failed attempt was freed and did not stay beside
    // the new one.
    EXPECT_EQ(b.journal.alive, QStringList{QStringLiteral("7")});
}

TEST(Switching, CriteriaEnteredByTheUserSurviveTheirViewAndBack) {
    Bench b;
    b.fake(33);
    b.fake(59);
    b.fake(6);
    b.switcher.ShowModule(33);
    // Kept to compare identity later: the same pointer means the form was kept, not built again
    // with equal contents.
    FakeForm* criteria = b.form(33);
    criteria->entry->setText(QStringLiteral("DocNo > 100"));

    b.switcher.ShowModule(59);  // the criteria form's Report button
    EXPECT_EQ(b.switcher.FormAs<FakeForm>(33), criteria) << "the view reads it meanwhile";
    b.switcher.ReportBack();
    // An ASSERT, because the next line dereferences criteria, which would point to a freed form if
    // the switcher had replaced it.
    ASSERT_EQ(b.form(33), criteria);
    EXPECT_EQ(criteria->entry->text(), QStringLiteral("DocNo > 100"));
    EXPECT_EQ(b.docked(), QStringLiteral("pnlInterfaceInvoice"));

    // Leaving the view any other way ends them: the next visit starts afresh.
    b.switcher.ShowModule(59);
    // Going to 6 instead of Back frees the criteria form along with the view. The criteria pointer
    // dangles from here on, so the form is looked up again below.
    b.switcher.ShowModule(6);
    b.switcher.ShowModule(33);
    // Checks the text and not the address, as a new form may be allocated where the old one was.
    EXPECT_TRUE(b.form(33)->entry->text().isEmpty());
}

// The form of 13 has to last through two other modules, one that is freed on leaving (6) and one
// that is itself kept (108).
TEST(Switching, TheInformationModuleKeepsItsContentsBetweenVisits) {
    Bench b;
    b.fake(13);
    b.fake(6);
    b.fake(108);
    b.switcher.ShowModule(13);
    FakeForm* info = b.form(13);
    info->entry->setText(QStringLiteral("read so far"));
    b.switcher.ShowModule(6);
    b.switcher.ShowModule(108);
    b.switcher.ShowModule(13);
    EXPECT_EQ(b.form(13), info);
    EXPECT_EQ(info->entry->text(), QStringLiteral("read so far"));
    EXPECT_NE(b.form(108), nullptr) << "the backup module's form is never freed by switching";
}

// When the leave routine raises, the shown module is still removed, but the switch goes no
// further: the trace has no "create 7".
TEST(Switching, AFailingLeaveRoutineStillTakesTheModuleAway) {
    Bench b;
    b.fake(6);
    b.fake(7);
    b.switcher.ShowModule(6);
    b.journal.failDeactivate.insert(QStringLiteral("6"));
    b.journal.trace.clear();
    EXPECT_THROW(b.switcher.ShowModule(7), EValdermok);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(b.journal.trace, (QStringList{"deactivate 6", "free 6"}));
    EXPECT_EQ(b.switcher.GetActiveModule(), 0);
    EXPECT_EQ(b.docked(), QString());
    // The leave of 6 is still set to fail. This switch succeeds because 6 is no longer the active
    // module, so its leave routine is not run again.
    b.switcher.ShowModule(7);
    EXPECT_EQ(b.switcher.GetActiveModule(), 7);
}

// A Back that succeeds keeps 33 and enters it again. Here the leave of 59 raises, so there is no
// return and the kept criteria form must be freed too, before the host leaves.
TEST(Switching, AFailingLeaveOfAViewEndsTheCriteriaAndTheHost) {
    Bench b;
    b.fake(33);
    b.fake(59);
    b.switcher.ShowModule(33);
    b.switcher.ShowModule(59);
    b.journal.failDeactivate.insert(QStringLiteral("59"));
    b.journal.trace.clear();
    EXPECT_THROW(b.switcher.ReportBack(), EValdermok);
    EXPECT_EQ(b.journal.trace,
              (QStringList{"deactivate 59", "free 59", "free 33", "host deactivate"}));
    EXPECT_EQ(b.switcher.GetActiveModule(), 0);
    EXPECT_EQ(b.docked(), QString());
    // An empty display panel alone would not tell where the host's panel went; it has to be back
    // in its own form, ready for the next view.
    EXPECT_EQ(b.host.panel->parentWidget(), &b.host.form) << "pnlReport is parked in frmReport";
}

// The check for a form comes before the leave of the shown module, so a refused switch changes
// nothing. Module 1 raises because no form is registered for it, unlike the numbers in the table
// that are silently ignored.
TEST(Switching, AModuleWithoutAFormIsRefusedBeforeTheShownOneLeaves) {
    Bench b;
    b.fake(6);
    b.switcher.ShowModule(6);
    b.journal.trace.clear();
    EXPECT_THROW(b.switcher.ShowModule(1), EValdermok);
    EXPECT_TRUE(b.journal.trace.isEmpty());
    EXPECT_EQ(b.switcher.GetActiveModule(), 6);
    EXPECT_EQ(b.docked(), QStringLiteral("pnlReceive"));

    // Likewise a report view while there is no report host.
    b.fake(59);
    // Module 59 does have a form by now, so the missing host is what makes the switcher refuse.
    b.switcher.SetReportHost(nullptr);
    EXPECT_THROW(b.switcher.ShowModule(59), EValdermok);
    EXPECT_EQ(b.switcher.GetActiveModule(), 6);
}

TEST(Switching, ThePreferencesOpenOnTheirFirstPage) {
    Bench b;
    // Registered by hand, since the view needs a tab widget that Bench::fake does not build.
    b.switcher.Registry().Register(26, [&b](TModuleSwitcher&) {
        auto form = std::make_unique<FakeForm>(b.journal, QStringLiteral("26"),
                                               QStringLiteral("pnlPreferences"));
        // A child of the panel, not of the form, so it moves along when the panel is docked and is
        // found beneath it afterwards.
        auto* pages = new QTabWidget(form->panel());
        pages->setObjectName(QStringLiteral("pcPreferences"));
        pages->addTab(new QWidget, QStringLiteral("General"));
        pages->addTab(new QWidget, QStringLiteral("Background"));
        // Starts on the second page. A new tab widget would be at 0 anyway, and the final check
        // would then prove nothing.
        pages->setCurrentIndex(1);
        return form;
    });
    b.switcher.ShowModule(26);
    // The panel now lives in the display panel, no longer in its form.
    auto* pages = b.form(26)->panel()->findChild<QTabWidget*>(QStringLiteral("pcPreferences"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->currentIndex(), 0);
}

// Builds the parts singly instead of using a Bench, so that the switcher can end in the inner
// block while the journal, display and host live on to be checked.
TEST(Switching, FreeingTheSwitcherFreesEveryFormAndParksTheHostPanel) {
    fakes::Journal journal;
    QWidget display;
    fakes::FakeMainWindow main(journal);
    fakes::FakeReportHost host(journal);
    {
        TModuleSwitcher switcher(&display, main);
        switcher.SetReportHost(&host);
        for (int n : {13, 33, 59}) {
            // The number is captured by value because the factory runs after the loop variable is
            // gone; the journal outlives the switcher and can be captured by reference.
            switcher.Registry().Register(n, [&journal, n](TModuleSwitcher&) {
                return std::make_unique<FakeForm>(journal, QString::number(n),
                                                  ModuleInfo(n).PanelName());
            });
        }
        // These switches leave three forms alive for the destructor: 13, which keeps its form, 33,
        // kept behind its view, and 59, the one shown.
        switcher.ShowModule(13);
        switcher.ShowModule(33);
        switcher.ShowModule(59);
    }
    EXPECT_TRUE(journal.alive.isEmpty());
    EXPECT_EQ(host.panel->parentWidget(), &host.form);
}

// ---- Quick Report

struct QuickCase {
    int document;
    const char* right;
    int view;
};

void PrintTo(const QuickCase& c, std::ostream* os) {
    *os << "module " << c.document;
}

// The logged-on user's rights and the supervisor's answer, as the guard of
// the users' code will decide.
struct Rights {
    // A right listed here is granted at once, without a supervisor.
    QStringList held;
    bool supervisorGrants = false;
    // asked notes each request, supervisorAsked those the user's own rights did not cover, and
    // reset the rights whose acting user the switcher ended.
    QStringList asked, supervisorAsked, reset;

    // The lambdas hold a pointer to this object, so it must not be copied or moved away once wired
    // and must exist whenever the switcher asks for a right.
    void wire(TModuleSwitcher& s) {
        s.SetRightGuard([this](const QString& right) {
            asked << right;
            if (held.contains(right)) {
                return true;
            }
            supervisorAsked << right;
            return supervisorGrants;
        });
        s.SetActingUserReset([this](const QString& right) { reset << right; });
    }
};

class QuickReport : public ::testing::TestWithParam<QuickCase> {
  protected:
    // Leaves the document shown and the trace empty, so each test's trace begins with what
    // QuickReport itself does.
    QuickReport() {
        b.fake(GetParam().document);
        b.fake(GetParam().view);
        b.fake(6);
        rights.wire(b.switcher);
        b.switcher.ShowModule(GetParam().document);
        b.journal.trace.clear();
    }
    QString doc() const { return QString::number(GetParam().document); }
    QString view() const { return QString::number(GetParam().view); }

    Bench b;
    Rights rights;
};

TEST_P(QuickReport, AsksTheKindsReportRightAndBackReturnsToTheDocument) {
    rights.held << QString::fromLatin1(GetParam().right);
    ASSERT_TRUE(b.switcher.QuickReport());
    EXPECT_EQ(rights.asked, QStringList{GetParam().right});
    EXPECT_TRUE(rights.supervisorAsked.isEmpty());
    // The report is prepared first, while the document's form still exists. Unlike a criteria
    // form, the document is then freed before its view is created.
    EXPECT_EQ(b.journal.trace, (QStringList{"prepare " + doc(), "deactivate " + doc(),
                                            "free " + doc(), "create " + view(), "viewer " + view(),
                                            "activate " + view(), "host activate"}));
    EXPECT_EQ(b.switcher.GetActiveModule(), GetParam().view);
    // This number is what sends Back to the document. View 59, for example, is also the view of
    // criteria module 33, so the view alone could not tell where to return.
    EXPECT_EQ(b.switcher.GetLastReportModule(), GetParam().document);

    // Back enters the document module afresh, not the criteria module.
    const QString docked = ModuleInfo(GetParam().document).PanelFirst ? " docked" : "";
    b.journal.trace.clear();
    b.switcher.ReportBack();
    EXPECT_EQ(b.switcher.GetActiveModule(), GetParam().document);
    // The document's form is created anew here. For modules marked PanelFirst the panel is docked
    // before the enter routine, and the fake then ends its line with " docked".
    EXPECT_EQ(b.journal.trace,
              (QStringList{"deactivate " + view(), "free " + view(), "host deactivate",
                           "create " + doc(), "activate " + doc() + docked}));
    EXPECT_EQ(b.switcher.GetLastReportModule(), 0);
}

// The right is asked before the report is prepared, so a refusal leaves the trace empty and the
// document shown.
TEST_P(QuickReport, WithoutTheRightASupervisorsLogOnDecides) {
    rights.supervisorGrants = false;
    EXPECT_FALSE(b.switcher.QuickReport());
    EXPECT_EQ(rights.supervisorAsked, QStringList{GetParam().right});
    EXPECT_TRUE(b.journal.trace.isEmpty());
    EXPECT_EQ(b.switcher.GetActiveModule(), GetParam().document);
    EXPECT_EQ(b.switcher.GetLastReportModule(), 0);

    // A refusal is not remembered: the same command asks again and succeeds once the supervisor
    // agrees.
    rights.supervisorGrants = true;
    EXPECT_TRUE(b.switcher.QuickReport());
    EXPECT_EQ(b.switcher.GetActiveModule(), GetParam().view);
}

// Each row gives a document module, the right it asks for and the view it opens: from 9,
// QuickReport asks for Report_Invoice and shows 59.
INSTANTIATE_TEST_SUITE_P(
    EveryDocumentKind, QuickReport,
    ::testing::Values(QuickCase{6, "Report_Receive", 68}, QuickCase{7, "Report_Issue", 67},
                      QuickCase{8, "Report_Transfer", 77}, QuickCase{9, "Report_Invoice", 59},
                      QuickCase{15, "Report_Adjustment", 70}, QuickCase{19, "Report_SO", 62},
                      QuickCase{20, "Report_PO", 64}, QuickCase{21, "Report_DO", 63},
                      QuickCase{22, "Report_Quotation", 61}, QuickCase{23, "Report_CO", 60},
                      QuickCase{24, "Report_CN", 65}, QuickCase{25, "Report_DN", 66},
                      QuickCase{28, "Report_WriteOff", 71}, QuickCase{29, "Report_Opening", 72},
                      QuickCase{112, "Report_BOM", 69}));

// Module 59 is reached twice, first by QuickReport from 9 and then from criteria 33. If 9 were
// still remembered after the switch to 6, the last Back would enter 9 instead of 33.
TEST(QuickReportCommand, LeavingTheViewOtherwiseForgetsTheDocumentModule) {
    Bench b;
    for (int n : {9, 59, 33, 6}) {
        b.fake(n);
    }
    b.switcher.ShowModule(9);
    ASSERT_TRUE(b.switcher.QuickReport());
    b.switcher.ShowModule(6);
    EXPECT_EQ(b.switcher.GetLastReportModule(), 0);
    b.switcher.ShowModule(33);
    b.switcher.ShowModule(59);
    b.switcher.ReportBack();
    EXPECT_EQ(b.switcher.GetActiveModule(), 33);
}

TEST(QuickReportCommand, DoesNothingOutsideTheDocumentModules) {
    Bench b;
    Rights rights;
    rights.wire(b.switcher);
    for (int n : {13, 33, 59}) {
        b.fake(n);
    }
    // 0 has to come first, since no module is shown only until the first ShowModule. 59 follows 33
    // and is thus entered as a view of its criteria.
    for (int shown : {0, 13, 33, 59}) {
        if (shown != 0) {
            b.switcher.ShowModule(shown);
        }
        // Read after the switch, so the comparison covers the effect of QuickReport alone.
        const TModuleNo before = b.switcher.GetLastReportModule();
        EXPECT_FALSE(b.switcher.QuickReport()) << shown;
        EXPECT_EQ(b.switcher.GetActiveModule(), shown);
        EXPECT_EQ(b.switcher.GetLastReportModule(), before);
    }
    // The command returns before the guard is called, so a user is never asked for a right in
    // vain.
    EXPECT_TRUE(rights.asked.isEmpty());
}

// The user holds no right, so each attempt runs on the supervisor's grant, which must end when the
// report fails. The two halves fail before and after the document is left.
TEST(QuickReportCommand, AFailedPrintViewEndsTheSupervisorsGrant) {
    Bench b;
    Rights rights;
    rights.supervisorGrants = true;
    rights.wire(b.switcher);
    b.fake(9);
    b.fake(59);
    b.switcher.ShowModule(9);

    b.journal.failPrepare.insert(QStringLiteral("9"));
    EXPECT_THROW(b.switcher.QuickReport(), EValdermok);
    EXPECT_EQ(rights.reset, QStringList{"Report_Invoice"});
    EXPECT_EQ(b.switcher.GetActiveModule(), 9) << "the document stays shown";
    EXPECT_EQ(b.switcher.GetLastReportModule(), 0);

    b.journal.failPrepare.clear();
    // Now the report is prepared and the document freed before the view's enter routine raises, so
    // there is no module to stay on and the active number is 0.
    b.journal.failActivate.insert(QStringLiteral("59"));
    EXPECT_THROW(b.switcher.QuickReport(), EValdermok);
    // One reset for each failed attempt.
    EXPECT_EQ(rights.reset.size(), 2);
    EXPECT_EQ(b.switcher.GetActiveModule(), 0);
    EXPECT_EQ(b.switcher.GetLastReportModule(), 0);
    EXPECT_EQ(b.docked(), QString());
}

// ---- report designer

TEST(ReportDesigner, BuildsTheViewFormWithoutEnteringItAndForgetsItWhenFreed) {
    Bench b;
    b.fake(6);
    b.fake(59);
    b.fake(52, QStringLiteral("ledger"));
    b.switcher.ShowModule(6);
    b.journal.trace.clear();

    // Code 95 stands for the report of view 59. Its form is created but neither entered nor
    // docked, and module 6 is not left.
    b.switcher.OpenReportDesigner(95);
    EXPECT_EQ(b.journal.trace, (QStringList{"create 59", "designer shown"}));
    EXPECT_EQ(b.main.designed.Form(), b.switcher.Form(59));
    EXPECT_EQ(b.switcher.GetActiveModule(), 6);
    EXPECT_EQ(b.docked(), QStringLiteral("pnlReceive"));

    // Shown and left, the form is freed; the designer is left with nothing.
    b.journal.trace.clear();
    b.switcher.ShowModule(59);
    // The form built for the designer is used again when the view is shown, so the designer's
    // report and the view's belong to the same form.
    EXPECT_FALSE(b.journal.trace.contains(QStringLiteral("create 59")));
    b.switcher.ShowModule(6);
    // The guarded report turns null when its form is freed, so the designer is not left pointing
    // at a deleted object.
    EXPECT_TRUE(b.main.designed.IsNull());
    EXPECT_EQ(b.main.designed.Report(), nullptr);
    EXPECT_TRUE(b.host.viewer.IsNull()) << "nor does the viewer keep a freed report";

    // 105 is the report the FIFO and LIFO cards share; any other number
    // shows the designer with the report it had.
    b.switcher.OpenReportDesigner(105);
    EXPECT_EQ(b.main.designed.Form(), b.switcher.Form(53));
    b.journal.trace.clear();
    // 33 is no designer code, so no form is created and the earlier report stays. That report's
    // form is compared through 52 here and through 53 above, as both numbers give the one ledger
    // form.
    b.switcher.OpenReportDesigner(33);
    EXPECT_EQ(b.journal.trace, QStringList{"designer shown"});
    EXPECT_EQ(b.main.designed.Form(), b.switcher.Form(52));
}

}  // namespace
