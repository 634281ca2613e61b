#include "platform/widgets/read_only_look.h"

#include "platform/widgets/money_edit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace widgets {

namespace {

const char* const kWatcherName = "readOnlyLook";
const char* const kWatched = "readOnlyLookWatched";

// A box of its own: a combo box's or a spin box's line edit goes with its
// owner, which is never read-only by its edit.
bool isTextBox(const QWidget* w) {
    if (qobject_cast<const QLineEdit*>(w) != nullptr) {
        const QWidget* owner = w->parentWidget();
        return qobject_cast<const QComboBox*>(owner) == nullptr &&
               qobject_cast<const QAbstractSpinBox*>(owner) == nullptr;
    }
    return qobject_cast<const QPlainTextEdit*>(w) != nullptr ||
           qobject_cast<const QTextEdit*>(w) != nullptr;
}

bool isReadOnly(const QWidget* box) {
    if (const auto* line = qobject_cast<const QLineEdit*>(box)) {
        return line->isReadOnly();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(box)) {
        return plain->isReadOnly();
    }
    const auto* rich = qobject_cast<const QTextEdit*>(box);
    return rich != nullptr && rich->isReadOnly();
}

void showLook(QWidget* box) {
    // A locked money edit keeps its own silver.
    if (const auto* money = qobject_cast<const MoneyEdit*>(box);
        money != nullptr && money->isLocked()) {
        return;
    }
    const QPalette standard = QApplication::palette(box);
    const bool readOnly = isReadOnly(box);
    QPalette colours = box->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Base,
                         readOnly ? standard.color(QPalette::Disabled, QPalette::Base)
                                  : standard.color(group, QPalette::Base));
    }
    box->setPalette(colours);
}

class ReadOnlyWatcher : public QObject {
  public:
    explicit ReadOnlyWatcher(QObject* parent) : QObject(parent) {
        setObjectName(QLatin1String(kWatcherName));
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ReadOnlyChange) {
            showLook(static_cast<QWidget*>(watched));
        }
        return false;
    }
};

}  // namespace

QColor ReadOnlyTextColour() {
    return QColor(72, 72, 72);
}

void KeepReadOnlyLook(QWidget* root) {
    QPalette colours = root->palette();
    colours.setColor(QPalette::Disabled, QPalette::Text, ReadOnlyTextColour());
    root->setPalette(colours);

    QObject* watcher =
        root->findChild<QObject*>(QLatin1String(kWatcherName), Qt::FindDirectChildrenOnly);
    if (watcher == nullptr) {
        watcher = new ReadOnlyWatcher(root);
    }
    for (QWidget* box : root->findChildren<QWidget*>()) {
        if (!isTextBox(box) || box->property(kWatched).toBool()) {
            continue;
        }
        box->setProperty(kWatched, true);
        box->installEventFilter(watcher);
        showLook(box);
    }
}

}  // namespace widgets
