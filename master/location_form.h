#pragma once

#include "master/maintenance_form.h"
#include "master/rules/location_rules.h"

class QLabel;
class TContactInfoBox;

// Module 4: the stock locations on the maintenance frame (no search). The
// default location, which new lines take, cannot be deleted.
class TfrmLocMtn : public TMaintenanceForm {
    Q_OBJECT
  public:
    explicit TfrmLocMtn(TModuleSwitcher& switcher);

    void RefreshBackground() override;

    TLocationCard Card() const;

    QLabel* lblLocID;
    QLineEdit* edLocID;
    QLabel* lblLocDesc;
    QLineEdit* edLocDesc;
    widgets::FillPanel* pnlContactInfo;
    TContactInfoBox* gbContactInfo;

  protected:
    db::DataSet& Table() override;
    std::vector<grid::GridColumn> ListColumns() const override;
    void ClearCard() override;
    void LoadCard() override;
    bool CheckCard() override;
    void WriteCard(const TMaintenanceWork& work, bool New) override;
    void DeleteRow(const TMaintenanceWork& work) override;
    bool BeforeDelete() override;
    QLineEdit* IdEdit() const override { return edLocID; }
};
