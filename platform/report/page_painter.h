#pragma once

#include "platform/report/document.h"

class QPainter;

namespace report {

struct PaintOptions {
    // Pictures drawn finer than this are scaled down first (PDF files stay
    // small); 0 draws them as they are.
    int maxImageDpi = 0;
};

// Paints a page with the sheet's top left corner at the painter's origin,
// `pixelsPerMm` device pixels to the millimetre. The same code serves the
// viewer, the printer and PDF files, so they show the same page.
void paintPage(QPainter& painter, const Page& page, double pixelsPerMm,
               const PaintOptions& options = {});

}  // namespace report
