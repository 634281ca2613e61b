#pragma once

#include "app/zqv_form.h"

#include <memory>

class QAction;
class QToolBar;
class TModuleSwitcher;
namespace grid {
class DataGrid;
}
class TPriceScheduleModel;

// Module 27: every price-schedule row in groups of location, item and
// contact type, opened as the user opens them, in a grid the main window's
// grid commands act on (field chooser, export, print preview, layout kept
// under "Maintenance\Price Schedule"). Only the money columns are edited;
// Save writes the edits in one transaction; leaving the module with edits
// not saved asks whether to save them. New dense rows added meanwhile (a
// quick customer) are shown again with the edits kept.
class TfrmPriceSchedule : public TzqvForm {
    Q_OBJECT
  public:
    explicit TfrmPriceSchedule(TModuleSwitcher& switcher);
    ~TfrmPriceSchedule() override;

    void ActivateModule() override;
    void DeactivateModule() override;
    bool CanLeaveModule() override;

    void tbSaveClick();
    void tbExpandAllClick();
    void tbCollapseAllClick();

    TPriceScheduleModel* Model() const { return model_.get(); }

    static const QString LayoutKey;  // "Maintenance\Price Schedule"

    QWidget* pnlPriceSchedule;
    QToolBar* tbPriceSchedule;
    QAction* tbSave;
    QAction* tbExpandAll;
    QAction* tbCollapseAll;
    grid::DataGrid* dxdbgPriceSchedule;

  private:
    // Writes the edits; false when the save was refused (the user was told).
    bool saveEdits();

    TModuleSwitcher& switcher_;
    std::unique_ptr<TPriceScheduleModel> model_;
    QMetaObject::Connection notice_;
    QMetaObject::Connection posted_;
};
