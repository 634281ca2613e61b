/*
 * Checks how anchored child widgets follow their parent's size, and two small font and brush
 * helpers. Each anchoring case runs one anchor function on the same control, then takes the parent
 * through a larger, a smaller and the starting size, comparing the geometry after each step.
 */
#include "platform/widgets/anchors.h"
#include "platform/widgets/fonts.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QBrush>
#include <QCoreApplication>
#include <QRect>
#include <QWidget>

// In the global namespace like QRect, so that GoogleTest finds it by argument-dependent lookup and
// failures show readable rectangles.
void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

namespace {

// Resize events reach a shown window through the event loop.
void resizeAndSettle(QWidget& w, int width, int height) {
    w.resize(width, height);
    QCoreApplication::processEvents();
}

struct AnchorCase {
    const char* name;
    void (*anchor)(QWidget*);
    QRect grown;   // after the parent goes from 400x300 to 500x360
    QRect shrunk;  // after it goes to 300x200
};

void PrintTo(const AnchorCase& c, std::ostream* os) {
    *os << c.name;
}

class Anchoring : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(Anchoring, ControlsFollowTheAnchoredEdges) {
    QWidget parent;
    parent.resize(400, 300);
    // The parent owns the control and deletes it when the test ends.
    auto* control = new QWidget(&parent);
    control->setGeometry(100, 50, 200, 100);  // 100 from the right, 150 from the bottom
    parent.show();
    QCoreApplication::processEvents();
    GetParam().anchor(control);

    resizeAndSettle(parent, 500, 360);
    EXPECT_EQ(control->geometry(), GetParam().grown) << GetParam().name;
    // Shrinking starts from the grown state, so a control that stretched must also come back: 300
    // wide returns to 200, not to the 100 the right gap would leave.
    resizeAndSettle(parent, 300, 200);
    EXPECT_EQ(control->geometry(), GetParam().shrunk) << GetParam().name;
    // The held minimum must not become a new margin: a gap retaken at width 300 would be 0 and
    // give a width of 300 here.
    resizeAndSettle(parent, 400, 300);
    EXPECT_EQ(control->geometry(), QRect(100, 50, 200, 100)) << GetParam().name;
}

// With top alone, x moves by half the change in width: 100 + 100/2 = 150, then 100 - 100/2 = 50.
INSTANTIATE_TEST_SUITE_P(
    Table, Anchoring,
    ::testing::Values(
        // Neither left nor right: keeps its place relative to the middle.
        AnchorCase{"top", widgets::AnchorTop, QRect(150, 50, 200, 100), QRect(50, 50, 200, 100)},
        AnchorCase{"top right", widgets::AnchorTopRight, QRect(200, 50, 200, 100),
                   QRect(0, 50, 200, 100)},
        // Stretches, but never below the width it had.
        AnchorCase{"left top right", widgets::AnchorLeftTopRight, QRect(100, 50, 300, 100),
                   QRect(100, 50, 200, 100)},
        AnchorCase{"all", widgets::AnchorAll, QRect(100, 50, 300, 160), QRect(100, 50, 200, 100)},
        AnchorCase{"left top bottom", widgets::AnchorLeftTopBottom, QRect(100, 50, 200, 160),
                   QRect(100, 50, 200, 100)}));

TEST(Fonts, OnlyAWhiteBrushTakesTheNewColour) {
    QBrush white(Qt::white);
    widgets::ReplaceWhiteBrush(white, Qt::yellow);
    EXPECT_EQ(white.color(), QColor(Qt::yellow));
    QBrush grey(Qt::gray);
    widgets::ReplaceWhiteBrush(grey, Qt::yellow);
    EXPECT_EQ(grey.color(), QColor(Qt::gray));
}

// Either font passes, as the choice may differ between machines.
TEST(Fonts, TheUIFontIsTahomaOrArial) {
    const QString font = widgets::ChooseUIFont();
    EXPECT_TRUE(font == u"Tahoma" || font == u"Arial") << font.toStdString();
    EXPECT_FALSE(widgets::GetIconFontName().isEmpty());
}

}  // namespace
