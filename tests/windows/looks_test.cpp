// How every module of the program looks, as a user sees it at 1280x1024
// and with the window made as small as it allows: no text cut off or drawn
// over other text, tool bars that show all their commands on the large
// screen, and pictures from the icon theme. Every module a command of the
// main window docks is checked, on its list and on a new record's card,
// without being listed here.

#include "tests/windows/looks_check.h"
#include "tests/windows/program_fixture.h"

#include <QAction>
#include <QMenuBar>
#include <QToolBar>

namespace {

using apptest::S;

class LooksTest : public windowstest::ProgramTest {
  protected:
    // The window at `size`, or as small as it allows for an empty size.
    void sized(const QSize& size) {
        frm->resize(size.isEmpty() ? QSize(1, 1) : size);
        looks::settle(frm.get());
    }

    QStringList problemsNow(bool large) {
        QStringList problems = looks::clippedOrOverlapping(frm->pnlDisplay);
        problems << looks::iconsOutsideTheTheme(frm->pnlDisplay);
        problems << looks::hiddenMenus(frm->menuBar());
        if (large) {
            problems << looks::overflowingToolBars(frm.get());
        }
        return problems;
    }
};

TEST_F(LooksTest, EveryModuleShowsItsTextWholeAtBothSizes) {
    const std::vector<int> modules = dockedModules();
    ASSERT_FALSE(modules.empty());
    for (int n : modules) {
        for (const QSize& size : {QSize(1280, 1024), QSize()}) {
            const bool large = !size.isEmpty();
            SCOPED_TRACE(large ? "1280x1024" : "smallest");
            frm->ShowModule(n);
            ASSERT_EQ(frm->GetActiveModule(), n);
            sized(size);
            QStringList problems = problemsNow(large);
            // The card of a new record, where the module keeps one.
            auto* newRecord = frm->pnlDisplay->findChild<QAction*>(S("tbNew"));
            if (newRecord != nullptr && newRecord->isEnabled()) {
                newRecord->trigger();
                sized(size);
                for (const QString& p : problemsNow(large)) {
                    problems << S("a new record: ") + p;
                }
                // Leave the card, so that the next module is entered clean.
                frm->ShowModule(13);
            }
            EXPECT_TRUE(problems.isEmpty()) << "module " << n << ":\n"
                                            << problems.join(QLatin1Char('\n')).toStdString();
        }
    }
}

// The print view of a document, shown in the report host: its tool bar
// holds First Page to Back on the large screen.
TEST_F(LooksTest, TheReportHostShowsItsWholeToolBar) {
    frm->ShowModule(59);
    ASSERT_EQ(frm->GetActiveModule(), 59);
    sized(QSize(1280, 1024));
    QStringList problems = looks::overflowingToolBars(frm->pnlDisplay);
    problems << looks::iconsOutsideTheTheme(frm->pnlDisplay);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
