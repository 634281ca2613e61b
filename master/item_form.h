#pragma once

#include "master/maintenance_form.h"
#include "master/rules/item_rules.h"

#include <QByteArray>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class TPictureBox;
namespace widgets {
class MoneyEdit;
}

// Module 1, "Inventory File": the items of the company on the maintenance
// frame, with a search by category, class, group and ID, the price rules
// between cost, margin and price, and the item's picture.
class TfrmItemMtn : public TMaintenanceForm {
    Q_OBJECT
  public:
    explicit TfrmItemMtn(TModuleSwitcher& switcher);

    void RefreshBackground() override;

    // The price rules: a cost or margin typed gives the price, a price
    // typed gives the margin; neither runs the other.
    void ceProfitMarginChange();
    void ceUPriceChange();
    // The picture: a bitmap chosen in the open dialog, or none.
    void imgPhotoDblClick();
    void ClearPhoto1Click();

    // The picture file the open dialog gives; tests replace it.
    std::function<QString()> ChoosePictureFile;

    // ----- the card's header
    QLabel* lblItemID;
    QLineEdit* edItemID;
    QLabel* lblItemDesc;
    QLineEdit* edItemDesc;
    QCheckBox* chkBOMContainer;
    // ----- tabs
    QTabWidget* pcDetails;
    QWidget* tsGeneral;
    QWidget* tsProduct;
    QWidget* tsOthers;
    widgets::FillPanel* pnlGeneral;
    widgets::FillPanel* pnlProduct;
    widgets::FillPanel* pnlOthers;
    // "General"
    widgets::MoneyEdit* ceUCost;
    widgets::MoneyEdit* ceUPrice;
    widgets::MoneyEdit* ceProfitMargin;
    QLineEdit* edPriceAlias;
    QComboBox* cbUOM;
    widgets::MoneyEdit* ceKitCost;  // hidden
    widgets::MoneyEdit* cePurTax;
    widgets::MoneyEdit* cePurDiscount;
    widgets::MoneyEdit* ceSlsTax;
    widgets::MoneyEdit* ceSlsDiscount;
    TPictureBox* imgPhoto;
    QMenu* pmenuPhoto;
    QAction* miAddPhoto;
    QAction* ClearPhoto1;
    // "Product"
    QComboBox* cbStkType;
    QLabel* lblCategory;
    QComboBox* cbCategory;
    QLabel* lblClass;
    QComboBox* cbClass;
    QLabel* lblGroup;
    QComboBox* cbGroup;
    QLineEdit* edBarcodeNo;
    QComboBox* cbBarcodeType;
    QCheckBox* chkReadable;
    QCheckBox* chkSerialized;  // hidden
    QCheckBox* chkDiscontinue;
    QCheckBox* chkPerishable;
    // "Others"
    QPlainTextEdit* memNotes;
    QLineEdit* edWeight;
    QLineEdit* edHeight;
    QLineEdit* edWidth;
    QLineEdit* edLength;
    // ----- the search criteria
    QLineEdit* edSearchItemID;
    QLabel* lblSearchCategory;
    QComboBox* cbSearchCategory;
    QLabel* lblSearchClass;
    QComboBox* cbSearchClass;
    QLabel* lblSearchGroup;
    QComboBox* cbSearchGroup;

    // The card as it stands.
    TItemCard Card() const;

  protected:
    db::DataSet& Table() override;
    std::vector<grid::GridColumn> ListColumns() const override;
    void ClearCard() override;
    void LoadCard() override;
    bool CheckCard() override;
    void WriteCard(const TMaintenanceWork& work, bool New) override;
    void DeleteRow(const TMaintenanceWork& work) override;
    void AfterDelete() override;
    void OnActivate() override;
    QLineEdit* IdEdit() const override { return edItemID; }
    // A picture added or cleared is a change too.
    bool CardChanged() const override;
    std::pair<QString, QVariantList> SearchStatement() const override;
    QStringList SearchMoneyFields() const override;

  private:
    void buildHeader();
    void buildGeneral();
    void buildProduct();
    void buildOthers();
    void buildSearch();

    QByteArray picture_;
    bool pictureChanged_ = false;
};
