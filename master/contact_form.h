#pragma once

#include "master/maintenance_form.h"
#include "master/master_widgets.h"
#include "master/rules/contact_rules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class TContactInfoBox;
class TLinkLabel;
namespace widgets {
class MoneyEdit;
}

// What the customer and the vendor modules differ in, beside the rules'
// TContactKind: the form's fixed parts, its captions and its list.
struct TContactFormKind {
    const TContactKind* Kind = nullptr;
    TMaintenanceFormSpec Spec;
    QString IdCaption;
    QString NameCaption;
    QString PriceScheduleCaption;
    std::vector<TListColumn> ListColumns;
    // After the name dialog: the contact person (customers) or the ID.
    bool FocusIdAfterName = false;
};
const TContactFormKind& CustomerFormKind();
const TContactFormKind& VendorFormKind();

// Modules 2 and 3: the customers or the vendors of table Contact on the
// maintenance frame, the table filtered to the kind while the module is
// shown, with a search by business type, region, terms, sales person, ID
// and price schedule.
class TfrmContactMtn : public TMaintenanceForm {
    Q_OBJECT
  public:
    TfrmContactMtn(TModuleSwitcher& switcher, const TContactFormKind& kind);

    void RefreshBackground() override;

    // The card as it stands.
    TContactCard Card() const;

    // ----- the card's header
    QLabel* lblID;
    QLineEdit* edID;
    QLabel* lblName;
    QLineEdit* edName;
    QCheckBox* chkHold;  // customers only; null for vendors
    // ----- tabs
    QTabWidget* pcDetails;
    QWidget* tsBillingInfo;
    QWidget* tsContactInfo;
    widgets::FillPanel* pnlBillingInfo;
    widgets::FillPanel* pnlContactInfo;
    // "Billing Info"
    widgets::MoneyEdit* ceCreditLimit;
    widgets::MoneyEdit* ceDiscount;
    QComboBox* cbPriceSchedule;
    QLineEdit* edBankID;  // vendors only; null for customers
    QLabel* lblTerms;
    QComboBox* cbTerms;
    QLabel* lblBussType;
    QComboBox* cbBussType;
    QLabel* lblSalesPerson;
    QComboBox* cbSalesPerson;
    QLabel* lblRegion;
    QComboBox* cbRegion;
    QLabel* lblShipment;
    QComboBox* cbShipment;
    // "Contact Info"
    TContactInfoBox* gbContactInfo;
    // ----- the search criteria
    QLabel* lblSearchBussType;
    QComboBox* cbSearchBussType;
    QLabel* lblSearchRegion;
    QComboBox* cbSearchRegion;
    QLabel* lblSearchTerms;
    QComboBox* cbSearchTerms;
    QLabel* lblSearchSalesPerson;
    QComboBox* cbSearchSalesPerson;
    QLineEdit* edSearchID;
    QComboBox* cbSearchPriceSchedule;

  protected:
    db::DataSet& Table() override;
    std::vector<grid::GridColumn> ListColumns() const override;
    std::vector<grid::GridColumn> SearchColumns() const override;
    void ClearCard() override;
    void LoadCard() override;
    bool CheckCard() override;
    void WriteCard(const TMaintenanceWork& work, bool New) override;
    void DeleteRow(const TMaintenanceWork& work) override;
    void OnActivate() override;
    void OnDeactivate() override;
    QLineEdit* IdEdit() const override { return edID; }
    std::pair<QString, QVariantList> SearchStatement() const override;
    QStringList SearchMoneyFields() const override;

  private:
    void buildHeader();
    void buildBilling();
    void buildSearch();

    const TContactFormKind& kind_;
};

// Module 2, the customers.
class TfrmCustMtn : public TfrmContactMtn {
    Q_OBJECT
  public:
    explicit TfrmCustMtn(TModuleSwitcher& switcher);
};

// Module 3, the vendors.
class TfrmVendMtn : public TfrmContactMtn {
    Q_OBJECT
  public:
    explicit TfrmVendMtn(TModuleSwitcher& switcher);
};
