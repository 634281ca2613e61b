#pragma once

#include "app/scanner_input.h"
#include "app/zqv_form.h"

#include <QPointer>

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTimer;
class QToolBar;
class TModuleSwitcher;
namespace serial {
class ScannerPort;
}
namespace widgets {
class FillPanel;
}

// Module 110: the settings of the main window's scanner port, stored in
// the registry, and the port's line states. Save refuses 5 data bits with
// 2 stop bits and reconnects a connected port through the main window, so
// a running scanner works with the new settings at once; the flow control
// and Default reach the port object at once but apply at its next open.
class TfrmBarcodeSetup : public TzqvForm {
    Q_OBJECT
  public:
    explicit TfrmBarcodeSetup(TModuleSwitcher& switcher);

    void ActivateModule() override;
    void DeactivateModule() override;
    void RefreshBackground() override;

    // The lists as the settings to store, and the reverse.
    TScannerChoices Choices() const;
    void ShowPortSettings(const TScannerChoices& choices);

    void tbSaveClick();
    void tbDefaultClick();
    void chkFlowControlChange();
    void ccbBaudChange();
    void rxseCustomRateExit();
    void chkStatusChange();

    QWidget* pnlBarcodeSetup;
    QToolBar* tbBarcode;
    QAction* tbSave;
    QAction* tbDefault;
    widgets::FillPanel* pnlSettings;
    QGroupBox* gbSettings;
    QComboBox* ccbPort;
    QComboBox* ccbBaud;
    QSpinBox* rxseCustomRate;
    QComboBox* ccbDataBits;
    QComboBox* ccbStopBits;
    QComboBox* ccbParity;
    QGroupBox* chkFlowControl;  // the "&Flow Control" box, ticked or not
    QRadioButton* rbHardware;
    QRadioButton* rbSoftware;
    QGroupBox* gbStatus;
    QCheckBox* chkStatus;  // "Enabled status"
    // CTS, DSR, RLSD, Tx, Rx.
    std::array<QLabel*, 5> Indicators{};

  private:
    void applyFlowControl();
    void pollLines();
    void light(int indicator, bool on);
    void flash(int indicator);

    TModuleSwitcher& switcher_;
    QPointer<serial::ScannerPort> port_;
    QTimer* poll_;
    std::array<QTimer*, 2> flashes_{};  // Tx, Rx
    std::array<QMetaObject::Connection, 2> activity_;
};
