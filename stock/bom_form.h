#pragma once

// Module 112, "Bill Of Materials": material picked from lots on the offset
// page becomes one unit of an item marked as a BOM container. The header
// lies on the "Main" tab (the BOM ID the user types, the item, its unit,
// where it goes, the costs), the materials on "Details". Saving writes the
// internal issue of the materials, the internal receipt of the assembled
// unit and the BOM row at once (stock/engine/assembly.h); a BOM is found
// by its typed ID, not by a number.

#include "stock/stock_document_form.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
namespace widgets {
class LookupCombo;
class MoneyEdit;
}  // namespace widgets

namespace stock {
struct AssemblyHeader;
}

class TfrmBOM : public TfrmStockDocument {
    Q_OBJECT
  public:
    explicit TfrmBOM(TModuleSwitcher& switcher);
    ~TfrmBOM() override;

    void RefreshBackground() override;
    void EnableLookupLabels(bool Enabled) override;

    // ----- handlers
    // The item chosen: its description, its units; the materials of a new
    // BOM picked for another item are dropped.
    void rxdblkItemChange();
    // Total cost := labour + other + material.
    void rxceLabourCostChange();

    // ----- tab "Main"
    QWidget* tsMain;
    widgets::FillPanel* pnlMain;
    QLabel* lblBOMID;
    QLineEdit* edBOMID;
    QLabel* lblItem;
    widgets::LookupCombo* rxdblkItem;
    QLabel* lblUOM;
    widgets::LookupCombo* rxdblkUOM;
    QLabel* lblLoc;
    widgets::LookupCombo* rxdblkLoc;
    QLabel* lblDate;
    QDateEdit* dtpDate;
    QLabel* rxlblBatch;
    QComboBox* cbBatch;
    QLabel* lblSerial;
    QLineEdit* edSerial;
    // The expiry date is kept only while its box is ticked.
    QCheckBox* chkExpDate;
    QDateEdit* dtpExpDate;
    QLabel* lblLabourCost;
    widgets::MoneyEdit* rxceLabourCost;
    QLabel* lblOtherCost;
    widgets::MoneyEdit* rxceOtherCost;
    QLabel* lblMaterialCost;
    widgets::MoneyEdit* ceMaterialCost;
    QLabel* lblTotalCost;
    widgets::MoneyEdit* ceTotalCost;
    QLabel* lblRemarks;
    QPlainTextEdit* mmRemarks;
    QLabel* lblID;
    // ----- tab "Details": the frame's lines grid.
    QWidget* tsDetails;

  protected:
    std::vector<QWidget*> DocumentPanels() const override {
        return {pnlHeader, pnlMain, pnlFooter};
    }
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
    void OnActivate() override;
    void OnDeactivate() override;
    bool OffsetQuery(QString& sql, QVariantMap& parameters) override;
    void ShowLinesTotal(db::Currency total) override;
    std::vector<TListColumn> OffsetLineColumns() const override;
    stock::StockDocumentResult SaveNewDocument(const std::vector<stock::StockDocumentLine>& lines,
                                               QVariant& key) override;
    stock::StockDocumentResult VoidCurrentDocument() override;
    stock::StockDocumentResult EraseCurrentDocument() override;
    stock::StockDocumentState CurrentDocumentState() override;

  private:
    // The header as the Main tab shows it.
    stock::AssemblyHeader assembly() const;
    void showItem();

    std::unique_ptr<db::DataSetModel> itemModel_;
    std::unique_ptr<db::DataSetModel> unitModel_;
    std::unique_ptr<db::DataSetModel> locationModel_;
    bool leaving_ = false;
};
