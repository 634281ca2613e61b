#pragma once

// The barcode scanner's side of the main window: the port settings as the
// scanner settings module stores them, and the line a scan adds to the
// document being entered.

#include "platform/serial/scanner_port.h"

#include <QString>
#include <QStringList>

class TRegEdit;
class Tdm;

// "Software\Valdermok\Tallivex\Devices\ComPort": the settings of the
// main window's port object ComPort.
QString ScannerSettingsKey();

// The port settings stored under ScannerSettingsKey(): Port, BaudRate
// (a rate or "Custom" with CustomBaudRate), DataBits, StopBits ("1",
// "1.5", "2"), Parity ("None", "Odd", "Even", "Mark", "Space") and
// FlowControl ("Hardware", "Software", "None"). A missing or unreadable
// value keeps the port's default. A port stored by its old name "COMn"
// becomes the n-th serial device, /dev/ttyS(n-1).
serial::ScannerPortSettings ScannerSettingsFromRegistry(const TRegEdit& settings);

// Looks the scanned text up among the items (BarcodeNo when
// `useBarcodeNo`, else ItemID, either without regard to case) and appends
// a line for the item found to the line buffer, left in insert state for
// the user to complete; the buffer's handlers price it. False, with
// nothing added, when no item matches or the buffer is not open.
bool AddScannedLine(Tdm& dm, const QString& scanned, bool useBarcodeNo);

// ----- the scanner settings module's values, as stored: texts of the
// lists ("Custom" a baud rate of its own) and the custom rate.
struct TScannerChoices {
    QString Port = QStringLiteral("/dev/ttyS0");  // the device path
    QString BaudRate = QStringLiteral("9600");
    int CustomBaudRate = 9600;
    QString DataBits = QStringLiteral("8");
    QString StopBits = QStringLiteral("1");
    QString Parity = QStringLiteral("None");
    QString FlowControl = QStringLiteral("None");  // "Hardware", "Software" or "None"

    bool operator==(const TScannerChoices&) const = default;
};
// "Custom" first, then "110" .. "256000".
const QStringList& ScannerBaudRates();
const QStringList& ScannerDataBits();  // "5" .. "8"
const QStringList& ScannerStopBits();  // "1", "1.5", "2"
const QStringList& ScannerParities();  // "None", "Odd", "Even", "Mark", "Space"
// What a custom rate below 2 becomes.
inline constexpr int DefaultCustomBaudRate = 9600;

// The stored values; a missing or unknown one gives the default above (a
// port stored as "COMn" gives its device path).
TScannerChoices ScannerChoicesFromRegistry(const TRegEdit& settings);
// The Default button: baud rate, data bits, stop bits, parity and flow
// control as a new port has them; the port and the custom rate kept.
TScannerChoices DefaultScannerChoices(const TScannerChoices& keep);
// "The use of 5 data bits with 2 stop bits is an invalid combination."
// for that pair, else empty.
QString CheckScannerChoices(const TScannerChoices& choices);
// Stores the values under ScannerSettingsKey() (a custom rate below 2 as
// 9600; CustomBaudRate only while the rate is "Custom"; RxDoneChar "#13",
// the carriage return that ends a scan). False, with nothing written,
// when CheckScannerChoices refuses them.
bool StoreScannerChoices(TRegEdit& settings, TScannerChoices choices);
// The port settings the values give.
serial::ScannerPortSettings ScannerPortSettingsOf(const TScannerChoices& choices);
