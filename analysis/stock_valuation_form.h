#pragma once

#include "analysis/engine/cost_reader.h"
#include "analysis/engine/costing.h"
#include "app/zqv_form.h"
#include "reports/item_criteria.h"

#include <QDate>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QToolBar;
class QToolButton;
class TModuleSwitcher;
namespace db {
class DataSetModel;
}
namespace grid {
class DataGrid;
}

// Module 51, the criteria of the stock valuation: the items by category,
// class and group, a location or all, the costing method and a cut date.
// Query lists the items' Inventory rows; Report values them (module 80),
// which reads the choices kept here.
class TfrmInterfaceStockValuation : public TzqvForm, public TItemCriteria {
    Q_OBJECT
  public:
    explicit TfrmInterfaceStockValuation(TModuleSwitcher& switcher);
    ~TfrmInterfaceStockValuation() override;

    void ActivateModule() override;
    void DeactivateModule() override;
    void RefreshBackground() override;

    // ---- what the valuation reads
    // The item condition kept by the last Query or Report.
    const costing::TItemFilter& ItemFilter() const { return filter_; }
    // "All" or the location chosen.
    QString LocationText() const;
    costing::TCostPlace Place() const;
    costing::TCostMethod Method() const;
    int MethodIndex() const;
    bool ByDate() const;
    QDate PickerDate() const;

    // ---- handlers
    void chkByDateClick();
    // Query and Report both: the grid's query, then for Report the valuation.
    void tbQueryClick(QObject* Sender);
    void dxdbgStockValuationEndColumnsCustomizing();

    QWidget* pnlInterfaceStockValuation;
    widgets::FillPanel* pnlHeader;
    QGroupBox* gbStockValuation;
    QLabel* lblPrompt;
    QGroupBox* gbOptions;
    QLabel* lblValuationMethod;
    QComboBox* cbValuationMethod;
    QCheckBox* chkByDate;
    QDateEdit* dtpByDate;
    QToolBar* tbarQuery;
    QToolButton* tbQuery;
    QToolButton* tbReport;
    grid::DataGrid* dxdbgStockValuation;

  private:
    void FormCreate();
    void ApplyPanelBackground();
    void SetColumns();

    TModuleSwitcher& switcher_;
    costing::TItemFilter filter_;
    std::unique_ptr<db::DataSetModel> model_;
};
