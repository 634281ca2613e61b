#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

// The numbers of everything the main window can show, and what the
// switcher needs to know of each. Every number from 1 to 159 has a row;
// a number outside that range, 0 included, has kind None.

// A module number; 0 means that no module is shown.
using TModuleNo = std::uint8_t;

enum class TModuleKind : std::uint8_t {
    None,          // no row (0 and every number above 159)
    Reserved,      // 16 and 17: kept free, no module
    Workspace,     // 1 to 29 and 107 to 114: created on entry, freed on leaving (13, 108 kept)
    Criteria,      // report criteria: alive while one of their own views is shown
    ReportView,    // shown in the shared report host
    DesignerCode,  // 81 to 106 and 117 + 3i: no module, only OpenReportDesigner takes them
};

struct TModuleInfo {
    TModuleNo Number = 0;
    TModuleKind Kind = TModuleKind::None;
    // The form class (modules) or, for a designer code, nothing: its form
    // is the form of DesignedView.
    std::string_view Form = {};
    // The content panel moved into the display panel; empty for report
    // views, whose host's panel is moved instead.
    std::string_view Panel = {};
    // The panel is docked before the enter routine runs (else after it).
    bool PanelFirst = false;
    // The switcher never frees the form (13 and 108).
    bool KeepForm = false;
    // The switcher calls the leave routine (all but 13).
    bool LeaveRoutine = true;
    // Entering clears the main window's header picture (108).
    bool ClearsHeaderImage = false;
    // A child that gets the keyboard focus once the panel is docked.
    std::string_view Focus = {};
    // A page control shown on its first page before the panel is docked.
    std::string_view FirstPage = {};
    // Report views: the criteria module that Back returns to and that
    // stays alive while the view is shown (0 for 78, which has none).
    TModuleNo Criteria = 0;
    // Report views: member of the set inside which the host's panel stays
    // docked (52, 53, 54, 57 to 80; not the cross-tab views).
    bool InReportViewSet = false;
    // Report views: the host's Back button is hidden while shown (78).
    bool HidesBack = false;
    // Document modules: the print view of Quick Report and the right it
    // asks for.
    TModuleNo QuickReportView = 0;
    std::string_view ReportRight = {};
    // Designer codes: the report view whose report is designed.
    TModuleNo DesignedView = 0;

    bool IsModule() const {
        return Kind == TModuleKind::Workspace || Kind == TModuleKind::Criteria ||
               Kind == TModuleKind::ReportView;
    }
    QString FormName() const { return QString::fromLatin1(Form.data(), Form.size()); }
    QString PanelName() const { return QString::fromLatin1(Panel.data(), Panel.size()); }
};

inline constexpr int LastModuleTableNumber = 159;

// The row of a number; kind None for 0, negative numbers and numbers above
// 159.
const TModuleInfo& ModuleInfo(int number);

// The form that a module or a designer code works with (a designer code's
// view form; 52 and 53 share one); empty for anything else.
QString ModuleFormName(int number);

// True for report views (any view, cross-tab views included).
bool IsReportView(int number);

// True when `view` is one of the report views of criteria module
// `criteria` (for 30: 52, 53 and 54).
bool IsOwnReportView(int criteria, int view);

// Where Back returns a report view when no document module is remembered:
// its criteria module, 0 for 78 and for anything that is not a view.
TModuleNo ReportBackTarget(int view);

// The designer code of a report view, 0 when it is not a view.
TModuleNo DesignerCodeOf(int view);
