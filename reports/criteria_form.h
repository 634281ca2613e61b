#pragma once

#include "app/zqv_form.h"
#include "reports/engine/criteria_kinds.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;
class QToolButton;
class TConditionBox;
class TModuleRegistry;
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

// The frame of every criteria module (TfrmInterfaceInvoice and its kin):
// the user states which records to print as conditions in the condition
// editor, or as SQL in the memo; List shows the matching records, Report
// fills the report data module's queries and shows the kind's report
// view. What differs between the kinds is a TCriteriaKind row.
//
// The memo is the condition: List and Report read it, never the editor.
// Every change in the editor, Refresh and Clear write the editor's text
// over it; what the user typed there lasts until then. A condition the
// database cannot run (a faulty one, or one that reads anything but the
// business tables) shows the Advanced page and a message, and nothing
// switches.
//
// A criteria form and its view are registered together, one line each:
//
//     RegisterCriteriaForm(frmMain.Registry(), *DocumentCriteriaKind(33));
//     frmMain.Registry().Register<TfrmReportInvoice>(59);
//
// and the view reads this form's controls through the switcher
// (switcher.FormAs<TfrmInterface>(33)).
class TfrmInterface : public TzqvForm {
    Q_OBJECT
  public:
    TfrmInterface(TModuleSwitcher& switcher, const TCriteriaKind& kind);
    ~TfrmInterface() override;

    const TCriteriaKind& Kind() const { return kind_; }

    void ActivateModule() override;
    void DeactivateModule() override;
    void RefreshBackground() override;

    // The memo's text as List and Report take it (blanks trimmed).
    QString Condition() const;
    void UpdateConditionText();

    // ---- handlers, as the buttons run them
    void fltboxConditionsChange();
    void tbClearClick();
    void tbRefreshClick();
    void tbListClick();
    void tbReportClick();
    void chkBatchClick();
    void chkSerialNoClick();

    // ---- the form's parts, under the names the program knows them by
    QWidget* pnlInterface;  // pnlInterfaceInvoice and so on
    widgets::FillPanel* pnlHeader;
    QGroupBox* gbHeader;  // gbIssue, gbBOM, ... in those forms
    QLabel* lblHeader;
    QCheckBox* chkBatch;
    QCheckBox* chkSerialNo;
    QToolBar* tbarFind;
    QToolButton* tbClear;
    QToolButton* tbRefresh;
    QToolButton* tbList;
    QToolButton* tbReport;
    QTabWidget* pcFind;
    QWidget* tsCondition;
    QWidget* tsAdvanced;
    QWidget* tsList;
    TConditionBox* fltboxConditions;
    QPlainTextEdit* mmAdv;
    grid::DataGrid* dxdbgSample;

  private:
    void FormCreate();
    void ApplyPanelBackground();
    template <class Work>
    bool RunGuarded(Work work);

    TModuleSwitcher& switcher_;
    TCriteriaKind kind_;
    std::unique_ptr<db::DataSetModel> sampleModel_;
};

// Registers the criteria form of `kind` for its module.
void RegisterCriteriaForm(TModuleRegistry& registry, const TCriteriaKind& kind);
