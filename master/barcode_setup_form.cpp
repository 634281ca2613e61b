/*
 * Edits the scanner port's settings and shows its line states as five small lights.
 * ActivateModule() takes the port object from the main window and the stored choices from the
 * registry; ShowPortSettings() spreads the choices over the controls and Choices() gathers them
 * back. Save checks them, writes them to the registry and asks the main window to reconnect, while
 * Default and the flow control change the port object's settings directly. A timer reads CTS, DSR
 * and RLSD, and the port's own signals flash Tx and Rx. chkStatusChange() starts and stops both,
 * and needs port_ to be set beforehand.
 */
#include "master/barcode_setup_form.h"

#include "app/icon_table.h"
#include "app/module_host.h"
#include "app/module_switcher.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/reg_settings.h"
#include "data/users.h"
#include "master/maintenance_form.h"
#include "master/master_widgets.h"
#include "platform/serial/scanner_port.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/keyboard.h"
#include "platform/widgets/number_spin_box.h"
#include "platform/widgets/wait_cursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Names the right whose grant DeactivateModule() ends.
const QString kRight = S("COMPort");
// The values are used as positions: Cts is 0, Rx is 4, and the same number picks the name, the
// legend and the label in Indicators. Adding or moving one means changing both arrays below and
// the size of Indicators in step.
enum Indicator { Cts, Dsr, Rlsd, Tx, Rx };
const char* const kIndicatorNames[] = {"CTS", "DSR", "RLSD", "Tx", "Rx"};
const char* const kLegend[] = {"CTS - Clear To Send.", "DSR - Data set readly.",
                               "RLSD - Receive line signal detect.", "Tx - Transmit data.",
                               "Rx - Receive data."};
// How often the line states are read while shown, and how long a byte's
// light stays on.
constexpr int kPollMs = 200;
constexpr int kFlashMs = 150;

QComboBox* list(QWidget* parent, const char* name, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(S(name));
    box->addItems(items);
    return box;
}

// A text that is not in the list gives index -1, which leaves the box blank, and Choices() then
// returns an empty string for it. No nearby value is put in its place.
void choose(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text));
}

}  // namespace

// The setting controls are connected after they are built and filled, so filling a list or making
// the flow control box checkable reaches no handler here. port_ is still null until
// ActivateModule(), and the handlers that use it test for that. The switcher is kept by reference
// and must outlive the form.
TfrmBarcodeSetup::TfrmBarcodeSetup(TModuleSwitcher& switcher) : switcher_(switcher) {
    setObjectName(S("frmBarcodeSetup"));
    setWindowTitle(S("Barcode scanner port setting"));
    pnlBarcodeSetup = new QWidget(this);
    pnlBarcodeSetup->setObjectName(S("pnlBarcodeSetup"));

    tbBarcode = new QToolBar(pnlBarcodeSetup);
    tbBarcode->setObjectName(S("tbBarcode"));
    tbBarcode->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbBarcode->setMovable(false);
    if (AppContext::current() != nullptr && !DisplayFormats().UIFontName.isEmpty()) {
        QFont font = tbBarcode->font();
        font.setFamily(DisplayFormats().UIFontName);
        tbBarcode->setFont(font);
    }
    const auto button = [this](const char* name, const QString& caption, const QString& hint,
                               TFormIcon icon, QChar letter) {
        QAction* a = tbBarcode->addAction(FormIcon(icon), caption);
        a->setObjectName(S(name));
        SetHint(a, hint);
        a->setShortcut(QKeySequence(S("Alt+") + letter));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // With this shortcut context a shortcut works while the focus is inside a widget that
        // holds the action. The toolbar alone would not cover the setting controls, so the panel
        // around both gets the action too.
        pnlBarcodeSetup->addAction(a);
        return a;
    };
    tbSave = button("tbSave", S("&Save"), S("Save|Save all changes made"), TFormIcon::Save,
                    QLatin1Char('S'));
    // "&Default" would open the Document menu.
    tbDefault = button("tbDefault", S("Defa&ult"), S("Default|Revert to default settings"),
                       TFormIcon::Refresh, QLatin1Char('U'));
    connect(tbSave, &QAction::triggered, this, &TfrmBarcodeSetup::tbSaveClick);
    connect(tbDefault, &QAction::triggered, this, &TfrmBarcodeSetup::tbDefaultClick);

    pnlSettings = new widgets::FillPanel(pnlBarcodeSetup);
    pnlSettings->setObjectName(S("pnlSettings"));

    gbSettings = new QGroupBox(S(" Settings "), pnlSettings);
    gbSettings->setObjectName(S("gbSettings"));
    ccbPort = list(gbSettings, "ccbPort", {});
    ccbBaud = list(gbSettings, "ccbBaud", ScannerBaudRates());
    rxseCustomRate = new widgets::WholeSpinBox(gbSettings);
    rxseCustomRate->setObjectName(S("rxseCustomRate"));
    // Below 2 is let through to be turned into 9600 when the box is left.
    rxseCustomRate->setRange(0, 999999999);
    ccbDataBits = list(gbSettings, "ccbDataBits", ScannerDataBits());
    ccbStopBits = list(gbSettings, "ccbStopBits", ScannerStopBits());
    ccbParity = list(gbSettings, "ccbParity", ScannerParities());
    // Letters left to the main menu: P, D, F and H are its menus'.
    auto* s = new QGridLayout(gbSettings);
    s->addWidget(NewLabel(gbSettings, "lblPort", S("P&ort :"), ccbPort), 0, 0);
    s->addWidget(ccbPort, 0, 1);
    s->addWidget(NewLabel(gbSettings, "lblBaud", S("&Baud Rate :"), ccbBaud), 1, 0);
    s->addWidget(ccbBaud, 1, 1);
    s->addWidget(NewLabel(gbSettings, "lblCustomRate", S("Custom Baud Rate :"), rxseCustomRate), 2,
                 0);
    s->addWidget(rxseCustomRate, 2, 1);
    s->addWidget(NewLabel(gbSettings, "lblDataBits", S("D&ata Bits :"), ccbDataBits), 3, 0);
    s->addWidget(ccbDataBits, 3, 1);
    s->addWidget(NewLabel(gbSettings, "lblStopBits", S("Stop B&its :"), ccbStopBits), 4, 0);
    s->addWidget(ccbStopBits, 4, 1);
    s->addWidget(NewLabel(gbSettings, "lblParity", S("Parit&y :"), ccbParity), 5, 0);
    s->addWidget(ccbParity, 5, 1);
    chkFlowControl = new QGroupBox(S("Flow Contro&l"), gbSettings);
    chkFlowControl->setObjectName(S("chkFlowControl"));
    chkFlowControl->setCheckable(true);
    rbHardware = new QRadioButton(S("Hard&ware (RTS/CTS)"), chkFlowControl);
    rbHardware->setObjectName(S("rbHardware"));
    rbSoftware = new QRadioButton(S("Softwar&e (XON/XOFF)"), chkFlowControl);
    rbSoftware->setObjectName(S("rbSoftware"));
    auto* f = new QVBoxLayout(chkFlowControl);
    f->addWidget(rbHardware);
    f->addWidget(rbSoftware);
    s->addWidget(chkFlowControl, 6, 0, 1, 2);
    s->setColumnStretch(1, 1);

    gbStatus = new QGroupBox(S("Status"), pnlSettings);
    gbStatus->setObjectName(S("gbStatus"));
    auto* st = new QGridLayout(gbStatus);
    st->addWidget(new QLabel(S("Legend :"), gbStatus), 0, 0, 1, 2);
    for (int i = 0; i < int(Indicators.size()); ++i) {
        auto* led = new QLabel(gbStatus);
        led->setObjectName(S("led") + S(kIndicatorNames[i]));
        led->setFixedSize(14, 14);
        led->setToolTip(S(kLegend[i]));
        // Stored before light() is called below, because light() finds the label through
        // Indicators.
        Indicators[std::size_t(i)] = led;
        st->addWidget(led, i + 1, 0);
        st->addWidget(new QLabel(S(kLegend[i]), gbStatus), i + 1, 1);
        light(i, false);
    }
    chkStatus = new QCheckBox(S("E&nabled status"), gbStatus);
    chkStatus->setObjectName(S("chkStatus"));
    st->addWidget(chkStatus, int(Indicators.size()) + 1, 0, 1, 2);
    st->setColumnStretch(1, 1);
    st->setRowStretch(int(Indicators.size()) + 2, 1);

    auto* columns = new QHBoxLayout(pnlSettings);
    columns->addWidget(gbSettings, 1, Qt::AlignTop);
    columns->addWidget(gbStatus, 1, Qt::AlignTop);
    auto* v = new QVBoxLayout(pnlBarcodeSetup);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(tbBarcode);
    v->addWidget(pnlSettings, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlBarcodeSetup);
    resize(560, 360);

    poll_ = new QTimer(this);
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, &TfrmBarcodeSetup::pollLines);
    for (std::size_t i = 0; i < flashes_.size(); ++i) {
        flashes_[i] = new QTimer(this);
        flashes_[i]->setSingleShot(true);
        flashes_[i]->setInterval(kFlashMs);
        // Timer 0 belongs to Tx and timer 1 to Rx, the same mapping flash() uses. The number is
        // captured by value since it is gone when the timer fires.
        const int indicator = i == 0 ? Tx : Rx;
        connect(flashes_[i], &QTimer::timeout, this,
                [this, indicator] { light(indicator, false); });
    }

    connect(ccbBaud, &QComboBox::currentIndexChanged, this, &TfrmBarcodeSetup::ccbBaudChange);
    // Checked when the entry is finished and not at each keystroke: on the way to 19200 the box
    // holds 1, which is below 2 and would be replaced while the user is still typing.
    connect(rxseCustomRate, &QSpinBox::editingFinished, this,
            &TfrmBarcodeSetup::rxseCustomRateExit);
    connect(chkFlowControl, &QGroupBox::toggled, this, &TfrmBarcodeSetup::chkFlowControlChange);
    // The clicked signal comes from the user alone, so the setChecked() calls in
    // ShowPortSettings() and chkFlowControlChange() do not write to the port through these
    // connections. With toggled, one change of choice would also arrive twice, once from each
    // button.
    connect(rbHardware, &QRadioButton::clicked, this, &TfrmBarcodeSetup::applyFlowControl);
    connect(rbSoftware, &QRadioButton::clicked, this, &TfrmBarcodeSetup::applyFlowControl);
    connect(chkStatus, &QCheckBox::toggled, this, &TfrmBarcodeSetup::chkStatusChange);
    if (auto* save = qobject_cast<QToolButton*>(tbBarcode->widgetForAction(tbSave))) {
        widgets::pressOnEnter(pnlSettings, save, [this] { tbSaveClick(); });
    }
    widgets::chainTabs({ccbPort, ccbBaud, rxseCustomRate, ccbDataBits, ccbStopBits, ccbParity,
                        chkFlowControl, rbHardware, rbSoftware, chkStatus});
    RefreshBackground();
}

// The constructor calls this as its last step, when pnlSettings already exists.
void TfrmBarcodeSetup::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyBackgroundFill(pnlSettings);
}

// Runs at each entry to the module. The controls are filled from the registry again, so changes
// that were not saved on an earlier visit are gone. port_ has to be fetched before
// chkStatusChange(), which attaches the lights to it.
void TfrmBarcodeSetup::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(S("COM Port Settings"));
    main.SetHeaderImage(27);
    port_ = main.ScannerPortObject();
    const TScannerChoices stored = ScannerChoicesFromRegistry(RegSettings());
    ShowPortSettings(stored);
    {
        // Blocked so that the handler runs exactly once, through the direct call below. Without
        // that call a box that was already ticked would send no signal and the lights would stay
        // unattached.
        const QSignalBlocker quiet(chkStatus);
        chkStatus->setChecked(true);
    }
    chkStatusChange();
    ccbPort->setFocus();
}

// Stops the polling and drops the port's signals, so a hidden form does no work for the lights.
// Setting controls and registry are left as they are.
void TfrmBarcodeSetup::DeactivateModule() {
    CurrentUser().EndGrant(kRight);
    const QSignalBlocker quiet(chkStatus);
    chkStatus->setChecked(false);
    chkStatusChange();
}

// Reads the controls as they stand, without checking them; tbSaveClick() does the checking. A list
// with nothing selected gives an empty string.
TScannerChoices TfrmBarcodeSetup::Choices() const {
    TScannerChoices c;
    c.Port = ccbPort->currentData().toString();
    c.BaudRate = ccbBaud->currentText();
    c.CustomBaudRate = rxseCustomRate->value();
    c.DataBits = ccbDataBits->currentText();
    c.StopBits = ccbStopBits->currentText();
    c.Parity = ccbParity->currentText();
    // The group box decides first: unticked means "None" whatever the buttons say. Ticked with
    // neither button chosen is also "None" here, though applyFlowControl() leaves the port alone
    // in that state.
    c.FlowControl = !chkFlowControl->isChecked() ? S("None")
                    : rbHardware->isChecked()    ? S("Hardware")
                    : rbSoftware->isChecked()    ? S("Software")
                                                 : S("None");
    return c;
}

// Fills the controls and writes nothing to the port or the registry; tbDefaultClick() passes the
// values on to the port itself.
void TfrmBarcodeSetup::ShowPortSettings(const TScannerChoices& c) {
    // The ports present, and the stored one even when it is not: Save must
    // never move the scanner to another port behind the user's back.
    QStringList ports = serial::ScannerPort::availablePorts();
    if (!c.Port.isEmpty() && !ports.contains(c.Port)) {
        ports.prepend(c.Port);
    }
    ccbPort->clear();
    for (const QString& p : ports) {
        ccbPort->addItem(p, p);
    }
    // The name is looked up as item data, the same value Choices() reads back. An empty stored
    // port matches no entry and leaves the list without a selection, so no port is chosen on the
    // user's behalf.
    ccbPort->setCurrentIndex(ccbPort->findData(c.Port));
    choose(ccbBaud, c.BaudRate);
    rxseCustomRate->setValue(c.CustomBaudRate);
    choose(ccbDataBits, c.DataBits);
    choose(ccbStopBits, c.StopBits);
    choose(ccbParity, c.Parity);
    {
        // Blocked because toggled would run chkFlowControlChange(), which clears the buttons on
        // unticking and writes to the port. Showing settings must do neither.
        const QSignalBlocker quiet(chkFlowControl);
        const bool hardware = c.FlowControl == QLatin1String("Hardware");
        const bool software = c.FlowControl == QLatin1String("Software");
        chkFlowControl->setChecked(hardware || software);
        // Qt refuses to uncheck the checked button of an exclusive group. Exclusivity is lifted so
        // that both can be cleared, as "None" requires, and put back afterwards so that a click on
        // one releases the other again.
        rbHardware->setAutoExclusive(false);
        rbSoftware->setAutoExclusive(false);
        rbHardware->setChecked(hardware);
        rbSoftware->setChecked(software);
        rbHardware->setAutoExclusive(true);
        rbSoftware->setAutoExclusive(true);
    }
    // Called directly because choosing the rate that was already selected sends no signal, and the
    // custom rate box would keep its former enabled state.
    ccbBaudChange();
}

// The custom rate can be typed only while the first entry of ScannerBaudRates() is selected. The
// test goes by position in that list, so this entry has to stay first.
void TfrmBarcodeSetup::ccbBaudChange() {
    rxseCustomRate->setEnabled(ccbBaud->currentText() == ScannerBaudRates().first());
}

// Turns 0 and 1 into DefaultCustomBaudRate; 2 and above stay as typed. setValue() does not send
// editingFinished, so this does not call itself.
void TfrmBarcodeSetup::rxseCustomRateExit() {
    if (rxseCustomRate->value() < 2) {
        rxseCustomRate->setValue(DefaultCustomBaudRate);
    }
}

// Unticking clears both buttons, so ticking the box again starts with neither chosen and the port
// keeps its flow control until one is clicked.
void TfrmBarcodeSetup::chkFlowControlChange() {
    if (!chkFlowControl->isChecked()) {
        rbHardware->setAutoExclusive(false);
        rbSoftware->setAutoExclusive(false);
        rbHardware->setChecked(false);
        rbSoftware->setChecked(false);
        rbHardware->setAutoExclusive(true);
        rbSoftware->setAutoExclusive(true);
    }
    applyFlowControl();
}

void TfrmBarcodeSetup::applyFlowControl() {
    if (port_ == nullptr) {
        return;
    }
    // Ticked with neither button chosen leaves the port's flow control.
    if (chkFlowControl->isChecked() && !rbHardware->isChecked() && !rbSoftware->isChecked()) {
        return;
    }
    // Starts from the port's present settings and replaces one field. Other values changed on the
    // form but not yet saved, such as the baud rate, therefore do not slip through to the port.
    serial::ScannerPortSettings settings = port_->settings();
    settings.flowControl = ScannerPortSettingsOf(Choices()).flowControl;
    port_->setSettings(settings);
}

void TfrmBarcodeSetup::tbDefaultClick() {
    const TScannerChoices defaults = DefaultScannerChoices(Choices());
    ShowPortSettings(defaults);
    if (port_ != nullptr) {
        serial::ScannerPortSettings settings = ScannerPortSettingsOf(defaults);
        // The port object keeps its own port name, whatever the list shows; the remaining settings
        // come from the defaults. Nothing is stored in the registry until Save.
        settings.portName = port_->settings().portName;
        port_->setSettings(settings);
    }
}

void TfrmBarcodeSetup::tbSaveClick() {
    if (const QString refusal = CheckScannerChoices(Choices()); !refusal.isEmpty()) {
        ShowWarningMessage(refusal);
        return;
    }
    // Alt+S triggers the action without moving the focus, so a custom rate still being typed may
    // not have been corrected yet. This has to come before Choices() is read for storing.
    rxseCustomRateExit();
    {
        const widgets::WaitCursor hourglass;
        StoreScannerChoices(RegSettings(), Choices());
    }
    // A connected port is opened again with what was stored; the main
    // window tells why when it cannot be.
    switcher_.MainWindow().ReconnectScannerPort();
}

void TfrmBarcodeSetup::chkStatusChange() {
    const bool attached = chkStatus->isChecked() && port_ != nullptr;
    // Old connections are dropped before new ones are made; otherwise a second call with the box
    // still ticked would connect the signals twice. Disconnecting an empty connection, as on the
    // first call, does nothing.
    for (QMetaObject::Connection& c : activity_) {
        disconnect(c);
    }
    if (attached) {
        activity_[0] =
            connect(port_, &serial::ScannerPort::txActivity, this, [this] { flash(Tx); });
        activity_[1] =
            connect(port_, &serial::ScannerPort::rxActivity, this, [this] { flash(Rx); });
        poll_->start();
        // Reads the lines at once, so the lights do not wait for the first tick 200 ms later.
        pollLines();
    } else {
        poll_->stop();
        for (int i = 0; i < int(Indicators.size()); ++i) {
            light(i, false);
        }
    }
}

// port_ is a QPointer and turns null if the port object is destroyed while the timer runs; a
// default LineStates is shown then. Tx and Rx are not touched here.
void TfrmBarcodeSetup::pollLines() {
    const serial::LineStates lines = port_ != nullptr ? port_->lineStates() : serial::LineStates{};
    light(Cts, lines.cts);
    light(Dsr, lines.dsr);
    light(Rlsd, lines.rlsd);
}

// Starting a running timer begins its time again. With activity at 0 ms and 100 ms the light goes
// out at about 250 ms, so steady traffic shows as a steady light.
void TfrmBarcodeSetup::flash(int indicator) {
    light(indicator, true);
    flashes_[indicator == Tx ? 0 : 1]->start();
}

// The state is also kept in the "lit" property, where it can be read without parsing the style
// sheet.
void TfrmBarcodeSetup::light(int indicator, bool on) {
    QLabel* led = Indicators[std::size_t(indicator)];
    led->setProperty("lit", on);
    led->setStyleSheet(
        on ? S("background: #10c010; border: 1px solid #0a600a; border-radius: 7px;")
           : S("background: #505050; border: 1px solid #303030; border-radius: 7px;"));
}
