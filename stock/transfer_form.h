#pragma once

// Module 8, "Transfer": stock moved from one location to another, every
// line taken from a lot of the from-location picked on the offset page.
// The lines' total is the form's GrossTotal (it shows no footer); it
// becomes the header's NetTotal.

#include "data/footer.h"
#include "stock/stock_document_form.h"

#include <memory>

class QDateEdit;
class QGridLayout;
class QLineEdit;
namespace widgets {
class LookupCombo;
}

class TfrmTransfer : public TfrmStockDocument, public IGrossNetFooter {
    Q_OBJECT
  public:
    explicit TfrmTransfer(TModuleSwitcher& switcher);
    ~TfrmTransfer() override;

    // ----- IDocumentFooter: GrossTotal is gross and net alike.
    db::Currency grossTotal() const override { return GrossTotal; }
    void setGrossTotal(db::Currency value) override { GrossTotal = value; }
    db::Currency netTotal() const override { return GrossTotal; }
    void setNetTotal(db::Currency value) override { GrossTotal = value; }

    void rxdblkLocFromChange();

    // The from-location the offset page was last built for.
    QString OffsetLocation;
    db::Currency GrossTotal;

    QLabel* lblTranNo;
    QLineEdit* edTranNo;
    QLabel* lblDate;
    QDateEdit* dtpDate;
    QLabel* lblRefNo;
    QLineEdit* edRefNo;
    QLabel* lblLocFrom;
    widgets::LookupCombo* rxdblkLocFrom;
    QLabel* lblLocTo;
    widgets::LookupCombo* rxdblkLocTo;

  protected:
    db::DataSet& Header() const override;
    db::DataSet& Detail() override;
    void OpenTables() override;
    std::vector<grid::GridColumn> ListColumns() const override;
    void NewHeader() override;
    void ShowHeader() override;
    bool CheckHeader() override;
    std::vector<QWidget*> HeaderInputs() const override;
    void CollectHeader(stock::StockDocumentHeader& header) const override;
    QWidget* FieldControl(stock::StockField field) const override;
    db::DataSet* ReportHeaderQuery() const override;
    void ClearTotals() override;
    void FocusAfterSave() override;
    bool OffsetQuery(QString& sql, QVariantMap& parameters) override;
    void ShowLinesTotal(db::Currency total) override;
    std::vector<TListColumn> OffsetLineColumns() const override;

  private:
    QString locationOf(const widgets::LookupCombo* box) const;
    std::unique_ptr<db::DataSetModel> fromModel_;
    std::unique_ptr<db::DataSetModel> toModel_;
};
