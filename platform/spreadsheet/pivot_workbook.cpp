/*
 * Builds an .xlsx package around one pivot table, wholly in memory, by writing the XML of each
 * part by hand and zipping the parts. toBytes() first checks the input, then goes through the
 * records once to gather what each field holds and the distinct items of the axis fields, and only
 * then writes the parts. The position of an item in its field's list ties three parts together:
 * the cache definition lists the items, the cache records point at them and the pivot table orders
 * them. Parts find each other by relationship ids, which follow from the order of the targets
 * given. Rows and columns are counted from zero in the code and turned into references such as A1
 * at the last moment. save() takes an empty result as failure and then writes nothing.
 */
#include "platform/spreadsheet/pivot_workbook.h"

#include "platform/zip/zip_writer.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace spreadsheet {

namespace {

constexpr char kMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char kPackageRelNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// The styles of styles.xml's cell formats, by index.
constexpr int kStyleBold = 1;
// These numbers are positions in the cellXfs list that toBytes() writes: 0 plain, 1 bold, 2 the
// data format. A format put in front of them there would shift what every styled cell shows.
constexpr int kStyleData = 2;
// The first format code a workbook defines for itself.
constexpr int kDataNumberFormatId = 164;

// Types not listed here, such as bool and dates, count as text and are written through toString().
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
    }
}

// Only meaningful after isNumber() has said yes: a string would pass as an integer here.
bool isInteger(const QVariant& v) {
    return v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// NaN and the infinities count as blank because a cell's number has no way to write them. A string
// is never blank, even an empty one.
bool isBlank(const QVariant& v) {
    if (v.isNull() || !v.isValid()) {
        return true;
    }
    if (isNumber(v)) {
        return !std::isfinite(v.toDouble());
    }
    return false;
}

// A part's XML written straight into its buffer, which doubles when it
// runs out. A workbook of 100,000 records holds some three million values:
// appended piece by piece to a QByteArray, each piece's checks cost more
// than its bytes, and no value makes a text of its own on its way here.
class XmlBuffer {
  public:
    // The array is resized, not just reserved, since the writes go through raw pointers and must
    // land within its size. What lies beyond at_ is unwritten until take() cuts it off.
    explicit XmlBuffer(qsizetype reserve) {
        bytes_.resize(std::max<qsizetype>(reserve, 64));
        at_ = bytes_.data();
        end_ = at_ + bytes_.size();
    }
    XmlBuffer& operator+=(const char* text) { return append(text, qsizetype(std::strlen(text))); }
    XmlBuffer& operator+=(const QByteArray& text) { return append(text.constData(), text.size()); }
    XmlBuffer& operator+=(char c) {
        *extend(1) = c;
        return *this;
    }
    XmlBuffer& append(const char* data, qsizetype n) {
        std::memcpy(extend(n), data, std::size_t(n));
        return *this;
    }
    // Room for `n` bytes at the end, to be written there.
    char* extend(qsizetype n) {
        // The offset is taken before resize(), which may move the array and leave at_ and end_
        // pointing at the old one. With 64 bytes of which 60 are used, a request for 100 gives
        // max(128, 160) = 160. The pointer returned holds only until the next call that grows the
        // buffer.
        if (end_ - at_ < n) {
            const qsizetype used = at_ - bytes_.data();
            bytes_.resize(std::max(bytes_.size() * 2, used + n));
            at_ = bytes_.data() + used;
            end_ = bytes_.data() + bytes_.size();
        }
        char* const room = at_;
        at_ += n;
        return room;
    }
    // Must be the last call on the buffer: the array is moved out, while at_ and end_ still point
    // into it.
    QByteArray take() {
        bytes_.resize(at_ - bytes_.constData());
        return std::move(bytes_);
    }

  private:
    QByteArray bytes_;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

// The two overloads let appendEscaped() ask for room in the same way whether it writes to an
// XmlBuffer or a QByteArray.
char* extend(XmlBuffer& out, qsizetype n) {
    return out.extend(n);
}

char* extend(QByteArray& out, qsizetype n) {
    const qsizetype start = out.size();
    out.resize(start + n);
    return out.data() + start;
}

template <typename Out>
void appendInteger(Out& out, qint64 value) {
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars() cannot run out
    // of room. It writes no terminator, hence the length passed on.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end - digits);
}

// Floating values get the shortest text that reads back as the same double, with a point whatever
// the locale: 0.1 stays 0.1 and 3.0 becomes 3.
template <typename Out>
void appendNumber(Out& out, const QVariant& v) {
    if (isInteger(v)) {
        appendInteger(out, v.toLongLong());
    } else {
        out += QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
}

// Serves SharedItems::key(), where an integer 3 and a double 3.0 give the same text and so become
// one item.
QByteArray numberText(const QVariant& v) {
    QByteArray text;
    appendNumber(text, v);
    return text;
}

// Text as XML character data or an attribute value: the five special
// characters escaped, characters XML cannot hold left out.
template <typename Out>
void appendEscaped(Out& out, const QString& text) {
    // Most texts are ASCII without anything to escape: those go in as they
    // stand, without a UTF-8 copy of their own.
    const QChar* const chars = text.constData();
    const qsizetype length = text.size();
    // Tabs and line breaks lie below 0x20 too, so a text with one takes the slower way, which
    // keeps them.
    bool plain = true;
    for (qsizetype i = 0; i < length && plain; ++i) {
        const char16_t c = chars[i].unicode();
        plain = c >= 0x20 && c < 0x80 && c != u'&' && c != u'<' && c != u'>' && c != u'"';
    }
    if (plain) {
        // ASCII characters take one byte each in UTF-8, so the length in characters is also the
        // length in bytes.
        char* to = extend(out, length);
        for (qsizetype i = 0; i < length; ++i) {
            to[i] = char(chars[i].unicode());
        }
        return;
    }
    // Else the runs between the characters dealt with appended whole.
    const QByteArray utf8 = text.toUtf8();
    const char* const data = utf8.constData();
    const qsizetype size = utf8.size();
    // Start of the bytes not yet written. For a&b the loop stops at index 1, appends the a and the
    // replacement and sets run to 2; the b follows after the loop.
    qsizetype run = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        const char* replacement = nullptr;
        switch (c) {
            case '&':
                replacement = "&amp;";
                break;
            case '<':
                replacement = "&lt;";
                break;
            case '>':
                replacement = "&gt;";
                break;
            case '"':
                replacement = "&quot;";
                break;
            // These controls are allowed in XML; continue goes on with the outer loop, so they
            // stay part of the current run.
            case '\t':
            case '\n':
            case '\r':
                continue;
            default:
                // The cast matters for text beyond ASCII: its UTF-8 bytes are 0x80 and above,
                // which a signed char holds as negative numbers, and they would be dropped as
                // control characters.
                if (static_cast<unsigned char>(c) >= 0x20) {
                    continue;
                }
                replacement = "";  // left out
        }
        out.append(data + run, i - run);
        out += replacement;
        run = i + 1;
    }
    out.append(data + run, size - run);
}

QByteArray escaped(const QString& text) {
    QByteArray out;
    appendEscaped(out, text);
    return out;
}

// Letters count from 1 with no zero digit, so each step takes one off before dividing. Column 27
// starts as c = 28, gives B, goes on with c = 1, gives A, and comes out as AB. Four letters reach
// 475,254 columns.
template <typename Out>
void appendColumnName(Out& out, int column) {
    char letters[4];
    int n = 0;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) {
        letters[n++] = char('A' + (c - 1) % 26);
    }
    // The loop above finds the last letter first, so they are written back to front.
    while (n > 0) {
        out += letters[--n];
    }
}

// Takes a row and column counted from zero: row 4, column 27 becomes AB5.
template <typename Out>
void appendReference(Out& out, int row, int column) {
    appendColumnName(out, column);
    appendInteger(out, row + 1);
}

// The XML declaration and the opening tag of a spreadsheet part's root.
QByteArray rootElement(const char* name) {
    // The tag is left open after the namespaces, so that callers can add attributes of their own;
    // they have to write the closing bracket themselves.
    QByteArray xml = kXmlHead;
    xml += '<';
    xml += name;
    xml += " xmlns=\"";
    xml += kMainNs;
    xml += "\" xmlns:r=\"";
    xml += kRelNs;
    xml += '"';
    return xml;
}

// One sheet's cells, written row by row as the rows come.
class SheetXml {
  public:
    // `reserve`: the bytes the sheet is expected to take.
    explicit SheetXml(qsizetype reserve = 4096) : xml_(reserve) {
        // The calls must follow the order of the XML, which nothing here checks: columns() if
        // wanted, beginData(), then for each row beginRow(), its cells and endRow(), and finish()
        // once at the end.
        xml_ += rootElement("worksheet");
        xml_ += '>';
    }
    void columns(const std::vector<double>& widths) {
        // A cols element must hold at least one col, so without widths it is left out altogether.
        if (widths.empty()) {
            return;
        }
        xml_ += "<cols>";
        for (std::size_t i = 0; i < widths.size(); ++i) {
            // Columns count from 1 here: the first width goes to min 1 and max 1.
            const QByteArray n = QByteArray::number(qsizetype(i) + 1);
            xml_ += "<col min=\"" + n + "\" max=\"" + n + "\" width=\"" +
                    QByteArray::number(widths[i], 'f', 1) + "\" customWidth=\"1\"/>";
        }
        xml_ += "</cols>";
    }
    void beginData() { xml_ += "<sheetData>"; }
    void beginRow(int row) {
        // Kept for cell(), which needs the row for its references but is given just the column.
        row_ = row;
        xml_ += "<row r=\"";
        appendInteger(xml_, row + 1);
        xml_ += "\">";
    }
    void endRow() { xml_ += "</row>"; }
    void cell(int column, const QVariant& value, int style = 0) {
        // A blank cell is not written at all, not even for its style. The cells after it keep
        // their places because each one carries its own reference.
        if (isBlank(value)) {
            return;
        }
        xml_ += "<c r=\"";
        appendReference(xml_, row_, column);
        xml_ += '"';
        if (style != 0) {
            xml_ += " s=\"";
            appendInteger(xml_, style);
            xml_ += '"';
        }
        if (isNumber(value)) {
            xml_ += "><v>";
            appendNumber(xml_, value);
            xml_ += "</v></c>";
        } else {
            // The text stands in the cell itself, so the package needs no shared string table. The
            // space attribute keeps blanks at the text's start and end, which a reader may
            // otherwise drop.
            xml_ += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
            appendEscaped(xml_, value.toString());
            xml_ += "</t></is></c>";
        }
    }
    QByteArray finish(const QByteArray& tail = {}) {
        // Closes the sheetData that beginData() opened and moves the buffer out, so the object
        // cannot be written to afterwards.
        xml_ += "</sheetData>";
        xml_ += tail;
        xml_ += "</worksheet>";
        return xml_.take();
    }

  private:
    XmlBuffer xml_;
    int row_ = 0;
};

// What a field of the records holds, as the pivot cache describes it.
struct FieldStats {
    // min and max mean something only once number is set. integer starts out true and is cleared
    // by the first floating value, so it too is to be read only together with number.
    bool blank = false;
    bool text = false;
    bool number = false;
    bool integer = true;
    double min = 0;
    double max = 0;
};

// The items of an axis field: each distinct value once (text ignoring
// case), in the order the records bring them.
struct SharedItems {
    // A value's place in items is its number everywhere else, so items are only ever appended.
    // North, NORTH and South give the two items North and South, with ofRecord 0, 0, 1: the first
    // spelling met is the one kept.
    std::vector<QVariant> items;
    QHash<QString, int> index;
    std::vector<int> ofRecord;  // per record: its item
    QHash<QString, int> bySpelling;

    // The leading letter keeps the kinds apart: the number 5 becomes n5 and the text 5 becomes s5,
    // while a blank's m cannot meet the text m, which becomes sm.
    static QString key(const QVariant& v) {
        if (isBlank(v)) {
            return QStringLiteral("m");
        }
        if (isNumber(v)) {
            return QStringLiteral("n") + QString::fromLatin1(numberText(v));
        }
        return QStringLiteral("s") + v.toString().toCaseFolded();
    }
    // Must be called once for each record, in their order and for blanks too, since the cache
    // records look up ofRecord by the record's number.
    void add(const QVariant& v) {
        // A text found again by its own spelling, without folding it.
        const bool text = v.typeId() == QMetaType::QString && !v.isNull();
        if (text) {
            // The string is read in place inside the variant, which the typeId() check above makes
            // valid. Each spelling is thus folded only once, however many records repeat it.
            const auto known = bySpelling.constFind(*static_cast<const QString*>(v.constData()));
            if (known != bySpelling.constEnd()) {
                ofRecord.push_back(*known);
                return;
            }
        }
        const QString k = key(v);
        auto it = index.constFind(k);
        if (it == index.constEnd()) {
            // The new item's number is the size of items before the push below, so these two steps
            // cannot change places.
            it = index.insert(k, int(items.size()));
            // A null value, NaN and infinity share one key and are stored alike as an empty
            // variant.
            items.push_back(isBlank(v) ? QVariant() : v);
        }
        if (text) {
            bySpelling.insert(*static_cast<const QString*>(v.constData()), *it);
        }
        ofRecord.push_back(*it);
    }
    // The items' indexes as the table lists them: blank first, numbers by
    // value, then text ignoring case.
    std::vector<int> sorted() const {
        // Only a list of positions is sorted, while items stays as it is, because the records
        // refer to it by position. Items b, 7, blank, A give the order 2, 1, 3, 0.
        std::vector<int> order(items.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = int(i);
        }
        auto rank = [](const QVariant& v) { return isBlank(v) ? 0 : isNumber(v) ? 1 : 2; };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const QVariant& x = items[std::size_t(a)];
            const QVariant& y = items[std::size_t(b)];
            if (rank(x) != rank(y)) {
                return rank(x) < rank(y);
            }
            if (rank(x) == 1) {
                return x.toDouble() < y.toDouble();
            }
            if (rank(x) == 2) {
                return x.toString().compare(y.toString(), Qt::CaseInsensitive) < 0;
            }
            // Two blanks are equal, and the sort needs false for equal values.
            return false;
        });
        return order;
    }
};

// Writes a value in the form the pivot cache uses, both for the items listed in the definition and
// for the values that stand directly in the records.
template <typename Out>
void appendValueElement(Out& out, const QVariant& v) {
    if (isBlank(v)) {
        out += "<m/>";
    } else if (isNumber(v)) {
        out += "<n v=\"";
        appendNumber(out, v);
        out += "\"/>";
    } else {
        out += "<s v=\"";
        appendEscaped(out, v.toString());
        out += "\"/>";
    }
}

// Says only what differs from the format's defaults, under which a field is taken to hold text. A
// field of the numbers 3 and 2.5 is described as without strings, with numbers, not all of them
// integers, from 2.5 to 3.
QByteArray sharedItemsAttributes(const FieldStats& s) {
    QByteArray a;
    if (!s.text) {
        a += " containsSemiMixedTypes=\"0\" containsString=\"0\"";
    }
    if (s.text && s.number) {
        a += " containsMixedTypes=\"1\"";
    }
    if (s.number) {
        a += " containsNumber=\"1\"";
        if (s.integer) {
            a += " containsInteger=\"1\"";
        }
        a += " minValue=\"" + QByteArray::number(s.min, 'g', QLocale::FloatingPointShortest) +
             "\" maxValue=\"" + QByteArray::number(s.max, 'g', QLocale::FloatingPointShortest) +
             '"';
    }
    if (s.blank) {
        a += " containsBlank=\"1\"";
    }
    return a;
}

// Does nothing but return false when the caller gave no place for the message.
bool fail(QString* error, const QString& text) {
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

constexpr char kOfficeRel[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

QByteArray officeRelation(const char* type) {
    return QByteArray(kOfficeRel) + type;
}

// A part's relationships, numbered rId1, rId2, ... in order: (type, target).
QByteArray relationships(const std::vector<std::pair<QByteArray, QByteArray>>& targets) {
    QByteArray xml = kXmlHead;
    xml += "<Relationships xmlns=\"";
    xml += kPackageRelNs;
    xml += "\">";
    // Ids follow from position alone, so the order of a caller's list has to agree with the rId
    // numbers written into the part that uses them.
    int id = 1;
    for (const auto& [type, target] : targets) {
        xml += "<Relationship Id=\"rId" + QByteArray::number(id++) + "\" Type=\"" + type +
               "\" Target=\"" + target + "\"/>";
    }
    xml += "</Relationships>";
    return xml;
}

}  // namespace

// The pivot table part names its data fields with this text too. The words in front also keep the
// name apart from the field's own, which spreadsheet programs refuse for a data field.
QString PivotWorkbook::dataCaption(const QString& field) {
    return QStringLiteral("Sum of ") + field;
}

QString cellReference(int row, int column) {
    QByteArray out;
    appendReference(out, row, column);
    return QString::fromLatin1(out);
}

// Returns an empty array on failure, with the reason in error if one was given. All checks on the
// input come before the first part is written, and the code below them indexes fields, records and
// axes without checking again.
QByteArray PivotWorkbook::toBytes(QString* error) const {
    // ---- what fits
    if (qsizetype(records.size()) + 1 > kMaxRows) {
        // One row of the record sheet goes to the field names, hence the one added in the test and
        // taken off in the message.
        fail(error, QStringLiteral("There are %1 records, more than the %2 rows a worksheet holds.")
                        .arg(QLocale().toString(qlonglong(records.size())),
                             QLocale().toString(kMaxRows - 1)));
        return {};
    }
    if (fields.isEmpty() || fields.size() > kMaxColumns) {
        fail(error,
             QStringLiteral("A pivot table needs between 1 and %1 fields.").arg(kMaxColumns));
        return {};
    }
    // From here on fields are found by name, so the names must differ: insert() keeps only the
    // last position of a repeated one.
    QHash<QString, int> fieldIndex;
    for (int i = 0; i < fields.size(); ++i) {
        fieldIndex.insert(fields.at(i), i);
    }
    const QStringList arranged = pageFields + rowFields + columnFields + dataFields;
    for (const QString& f : arranged) {
        // Later look-ups use value(), which would quietly answer 0, the first field, for a name
        // that is not there.
        if (!fieldIndex.contains(f)) {
            fail(error, QStringLiteral("The records have no field \"%1\".").arg(f));
            return {};
        }
    }
    for (const QVariantList& r : records) {
        // The loops below read a value for every field from every record and count on this length.
        if (r.size() != fields.size()) {
            fail(error, QStringLiteral("A record holds %1 values for %2 fields.")
                            .arg(r.size())
                            .arg(fields.size()));
            return {};
        }
    }
    const int pageCount = int(pageFields.size());
    // Each page field takes a row, followed by one empty row. With anchorRow 0 and two page
    // fields, these fill rows 0 and 1, row 2 stays empty and the table starts at row 3.
    const int tableTop = anchorRow + pageCount + (pageCount > 0 ? 1 : 0);
    // At least one data row and one data column are counted even when the table is empty or
    // smaller: with firstDataRow 2 and no rows, tableRows is 3. The width follows the longest row.
    const int tableRows = std::max<int>(int(table.size()), firstDataRow + 1);
    int tableColumns = firstDataColumn + 1;
    for (const QVariantList& r : table) {
        tableColumns = std::max<int>(tableColumns, int(r.size()));
    }
    // Start plus size is one past the last row or column, so a table that ends exactly at the
    // limit still passes.
    if (tableTop + tableRows > kMaxRows || anchorColumn + tableColumns > kMaxColumns) {
        fail(error, QStringLiteral("The pivot table is larger than a worksheet."));
        return {};
    }

    // ---- the records' fields as the cache describes them
    const int n = int(fields.size());
    std::vector<FieldStats> stats(std::size_t(n), FieldStats{});
    // Only axis fields get a list of items. For the others the entry stays empty, and that is what
    // later decides how their values are written.
    std::vector<std::optional<SharedItems>> shared(static_cast<std::size_t>(n));
    for (const QString& f : pageFields + rowFields + columnFields) {
        shared[std::size_t(fieldIndex.value(f))].emplace();
    }
    for (const QVariantList& r : records) {
        for (int f = 0; f < n; ++f) {
            const QVariant& v = r.at(f);
            FieldStats& s = stats[std::size_t(f)];
            if (isBlank(v)) {
                s.blank = true;
            } else if (isNumber(v)) {
                const double d = v.toDouble();
                // The first number sets both bounds. Starting from the initial 0 instead would
                // give a field of 5 and 8 a minimum of 0.
                s.min = s.number ? std::min(s.min, d) : d;
                s.max = s.number ? std::max(s.max, d) : d;
                s.number = true;
                // Goes by type, not by value: a double of 2.0 already ends the claim that the
                // field holds integers.
                s.integer = s.integer && isInteger(v);
            } else {
                s.text = true;
            }
            if (shared[std::size_t(f)]) {
                shared[std::size_t(f)]->add(v);
            }
        }
    }

    std::vector<archive::ZipMember> parts;
    auto add = [&parts](const char* name, QByteArray data) {
        parts.push_back({QString::fromLatin1(name), std::move(data), false});
    };

    // ---- package
    QByteArray types = kXmlHead;
    types +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    const char* const overrides[][2] = {
        {"/xl/workbook.xml", "spreadsheetml.sheet.main"},
        {"/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet"},
        {"/xl/worksheets/sheet2.xml", "spreadsheetml.worksheet"},
        {"/xl/styles.xml", "spreadsheetml.styles"},
        {"/xl/pivotTables/pivotTable1.xml", "spreadsheetml.pivotTable"},
        {"/xl/pivotCache/pivotCacheDefinition1.xml", "spreadsheetml.pivotCacheDefinition"},
        {"/xl/pivotCache/pivotCacheRecords1.xml", "spreadsheetml.pivotCacheRecords"},
        {"/docProps/app.xml", "extended-properties"},
    };
    // The short names are completed to full content types here. The core properties have another
    // prefix and so are added separately below; the relationship parts are covered by their
    // extension.
    for (const auto& [part, type] : overrides) {
        types += "<Override PartName=\"" + QByteArray(part) +
                 "\" ContentType=\"application/vnd.openxmlformats-officedocument." + type +
                 "+xml\"/>";
    }
    types +=
        "<Override PartName=\"/docProps/core.xml\" "
        "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/></Types>";
    add("[Content_Types].xml", types);
    add("_rels/.rels",
        relationships(
            {{officeRelation("officeDocument"), "xl/workbook.xml"},
             {QByteArray(kPackageRelNs) + "/metadata/core-properties", "docProps/core.xml"},
             {officeRelation("extended-properties"), "docProps/app.xml"}}));
    {
        // Converted to UTC because the stamp ends in Z. Without a valid creation time the current
        // one is used, so the bytes then differ from run to run.
        const QDateTime when = (created.isValid() ? created : QDateTime::currentDateTime()).toUTC();
        const QByteArray stamp = when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1();
        QByteArray core = kXmlHead;
        core +=
            "<cp:coreProperties "
            "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
            "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
        core += "<dc:title>" + escaped(title) + "</dc:title>";
        core += "<dc:subject>" + escaped(subject) + "</dc:subject>";
        core += "<dc:creator>" + escaped(creator) + "</dc:creator>";
        core += "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" + stamp + "</dcterms:created>";
        core += "</cp:coreProperties>";
        add("docProps/core.xml", core);
        QByteArray app = kXmlHead;
        app +=
            "<Properties "
            "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
            "<Application>" +
            escaped(creator) + "</Application></Properties>";
        add("docProps/app.xml", app);
    }

    // ---- workbook
    {
        QByteArray wb = rootElement("workbook");
        wb += "><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>";
        wb += "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>";
        wb += "<sheet name=\"" + escaped(dataSheetName) + "\" sheetId=\"2\" r:id=\"rId2\"/>";
        // rId4 is the fourth target in the list below, after the two sheets and the styles. The
        // cacheId is the link to the pivot table, whose definition has to name the same number.
        wb += "</sheets><pivotCaches><pivotCache cacheId=\"1\" r:id=\"rId4\"/></pivotCaches>";
        wb += "</workbook>";
        add("xl/workbook.xml", wb);
        add("xl/_rels/workbook.xml.rels",
            relationships({{officeRelation("worksheet"), "worksheets/sheet1.xml"},
                           {officeRelation("worksheet"), "worksheets/sheet2.xml"},
                           {officeRelation("styles"), "styles.xml"},
                           {officeRelation("pivotCacheDefinition"),
                            "pivotCache/pivotCacheDefinition1.xml"}}));
        QByteArray styles = rootElement("styleSheet") + '>';
        const bool customFormat = !dataNumberFormat.isEmpty();
        // The format is defined only when one was given; each later use of its id tests the same
        // condition, so no part refers to an undefined format.
        if (customFormat) {
            styles += "<numFmts count=\"1\"><numFmt numFmtId=\"" +
                      QByteArray::number(kDataNumberFormatId) + "\" formatCode=\"" +
                      escaped(dataNumberFormat) + "\"/></numFmts>";
        }
        styles +=
            "<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Arial\"/></font>"
            "<font><b/><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>"
            "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
            "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
            "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
            "</borders>"
            "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
            "borderId=\"0\"/></cellStyleXfs>"
            "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
            "xfId=\"0\"/>"
            "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
            "applyFont=\"1\"/>";
        // The third entry, the one kStyleData stands for. It is written even without a format of
        // its own, then with number format 0, so the style number stays valid.
        styles +=
            "<xf numFmtId=\"" + QByteArray::number(customFormat ? kDataNumberFormatId : 0) +
            "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
        styles +=
            "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
            "builtinId=\"0\"/></cellStyles></styleSheet>";
        add("xl/styles.xml", styles);
    }

    // ---- sheet 1: the page fields and the table
    {
        SheetXml sheet;
        // Widths count from the sheet's first column, not from the table's. With anchorColumn 1
        // and four table columns there are five, the second of them, for the row labels, being 20.
        std::vector<double> widths(std::size_t(anchorColumn + tableColumns), 12.0);
        widths[std::size_t(anchorColumn)] = 20.0;
        sheet.columns(widths);
        sheet.beginData();
        for (int p = 0; p < pageCount; ++p) {
            sheet.beginRow(anchorRow + p);
            sheet.cell(anchorColumn, pageFields.at(p), kStyleBold);
            sheet.cell(anchorColumn + 1, QStringLiteral("(All)"));
            sheet.endRow();
        }
        for (int r = 0; r < int(table.size()); ++r) {
            sheet.beginRow(tableTop + r);
            const QVariantList& row = table[std::size_t(r)];
            for (int c = 0; c < int(row.size()); ++c) {
                // With firstDataRow 2 and firstDataColumn 1, the cell at row 1 is bold, the one at
                // row 2, column 0 is plain, and a number at row 2, column 1 gets the data style.
                // Text among the data stays plain.
                const bool data = r >= firstDataRow && c >= firstDataColumn;
                const bool heading = r < firstDataRow;
                sheet.cell(anchorColumn + c, row.at(c),
                           data && isNumber(row.at(c)) ? kStyleData
                           : heading                   ? kStyleBold
                                                       : 0);
            }
            sheet.endRow();
        }
        add("xl/worksheets/sheet1.xml", sheet.finish());
        // This relationship is all that ties the pivot table to the sheet; the sheet's own XML
        // does not mention it.
        add("xl/worksheets/_rels/sheet1.xml.rels",
            relationships({{officeRelation("pivotTable"), "../pivotTables/pivotTable1.xml"}}));
    }

    // ---- sheet 2: the records under their field names; the summed fields
    // in the data format, which a spreadsheet program that computes the
    // table afresh takes for the table's sums as well
    const int lastRecordRow = int(records.size());
    // Used again for the cache definition, where the data style marks a field as summed.
    std::vector<int> recordStyles(std::size_t(n), 0);
    for (const QString& f : dataFields) {
        recordStyles[std::size_t(fieldIndex.value(f))] = kStyleData;
    }
    {
        // Room for the longest cells, an inline text of some twenty
        // characters: a buffer that runs out is copied whole into one twice
        // its size, and the room never written costs nothing.
        SheetXml sheet(qsizetype(records.size()) * n * 96 + 4096);
        sheet.beginData();
        sheet.beginRow(0);
        for (int f = 0; f < n; ++f) {
            sheet.cell(f, fields.at(f), kStyleBold);
        }
        sheet.endRow();
        for (int r = 0; r < lastRecordRow; ++r) {
            sheet.beginRow(r + 1);
            const QVariantList& record = records[std::size_t(r)];
            for (int f = 0; f < n; ++f) {
                sheet.cell(f, record.at(f), recordStyles[std::size_t(f)]);
            }
            sheet.endRow();
        }
        add("xl/worksheets/sheet2.xml", sheet.finish());
    }

    // ---- the pivot cache: its source, fields and records
    QByteArray sourceRef;
    // The range takes in the heading row, which names the fields: three records of four fields
    // give A1:D4.
    appendReference(sourceRef, 0, 0);
    sourceRef += ':';
    appendReference(sourceRef, lastRecordRow, n - 1);
    {
        QByteArray def = rootElement("pivotCacheDefinition");
        // refreshOnLoad has the spreadsheet program rebuild the cache from the record sheet when
        // it opens the file.
        def += " r:id=\"rId1\" refreshOnLoad=\"1\" refreshedBy=\"" + escaped(creator) +
               "\" createdVersion=\"3\" refreshedVersion=\"3\" minRefreshableVersion=\"3\" "
               "recordCount=\"" +
               QByteArray::number(qsizetype(records.size())) + "\">";
        // The sheet is found by its name, which must be the one the workbook part gives to the
        // second sheet.
        def += "<cacheSource type=\"worksheet\"><worksheetSource ref=\"" + sourceRef +
               "\" sheet=\"" + escaped(dataSheetName) + "\"/></cacheSource>";
        def += "<cacheFields count=\"" + QByteArray::number(n) + "\">";
        for (int f = 0; f < n; ++f) {
            const bool summed =
                recordStyles[std::size_t(f)] == kStyleData && !dataNumberFormat.isEmpty();
            def += "<cacheField name=\"" + escaped(fields.at(f)) + "\" numFmtId=\"" +
                   QByteArray::number(summed ? kDataNumberFormatId : 0) + "\">";
            def += "<sharedItems" + sharedItemsAttributes(stats[std::size_t(f)]);
            // Items are listed in the order they were found, not sorted, since their position is
            // the number the cache records use.
            if (const auto& s = shared[std::size_t(f)]) {
                def += " count=\"" + QByteArray::number(qsizetype(s->items.size())) + "\">";
                for (const QVariant& item : s->items) {
                    appendValueElement(def, item);
                }
                def += "</sharedItems>";
            } else {
                def += "/>";
            }
            def += "</cacheField>";
        }
        def += "</cacheFields></pivotCacheDefinition>";
        add("xl/pivotCache/pivotCacheDefinition1.xml", def);
        add("xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels",
            relationships({{officeRelation("pivotCacheRecords"), "pivotCacheRecords1.xml"}}));

        XmlBuffer rec(qsizetype(records.size()) * n * 32 + 4096);
        rec += rootElement("pivotCacheRecords");
        rec += " count=\"";
        appendInteger(rec, qsizetype(records.size()));
        rec += "\">";
        for (std::size_t r = 0; r < records.size(); ++r) {
            rec += "<r>";
            for (int f = 0; f < n; ++f) {
                // The choice must match the definition above: a field with listed items is given
                // by item number, all others by their value. In the North, NORTH, South example
                // the three records hold 0, 0 and 1.
                if (const auto& s = shared[std::size_t(f)]) {
                    rec += "<x v=\"";
                    appendInteger(rec, s->ofRecord[r]);
                    rec += "\"/>";
                } else {
                    appendValueElement(rec, records[r].at(f));
                }
            }
            rec += "</r>";
        }
        rec += "</pivotCacheRecords>";
        add("xl/pivotCache/pivotCacheRecords1.xml", rec.take());
    }

    // ---- the pivot table
    {
        QByteArray location;
        // The page fields above lie outside this range. A table of five rows and four columns
        // starting at row 3, column 0 gives A4:D8.
        appendReference(location, tableTop, anchorColumn);
        location += ':';
        appendReference(location, tableTop + tableRows - 1, anchorColumn + tableColumns - 1);
        QByteArray pt = rootElement("pivotTableDefinition");
        pt += " name=\"" + escaped(tableName) +
              "\" cacheId=\"1\" applyNumberFormats=\"0\" applyBorderFormats=\"0\" "
              "applyFontFormats=\"0\" applyPatternFormats=\"0\" applyAlignmentFormats=\"0\" "
              "applyWidthHeightFormats=\"1\" dataCaption=\"Values\" updatedVersion=\"3\" "
              "minRefreshableVersion=\"3\" useAutoFormatting=\"1\" itemPrintTitles=\"1\" "
              "createdVersion=\"3\" indent=\"0\" compact=\"0\" compactData=\"0\" "
              "gridDropZones=\"1\">";
        // The header and data positions are relative to the range's top left cell, so they stay
        // the same wherever the table is anchored.
        pt += "<location ref=\"" + location + "\" firstHeaderRow=\"" +
              QByteArray::number(firstHeaderRow) + "\" firstDataRow=\"" +
              QByteArray::number(firstDataRow) + "\" firstDataCol=\"" +
              QByteArray::number(firstDataColumn) + '"';
        if (pageCount > 0) {
            pt += " rowPageCount=\"" + QByteArray::number(pageCount) + "\" colPageCount=\"1\"";
        }
        pt += "/>";
        pt += "<pivotFields count=\"" + QByteArray::number(n) + "\">";
        // There must be one pivotField for each cache field, in the same order, even for fields
        // the table does not use, as the lists below refer to fields by number.
        for (int f = 0; f < n; ++f) {
            const QString& name = fields.at(f);
            pt += "<pivotField";
            // A field takes one axis at most: named in several lists, it goes to the page first,
            // then to the rows, then to the columns. Being a data field is separate and can come
            // on top.
            if (pageFields.contains(name)) {
                pt += " axis=\"axisPage\"";
            } else if (rowFields.contains(name)) {
                pt += " axis=\"axisRow\"";
            } else if (columnFields.contains(name)) {
                pt += " axis=\"axisCol\"";
            }
            if (dataFields.contains(name)) {
                pt += " dataField=\"1\"";
            }
            pt += " compact=\"0\" outline=\"0\" showAll=\"0\"";
            if (const auto& s = shared[std::size_t(f)]) {
                // The count has one more than the items for the subtotal entry that closes the
                // list. Items b, 7, blank, A give a count of 5: the positions 2, 1, 3, 0 and then
                // the default entry.
                pt += " sortType=\"ascending\"><items count=\"" +
                      QByteArray::number(qsizetype(s->items.size()) + 1) + "\">";
                for (const int i : s->sorted()) {
                    pt += "<item x=\"" + QByteArray::number(i) + "\"/>";
                }
                pt += "<item t=\"default\"/></items></pivotField>";
            } else {
                pt += "/>";
            }
        }
        pt += "</pivotFields>";
        auto fieldList = [&pt](const char* element, const std::vector<int>& indexes) {
            // An empty list is left out entirely, as the format does not want the element without
            // fields in it.
            if (indexes.empty()) {
                return;
            }
            pt += '<';
            pt += element;
            pt += " count=\"" + QByteArray::number(qsizetype(indexes.size())) + "\">";
            for (const int x : indexes) {
                pt += "<field x=\"" + QByteArray::number(x) + "\"/>";
            }
            pt += "</";
            pt += element;
            pt += '>';
        };
        auto indexesOf = [&fieldIndex](const QStringList& names) {
            std::vector<int> indexes;
            for (const QString& f : names) {
                indexes.push_back(fieldIndex.value(f));
            }
            return indexes;
        };
        // The format fixes the order of these elements: row fields, column fields, page fields,
        // data fields.
        fieldList("rowFields", indexesOf(rowFields));
        std::vector<int> columnIndexes = indexesOf(columnFields);
        // Pushed last, so the data captions form the innermost heading level. With two data fields
        // and no column fields, the list is still written and holds just this entry.
        if (dataFields.size() > 1) {
            // Several data fields stand side by side under the values' own field.
            columnIndexes.push_back(-2);
        }
        fieldList("colFields", columnIndexes);
        if (pageCount > 0) {
            pt += "<pageFields count=\"" + QByteArray::number(pageCount) + "\">";
            for (const QString& f : pageFields) {
                pt += "<pageField fld=\"" + QByteArray::number(fieldIndex.value(f)) +
                      "\" hier=\"-1\"/>";
            }
            pt += "</pageFields>";
        }
        if (!dataFields.isEmpty()) {
            pt += "<dataFields count=\"" + QByteArray::number(dataFields.size()) + "\">";
            for (const QString& f : dataFields) {
                pt += "<dataField name=\"" + escaped(dataCaption(f)) + "\" fld=\"" +
                      QByteArray::number(fieldIndex.value(f)) + "\" baseField=\"0\" baseItem=\"0\"";
                if (!dataNumberFormat.isEmpty()) {
                    pt += " numFmtId=\"" + QByteArray::number(kDataNumberFormatId) + '"';
                }
                pt += "/>";
            }
            pt += "</dataFields>";
        }
        pt +=
            "<pivotTableStyleInfo name=\"PivotStyleLight16\" showRowHeaders=\"1\" "
            "showColHeaders=\"1\" showRowStripes=\"0\" showColStripes=\"0\" "
            "showLastColumn=\"1\"/></pivotTableDefinition>";
        add("xl/pivotTables/pivotTable1.xml", pt);
        // Completes the chain from sheet to pivot table to cache definition to cache records.
        add("xl/pivotTables/_rels/pivotTable1.xml.rels",
            relationships({{officeRelation("pivotCacheDefinition"),
                            "../pivotCache/pivotCacheDefinition1.xml"}}));
    }

    return archive::zipBytes(parts, error);
}

bool PivotWorkbook::save(const QString& path, QString* error) const {
    const QByteArray bytes = toBytes(error);
    // An empty array stands for any failure in toBytes(), which has been handed the same error, so
    // nothing is written to the path.
    if (bytes.isEmpty()) {
        return false;
    }
    return archive::writeFileReplacing(path, bytes, error);
}

}  // namespace spreadsheet
