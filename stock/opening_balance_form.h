#pragma once

// Module 29, "Opening Balance": the stock a company holds when it starts
// to use the program, typed line by line and saved as opening lots. The
// contact is optional; the footer is the net total alone, which the line
// engine keeps equal to the lines' sum.

#include "data/footer.h"
#include "stock/contact_document_form.h"

namespace widgets {
class MoneyEdit;
}

class TfrmOpeningBalance : public TfrmContactDocument, public IGrossNetFooter {
    Q_OBJECT
  public:
    explicit TfrmOpeningBalance(TModuleSwitcher& switcher);

    // ----- IDocumentFooter: only the net total is kept here.
    db::Currency grossTotal() const override;
    void setGrossTotal(db::Currency value) override;
    db::Currency netTotal() const override;
    void setNetTotal(db::Currency value) override;

    QLabel* lblNetTotal;
    widgets::MoneyEdit* ceNetTotal;

  protected:
    db::DataSet& Header() const override;
    db::DataSet& Detail() override;
    void OpenTables() override;
    std::vector<grid::GridColumn> ListColumns() const override;
    void NewHeader() override;
    void ShowHeader() override;
    std::vector<QWidget*> HeaderInputs() const override;
    db::DataSet* ReportHeaderQuery() const override;
    void ClearTotals() override;
    void OnDeactivate() override;
    void AfterReferenceAdd() override;
};
