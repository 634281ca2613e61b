#pragma once

#include "reports/criteria_form.h"
#include "reports/document_printouts.h"
#include "reports/item_criteria.h"
#include "reports/listing_printouts.h"
#include "reports/report_view_form.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QSpinBox;
class QToolBar;
class QToolButton;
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

// The preferences of this moment as the print-outs read them (ShowMascot,
// ReportHighLight, LetterHead, the program's mascot, the system's currency
// symbol).
printout::TPrintLook CurrentPrintLook();

// ---------------------------------------------------------------- criteria with options

// Labels (module 32): copies per address and the rounded box.
class TfrmInterfaceLabel : public TfrmInterface {
    Q_OBJECT
  public:
    explicit TfrmInterfaceLabel(TModuleSwitcher& switcher);
    listprint::TLabelOptions Options() const;

    QSpinBox* rxseTotal;
    QCheckBox* chkRounded;
};

// Catalogue (module 31): notes, barcode and its readable digits.
class TfrmInterfaceCatalog : public TfrmInterface {
    Q_OBJECT
  public:
    explicit TfrmInterfaceCatalog(TModuleSwitcher& switcher);
    listprint::TCatalogOptions Options() const;

    // Unticking Barcode unticks Readable Number; ticking Readable Number
    // ticks Barcode.
    void chkBarCodeChange();
    void chkHumanReadableChange();

    QCheckBox* chkNotes;
    QCheckBox* chkBarCode;
    QCheckBox* chkHumanReadable;
};

// Barcode sheets (module 48): copies per item, rounded, readable, border.
class TfrmInterfaceBarcode : public TfrmInterface {
    Q_OBJECT
  public:
    explicit TfrmInterfaceBarcode(TModuleSwitcher& switcher);
    listprint::TBarcodeOptions Options() const;

    // Unticking Border unticks Rounded; ticking Rounded ticks Border.
    void chkBorderChange();
    void chkRoundedChange();

    QSpinBox* rxseTotal;
    QCheckBox* chkRounded;
    QCheckBox* chkHumanReadable;
    QCheckBox* chkBorder;
};

// ---------------------------------------------------------------- report views

// A view of this file: the header caption on entry, the report printed
// into the host, the lent right ended on leaving.
class TPrintOutView : public TfrmReportView {
    Q_OBJECT
  public:
    TPrintOutView(TModuleSwitcher& switcher, const QString& templateName, TLayoutBuilder builtIn,
                  const QString& formName, const QString& caption, const QString& right);

    void ActivateModule() override;
    void DeactivateModule() override;

  protected:
    TModuleSwitcher& Switcher() const { return switcher_; }
    // Adds a pipeline over a data set of the open company (none without one).
    void AddDataSet(const char* pipeline, db::DataSet* (*find)());

  private:
    TModuleSwitcher& switcher_;
    QString caption_;
    QString right_;
};

class TfrmReportLabel : public TPrintOutView {
    Q_OBJECT
  public:
    explicit TfrmReportLabel(TModuleSwitcher& switcher);
};

class TfrmReportCatalog : public TPrintOutView {
    Q_OBJECT
  public:
    explicit TfrmReportCatalog(TModuleSwitcher& switcher);
};

class TfrmReportBarcode : public TPrintOutView {
    Q_OBJECT
  public:
    explicit TfrmReportBarcode(TModuleSwitcher& switcher);
};

// Module 78: every price history but the internal party's; no criteria.
class TfrmReportPriceSch : public TPrintOutView {
    Q_OBJECT
  public:
    explicit TfrmReportPriceSch(TModuleSwitcher& switcher);
    void ActivateModule() override;
    void DeactivateModule() override;
};

class TfrmReportStockTake : public TPrintOutView {
    Q_OBJECT
  public:
    explicit TfrmReportStockTake(TModuleSwitcher& switcher);
};

class TfrmReportInventoryInfo : public TPrintOutView {
    Q_OBJECT
  public:
    explicit TfrmReportInventoryInfo(TModuleSwitcher& switcher);
};

// The fifteen document print-outs (views 59 to 72 and 77), one class over
// the member table.
class TfrmReportDocument : public TfrmReportView {
    Q_OBJECT
  public:
    TfrmReportDocument(TModuleSwitcher& switcher, const docprint::TDocumentPrint& kind);

    const docprint::TDocumentPrint& Kind() const { return kind_; }
    void ActivateModule() override;
    void DeactivateModule() override;

  private:
    TModuleSwitcher& switcher_;
    const docprint::TDocumentPrint& kind_;
};

// ---------------------------------------------------------------- criteria of their own

// Module 56: the locations to count.
class TfrmInterfaceStockTake : public TzqvForm {
    Q_OBJECT
  public:
    explicit TfrmInterfaceStockTake(TModuleSwitcher& switcher);

    void ActivateModule() override;
    void DeactivateModule() override;
    void RefreshBackground() override;
    void tbReportClick();

    QWidget* pnlInterfaceStockTake;
    widgets::FillPanel* pnlHeader;
    QGroupBox* gbDescription;
    QLabel* lblLocation;
    QListWidget* lvLocation;
    QToolBar* tbarStockTake;
    QToolButton* tbReport;

  private:
    TModuleSwitcher& switcher_;
};

// Module 50: the inventory rows of chosen items and a location.
class TfrmInterfaceInventoryInfo : public TzqvForm, public TItemCriteria {
    Q_OBJECT
  public:
    explicit TfrmInterfaceInventoryInfo(TModuleSwitcher& switcher);
    ~TfrmInterfaceInventoryInfo() override;

    void ActivateModule() override;
    void DeactivateModule() override;
    void RefreshBackground() override;
    void tbQueryClick();
    void tbReportClick();
    void dxdbgInventoryInfoEndColumnsCustomizing();

    QWidget* pnlInterfaceInventoryInfo;
    widgets::FillPanel* pnlHeader;
    QGroupBox* gbInventoryInfo;
    QToolBar* tbarQuery;
    QToolButton* tbQuery;
    QToolButton* tbReport;
    grid::DataGrid* dxdbgInventoryInfo;

  private:
    TModuleSwitcher& switcher_;
    std::unique_ptr<db::DataSetModel> model_;
};

// Registers the criteria and views of the labels, catalogue, barcodes,
// price schedule, stock take, inventory information and the fifteen
// document print-outs.
void RegisterPrintOutForms(TModuleRegistry& registry);
