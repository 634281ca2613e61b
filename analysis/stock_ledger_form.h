#pragma once

#include "analysis/engine/cost_reader.h"
#include "analysis/engine/costing.h"
#include "app/zqv_form.h"

#include <QDate>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TModuleSwitcher;

// Module 30, the criteria of a stock ledger card: the item, a location
// (or all of them), the costing method and a cut date (or up to now).
// Report shows the card of the method chosen (52 FIFO, 53 LIFO, 54
// weighted average), which reads the choices kept here.
class TfrmInterfaceStockLedger : public TzqvForm {
    Q_OBJECT
  public:
    explicit TfrmInterfaceStockLedger(TModuleSwitcher& switcher);

    void ActivateModule() override;
    void DeactivateModule() override;
    void RefreshBackground() override;

    // ---- what the cards read
    // The item and location kept by the last Report.
    const QString& ItemID() const { return itemId_; }
    const QString& LocationID() const { return locId_; }
    // The kept location when the location box is ticked, and the picker's
    // date when the date box is: where and up to when the card costs.
    costing::TCostPlace Place() const;
    QDate PickerDate() const;
    bool ByDate() const;
    bool ByLocation() const;

    // ---- handlers
    void chkLocationIDClick();
    void chkByDateClick();
    void tbReportClick();

    QWidget* pnlInterfaceStockLedger;
    widgets::FillPanel* pnlDesc;
    QGroupBox* gbValuation;
    QLabel* lblPrompt;
    QLabel* lblValuationMethod;
    QComboBox* cbValuationMethod;
    QCheckBox* chkByDate;
    QDateEdit* dtpByDate;
    QLabel* lblItem;
    QTreeWidget* lvItem;
    QCheckBox* chkLocationID;
    QTreeWidget* lvLocation;
    QToolBar* tbarReport;
    QToolButton* tbReport;

  private:
    void FormCreate();
    void ApplyPanelBackground();

    TModuleSwitcher& switcher_;
    QString itemId_;
    QString locId_;
};

// The method a criteria form's combo presets: Company.StkMtd, FIFO for a
// value outside the list.
costing::TCostMethod CompanyCostMethod();
