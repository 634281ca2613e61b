/*
 * Drives the side bar and the tool bar layout functions through their public calls, and both
 * customize dialogs without opening them. A side bar has a store of commands and a layout of
 * groups that name them; the tests change the layout, save it as text and restore it in a second
 * bar over the same actions. A tool bar layout is a plain list of action names with "-" for a
 * separator, applied to a QToolBar and read back. The dialogs work on a layout of their own, which
 * the tests read through editedLayout.
 */
#include "platform/widgets/side_bar.h"
#include "platform/widgets/tool_bar_layout.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <vector>

namespace {

using widgets::SideBar;
using widgets::SideBarCustomizeDialog;
using widgets::SideBarGroup;
using widgets::SideBarLayout;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A bar over five commands: "Receive", "Issue", "Item" in two groups, and
// "Backup", "Restore" only in the store.
class SideBarTest : public ::testing::Test {
  protected:
    SideBarTest() {
        for (const char* name : {"miReceive", "miIssue", "miItem", "miBackup", "miRestore"}) {
            auto action = std::make_unique<QAction>();
            action->setObjectName(S(name));
            // The menu text with its mnemonic; the bar shows it without.
            action->setText(QStringLiteral("&") + S(name).mid(2));
            bar.addStoreItem(S(name), action.get());
            actions.push_back(std::move(action));
        }
        bar.setDefaultLayout(defaults());
        bar.resetLayout();
    }

    static SideBarLayout defaults() {
        return {{{S("Transaction"), {S("miReceive"), S("miIssue")}},
                 {S("Maintenance"), {S("miItem")}}}};
    }

    QAction* action(const char* name) { return bar.storeAction(S(name)); }

    // Declared before the bar and so destroyed after it: the bar is handed bare pointers to these
    // actions and must not outlive them.
    std::vector<std::unique_ptr<QAction>> actions;
    SideBar bar;
};

TEST_F(SideBarTest, TheFirstGroupIsOpenAndItsButtonsRunTheirActions) {
    ASSERT_EQ(bar.groupCount(), 2);
    EXPECT_EQ(bar.openGroup(), 0);
    EXPECT_EQ(bar.groupButton(0)->text(), S("Transaction"));
    ASSERT_NE(bar.itemButton(0), nullptr);
    EXPECT_EQ(bar.itemButton(0)->text(), S("Receive"));
    // Item buttons are counted within the open group. It has two items, 0 and 1, so 2 is past the
    // end and gives null.
    EXPECT_EQ(bar.itemButton(2), nullptr);

    QSignalSpy triggered(action("miIssue"), &QAction::triggered);
    bar.itemButton(1)->click();
    EXPECT_EQ(triggered.size(), 1);

    // A disabled or hidden command shows so on the bar.
    action("miReceive")->setEnabled(false);
    EXPECT_FALSE(bar.itemButton(0)->isEnabled());
    action("miIssue")->setVisible(false);
    // The bar is never shown here, so isVisible would be false for any button; isHidden tells
    // whether the button itself was hidden.
    EXPECT_TRUE(bar.itemButton(1)->isHidden());
    action("miIssue")->setVisible(true);
    EXPECT_FALSE(bar.itemButton(1)->isHidden());

    QTest::mouseClick(bar.groupButton(1), Qt::LeftButton);
    EXPECT_EQ(bar.openGroup(), 1);
    EXPECT_EQ(bar.itemButton(0)->text(), S("Item"));
    EXPECT_TRUE(bar.groupButton(1)->isChecked());
    EXPECT_FALSE(bar.groupButton(0)->isChecked());
}

TEST_F(SideBarTest, UserChangesAreAnnouncedAndComeBackFromTheSavedText) {
    QSignalSpy changed(&bar, &SideBar::layoutChanged);
    bar.addItem(1, S("miBackup"));
    // In group 0 the item at 1 goes to 0: Receive, Issue becomes Issue, Receive.
    bar.moveItem(0, 1, 0);
    bar.addGroup(S("Mine"));
    bar.addItem(2, S("miRestore"));
    bar.addItem(2, S("miNoSuchCommand"));  // not in the store: nothing happens
    bar.renameGroup(0, S("Stock"));
    // Six calls were made, but the one with the unknown command changed nothing and must not
    // signal, which leaves five.
    EXPECT_EQ(changed.size(), 5);

    const SideBarLayout expected{{{S("Stock"), {S("miIssue"), S("miReceive")}},
                                  {S("Maintenance"), {S("miItem"), S("miBackup")}},
                                  {S("Mine"), {S("miRestore")}}}};
    EXPECT_EQ(bar.barLayout(), expected);

    // The next start: the same store, the saved text.
    SideBar next;
    // The store is filled before the text is restored, since a layout keeps only the items its
    // store knows. Both bars share the same actions.
    for (const QString& id : bar.storeItems()) {
        next.addStoreItem(id, bar.storeAction(id));
    }
    next.setDefaultLayout(defaults());
    next.resetLayout();
    ASSERT_TRUE(next.restoreLayout(bar.saveLayout()));
    EXPECT_EQ(next.barLayout(), expected);
    EXPECT_EQ(next.openGroup(), 0);

    // Group 0 holds Issue, Receive by now, so taking out item 0 leaves Receive; group 2 is "Mine".
    bar.removeItem(0, 0);
    bar.removeGroup(2);
    EXPECT_EQ(bar.groupCount(), 2);
    EXPECT_EQ(bar.barLayout().groups[0].items, QStringList{S("miReceive")});
}

TEST_F(SideBarTest, ALayoutNamingUnknownItemsKeepsTheOthers) {
    // The name missing from the store is dropped and the doubled one is kept once, yet the text as
    // a whole still counts as restored.
    const SideBarLayout stored{{{S("Old"), {S("miGone"), S("miItem"), S("miItem")}}}};
    ASSERT_TRUE(bar.restoreLayout(stored.toText()));
    EXPECT_EQ(bar.barLayout(), (SideBarLayout{{{S("Old"), {S("miItem")}}}}));
}

TEST_F(SideBarTest, TextsThatAreNoLayoutChangeNothing) {
    const char* texts[] = {
        "",
        "not json",
        "[1, 2]",
        R"({"version": 2, "groups": []})",
        R"({"version": 1})",
        R"({"version": 1, "groups": [3]})",
        R"({"version": 1, "groups": [{"caption": "A", "items": [1]}]})",
    };
    // A fault at any depth refuses the whole text, down to the last one, whose group has a caption
    // but a number for an item. The layout is compared after each text, so nothing may be applied
    // before the text has been read to its end.
    for (const char* text : texts) {
        EXPECT_FALSE(bar.restoreLayout(S(text))) << text;
        EXPECT_EQ(bar.barLayout(), defaults()) << text;
    }
}

TEST_F(SideBarTest, TheCustomizeDialogEditsACopy) {
    SideBarCustomizeDialog dialog(bar);
    EXPECT_EQ(dialog.lstStore->count(), 5);
    EXPECT_EQ(dialog.cbGroup->count(), 2);
    EXPECT_EQ(dialog.lstGroupItems->count(), 2);

    // Backup and Restore into the first group, then Restore moved up.
    dialog.lstStore->item(3)->setSelected(true);
    dialog.lstStore->item(4)->setSelected(true);
    dialog.lstStore->item(0)->setSelected(true);  // already there: not twice
    dialog.addSelected();
    // The group now reads Receive, Issue, Backup, Restore. Row 3 moved up gives Receive, Issue,
    // Restore, Backup, and removing row 0 leaves the three expected below.
    dialog.lstGroupItems->setCurrentRow(3);
    dialog.moveSelected(-1);
    dialog.lstGroupItems->setCurrentRow(0);
    dialog.removeSelected();
    dialog.newGroup(S("  Extra  "));
    dialog.newGroup(S("   "));  // no name: no group
    EXPECT_EQ(dialog.editedLayout(),
              (SideBarLayout{{{S("Transaction"), {S("miIssue"), S("miRestore"), S("miBackup")}},
                              {S("Maintenance"), {S("miItem")}},
                              {S("Extra"), {}}}}));
    // The bar itself is untouched until OK.
    EXPECT_EQ(bar.barLayout(), defaults());

    dialog.cbGroup->setCurrentIndex(1);
    dialog.renameCurrentGroup(S("Master"));
    // The current group is still the renamed one at index 1, so "Transaction" and "Extra" are
    // left.
    dialog.deleteCurrentGroup();
    EXPECT_EQ(dialog.editedLayout().groups.size(), 2u);
    EXPECT_EQ(dialog.editedLayout().groups[0].caption, S("Transaction"));
    dialog.resetToDefault();
    EXPECT_EQ(dialog.editedLayout(), defaults());
}

// ---- tool bars

class ToolBarTest : public ::testing::Test {
  protected:
    ToolBarTest() {
        for (const char* name : {"miNew", "miOpen", "miBackup", "miAbout"}) {
            // The bar is the action's parent and deletes it, but that alone puts no button on the
            // bar; applying a layout does.
            auto* action = new QAction(S(name).mid(2), &bar);
            action->setObjectName(S(name));
            available << action;
        }
    }
    QToolBar bar;
    QList<QAction*> available;
};

TEST_F(ToolBarTest, ALayoutIsAppliedAndReadBack) {
    const struct {
        QStringList layout;
        QStringList result;
    } cases[] = {
        {{S("miNew"), S("miOpen"), S("-"), S("miBackup"), S("-"), S("miAbout")},
         {S("miNew"), S("miOpen"), S("-"), S("miBackup"), S("-"), S("miAbout")}},
        // Unknown names, doubled names and stray separators are dropped.
        {{S("-"), S("miGone"), S("miNew"), S("-"), S("-"), S("miNew"), S("miAbout"), S("-")},
         {S("miNew"), S("-"), S("miAbout")}},
        {{}, {}},
    };
    // The cases share one bar, so each layout also has to replace the one before it, and the empty
    // list has to clear the bar.
    for (const auto& c : cases) {
        widgets::applyToolBarLayout(&bar, c.layout, available);
        EXPECT_EQ(widgets::toolBarLayout(&bar), c.result) << c.layout.join(',').toStdString();
    }
}

TEST_F(ToolBarTest, FlatAndStandardButtons) {
    widgets::applyToolBarLayout(&bar, {S("miNew"), S("-"), S("miOpen")}, available);
    widgets::setToolBarFlat(&bar, false);
    EXPECT_FALSE(widgets::isToolBarFlat(&bar));
    // The button is looked up once and read again after the second switch, so setToolBarFlat has
    // to change the buttons in place and not build new ones.
    auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(available[0]));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->autoRaise());
    widgets::setToolBarFlat(&bar, true);
    EXPECT_TRUE(button->autoRaise());
}

TEST_F(ToolBarTest, TheCustomizeDialogEditsTheButtonList) {
    const QStringList defaults{S("miNew"), S("-"), S("miAbout")};
    widgets::ToolBarCustomizeDialog dialog(available, {S("miOpen")}, defaults);
    dialog.lstCommands->item(2)->setSelected(true);  // Backup
    dialog.lstButtons->setCurrentRow(0);
    dialog.addSelected();
    dialog.addSeparator();
    dialog.moveSelected(-1);
    EXPECT_EQ(dialog.editedLayout(), (QStringList{S("miOpen"), S("-"), S("miBackup")}));
    dialog.lstButtons->setCurrentRow(0);
    dialog.removeSelected();
    // The dialog leaves a separator at the front as it is; applyToolBarLayout is what drops stray
    // ones.
    EXPECT_EQ(dialog.editedLayout(), (QStringList{S("-"), S("miBackup")}));
    dialog.resetToDefault();
    EXPECT_EQ(dialog.editedLayout(), defaults);
}

}  // namespace
