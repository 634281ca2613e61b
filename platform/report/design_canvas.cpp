/*
 * Shows the bands of a report section one below the other and lets the user select, move, resize,
 * insert and drop components on them. Positions in the document are millimetres relative to a
 * band; bandArea and componentArea turn them into viewport pixels, and hitTest goes the other way.
 * A mouse press classifies the hit and picks a drag, moves merely update the drag position and
 * repaint, and the release applies the result to the document. The document's signals then bring
 * the scroll bars and the picture up to date. Painting and release share draggedRects and
 * rubberRect, so the outline shown is the one that gets applied.
 */
#include "platform/report/design_canvas.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Sizes in pixels, so handles and grips stay equally easy to hit at any screen resolution. The
// minimum keeps a band of zero height visible and leaves its lower edge within reach of the mouse.
constexpr int kHandle = 6;
constexpr int kBandGap = 1;
constexpr int kMinBandPixels = 6;
constexpr int kEdgeGrip = 3;

QString systemValueText(SystemValueKind kind) {
    switch (kind) {
        case SystemValueKind::PageNumber:
            return QStringLiteral("<Page No>");
        case SystemValueKind::PageCount:
            return QStringLiteral("<Page Count>");
        case SystemValueKind::PageNumberOfCount:
            return QStringLiteral("<Page X of Y>");
        case SystemValueKind::Date:
            return QStringLiteral("<Date>");
        case SystemValueKind::Time:
            return QStringLiteral("<Time>");
        case SystemValueKind::DateTime:
            return QStringLiteral("<Date and Time>");
    }
    return QString();
}

Qt::Alignment alignmentOf(HAlign h, VAlign v) {
    Qt::Alignment a = h == HAlign::Left ? Qt::AlignLeft
                                        : (h == HAlign::Center ? Qt::AlignHCenter : Qt::AlignRight);
    return a | (v == VAlign::Top ? Qt::AlignTop
                                 : (v == VAlign::Center ? Qt::AlignVCenter : Qt::AlignBottom));
}

// Gives "[orders.total]" for a field with its pipeline, "[total]" without one.
QString fieldText(const QString& pipeline, const QString& field) {
    if (field.isEmpty()) {
        return QStringLiteral("(no field)");
    }
    return QLatin1Char('[') + (pipeline.isEmpty() ? field : pipeline + QLatin1Char('.') + field) +
           QLatin1Char(']');
}

}  // namespace

// The canvas keeps a reference to the document, which must therefore outlive it.
DesignCanvas::DesignCanvas(DesignDocument& document, QWidget* parent)
    : QAbstractScrollArea(parent), doc_(document) {
    setObjectName(QStringLiteral("dsgCanvas"));
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Without tracking, Qt sends moves only while a button is held, and the cursor could not
    // change over handles and band edges.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    // A change may alter band heights or the page width, so the scroll ranges are refreshed before
    // the repaint; a new selection needs the repaint alone.
    connect(&doc_, &DesignDocument::changed, this, [this] {
        updateScrollBars();
        viewport()->update();
    });
    connect(&doc_, &DesignDocument::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&doc_, &DesignDocument::sectionChanged, this, [this] {
        // The index refers to the bands of the section that was shown before, so it cannot be
        // carried over.
        setCurrentBand(-1);
        updateScrollBars();
        viewport()->update();
    });
    updateScrollBars();
}

DesignCanvas::~DesignCanvas() = default;

// Arms the next press in a band to draw a new component of this kind; an empty kind returns to
// selecting. The release of such a drag clears it again, so one choice inserts one component.
void DesignCanvas::setInsertKind(std::optional<ComponentKind> kind) {
    insertKind_ = kind;
    viewport()->setCursor(kind ? Qt::CrossCursor : Qt::ArrowCursor);
}

void DesignCanvas::setShowGrid(bool show) {
    showGrid_ = show;
    viewport()->update();
}

// Signals real changes only, so a listener may call this again with the same index without
// starting a loop.
void DesignCanvas::setCurrentBand(int index) {
    if (index != currentBand_) {
        currentBand_ = index;
        emit currentBandChanged(index);
        viewport()->update();
    }
}

// Screen resolution divided by the length of an inch: 96 dots per inch give about 3.78 pixels to a
// millimetre. Conversions between pixels and millimetres in this class go through this factor.
double DesignCanvas::pixelsPerMm() const {
    return logicalDpiX() / kMmPerInch;
}

int DesignCanvas::contentWidth() const {
    return int(std::ceil(doc_.layout().page.printableWidth() * pixelsPerMm())) + 1;
}

// Tops of the band bodies in content pixels, before scrolling, each below its own caption. One
// more entry at the end holds the total height, so the result is never empty and contentHeight can
// take the last element.
std::vector<int> DesignCanvas::bandTops() {
    std::vector<int> tops;
    int y = 0;
    for (const DesignBand& b : doc_.bands()) {
        y += kCaption;
        tops.push_back(y);
        y += std::max(kMinBandPixels, int(std::lround(b.band->height * pixelsPerMm()))) + kBandGap;
    }
    tops.push_back(y);
    return tops;
}

int DesignCanvas::contentHeight() {
    return bandTops().back();
}

// Where the content's origin lies in the viewport: past the rulers and moved back by the scroll
// position.
QPoint DesignCanvas::offset() const {
    return QPoint(kRuler + 1 - horizontalScrollBar()->value(),
                  kRuler + 1 - verticalScrollBar()->value());
}

// The ranges cover what does not fit in the view, including the ruler and a margin of 8 pixels.
// When all of it fits, the range is 0 to 0.
void DesignCanvas::updateScrollBars() {
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth() + kRuler + 8 - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() + kRuler + 8 - view.height()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
}

void DesignCanvas::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// The rulers are painted in the viewport but keep their place on the screen, so the old pixels
// cannot simply be shifted; all of it is drawn again.
void DesignCanvas::scrollContentsBy(int, int) {
    viewport()->update();
}

QRect DesignCanvas::bandArea(int index) {
    const auto tops = bandTops();
    // The last entry of tops is the total height and not a band, hence index + 1.
    if (index < 0 || index + 1 >= int(tops.size())) {
        return QRect();
    }
    const QPoint o = offset();
    // The next band's caption and the gap lie between this area and the next.
    const int height = index + 2 < int(tops.size()) ? tops[index + 1] - tops[index] - kCaption
                                                    : tops[index + 1] - tops[index];
    return QRect(o.x(), o.y() + tops[index], contentWidth(), height - kBandGap);
}

// Gives an empty rectangle for a name that the document does not know or that lies in no band.
// Sizes are raised to one pixel, so a line of zero thickness can still be seen and clicked.
QRect DesignCanvas::componentArea(const QString& name) {
    const Component* c = doc_.component(name);
    const int band = doc_.bandOf(name);
    if (c == nullptr || band < 0) {
        return QRect();
    }
    const QRect area = bandArea(band);
    const double px = pixelsPerMm();
    return QRectF(area.left() + c->left * px, area.top() + c->top * px,
                  std::max(1.0, c->width * px), std::max(1.0, c->height * px))
        .toAlignedRect();
}

// Handles are numbered clockwise from the top left corner: 0, 2, 4 and 6 are corners, 1 and 5 the
// middles of top and bottom, 3 and 7 those of the right and left side. draggedRects and the cursor
// table in mouseMoveEvent depend on this numbering; handle must be 0 to 7.
QRect DesignCanvas::handleArea(const QString& name, int handle) {
    const QRect r = componentArea(name);
    const int xs[] = {r.left(),  r.center().x(), r.right(), r.right(),
                      r.right(), r.center().x(), r.left(),  r.left()};
    const int ys[] = {r.top(),    r.top(),    r.top(),    r.center().y(),
                      r.bottom(), r.bottom(), r.bottom(), r.center().y()};
    return QRect(xs[handle] - kHandle / 2, ys[handle] - kHandle / 2, kHandle, kHandle);
}

// Tells what lies under a viewport point. The order of the tests sets the priority: handles of the
// selection, then for each band its caption, its lower edge and its components. The position in
// millimetres is filled in only for a point in a band's body or on its edge.
DesignCanvas::Hit DesignCanvas::hitTest(const QPoint& pos) {
    Hit hit;
    const auto bands = doc_.bands();
    const double px = pixelsPerMm();
    // Handles come first because they reach beyond their component, into a neighbour or another
    // band, and must stay usable there.
    for (const QString& name : doc_.selection()) {
        for (int h = 0; h < 8; ++h) {
            if (handleArea(name, h).adjusted(-1, -1, 1, 1).contains(pos)) {
                hit.band = doc_.bandOf(name);
                hit.component = name;
                hit.handle = h;
                return hit;
            }
        }
    }
    for (int i = 0; i < int(bands.size()); ++i) {
        const QRect area = bandArea(i);
        const QRect caption(area.left(), area.top() - kCaption, area.width(), kCaption);
        if (caption.contains(pos)) {
            hit.band = i;
            hit.caption = true;
            return hit;
        }
        // The body counts as wide as the viewport, so a click to the right of the page still
        // reaches the band beside it.
        const QRect body(area.left(), area.top(), std::max(area.width(), viewport()->width()),
                         area.height());
        // The grip reaches below the body, over the gap and the first pixels of the next band's
        // caption. As the bands are tried from the top, those pixels belong to the edge above
        // them.
        if (!body.adjusted(0, 0, 0, kEdgeGrip).contains(pos)) {
            continue;
        }
        hit.band = i;
        hit.mm = QPointF((pos.x() - area.left()) / px, (pos.y() - area.top()) / px);
        // The edge wins over components, so a band can still be resized when a component reaches
        // down to its end.
        if (std::abs(pos.y() - area.bottom()) <= kEdgeGrip) {
            hit.bandEdge = true;
            return hit;
        }
        // The top-most component under the point: the last one drawn.
        const auto& components = bands[i].band->components;
        for (auto it = components.rbegin(); it != components.rend(); ++it) {
            if (componentArea((*it)->name).adjusted(-1, -1, 1, 1).contains(pos)) {
                hit.component = (*it)->name;
                break;
            }
        }
        return hit;
    }
    return hit;
}

// ---------------------------------------------------------------- painting

void DesignCanvas::paintComponent(QPainter& p, const Component& c, const QRectF& r) const {
    const double px = pixelsPerMm();
    p.save();
    // Keeps long texts and thick lines from spilling over neighbours; the one extra pixel leaves
    // room for the outline.
    p.setClipRect(r.adjusted(-1, -1, 1, 1));
    if (const auto* t = dynamic_cast<const TextComponent*>(&c)) {
        if (t->background.isValid()) {
            p.fillRect(r, t->background);
        }
        QFont font(t->font.family);
        // Points become millimetres and then pixels: 12 points at 96 dots per inch give 12 / 72 *
        // 96 = 16 pixels. The pixel size keeps the text in proportion to the component's
        // rectangle, and at least 1 is needed because Qt rejects a pixel size of zero.
        font.setPixelSize(std::max(1, int(std::lround(t->font.pointSize * kMmPerInch / 72 * px))));
        font.setBold(t->font.bold);
        font.setItalic(t->font.italic);
        font.setUnderline(t->font.underline);
        font.setStrikeOut(t->font.strikeOut);
        p.setFont(font);
        p.setPen(t->color.isValid() ? t->color : Qt::black);
        QString text;
        switch (c.kind()) {
            case ComponentKind::Label:
            case ComponentKind::Memo:
                text = t->text;
                break;
            case ComponentKind::DBText:
            case ComponentKind::DBMemo:
                text = fieldText(t->pipeline, t->field);
                break;
            case ComponentKind::SystemValue:
                text = systemValueText(t->systemValue);
                break;
            case ComponentKind::Calc:
                // Shows the calculation itself, the function's name with the field in brackets, as
                // no data is read here.
                text = aggregateName(t->function) + QLatin1Char('(') + t->field + QLatin1Char(')');
                break;
            default:
                text = QLatin1Char('<') + c.name + QLatin1Char('>');
        }
        p.drawText(r, int(alignmentOf(t->hAlign, t->vAlign)) | (t->wordWrap ? Qt::TextWordWrap : 0),
                   text);
    } else if (const auto* s = dynamic_cast<const ShapeComponent*>(&c)) {
        p.setBrush(s->brush.isValid() ? QBrush(s->brush) : Qt::NoBrush);
        // Thin pens are raised to one pixel. Without a valid colour nothing is stroked, and the
        // dotted frame alone marks the shape.
        p.setPen(s->pen.isValid() ? QPen(s->pen, std::max(1.0, s->penWidth * px)) : Qt::NoPen);
        switch (s->shape) {
            case ShapeKind::Rectangle:
                p.drawRect(r);
                break;
            case ShapeKind::RoundRect:
                p.drawRoundedRect(r, s->cornerRadius * px, s->cornerRadius * px);
                break;
            case ShapeKind::Ellipse:
                p.drawEllipse(r);
                break;
        }
    } else if (const auto* l = dynamic_cast<const LineComponent*>(&c)) {
        QPen pen(l->color, std::max(1.0, l->weight * px));
        pen.setStyle(l->style == LineStyle::Solid
                         ? Qt::SolidLine
                         : (l->style == LineStyle::Dash ? Qt::DashLine : Qt::DotLine));
        p.setPen(pen);
        switch (l->position) {
            case LinePosition::Top:
                p.drawLine(r.topLeft(), r.topRight());
                break;
            case LinePosition::Bottom:
                p.drawLine(r.bottomLeft(), r.bottomRight());
                break;
            case LinePosition::Left:
                p.drawLine(r.topLeft(), r.bottomLeft());
                break;
            case LinePosition::Right:
                p.drawLine(r.topRight(), r.bottomRight());
                break;
        }
    } else if (const auto* im = dynamic_cast<const ImageComponent*>(&c)) {
        if (!im->image.isNull()) {
            p.drawImage(r, im->image);
        } else {
            p.setPen(Qt::gray);
            p.drawLine(r.topLeft(), r.bottomRight());
            p.drawLine(r.bottomLeft(), r.topRight());
            p.setPen(Qt::black);
            p.drawText(r, Qt::AlignCenter,
                       c.kind() == ComponentKind::DBImage ? fieldText(im->pipeline, im->field)
                                                          : QStringLiteral("(no picture)"));
        }
    } else if (const auto* b = dynamic_cast<const BarcodeComponent*>(&c)) {
        // The stripes do not encode the data; they only show the place and the module width. A
        // stripe is at least one pixel wide, which also guarantees that the loop moves on.
        const double bar = std::max(1.0, b->moduleWidth * px);
        const double textHeight = b->showText ? std::min(r.height() / 3, 12.0) : 0;
        int n = 0;
        for (double x = r.left(); x < r.right(); x += bar, ++n) {
            // Leaves out slots 0, 5 and 7 of every nine, which looks irregular enough for a
            // barcode. For n = 5 the sum is 35 + 1 = 36, divisible by 3, so a gap; for n = 6 it is
            // 42 + 2 = 44, so a bar.
            if ((n * 7 + n / 3) % 3 != 0) {
                p.fillRect(QRectF(x, r.top(), bar, r.height() - textHeight), b->color);
            }
        }
        if (b->showText) {
            p.setPen(b->color);
            p.drawText(
                QRectF(r.left(), r.bottom() - textHeight, r.width(), textHeight), Qt::AlignCenter,
                c.kind() == ComponentKind::DBBarcode ? fieldText(b->pipeline, b->field) : b->data);
        }
    } else if (const auto* sub = dynamic_cast<const SubReportComponent*>(&c)) {
        p.fillRect(r, QColor(235, 242, 252));
        p.setPen(QColor(60, 90, 140));
        p.drawText(
            r.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
            QStringLiteral("Sub-report %1 over %2 (double-click to design)")
                .arg(c.name, sub->section().pipeline.isEmpty() ? QStringLiteral("no pipeline")
                                                               : sub->section().pipeline));
    } else if (const auto* x = dynamic_cast<const CrossTabComponent*>(&c)) {
        p.setPen(x->gridColor);
        // Rows of 5 mm, but not under 8 pixels, and columns four times as wide. The lines are only
        // a hint, as the real rows and columns depend on the data.
        const double cell = std::max(8.0, 5 * px);
        for (double y = r.top(); y < r.bottom(); y += cell) {
            p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        }
        for (double cx = r.left(); cx < r.right(); cx += 4 * cell) {
            p.drawLine(QPointF(cx, r.top()), QPointF(cx, r.bottom()));
        }
        // Painted after the lines, so the caption strip covers those that cross it.
        p.fillRect(QRectF(r.left(), r.top(), r.width(), std::min(cell, r.height())),
                   x->captionBackground);
        p.setPen(x->color);
        p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("Cross-tab over %1")
                       .arg(x->pipeline.isEmpty() ? QStringLiteral("no pipeline") : x->pipeline));
    }
    // Ends the clipping and drops the component's own pen and brush before the frame is drawn.
    p.restore();
    // Every component shows where it is, an invisible one hatched.
    QPen frame(QColor(150, 150, 150), 1, Qt::DotLine);
    p.setPen(frame);
    p.setBrush(c.visible ? Qt::NoBrush : QBrush(QColor(160, 160, 160, 90), Qt::BDiagPattern));
    p.drawRect(r);
}

void DesignCanvas::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    const auto bands = doc_.bands();
    const double px = pixelsPerMm();
    const QFont captionFont = font();
    // While components are dragged the document stays unchanged: they are painted in their old
    // place, and these rectangles give the outlines on top. Other drags leave the map empty.
    const std::map<QString, QRectF> dragged = drag_ == Drag::Move || drag_ == Drag::Resize
                                                  ? draggedRects(drag_, dragPos_)
                                                  : std::map<QString, QRectF>();
    for (int i = 0; i < int(bands.size()); ++i) {
        const QRect area = bandArea(i);
        QRect caption(area.left(), area.top() - kCaption, area.width(), kCaption);
        p.fillRect(caption, i == currentBand_ ? palette().color(QPalette::Highlight)
                                              : palette().color(QPalette::Button));
        p.setPen(i == currentBand_ ? palette().color(QPalette::HighlightedText)
                                   : palette().color(QPalette::ButtonText));
        p.setFont(captionFont);
        QString title = bands[i].title;
        if (!bands[i].band->visible) {
            title += QStringLiteral(" (hidden)");
        }
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, title);

        QRect body = area;
        // Previews the new height on the dragged band alone. The bands below keep their place
        // until the release, and as they are painted later they cover a body that grows into them.
        if (drag_ == Drag::BandHeight && press_.band == i) {
            const double h =
                std::max(0.0, doc_.snap(startBandHeight_ + (dragPos_.y() - pressPos_.y()) / px));
            body.setHeight(std::max(kMinBandPixels, int(std::lround(h * px))));
        }
        p.fillRect(body, Qt::white);
        if (showGrid_) {
            p.setPen(QColor(190, 190, 190));
            // The loops advance by this step, so the grid step must be greater than zero.
            const double step = doc_.gridStep() * px;
            for (double y = body.top(); y < body.bottom(); y += step) {
                for (double x = body.left(); x < body.right(); x += step) {
                    p.drawPoint(QPointF(x, y));
                }
            }
        }
        // Painted in list order, so later components lie on top; hitTest walks the same list
        // backwards to find the top one first.
        for (const auto& c : bands[i].band->components) {
            const QRectF r(area.left() + c->left * px, area.top() + c->top * px,
                           std::max(1.0, c->width * px), std::max(1.0, c->height * px));
            paintComponent(p, *c, r);
        }
        p.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
        p.drawLine(body.bottomLeft(), body.bottomRight());
    }

    // The selection: handles, and the outlines being dragged.
    p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
    // paintComponent leaves its frame's brush set, hatched for an invisible component; the
    // outlines must not be filled with it.
    p.setBrush(Qt::NoBrush);
    for (const auto& [name, rect] : dragged) {
        const int band = doc_.bandOf(name);
        const QRect area = bandArea(band);
        p.drawRect(QRectF(area.left() + rect.left() * px, area.top() + rect.top() * px,
                          rect.width() * px, rect.height() * px));
    }
    for (const QString& name : doc_.selection()) {
        for (int h = 0; h < 8; ++h) {
            p.fillRect(handleArea(name, h),
                       h == 0 && doc_.selection().size() > 1 && name == doc_.selection().front()
                           ? palette().color(QPalette::Highlight).darker()
                           : palette().color(QPalette::Highlight));
        }
    }
    if (drag_ == Drag::Rubber || drag_ == Drag::Insert) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(rubberRect());
    }
    // Comes last, since bands and handles that are scrolled out run underneath the rulers.
    paintRulers(p);
}

void DesignCanvas::paintRulers(QPainter& p) {
    const QPalette pal = palette();
    const double px = pixelsPerMm();
    const bool inchUnits = doc_.layout().units == Units::Inches;
    // A small mark stands for an eighth of an inch or one millimetre, so a labelled one falls on
    // each inch or each 10 mm, and the numbers read as inches or centimetres.
    const double minor = inchUnits ? inches(0.125) : 1.0;
    const int major = inchUnits ? 8 : 10;  // minor steps to a labelled mark
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
    p.setFont(small);
    const QPoint o = offset();

    const QRect top(0, 0, viewport()->width(), kRuler);
    p.fillRect(top, pal.color(QPalette::Window));
    p.setPen(pal.color(QPalette::WindowText));
    const double width = doc_.layout().page.printableWidth();
    // The small allowance keeps the last mark when the width is a whole number of steps but
    // rounding makes it fall a trifle short.
    for (int n = 0; n * minor <= width + 1e-9; ++n) {
        const double x = o.x() + n * minor * px;
        // Marks scrolled to the left would end up in the corner above the vertical ruler.
        if (x < kRuler) {
            continue;
        }
        // Three lengths: half the ruler at a labelled mark, a third midway between two, 4 pixels
        // elsewhere. In millimetres those are n = 10, n = 5 and for instance n = 3.
        const int len = n % major == 0 ? kRuler / 2 : (n % (major / 2) == 0 ? kRuler / 3 : 4);
        p.drawLine(QPointF(x, kRuler - len), QPointF(x, kRuler - 1));
        if (n % major == 0 && n > 0) {
            p.drawText(QPointF(x + 2, kRuler / 2), QString::number(n / major));
        }
    }
    const QRect left(0, kRuler, kRuler, viewport()->height() - kRuler);
    p.fillRect(left, pal.color(QPalette::Window));
    // Keeps the marks of bands that are scrolled up out of the ruler along the top.
    p.setClipRect(left);
    const auto bands = doc_.bands();
    for (int i = 0; i < int(bands.size()); ++i) {
        const QRect area = bandArea(i);
        // Counting starts again at zero in each band, because component positions are measured
        // from the top of their band.
        for (int n = 0; n * minor * px <= area.height(); ++n) {
            const double y = area.top() + n * minor * px;
            const int len = n % major == 0 ? kRuler / 2 : (n % (major / 2) == 0 ? kRuler / 3 : 4);
            p.drawLine(QPointF(kRuler - len, y), QPointF(kRuler - 1, y));
        }
    }
    p.setClipping(false);
    // The corner is filled once clipping is off, over the ends of both rulers, and names the unit.
    p.fillRect(QRect(0, 0, kRuler, kRuler), pal.color(QPalette::Window));
    p.drawText(QRect(0, 0, kRuler, kRuler), Qt::AlignCenter,
               inchUnits ? QStringLiteral("in") : QStringLiteral("cm"));
}

// ---------------------------------------------------------------- mouse

QRectF DesignCanvas::rubberRect() const {
    // Normalized, because the pointer may have gone up or left of the press point, which would
    // give a negative width or height.
    return QRectF(pressPos_, dragPos_).normalized();
}

// Computes, in millimetres within their bands, where the dragged components would be with the
// pointer at pos. It starts from the rectangles stored at the press and not from the last move, so
// snapping errors cannot add up. The pressed component must be in startRects_, as at() throws
// otherwise; mousePressEvent sees to that for both drags.
std::map<QString, QRectF> DesignCanvas::draggedRects(Drag drag, const QPoint& pos) const {
    std::map<QString, QRectF> rects;
    const double px = pixelsPerMm();
    const double dx = (pos.x() - pressPos_.x()) / px;
    const double dy = (pos.y() - pressPos_.y()) / px;
    if (drag == Drag::Move) {
        const QRectF anchor = startRects_.at(press_.component);
        // Only the component under the mouse is snapped, and the others take the same shift, which
        // keeps their distances. If 10.3 + 4.5 = 14.8 snaps to 15, the whole selection moves by
        // 4.7.
        const double sx = doc_.snap(anchor.left() + dx) - anchor.left();
        const double sy = doc_.snap(anchor.top() + dy) - anchor.top();
        for (const auto& [name, r] : startRects_) {
            rects[name] = r.translated(sx, sy);
        }
    } else if (drag == Drag::Resize) {
        QRectF r = startRects_.at(press_.component);
        const int h = press_.handle;
        // A corner handle is in two of these groups and moves two edges; a middle handle is in
        // one. The opposite edge stays put, and the limit of 0.5 mm keeps the rectangle from
        // collapsing or turning over.
        if (h == 0 || h == 6 || h == 7) {
            r.setLeft(std::min(doc_.snap(r.left() + dx), r.right() - 0.5));
        }
        if (h == 2 || h == 3 || h == 4) {
            r.setRight(std::max(doc_.snap(r.right() + dx), r.left() + 0.5));
        }
        if (h == 0 || h == 1 || h == 2) {
            r.setTop(std::min(doc_.snap(r.top() + dy), r.bottom() - 0.5));
        }
        if (h == 4 || h == 5 || h == 6) {
            r.setBottom(std::max(doc_.snap(r.bottom() + dy), r.top() + 0.5));
        }
        rects[press_.component] = r;
    }
    return rects;
}

// Decides what the press starts. The branches follow hitTest's priorities, with one addition: an
// armed insert comes before components, so that a new component can be drawn on top of an existing
// one.
void DesignCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    setFocus();
    pressPos_ = dragPos_ = event->position().toPoint();
    press_ = hitTest(pressPos_);
    drag_ = Drag::None;
    // Outside the bands: the report itself is chosen.
    setCurrentBand(press_.band);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (press_.handle >= 0) {
        drag_ = Drag::Resize;
    } else if (press_.caption) {
        doc_.select({});
    } else if (press_.bandEdge) {
        drag_ = Drag::BandHeight;
        startBandHeight_ = doc_.bandAt(press_.band)->height;
    } else if (press_.band >= 0 && insertKind_) {
        drag_ = Drag::Insert;
    } else if (!press_.component.isEmpty()) {
        QStringList selection = doc_.selection();
        // Shift adds the component to the selection or takes it out. A plain press on a component
        // that is already selected leaves the selection alone, so that the whole group can be
        // dragged.
        if (shift) {
            if (selection.contains(press_.component)) {
                selection.removeAll(press_.component);
            } else {
                selection << press_.component;
            }
            doc_.select(selection);
        } else if (!selection.contains(press_.component)) {
            doc_.select({press_.component});
        }
        // A component that Shift has just removed must not start a move.
        if (doc_.selection().contains(press_.component)) {
            drag_ = Drag::Move;
        }
    } else {
        if (!shift) {
            doc_.select({});
        }
        drag_ = Drag::Rubber;
    }
    // Filled only now, when the selection is final. A resize concerns the one component whose
    // handle was pressed, even if more are selected.
    startRects_.clear();
    if (drag_ == Drag::Move) {
        for (const QString& n : doc_.selection()) {
            startRects_[n] = doc_.component(n)->rect();
        }
    } else if (drag_ == Drag::Resize) {
        startRects_[press_.component] = doc_.component(press_.component)->rect();
    }
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // With no drag under way the move only chooses a cursor that announces what a press here would
    // do.
    if (drag_ == Drag::None) {
        const Hit hit = hitTest(pos);
        Qt::CursorShape shape = insertKind_ ? Qt::CrossCursor : Qt::ArrowCursor;
        if (hit.handle >= 0) {
            // Handles from the top left clockwise: corners take diagonals.
            const Qt::CursorShape shapes[] = {
                Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
            shape = shapes[hit.handle];
        } else if (hit.bandEdge) {
            shape = Qt::SplitVCursor;
        }
        viewport()->setCursor(shape);
        return;
    }
    dragPos_ = pos;
    viewport()->update();
}

// Applies the finished drag to the document. While the button was down nothing but the picture
// changed, so each drag reaches the document in a single step.
void DesignCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || drag_ == Drag::None) {
        return;
    }
    dragPos_ = event->position().toPoint();
    const Drag drag = drag_;
    // Cleared before the document is touched: its signals request a repaint, which must not show
    // the outlines of a finished drag.
    drag_ = Drag::None;
    const double px = pixelsPerMm();
    // A shift of under 3 pixels, both directions added, counts as a click, so an unsteady hand
    // does not move or resize anything.
    const bool moved = (dragPos_ - pressPos_).manhattanLength() >= 3;
    switch (drag) {
        case Drag::Move:
            if (moved) {
                std::map<QString, QRectF> rects = draggedRects(drag, dragPos_);
                // Dropped over another band, a selection of one band moves into it.
                int target = -1;
                const Hit over = hitTest(dragPos_);
                bool oneBand = true;
                for (const auto& [name, r] : rects) {
                    oneBand = oneBand && doc_.bandOf(name) == press_.band;
                }
                // A selection spread over several bands is not moved to another one; target then
                // stays -1.
                if (oneBand && over.band >= 0 && over.band != press_.band) {
                    const QRect from = bandArea(press_.band);
                    const QRect to = bandArea(over.band);
                    // Rectangles are relative to their band, so the distance between the bands is
                    // taken off. At 4 pixels to a millimetre, with band tops at 100 and 300
                    // pixels, the shift is -50: a top dragged to 62 mm in the old band becomes 12
                    // mm in the new one.
                    const double shift = (from.top() - to.top()) / px;
                    for (auto& [name, r] : rects) {
                        r.moveTop(std::max(0.0, doc_.snap(r.top() + shift)));
                    }
                    target = over.band;
                    setCurrentBand(target);
                }
                doc_.place(rects, target);
            }
            break;
        case Drag::Resize:
            if (moved) {
                doc_.place(draggedRects(drag, dragPos_), -1, QStringLiteral("Resize"));
            }
            break;
        case Drag::BandHeight: {
            // The same formula as in paintEvent, so the band gets the height that was previewed.
            const double h =
                std::max(0.0, doc_.snap(startBandHeight_ + (dragPos_.y() - pressPos_.y()) / px));
            const int index = press_.band;
            doc_.change(QStringLiteral("Band Height"), [&](Layout& l) {
                // The band is looked up in the layout passed in, starting from the body or from
                // the sub-report being designed. press_.band is an index into that section's
                // bands, so designBands has to list them in the order the canvas shows.
                Section* s = &l.body;
                if (!doc_.sectionName().isEmpty()) {
                    if (auto* sub =
                            dynamic_cast<SubReportComponent*>(l.component(doc_.sectionName()))) {
                        s = &sub->section();
                    }
                }
                designBands(*s)[index].band->height = h;
            });
            break;
        }
        case Drag::Rubber: {
            const QRectF rubber = rubberRect();
            // With Shift the found components join the selection; without it they replace it, and
            // a plain click on empty ground leaves nothing selected.
            QStringList selection =
                event->modifiers() & Qt::ShiftModifier ? doc_.selection() : QStringList();
            if (moved) {
                for (const DesignBand& b : doc_.bands()) {
                    for (const auto& c : b.band->components) {
                        // Touching is enough, a component need not lie wholly inside. The
                        // comparison is made in viewport pixels, so one rubber band can collect
                        // from several bands.
                        if (rubber.intersects(componentArea(c->name)) &&
                            !selection.contains(c->name)) {
                            selection << c->name;
                        }
                    }
                }
            }
            doc_.select(selection);
            break;
        }
        case Drag::Insert: {
            const QRect area = bandArea(press_.band);
            // From viewport pixels to millimetres within the band where the press took place, even
            // if the pointer has left it.
            QRectF r = QRectF(QPointF(pressPos_ - area.topLeft()) / px,
                              QPointF(dragPos_ - area.topLeft()) / px)
                           .normalized();
            r.setLeft(doc_.snap(std::max(0.0, r.left())));
            r.setTop(doc_.snap(std::max(0.0, r.top())));
            if (!moved) {
                const bool inchUnits = doc_.layout().units == Units::Inches;
                // A click without a drag gives a standard size with its top left corner at the
                // snapped point.
                r.setSize(inchUnits ? QSizeF(inches(1), inches(0.2)) : QSizeF(25, 5));
            } else {
                // At least 1 mm each way, also when both edges snap to the same grid line.
                r.setRight(std::max(r.left() + 1, doc_.snap(r.right())));
                r.setBottom(std::max(r.top() + 1, doc_.snap(r.bottom())));
            }
            doc_.insert(*insertKind_, press_.band, r);
            // Only after the insert, which still reads the kind.
            setInsertKind(std::nullopt);
            emit inserted();
            break;
        }
        case Drag::None:
            break;
    }
    viewport()->update();
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    const Hit hit = hitTest(event->position().toPoint());
    if (hit.component.isEmpty()) {
        return;
    }
    if (const Component* c = doc_.component(hit.component);
        c != nullptr && c->kind() == ComponentKind::SubReport) {
        // Qt sends one more release after the double click. With no drag set it is ignored, and
        // does not act on bands of the section that was just left.
        drag_ = Drag::None;
        doc_.showSection(hit.component);
        emit sectionOpened();
    }
}

void DesignCanvas::keyPressEvent(QKeyEvent* event) {
    // With nothing selected the arrow keys keep their usual effect of scrolling.
    if (doc_.selection().isEmpty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Arrow keys go by one grid step, or by 0.1 mm with Ctrl for fine work. With Shift the same
    // amounts change the size instead of the position.
    const double step = event->modifiers() & Qt::ControlModifier ? 0.1 : doc_.gridStep();
    double dx = 0;
    double dy = 0;
    switch (event->key()) {
        case Qt::Key_Left:
            dx = -step;
            break;
        case Qt::Key_Right:
            dx = step;
            break;
        case Qt::Key_Up:
            dy = -step;
            break;
        case Qt::Key_Down:
            dy = step;
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        doc_.resizeSelection(dx, dy);
    } else {
        doc_.moveSelection(dx, dy);
    }
}

// ---------------------------------------------------------------- fields dropped

void DesignCanvas::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(QLatin1String(kFieldMimeType))) {
        event->acceptProposedAction();
    }
}

// Qt asks again for each position, so the cursor shows on the way that captions and the ground
// outside the bands take no field.
void DesignCanvas::dragMoveEvent(QDragMoveEvent* event) {
    const Hit hit = hitTest(event->position().toPoint());
    if (event->mimeData()->hasFormat(QLatin1String(kFieldMimeType)) && hit.band >= 0 &&
        !hit.caption) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void DesignCanvas::dropEvent(QDropEvent* event) {
    // The data holds the pipeline and the field, separated by a line break. Anything that does not
    // split into exactly two parts is refused, and so is a drop without this format, which yields
    // one empty part.
    const QStringList parts =
        QString::fromUtf8(event->mimeData()->data(QLatin1String(kFieldMimeType)))
            .split(QLatin1Char('\n'));
    if (parts.size() == 2 && dropField(event->position().toPoint(), parts[0], parts[1])) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// Inserts a text component bound to the field, 30 by 5 mm or 1.25 by 0.2 inches, and makes its
// band the current one. Returns false without changing anything when the point is on a caption or
// outside the bands, and dropEvent then refuses the drop.
bool DesignCanvas::dropField(const QPoint& pos, const QString& pipeline, const QString& field) {
    const Hit hit = hitTest(pos);
    if (hit.band < 0 || hit.caption) {
        return false;
    }
    const bool inchUnits = doc_.layout().units == Units::Inches;
    const QSizeF size = inchUnits ? QSizeF(inches(1.25), inches(0.2)) : QSizeF(30, 5);
    const QRectF r(QPointF(doc_.snap(hit.mm.x()), doc_.snap(hit.mm.y())), size);
    doc_.insert(ComponentKind::DBText, hit.band, r, pipeline, field);
    setCurrentBand(hit.band);
    return true;
}

}  // namespace report
