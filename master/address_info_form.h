#pragma once

#include "app/zqv_form.h"
#include "master/rules/address_book.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TModuleSwitcher;
namespace db {
class DataSetModel;
}
namespace widgets {
class LookupCombo;
}

// Module 18, the address book: the named addresses of one customer,
// vendor or location, the one shown in the memo, its mailing and shipping
// marks written at once, "&Address..." to type it and "De&lete" to remove
// it.
class TfrmAddressInfo : public TzqvForm {
    Q_OBJECT
  public:
    explicit TfrmAddressInfo(TModuleSwitcher& switcher);
    ~TfrmAddressInfo() override;

    void ActivateModule() override;
    void DeactivateModule() override;
    void RefreshBackground() override;

    void cbTypeChange();
    void rxdblkIDChange();
    void cbAddrTypeChange();
    void chkMailingClick();
    void chkShippingClick();
    void btnAddressClick();
    void btnDeleteClick();

    // The owner chosen (Type empty while none is).
    TAddressOwner Owner() const;
    // Whether the owner has an address of the type shown.
    bool AddressExists() const { return addressExists_; }

    // Shows a modal dialog and returns its result; tests replace it.
    std::function<int(QDialog&)> RunDialog;

    QWidget* pnlAddressInfo;
    widgets::FillPanel* pnlBook;
    QGroupBox* gbDetails;
    QComboBox* cbType;
    widgets::LookupCombo* rxdblkID;
    QLabel* lblOwnerName;
    QGroupBox* gbAddress;
    QComboBox* cbAddrType;
    QPlainTextEdit* memAddress;
    QCheckBox* chkMailing;
    QCheckBox* chkShipping;
    QPushButton* btnAddress;
    QPushButton* btnDelete;

  private:
    // The address controls below the owner off, empty and unticked.
    void resetAddress(bool ownerKnown);
    // The shown type's address looked up and shown (cbAddrTypeChange's
    // steps after the button).
    void showAddress();
    void setChecks(bool mailing, bool shipping);
    void markClicked(QCheckBox* box, TAddressMark mark);
    bool ownerTaken();
    QString shownType() const;
    void rereadAddressTable();

    TModuleSwitcher& switcher_;
    std::unique_ptr<db::DataSetModel> ownersModel_;
    bool addressExists_ = false;
    bool settingChecks_ = false;
};
