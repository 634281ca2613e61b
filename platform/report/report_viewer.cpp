/*
 * Shows one page of a shared document in a scroll area. The zoom and the viewport size give a
 * scale in pixels per millimetre; the page's pixel size, the scroll ranges and the painting all
 * derive from it. A change of document, zoom or viewport size must therefore be followed by
 * updateScrollBars(). The page is rendered once into an image and drawn from there until the page
 * or the scale changes, so scrolling only moves that image.
 */
#include "platform/report/report_viewer.h"

#include "platform/report/page_painter.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace report {

namespace {

constexpr int kGap = 10;  // pixels around the page
constexpr int kStep = 8;  // pixels an arrow key scrolls

}  // namespace

ReportViewer::ReportViewer(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole viewport itself, so Qt need not clear it first.
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(kStep);
    verticalScrollBar()->setSingleStep(kStep);
}

ReportViewer::~ReportViewer() = default;

// Accepts null, which empties the view and emits pageChanged(0). The cache is dropped by hand
// because its key is only page and scale: page 1 of a new document at the same zoom would
// otherwise show the old picture.
void ReportViewer::setDocument(std::shared_ptr<const Document> document) {
    document_ = std::move(document);
    page_ = 1;
    cache_ = QImage();
    cachePage_ = -1;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged(currentPage());
}

int ReportViewer::pageCount() const {
    return document_ ? document_->pageCount() : 0;
}

// Returns false and changes nothing for a page out of range; the navigation methods rely on this
// at both ends. Going to the page already shown returns true without a signal and keeps the scroll
// position. The cache needs no reset, as paintEvent sees that the page number differs.
bool ReportViewer::gotoPage(int page) {
    if (!document_ || page < 1 || page > pageCount()) {
        return false;
    }
    if (page != page_) {
        page_ = page;
        verticalScrollBar()->setValue(0);
        viewport()->update();
        emit pageChanged(page_);
    }
    return true;
}

void ReportViewer::firstPage() {
    gotoPage(1);
}

void ReportViewer::previousPage() {
    gotoPage(page_ - 1);
}

void ReportViewer::nextPage() {
    gotoPage(page_ + 1);
}

void ReportViewer::lastPage() {
    gotoPage(pageCount());
}

// The percentage is limited before the comparison, so asking for 5000 while 1000 is shown counts
// as no change and emits nothing.
void ReportViewer::setZoom(const Zoom& zoom) {
    Zoom z = zoom;
    if (z.mode == ZoomMode::Percent) {
        z.percent = std::clamp(z.percent, 1, 1000);
    }
    if (z == zoom_) {
        return;
    }
    zoom_ = z;
    updateScrollBars();
    viewport()->update();
    emit zoomChanged();
}

QSizeF ReportViewer::pageSizeMm() const {
    if (!document_) {
        // An A4 sheet stands in when there is no document, so the scale never divides by zero for
        // want of one.
        return QSizeF(210, 297);
    }
    return QSizeF(document_->pageWidth, document_->pageHeight);
}

// The two fitting modes divide the viewport, less a gap on each side, by the page size: a viewport
// 820 pixels wide leaves 800, which for 210 mm is about 3.81. Percent uses the logical screen
// resolution: at 96 dpi, 100 percent is about 3.78. The floor of 0.05 keeps the scale positive
// when the viewport is smaller than the gaps.
double ReportViewer::pixelsPerMm() const {
    const QSizeF mm = pageSizeMm();
    const double screen = logicalDpiX() / 25.4;
    const QSize room = viewport()->size() - QSize(2 * kGap, 2 * kGap);
    switch (zoom_.mode) {
        case ZoomMode::PageWidth:
            return std::max(0.05, room.width() / mm.width());
        case ZoomMode::WholePage:
            return std::max(0.05, std::min(room.width() / mm.width(), room.height() / mm.height()));
        case ZoomMode::Percent:
            break;
    }
    return screen * zoom_.percent / 100.0;
}

QSize ReportViewer::pagePixels() const {
    const QSizeF mm = pageSizeMm();
    const double ppm = pixelsPerMm();
    return QSize(int(std::lround(mm.width() * ppm)), int(std::lround(mm.height() * ppm)));
}

// The range is whatever part of the page and its gaps does not fit: a page 794 pixels wide needs
// 814, so a viewport of 600 scrolls from 0 to 214. It is 0 when everything fits.
void ReportViewer::updateScrollBars() {
    const QSize page = pagePixels() + QSize(2 * kGap, 2 * kGap);
    const QSize room = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, page.width() - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setRange(0, std::max(0, page.height() - room.height()));
    verticalScrollBar()->setPageStep(room.height());
}

QString ReportViewer::pageCounterText(int current, int count, bool twoPass) {
    if (current <= 0) {
        return QString();
    }
    return twoPass ? QStringLiteral("%1/%2").arg(current).arg(count) : QString::number(current);
}

QString ReportViewer::pageCounterText() const {
    if (!document_ || pageCount() == 0) {
        return QString();
    }
    return pageCounterText(page_, pageCount(), document_->twoPass);
}

// Returns true for a handled key even when the bar is already at its end, so keyPressEvent does
// not pass it on.
bool ReportViewer::scrollByKey(int key) {
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    switch (key) {
        case Qt::Key_PageUp:
            // The whole range: the scroll bar stops at the top of the page.
            v->setValue(v->value() - (v->maximum() - v->minimum()));
            return true;
        case Qt::Key_PageDown:
            v->setValue(v->value() + (v->maximum() - v->minimum()));
            return true;
        case Qt::Key_Left:
            h->setValue(h->value() - kStep);
            return true;
        case Qt::Key_Right:
            h->setValue(h->value() + kStep);
            return true;
        case Qt::Key_Up:
            v->setValue(v->value() - kStep);
            return true;
        case Qt::Key_Down:
            v->setValue(v->value() + kStep);
            return true;
        default:
            return false;
    }
}

// The two texts must stay identical to those parseZoom compares with, and the others must be plain
// numbers without a percent sign, or choosing an entry would give no zoom.
QStringList ReportViewer::zoomItems() {
    return {QStringLiteral("Zoom To Width"),
            QStringLiteral("Zoom To Fit"),
            QStringLiteral("200"),
            QStringLiteral("150"),
            QStringLiteral("100"),
            QStringLiteral("75"),
            QStringLiteral("50"),
            QStringLiteral("25"),
            QStringLiteral("10")};
}

std::optional<ReportViewer::Zoom> ReportViewer::parseZoom(const QString& text) {
    const QString t = text.trimmed();
    if (t == QLatin1String("Zoom To Width")) {
        // The fitting modes carry the default percentage because Zoom's equality compares it too;
        // a different number would make setZoom see a change where there is none.
        return Zoom{ZoomMode::PageWidth, 100};
    }
    if (t == QLatin1String("Zoom To Fit")) {
        return Zoom{ZoomMode::WholePage, 100};
    }
    bool ok = false;
    const int percent = t.toInt(&ok);
    if (!ok || percent < 1 || percent > 1000) {
        return std::nullopt;
    }
    return Zoom{ZoomMode::Percent, percent};
}

void ReportViewer::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    if (!document_ || pageCount() == 0) {
        return;
    }
    const QSize size = pagePixels();
    const QSize room = viewport()->size();
    int x = kGap - horizontalScrollBar()->value();
    // A page that fits with its gaps is centred across: 794 pixels in a viewport of 1000 starts at
    // 103. Otherwise it follows the scroll bar. Vertically it stays at the top gap.
    if (size.width() + 2 * kGap < room.width()) {
        x = (room.width() - size.width()) / 2;
    }
    const int y = kGap - verticalScrollBar()->value();
    const double ppm = pixelsPerMm();
    const qreal dpr = devicePixelRatioF();
    if (cachePage_ != page_ || cacheScale_ != ppm || cache_.isNull()) {
        // The image holds device pixels but is painted in logical ones: at a ratio of 2, a page
        // 794 wide gets 1588 pixels and stays sharp.
        cache_ = QImage(size * dpr, QImage::Format_ARGB32_Premultiplied);
        cache_.setDevicePixelRatio(dpr);
        cache_.fill(Qt::white);
        QPainter cp(&cache_);
        paintPage(cp, document_->pages[page_ - 1], ppm);
        cachePage_ = page_;
        cacheScale_ = ppm;
    }
    // The shadow comes first so that the page covers all but its right and lower edges.
    p.fillRect(QRect(x + 3, y + 3, size.width(), size.height()), QColor(0, 0, 0, 60));
    p.drawImage(QPoint(x, y), cache_);
    p.setPen(QColor(120, 120, 120));
    // A one-pixel outline reaches one pixel beyond its rectangle, hence the size less one.
    p.drawRect(QRect(x, y, size.width() - 1, size.height() - 1));
}

// In the fitting modes the scale itself depends on the viewport, so the page size changes here as
// well as the room.
void ReportViewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ReportViewer::keyPressEvent(QKeyEvent* event) {
    if (scrollByKey(event->key())) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void ReportViewer::mousePressEvent(QMouseEvent* event) {
    emit clicked();
    QAbstractScrollArea::mousePressEvent(event);
}

// paintEvent reads the scroll bars' values, so a repaint is enough and the distances are not
// needed.
void ReportViewer::scrollContentsBy(int, int) {
    viewport()->update();
}

}  // namespace report
