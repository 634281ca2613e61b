#include "platform/widgets/fill_panel.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QPoint>

#include <ostream>
#include <vector>

namespace {

using widgets::FillPanel;
using FillStyle = FillPanel::FillStyle;
using TileMode = FillPanel::TileMode;

const QColor red(Qt::red), green(Qt::green), blue(Qt::blue), yellow(Qt::yellow), white(Qt::white);

// 10 x 6 pixels in four blocks of 5 x 3, so that a sampled colour tells
// which part of the picture landed on a panel pixel.
QImage quarters() {
    QImage image(10, 6, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor& c = x < 5 ? (y < 3 ? red : green) : (y < 3 ? blue : yellow);
            image.setPixel(x, y, c.rgb());
        }
    }
    return image;
}

// A 25 x 15 panel on a white window colour, as painted.
QImage render(FillStyle style, TileMode mode) {
    FillPanel panel;
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, white);
    panel.setPalette(palette);
    panel.resize(25, 15);
    panel.setFill(quarters(), style, mode);
    return panel.grab().toImage();
}

struct Sample {
    QPoint at;
    QColor colour;
};

struct FillCase {
    const char* name;
    FillStyle style;
    TileMode mode;
    std::vector<Sample> samples;
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class FillModes : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillModes, PicturePixelsLandWhereTheModePlacesThem) {
    const QImage shown = render(GetParam().style, GetParam().mode);
    for (const Sample& s : GetParam().samples) {
        EXPECT_EQ(QColor(shown.pixel(s.at)), s.colour)
            << "at " << s.at.x() << "," << s.at.y() << " expected "
            << s.colour.name().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllModes, FillModes,
    ::testing::Values(
        // Once, at the top-left corner, at its own size.
        FillCase{"none",
                 FillStyle::Picture,
                 TileMode::None,
                 {{{1, 1}, red},
                  {{7, 1}, blue},
                  {{2, 4}, green},
                  {{9, 5}, yellow},
                  {{10, 2}, white},
                  {{2, 6}, white},
                  {{24, 14}, white}}},
        // Centred: the picture starts at ((25 - 10) / 2, (15 - 6) / 2) = (7, 4).
        FillCase{"centre",
                 FillStyle::Picture,
                 TileMode::Center,
                 {{{7, 4}, red},
                  {{16, 4}, blue},
                  {{7, 9}, green},
                  {{16, 9}, yellow},
                  {{6, 4}, white},
                  {{7, 3}, white},
                  {{17, 9}, white},
                  {{16, 10}, white}}},
        // Stretched over the whole panel: each block becomes 12.5 x 7.5.
        FillCase{"stretch",
                 FillStyle::Picture,
                 TileMode::Stretch,
                 {{{1, 1}, red},
                  {{23, 1}, blue},
                  {{1, 13}, green},
                  {{23, 13}, yellow},
                  {{5, 3}, red},
                  {{19, 11}, yellow}}},
        // Tiled edge to edge from the top-left corner: pixel (x, y) shows
        // picture pixel (x mod 10, y mod 6), up to the panel's edges.
        FillCase{"tile",
                 FillStyle::Picture,
                 TileMode::Tile,
                 {{{12, 1}, red},
                  {{17, 1}, blue},
                  {{22, 7}, red},
                  {{16, 10}, yellow},
                  {{3, 10}, green},
                  {{24, 14}, red},
                  {{20, 12}, red},
                  {{19, 11}, yellow}}},
        // Fill style none: the picture is held but not drawn, in any mode.
        FillCase{"style none, tile",
                 FillStyle::None,
                 TileMode::Tile,
                 {{{1, 1}, white}, {{12, 8}, white}, {{24, 14}, white}}},
        FillCase{"style none, stretch",
                 FillStyle::None,
                 TileMode::Stretch,
                 {{{1, 1}, white}, {{23, 13}, white}}}));

TEST(FillPanel, CentringAPictureLargerThanThePanelCutsItEvenly) {
    EXPECT_EQ(FillPanel::pictureRect(QRect(0, 0, 10, 10), QSize(20, 16), TileMode::Center),
              QRect(-5, -3, 20, 16));
    // Inside a frame the picture is placed in the contents, not the border.
    EXPECT_EQ(FillPanel::pictureRect(QRect(2, 2, 21, 11), QSize(10, 6), TileMode::Center),
              QRect(7, 4, 10, 6));
    EXPECT_EQ(FillPanel::pictureRect(QRect(2, 2, 21, 11), QSize(10, 6), TileMode::None),
              QRect(2, 2, 10, 6));
}

TEST(FillPanel, KeepsItsOwnCopyOfThePicture) {
    QImage picture = quarters();
    FillPanel panel;
    panel.setFill(picture, FillStyle::Picture, TileMode::Tile);
    picture.fill(white);
    EXPECT_EQ(QColor(panel.picture().pixel(0, 0)), red);
    EXPECT_TRUE(panel.showsPicture());
}

TEST(FillPanel, AnEmptyPictureShowsNothingEvenInPictureStyle) {
    FillPanel panel;
    panel.resize(20, 20);
    panel.setFill(QImage(), FillStyle::Picture, TileMode::Tile);
    EXPECT_FALSE(panel.showsPicture());
    panel.grab();  // paints without a picture
}

}  // namespace
