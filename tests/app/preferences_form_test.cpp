/*
 * Exercises the preferences module inside the program's main window, from opening it through its
 * menu action to saving and leaving it. Each test changes boxes on the form and then follows the
 * choice to where it ends up: the Preference table of the company file, the settings, the file
 * associations, or the pictures in the system database. Changes reach those places only through
 * tbSave, so several tests leave the module, enter again and compare. Leaving drops the form, so
 * enter() has to fetch it anew each time.
 */
#include "app/preferences_form.h"

#include "data/audit_log.h"
#include "data/file_associations.h"
#include "platform/db/dataset.h"
#include "platform/widgets/fill_panel.h"
#include "tests/app/shell_fixture.h"
#include "tests/platform/os/xdg_environment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

using apptest::S;
using os::MessageKind;
using os::MessageResult;

const TRegRoot CR = TRegRoot::ClassesRoot;

// Each test starts as user boss, already inside the preferences module. The clerk in the same file
// is given no right to it, which the test of the supervisor's grant depends on.
class PreferencesTest : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The form class must be registered under 26 before enter() triggers the menu action,
        // since the switcher is then asked for the form of that number.
        frm->Registry().Register<TfrmPreferences>(26);
        path = companyFile("company.zqv", {user("boss", {S("Preferences")}, true), user("clerk")});
        ASSERT_TRUE(openAs(path, "boss"));
        enter();
    }

    void enter() {
        action("miPreferences")->trigger();
        form = frm->Switcher().FormAs<TfrmPreferences>(26);
        ASSERT_NE(form, nullptr) << boxes.last().text.toStdString();
        // Stands in for the file dialog. It reads the member when it is called, so a test sets
        // chosen just before the click, and an empty name means that the dialog was cancelled. A
        // newly created form lacks this function, so it is set again on each entry.
        form->ChoosePictureFile = [this] { return chosen; };
    }

    // The boxes are looked up by the name of the Preference column they store, so the same name
    // serves for the box and for a query on the table.
    QCheckBox* flag(const char* column) {
        QCheckBox* box = form->FlagBox(S(column));
        EXPECT_NE(box, nullptr) << column;
        return box;
    }

    // A picture file of one colour in a format Qt writes.
    QString picture(const char* name, const char* format, const QColor& colour) {
        QImage image(6, 4, QImage::Format_RGB32);
        image.fill(colour);
        const QString file = dir.file(S(name));
        EXPECT_TRUE(image.save(file, format));
        return file;
    }

    // The picture grid: "*" after a selected row.
    QStringList pictures() const {
        // Gives each row its position and marks a ticked one: three rows with the last one chosen
        // come out as "0", "1", "2*". The numbers are positions, not identities, so they close up
        // after a removal.
        QStringList rows;
        for (int row = 0; row < form->dxdbgBackground->rowCount(); ++row) {
            rows << QString::number(row) +
                        (form->dxdbgBackground->item(row, 1)->checkState() == Qt::Checked
                             ? S("*")
                             : QString());
        }
        return rows;
    }

    QString classes(const QString& key) const {
        return RegSettings().ReadStringValue(CR, key, QString());
    }

    testsupport::XdgSandbox xdg;
    QString path;
    // The name the replaced file dialog returns; empty for a cancelled one.
    QString chosen;
    // Valid until the module is left; enter() points it to the new form.
    TfrmPreferences* form = nullptr;
};

TEST_F(PreferencesTest, EnteringShowsTheStoredChoices) {
    EXPECT_EQ(frm->lblHeaderCaption->text(), S("Preferences"));
    // The highest rowid is the newest entry, so this is the event logged by the entry in SetUp.
    EXPECT_EQ(dm().InvDatabase.scalar(S("SELECT Event FROM Log ORDER BY rowid DESC")).toInt(),
              LogEvent::PreferencesOpened);
    EXPECT_EQ(form->pcPreferences->count(), 10);
    EXPECT_EQ(form->pcPreferences->tabText(2), S("Transaction Posting"));
    EXPECT_EQ(form->pcPreferences->currentIndex(), 0);
    // The template's company: the three item kinds shown, the rest off.
    EXPECT_TRUE(flag("DisplayInventory")->isChecked());
    EXPECT_FALSE(flag("Inv_Issue")->isChecked());
    EXPECT_TRUE(form->rbItemID->isChecked());
    EXPECT_TRUE(form->rbFlat->isChecked());
    EXPECT_TRUE(form->chkNoBackground->isChecked());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PreferencesTest, ANoteTakesStockOneWayOnly) {
    for (const auto& [issue, receipt] :
         {std::pair{"CN_Issue", "CN_Receive"}, std::pair{"DN_Issue", "DN_Receive"}}) {
        // Ticking the receipt has to clear the issue ticked just before it, and the other way
        // round below. Both directions are tried for credit and debit notes, because the two boxes
        // exclude each other without being a radio group: neither needs to be ticked.
        flag(issue)->setChecked(true);
        flag(receipt)->setChecked(true);
        EXPECT_FALSE(flag(issue)->isChecked()) << issue;
        EXPECT_TRUE(flag(receipt)->isChecked());
        flag(issue)->setChecked(true);
        EXPECT_TRUE(flag(issue)->isChecked());
        EXPECT_FALSE(flag(receipt)->isChecked()) << receipt;
        // Unticking changes nothing else.
        flag(issue)->setChecked(false);
        EXPECT_FALSE(flag(issue)->isChecked());
        EXPECT_FALSE(flag(receipt)->isChecked());
    }
    // The rule stays within the two pairs; a posting choice outside them is untouched.
    EXPECT_FALSE(flag("Inv_Issue")->isChecked());
}

TEST_F(PreferencesTest, SomeKindOfItemIsAlwaysShown) {
    QCheckBox* kinds[] = {flag("DisplayInventory"), flag("DisplayAsset"), flag("DisplayService")};
    kinds[0]->setChecked(false);
    kinds[1]->setChecked(false);
    EXPECT_FALSE(kinds[0]->isChecked());
    EXPECT_FALSE(kinds[1]->isChecked());
    EXPECT_TRUE(kinds[2]->isChecked());
    // With the first two off, this would leave no kind at all, so instead of refusing the click
    // the form ticks all three again.
    kinds[2]->setChecked(false);  // the last one
    for (QCheckBox* box : kinds) {
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    }
    // This box is not one of the three kinds, so the reset must leave it alone.
    EXPECT_FALSE(flag("DisplayDicontinued")->isChecked());
}

TEST_F(PreferencesTest, SavedChoicesSurviveClosingAndReopeningTheFile) {
    flag("Inv_Issue")->setChecked(true);
    flag("CN_Receive")->setChecked(true);
    // Switching a box off is saved as well, so the reopened file shows more than the ticks that
    // were added.
    flag("DisplayAsset")->setChecked(false);
    flag("CheckMinQty")->setChecked(true);
    form->rbBarcodeNo->setChecked(true);
    form->rbEnhanced->setChecked(true);
    form->tbSave->trigger();
    EXPECT_TRUE(boxes.shown().empty());
    // The enhanced buttons chosen above take effect on the main window as soon as they are saved,
    // without a restart.
    EXPECT_FALSE(frm->ToolbarFlat());
    EXPECT_TRUE(RegSettings().Inv_Issue);

    // Not saved: dropped with the form.
    flag("SO_Issue")->setChecked(true);
    frm->ShowModule(13);
    ASSERT_TRUE(openAs(path, "boss"));
    // Read straight from the table, so the value is known to be in the file before the form is
    // asked to show it.
    EXPECT_EQ(dm().InvDatabase.scalar(S("SELECT Inv_Issue FROM Preference")).toInt(), 1);
    enter();
    EXPECT_TRUE(flag("Inv_Issue")->isChecked());
    EXPECT_TRUE(flag("CN_Receive")->isChecked());
    EXPECT_FALSE(flag("CN_Issue")->isChecked());
    EXPECT_FALSE(flag("DisplayAsset")->isChecked());
    EXPECT_TRUE(flag("CheckMinQty")->isChecked());
    EXPECT_FALSE(flag("SO_Issue")->isChecked());
    EXPECT_TRUE(form->rbBarcodeNo->isChecked());
    EXPECT_TRUE(form->rbEnhanced->isChecked());
}

// Save is a command of the keyboard as in the document windows: its
// button shows the S underlined beside the Save icon, and Alt+S and the
// desktop's Save keys (Ctrl+S) store the boxes ticked, the focus left in
// the box the user ticked.
TEST_F(PreferencesTest, AltSAndCtrlSSaveThePreferences) {
    // Key strokes reach shortcuts and focus only in a window that is shown and active, so the test
    // waits for that before it sends any.
    frm->show();
    QApplication::setActiveWindow(frm.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    auto* button = qobject_cast<QToolButton*>(form->tbPreferences->widgetForAction(form->tbSave));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), S("&Save"));
    EXPECT_FALSE(button->icon().isNull());

    const struct {
        const char* name;
        Qt::KeyboardModifier modifier;
        const char* column;  // the box ticked, on the tab that holds it
        int tab;
    } cases[] = {
        {"Alt+S", Qt::AltModifier, "Inv_Issue", 2},
        {"Ctrl+S", Qt::ControlModifier, "CheckMinQty", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString column = S(c.column);
        // Asks the company file rather than the form, so a box that is merely ticked does not
        // count as saved.
        const auto stored = [&column] {
            return dm().InvDatabase.scalar(S("SELECT ") + column + S(" FROM Preference")).toInt();
        };
        // The column must start at 0, or the 1 expected after the key stroke would prove nothing
        // about saving.
        ASSERT_EQ(stored(), 0);
        // A box on a hidden tab cannot take the focus, so its page is brought to the front first.
        form->pcPreferences->setCurrentIndex(c.tab);
        QCheckBox* box = flag(c.column);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        ASSERT_TRUE(box->isChecked());
        QTest::keyClick(box, Qt::Key_S, c.modifier);
        EXPECT_EQ(stored(), 1);
        EXPECT_EQ(QApplication::focusWidget(), box);
        // Alt with a letter can also open a menu of the main window; an open popup would mean that
        // the key went there instead of to Save.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
        // Nothing is left to ask about on leaving.
        EXPECT_TRUE(form->CanLeaveModule());
    }
    EXPECT_TRUE(RegSettings().Inv_Issue);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PreferencesTest, TheStartUpCheckAndTheFileTypes) {
    // The data files open in the program, the backups in another one.
    TAssociationChoices before;
    // The first of the three switches belongs to .zqv: it alone is on, and of the three boxes
    // checked below only that one is ticked.
    before.Associate = {true, false, false};
    WriteAssociationChoices(RegSettings(), before);
    RegSettings().WriteStringValue(CR, S(".zqb"), QString(), S("SomeArchiver"));
    RegSettings().WriteStringValue(CR, TRegEdit::NoAskKey, TRegEdit::NoAskValue, S("A"));
    // The settings were changed behind the form's back, so it has to be left and entered again to
    // read them.
    frm->ShowModule(13);
    enter();
    // "A" associates without asking: not the same as checking at start-up.
    EXPECT_FALSE(form->chkAlwaysCheck->isChecked());
    EXPECT_TRUE(form->chkAssociateZqv->isChecked());
    EXPECT_FALSE(form->chkAssociateZqb->isChecked());
    EXPECT_FALSE(form->chkAssociateZqt->isChecked());

    form->chkAssociateZqv->setChecked(false);
    form->chkAssociateZqt->setChecked(true);
    form->tbSave->trigger();
    // An unticked start-up check is stored as "Y" and a ticked one as "N", because the value says
    // not to ask while the box says to check. The earlier "A" is replaced by the save.
    EXPECT_EQ(RegSettings().ReadStringValue(CR, TRegEdit::NoAskKey, TRegEdit::NoAskValue), S("Y"));
    EXPECT_EQ(classes(S(".zqv")), QString());
    // The value of the other program is gone as well, although the .zqb box was unticked from the
    // start and never touched.
    EXPECT_EQ(classes(S(".zqb")), QString());
    EXPECT_EQ(classes(S(".zqt")), S("Valdermok Tallivex Database Template"));
    // The association is looked up on the desktop too, not just in the settings, so both have to
    // agree after a save.
    EXPECT_TRUE(TDesktopAssociations().isOurs(TFileType::Template));
    EXPECT_FALSE(TDesktopAssociations().isOurs(TFileType::Data));

    form->chkAlwaysCheck->setChecked(true);
    form->tbSave->trigger();
    EXPECT_EQ(RegSettings().ReadStringValue(CR, TRegEdit::NoAskKey, TRegEdit::NoAskValue), S("N"));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PreferencesTest, PicturesAreChosenAddedAndRemoved) {
    EXPECT_TRUE(pictures().isEmpty());
    for (const auto& [name, format] : {std::pair{"red.bmp", "BMP"}, std::pair{"green.png", "PNG"},
                                       std::pair{"blue.jpg", "JPEG"}}) {
        // The same red image is written each time; what varies is the format, so each of the three
        // has to be readable.
        chosen = picture(name, format, Qt::red);
        form->btnBrowse->click();
    }
    // Each picture added becomes the one chosen.
    EXPECT_EQ(pictures(), (QStringList{S("0"), S("1"), S("2*")}));

    // Not a picture: told, and nothing is added.
    chosen = dir.file(S("notes.bmp"));
    {
        QFile text(chosen);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
    }
    form->miAddImage->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(pictures().size(), 3);
    boxes.clear();
    chosen.clear();  // the dialog cancelled
    form->btnBrowse->click();
    EXPECT_EQ(pictures().size(), 3);

    form->SelectPicture(1);
    EXPECT_EQ(pictures(), (QStringList{S("0"), S("1*"), S("2")}));
    EXPECT_EQ(form->dxdbgBackground->currentRow(), 1);
    // Removing the chosen picture chooses the first one left.
    form->miRemoveImage->trigger();
    // The rows left are the former 0 and 2. The removed one was chosen, so the tick passes to the
    // first row.
    EXPECT_EQ(pictures(), (QStringList{S("0*"), S("1")}));
    // Makes current a row that is not the chosen one; after the removal the single row left is
    // still ticked.
    form->dxdbgBackground->setCurrentCell(1, 0);
    form->miRemoveImage->trigger();
    EXPECT_EQ(pictures(), QStringList{S("0*")});
    form->miRemoveImage->trigger();
    EXPECT_TRUE(pictures().isEmpty());
    form->miRemoveImage->trigger();  // nothing to remove

    // Nothing is written before saving: leaving asks whether to save, and
    // after No entering again shows the file's pictures, and closing the
    // program (which saves the company's preferences) does not write them
    // either.
    chosen = picture("green.png", "PNG", Qt::green);
    form->btnBrowse->click();
    // One answer for each of the two times the module is left below. Closing the window must not
    // ask a third time, which the comparison of the texts at the end confirms.
    boxes.answer({MessageResult::No, MessageResult::No});
    frm->ShowModule(13);
    enter();
    EXPECT_TRUE(pictures().isEmpty());
    form->btnBrowse->click();
    frm->ShowModule(13);
    frm->close();
    // A connection of its own reads the system database after the window has closed, so nothing
    // the program still held in memory can colour the count.
    db::Connection system;
    system.open(AppPaths().SystemDatabase);
    EXPECT_EQ(system.scalar(S("SELECT count(*) FROM Background")).toInt(), 0);
    const QString question = S("Do you want to save the changes?");
    EXPECT_EQ(boxes.texts(), (std::vector<QString>{question, question}));
}

TEST_F(PreferencesTest, SavingAPictureShowsItBehindTheOpenForms) {
    chosen = picture("green.png", "PNG", Qt::green);
    form->btnBrowse->click();
    form->chkNoBackground->setChecked(false);
    form->rbTileTile->setChecked(true);
    form->tbSave->trigger();
    EXPECT_EQ(RegSettings().FillStyle, 3);
    EXPECT_EQ(RegSettings().TileMode, 3);
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The settings keep the bytes of the file as they are, not a picture encoded again, so the two
    // can be compared directly.
    EXPECT_EQ(RegSettings().BackgroundImage, file.readAll());
    // The page panels of this form were refreshed with it.
    const auto* page = form->pnlPreferences->findChild<widgets::FillPanel*>(S("tsDocument"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->showsPicture());

    // "No background" writes fill style 0 whatever tile mode is chosen.
    form->chkNoBackground->setChecked(true);
    form->rbTileStretch->setChecked(true);
    form->tbSave->trigger();
    EXPECT_EQ(RegSettings().FillStyle, 0);
    // Checked in the stored key as well as in the member above, since a later start would read the
    // key.
    EXPECT_EQ(
        RegSettings().ReadIntValue(TRegRoot::CurrentUser, TRegEdit::BackgroundKey, S("Fill Style")),
        0);
    EXPECT_FALSE(page->showsPicture());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PreferencesTest, ASupervisorsGrantEndsWhenTheModuleIsLeft) {
    frm->ShowModule(13);
    ASSERT_TRUE(openAs(path, "clerk"));
    // Prepared before enter(), because the clerk lacks the right and the menu action asks for a
    // supervisor's log-on on the way in.
    prompt->logOn(S("boss"), S("secret"));  // the supervisor lends the right
    enter();
    EXPECT_EQ(CurrentUser().ActingUserID, S("boss"));
    // The log names the supervisor who lent the right, not the clerk who is logged on.
    EXPECT_EQ(dm().InvDatabase.scalar(S("SELECT UserID FROM Log ORDER BY rowid DESC")).toString(),
              S("boss"));
    frm->ShowModule(13);
    // Leaving ends the grant, so the next protected action is judged by the clerk's own rights
    // again.
    EXPECT_EQ(CurrentUser().ActingUserID, S("clerk"));
}

}  // namespace
