/*
 * Turns the scanner settings stored in the registry into serial port settings, and turns a scanned
 * text into a new document line. The settings take two routes: ScannerSettingsFromRegistry reads
 * them straight into port settings, while TScannerChoices holds them as the texts of the lists
 * below, to be checked, stored or converted by ScannerPortSettingsOf. Both routes share one key
 * and its value names, so a change to a stored text has to be made on the reading and the writing
 * side. The lists also fix the spelling and order that the conversions rely on.
 */
#include "app/scanner_input.h"

#include "data/reg_settings.h"
#include "data/tdm.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

// Trimming lets a stored " 8 " match "8" in the exact comparisons further down.
QString read(const TRegEdit& settings, const char* name) {
    return settings
        .ReadStringValue(TRegRoot::CurrentUser, ScannerSettingsKey(), QString::fromLatin1(name))
        .trimmed();
}

}  // namespace

QString ScannerSettingsKey() {
    return TRegEdit::DevicesKey + QStringLiteral("\\ComPort");
}

// Starts from the defaults of ScannerPortSettings and replaces a field only when its stored text
// is understood, so an empty or unknown value leaves that one default standing and does not spoil
// the others.
serial::ScannerPortSettings ScannerSettingsFromRegistry(const TRegEdit& settings) {
    serial::ScannerPortSettings port;

    const QString name = read(settings, "Port");
    static const QRegularExpression comName(QStringLiteral("^COM([1-9][0-9]*)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch com = comName.match(name); com.hasMatch()) {
        // Windows counts ports from 1 and Linux from 0, so COM3 becomes /dev/ttyS2. COM0 and COM01
        // do not fit the pattern and are taken as plain device names.
        port.portName = QStringLiteral("/dev/ttyS%1").arg(com.captured(1).toInt() - 1);
    } else if (!name.isEmpty()) {
        port.portName = name;
    }

    const QString baud = read(settings, "BaudRate");
    bool ok = false;
    if (baud.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0) {
        const int custom = settings.ReadIntValue(TRegRoot::CurrentUser, ScannerSettingsKey(),
                                                 QStringLiteral("CustomBaudRate"));
        // A custom rate below 2 is passed over and the default rate stays.
        if (custom >= 2) {
            port.baudRate = custom;
        }
    } else if (const int rate = baud.toInt(&ok); ok && rate > 0) {
        // Any positive number is accepted here, also one that ScannerBaudRates does not list.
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
        // A stored "custom" has no counterpart among these modes and opens the port without flow
        // control.
        port.flowControl = QSerialPort::NoFlowControl;
    }
    return port;
}

// Adds a document line only when the scanned text finds an item; false means that no row was
// appended. The caller is left with the new row holding just its ItemID, as no post is called
// here.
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
    // If several items share a barcode, the sort makes the lowest ItemID win. The match ignores
    // case, so the ItemID written to the line is the one the Item table holds: a scan of "ab-1"
    // adds "AB-1" when it is stored that way.
    const QVariant itemId = dm.InvDatabase.scalar(sql, {scanned});
    if (!itemId.isValid() || itemId.isNull()) {
        return false;
    }
    dm.tblDocDetails.append();
    dm.tblDocDetails.setValue(QStringLiteral("ItemID"), itemId);
    return true;
}

// ----- the scanner settings module's values

const QStringList& ScannerBaudRates() {
    // "Custom" has to stay first: StoreScannerChoices and ScannerPortSettingsOf recognise a custom
    // rate by comparing with first().
    static const QStringList rates{
        QStringLiteral("Custom"), QStringLiteral("110"),    QStringLiteral("300"),
        QStringLiteral("600"),    QStringLiteral("1200"),   QStringLiteral("2400"),
        QStringLiteral("4800"),   QStringLiteral("9600"),   QStringLiteral("14400"),
        QStringLiteral("19200"),  QStringLiteral("38400"),  QStringLiteral("56000"),
        QStringLiteral("57600"),  QStringLiteral("115200"), QStringLiteral("128000"),
        QStringLiteral("256000")};
    return rates;
}

const QStringList& ScannerDataBits() {
    static const QStringList bits{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                                  QStringLiteral("8")};
    return bits;
}

const QStringList& ScannerStopBits() {
    static const QStringList bits{QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};
    return bits;
}

const QStringList& ScannerParities() {
    // The order must match the parity array in ScannerPortSettingsOf, which is indexed by the
    // position in this list.
    static const QStringList parities{QStringLiteral("None"), QStringLiteral("Odd"),
                                      QStringLiteral("Even"), QStringLiteral("Mark"),
                                      QStringLiteral("Space")};
    return parities;
}

namespace {

// The stored text as the list spells it; `fallback` when it is none of them.
QString listed(const QStringList& texts, const QString& stored, const QString& fallback) {
    for (const QString& t : texts) {
        // Returning the list's own spelling turns a stored "none" into "None", which the later
        // case-sensitive comparisons need.
        if (t.compare(stored, Qt::CaseInsensitive) == 0) {
            return t;
        }
    }
    return fallback;
}

}  // namespace

TScannerChoices ScannerChoicesFromRegistry(const TRegEdit& settings) {
    TScannerChoices c;
    // The port comes through the other reader, so a stored COM2 appears as /dev/ttyS1.
    c.Port = ScannerSettingsFromRegistry(settings).portName;
    // The fallback is the default that c was created with. A rate missing from the list, such as
    // 12345, falls back here although ScannerSettingsFromRegistry would use it.
    c.BaudRate = listed(ScannerBaudRates(), read(settings, "BaudRate"), c.BaudRate);
    const int custom = settings.ReadIntValue(TRegRoot::CurrentUser, ScannerSettingsKey(),
                                             QStringLiteral("CustomBaudRate"));
    c.CustomBaudRate = custom >= 2 ? custom : DefaultCustomBaudRate;
    c.DataBits = listed(ScannerDataBits(), read(settings, "DataBits"), c.DataBits);
    c.StopBits = listed(ScannerStopBits(), read(settings, "StopBits"), c.StopBits);
    c.Parity = listed(ScannerParities(), read(settings, "Parity"), c.Parity);
    c.FlowControl = listed({QStringLiteral("Hardware"), QStringLiteral("Software")},
                           read(settings, "FlowControl"), c.FlowControl);
    return c;
}

// Resets everything except the port and the custom rate, which belong to the user's own device.
TScannerChoices DefaultScannerChoices(const TScannerChoices& keep) {
    TScannerChoices c;
    c.Port = keep.Port;
    c.CustomBaudRate = keep.CustomBaudRate;
    return c;
}

// An empty result means the choices may be stored. Only this one pair is refused; 5 data bits with
// 1 or 1.5 stop bits pass.
QString CheckScannerChoices(const TScannerChoices& choices) {
    if (choices.DataBits == QLatin1String("5") && choices.StopBits == QLatin1String("2")) {
        return QStringLiteral("The use of 5 data bits with 2 stop bits is an invalid combination.");
    }
    return {};
}

bool StoreScannerChoices(TRegEdit& settings, TScannerChoices c) {
    // The check comes before the key is deleted, so refused choices leave the stored settings
    // untouched.
    if (!CheckScannerChoices(c).isEmpty()) {
        return false;
    }
    if (c.CustomBaudRate < 2) {
        // c is a copy, so the caller's choices do not see this correction.
        c.CustomBaudRate = DefaultCustomBaudRate;
    }
    const QString key = ScannerSettingsKey();
    const bool custom = c.BaudRate == ScannerBaudRates().first();
    // The key is written whole, so that no CustomBaudRate of an earlier
    // custom rate outlives a fixed one.
    settings.DeleteKeyIfExists(TRegRoot::CurrentUser, key);
    const std::pair<const char*, QString> values[] = {
        {"Port", c.Port},
        {"BaudRate", c.BaudRate},
        {"StopBits", c.StopBits},
        {"DataBits", c.DataBits},
        {"Parity", c.Parity},
        {"FlowControl", c.FlowControl},
        {"RxDoneChar", QStringLiteral("#13")},
    };
    bool written = true;
    for (const auto& [name, value] : values) {
        // The write stands to the left of &&, so the remaining values are still written after one
        // has failed, and a single failure still makes the result false.
        written = settings.WriteStringValue(TRegRoot::CurrentUser, key, QString::fromLatin1(name),
                                            value) &&
                  written;
    }
    if (custom) {
        written = settings.WriteIntValue(TRegRoot::CurrentUser, key,
                                         QStringLiteral("CustomBaudRate"), c.CustomBaudRate) &&
                  written;
    }
    return written;
}

// Converts choices directly, without storing them first. The port name is taken as it stands, so a
// COM name is not translated here.
serial::ScannerPortSettings ScannerPortSettingsOf(const TScannerChoices& c) {
    serial::ScannerPortSettings s;
    s.portName = c.Port;
    // The text "Custom" would convert to 0, so the separate number is used for it, raised to at
    // least 2.
    s.baudRate = c.BaudRate == ScannerBaudRates().first() ? std::max(2, c.CustomBaudRate)
                                                          : c.BaudRate.toInt();
    // The DataBits values of QSerialPort equal the number of bits, so "7" converts straight to
    // Data7.
    s.dataBits = QSerialPort::DataBits(c.DataBits.toInt());
    s.stopBits = c.StopBits == QLatin1String("1.5") ? QSerialPort::OneAndHalfStop
                 : c.StopBits == QLatin1String("2") ? QSerialPort::TwoStop
                                                    : QSerialPort::OneStop;
    const qsizetype parity = ScannerParities().indexOf(c.Parity);
    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                   QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                   QSerialPort::SpaceParity};
    // "Even" stands at index 2 and gives EvenParity; a text that is not in the list gives index -1
    // and means no parity.
    s.parity = parity >= 0 ? parities[parity] : QSerialPort::NoParity;
    s.flowControl = c.FlowControl == QLatin1String("Hardware")   ? QSerialPort::HardwareControl
                    : c.FlowControl == QLatin1String("Software") ? QSerialPort::SoftwareControl
                                                                 : QSerialPort::NoFlowControl;
    return s;
}
