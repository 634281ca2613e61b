/*
 * Checks the helpers that centre a window, fit its height and draw its edge, on dialogs built from
 * one small layout. The checks compare geometry before and after a step, so the order matters: a
 * window is shown and exposed first where the native window plays a part. Positions are compared
 * through centreOf with a little slack.
 */
#include "platform/widgets/window_frame.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A small window with a panel that comes and goes, as the backup and
// restore windows' progress bars do.
struct Window {
    QDialog dialog;
    QProgressBar* bar;
    Window() {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("Please select the source"), &dialog));
        bar = new QProgressBar(&dialog);
        bar->hide();
        layout->addWidget(bar);
        layout->addWidget(new QLabel(QStringLiteral("Restore   Close"), &dialog));
    }
};

QPoint centreOf(const QRect& r) {
    return r.topLeft() + QPoint(r.width() / 2, r.height() / 2);
}

TEST(WindowFrame, CentresOnTheScreenOrOnAVisibleParent) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    Window lone;
    widgets::centreOnScreen(&lone.dialog);
    // Halving an odd width or height drops half a pixel, so each axis may be one off: 1 + 1 = 2.
    EXPECT_LE((centreOf(lone.dialog.geometry()) - centreOf(screen)).manhattanLength(), 2);

    // A hidden parent (the main window at start-up) does not count.
    QWidget parent;
    parent.setGeometry(10, 10, 300, 200);
    // Declared after the parent so that it is destroyed first; a parent going first would delete a
    // dialog that is not on the heap.
    Window child;
    // The flags keep it a window of its own; setParent without them would embed it in the parent.
    child.dialog.setParent(&parent, Qt::Dialog);
    widgets::centreOnParent(&child.dialog);
    EXPECT_LE((centreOf(child.dialog.geometry()) - centreOf(screen)).manhattanLength(), 2);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    widgets::centreOnParent(&child.dialog);
    EXPECT_LE(
        (centreOf(child.dialog.geometry()) - centreOf(parent.frameGeometry())).manhattanLength(),
        2);
}

TEST(WindowFrame, AWindowShrinksBackInPlaceWhenAPanelGoes) {
    Window w;
    widgets::centreOnScreen(&w.dialog);
    w.dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.dialog));
    const QRect before = w.dialog.geometry();

    w.bar->show();
    // The layout resizes the dialog from a posted event, so the growth shows only after this.
    QCoreApplication::processEvents();
    EXPECT_GT(w.dialog.height(), before.height());
    EXPECT_EQ(w.dialog.geometry().topLeft(), before.topLeft());

    w.bar->hide();
    widgets::fitWindowHeight(&w.dialog);
    EXPECT_EQ(w.dialog.geometry(), before);
    // The native window agrees, so the next resize keeps the place.
    EXPECT_EQ(w.dialog.windowHandle()->geometry(), before);
}

TEST(WindowFrame, ABorderlessWindowGetsAnEdge) {
    Window w;
    w.dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    widgets::giveWindowEdge(&w.dialog);
    widgets::giveWindowEdge(&w.dialog);  // once is enough
    w.dialog.resize(200, 100);
    const QImage image = w.dialog.grab().toImage();
    const QColor edge = w.dialog.palette().color(QPalette::Dark);
    const QColor inside = w.dialog.palette().color(QPalette::Window);
    ASSERT_NE(edge, inside);
    // In a 200 by 100 image the last column is 199 and the last row 99.
    for (const QPoint& p : {QPoint(0, 0), QPoint(100, 0), QPoint(199, 50), QPoint(100, 99)}) {
        EXPECT_EQ(image.pixel(p), edge.rgb()) << p.x() << "," << p.y();
    }
    EXPECT_EQ(image.pixel(3, 3), inside.rgb());
}

}  // namespace
