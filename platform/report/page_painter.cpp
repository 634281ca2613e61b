/*
 * Draws the items of a composed page with a QPainter and tunes the C library's heap while PDF
 * output is under way. paintPage scales the painter once, then goes through the items in order, so
 * a later item covers an earlier one. The items share one painter, so each branch sets the pen,
 * brush or font it depends on and undoes any clip or render hint it changed. Positions come in as
 * millimetres and are multiplied by kU on the way.
 */
#include "platform/report/page_painter.h"

#include "platform/report/text_metrics.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace report {

namespace {

int pdfOutputs = 0;  // PdfOutputHeap objects alive

constexpr double kU = TextMetrics::kUnitsPerMm;

// One inch, 25.4 mm, becomes 720 units.
QRectF units(const QRectF& mm) {
    return QRectF(mm.left() * kU, mm.top() * kU, mm.width() * kU, mm.height() * kU);
}

Qt::Alignment alignment(HAlign a) {
    switch (a) {
        case HAlign::Center:
            return Qt::AlignHCenter;
        case HAlign::Right:
            return Qt::AlignRight;
        case HAlign::Left:
            break;
    }
    return Qt::AlignLeft;
}

// A negative width counts as 0, which Qt draws as a hairline one device pixel wide. Flat caps end
// a line exactly at its end points, so pieces that meet do not overlap.
QPen pen(const QColor& color, double widthMm, Qt::PenStyle style = Qt::SolidLine) {
    QPen p(color);
    p.setWidthF(std::max(0.0, widthMm) * kU);
    p.setStyle(style);
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

}  // namespace

PdfOutputHeap::PdfOutputHeap() {
#if defined(__GLIBC__)
    // mallopt acts on the whole process, so just the first of several overlapping objects raises
    // the limits, and the last one to go lowers them.
    if (pdfOutputs++ == 0) {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    }
#endif
}

PdfOutputHeap::~PdfOutputHeap() {
#if defined(__GLIBC__)
    if (--pdfOutputs == 0) {
        // The C library's defaults.
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    }
#endif
}

void paintPage(QPainter& painter, const Page& page, double pixelsPerMm,
               const PaintOptions& options) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Everything below is drawn in units of 1/720 inch, the unit the
    // generator measured text in.
    painter.scale(pixelsPerMm / kU, pixelsPerMm / kU);
    for (const Primitive& primitive : page.items) {
        if (const TextItem* t = std::get_if<TextItem>(&primitive)) {
            const QRectF r = units(t->rect);
            painter.setFont(TextMetrics::font(t->font));
            painter.setPen(t->color);
            const int flags = int(alignment(t->align)) | Qt::AlignVCenter | Qt::TextSingleLine |
                              (t->clip ? 0 : int(Qt::TextDontClip));
            // The clip would stay in force for later items, hence the inner save and restore.
            // Intersecting keeps a clip the caller has set.
            if (t->clip) {
                painter.save();
                painter.setClipRect(r, Qt::IntersectClip);
                painter.drawText(r, flags, t->text);
                painter.restore();
            } else {
                painter.drawText(r, flags, t->text);
            }
        } else if (const ShapeItem* s = std::get_if<ShapeItem>(&primitive)) {
            const QRectF r = units(s->rect);
            // An invalid colour means no fill or no outline. Both are set for every shape, since
            // the painter still holds what the item before it used.
            painter.setBrush(s->brush.isValid() ? QBrush(s->brush) : QBrush(Qt::NoBrush));
            painter.setPen(s->pen.isValid() ? pen(s->pen, s->penWidth) : QPen(Qt::NoPen));
            switch (s->shape) {
                case ShapeKind::Rectangle:
                    painter.drawRect(r);
                    break;
                case ShapeKind::RoundRect: {
                    const double radius = s->cornerRadius * kU;
                    painter.drawRoundedRect(r, radius, radius);
                    break;
                }
                case ShapeKind::Ellipse:
                    painter.drawEllipse(r);
                    break;
            }
        } else if (const LineItem* l = std::get_if<LineItem>(&primitive)) {
            const Qt::PenStyle style = l->style == LineStyle::Dash  ? Qt::DashLine
                                       : l->style == LineStyle::Dot ? Qt::DotLine
                                                                    : Qt::SolidLine;
            painter.setPen(pen(l->color, l->weight, style));
            painter.drawLine(QLineF(l->line.p1() * kU, l->line.p2() * kU));
        } else if (const ImageItem* im = std::get_if<ImageItem>(&primitive)) {
            const QRectF target = units(im->rect);
            QImage image = im->image;
            QRectF source = im->source.isNull() ? QRectF(image.rect()) : im->source;
            if (options.maxImageDpi > 0 && im->rect.width() > 0 && im->rect.height() > 0) {
                // For a picture 50.8 mm wide at a limit of 150 dpi, wantW is 300 pixels, and the
                // width calls for scaling only above 375. The margin spares pictures that are
                // barely too fine a needless loss of sharpness.
                const double wantW = im->rect.width() / 25.4 * options.maxImageDpi;
                const double wantH = im->rect.height() / 25.4 * options.maxImageDpi;
                if (source.width() > wantW * 1.25 || source.height() > wantH * 1.25) {
                    image = image.copy(source.toAlignedRect())
                                .scaled(QSize(std::max(1, int(wantW)), std::max(1, int(wantH))),
                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                    // The picture now holds just the part that was cropped out, so the old source
                    // rectangle no longer applies.
                    source = QRectF(image.rect());
                }
            }
            painter.drawImage(target, image, source);
        } else if (const BarsItem* b = std::get_if<BarsItem>(&primitive)) {
            painter.save();
            // Smoothed edges would put grey between bars and gaps, which makes a symbol harder to
            // scan.
            painter.setRenderHint(QPainter::Antialiasing, false);
            // One brush and one call for all the bars: a printer or a PDF
            // gets the colour once per symbol, not once per bar.
            std::vector<QRectF> bars;
            bars.reserve(b->bars.size());
            for (const QRectF& bar : b->bars) {
                bars.push_back(units(bar));
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(b->color);
            painter.drawRects(bars.data(), int(bars.size()));
            painter.restore();
        }
    }
    painter.restore();
}

}  // namespace report
