#include "platform/widgets/window_frame.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace widgets {

namespace {

QRect screenArea(const QWidget* window) {
    const QWidget* anchor = window->parentWidget() != nullptr ? window->parentWidget() : window;
    const QScreen* screen = anchor->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// Moves a window and its native window, when it has one, so that both
// agree on where it is.
void place(QWidget* window, const QPoint& topLeft) {
    window->move(topLeft);
    if (QWindow* handle = window->windowHandle()) {
        handle->setFramePosition(topLeft);
    }
}

void centreOn(QWidget* window, const QRect& area) {
    if (window == nullptr || !area.isValid()) {
        return;
    }
    // The size the window will have when it shows, frame left aside.
    if (!window->testAttribute(Qt::WA_Resized)) {
        window->adjustSize();
    }
    const QSize size = window->size().expandedTo(window->minimumSizeHint());
    place(window, area.center() - QPoint(size.width() / 2, size.height() / 2));
}

class EdgePainter : public QObject {
  public:
    explicit EdgePainter(QWidget* window) : QObject(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Painted before the window's own (empty) paint routine; the
        // children stand inside the layout's margin and leave it alone.
        if (event->type() == QEvent::Paint) {
            auto* window = static_cast<QWidget*>(watched);
            QPainter painter(window);
            painter.setPen(window->palette().color(QPalette::Dark));
            painter.drawRect(window->rect().adjusted(0, 0, -1, -1));
        }
        return false;
    }
};

}  // namespace

void centreOnScreen(QWidget* window) {
    if (window != nullptr) {
        centreOn(window, screenArea(window));
    }
}

void centreOnParent(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    const QWidget* parent =
        window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
    if (parent != nullptr && parent->isVisible() && !parent->isMinimized()) {
        centreOn(window, parent->frameGeometry());
    } else {
        centreOnScreen(window);
    }
}

int widthForTitle(const QString& title) {
    QFont font = QGuiApplication::font();
    font.setBold(true);
    const int text = QFontMetrics(font).horizontalAdvance(title);
    return text + text / 5 + 140;
}

void giveWindowEdge(QWidget* window) {
    static const char* const kHasEdge = "widgetsWindowEdge";
    if (window != nullptr && !window->property(kHasEdge).toBool()) {
        window->setProperty(kHasEdge, true);
        window->installEventFilter(new EdgePainter(window));
    }
}

void fitWindowHeight(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    if (QLayout* layout = window->layout()) {
        layout->activate();
    }
    // A resize keeps the top-left corner; moving as well would hand the
    // native window its old size again before it has taken the new one.
    window->resize(window->width(), window->sizeHint().height());
}

void giveListRoom(QAbstractItemView* list, int rows) {
    if (list == nullptr) {
        return;
    }
    const int frame = 2 * list->frameWidth();
    const int row = std::max(list->sizeHintForRow(0), list->fontMetrics().height());
    list->setMinimumSize(
        std::max(list->minimumWidth(), list->sizeHintForColumn(0) + frame +
                                           list->verticalScrollBar()->sizeHint().width()),
        rows * row + frame);
}

}  // namespace widgets
