#pragma once

// The box "Contact Info" that the customer, vendor and location cards
// share: the telephones and fax, the contact person with the name dialog
// behind "C&ontact...", and the e-mail and web addresses with their links.

#include <QGroupBox>

#include <functional>

class QDialog;
class QLineEdit;
class QPushButton;
class TLinkLabel;

class TContactInfoBox : public QGroupBox {
    Q_OBJECT
  public:
    explicit TContactInfoBox(QWidget* parent = nullptr);

    // The name dialog, cleared and shown; its name becomes the contact
    // person (cut to the column's 50 characters, where the user sees it
    // before saving). The focus then goes to FocusAfterName.
    void btnContactClick();
    // The typed address to the mail program or the browser; a text that
    // is no safe address does nothing.
    void rxlblEmailClick();
    void rxlblWebClick();

    // Empties every field.
    void Clear();

    QWidget* FocusAfterName = nullptr;
    // Shows a modal dialog and returns its result; tests replace it.
    std::function<int(QDialog&)> RunDialog;

    QLineEdit* edPhone1;
    QLineEdit* edPhone2;
    QLineEdit* edFax;
    QLineEdit* edContact;
    QPushButton* btnContact;
    TLinkLabel* rxlblEmail;
    QLineEdit* edEmail;
    TLinkLabel* rxlblWeb;
    QLineEdit* edWeb;
};
