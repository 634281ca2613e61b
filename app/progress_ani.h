#pragma once

#include "data/progress.h"

#include <QDialog>
#include <QElapsedTimer>

class QGroupBox;
class QProgressBar;

// The progress window of long operations (Refresh Database, the grid's
// print preview, the master-data saves, the database upgrade, the stock
// ledger): a borderless window centred on the screen with one bar.
// Created on first use (frmProgressAni()) and kept; closing only hides it.
class TfrmProgressAni : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmProgressAni(QWidget* parent = nullptr);

    // Position 0, maximum Max, repaint.
    void Restart(int Max);
    // Position Value, repaint.
    void SetProgress(int Value);
    // Position + 1, repaint.
    void StepIt();
    // Shows the window and paints it at once (the work that follows keeps
    // the event loop busy).
    void ShowNow();

    QGroupBox* gbProgress;
    QProgressBar* dxfpbMain;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void repaintNow();
};

// The one progress window of the program, made when first asked for. It
// belongs to the window given to SetProgressAniOwner (the main window),
// else to nobody.
TfrmProgressAni& frmProgressAni();
void SetProgressAniOwner(QWidget* owner);

// The progress window as headless work reports to it (the upgrade, the
// dense rows of a new master record): Show restarts the bar with the number
// of steps and shows it with the caption in its box. Work of many thousand
// steps would spend more time painting the bar than working, so a step
// repaints only when the bar has moved a visible amount, some time has
// passed, or the last step is reached.
class TProgressAniProgress : public TProgress {
  public:
    TProgressAniProgress() = default;
    // Work of one step per item over many items: a step repaints only when
    // MinIntervalMs have passed since the last paint (or at the last step).
    explicit TProgressAniProgress(int MinIntervalMs) : minIntervalMs_(MinIntervalMs) {}

    void Show(const QString& Caption, int Steps) override;
    void StepIt() override;
    void Close() override;

  private:
    int steps_ = 0;
    int done_ = 0;
    int shownAt_ = 0;
    int minIntervalMs_ = 0;
    QElapsedTimer sincePaint_;
};
