/*
 * Finds the icon for a command, module number, side bar picture, form button or file type from one
 * static table, and loads the program's own pictures from its resources. On first use the table's
 * rows are indexed by each kind of key; a lookup takes the row from that index and hands it to
 * rowIcon, which tries the row's theme names before the widget style's picture. InstallIconTheme
 * runs ahead of those theme queries and sets Qt's process-wide search paths and theme name once.
 * Table and index stay unchanged after they are built, so the row pointers in the index stay good.
 * IconTableProblems holds the table against the command and module tables and the installed theme.
 */
#include "app/icon_table.h"

#include "app/main_commands.h"
#include "app/module_table.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPalette>
#include <QStandardPaths>
#include <QStyle>

#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace {

using SP = QStyle::StandardPixmap;

// One row per thing the user sees an icon for; every key that shows it
// points at its row, so related commands and modules share one picture
// (the Receive entry, its report, its cross-tab and its designer code).
struct TIconRow {
    // Theme names, tried in order; empty: shown without an icon.
    std::string_view Theme;
    // The widget style's picture when the theme has none of the names.
    SP Fallback = SP::SP_FileIcon;
    // The side bar's picture index the modules pass to SetHeaderImage.
    int Picture = -1;
    // Main-window commands, space-separated.
    std::string_view Commands = {};
    // Module numbers (0 ends the list).
    std::array<int, 8> Modules = {};
    // Optional rather than a plain value with a marker, because form icons are numbered from 0 and
    // 0 is therefore a real key. A row carries at most one form icon, so two form icons that share
    // a theme name take two rows, as "view-list-text" does for F::DataMemo and F::List.
    std::optional<TFormIcon> Form = {};
    // Empty for rows that stand for no file type. As with Form, the numbering starts at 0, so
    // "none" needs a state of its own.
    std::optional<TFileTypeIcon> FileType = {};
};

using F = TFormIcon;

// A key (command, module, picture, form icon, file type) may stand in one row only, while a theme
// name may appear in many: "edit-delete" serves both the write-off modules and F::Delete. The
// initializers name their fields, which C++ requires in the order the struct declares them; a
// field left out takes its default there, so a row without .Picture has -1 and stays out of the
// picture index.
const std::vector<TIconRow>& table() {
    // Static and const because the index keeps the addresses of these elements: a vector that was
    // rebuilt or grew would leave those pointers dangling. It is filled on the first call, not at
    // program start.
    static const std::vector<TIconRow> rows = {
        // ---- master data
        {.Theme = "package package-x-generic",
         .Fallback = SP::SP_FileIcon,
         .Picture = picture::Item,
         .Commands = "miItem miQuickItem",
         .Modules = {1}},
        {.Theme = "im-user user-identity",
         .Fallback = SP::SP_DirHomeIcon,
         .Picture = picture::Customer,
         .Commands = "miCustomer miQuickCustomer",
         .Modules = {2}},
        {.Theme = "view-bank view-institution",
         .Fallback = SP::SP_ComputerIcon,
         .Picture = picture::Vendor,
         .Commands = "miVendor miQuickVendor",
         .Modules = {3}},
        {.Theme = "mark-location go-home",
         .Fallback = SP::SP_DriveHDIcon,
         .Picture = picture::Location,
         .Commands = "miLocation miQuickLocation",
         .Modules = {4}},
        {.Theme = "measure",
         .Fallback = SP::SP_FileDialogListView,
         .Picture = picture::UnitOfMeasurement,
         .Commands = "miUOM",
         .Modules = {5}},
        {.Theme = "view-currency-list",
         .Fallback = SP::SP_FileDialogDetailedView,
         .Picture = picture::PriceSchedule,
         .Commands = "miPriceSchedule miRptPriceSchedule",
         .Modules = {27, 78, 101}},
        {.Theme = "view-list-details",
         .Fallback = SP::SP_FileDialogDetailedView,
         .Picture = picture::InventoryInfo,
         .Commands = "miInventoryInfo miRptInventoryInfo",
         .Modules = {14, 50, 79, 102}},
        {.Theme = "view-pim-contacts x-office-address-book",
         .Fallback = SP::SP_FileDialogInfoView,
         .Picture = picture::Address,
         .Commands = "miAddress",
         .Modules = {18}},
        {.Theme = "wallet-open",
         .Fallback = SP::SP_BrowserReload,
         .Picture = picture::GlobalCostChange,
         .Commands = "miGlobalCostChange",
         .Modules = {109}},

        // ---- stock documents: entry, report, cross-tab (criteria, view,
        // designer code) and the report's designer code
        {.Theme = "document-import",
         .Fallback = SP::SP_ArrowDown,
         .Picture = picture::Receive,
         .Commands = "miReceive miRptReceive miXTReceive",
         .Modules = {6, 42, 68, 81, 139, 140, 141}},
        {.Theme = "document-export",
         .Fallback = SP::SP_ArrowUp,
         .Picture = picture::Issue,
         .Commands = "miIssue miRptIssue miXTIssue",
         .Modules = {7, 41, 67, 82, 142, 143, 144}},
        {.Theme = "document-swap exchange-positions",
         .Fallback = SP::SP_ArrowRight,
         .Picture = picture::Transfer,
         .Commands = "miTransfer miRptTransfer miXTTransfer",
         .Modules = {8, 43, 77, 83, 145, 146, 147}},
        {.Theme = "code-class view-process-all-tree",
         .Fallback = SP::SP_FileDialogContentsView,
         .Picture = picture::BillOfMaterials,
         .Commands = "miBOM miRptBOM miXTBOM",
         .Modules = {112, 44, 69, 84, 148, 149, 150}},
        {.Theme = "view-time-schedule",
         .Fallback = SP::SP_FileDialogStart,
         .Picture = picture::OpeningBalance,
         .Commands = "miOpeningBalance miRptOpeningBalance miXTOpeningBalance",
         .Modules = {29, 47, 72, 87, 151, 152, 153}},
        {.Theme = "document-edit",
         .Fallback = SP::SP_FileDialogDetailedView,
         .Picture = picture::Adjustment,
         .Commands = "miAdjustment miRptAdjustment miXTAdjustment",
         .Modules = {15, 45, 70, 85, 154, 155, 156}},
        {.Theme = "edit-delete",
         .Fallback = SP::SP_TrashIcon,
         .Picture = picture::WriteOff,
         .Commands = "miWriteOff miRptWriteOff miXTWriteOff",
         .Modules = {28, 46, 71, 86, 157, 158, 159}},

        // ---- trade documents
        {.Theme = "document-preview",
         .Fallback = SP::SP_FileDialogContentsView,
         .Picture = picture::Quotation,
         .Commands = "miQuotation miRptQuotation miXTQuotation",
         .Modules = {22, 35, 61, 91, 115, 116, 117}},
        {.Theme = "mail-mark-task",
         .Fallback = SP::SP_FileDialogListView,
         .Picture = picture::SalesOrder,
         .Commands = "miSalesOrder miRptSalesOrder miXTSalesOrder",
         .Modules = {19, 36, 62, 92, 118, 119, 120}},
        {.Theme = "document-send",
         .Fallback = SP::SP_ArrowForward,
         .Picture = picture::DeliveryOrder,
         .Commands = "miDeliveryOrder miRptDeliveryOrder miXTDeliveryOrder",
         .Modules = {21, 37, 63, 93, 121, 122, 123}},
        {.Theme = "view-financial-account-cash",
         .Fallback = SP::SP_DialogApplyButton,
         .Picture = picture::CashOrder,
         .Commands = "miCashOrder miRptCashOrder miXTCashOrder",
         .Modules = {23, 34, 60, 94, 124, 125, 126}},
        {.Theme = "view-financial-list",
         .Fallback = SP::SP_FileDialogDetailedView,
         .Picture = picture::Invoice,
         .Commands = "miInvoice miRptInvoice miXTInvoice",
         .Modules = {9, 33, 59, 95, 127, 128, 129}},
        {.Theme = "view-financial-account-add",
         .Fallback = SP::SP_FileDialogNewFolder,
         .Picture = picture::PurchaseOrder,
         .Commands = "miPurchaseOrder miRptPurchaseOrder miXTPurchaseOrder",
         .Modules = {20, 38, 64, 96, 130, 131, 132}},
        {.Theme = "view-financial-category-income",
         .Fallback = SP::SP_ArrowBack,
         .Picture = picture::CreditNote,
         .Commands = "miCreditNote miRptCreditNote miXTCreditNote",
         .Modules = {24, 39, 65, 97, 133, 134, 135}},
        {.Theme = "view-financial-category-expense",
         .Fallback = SP::SP_ArrowForward,
         .Picture = picture::DebitNote,
         .Commands = "miDebitNote miRptDebitNote miXTDebitNote",
         .Modules = {25, 40, 66, 98, 136, 137, 138}},

        // ---- reports and analyses
        {.Theme = "office-report",
         .Fallback = SP::SP_FileDialogContentsView,
         .Commands = "miQuickReport"},
        {.Theme = "view-pim-journal",
         .Fallback = SP::SP_FileDialogDetailedView,
         .Commands = "miStockLedgerCard",
         .Modules = {30, 52, 53, 54, 105, 106}},
        {.Theme = "view-catalog",
         .Fallback = SP::SP_FileDialogContentsView,
         .Commands = "miCatalog",
         .Modules = {31, 57, 89}},
        {.Theme = "label tag",
         .Fallback = SP::SP_FileIcon,
         .Commands = "miLabel",
         .Modules = {32, 58, 90}},
        {.Theme = "view-barcode",
         .Fallback = SP::SP_FileDialogListView,
         .Commands = "miBarcode",
         .Modules = {48, 73, 88}},
        {.Theme = "office-chart-bar-stacked office-chart-bar",
         .Fallback = SP::SP_FileDialogDetailedView,
         .Commands = "miMultiD",
         .Modules = {49, 74, 100}},
        {.Theme = "view-financial-account-savings",
         .Fallback = SP::SP_DriveFDIcon,
         .Commands = "miStockValuation",
         .Modules = {51, 80, 104}},
        {.Theme = "view-sort-descending",
         .Fallback = SP::SP_ArrowDown,
         .Commands = "miReorderSchedule",
         .Modules = {55, 76, 99}},
        {.Theme = "task-complete checkbox",
         .Fallback = SP::SP_DialogApplyButton,
         .Commands = "miStockTake",
         .Modules = {56, 75, 103}},
        {.Theme = "office-chart-line",
         .Fallback = SP::SP_FileDialogDetailedView,
         .Commands = "miProductPerformance",
         .Modules = {113}},
        {.Theme = "office-chart-area",
         .Fallback = SP::SP_FileDialogDetailedView,
         .Commands = "miBusinessPerformance",
         .Modules = {114}},
        {.Theme = "x-office-spreadsheet",
         .Fallback = SP::SP_FileDialogDetailedView,
         .Commands = "miPivotTable",
         .Modules = {111}},
        {.Theme = "story-editor document-edit",
         .Fallback = SP::SP_FileDialogDetailedView,
         .Picture = picture::ReportDesigner,
         .Commands = "miReportDesigner",
         .Modules = {107}},

        // ---- the shell
        {.Theme = "document-new",
         .Fallback = SP::SP_FileIcon,
         .Commands = "miNewCompany",
         .Form = F::New},
        {.Theme = "document-open",
         .Fallback = SP::SP_DialogOpenButton,
         .Commands = "miOpenCompany",
         .Form = F::Open},
        {.Theme = "view-refresh",
         .Fallback = SP::SP_BrowserReload,
         .Commands = "miRefreshDatabase",
         .Form = F::Refresh},
        {.Theme = "backup document-save-all",
         .Fallback = SP::SP_DialogSaveButton,
         .Picture = picture::Backup,
         .Commands = "miBackup",
         .Modules = {108}},
        {.Theme = "document-revert edit-undo",
         .Fallback = SP::SP_DialogResetButton,
         .Picture = picture::Restore,
         .Commands = "miRestore"},
        {.Theme = "application-exit", .Fallback = SP::SP_DialogCloseButton, .Commands = "miExit"},
        {.Theme = "database-index",
         .Fallback = SP::SP_FileDialogListView,
         .Commands = "miLookupDatabase",
         .Modules = {10}},
        {.Theme = "view-certificate",
         .Fallback = SP::SP_ComputerIcon,
         .Commands = "miCompanyInfo",
         .Modules = {11}},
        {.Theme = "view-process-users system-users",
         .Fallback = SP::SP_DirHomeIcon,
         .Picture = picture::UserManagement,
         .Commands = "miUserManagement",
         .Modules = {12}},
        // News, not the (i) of About beside it on the tool bar.
        {.Theme = "view-pim-news news-subscribe",
         .Fallback = SP::SP_MessageBoxInformation,
         .Picture = picture::Information,
         .Commands = "miInfomercial",
         .Modules = {13}},
        {.Theme = "configure preferences-other",
         .Fallback = SP::SP_FileDialogDetailedView,
         .Commands = "miPreferences",
         .Modules = {26}},
        {.Theme = "network-wired",
         .Fallback = SP::SP_DriveNetIcon,
         .Picture = picture::ComPort,
         .Commands = "miCOMPortSettings",
         .Modules = {110}},
        {.Theme = "network-disconnect",
         .Fallback = SP::SP_MediaStop,
         .Commands = "miActivateScanner"},
        {.Theme = "network-connect", .Fallback = SP::SP_MediaPlay, .Form = F::Connected},
        {.Theme = "format-indent-more", .Fallback = SP::SP_ArrowRight, .Form = F::Indent},
        {.Theme = "format-indent-less", .Fallback = SP::SP_ArrowLeft, .Form = F::Outdent},
        {.Theme = "bookmarks", .Fallback = SP::SP_DriveFDIcon, .Form = F::Memory},
        {.Theme = "edit-undo", .Fallback = SP::SP_ArrowBack, .Form = F::Undo},
        {.Theme = "edit-redo", .Fallback = SP::SP_ArrowForward, .Form = F::Redo},
        {.Theme = "edit-cut", .Fallback = SP::SP_DialogDiscardButton, .Form = F::Cut},
        {.Theme = "edit-paste", .Fallback = SP::SP_FileLinkIcon, .Form = F::Paste},
        {.Theme = "align-horizontal-left", .Fallback = SP::SP_ArrowLeft, .Form = F::AlignLeft},
        {.Theme = "align-horizontal-right", .Fallback = SP::SP_ArrowRight, .Form = F::AlignRight},
        {.Theme = "align-vertical-top", .Fallback = SP::SP_ArrowUp, .Form = F::AlignTop},
        {.Theme = "align-vertical-bottom", .Fallback = SP::SP_ArrowDown, .Form = F::AlignBottom},
        {.Theme = "distribute-horizontal",
         .Fallback = SP::SP_ToolBarHorizontalExtensionButton,
         .Form = F::SameWidth},
        {.Theme = "distribute-vertical",
         .Fallback = SP::SP_ToolBarVerticalExtensionButton,
         .Form = F::SameHeight},
        {.Theme = "object-order-front",
         .Fallback = SP::SP_TitleBarShadeButton,
         .Form = F::BringToFront},
        {.Theme = "object-order-back",
         .Fallback = SP::SP_TitleBarUnshadeButton,
         .Form = F::SendToBack},
        {.Theme = "view-grid", .Fallback = SP::SP_FileDialogListView, .Form = F::Grid},
        {.Theme = "edit-select", .Fallback = SP::SP_ArrowUp, .Form = F::Select},
        {.Theme = "draw-text", .Fallback = SP::SP_FileIcon, .Form = F::TextLabel},
        {.Theme = "text-field", .Fallback = SP::SP_FileIcon, .Form = F::DataText},
        {.Theme = "format-justify-left", .Fallback = SP::SP_FileIcon, .Form = F::TextMemo},
        {.Theme = "view-list-text", .Fallback = SP::SP_FileDialogListView, .Form = F::DataMemo},
        {.Theme = "view-calendar-day",
         .Fallback = SP::SP_FileDialogInfoView,
         .Form = F::SystemValue},
        {.Theme = "code-function",
         .Fallback = SP::SP_FileDialogDetailedView,
         .Form = F::Calculated},
        {.Theme = "code-variable", .Fallback = SP::SP_FileDialogDetailedView, .Form = F::Variable},
        {.Theme = "draw-rectangle", .Fallback = SP::SP_TitleBarNormalButton, .Form = F::Shape},
        {.Theme = "draw-line",
         .Fallback = SP::SP_ToolBarHorizontalExtensionButton,
         .Form = F::Line},
        {.Theme = "image-x-generic", .Fallback = SP::SP_FileIcon, .Form = F::DataPicture},
        {.Theme = "view-barcode", .Fallback = SP::SP_FileIcon, .Form = F::Barcode},
        {.Theme = "view-barcode-qr view-barcode",
         .Fallback = SP::SP_FileIcon,
         .Form = F::DataBarcode},
        {.Theme = "view-split-top-bottom",
         .Fallback = SP::SP_FileDialogListView,
         .Form = F::SubReport},
        {.Theme = "table insert-table",
         .Fallback = SP::SP_FileDialogDetailedView,
         .Form = F::CrossTab},
        {.Theme = "kt-restore-defaults edit-reset",
         .Fallback = SP::SP_DialogResetButton,
         .Commands = "miRestoreDefaults"},
        {.Theme = "configure-toolbars configure",
         .Fallback = SP::SP_FileDialogDetailedView,
         .Commands = "miCustomize"},
        {.Theme = "help-contents",
         .Fallback = SP::SP_DialogHelpButton,
         .Commands = "miContents",
         .Form = F::Help},
        {.Theme = "mail-message-new",
         .Fallback = SP::SP_FileDialogNewFolder,
         .Commands = "miFeatures"},
        {.Theme = "help-about", .Fallback = SP::SP_MessageBoxInformation, .Commands = "miAbout"},

        // ---- the grid commands; the check items go without an icon, so
        // their check mark shows
        {.Theme = "",
         .Commands = "miLoadAllRecords miAutoFilter miAutoWidth miGroupByBox miFieldChooser "
                     "miLookStandard miLookFlat miLookUltraFlat miShowBands miShowHeaders "
                     "miShowGrid miLaunchViewer"},
        {.Theme = "expand-all",
         .Fallback = SP::SP_ArrowDown,
         .Commands = "miExpandAll",
         .Form = F::ExpandAll},
        {.Theme = "collapse-all",
         .Fallback = SP::SP_ArrowUp,
         .Commands = "miCollapseAll",
         .Form = F::CollapseAll},
        {.Theme = "x-office-spreadsheet",
         .Fallback = SP::SP_FileIcon,
         .Commands = "miExportAllXls miExportSelectedXls"},
        {.Theme = "text-html",
         .Fallback = SP::SP_FileIcon,
         .Commands = "miExportAllHtml miExportSelectedHtml"},
        {.Theme = "text-xml",
         .Fallback = SP::SP_FileIcon,
         .Commands = "miExportAllXml miExportSelectedXml"},
        {.Theme = "text-plain",
         .Fallback = SP::SP_FileIcon,
         .Commands = "miExportAllText miExportSelectedText"},
        {.Theme = "document-print-preview",
         .Fallback = SP::SP_FileDialogContentsView,
         .Commands = "miPrintPreview",
         .Form = F::Preview},

        // ---- buttons of the forms
        {.Theme = "document-edit", .Fallback = SP::SP_FileDialogDetailedView, .Form = F::Edit},
        {.Theme = "document-save", .Fallback = SP::SP_DialogSaveButton, .Form = F::Save},
        {.Theme = "document-save-all", .Fallback = SP::SP_DialogSaveButton, .Form = F::SaveNew},
        {.Theme = "edit-delete", .Fallback = SP::SP_TrashIcon, .Form = F::Delete},
        {.Theme = "dialog-cancel", .Fallback = SP::SP_DialogCancelButton, .Form = F::Cancel},
        {.Theme = "dialog-ok", .Fallback = SP::SP_DialogOkButton, .Form = F::Ok},
        {.Theme = "window-close", .Fallback = SP::SP_DialogCloseButton, .Form = F::Close},
        {.Theme = "go-first", .Fallback = SP::SP_MediaSkipBackward, .Form = F::First},
        {.Theme = "go-previous", .Fallback = SP::SP_MediaSeekBackward, .Form = F::Prior},
        {.Theme = "go-next", .Fallback = SP::SP_MediaSeekForward, .Form = F::Next},
        {.Theme = "go-last", .Fallback = SP::SP_MediaSkipForward, .Form = F::Last},
        {.Theme = "document-print", .Fallback = SP::SP_FileIcon, .Form = F::Print},
        {.Theme = "edit-find", .Fallback = SP::SP_FileDialogContentsView, .Form = F::Find},
        {.Theme = "document-close", .Fallback = SP::SP_DialogDiscardButton, .Form = F::Void},
        {.Theme = "edit-delete-shred", .Fallback = SP::SP_TrashIcon, .Form = F::Erase},
        {.Theme = "edit-clear", .Fallback = SP::SP_LineEditClearButton, .Form = F::Clear},
        {.Theme = "list-add", .Fallback = SP::SP_FileDialogNewFolder, .Form = F::Add},
        {.Theme = "list-remove", .Fallback = SP::SP_DialogDiscardButton, .Form = F::Remove},
        {.Theme = "document-open-folder", .Fallback = SP::SP_DirOpenIcon, .Form = F::Browse},
        {.Theme = "mail-send", .Fallback = SP::SP_ArrowForward, .Form = F::Mail},
        {.Theme = "document-export", .Fallback = SP::SP_ArrowUp, .Form = F::Export},
        {.Theme = "document-import", .Fallback = SP::SP_ArrowDown, .Form = F::Import},
        {.Theme = "go-previous-view go-previous", .Fallback = SP::SP_ArrowBack, .Form = F::Back},
        {.Theme = "view-calendar", .Fallback = SP::SP_FileDialogDetailedView, .Form = F::Calendar},
        {.Theme = "accessories-calculator",
         .Fallback = SP::SP_FileDialogDetailedView,
         .Form = F::Calculator},
        {.Theme = "insert-image", .Fallback = SP::SP_FileIcon, .Form = F::Picture},
        {.Theme = "view-list-text", .Fallback = SP::SP_FileDialogListView, .Form = F::List},
        {.Theme = "office-report", .Fallback = SP::SP_FileDialogContentsView, .Form = F::Report},
        {.Theme = "edit-copy", .Fallback = SP::SP_FileLinkIcon, .Form = F::Copy},
        {.Theme = "go-up", .Fallback = SP::SP_ArrowUp, .Form = F::MoveUp},
        {.Theme = "go-down", .Fallback = SP::SP_ArrowDown, .Form = F::MoveDown},
        {.Theme = "view-list-details", .Fallback = SP::SP_FileDialogListView, .Form = F::Offset},
        {.Theme = "dialog-ok-apply", .Fallback = SP::SP_DialogApplyButton, .Form = F::Confirm},
        {.Theme = "view-preview", .Fallback = SP::SP_FileDialogInfoView, .Form = F::AutoPreview},
        {.Theme = "lock object-locked", .Fallback = SP::SP_DialogYesButton, .Form = F::Password},
        {.Theme = "user-identity im-user", .Fallback = SP::SP_DirHomeIcon, .Form = F::User},
        {.Theme = "dialog-warning", .Fallback = SP::SP_MessageBoxWarning, .Form = F::Warning},
        {.Theme = "dialog-information",
         .Fallback = SP::SP_MessageBoxInformation,
         .Form = F::Information},

        // ---- the program's file types
        {.Theme = "application-x-sqlite3",
         .Fallback = SP::SP_FileIcon,
         .FileType = TFileTypeIcon::CompanyFile},
        {.Theme = "application-zip application-x-archive",
         .Fallback = SP::SP_FileIcon,
         .FileType = TFileTypeIcon::BackupFile},
        {.Theme = "document-new-from-template",
         .Fallback = SP::SP_FileIcon,
         .FileType = TFileTypeIcon::TemplateFile},
    };
    return rows;
}

// Passes the length along because a string_view need not end in a zero byte. Latin-1 is enough for
// the plain ASCII names of the table; a name with other characters in UTF-8 would come out wrong.
QString text(std::string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// Splits a space-separated list of the table. Empty parts are skipped, so an empty string gives an
// empty list rather than one empty name, and a doubled or trailing space between joined literals
// does no harm. "miItem miQuickItem" gives two names.
QStringList words(std::string_view s) {
    return text(s).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The rows by each kind of key, built once.
struct TIndex {
    // Each key holds a list of rows instead of a single one, so that a key entered twice by
    // mistake is kept and can be counted by IconTableProblems; the lookups themselves take the
    // first row.
    std::map<QString, std::vector<const TIconRow*>> commands;
    // Separate maps, since the numbers overlap: module 1, picture 1 and form icon 1 are different
    // things. Form icons and file types are stored under the integer value of their enumerator,
    // and lookups have to convert the same way.
    std::map<int, std::vector<const TIconRow*>> modules, pictures, forms, fileTypes;
};

// Built from table() on the first call and then shared by the lookups and the check. One row can
// be reached under many keys: the receive row is entered under three commands, seven modules and
// one picture, all pointing at the same TIconRow.
const TIndex& index() {
    // The lambda is called on the spot, which lets the finished index be const. Since table() is
    // called while it runs, the table is complete before the index is, and so is destroyed after
    // it.
    static const TIndex built = [] {
        TIndex index;
        // The reference matters: the addresses taken below must be those of the table's own rows,
        // not of a copy that ends with the loop step. Rows are visited in table order, so for a
        // doubled key the earlier row comes first in its list.
        for (const TIconRow& row : table()) {
            for (const QString& name : words(row.Commands)) {
                index.commands[name].push_back(&row);
            }
            for (int module : row.Modules) {
                // The array has eight places and its unused ones are 0. The receive row fills
                // seven, and the eighth is skipped here. Module 0 therefore has no entry of its
                // own, and ModuleIcon(0) ends at the generic document.
                if (module != 0) {
                    index.modules[module].push_back(&row);
                }
            }
            // Picture 0 is a valid index, so the test is for the -1 default and not for zero.
            if (row.Picture >= 0) {
                index.pictures[row.Picture].push_back(&row);
            }
            if (row.Form) {
                index.forms[int(*row.Form)].push_back(&row);
            }
            if (row.FileType) {
                index.fileTypes[int(*row.FileType)].push_back(&row);
            }
        }
        return index;
    }();
    return built;
}

// Gives the first row in table order, or nullptr when the key is unknown. Key is deduced from both
// the map and the argument, and the two must agree exactly; this is why callers convert
// enumerators to int before they come here.
template <typename Key>
const TIconRow* find(const std::map<Key, std::vector<const TIconRow*>>& map, const Key& key) {
    const auto found = map.find(key);
    // The lookup goes through the map's find and not through operator[], which would need a map it
    // can change and would add an empty list for an unknown key.
    return found == map.end() || found->second.empty() ? nullptr : found->second.front();
}

// Turns a row into an icon and is the common end of the key lookups. The result is a null QIcon
// for a missing row as well as for a row with an empty Theme, so the caller can't tell the two
// apart. The Fallback plays no part in either case: the check items of the grid keep the default
// SP_FileIcon in their row, yet show no picture.
QIcon rowIcon(const TIconRow* row) {
    if (row == nullptr || row->Theme.empty()) {
        return {};
    }
    // Has to come before the first hasThemeIcon: without it the names would be looked up in
    // whatever theme and folders Qt had set up by itself. After the first call it costs next to
    // nothing.
    InstallIconTheme();
    for (const QString& name : words(row->Theme)) {
        // Asked first because fromTheme gives back a null icon for an unknown name, and returning
        // that would cut off the later names and the style's picture. For "package
        // package-x-generic" the second name counts only when the theme lacks the first.
        if (QIcon::hasThemeIcon(name)) {
            return QIcon::fromTheme(name);
        }
    }
    // Reached when none of the names is in the theme, for instance on a desktop without the
    // expected icon set. The picture comes from the current widget style, so its look changes with
    // the style.
    return QApplication::style()->standardIcon(row->Fallback);
}

// The row of the generic document, for numbers without a module.
const TIconRow& genericRow() {
    // Kept outside table() because it belongs to no key. The index does not hold it, and
    // IconTableProblems does not look at its theme names.
    static const TIconRow row{.Theme = "text-x-generic x-office-document",
                              .Fallback = SP::SP_FileIcon};
    return row;
}

// Our images live in the program's resources (resources/images).
QString imagePath(const char* name) {
    // The ":/" prefix makes Qt read from the resources compiled into the program instead of the
    // disk. `name` is a bare file name with its extension and must end in a zero byte, as its
    // length is not passed.
    return QStringLiteral(":/images/") + QLatin1String(name);
}

}  // namespace

// Extends Qt's theme folders, chooses the light or dark theme and names a fallback theme. It works
// on settings of the whole process, and only the first call has an effect: the palette found at
// that moment decides the variant, and a later switch between light and dark colours is not
// followed. The first call should therefore come after the application object exists and its
// palette is set.
void InstallIconTheme() {
    static bool installed = false;
    if (installed) {
        return;
    }
    // Set before the work, so the setup is tried once even when no suitable theme is found. The
    // flag is a plain bool without a lock, which fits calls from the GUI thread.
    installed = true;
    // Some platforms (the offscreen one among them) give Qt no folders to
    // look for themes in; the desktop's data folders hold them.
    QStringList paths = QIcon::themeSearchPaths();
    // Collects the "icons" folder of each generic data location that has one, not just the first,
    // since a user's own data folder and the system's may both hold themes.
    QStringList folders =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                  QStandardPaths::LocateDirectory);
    // Added even if locateAll has already found it, for environments whose data locations don't
    // include it. The check in the loop below drops the repetition.
    folders << QStringLiteral("/usr/share/icons");
    for (const QString& folder : folders) {
        // Brings the path to one spelling before it is compared, so "/usr/share/icons/" and
        // "/usr/share/icons" count as the same folder.
        const QString clean = QDir::cleanPath(folder);
        // New folders go behind the ones Qt already had, which keeps Qt's own order of search in
        // front. Paths that don't exist or are no folder are left out.
        if (!paths.contains(clean) && QFileInfo(clean).isDir()) {
            paths << clean;
        }
    }
    // Replaces the whole list, which is why the loop above started from the existing paths instead
    // of an empty list.
    QIcon::setThemeSearchPaths(paths);
    // Our own theme, in the variant that suits the colours of the window.
    const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    const QString theme = dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze");
    // The theme is set only if its index.theme is really there, for example
    // /usr/share/icons/breeze/index.theme. If no folder has it, the theme name Qt chose stays in
    // force, where a name without a theme behind it would lose those icons too. One hit is enough,
    // as the name is the same for all folders.
    for (const QString& folder : paths) {
        if (QFileInfo::exists(folder + u'/' + theme + QStringLiteral("/index.theme"))) {
            QIcon::setThemeName(theme);
            break;
        }
    }
    // Qt turns to this theme for names the current one lacks. "hicolor" is the common base theme
    // of the freedesktop icon standard, where programs install icons that belong to no particular
    // theme.
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

// Unlike the other lookups this one does not end with an empty icon for an unknown key: 0,
// reserved numbers without a row and numbers past the table get the generic document. Module 42 is
// listed in the receive row and so shows "document-import", the same as modules 6 and 68.
QIcon ModuleIcon(int module) {
    const TIconRow* row = find(index().modules, module);
    return rowIcon(row != nullptr ? row : &genericRow());
}

// `name` is the command's name exactly as the table writes it, with case respected. An unknown
// name gives a null icon, and so does a command entered on purpose without a picture, such as
// "miAutoFilter".
QIcon CommandIcon(const QString& name) {
    return rowIcon(find(index().commands, name));
}

// `Index` is the picture number of a row. Rows without a picture are not indexed under -1, so a
// negative or unknown number gives a null icon instead of some arbitrary row.
QIcon SidebarSmallImage(int Index) {
    return rowIcon(find(index().pictures, Index));
}

// The conversion to int has to match the one made when the index was built. An enumerator without
// a row gives a null icon; IconTableProblems reports such a gap.
QIcon FormIcon(TFormIcon which) {
    return rowIcon(find(index().forms, int(which)));
}

// Works like FormIcon, with the file types' own map, so equal numbers in the two enumerations
// don't meet.
QIcon FileTypeIcon(TFileTypeIcon type) {
    return rowIcon(find(index().fileTypes, int(type)));
}

// Builds a new icon at each call and doesn't depend on the theme, so InstallIconTheme is not
// needed for it.
QIcon ApplicationIcon() {
    QIcon icon;
    // One picture is entered under six sizes, from 16 to 128 pixels square, so that the places
    // which ask for an icon in one of these sizes (title bar, task bar, window switcher) find an
    // entry for it.
    for (int size : {16, 24, 32, 48, 64, 128}) {
        icon.addFile(imagePath("tallivex.png"), QSize(size, size));
    }
    return icon;
}

// Needs the application object, because a QPixmap lives in the window system's form. The result is
// null if the resource can't be loaded.
QPixmap SplashPicture() {
    return QPixmap(imagePath("splash.png"));
}

// A QImage and not a QPixmap: its pixels stay in ordinary memory, where they can be read and
// changed directly. It is read from the resources again at each call, so a caller that paints
// often does well to keep it.
QImage HeaderBackground() {
    return QImage(imagePath("header.png"));
}

// Returns one line of text per mismatch, and an empty list when table, commands, modules and theme
// agree. The key checks don't depend on the machine, but the last check does: its outcome follows
// from the icon theme installed where it runs.
QStringList IconTableProblems() {
    InstallIconTheme();
    QStringList problems;
    const TIndex& idx = index();
    // Reports a missing key as well as a doubled one. A command without a row gives "... has 0
    // rows", and one entered in two rows "... has 2 rows". It captures the list by reference and
    // adds to it directly.
    const auto once = [&problems](const QString& what, std::size_t rows) {
        if (rows != 1) {
            problems << QStringLiteral("%1 has %2 rows").arg(what).arg(rows);
        }
    };
    // Generic because the maps differ in their key type. An absent key counts as 0 rows; the
    // shared index is const and is not changed by asking.
    const auto rowsOf = [](const auto& map, const auto& key) -> std::size_t {
        const auto found = map.find(key);
        return found == map.end() ? 0 : found->second.size();
    };
    // First direction: each command of the main window must have its row. Commands meant to show
    // no picture need one too, which is why the table has a row with an empty Theme.
    for (const TMainCommand& command : MainCommands()) {
        once(command.name(), rowsOf(idx.commands, command.name()));
    }
    // Other direction: each name in the table must be a real command. A misspelt name shows up
    // twice, once here and once above as the command that has 0 rows.
    for (const auto& [name, rows] : idx.commands) {
        if (FindMainCommand(name) == nullptr) {
            problems << QStringLiteral("%1 is no command").arg(name);
        }
    }
    // Module numbers start at 1 and the last one is included. A reserved number must have no row,
    // any other exactly one. Numbers above LastModuleTableNumber are not visited, so a row that
    // lists one goes unreported.
    for (int n = 1; n <= LastModuleTableNumber; ++n) {
        const TModuleKind kind = ModuleInfo(n).Kind;
        const std::size_t rows = rowsOf(idx.modules, n);
        if (kind == TModuleKind::Reserved) {
            if (rows != 0) {
                problems << QStringLiteral("module %1 is reserved but has a row").arg(n);
            }
        } else {
            once(QStringLiteral("module %1").arg(n), rows);
        }
    }
    // Picture numbers run from 0 to SidebarImageCount - 1, and each needs one row.
    for (int n = 0; n < SidebarImageCount; ++n) {
        once(QStringLiteral("picture %1").arg(n), rowsOf(idx.pictures, n));
    }
    // Count serves as the end of the enumeration and is no icon itself, so the loop stops before
    // it. A new form icon placed ahead of Count is checked without a change here.
    for (int n = 0; n < int(TFormIcon::Count); ++n) {
        once(QStringLiteral("form icon %1").arg(n), rowsOf(idx.forms, n));
    }
    // This enumeration is walked up to and including TemplateFile. If a file type is added behind
    // it, the bound has to move along, or the new one goes unchecked.
    for (int n = 0; n <= int(TFileTypeIcon::TemplateFile); ++n) {
        once(QStringLiteral("file type %1").arg(n), rowsOf(idx.fileTypes, n));
    }
    // Only the first name of a row is tested, so a row is reported even when its second name or
    // the style's picture would still give an icon. Rows with an empty Theme are passed over.
    for (const TIconRow& row : table()) {
        const QStringList names = words(row.Theme);
        if (!names.isEmpty() && !QIcon::hasThemeIcon(names.front())) {
            // Both values go into a single arg call, so a "%" sequence inside the theme's name
            // could not be taken for the second placeholder.
            problems << QStringLiteral("the theme %1 has no icon %2")
                            .arg(QIcon::themeName(), names.front());
        }
    }
    return problems;
}
