#pragma once

#include "master/maintenance_form.h"

class QCheckBox;
class QComboBox;
class QLabel;

// Module 5, "Unit of Measurement Maintenance": the units on the
// maintenance frame, and on the card the conversions of the unit chosen in
// the conversion box, added and deleted at once (not on Save).
class TfrmUomMtn : public TMaintenanceForm {
    Q_OBJECT
  public:
    explicit TfrmUomMtn(TModuleSwitcher& switcher);
    ~TfrmUomMtn() override;

    void RefreshBackground() override;

    void cbUOMChange();
    void btnAddClick();
    void btnDeleteClick();
    void edFactorExit();

    // The unit chosen in the conversion box; empty when none is.
    QString ChosenUnit() const;

    QLabel* lblUOMID;
    QLineEdit* edUOMID;
    QLabel* lblUOMDesc;
    QLineEdit* edUOMDesc;
    QTabWidget* pcDetails;
    QWidget* tsConversion;
    grid::DataGrid* dxdbgConversion;
    widgets::FillPanel* pnlConversion;
    QGroupBox* gbConversion;
    QComboBox* cbUOM;
    QLineEdit* edFactor;
    QComboBox* cbConvertedUOM;
    QCheckBox* chkAutoReverse;
    QPushButton* btnAdd;
    QPushButton* btnDelete;

  protected:
    db::DataSet& Table() override;
    std::vector<grid::GridColumn> ListColumns() const override;
    void ClearCard() override;
    void LoadCard() override;
    bool CheckCard() override;
    void WriteCard(const TMaintenanceWork& work, bool New) override;
    void DeleteRow(const TMaintenanceWork& work) override;
    void AfterSave(bool saved) override;
    void AfterDelete() override;
    void OnActivate() override;
    void OnDeactivate() override;
    QLineEdit* IdEdit() const override { return edUOMID; }
    // The conversion box adds and deletes at once, not on Save: only the
    // header is the card.
    std::vector<QWidget*> CardPanels() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Chooses `unit` in the conversion box (none when empty): the grid and
    // the converted units follow; the factor and the converted unit empty.
    void chooseUnit(const QString& unit);
    void filterConversions();
    void rereadConversions();

    std::unique_ptr<db::DataSetModel> conversionModel_;
};
