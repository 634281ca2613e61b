/*
 * Builds a Lotus 1-2-3 or Quattro Pro worksheet in memory and serialises it as a flat run of
 * binary records. The setters check positions and fill the cell and width maps; nothing is encoded
 * until bytes() walks them. Setters may therefore run in any order before bytes(), which leaves
 * the maps unchanged. The variant affects just the version word in the opening record and the way
 * label text is ended or measured.
 */
#include "platform/report/lotus_worksheet.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace report {

namespace {

enum : quint16 {
    kBof = 0x0000,
    kEof = 0x0001,
    kCalcMode = 0x0002,
    kCalcOrder = 0x0003,
    kRange = 0x0006,
    kColumnWidth = 0x0008,
    kNumber = 0x000E,
    kLabel = 0x000F,
};

void putU16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

// Frames a body as type, length, then data, both numbers little-endian. The length field is 16
// bits, so a body must stay below 65536 bytes.
void record(QByteArray& out, quint16 type, const QByteArray& body) {
    putU16(out, type);
    putU16(out, quint16(body.size()));
    out += body;
}

// Lotus and Quattro text is one byte a character; what Latin-1 cannot
// hold prints as a question mark.
QByteArray singleByte(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        // Works per UTF-16 unit, so control characters such as tabs become '?' and a surrogate
        // pair gives two.
        out += (u >= 0x20 && u < 0x100) ? char(u) : '?';
    }
    return out;
}

}  // namespace

bool LotusWorksheet::setText(int row, int column, const QString& text, Align align) {
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns) {
        return false;
    }
    Cell c;
    c.isText = true;
    c.text = text;
    c.align = align;
    // Replaces whatever the cell held before, text or number.
    cells_[{row, column}] = c;
    return true;
}

bool LotusWorksheet::setNumber(int row, int column, double value, int decimals, bool thousands) {
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns) {
        return false;
    }
    Cell c;
    c.number = value;
    // A negative count selects the general format, and thousands is then ignored.
    if (decimals < 0) {
        c.format = 0x71;  // special, general
    } else {
        // Format byte: bits 4-6 the kind (0 fixed, 4 comma), bits 0-3 decimals.
        c.format = quint8(((thousands ? 4 : 0) << 4) | std::min(decimals, 15));
    }
    cells_[{row, column}] = c;
    return true;
}

void LotusWorksheet::setColumnWidth(int column, int characters) {
    if (column >= 0 && column < kMaxColumns) {
        // The clamp keeps the width within the single byte that bytes() writes for it.
        widths_[column] = std::clamp(characters, 1, 240);
    }
}

QByteArray LotusWorksheet::bytes() const {
    QByteArray out;
    QByteArray body;
    putU16(body, variant_ == Variant::Wk1 ? 0x0406 : 0x5120);
    record(out, kBof, body);

    body.clear();
    body += char(0xFF);  // automatic recalculation
    record(out, kCalcMode, body);
    body.clear();
    body += char(0x00);  // natural order
    record(out, kCalcOrder, body);

    // An empty sheet keeps both at 0, so its range is the single cell at the origin.
    int maxRow = 0;
    int maxColumn = 0;
    for (const auto& [pos, cell] : cells_) {
        maxRow = std::max(maxRow, pos.first);
        maxColumn = std::max(maxColumn, pos.second);
    }
    body.clear();
    putU16(body, 0);
    putU16(body, 0);
    putU16(body, quint16(maxColumn));
    putU16(body, quint16(maxRow));
    record(out, kRange, body);

    for (const auto& [column, width] : widths_) {
        body.clear();
        putU16(body, quint16(column));
        body += char(width);
        record(out, kColumnWidth, body);
    }

    // Cells in column order, rows within: the order 1-2-3 itself writes.
    std::vector<std::pair<std::pair<int, int>, const Cell*>> ordered;
    for (const auto& [pos, cell] : cells_) {
        // The key is swapped to column, row, so below pos.first is the column.
        ordered.push_back({{pos.second, pos.first}, &cell});
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [pos, cell] : ordered) {
        body.clear();
        if (cell->isText) {
            body += char(0xFF);
            putU16(body, quint16(pos.first));
            putU16(body, quint16(pos.second));
            body += cell->align == Align::Right ? '"' : cell->align == Align::Center ? '^' : '\'';
            // Cut after conversion, when one character is one byte, so the count also fits the
            // Quattro length byte.
            const QByteArray text = singleByte(cell->text).left(239);
            if (variant_ == Variant::Wq1) {
                // Quattro Pro keeps the text after the prefix as a string
                // with a length byte in front.
                body += char(text.size());
                body += text;
            } else {
                body += text;
                body += '\0';
            }
            record(out, kLabel, body);
        } else {
            body += char(cell->format);
            putU16(body, quint16(pos.first));
            putU16(body, quint16(pos.second));
            char b[8];
            quint64 bits;
            // Copies the double's bit pattern into an integer so its byte order can be fixed
            // whatever the host.
            std::memcpy(&bits, &cell->number, sizeof bits);
            qToLittleEndian(bits, b);
            body.append(b, 8);
            record(out, kNumber, body);
        }
    }
    record(out, kEof, QByteArray());
    return out;
}

}  // namespace report
