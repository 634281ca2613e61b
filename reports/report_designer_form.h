#pragma once

#include "app/zqv_form.h"

#include <vector>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class TModuleSwitcher;
namespace widgets {
class FillPanel;
}

// Module 107, the report designer module: the program's 41 reports in a
// list with check boxes; Design opens the designer on the one ticked,
// Restore puts the ticked ones back to the layouts of the template
// database.
class TfrmReportDesigner : public TzqvForm {
    Q_OBJECT
  public:
    explicit TfrmReportDesigner(TModuleSwitcher& switcher);
    ~TfrmReportDesigner() override;

    void ActivateModule() override;
    void DeactivateModule() override;
    void RefreshBackground() override;

    // The list indexes of the ticked reports, in list order.
    std::vector<int> TickedReports() const;

    void dxfcbtnDesignClick();
    void dxfcbtnRestoreClick();

    QWidget* pnlReportDesigner;
    widgets::FillPanel* pnlHeader;
    QGroupBox* gbDescription;
    QLabel* lblDescription;
    QPushButton* fbReport;
    QPushButton* fbRestore;
    QListWidget* lvReports;

  private:
    void FormCreate();

    TModuleSwitcher& switcher_;
};
