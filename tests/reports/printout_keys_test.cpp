// A print-out from the keyboard alone, in the main window on a screen of
// 1024 by 768: the criteria's Report by its letter, then in the preview
// Tab along every command of the tool bar, Ctrl+P to print, Alt+A for the
// attachment format and Alt+E to mail.

#include "platform/os/message_service.h"
#include "tests/platform/os/xdg_environment.h"
#include "tests/reports/printout_fixture.h"
#include "tests/reports/reports_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

using printtest::S;
using reportstest::WhileShown;

class PrintOutKeys : public printtest::PrintOutTest {
  protected:
    void SetUp() override {
        PrintOutTest::SetUp();
        dm().InvDatabase.execScript(S(R"(
INSERT INTO Contact (Type, ID, Name) VALUES ('C', 'C01', 'Alpha Stores');
INSERT INTO Invoice (DocNo, Type, ID, TranDate, GrossTotal, NetTotal) VALUES
  (1, 'C', 'C01', '2002-01-15', 100, 100);
)"));
        frm->resize(1024, 768);
        frm->show();
    }

    // Where the keyboard is, with the main window active (as it is again
    // once a dialog or menu has closed).
    QWidget* Keyboard() {
        frm->activateWindow();
        QApplication::setActiveWindow(frm.get());
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == frm.get(); }));
        if (QApplication::focusWidget() == nullptr) {
            host->edKeyboard->setFocus();
        }
        return QApplication::focusWidget();
    }
};

TEST_F(PrintOutKeys, AnInvoiceIsShownPrintedAndMailedFromTheKeyboard) {
    frm->ShowModule(33);
    QTest::keyClick(Keyboard(), Qt::Key_O, Qt::AltModifier);
    ASSERT_EQ(frm->GetActiveModule(), 59);
    ASSERT_TRUE(host->ppViewer1->document());
    EXPECT_EQ(QApplication::focusWidget(), host->edKeyboard);

    // Every command of the bar is shown (none behind its arrow) and Tab
    // reaches it.
    const QList<QWidget*> commands{host->btnFirst,       host->btnPrint, host->tbMail,
                                   host->tbReportOption, host->cbZoom,   host->tbClose};
    for (QWidget* command : commands) {
        EXPECT_TRUE(command->isVisible()) << command->objectName().toStdString();
    }
    EXPECT_EQ(reportstest::UnreachedByTab(Keyboard(), commands, 60), QStringList());

    // Ctrl+P: the print dialog, over the main window.
    host->edKeyboard->setFocus();
    QWidget* owner = nullptr;
    const QString printing = WhileShown(
        [&] {
            QTest::keyClick(Keyboard(), Qt::Key_P, Qt::ControlModifier);
            QTest::qWait(200);
        },
        [&](QWidget* dialog) {
            EXPECT_TRUE(dialog->inherits("QPrintDialog")) << dialog->metaObject()->className();
            owner = dialog->parentWidget();
        });
    EXPECT_FALSE(printing.isEmpty()) << "no print dialog";
    EXPECT_EQ(owner, frm.get());

    // Alt+A: the format menu, whose own letters choose.
    const QString menu = WhileShown(
        [&] {
            QTest::keyClick(Keyboard(), Qt::Key_A, Qt::AltModifier);
            QTest::qWait(200);
        },
        [&](QWidget* popup) {
            EXPECT_EQ(popup, host->pmenuReportOpt);
            QTest::keyClick(popup, Qt::Key_E);  // "MS &Excel (XLS)"
        });
    EXPECT_EQ(menu, S("QMenu"));
    EXPECT_EQ(host->GetAttachmentExtension(), S(".xls"));

    // Alt+E mails it; on a desktop without a mail program that is said.
    testsupport::ScopedEnvironment env;
    env.set("PATH", "/nonexistent");
    os::ScriptedMessages boxes;
    QTest::keyClick(Keyboard(), Qt::Key_E, Qt::AltModifier);
    QTest::qWait(400);
    EXPECT_EQ(boxes.texts(), std::vector<QString>{
                                 S("No MAPI-compliant mail client is available on your system.")});
}

}  // namespace
