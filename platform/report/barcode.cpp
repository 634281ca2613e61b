/*
 * Turns a symbology and a text into bar rectangles in millimetres. The text is checked and
 * adjusted, zint encodes it and draws it as a vector, and the vector's rectangles are moved to
 * start at zero and scaled to the wanted module width and bar height. A step that fails returns
 * early with ok still false and a reason in error, so ok must be tested before the bars are used.
 */
#include "platform/report/barcode.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace report {

namespace {

// Ean13 and Ean8 give the same zint constant, so encodeBarcode has to settle the length of the
// text before it encodes.
int zintSymbology(BarcodeSymbology s) {
    switch (s) {
        case BarcodeSymbology::Codabar:
            return BARCODE_CODABAR;
        case BarcodeSymbology::Code128:
            return BARCODE_CODE128;
        case BarcodeSymbology::Code39:
            return BARCODE_CODE39;
        case BarcodeSymbology::Ean13:
        case BarcodeSymbology::Ean8:
            return BARCODE_EANX;
        case BarcodeSymbology::Fim:
            return BARCODE_FIM;
        case BarcodeSymbology::Interleaved2of5:
            return BARCODE_C25INTER;
        case BarcodeSymbology::PostNet:
            return BARCODE_POSTNET;
        case BarcodeSymbology::UpcA:
            return BARCODE_UPCA;
        case BarcodeSymbology::UpcE:
            return BARCODE_UPCE;
    }
    return BARCODE_CODE128;
}

// The error text and the vector belong to the symbol; encodeBarcode copies what it needs into the
// result before this frees them.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

}  // namespace

bool symbologyFromIndex(int index, BarcodeSymbology* out) {
    // The position in this table is the stored number: the order must stay, and a new symbology
    // goes at the end.
    static const BarcodeSymbology table[] = {BarcodeSymbology::Codabar,
                                             BarcodeSymbology::Code128,
                                             BarcodeSymbology::Code39,
                                             BarcodeSymbology::Ean13,
                                             BarcodeSymbology::Ean8,
                                             BarcodeSymbology::Fim,
                                             BarcodeSymbology::Interleaved2of5,
                                             BarcodeSymbology::PostNet,
                                             BarcodeSymbology::UpcA,
                                             BarcodeSymbology::UpcE};
    if (index < 0 || index >= int(std::size(table))) {
        return false;
    }
    *out = table[index];
    return true;
}

EncodedBarcode encodeBarcode(BarcodeSymbology symbology, const QString& data, double moduleWidth,
                             double barHeight) {
    EncodedBarcode result;
    QString text = data.trimmed();
    if (text.isEmpty()) {
        result.error = QStringLiteral("nothing to encode");
        return result;
    }
    // EAN-8 and EAN-13 share one zint symbology that tells them apart by
    // length: an EAN-8 field of 7 or 8 digits must not be read as EAN-13,
    // nor a 12-digit EAN-13 as anything else.
    if (symbology == BarcodeSymbology::Ean8 && text.size() > 8) {
        result.error = QStringLiteral("EAN-8 takes at most 8 digits");
        return result;
    }
    // Fewer than 12 digits get leading zeros, and zint then appends the check digit: 12345678901
    // becomes 012345678901. Unpadded, 8 digits would be read as an EAN-8.
    if (symbology == BarcodeSymbology::Ean13 && text.size() < 12) {
        text = text.rightJustified(12, u'0');
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        result.error = QStringLiteral("out of memory");
        return result;
    }
    symbol->symbology = zintSymbology(symbology);
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    symbol->whitespace_height = 0;
    symbol->border_width = 0;
    symbol->scale = 1.0f;
    const QByteArray bytes = text.toUtf8();
    int rc = ZBarcode_Encode(
        symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    // Codes below ZINT_ERROR are warnings, and the symbol can still be used with them.
    if (rc >= ZINT_ERROR) {
        result.error = QString::fromUtf8(symbol->errtxt);
        return result;
    }
    result.readableText = QString::fromUtf8(reinterpret_cast<const char*>(symbol->text));
    if (result.readableText.isEmpty()) {
        result.readableText = text;
    }
    rc = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (rc >= ZINT_ERROR || !symbol->vector) {
        result.error = QString::fromUtf8(symbol->errtxt);
        return result;
    }
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        minX = std::min(minX, r->x);
        maxX = std::max(maxX, r->x + r->width);
        minY = std::min(minY, r->y);
        maxY = std::max(maxY, r->y + r->height);
    }
    // Also keeps the divisions below from dividing by zero, as when the vector holds no rectangles
    // and the limits keep their start values.
    if (maxX <= minX || maxY <= minY || symbol->width <= 0) {
        result.error = QStringLiteral("empty symbol");
        return result;
    }
    // The symbol's width in modules is known; the vector's unit follows from it.
    const double unitsPerModule = double(maxX - minX) / symbol->width;
    const double sx = moduleWidth / unitsPerModule;
    const double sy = barHeight / double(maxY - minY);
    for (zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        result.bars.emplace_back((r->x - minX) * sx, (r->y - minY) * sy, r->width * sx,
                                 r->height * sy);
    }
    result.width = (maxX - minX) * sx;
    result.ok = true;
    return result;
}

}  // namespace report
