#include "app/scanner_input.h"

#include "data/reg_settings.h"
#include "data/tdm.h"

#include <QRegularExpression>

namespace {

QString read(const TRegEdit& settings, const char* name) {
    return settings
        .ReadStringValue(TRegRoot::CurrentUser, ScannerSettingsKey(), QString::fromLatin1(name))
        .trimmed();
}

}  // namespace

QString ScannerSettingsKey() {
    return TRegEdit::DevicesKey + QStringLiteral("\\ComPort");
}

serial::ScannerPortSettings ScannerSettingsFromRegistry(const TRegEdit& settings) {
    serial::ScannerPortSettings port;

    const QString name = read(settings, "Port");
    static const QRegularExpression comName(QStringLiteral("^COM([1-9][0-9]*)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch com = comName.match(name); com.hasMatch()) {
        port.portName = QStringLiteral("/dev/ttyS%1").arg(com.captured(1).toInt() - 1);
    } else if (!name.isEmpty()) {
        port.portName = name;
    }

    const QString baud = read(settings, "BaudRate");
    bool ok = false;
    if (baud.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0) {
        const int custom = settings.ReadIntValue(TRegRoot::CurrentUser, ScannerSettingsKey(),
                                                 QStringLiteral("CustomBaudRate"));
        if (custom >= 2) {
            port.baudRate = custom;
        }
    } else if (const int rate = baud.toInt(&ok); ok && rate > 0) {
        port.baudRate = rate;
    }

    const QString data = read(settings, "DataBits");
    if (data == QLatin1String("5")) {
        port.dataBits = QSerialPort::Data5;
    } else if (data == QLatin1String("6")) {
        port.dataBits = QSerialPort::Data6;
    } else if (data == QLatin1String("7")) {
        port.dataBits = QSerialPort::Data7;
    } else if (data == QLatin1String("8")) {
        port.dataBits = QSerialPort::Data8;
    }

    const QString stop = read(settings, "StopBits");
    if (stop == QLatin1String("1")) {
        port.stopBits = QSerialPort::OneStop;
    } else if (stop == QLatin1String("1.5")) {
        port.stopBits = QSerialPort::OneAndHalfStop;
    } else if (stop == QLatin1String("2")) {
        port.stopBits = QSerialPort::TwoStop;
    }

    const QString parity = read(settings, "Parity").toLower();
    if (parity == QLatin1String("none")) {
        port.parity = QSerialPort::NoParity;
    } else if (parity == QLatin1String("odd")) {
        port.parity = QSerialPort::OddParity;
    } else if (parity == QLatin1String("even")) {
        port.parity = QSerialPort::EvenParity;
    } else if (parity == QLatin1String("mark")) {
        port.parity = QSerialPort::MarkParity;
    } else if (parity == QLatin1String("space")) {
        port.parity = QSerialPort::SpaceParity;
    }

    const QString flow = read(settings, "FlowControl").toLower();
    if (flow == QLatin1String("hardware")) {
        port.flowControl = QSerialPort::HardwareControl;
    } else if (flow == QLatin1String("software")) {
        port.flowControl = QSerialPort::SoftwareControl;
    } else if (flow == QLatin1String("none") || flow == QLatin1String("custom")) {
        port.flowControl = QSerialPort::NoFlowControl;
    }
    return port;
}

bool AddScannedLine(Tdm& dm, const QString& scanned, bool useBarcodeNo) {
    if (scanned.isEmpty() || !dm.InvDatabase.isOpen() || !dm.tblDocDetails.isOpen()) {
        return false;
    }
    // The column is one of two fixed names; the scanned text is a value.
    const QString sql = useBarcodeNo ? QStringLiteral(
                                           "SELECT ItemID FROM Item WHERE BarcodeNo = ? "
                                           "COLLATE NOCASE ORDER BY ItemID LIMIT 1")
                                     : QStringLiteral(
                                           "SELECT ItemID FROM Item WHERE ItemID = ? "
                                           "COLLATE NOCASE ORDER BY ItemID LIMIT 1");
    const QVariant itemId = dm.InvDatabase.scalar(sql, {scanned});
    if (!itemId.isValid() || itemId.isNull()) {
        return false;
    }
    dm.tblDocDetails.append();
    dm.tblDocDetails.setValue(QStringLiteral("ItemID"), itemId);
    return true;
}
