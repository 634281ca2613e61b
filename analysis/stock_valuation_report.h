#pragma once

#include "analysis/engine/valuation.h"
#include "reports/report_view_form.h"

#include <vector>

class TModuleSwitcher;
namespace report {
class PrintContext;
class ValuesPipeline;
}  // namespace report

// Module 80: values the items chosen on module 51 by its method, stores
// their twelve valuation columns, and prints this run's values (report
// rptStockValuation). What another workstation stores later does not
// change the pages shown.
class TfrmReportStockValuation : public TfrmReportView {
    Q_OBJECT
  public:
    explicit TfrmReportStockValuation(TModuleSwitcher& switcher);

    void ActivateModule() override;
    void DeactivateModule() override;

    // The three drivers: value, store, print.
    void ValuateFIFO();
    void ValuateLIFO();
    void ValuateWeightedAverage();

    // The run the report prints.
    const std::vector<costing::TItemValuation>& Run() const { return run_; }

  private:
    void Valuate(costing::TCostMethod Method);
    void rptStockValuationBeforePrint(report::PrintContext& ctx);

    TModuleSwitcher& switcher_;
    std::shared_ptr<report::ValuesPipeline> items_;
    std::vector<costing::TItemValuation> run_;
    QString heading_;
    QString caption_;
};
