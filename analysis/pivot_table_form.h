#pragma once

#include "analysis/pivot/pivot_export.h"
#include "app/zqv_form.h"

#include <QString>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolBar;
class QToolButton;
class TModuleSwitcher;
namespace widgets {
class FillPanel;
}

// Module 111: one kind of document, optionally between two dates, exported
// as a workbook whose first sheet is a pivot table over its cross-tab
// records, opened in the desktop's spreadsheet program.
class TfrmIntf_PT : public TzqvForm {
    Q_OBJECT
  public:
    explicit TfrmIntf_PT(TModuleSwitcher& switcher);

    void ActivateModule() override;
    void DeactivateModule() override;
    void RefreshBackground() override;

    // The cross-tab text of kind `index`; empty outside 0 to 14.
    static QString PivotSourceSQL(int index);
    // The page, row, column and data fields of kind `index`.
    static std::optional<pivot::TPivotArrangement> ArrangePivotFields(int index);

    // The ticked kind, or -1.
    int TickedKind() const;
    // The chosen dates.
    pivot::TPivotRange Range() const;

    // ---- handlers
    void chkFromChange();
    void chkToChange();
    void lvTranChange(QListWidgetItem* item);
    void tbQueryClick();

    // Where the workbooks go and how they are handed over; tests replace them.
    QString Folder;
    pivot::TPivotDesktop Desktop;

    QWidget* pnlIntf_PT;
    widgets::FillPanel* pnlHeader;
    QGroupBox* gbHeader;
    QLabel* lblHeader;
    QListWidget* lvTran;
    QCheckBox* chkFrom;
    QDateEdit* dtpFrom;
    QCheckBox* chkTo;
    QDateEdit* dtpTo;
    QToolBar* tbarQuery;
    QToolButton* tbQuery;

  private:
    void FormCreate();
    void ApplyPanelBackground();
    void AttachList();
    void DetachList();

    TModuleSwitcher& switcher_;
};
