#pragma once

#include "platform/report/report_layout.h"
#include "reports/engine/crosstab_members.h"
#include "reports/template_store.h"

// The cross-tab summaries' own layouts, built without a window (the build
// writes them into the template database as the factory layouts).
namespace crosstab_layout {

// Names of the components the report forms reach while the report prints.
inline constexpr const char* kTitle = "pplblInvTitle";
inline constexpr const char* kMascot = "ppimgMascot";
inline constexpr const char* kHeading = "pplblHeading";
inline constexpr const char* kCrossTab = "ppCrossTab1";
// The pipelines the layouts read.
inline constexpr const char* kXTab = "XTab";
inline constexpr const char* kCompany = "Company";
// Sums print as money in the currency the screens show; counts plain.
inline constexpr const char* kMoneyFormat = kCrossTabMoneyFormat;

// The report's name as its before-print hook knows it: "rptXTQuo".
QString ReportName(const TCrossTabMember& member);

// A4 landscape: the title with the mascot, the heading centred below, and
// the member's cross-tab over "XTab" alone in the detail band.
report::Layout Layout(const TCrossTabMember& member);

// The builder of member `index` (0 to 14) for the template store.
TLayoutBuilder Builder(int index);

}  // namespace crosstab_layout
