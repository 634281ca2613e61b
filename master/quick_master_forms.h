#pragma once

// The quick entry dialogs of customers, vendors and locations: a new
// record with only its key fields and the dense rows a full save gives
// it, one after the other until the user cancels. The main window opens
// them (after the add right) from Maintenance, Quick Entry.

#include "app/zqv_form.h"
#include "master/rules/card_checks.h"
#include "master/rules/maintenance_frame.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What one quick dialog asks for and how it stores it.
struct TQuickMasterSpec {
    QString FormName;  // "frmQCustomer"
    QString Caption;   // "Customer Quick Entry Form"
    QString IdCaption;
    QString NameCaption;
    bool PriceSchedule = false;  // the contacts' "&Price Schedule :" list
    bool HiddenHold = false;     // the customers' invisible "On Hold &?" box
    const TMaintenanceMember* Member = nullptr;
    std::function<TCardCheck(const QString& id, const QString& name)> Check;
    // Stores a new record from the ID, the name and the schedule index.
    std::function<void(const TMaintenanceWork& work, const QString& id, const QString& name,
                       int priceSchedule)>
        Add;
};

class TfrmQuickMaster : public TzqvForm {
    Q_OBJECT
  public:
    TfrmQuickMaster(const TQuickMasterSpec& spec, QWidget* parent);

    void RefreshBackground() override;

    // The fields emptied for the next record, the schedule "Default".
    void ClearFields();
    void btnAddClick();

    widgets::FillPanel* pnlQuick;
    QLabel* lblID;
    QLineEdit* edID;
    QLabel* lblName;
    QLineEdit* edName;
    QComboBox* cbPriceSchedule = nullptr;  // contacts only
    QCheckBox* chkHold = nullptr;          // customers only, never visible
    QPushButton* btnAdd;
    QPushButton* btnCancel;

  private:
    TQuickMasterSpec spec_;
};

// "Customer Quick Entry Form".
class TfrmQCustomer : public TfrmQuickMaster {
    Q_OBJECT
  public:
    explicit TfrmQCustomer(QWidget* parent = nullptr);
};

// "Vendor Quick Entry Form".
class TfrmQVendor : public TfrmQuickMaster {
    Q_OBJECT
  public:
    explicit TfrmQVendor(QWidget* parent = nullptr);
};

// "Location Quick Entry Form".
class TfrmQLoc : public TfrmQuickMaster {
    Q_OBJECT
  public:
    explicit TfrmQLoc(QWidget* parent = nullptr);
};
