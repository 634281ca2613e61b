#pragma once

// The pictures of the shell, drawn when first needed (the program ships
// no picture files): the side bar's image list, whose indices the modules
// pass to SetHeaderImage, the toolbar's image list, the file-type
// pictures, the product picture of the splash window and the header's
// background.

#include <QIcon>
#include <QImage>
#include <QPixmap>

// imglSidebarSmall: picture Index (0 to SidebarImageCount - 1; a null icon
// outside). The indices the modules use: 0 item, 1 customer, 2 vendor,
// 3 location, 4 unit of measurement, 5 receive, 6 issue, 7 transfer,
// 8 invoice, 9 inventory info, 10 bill of materials, 11 purchase order,
// 12 delivery order, 13 cash order, 14 quotation, 15 sales order, 16 credit
// note, 17 debit note, 18 address, 19 adjustment, 20 price schedule,
// 21 opening balance, 22 information, 23 write-off, 24 backup, 25 report
// designer, 26 global cost/price change, 27 COM port, 28 restore,
// 29 lookup database.
inline constexpr int SidebarImageCount = 30;
QIcon SidebarSmallImage(int Index);

// imglToolbar: the side bar's pictures at the same indices, then the
// shell's commands, and 56 / 57 the scanner port active / inactive.
namespace toolbar_image {
inline constexpr int NewCompany = 30, OpenCompany = 31, PrintPreview = 32, QuickReport = 33,
                     UserManagement = 34, About = 35, Contents = 36, Exit = 37, Refresh = 38,
                     Preferences = 39, CompanyInfo = 40, Customize = 41, Features = 42,
                     RestoreDefaults = 43, Analysis = 44, CrossTab = 45, Catalog = 46, Barcode = 47,
                     Label = 48, PivotTable = 49, Report = 50, Export = 51, Grid = 52,
                     ScannerActive = 56, ScannerInactive = 57;
}
inline constexpr int ToolbarImageCount = 58;
QIcon ToolbarImage(int Index);

// 0 company file, 1 backup file, 2 template.
QIcon FileTypeImage(int Index);

QIcon ApplicationIcon();
// The product picture of the splash window.
QPixmap SplashPicture();
// The header strip's background.
QImage HeaderBackground();
