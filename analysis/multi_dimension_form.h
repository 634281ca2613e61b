#pragma once

#include "analysis/engine/multi_dimension_query.h"
#include "app/zqv_form.h"
#include "reports/report_view_form.h"

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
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
class LookupCombo;
class FillPanel;
}  // namespace widgets

// Module 49: the document lines of the ticked kinds, narrowed by ranges
// of party, people, items, dates, batch, serial number, expiry and status,
// in one grid grouped by kind (dm.queDoc). Report prints it (module 74).
class TfrmInterfaceMultiDimension : public TzqvForm {
  public:
    explicit TfrmInterfaceMultiDimension(TModuleSwitcher& switcher);
    ~TfrmInterfaceMultiDimension() override;

    void ActivateModule() override;
    void DeactivateModule() override;
    void RefreshBackground() override;

    // The criteria as the controls hold them.
    analysis::TMultiDimensionCriteria Criteria() const;

    // ---- handlers
    void dxfcbtnDocClick();
    void tbReportClick();
    // The one rule of the range boxes: a value control is enabled, white
    // and (when its box was just ticked) focused exactly when its box is
    // enabled and ticked.
    void RangeBoxClick(QCheckBox* Box);
    void rbItemSelectionEnter();
    void PageShown(int Index);

    QWidget* pnlInterfaceMultiDimension;
    QTabWidget* pcAnalysis;
    QWidget* tsDocument;
    QWidget* tsTarget;
    QWidget* tsTransaction;
    QWidget* tsPerformance;
    QWidget* tsResult;
    widgets::FillPanel* pnlHeader;
    widgets::FillPanel* pnlTarget;
    widgets::FillPanel* pnlTransaction;
    widgets::FillPanel* pnlPerformance;
    QToolBar* tbarQuery;
    QToolButton* tbQuery;
    QToolButton* tbReport;
    QPushButton* dxfcbtnDoc;
    QPushButton* dxfcbtnTarget;
    QPushButton* dxfcbtnTransaction;
    QPushButton* dxfcbtnPerformance;
    QListWidget* lvDoc;

    QCheckBox* chkCustomerFrom;
    QCheckBox* chkCustomerTo;
    widgets::LookupCombo* rxdblkCustomerFrom;
    widgets::LookupCombo* rxdblkCustomerTo;
    QCheckBox* chkVendorFrom;
    QCheckBox* chkVendorTo;
    widgets::LookupCombo* rxdblkVendorFrom;
    widgets::LookupCombo* rxdblkVendorTo;
    QRadioButton* rbItemSelection;
    QRadioButton* rbItemClassification;
    QCheckBox* chkItemFrom;
    QCheckBox* chkItemTo;
    widgets::LookupCombo* rxdblkItemFrom;
    widgets::LookupCombo* rxdblkItemTo;
    QCheckBox* chkClass;
    QCheckBox* chkGroup;
    QCheckBox* chkCategory;
    QComboBox* cbClass;
    QComboBox* cbGroup;
    QComboBox* cbCategory;

    QCheckBox* chkFrom;
    QCheckBox* chkTo;
    QDateEdit* dtpFrom;
    QDateEdit* dtpTo;
    QCheckBox* chkBatchFrom;
    QCheckBox* chkBatchTo;
    QComboBox* cbBatchFrom;
    QComboBox* cbBatchTo;
    QCheckBox* chkSerialFrom;
    QCheckBox* chkSerialTo;
    QLineEdit* edSerialFrom;
    QLineEdit* edSerialTo;
    QCheckBox* chkExpDateFrom;
    QCheckBox* chkExpDateTo;
    QDateEdit* dtpExpDateFrom;
    QDateEdit* dtpExpDateTo;
    QCheckBox* chkStatus;
    QComboBox* cbStatus;

    QCheckBox* chkSlsFrom;
    QCheckBox* chkSlsTo;
    QComboBox* cbSlsFrom;
    QComboBox* cbSlsTo;
    QCheckBox* chkAttnFrom;
    QCheckBox* chkAttnTo;
    QComboBox* cbAttnFrom;
    QComboBox* cbAttnTo;

    grid::DataGrid* dxdbgAnalysis;

  private:
    struct TRangeBox {
        QCheckBox* Box;
        QWidget* Value;
    };
    void FormCreate();
    void ApplyPanelBackground();
    // The pick-list boxes with their groups.
    std::vector<std::pair<QComboBox*, int>> PickLists() const;
    void FillComboBoxes();
    void SetColumns();
    QWidget* BuildDocumentPage();
    QWidget* BuildTargetPage();
    QWidget* BuildTransactionPage();
    QWidget* BuildPerformancePage();
    QPushButton* QueryButton(QWidget* parent, const char* name);
    QCheckBox* RangeBox(QWidget* parent, const char* name, const QString& caption, QWidget* value);

    TModuleSwitcher& switcher_;
    std::vector<TRangeBox> ranges_;
    std::unique_ptr<db::DataSetModel> model_;
    std::unique_ptr<db::DataSetModel> customers_;
    std::unique_ptr<db::DataSetModel> vendors_;
    std::unique_ptr<db::DataSetModel> items_;
};

// Module 74: prints the result of module 49 (rptMultiD), one group per
// document kind with its count and totals.
class TfrmReportMultiDimension : public TfrmReportView {
  public:
    explicit TfrmReportMultiDimension(TModuleSwitcher& switcher);

    void ActivateModule() override;
    void DeactivateModule() override;

  private:
    void rptMultiDBeforePrint(report::PrintContext& ctx);

    // The unit of the quantities totalled: lines of several units (BOX and
    // PC) make no quantity total, as in the grid; lines of 0 count for no
    // unit.
    struct TUnitTally {
        bool Any = false;
        bool Mixed = false;
        QString Unit;
        void Add(double qty, const QString& unit);
        // The total as printed: followed by its unit, or none.
        void Label(QString& text) const;
    };
    TUnitTally groupUnits_;
    TUnitTally reportUnits_;

    TModuleSwitcher& switcher_;
};
