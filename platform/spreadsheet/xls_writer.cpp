/*
 * Serialises text and number cells into a BIFF8 .xls file, built in memory before anything touches
 * the disk. Callers add sheets and fill their cell maps; writing first scans every cell to check
 * its position and hand out indexes for formats, XFs and shared strings. Those indexes tie the two
 * halves together: the globals substream defines the tables, and the sheet substreams after it
 * refer to them by number. Sheet offsets are known only once the sheets are appended, so they are
 * patched back into the globals. The finished stream is wrapped in a compound file, which saving
 * puts on disk through QSaveFile.
 */
#include "platform/spreadsheet/xls_writer.h"

#include "platform/spreadsheet/compound_file.h"

#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace spreadsheet {

namespace {

// Record types of the BIFF8 format.
enum : quint16 {
    kBof = 0x0809,
    kEof = 0x000A,
    kCodePage = 0x0042,
    kWindow1 = 0x003D,
    kDateMode = 0x0022,
    kFont = 0x0031,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kExtSst = 0x00FF,
    kContinue = 0x003C,
    kDefColWidth = 0x0055,
    kColInfo = 0x007D,
    kDimensions = 0x0200,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kRk = 0x027E,
    kBoolErr = 0x0205,
    kWindow2 = 0x023E,
};

// Most bytes a record may carry; longer data goes on in CONTINUE records.
constexpr int kMaxRecordData = 8224;
// XF records are addressed by their position, so this must equal the number of style XFs written
// ahead of the cell XFs. Index 15 is the default cell format.
constexpr int kFirstCellXf = 15;
// Indexes below this are left to the built-in formats; custom codes count up from here.
constexpr int kFirstCustomFormat = 164;

// Least significant byte first, as in all multi-byte fields of the format, whatever the byte order
// of the host.
void add16(QByteArray& b, quint16 v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void add32(QByteArray& b, quint32 v) {
    for (int i = 0; i < 4; ++i) {
        b.append(char((v >> (8 * i)) & 0xFF));
    }
}

// Copies the bit pattern through an integer so that the IEEE double goes out little-endian on any
// host.
void addDouble(QByteArray& b, double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) {
        b.append(char((bits >> (8 * i)) & 0xFF));
    }
}

// Overwrites four bytes already in the buffer, which must reach at least to at + 4; used for
// offsets that become known late.
void put32(QByteArray& b, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = char((v >> (8 * i)) & 0xFF);
    }
}

// Decides between one and two bytes per character. Text up to U+00FF can drop its high bytes,
// which are all zero; a single character above that makes the whole string wide.
bool needsHighBytes(const QString& s) {
    for (QChar c : s) {
        if (c.unicode() > 0xFF) {
            return true;
        }
    }
    return false;
}

// Writes the characters alone, without length or flag, so that a long string can be written in
// pieces. `high` must match the flag byte that precedes the piece.
void addChars(QByteArray& b, const QString& s, qsizetype from, qsizetype count, bool high) {
    for (qsizetype i = from; i < from + count; ++i) {
        const quint16 u = s.at(i).unicode();
        b.append(char(u & 0xFF));
        if (high) {
            b.append(char(u >> 8));
        }
    }
}

// A string with a 16-bit length (format codes); an 8-bit length for names.
void addUnicodeString(QByteArray& b, const QString& s, bool shortLength) {
    // The length counts UTF-16 units, not bytes, and the flag byte after it tells a reader how
    // wide each unit is. With the 8-bit length the text must stay within 255 units; sheet names
    // are cut to 31.
    const bool high = needsHighBytes(s);
    if (shortLength) {
        b.append(char(s.size()));
    } else {
        add16(b, quint16(s.size()));
    }
    b.append(char(high ? 1 : 0));
    addChars(b, s, 0, s.size(), high);
}

// Collects records back to back. The size of `data` before a record is added is that record's
// offset in the stream, which the sheet offsets and the string index rely on.
class Stream {
  public:
    // Each record is a 4-byte header (type, body size) and the body. Nothing is split here: a body
    // longer than kMaxRecordData has to be divided by the caller, as the shared strings are.
    void record(quint16 type, const QByteArray& body) {
        add16(data, type);
        add16(data, quint16(body.size()));
        data.append(body);
    }
    QByteArray data;
};

QByteArray bof(quint16 kind) {
    QByteArray b;
    add16(b, 0x0600);  // BIFF8
    add16(b, kind);    // 0x0005 workbook globals, 0x0010 worksheet
    add16(b, 0x0DBB);  // build
    add16(b, 0x07CC);  // year
    add32(b, 0);       // file history
    add32(b, 0x06);    // lowest version that can read it
    return b;
}

QByteArray font(bool bold) {
    QByteArray b;
    add16(b, 200);  // 10 points in twips
    add16(b, 0);    // not italic, not struck out
    add16(b, 0x7FFF);
    add16(b, bold ? 700 : 400);
    add16(b, 0);        // no super- or subscript
    b.append(char(0));  // not underlined
    b.append(char(2));  // swiss family
    b.append(char(0));  // character set
    b.append(char(0));
    addUnicodeString(b, QStringLiteral("Arial"), true);
    return b;
}

// `hAlign` goes unchanged into the low bits of the alignment byte, so centred (2) gives 0x22. The
// order of CellFormat::Align is therefore part of the file format and must not change.
QByteArray xf(quint16 fontIndex, quint16 formatIndex, bool style, quint8 hAlign) {
    QByteArray b;
    add16(b, fontIndex);
    add16(b, formatIndex);
    // Locked; a style XF has no parent (0xFFF), a cell XF has style 0.
    add16(b, style ? 0xFFF5 : 0x0001);
    b.append(char(0x20 | hAlign));  // bottom aligned
    b.append(char(0));              // no rotation
    b.append(char(0));              // no indent
    // Which attribute groups the XF sets: a style XF clears the bits of
    // valid groups, a cell XF sets the bits of the groups it overrides.
    b.append(char(style ? 0x00 : 0xF8));
    add32(b, 0);       // no borders
    add32(b, 0);       // no fill
    add16(b, 0x20C0);  // automatic pattern colours
    return b;
}

// Numbers that fit the 30-bit RK form are stored in 4 bytes instead of 8.
bool toRk(double v, quint32* rk) {
    // The range of a signed 30-bit integer, since the two lowest bits of an RK value are flags: 2
    // marks an integer, 3 an integer to be divided by 100. So 5 becomes 5 * 4 + 2 = 22.
    constexpr double lo = -536870912.0;
    constexpr double hi = 536870911.0;
    if (v == std::floor(v) && v >= lo && v <= hi) {
        *rk = (quint32(qint32(v)) << 2) | 2u;
        return true;
    }
    // Tries the value as hundredths: 12.34 gives 1234 and is stored as 1234 * 4 + 3 = 4939.
    // Dividing back must give exactly the same double, otherwise the value would lose precision,
    // so 0.125 is refused and goes out as a full NUMBER record.
    const double hundred = std::round(v * 100.0);
    if (hundred >= lo && hundred <= hi && hundred / 100.0 == v) {
        *rk = (quint32(qint32(hundred)) << 2) | 3u;
        return true;
    }
    return false;
}

// Replaces one character by one, then cuts to 31. A name that is empty or blank after that becomes
// "Sheet". Uniqueness is left to addSheet.
QString sanitizeSheetName(const QString& name) {
    QString s = name;
    for (QChar& c : s) {
        if (QStringLiteral("[]:*?/\\").contains(c)) {
            c = QLatin1Char('_');
        }
    }
    s = s.left(31);
    if (s.trimmed().isEmpty()) {
        s = QStringLiteral("Sheet");
    }
    return s;
}

}  // namespace

// Orders the keys of the XF map. It must compare the same fields as operator==; a field left out
// would make two different formats share one XF.
bool CellFormat::operator<(const CellFormat& o) const {
    return std::tie(numberFormat, bold, align) < std::tie(o.numberFormat, o.bold, o.align);
}

bool CellFormat::operator==(const CellFormat& o) const {
    return numberFormat == o.numberFormat && bold == o.bold && align == o.align;
}

double spreadsheetDate(const QDate& date) {
    // 1 January 2000 gives 36526. Starting at 30 December 1899 makes the numbers agree with
    // spreadsheet programs from 1 March 1900 on, because those count a 29 February 1900 that did
    // not exist.
    return double(QDate(1899, 12, 30).daysTo(date));
}

double spreadsheetDate(const QDateTime& dateTime) {
    const QTime t = dateTime.time();
    // The time is taken as it stands in `dateTime`, without time zone conversion; noon adds
    // 43200000 / 86400000 = 0.5.
    return spreadsheetDate(dateTime.date()) + double(t.msecsSinceStartOfDay()) / 86400000.0;
}

void XlsWorkbook::Sheet::setText(int row, int column, const QString& text,
                                 const CellFormat& format) {
    // Creates the cell or reuses the one already there, so the last call for a position wins,
    // format included. The position is not checked until the workbook is written.
    Cell& c = cells_[{row, column}];
    c.isText = true;
    c.text = text.left(kMaxTextLength);
    c.number = 0;
    c.format = format;
}

void XlsWorkbook::Sheet::setNumber(int row, int column, double value, const CellFormat& format) {
    Cell& c = cells_[{row, column}];
    c.isText = false;
    c.text.clear();
    c.number = value;
    c.format = format;
}

void XlsWorkbook::Sheet::setColumnWidth(int column, double characters) {
    widths_[column] = characters;
}

XlsWorkbook::Sheet& XlsWorkbook::addSheet(const QString& name) {
    const QString base = sanitizeSheetName(name);
    QString candidate = base;
    // Names that differ only in case count as the same, as spreadsheet programs treat them.
    auto taken = [this](const QString& n) {
        for (const auto& s : sheets_) {
            if (s->name().compare(n, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
        return false;
    };
    // The base is shortened to make room for the number, keeping the result within 31 characters:
    // " (2)" leaves 27 for the base. Each round starts from `base` again, so suffixes do not pile
    // up.
    for (int k = 2; taken(candidate); ++k) {
        const QString suffix = QStringLiteral(" (%1)").arg(k);
        candidate = base.left(31 - suffix.size()) + suffix;
    }
    sheets_.push_back(std::make_unique<Sheet>(candidate));
    // Sheets are held by pointer, so this reference stays valid when later sheets make the vector
    // grow.
    return *sheets_.back();
}

QByteArray XlsWorkbook::toBytes(QString* error) const {
    std::vector<const Sheet*> sheets;
    for (const auto& s : sheets_) {
        sheets.push_back(s.get());
    }
    // Lives until the function returns because `sheets` may point to it; the workbook itself is
    // const and gains no sheet.
    Sheet fallback(QStringLiteral("Sheet1"));
    if (sheets.empty()) {
        sheets.push_back(&fallback);  // a workbook has at least one sheet
    }

    // Formats, XFs and shared strings used by the cells.
    std::map<QString, quint16> formatIndex;
    std::map<CellFormat, quint16> xfIndex;
    // Entered before any cell is seen, so the default format is sure to get index 15, which the
    // column records use too. The next new format gets 15 + 1 = 16.
    xfIndex[CellFormat{}] = kFirstCellXf;
    QHash<QString, quint32> stringIndex;
    QStringList strings;
    quint32 stringRefs = 0;
    for (const Sheet* sheet : sheets) {
        for (const auto& [pos, cell] : sheet->cells()) {
            // Checked before anything is written: the sheet loop below narrows rows and columns to
            // 16 bits, which would wrap a position outside the limits onto another cell.
            if (pos.first < 0 || pos.first >= kMaxRows || pos.second < 0 ||
                pos.second >= kMaxColumns) {
                if (error) {
                    *error = QStringLiteral(
                                 "Cell (%1, %2) of sheet \"%3\" lies outside the %4 rows and %5 "
                                 "columns an .xls sheet can hold.")
                                 .arg(pos.first)
                                 .arg(pos.second)
                                 .arg(sheet->name())
                                 .arg(kMaxRows)
                                 .arg(kMaxColumns);
                }
                return QByteArray();
            }
            if (!cell.format.numberFormat.isEmpty() &&
                formatIndex.find(cell.format.numberFormat) == formatIndex.end()) {
                // The size is read before the insertion, so the indexes run without gaps from 164.
                const quint16 next = quint16(kFirstCustomFormat + formatIndex.size());
                formatIndex[cell.format.numberFormat] = next;
            }
            if (xfIndex.find(cell.format) == xfIndex.end()) {
                const quint16 next = quint16(kFirstCellXf + xfIndex.size());
                xfIndex[cell.format] = next;
            }
            if (cell.isText) {
                // Counts every text cell, while `strings` holds each text once: cells "a", "a",
                // "b" give 3 references and 2 strings. The shared string table states both
                // numbers.
                ++stringRefs;
                if (!stringIndex.contains(cell.text)) {
                    stringIndex.insert(cell.text, quint32(strings.size()));
                    strings.append(cell.text);
                }
            }
        }
    }
    // The 15 style XFs count towards the limit, which leaves 3985 different cell formats, the
    // default included.
    if (xfIndex.size() + kFirstCellXf > 4000) {
        if (error) {
            *error = QStringLiteral("The workbook uses more cell formats than an .xls file holds.");
        }
        return QByteArray();
    }

    // ----- workbook globals
    Stream g;
    g.record(kBof, bof(0x0005));
    {
        QByteArray b;
        add16(b, 1200);  // text is UTF-16
        g.record(kCodePage, b);
    }
    {
        QByteArray b;
        add16(b, 0);
        add16(b, 0);
        add16(b, 0x3000);
        add16(b, 0x1E00);
        add16(b, 0x0038);  // horizontal and vertical scroll bars, sheet tabs
        add16(b, 0);       // first sheet active
        add16(b, 0);
        add16(b, 1);       // one sheet selected
        add16(b, 0x0258);  // tab bar ratio
        g.record(kWindow1, b);
    }
    {
        QByteArray b;
        add16(b, 0);  // dates count from 1900
        g.record(kDateMode, b);
    }
    // Fonts 0-3 (index 4 does not exist in the format): 1 is the bold one.
    g.record(kFont, font(false));
    g.record(kFont, font(true));
    g.record(kFont, font(false));
    g.record(kFont, font(false));
    // Goes in order of the format code rather than the index, which does no harm because each
    // FORMAT record carries its own index.
    for (const auto& [code, index] : formatIndex) {
        QByteArray b;
        add16(b, index);
        addUnicodeString(b, code, false);
        g.record(kFormat, b);
    }
    for (int i = 0; i < kFirstCellXf; ++i) {
        g.record(kXf, xf(0, 0, true, 0));
    }
    {
        // An XF record carries no index, only its place in the sequence, so the formats have to be
        // sorted from map order into the order in which their numbers were given. The pointers
        // refer to keys inside `xfIndex`, which stays unchanged from here on.
        std::vector<std::pair<quint16, const CellFormat*>> byIndex;
        for (const auto& [fmt, index] : xfIndex) {
            byIndex.emplace_back(index, &fmt);
        }
        std::sort(byIndex.begin(), byIndex.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [index, fmt] : byIndex) {
            const quint16 numberFormat =
                fmt->numberFormat.isEmpty() ? 0 : formatIndex.at(fmt->numberFormat);
            g.record(kXf, xf(fmt->bold ? 1 : 0, numberFormat, false, quint8(fmt->align)));
        }
    }
    {
        QByteArray b;
        add16(b, 0x8000);   // built-in style on XF 0
        b.append(char(0));  // "Normal"
        b.append(char(0xFF));
        g.record(kStyle, b);
    }
    std::vector<qsizetype> sheetOffsetAt;
    for (const Sheet* sheet : sheets) {
        QByteArray b;
        add32(b, 0);        // stream offset of the sheet, patched below
        b.append(char(0));  // visible
        b.append(char(0));  // worksheet
        addUnicodeString(b, sheet->name(), true);
        // Taken before the record is added: 4 bytes of record header, then the offset field that
        // opens the body.
        sheetOffsetAt.push_back(g.data.size() + 4);
        g.record(kBoundSheet, b);
    }

    // Shared strings, continued over CONTINUE records where they do not fit
    // one record; EXTSST indexes every dsst-th string for quick lookup.
    {
        // Grows with the table so that the index keeps to at most 128 entries of 8 bytes and fits
        // one record. 10000 strings give 10000 / 128 + 1 = 79, hence 127 entries.
        const quint16 dsst = quint16(std::max<qsizetype>(8, strings.size() / 128 + 1));
        QByteArray extsst;
        add16(extsst, dsst);
        QByteArray cur;
        add32(cur, stringRefs);
        add32(cur, quint32(strings.size()));
        bool first = true;
        // The first block goes out as SST, later ones as CONTINUE. `cur` holds only what has not
        // been written yet.
        auto flush = [&] {
            g.record(first ? kSst : kContinue, cur);
            first = false;
            cur.clear();
        };
        for (qsizetype i = 0; i < strings.size(); ++i) {
            const QString& s = strings.at(i);
            const bool high = needsHighBytes(s);
            const int charBytes = high ? 2 : 1;
            // The 3-byte string header and its first character stay together.
            if (cur.size() + 3 + (s.isEmpty() ? 0 : charBytes) > kMaxRecordData) {
                flush();
            }
            if (i % dsst == 0) {
                // Position of the string in the whole stream, then within its record. `cur` is not
                // in the stream yet, so the 4 bytes of its coming header are added; the first
                // string, after the two counts, lies 12 bytes into its record. This must follow
                // the flush above, which may move the string to a new record.
                add32(extsst, quint32(g.data.size() + 4 + cur.size()));
                add16(extsst, quint16(4 + cur.size()));
                add16(extsst, 0);
            }
            add16(cur, quint16(s.size()));
            cur.append(char(high ? 1 : 0));
            qsizetype done = 0;
            while (done < s.size()) {
                // Rounds down to whole characters, so a two-byte character is not torn apart; an
                // odd byte at the end of the record stays unused.
                qsizetype room = (kMaxRecordData - cur.size()) / charBytes;
                if (room == 0) {
                    flush();
                    cur.append(char(high ? 1 : 0));  // a continued string repeats its flags
                    // One byte of the new record is taken by the flags, leaving 8223 narrow or
                    // 4111 wide characters.
                    room = (kMaxRecordData - 1) / charBytes;
                }
                const qsizetype take = std::min(room, s.size() - done);
                addChars(cur, s, done, take, high);
                done += take;
            }
        }
        // Writes the last block, and also the SST with its two zero counts when there are no
        // strings.
        flush();
        g.record(kExtSst, extsst);
    }
    g.record(kEof, QByteArray());

    // ----- sheets
    QByteArray workbook = g.data;
    for (std::size_t si = 0; si < sheets.size(); ++si) {
        const Sheet* sheet = sheets[si];
        // The sheet is appended at the end of this round, so the present size is where its BOF
        // record will stand. Appending anything in between would make the offset wrong.
        put32(workbook, sheetOffsetAt[si], quint32(workbook.size()));
        Stream s;
        s.record(kBof, bof(0x0010));
        {
            QByteArray b;
            add16(b, 8);
            s.record(kDefColWidth, b);
        }
        for (const auto& [column, characters] : sheet->columnWidths()) {
            // A width outside the sheet is dropped silently, unlike a cell there, which fails the
            // whole workbook.
            if (column < 0 || column >= kMaxColumns) {
                continue;
            }
            QByteArray b;
            add16(b, quint16(column));
            add16(b, quint16(column));
            // Widths are stored in 1/256 of a character: 12.5 becomes 3200. The clamp to 255 keeps
            // the product, at most 65280, within 16 bits.
            add16(b, quint16(std::clamp(characters, 0.0, 255.0) * 256.0));
            add16(b, kFirstCellXf);
            add16(b, 0);
            add16(b, 0);
            s.record(kColInfo, b);
        }
        {
            int firstRow = 0, lastRow = -1, firstCol = 0, lastCol = -1;
            bool any = false;
            for (const auto& [pos, cell] : sheet->cells()) {
                if (!any) {
                    firstRow = lastRow = pos.first;
                    firstCol = lastCol = pos.second;
                    any = true;
                }
                firstRow = std::min(firstRow, pos.first);
                lastRow = std::max(lastRow, pos.first);
                firstCol = std::min(firstCol, pos.second);
                lastCol = std::max(lastCol, pos.second);
            }
            QByteArray b;
            // The last row and column are stored one past the end: cells (2, 1) and (5, 3) give
            // rows 2 to 6 and columns 1 to 4. An empty sheet gives four zeros. Rows need 32 bits
            // because the end can be 65536.
            add32(b, quint32(any ? firstRow : 0));
            add32(b, quint32(any ? lastRow + 1 : 0));
            add16(b, quint16(any ? firstCol : 0));
            add16(b, quint16(any ? lastCol + 1 : 0));
            add16(b, 0);
            s.record(kDimensions, b);
        }
        // The map is sorted by row and then column, so the cell records come out in that order
        // however the cells were set.
        for (const auto& [pos, cell] : sheet->cells()) {
            QByteArray b;
            add16(b, quint16(pos.first));
            add16(b, quint16(pos.second));
            // The scan at the top entered the format of every cell, so `at` finds it; the string
            // lookup below relies on the same scan.
            add16(b, xfIndex.at(cell.format));
            if (cell.isText) {
                add32(b, stringIndex.value(cell.text));
                s.record(kLabelSst, b);
            } else if (!std::isfinite(cell.number)) {
                b.append(char(0x24));  // #NUM!
                b.append(char(1));     // an error, not a boolean
                s.record(kBoolErr, b);
            } else if (quint32 rk; toRk(cell.number, &rk)) {
                add32(b, rk);
                s.record(kRk, b);
            } else {
                addDouble(b, cell.number);
                s.record(kNumber, b);
            }
        }
        {
            QByteArray b;
            // Grid lines, headings, zeros, default colours, outline symbols;
            // the first sheet is the selected, active one.
            add16(b, si == 0 ? 0x06B6 : 0x00B6);
            add16(b, 0);
            add16(b, 0);
            add16(b, 64);
            add16(b, 0);
            add16(b, 0);
            add16(b, 0);
            add16(b, 0);
            add16(b, 0);
            s.record(kWindow2, b);
        }
        s.record(kEof, QByteArray());
        workbook.append(s.data);
    }

    CompoundFile file;
    // Programs find the BIFF8 data by this stream name.
    file.addStream(QStringLiteral("Workbook"), workbook);
    return file.toBytes();
}

bool XlsWorkbook::save(const QString& path, QString* error) const {
    // Built before the file is opened, so a workbook that cannot be written leaves an existing
    // file at `path` as it was.
    const QByteArray bytes = toBytes(error);
    if (bytes.isEmpty()) {
        return false;
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // or short write does not damage the old file. The size comparison catches the short write.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

}  // namespace spreadsheet
