#pragma once

// Module 15, "Adjustment": quantities taken out of lots picked on the
// offset page without issuing them to anybody. Numbered by the database;
// no party on the header, only a date, a status and remarks.

#include "stock/offset_page.h"
#include "stock/stock_document_form.h"

class QDateEdit;
class QPlainTextEdit;

class TfrmAdjustment : public TfrmStockDocument {
    Q_OBJECT
  public:
    explicit TfrmAdjustment(TModuleSwitcher& switcher);

    QLabel* lblDate;
    QDateEdit* dtpDate;
    QLabel* lblRemarks;
    QPlainTextEdit* mmRemarks;
    QLabel* lblID;

  protected:
    // The offset page of a kind laid out as an adjustment: the dm query it
    // is over and its grid (read when the company is open).
    struct TOffsetSource {
        db::DataSet& (*page)();
        TOffsetPageSpec (*spec)();
    };
    // The layout of an adjustment for a twin kind (the write-off).
    TfrmAdjustment(TModuleSwitcher& switcher, TStockDocumentFormSpec spec, TOffsetSource source);

    db::DataSet& Header() const override;
    db::DataSet& Detail() override;
    void OpenTables() override;
    std::vector<grid::GridColumn> ListColumns() const override;
    void NewHeader() override;
    void ShowHeader() override;
    std::vector<QWidget*> HeaderInputs() const override;
    void CollectHeader(stock::StockDocumentHeader& header) const override;
    QWidget* FieldControl(stock::StockField field) const override;
    db::DataSet* ReportHeaderQuery() const override;
    void ClearTotals() override;
    void FocusAfterSave() override;
    std::vector<TListColumn> OffsetLineColumns() const override;
};
