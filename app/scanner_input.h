#pragma once

// The barcode scanner's side of the main window: the port settings as the
// scanner settings module stores them, and the line a scan adds to the
// document being entered.

#include "platform/serial/scanner_port.h"

#include <QString>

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
