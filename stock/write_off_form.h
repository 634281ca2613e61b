#pragma once

// Module 28, "Write-Off": the unit cost of lots picked on the offset page
// written down, their quantities untouched. The adjustment's twin: the
// same header (a date, a status and remarks; numbered by the database),
// with the write-off page of new costs in place of quantities.

#include "stock/adjustment_form.h"

class TfrmWriteOff : public TfrmAdjustment {
    Q_OBJECT
  public:
    explicit TfrmWriteOff(TModuleSwitcher& switcher);

  protected:
    db::DataSet& Header() const override;
    db::DataSet& Detail() override;
    void OpenTables() override;
    std::vector<grid::GridColumn> ListColumns() const override;
    void ShowHeader() override;
    db::DataSet* ReportHeaderQuery() const override;
    bool OffsetQuery(QString& sql, QVariantMap& parameters) override;
    std::vector<stock::StockDocumentLine> ConfirmLines() override;
    void ReapplyConfirmed(const std::vector<stock::StockDocumentLine>& lines) override;
    std::vector<TListColumn> OffsetLineColumns() const override;
};
