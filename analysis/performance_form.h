#pragma once

#include "analysis/engine/performance.h"
#include "app/zqv_form.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QSpinBox;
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
class FillPanel;
}

// The two ranking modules share everything but their subject: one kind of
// document ticked, the criteria rows, the ranking into dmReport.dstGeneral
// and its grid on the Result page, printed and exported through the main
// window's grid commands.
class TfrmInterfacePerformance : public TzqvForm {
  public:
    void ActivateModule() override;
    void DeactivateModule() override;
    void RefreshBackground() override;

    // The criteria as the controls hold them; Top as checked by the query
    // (the row's value unchecked here).
    ranking::TRankCriteria Criteria() const;

    // ---- handlers
    void dxispCriteriaByChange();
    void lvTranChange(QListWidgetItem* Item);
    void pcProdPerfChange(int Index);
    void tbQueryClick();

    QWidget* pnlInterface;  // pnlInterfaceProdPerf or pnlInterfaceBusiPerf
    QToolBar* tbarFind;
    QToolButton* tbQuery;
    QTabWidget* pcProdPerf;
    QWidget* tsByTransaction;
    QWidget* tsResult;
    widgets::FillPanel* pnlByTransaction;
    QListWidget* lvTran;
    QGroupBox* dxispCriteria;
    QComboBox* cbBy;
    QSpinBox* seTop;
    QComboBox* cbType;
    QCheckBox* chkFrom;
    QDateEdit* dtpFrom;
    QCheckBox* chkTo;
    QDateEdit* dtpTo;
    QComboBox* cbTarget = nullptr;  // the business module's only
    QWidget* pnlHeading;
    QLabel* lblHeading;
    grid::DataGrid* dxdbgSample;

  protected:
    struct TModuleTexts {
        const char* Name;        // the form's object name
        const char* Panel;       // its panel's, as the module table names it
        const char* Header;      // the main window's header text
        const char* PrintTitle;  // the grid's print title
        const char* Right;
    };
    TfrmInterfacePerformance(TModuleSwitcher& switcher, ranking::TRankSubject Subject,
                             const TModuleTexts& Texts);
    ~TfrmInterfacePerformance() override;

    // Empty, "C" or "V"; the product module never sets it.
    QString ContactType;

  private:
    void FormCreate();
    QWidget* BuildCriteriaPage();
    QWidget* BuildResultPage();
    // The grid's columns for the measure: the result, then the keys.
    void SetColumns(ranking::TRankBy By);
    void FocusTop();

    TModuleSwitcher& switcher_;
    const ranking::TRankSubject subject_;
    const TModuleTexts texts_;
    std::unique_ptr<db::DataSetModel> model_;
};

// Module 113: the items ranked by their lines or by the amount on them.
class TfrmInterfaceProdPerf : public TfrmInterfacePerformance {
  public:
    explicit TfrmInterfaceProdPerf(TModuleSwitcher& switcher);
};

// Module 114: the customers and vendors ranked by their documents or by
// the documents' net totals, for both or one of the two.
class TfrmInterfaceBusiPerf : public TfrmInterfacePerformance {
  public:
    explicit TfrmInterfaceBusiPerf(TModuleSwitcher& switcher);

    void ActivateModule() override;
    void dxispCriteriaTargetChange();
};
