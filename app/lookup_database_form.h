#pragma once

#include "app/zqv_form.h"

#include <memory>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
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

// Module 10, the pick-list maintenance: the user picks one of the
// one-line lists of table Lookup, sees its entries, adds new ones and
// deletes old ones. Each add or delete is written at once. Entering always
// starts with no list chosen and an empty grid; leaving takes the filter
// off the shared table so that every other user of it sees all lists.
class TfrmLookupDatabase : public TzqvForm {
    Q_OBJECT
  public:
    explicit TfrmLookupDatabase(TModuleSwitcher& switcher);
    ~TfrmLookupDatabase() override;

    void ActivateModule() override;
    void DeactivateModule() override;
    void RefreshBackground() override;

    // The group of the chosen list, -1 when none is chosen.
    int SelectedGroup() const;

    void cbGroupChange();
    void btnAddClick();
    void btnDeleteClick();

    QWidget* pnlLookupDatabase;
    widgets::FillPanel* pnlHeader;
    QGroupBox* gbDetails;
    QLabel* lblGroup;
    QComboBox* cbGroup;
    QLabel* lblDesc;
    QLineEdit* edDesc;
    QPushButton* btnAdd;
    QPushButton* btnDelete;
    grid::DataGrid* dxdbgLookup;

  private:
    void bindTable();

    TModuleSwitcher& switcher_;
    std::unique_ptr<db::DataSetModel> model_;
    // The group of each entry of cbGroup, in its order.
    std::vector<int> groups_;
};
