#pragma once

#include "platform/report/report_layout.h"

#include <QRectF>
#include <QString>

#include <vector>

namespace report {

struct EncodedBarcode {
    bool ok = false;
    QString error;             // why the data cannot be encoded
    std::vector<QRectF> bars;  // mm, from the symbol's top left corner
    double width = 0;          // mm
    QString readableText;      // the digits printed under the bars
};

// Encodes data with libzint; bars are sized by the module width (the
// narrowest bar) and stretched to the bar height.
EncodedBarcode encodeBarcode(BarcodeSymbology symbology, const QString& data, double moduleWidth,
                             double barHeight);

// The symbology numbers that items store (0 Codabar, 1 Code 128, 2 Code 39,
// 3 EAN-13, 4 EAN-8, 5 FIM, 6 Interleaved 2 of 5, 7 PostNet, 8 UPC-A,
// 9 UPC-E); false for any other number.
bool symbologyFromIndex(int index, BarcodeSymbology* out);

}  // namespace report
