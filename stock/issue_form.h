#pragma once

// Module 7, "Issue Goods": stock that leaves to a customer or a vendor,
// every line taken from a lot picked on the offset page and priced at the
// lot's current cost. The footer is never shown: it keeps the lines' total
// for the line engine's footer protocol.

#include "data/footer.h"
#include "stock/contact_document_form.h"

namespace widgets {
class MoneyEdit;
}

class TfrmIssue : public TfrmContactDocument, public IGrossNetFooter {
    Q_OBJECT
  public:
    explicit TfrmIssue(TModuleSwitcher& switcher);

    // ----- IDocumentFooter: gross and net, the rest always 0.
    db::Currency grossTotal() const override;
    void setGrossTotal(db::Currency value) override;
    db::Currency netTotal() const override;
    void setNetTotal(db::Currency value) override;

    QLabel* lblIssNo;
    QLineEdit* edIssNo;
    widgets::MoneyEdit* ceGrossTotal;
    widgets::MoneyEdit* ceNetTotal;

  protected:
    db::DataSet& Header() const override;
    db::DataSet& Detail() override;
    void OpenTables() override;
    std::vector<grid::GridColumn> ListColumns() const override;
    void NewHeader() override;
    void ShowHeader() override;
    bool CheckHeader() override;
    void CollectHeader(stock::StockDocumentHeader& header) const override;
    db::DataSet* ReportHeaderQuery() const override;
    void ClearTotals() override;
    void ShowLinesTotal(db::Currency total) override;
};
