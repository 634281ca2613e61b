#pragma once

#include "app/module_form.h"
#include "platform/report/report_designer.h"
#include "reports/template_store.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// ppdsgInv, the main window's report designer: made once at start-up and
// given to the main window (SetReportDesignerWindow), it opens the
// designer window ("Valdermok Tallivex 2001 - Report Designer", centred,
// not modal) on the report of a view form, held through its guarded
// reference. It first opens wide enough to show the page's width beside
// its panels (within the screen); the size the user leaves it at is kept
// under DesignerSizeKey and used from then on.
//
// Saving writes the layout (checked by reading it back) into the
// ReportItem row of the report's template name in the open company file,
// in one transaction, and the live form's report takes it. A file without
// that row, a busy or failing write, or a layout stored elsewhere since
// the designer opened it (unless the user says to replace it) leaves the
// stored layout as it was and the changes in the designer, with a message.
class TReportDesignerWindow : public QObject {
    Q_OBJECT
  public:
    explicit TReportDesignerWindow(QWidget* mainWindow);
    ~TReportDesignerWindow() override;

    // Opens the designer on the report (a view form's); with no report,
    // shows the designer as it is.
    void Open(const TGuardedReport& Report);
    // Stores a layout for the report open now; true when it was stored.
    bool Store(const report::Layout& Layout);

    report::ReportDesigner* Designer() const { return designer_.data(); }
    // "Software\Valdermok\Tallivex\Interface\Report Designer": values
    // "Width" and "Height".
    static const QString DesignerSizeKey;
    const QString& TemplateName() const { return templateName_; }

  protected:
    // The main window closing (the program ending) first closes the
    // designer, which asks about changes not saved; cancelled there, the
    // main window stays.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowWindow();
    // The size the window opens at on a screen of this size.
    QSize OpeningSize(const QSize& screen) const;
    void RememberSize() const;

    // Owned by the main window, as its other windows are.
    QPointer<report::ReportDesigner> designer_;
    TGuardedReport report_;
    QString templateName_;
    QString caption_;
    // The stored row as the designer found it, to tell a save made elsewhere.
    TStoredStamp opened_;
    bool shownOnce_ = false;
};
