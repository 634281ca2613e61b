#pragma once

// Module 6, "Receive Goods": goods that come into stock from a vendor, or
// back from a customer, each line a new cost lot. Its footer carries a
// document discount, two named taxes and a shipping charge, kept by the
// same rule as the trade documents' footers; the line engine writes its
// totals through IDocumentFooter.

#include "data/footer.h"
#include "stock/contact_document_form.h"
#include "stock/document_frame_parts.h"

class QCheckBox;
namespace widgets {
class MoneyEdit;
}

class TfrmReceive : public TfrmContactDocument, public IDocumentFooter {
    Q_OBJECT
  public:
    explicit TfrmReceive(TModuleSwitcher& switcher);

    // ----- IDocumentFooter
    db::Currency grossTotal() const override;
    void setGrossTotal(db::Currency value) override;
    db::Currency discount() const override;
    db::Currency tax1() const override;
    db::Currency tax2() const override;
    db::Currency shippingCost() const override;
    db::Currency netTotal() const override;
    void setNetTotal(db::Currency value) override;
    db::Currency discountPercent() const override;
    void ceDiscChange() override;

    // ----- handlers
    void ceDiscountChange();
    void ceTax1Change();
    void chkTax1Click(QCheckBox* box);

    QLabel* lblRecNo;
    QLineEdit* edRecNo;
    QLabel* lblGrossTotal;
    widgets::MoneyEdit* ceGrossTotal;
    QLabel* lblDisc;
    widgets::MoneyEdit* ceDisc;
    QLabel* lblDiscount;
    widgets::MoneyEdit* ceDiscount;
    QCheckBox* chkTax1;
    QLabel* lblTax1;
    widgets::MoneyEdit* ceTax1;
    QCheckBox* chkTax2;
    QLabel* lblTax2;
    widgets::MoneyEdit* ceTax2;
    QLabel* lblShpCost;
    widgets::MoneyEdit* ceShpCost;
    QLabel* lblNetTotal;
    widgets::MoneyEdit* ceNetTotal;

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
    void ContactChosen() override;
    void AfterSearchAdd() override;
    void AfterReferenceAdd() override;

  private:
    TDocumentFooterEdits Totals;
    void showNet();
    void showTaxNames();
};
