#pragma once

// The program's icons: one table (icon_table.cpp) maps every command of
// the main window, every module number, the side bar's pictures, the
// buttons the forms share and the file types to an icon of the desktop's
// icon theme. The program brings its own theme (Breeze, a Debian package
// the setup script installs) and makes it current; where a name is
// missing all the same, the row's standard picture of the widget style
// stands in, so no button is ever left blank.
//
// A form gets its icons here and nowhere else:
//     btnSave->setIcon(FormIcon(TFormIcon::Save));
//     main.SetHeaderImage(picture::Item);
// A new kind of button is a new TFormIcon value and one row of the table.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <cstdint>

// Makes the program's icon theme current (once; later calls do nothing).
// Every lookup below calls it, so a test or a tool that shows a form gets
// the same icons as the program.
void InstallIconTheme();

// The icon of a module number (1 to 159; for report views and designer
// codes, the icon of their kind of report). Numbers without a module get
// the generic document icon.
QIcon ModuleIcon(int module);

// The icon of a main-window command, by its action's object name
// ("miReceive"); a null icon for a command shown without one (the grid's
// check items, whose check mark says more) and for an unknown name.
QIcon CommandIcon(const QString& name);

// The pictures of the module header (SetHeaderImage): the side bar's small
// image list by index. A null icon outside 0 .. SidebarImageCount - 1.
inline constexpr int SidebarImageCount = 30;
QIcon SidebarSmallImage(int Index);

// The indices that the modules give SetHeaderImage.
namespace picture {
inline constexpr int Item = 0, Customer = 1, Vendor = 2, Location = 3, UnitOfMeasurement = 4,
                     Receive = 5, Issue = 6, Transfer = 7, Invoice = 8, UserManagement = 9,
                     BillOfMaterials = 10, PurchaseOrder = 11, DeliveryOrder = 12, CashOrder = 13,
                     Quotation = 14, SalesOrder = 15, CreditNote = 16, DebitNote = 17, Address = 18,
                     Adjustment = 19, PriceSchedule = 20, OpeningBalance = 21, Information = 22,
                     WriteOff = 23, InventoryInfo = 24, ReportDesigner = 25, GlobalCostChange = 26,
                     ComPort = 27, Backup = 28, Restore = 29;
}

// The buttons that many forms share.
enum class TFormIcon : std::uint8_t {
    New,
    Edit,
    Save,
    SaveNew,  // store the record shown and start a new one
    Delete,
    Cancel,
    Ok,
    Close,
    First,
    Prior,
    Next,
    Last,
    Print,
    Preview,
    Find,
    Refresh,
    Void,
    Erase,
    Clear,
    Add,
    Remove,
    Open,
    Browse,
    Mail,
    Export,
    Import,
    Back,
    Help,
    Calendar,
    Calculator,
    Picture,
    List,
    Report,
    Copy,
    MoveUp,
    MoveDown,
    // The offset pages of the documents that take stock from lots.
    Offset,
    Confirm,
    AutoPreview,
    ExpandAll,
    CollapseAll,
    Password,
    User,
    Warning,
    Information,
    Connected,  // the scanner port while it is connected
    // The condition editor of the criteria forms.
    Indent,
    Outdent,
    Memory,
    // The report designer: editing, arranging and its palette of components.
    Undo,
    Redo,
    Cut,
    Paste,
    AlignLeft,
    AlignRight,
    AlignTop,
    AlignBottom,
    SameWidth,
    SameHeight,
    BringToFront,
    SendToBack,
    Grid,
    Select,
    TextLabel,
    DataText,
    TextMemo,
    DataMemo,
    SystemValue,
    Calculated,
    Variable,
    Shape,
    Line,
    DataPicture,
    Barcode,
    DataBarcode,
    SubReport,
    CrossTab,
    Count  // not a button: the number of values
};
QIcon FormIcon(TFormIcon which);

// The file types of the program: company file, backup archive, template.
enum class TFileTypeIcon : std::uint8_t { CompanyFile, BackupFile, TemplateFile };
QIcon FileTypeIcon(TFileTypeIcon type);

// The program's own pictures, shipped as images with the program.
QIcon ApplicationIcon();
QPixmap SplashPicture();
// The module header's background strip.
QImage HeaderBackground();

// What is wrong with the table, one line per fault: a command, a module
// number, a picture, a form icon or a file type with no row or with two,
// and a row whose first theme name the installed theme lacks. Empty when
// all is well (the table's test asserts it).
QStringList IconTableProblems();
