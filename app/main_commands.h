#pragma once

// The commands of the main window: one row per menu item, in menu order,
// with what it opens and the right that guards it. The main window makes
// one QAction per row (named as the row) and shares it between the menu,
// the toolbar, the side bar and the grid's context menu; its icon comes
// from the icon table (icon_table.h).

#include "app/module_table.h"

#include <QString>
#include <QStringList>

#include <string_view>
#include <vector>

enum class TCommandKind : std::uint8_t {
    // Shows Module after the right check (report entries with a designer
    // code open the report designer instead while its switch is down).
    Module,
    // A handler of the main window, found by the command's name.
    Handler,
    // A grid command of the View menu; the bound grid drives it.
    Grid,
};

struct TMainCommand {
    std::string_view Name;  // the action's object name: "miReceive"
    // The menu path, levels separated by "/": "&Report/Cr&oss-Tab Analysis/&Document".
    std::string_view Menu;
    std::string_view Caption;  // "&Receive"
    TCommandKind Kind = TCommandKind::Module;
    TModuleNo Module = 0;
    // The user right (a column of Users) the command asks for; empty: none.
    std::string_view Right = {};
    // Report entries: the report designer code opened while the designer
    // switch is down.
    TModuleNo DesignerCode = 0;
    std::string_view Shortcut = {};
    // A separator before the item (or, for the first item of a submenu,
    // before the submenu).
    bool SeparatorBefore = false;
    // Only while a company file is open.
    bool NeedsCompany = true;
    bool Checkable = false;
    bool Checked = false;  // its state when the window is made
    // Only for an administrator (User Management).
    bool AdministratorOnly = false;
    // What the command does, shown in the status bar while the mouse is on
    // it: "long", or "short|long" when the tooltip must say more than the
    // caption (the export items, whose captions repeat in two submenus).
    std::string_view Hint = {};

    QString name() const { return QString::fromLatin1(Name.data(), qsizetype(Name.size())); }
    QString right() const { return QString::fromLatin1(Right.data(), qsizetype(Right.size())); }
    QString caption() const;
    // The menu levels: {"&Report", "Cr&oss-Tab Analysis", "&Document"}.
    QStringList menuPath() const;
    // "short|long": the tooltip (the caption without its marks unless the
    // row gives one) and the status bar's description.
    QString hint() const;
};

const std::vector<TMainCommand>& MainCommands();
// The row of a command, or nullptr.
const TMainCommand* FindMainCommand(const QString& name);

// The main toolbar at design time: command names, "-" for a separator.
const QStringList& DefaultToolbarLayout();

// The side bar at design time: its three groups, and the further items of
// its store that the user may add.
struct TSideBarDefault {
    QString Caption;
    QStringList Items;
};
const std::vector<TSideBarDefault>& DefaultSideBarGroups();
const QStringList& ExtraSideBarItems();

// The text of a menu caption without its mnemonic and trailing dots
// ("&Backup..." -> "Backup").
QString PlainCaption(const QString& caption);
