/*
 * Keeps hand-placed child widgets in position while their parent is resized. Anchor finds the
 * parent's Anchoring object, or makes it on the first call, and gives it the control to record
 * along with the parent's current size. The parent's resize events then reach that object as an
 * event filter, and it places the recorded controls anew. The other functions choose the edges,
 * some first setting a minimum size that limits shrinking.
 */
#include "platform/widgets/anchors.h"

#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace widgets {

namespace {

// Watches one parent and places its anchored children on every resize,
// always from the geometry they had when anchored, so that shrinking and
// growing again brings them back exactly.
class Anchoring : public QObject {
  public:
    explicit Anchoring(QWidget* parent) : QObject(parent), parent_(parent) {
        setObjectName(QStringLiteral("widgets_anchoring"));
        parent->installEventFilter(this);
    }

    void add(QWidget* control, Qt::Edges edges) {
        // Anchoring a control again replaces its record, so the distances count from its latest
        // placing.
        std::erase_if(items_, [control](const Item& i) { return i.control == control; });
        items_.push_back({control, edges, control->geometry(), parent_->size()});
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent_ && event->type() == QEvent::Resize) {
            place();
        }
        // The parent still handles its own resize.
        return false;
    }

  private:
    struct Item {
        // Turns null when the control is deleted; place() then skips the record.
        QPointer<QWidget> control;
        Qt::Edges edges;
        QRect start;
        QSize parentStart;
    };

    // With start 100, length 80 and delta 50, both edges give position 100 and size 130, far alone
    // 150 and 80, neither 125 and 80.
    static void axis(bool nearEdge, bool farEdge, int delta, int start, int length, int minimum,
                     int* pos, int* size) {
        *pos = start;
        *size = length;
        if (nearEdge && farEdge) {
            *size = std::max(length + delta, minimum);
        } else if (farEdge) {
            *pos = start + delta;
        } else if (!nearEdge) {
            *pos = start + delta / 2;
        }
    }

    void place() {
        const QSize now = parent_->size();
        for (const Item& i : items_) {
            if (i.control.isNull()) {
                continue;
            }
            int x = 0;
            int y = 0;
            int w = 0;
            int h = 0;
            axis(i.edges.testFlag(Qt::LeftEdge), i.edges.testFlag(Qt::RightEdge),
                 now.width() - i.parentStart.width(), i.start.x(), i.start.width(),
                 i.control->minimumWidth(), &x, &w);
            axis(i.edges.testFlag(Qt::TopEdge), i.edges.testFlag(Qt::BottomEdge),
                 now.height() - i.parentStart.height(), i.start.y(), i.start.height(),
                 i.control->minimumHeight(), &y, &h);
            i.control->setGeometry(x, y, w, h);
        }
    }

    QWidget* parent_;
    std::vector<Item> items_;
};

}  // namespace

void Anchor(QWidget* control, Qt::Edges edges) {
    QWidget* parent = control != nullptr ? control->parentWidget() : nullptr;
    if (parent == nullptr) {
        return;
    }
    // Anchoring has no Q_OBJECT, so it is found by the name its constructor sets, and the cast
    // checks the type. A deeper widget's own Anchoring must not match, hence direct children only.
    auto* anchoring = dynamic_cast<Anchoring*>(parent->findChild<QObject*>(
        QStringLiteral("widgets_anchoring"), Qt::FindDirectChildrenOnly));
    if (anchoring == nullptr) {
        anchoring = new Anchoring(parent);
    }
    anchoring->add(control, edges);
}

void AnchorTop(QWidget* control) {
    Anchor(control, Qt::TopEdge);
}

void AnchorTopRight(QWidget* control) {
    Anchor(control, Qt::TopEdge | Qt::RightEdge);
}

void AnchorLeftTopRight(QWidget* control) {
    // Read again at each resize, this minimum stops the stretched width from shrinking further.
    control->setMinimumWidth(control->width());
    Anchor(control, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);
}

void AnchorAll(QWidget* control) {
    control->setMinimumSize(control->size());
    Anchor(control, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
}

void AnchorLeftTopBottom(QWidget* control) {
    control->setMinimumSize(control->size());
    Anchor(control, Qt::LeftEdge | Qt::TopEdge | Qt::BottomEdge);
}

}  // namespace widgets
