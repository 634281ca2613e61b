#pragma once

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QListWidget;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace widgets {

// One group of a side bar: its caption and the ids of its items, in order.
struct SideBarGroup {
    QString caption;
    QStringList items;
    friend bool operator==(const SideBarGroup&, const SideBarGroup&) = default;
};

// What the user can change of a side bar: its groups and their items.
// Stored as a small JSON text, so that it fits in one settings value.
struct SideBarLayout {
    std::vector<SideBarGroup> groups;

    QString toText() const;
    // nullopt when `text` is not a layout (empty, damaged, another format).
    static std::optional<SideBarLayout> fromText(const QString& text);
    friend bool operator==(const SideBarLayout&, const SideBarLayout&) = default;
};

// A side bar of groups stacked one above the other. One group is open at
// a time: its items fill the space between its caption and the captions
// of the groups below it; a click on a caption opens that group.
//
// The items come from an item store: every item that any group may show,
// each bound to a QAction. An item's button shows the action's icon and
// text, follows its enabled, checked and visible states and triggers it,
// so a command reached through the side bar goes through the same handler
// as its menu item. A group lists item ids; an id the store does not know
// is left out when a layout is applied.
//
// The user rearranges the bar through its context menu and its customise
// dialog; every change the user makes is announced with layoutChanged(),
// so the owner can store the layout (saveLayout) and give it back at the
// next start (restoreLayout).
class SideBar : public QFrame {
    Q_OBJECT
  public:
    explicit SideBar(QWidget* parent = nullptr);
    ~SideBar() override;

    // ---- item store
    // Adds (or replaces) an item; the action must outlive the bar's use of it.
    void addStoreItem(const QString& id, QAction* action);
    QStringList storeItems() const { return storeIds_; }
    QAction* storeAction(const QString& id) const;

    // ---- layout
    // The layout the bar was designed with; resetLayout() goes back to it.
    void setDefaultLayout(const SideBarLayout& layout);
    const SideBarLayout& defaultLayout() const { return default_; }
    // Shows `layout` (items unknown to the store are dropped); the first
    // group opens. Not announced: this is the owner's own doing.
    void setBarLayout(const SideBarLayout& layout);
    const SideBarLayout& barLayout() const { return layout_; }
    void resetLayout() { setBarLayout(default_); }
    QString saveLayout() const { return layout_.toText(); }
    // False, with the bar unchanged, when `text` is not a layout.
    bool restoreLayout(const QString& text);

    // ---- groups
    int groupCount() const { return int(layout_.groups.size()); }
    int openGroup() const { return open_; }
    void setOpenGroup(int index);

    // ---- what the user does (each announced with layoutChanged)
    void addGroup(const QString& caption);
    void renameGroup(int group, const QString& caption);
    void removeGroup(int group);
    // Adds a store item to a group at `position` (-1: at the end); an item
    // already in the group moves there instead.
    void addItem(int group, const QString& id, int position = -1);
    void removeItem(int group, int position);
    void moveItem(int group, int from, int to);
    // Opens the customise dialog; OK applies what was edited. True when the
    // layout changed.
    bool customize();

    // ---- the widgets (for tests and for the owner's styling)
    QToolButton* groupButton(int group) const;
    // The button of an item of the open group, or nullptr.
    QToolButton* itemButton(int position) const;

    // As wide as the widest item and group caption, so that none is cut.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void layoutChanged();

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void rebuild();
    void changed();
    SideBarLayout sanitized(const SideBarLayout& layout) const;
    int neededWidth() const;

    QStringList storeIds_;
    std::vector<QPointer<QAction>> storeActions_;
    SideBarLayout default_;
    SideBarLayout layout_;
    int open_ = 0;

    QVBoxLayout* box_ = nullptr;
    std::vector<QToolButton*> groupButtons_;
    std::vector<QToolButton*> itemButtons_;
    QScrollArea* items_ = nullptr;
    mutable int neededWidth_ = -1;  // -1: to be measured again
};

// The customise dialog of a side bar: the store's items on the left, the
// chosen group's items on the right, with buttons to add, remove and
// reorder items and to add, rename and delete groups. Works on a copy of
// the layout; editedLayout() is the result after OK.
class SideBarCustomizeDialog : public QDialog {
    Q_OBJECT
  public:
    SideBarCustomizeDialog(const SideBar& bar, QWidget* parent = nullptr);

    const SideBarLayout& editedLayout() const { return layout_; }
    void setEditedLayout(const SideBarLayout& layout);

    // The controls, named for tests.
    QListWidget* lstStore;
    QComboBox* cbGroup;
    QListWidget* lstGroupItems;

    void addSelected();
    void removeSelected();
    void moveSelected(int step);
    void newGroup(const QString& caption);
    void renameCurrentGroup(const QString& caption);
    void deleteCurrentGroup();
    void resetToDefault();

  private:
    void fillGroups(int current);
    void fillItems();
    int group() const;

    const SideBar& bar_;
    SideBarLayout layout_;
};

}  // namespace widgets
