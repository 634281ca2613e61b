#pragma once

#include "platform/report/document.h"

class QPainter;

namespace report {

struct PaintOptions {
    // Pictures drawn finer than this are scaled down first (PDF files stay
    // small); 0 draws them as they are.
    int maxImageDpi = 0;
};

// While one lives, blocks of up to 32 MB come from the heap and stay there
// when freed. Qt's PDF output (files and printing) compresses every page
// through 10 MB buffers that it allocates and frees anew; the C library
// would map and unmap each, page by page, which took half the time of a
// 200-page file. The C library's defaults come back when the last one goes.
class PdfOutputHeap {
  public:
    PdfOutputHeap();
    ~PdfOutputHeap();
    PdfOutputHeap(const PdfOutputHeap&) = delete;
    PdfOutputHeap& operator=(const PdfOutputHeap&) = delete;
};

// Paints a page with the sheet's top left corner at the painter's origin,
// `pixelsPerMm` device pixels to the millimetre. The same code serves the
// viewer, the printer and PDF files, so they show the same page.
void paintPage(QPainter& painter, const Page& page, double pixelsPerMm,
               const PaintOptions& options = {});

}  // namespace report
