#include "platform/widgets/refusal_word.h"

#include <QApplication>
#include <QStatusTipEvent>
#include <QString>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

namespace widgets {

namespace {
// The word said of a box, kept on the box until it is taken back.
constexpr const char* kTold = "widgets_refusalTold";
}  // namespace

void TellRefusal(QWidget* box, const QString& message) {
    box->setProperty(kTold, message);
    QStatusTipEvent tip(message);
    QCoreApplication::sendEvent(box, &tip);
    if (box->isVisible()) {
        QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), message, box);
    }
    QApplication::beep();
}

void WithdrawRefusal(QWidget* box) {
    const QString told = box->property(kTold).toString();
    if (told.isEmpty()) {
        return;
    }
    box->setProperty(kTold, QVariant());
    if (QToolTip::isVisible() && QToolTip::text() == told) {
        QToolTip::hideText();
    }
    QStatusTipEvent tip{QString()};
    QCoreApplication::sendEvent(box, &tip);
}

}  // namespace widgets
