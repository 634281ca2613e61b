#pragma once

#include "app/zqv_form.h"
#include "master/rules/person_name.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Name": a person's name composed from title, first, middle and last name
// and suffix, for the contact person of the customer, vendor and location
// cards. Made on first use and kept for the run (NameDialog).
class TfrmName : public TzqvForm {
    Q_OBJECT
  public:
    explicit TfrmName(QWidget* parent = nullptr);

    void RefreshBackground() override;

    // All five fields emptied, before each use.
    void ClearFields();
    // The name the fields compose (the OK button's result).
    QString ComposedName() const;
    void btnOKClick();

    widgets::FillPanel* pnlName;
    QLabel* lblTitle;
    QComboBox* cbTitle;
    QLineEdit* edFirst;
    QLineEdit* edMiddle;
    QLineEdit* edLast;
    QLabel* lblSuffix;
    QComboBox* cbSuffix;
    QPushButton* btnOK;
    QPushButton* btnCancel;

  protected:
    void showEvent(QShowEvent* event) override;
};

// The one name dialog of the run, made with `parent`'s window as its
// parent the first time it is asked for.
TfrmName& NameDialog(QWidget* parent);
