/*
 * Drives one shared progress window for long work. Show sets the range and paints the window at
 * once, StepIt counts each step but passes only some of them on to the bar, and Close hides the
 * window until the next Show. The owner is read only when the window is made, so it has to be set
 * before the first use.
 */
#include "app/progress_ani.h"

#include "platform/widgets/window_frame.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The guarded pointer turns null when the window is destroyed, for example along with its owner;
// frmProgressAni then makes a new one.
QPointer<TfrmProgressAni>& instance() {
    static QPointer<TfrmProgressAni> window;
    return window;
}

QPointer<QWidget>& owner() {
    static QPointer<QWidget> widget;
    return widget;
}

}  // namespace

TfrmProgressAni::TfrmProgressAni(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmProgressAni"));
    // It tells how the work goes and takes no part in it: the focus stays
    // where the work was started.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setWindowTitle(QStringLiteral("Progress"));
    gbProgress = new QGroupBox(QStringLiteral("Progress"), this);
    gbProgress->setObjectName(QStringLiteral("gbProgress"));
    dxfpbMain = new QProgressBar(gbProgress);
    dxfpbMain->setObjectName(QStringLiteral("dxfpbMain"));
    dxfpbMain->setRange(0, 100);
    dxfpbMain->setValue(0);
    auto* inner = new QVBoxLayout(gbProgress);
    inner->addWidget(dxfpbMain);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(gbProgress);
    resize(320, 70);
    widgets::giveWindowEdge(this);
}

void TfrmProgressAni::repaintNow() {
    if (isVisible()) {
        dxfpbMain->repaint();
    }
}

// A Max of 0 or less gives the range 0 to 0, which Qt draws as a busy bar.
void TfrmProgressAni::Restart(int Max) {
    dxfpbMain->setRange(0, std::max(0, Max));
    dxfpbMain->setValue(0);
    repaintNow();
}

void TfrmProgressAni::SetProgress(int Value) {
    // QProgressBar ignores a value outside its range, so without the clamp a step past the end
    // would leave the bar short of full.
    dxfpbMain->setValue(std::clamp(Value, dxfpbMain->minimum(), dxfpbMain->maximum()));
    repaintNow();
}

void TfrmProgressAni::StepIt() {
    SetProgress(dxfpbMain->value() + 1);
}

void TfrmProgressAni::ShowNow() {
    widgets::centreOnScreen(this);
    show();
    repaint();
}

void TfrmProgressAni::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window merely hidden, ready to be shown again.
    hide();
    event->ignore();
}

TfrmProgressAni& frmProgressAni() {
    if (!instance()) {
        instance() = new TfrmProgressAni(owner().data());
    }
    return *instance();
}

void SetProgressAniOwner(QWidget* widget) {
    owner() = widget;
}

void TProgressAniProgress::Show(const QString& Caption, int Steps) {
    TfrmProgressAni& window = frmProgressAni();
    window.gbProgress->setTitle(Caption.isEmpty() ? QStringLiteral("Progress") : Caption);
    steps_ = std::max(0, Steps);
    done_ = 0;
    shownAt_ = 0;
    window.Restart(steps_);
    window.ShowNow();
    sincePaint_.start();
}

void TProgressAniProgress::StepIt() {
    ++done_;
    // A two-hundredth of the bar, or a tenth of a second: fine enough to
    // look smooth, seldom enough to cost nothing beside the work.
    constexpr int kSlices = 200;
    constexpr int kIntervalMs = 100;
    const bool last = done_ >= steps_;
    // Of 1,000 steps the bar has moved enough after 5 (5 * 200 >= 1000); with 200 steps or fewer
    // each step counts as a move. The 64-bit product cannot overflow.
    const bool moved = (qint64(done_ - shownAt_) * kSlices) >= qint64(std::max(1, steps_));
    if (minIntervalMs_ > 0) {
        // With an interval set, the distance moved is left out of the decision.
        if (!last && sincePaint_.isValid() && sincePaint_.elapsed() < minIntervalMs_) {
            return;
        }
    } else if (!last && !moved && sincePaint_.isValid() && sincePaint_.elapsed() < kIntervalMs) {
        return;
    }
    frmProgressAni().SetProgress(done_);
    shownAt_ = done_;
    sincePaint_.restart();
}

void TProgressAniProgress::Close() {
    TfrmProgressAni& window = frmProgressAni();
    window.hide();
    window.gbProgress->setTitle(QStringLiteral("Progress"));
}
