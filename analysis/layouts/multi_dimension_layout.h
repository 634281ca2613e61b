#pragma once

// The built-in layout of the multi-dimensional analysis print-out
// (rptMultiD), built without any window so that the build can store it as
// the factory layout. The names are those the report's hook reaches.

#include "platform/report/report_layout.h"

namespace multi_dimension_layout {

inline constexpr const char* kDocuments = "Documents";  // the result rows
inline constexpr const char* kGroup = "ppGroupDocType";
inline constexpr const char* kHeaderShape = "ppshpHeader";  // grey
inline constexpr const char* kGroupShape = "ppshpGroup";    // green
inline constexpr const char* kFooterShapes[] = {"ppshpRecords", "ppshpQty", "ppshpAmount"};
inline constexpr const char* kSummaryShapes[] = {"ppshpTotalRecords", "ppshpTotalQty",
                                                 "ppshpTotalAmount"};
// Texts printed white on the coloured shapes when reports are highlighted.
inline constexpr const char* kHighlightTexts[] = {
    "pplblDate",     "pplblDocNo",     "pplblType",       "pplblID",          "pplblRefNo",
    "pplblStatus",   "pplblItemID",    "pplblBatch",      "pplblSerialNo",    "pplblExpDate",
    "pplblLocation", "pplblQty",       "pplblUnit",       "pplblAmount",      "pplblDocument",
    "ppDBDocType",   "pplblRecords",   "ppCalcRecords",   "pplblGroupQty",    "ppCalcQty",
    "pplblGroupAmt", "ppCalcAmount",   "pplblTotRecords", "ppCalcTotRecords", "pplblTotQty",
    "ppCalcTotQty",  "pplblTotAmount", "ppCalcTotAmount"};
inline constexpr const char* kMoneyFormat = "#,0.00;(#,0.00)";

report::Layout MultiDimensionLayout();  // "Multi Dimensional Analysis"

}  // namespace multi_dimension_layout
