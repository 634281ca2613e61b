#pragma once

#include "app/zqv_form.h"

#include <memory>

class QToolBar;
class QToolButton;
class TModuleSwitcher;
namespace db {
class DataSetModel;
}
namespace grid {
class DataGrid;
}

// Module 14: every Inventory row with its item and location, the reorder
// and minimum quantities editable, the on-hand quantity coloured against
// them. Edits stay in the batch of dmMtn.queInventory until Save, which
// writes and checks only the edited limits; leaving drops what was not
// saved.
class TfrmInventoryInfo : public TzqvForm {
    Q_OBJECT
  public:
    explicit TfrmInventoryInfo(TModuleSwitcher& switcher);
    ~TfrmInventoryInfo() override;

    void ActivateModule() override;
    void DeactivateModule() override;

    void tbSaveClick();
    void tbExpandAllClick();
    void tbCollapseAllClick();

    static const QString LayoutKey;  // "Maintenance\Inventory Info\Grid"

    QWidget* pnlInventoryInfo;
    QToolBar* tbarModule;
    QToolButton* tbSave;
    QToolButton* tbExpandAll;
    QToolButton* tbCollapseAll;
    grid::DataGrid* dxdbgInventoryInfo;

  private:
    void FormCreate();
    void SetColumns();
    // Reads the rows again (new dense rows, totals a posting moved),
    // keeping the edits not saved.
    void ReadRowsAgain();

    TModuleSwitcher& switcher_;
    std::unique_ptr<db::DataSetModel> model_;
    QMetaObject::Connection notice_;
    QMetaObject::Connection posted_;
};
