#pragma once

#include "app/zqv_form.h"
#include "master/rules/address_book.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Address": one address typed, opened by the address book's
// "&Address..." button. Made on first use and kept for the run
// (AddressDialog). OK hands the fields to Save, and closes when it stored
// them; a failure keeps the dialog open with what was typed.
class TfrmAddress : public TzqvForm {
    Q_OBJECT
  public:
    explicit TfrmAddress(QWidget* parent = nullptr);

    void RefreshBackground() override;

    // The fields from `address`, or all empty.
    void LoadFields(const std::optional<TAddress>& address);
    // The fields as typed (AddType and the marks are the address book's).
    TAddress Fields() const;
    void btnOKClick();

    // Stores the fields; true when they were stored.
    std::function<bool(const TAddress&)> Save;

    widgets::FillPanel* pnlAddress;
    QLineEdit* edStreet;
    QLineEdit* edStreet2;
    QLabel* lblCity;
    QComboBox* cbCity;
    QLabel* lblState;
    QComboBox* cbState;
    QLineEdit* edZip;
    QLabel* lblCountry;
    QComboBox* cbCountry;
    QPushButton* btnOK;
    QPushButton* btnCancel;

  protected:
    void showEvent(QShowEvent* event) override;
};

// The one address dialog of the run, made with `parent`'s window as its
// parent the first time it is asked for.
TfrmAddress& AddressDialog(QWidget* parent);
