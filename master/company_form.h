#pragma once

#include "app/zqv_form.h"
#include "master/rules/company_rules.h"
#include "platform/widgets/input_values.h"

#include <QByteArray>

#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QTabWidget;
class QToolBar;
class TLinkLabel;
class TModuleSwitcher;
class TPictureBox;
namespace widgets {
class FillPanel;
class MoneyEdit;
}  // namespace widgets

// Module 11: the company record. Every entry reads the row again, so the
// form starts from what is stored; Save writes what the user changed and
// keeps the form's values, also when the save is refused.
class TfrmCompanyInfo : public TzqvForm {
    Q_OBJECT
  public:
    explicit TfrmCompanyInfo(TModuleSwitcher& switcher);

    void ActivateModule() override;
    void DeactivateModule() override;
    void RefreshBackground() override;
    // Values changed and not saved are asked about before the module is
    // left: Yes saves (and stays when the save is refused), No shows the
    // stored record again, Cancel stays.
    bool CanLeaveModule() override;

    // The controls as a record, and the reverse.
    TCompanyRecord Record() const;
    void ShowRecord(const TCompanyRecord& record);

    void tbSaveClick();
    void imgPhotoDblClick();
    void ClearPhoto1Click();
    void rxlblWebClick();
    void rxlblEmailClick();

    // The picture file the user chooses; tests replace it.
    std::function<QString()> ChoosePictureFile;

    QWidget* pnlCompanyInfo;
    QToolBar* tbCompany;
    QAction* tbSave;
    QTabWidget* pcCompany;
    widgets::FillPanel* pnlGeneral;
    widgets::FillPanel* pnlDocumentNo;
    widgets::FillPanel* pnlAdvanced;
    widgets::FillPanel* pnlFileLocation;
    QLineEdit* edCompName;
    QLineEdit* edCompNo;
    QLineEdit* edPhone1;
    QLineEdit* edPhone2;
    QLineEdit* edFax;
    QLineEdit* edAdd1;
    QLineEdit* edAdd2;
    QComboBox* cbCity;
    QComboBox* cbState;
    QComboBox* cbCountry;
    QLineEdit* edZip;
    TPictureBox* imgPhoto;
    QMenu* pmenuPhoto;
    QAction* miAddPhoto;
    QAction* ClearPhoto1;
    TLinkLabel* rxlblWeb;
    QLineEdit* edWeb;
    TLinkLabel* rxlblEmail;
    QLineEdit* edEmail;
    // In the order of DocumentNumberKinds().
    std::vector<QLineEdit*> edPrefix;
    std::vector<QSpinBox*> seDocNo;
    QCheckBox* chkTax1;
    widgets::MoneyEdit* ceTax1;
    QLineEdit* edTax1;
    QCheckBox* chkTax2;
    widgets::MoneyEdit* ceTax2;
    QLineEdit* edTax2;
    QComboBox* cbStkMtd;
    QLineEdit* edPath;

  private:
    QWidget* buildGeneral(QWidget* page);
    QWidget* buildDocumentNo(QWidget* page);
    QWidget* buildAdvanced(QWidget* page);
    // Saves the record; false when refused (the user was told why).
    bool save();
    // The values shown now are the ones stored (changed()).
    void markStored();
    bool changed() const;

    TModuleSwitcher& switcher_;
    QByteArray logo_;
    widgets::InputTexts storedInputs_;
    QByteArray storedLogo_;
};
