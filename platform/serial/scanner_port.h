#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

namespace serial {

// How the port of a barcode scanner is set. The defaults are those of a
// scanner on the first serial port: 9600 baud, 8 data bits, no parity, one
// stop bit, no flow control.
struct ScannerPortSettings {
    QString portName = QStringLiteral("/dev/ttyS0");  // a device path, or a name under /dev
    qint32 baudRate = 9600;                           // any rate the driver accepts
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;

    bool operator==(const ScannerPortSettings&) const = default;
};

// The modem lines a port reports (all down while it is closed, or where
// the device has no such lines).
struct LineStates {
    bool cts = false;   // clear to send
    bool dsr = false;   // data set ready
    bool rlsd = false;  // receive line signal detect (carrier)
};

// The serial port a barcode scanner sends its codes through. Each code
// arrives as one `codeScanned` signal, however the driver splits the bytes,
// once its line end (CR, LF or CRLF) has come in. Signals are delivered on
// the thread the port lives in (the GUI thread for the main window's port).
class ScannerPort : public QObject {
    Q_OBJECT
  public:
    explicit ScannerPort(QObject* parent = nullptr);
    ~ScannerPort() override;

    // New settings take effect at the next open().
    void setSettings(const ScannerPortSettings& settings);
    const ScannerPortSettings& settings() const { return settings_; }

    // Opens the port with the current settings. On failure the port stays
    // closed and errorString() says why in words a user can act on.
    bool open();
    void close();
    bool isOpen() const;
    QString errorString() const { return error_; }

    // Opens and closes a port with `settings` to see whether it can be used;
    // on failure `error` (when given) receives the reason. A port that is
    // already open, here or in another program, counts as unusable.
    static bool canOpen(const ScannerPortSettings& settings, QString* error = nullptr);

    // The device paths of the serial ports present on this computer.
    static QStringList availablePorts();
    // The modem lines now; read again each time (the caller polls).
    LineStates lineStates();

  signals:
    // Bytes came in, or went out: for activity lights.
    void rxActivity();
    void txActivity();

  signals:
    // One scanned code, without its line end. Empty lines are not reported.
    void codeScanned(const QString& code);
    // The open port failed (a scanner unplugged, for one) and was closed.
    void errorOccurred(const QString& message);

  private:
    void readAvailable();
    void handleError(QSerialPort::SerialPortError error);
    void emitLine(const QByteArray& line);

    QSerialPort* port_;
    ScannerPortSettings settings_;
    QString error_;
    QByteArray pending_;
    bool overlong_ = false;
};

}  // namespace serial
