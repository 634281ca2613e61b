#pragma once

#include <QString>

// Progress of long work (the schema upgrade, the dense rows of a new
// master record) as the headless code reports it. The application shell
// shows it in its progress window; tests record it.
class TProgress {
  public:
    virtual ~TProgress() = default;
    // Starts over at 0 of `Steps` and shows the window with `Caption` in
    // its box (the default caption when empty).
    virtual void Show(const QString& Caption, int Steps) = 0;
    virtual void StepIt() = 0;
    virtual void Close() = 0;
};

// Shows a progress for the life of the scope and closes it whatever
// happens; a null progress shows nothing.
class TProgressScope {
  public:
    TProgressScope(TProgress* progress, const QString& caption, int steps) : progress_(progress) {
        if (progress_) {
            progress_->Show(caption, steps);
        }
    }
    ~TProgressScope() {
        if (progress_) {
            progress_->Close();
        }
    }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

    void StepIt() {
        if (progress_) {
            progress_->StepIt();
        }
    }

  private:
    TProgress* progress_;
};
