#include "platform/widgets/fill_panel.h"

#include <QBrush>
#include <QPaintEvent>
#include <QPainter>

namespace widgets {

FillPanel::FillPanel(QWidget* parent) : QFrame(parent) {
    // Opaque like any panel: the window colour shows where the picture
    // does not reach, and with no picture at all.
    setAutoFillBackground(true);
}

void FillPanel::setFill(const QImage& picture, FillStyle style, TileMode mode) {
    // copy(): an independent image, so a caller that paints into its own
    // image afterwards does not change what every panel shows.
    picture_ = picture.copy();
    style_ = style;
    mode_ = mode;
    update();
}

void FillPanel::setPicture(const QImage& picture) {
    setFill(picture, style_, mode_);
}

void FillPanel::setFillStyle(FillStyle style) {
    style_ = style;
    update();
}

void FillPanel::setTileMode(TileMode mode) {
    mode_ = mode;
    update();
}

bool FillPanel::showsPicture() const {
    return style_ == FillStyle::Picture && !picture_.isNull();
}

QRect FillPanel::pictureRect(const QRect& area, const QSize& picture, TileMode mode) {
    switch (mode) {
        case TileMode::Center:
            // Odd leftovers go to the right and bottom; a picture larger
            // than the panel is cut evenly on both sides.
            return QRect(area.left() + (area.width() - picture.width()) / 2,
                         area.top() + (area.height() - picture.height()) / 2, picture.width(),
                         picture.height());
        case TileMode::Stretch:
            return area;
        case TileMode::None:
        case TileMode::Tile:
            break;
    }
    return QRect(area.topLeft(), picture);
}

void FillPanel::paintEvent(QPaintEvent* event) {
    if (showsPicture()) {
        const QRect area = contentsRect();
        QPainter painter(this);
        painter.setClipRect(area & event->rect());
        if (mode_ == TileMode::Tile) {
            // A texture brush repeats the picture from its origin; drawing
            // only the damaged part keeps a tiny picture on a big panel
            // cheap.
            painter.setBrushOrigin(area.topLeft());
            painter.fillRect(area & event->rect(), QBrush(picture_));
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, mode_ == TileMode::Stretch);
            painter.drawImage(pictureRect(area, picture_.size(), mode_), picture_);
        }
    }
    // The frame, when the panel has one, goes over the picture.
    QFrame::paintEvent(event);
}

}  // namespace widgets
