#pragma once

#include "reports/report_view_form.h"

class TModuleRegistry;
class TModuleSwitcher;
struct TCrossTabMember;
namespace db {
class DataSet;
}
namespace report {
class PrintContext;
}

// The report view of a cross-tab summary (TfrmReportXTQuo ... TfrmReportXTWO,
// modules 116 + 3i): the member's cross-tab over the data set its criteria
// module opened, printed into the report host. Leaving it closes that data
// set.
class TfrmReportXT : public TfrmReportView {
    Q_OBJECT
  public:
    TfrmReportXT(TModuleSwitcher& switcher, const TCrossTabMember& member);

    const TCrossTabMember& Member() const { return member_; }
    // dstXTQuo ... in dmReport1, the "XTab" pipeline's records.
    db::DataSet& DataSet() const;

    void ActivateModule() override;
    void DeactivateModule() override;

  private:
    void BeforePrint(report::PrintContext& ctx);

    TModuleSwitcher& switcher_;
    const TCrossTabMember& member_;
};

// Registers the fifteen members' criteria modules (115 + 3i) and report
// views (116 + 3i).
void RegisterCrossTabForms(TModuleRegistry& registry);
