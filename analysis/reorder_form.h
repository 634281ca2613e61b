#pragma once

#include "analysis/engine/stock_watch.h"
#include "app/zqv_form.h"
#include "reports/printout_forms.h"

#include <memory>

class QGroupBox;
class QRadioButton;
class QToolBar;
class QToolButton;
class TModuleSwitcher;
namespace db {
class DataSetModel;
}
namespace grid {
class DataGrid;
}
namespace widgets {
class FillPanel;
}

// Module 55: every Inventory row by location, read-only, the on-hand
// quantity coloured against the row's limits, and the choice of the rows
// the reorder schedule prints (module 76). The choice does not filter the
// grid.
class TfrmInterfaceReorder : public TzqvForm {
  public:
    explicit TfrmInterfaceReorder(TModuleSwitcher& switcher);
    ~TfrmInterfaceReorder() override;

    void ActivateModule() override;
    void DeactivateModule() override;
    void RefreshBackground() override;

    // The rows the radio buttons choose.
    stockwatch::TReorderChoice Choice() const;

    void tbReportClick();

    static const QString LayoutKey;  // "Interface\Reorder"

    QWidget* pnlInterfaceReorder;
    widgets::FillPanel* pnlHeader;
    QGroupBox* gbReorder;
    QRadioButton* rbAll;
    QRadioButton* rbReorder;
    QRadioButton* rbMinimum;
    QToolBar* tbarReorder;
    QToolButton* tbReport;
    grid::DataGrid* dxdbgReorderSchedule;

  private:
    void FormCreate();
    void ApplyPanelBackground();
    void SetColumns();

    TModuleSwitcher& switcher_;
    std::unique_ptr<db::DataSetModel> model_;
};

// Module 76: the reorder schedule (rptReorder) of the rows chosen in
// module 55, by location.
class TfrmReportReorder : public TPrintOutView {
  public:
    explicit TfrmReportReorder(TModuleSwitcher& switcher);

    void ActivateModule() override;
};
