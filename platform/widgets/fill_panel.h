#pragma once

#include <QFrame>
#include <QImage>

namespace widgets {

// A panel whose background is a picture: not drawn, drawn once at the
// top-left corner, centred, stretched over the whole panel or tiled from
// the top-left corner. Children sit on top of it like on any panel; where
// the picture does not reach, the panel shows its palette's window colour.
class FillPanel : public QFrame {
    Q_OBJECT
  public:
    enum class FillStyle { None, Picture };
    enum class TileMode { None, Center, Stretch, Tile };

    explicit FillPanel(QWidget* parent = nullptr);

    // All three at once, with one repaint. The panel keeps its own copy of
    // the picture (changes to the caller's image do not reach it).
    void setFill(const QImage& picture, FillStyle style, TileMode mode);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    void setFillStyle(FillStyle style);
    FillStyle fillStyle() const { return style_; }
    void setTileMode(TileMode mode);
    TileMode tileMode() const { return mode_; }

    // Whether anything of the picture is drawn: a picture style with a
    // picture that is not empty.
    bool showsPicture() const;

    // Where a picture of `picture` size is drawn inside `area` for the
    // modes that draw it once (None, Center, Stretch). For Tile it is the
    // first tile; the others follow it edge to edge to the right and down.
    static QRect pictureRect(const QRect& area, const QSize& picture, TileMode mode);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage picture_;
    FillStyle style_ = FillStyle::None;
    TileMode mode_ = TileMode::None;
};

}  // namespace widgets
