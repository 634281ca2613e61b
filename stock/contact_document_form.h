#pragma once

// The stock documents whose header names a vendor or a customer (receipt,
// opening balance): the contact type box, the contact look-up over the
// contact table filtered to that type, the contact's name, the date and
// the reference, with the line engine's price level following the contact.

#include "stock/stock_document_form.h"

#include <memory>

class QDateEdit;
class QGridLayout;
class QLineEdit;
namespace widgets {
class LookupCombo;
}

class TfrmContactDocument : public TfrmStockDocument {
    Q_OBJECT
  public:
    TfrmContactDocument(TModuleSwitcher& switcher, TStockDocumentFormSpec spec);
    ~TfrmContactDocument() override;

    void cbTypeChange();
    void rxdblkContactChange();

    QLabel* lblType;
    QComboBox* cbType;
    QLabel* lblContact;
    widgets::LookupCombo* rxdblkContact;
    QLabel* lblTargetName;
    QLabel* lblDate;
    QDateEdit* dtpDate;
    QLabel* lblRefNo;
    QLineEdit* edRefNo;

  protected:
    // "V", "C" or "I" for the type box's text.
    QString ContactType() const;
    // Refills the type box: "Vendor" and "Customer", and "Internal" for a
    // saved document that may show an assembly's receipt.
    void FillTypes(bool withInternal);
    // The contact chosen: the kind's own reaction (receive takes over the
    // contact's discount).
    virtual void ContactChosen() {}
    // The type and the contact are chosen; otherwise says which is missing,
    // focuses it and returns false.
    bool CheckContact();

    // "Customer" before "Vendor" in the type box (the order).
    bool CustomerFirst = false;
    // What the name label says of the internal party of an assembly.
    QString InternalTargetName = QStringLiteral("Bill Of Materials Receipt");

    void NewHeader() override;
    void ShowHeader() override;
    std::vector<QWidget*> HeaderInputs() const override;
    void CollectHeader(stock::StockDocumentHeader& header) const override;
    QWidget* FieldControl(stock::StockField field) const override;
    void FocusAfterSave() override;

    // The header's grid: row 0 type, contact and name; row 1 date,
    // reference and status. Kinds add their own controls at column 6.
    QGridLayout* HeaderGrid;

  private:
    std::unique_ptr<db::DataSetModel> contactModel_;
};
