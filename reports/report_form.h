#pragma once

#include "app/module_host.h"
#include "platform/report/report_export.h"

#include <QString>
#include <QWidget>

#include <optional>

class QAction;
class QActionGroup;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolBar;
class QToolButton;
class TModuleSwitcher;
namespace report {
class ReportViewer;
}

// frmReport, the report host: the one page viewer every report view shares.
// The main window makes it once at start-up, after the data modules, and
// gives it to the switcher (SetReportHost); it lives until the program
// ends. The form itself is never shown: it only parks pnlReport while no
// report view is shown, and the switcher moves the panel into the main
// window's display panel while one is.
//
// The panel holds the tool bar (page navigation, print, e-mail with its
// attachment-format menu, zoom, Back), the viewer and edKeyboard, the edit
// box that takes the keyboard focus so that the page and arrow keys scroll
// the page. The views bring their reports; the switcher hands them over
// through SetViewerReport, and a TfrmReportView then prints into the
// viewer.
//
// The chosen attachment format is kept in RegSettings().AttachmentFormat,
// which reaches the settings file when the settings are saved (at exit and
// with the preferences).
class TfrmReport : public QWidget, public IReportHost {
    Q_OBJECT
  public:
    // `switcher` must outlive the form: Back and the leave routine go
    // through it, and the page counter through its main window.
    explicit TfrmReport(TModuleSwitcher& switcher, QWidget* parent = nullptr);
    ~TfrmReport() override;

    // ---- IReportHost
    QWidget* ReportPanel() override;
    QWidget* ReportForm() override { return this; }
    // Shows no pages until the view prints; a TfrmReportView is given the
    // viewer to print into.
    void SetViewerReport(const TGuardedReport& Report) override;
    void SetBackVisible(bool Visible) override;
    bool IsBackVisible() const;
    // Repaints the viewer, writes the page counter into the status text and
    // puts the focus on edKeyboard.
    void ActivateModule() override;
    // LastReportModule back to 0 and the status text cleared.
    void DeactivateModule() override;

    // The viewer's page counter ("5/9" for a two-pass report, "5" otherwise)
    // into panel 1 of the main window's status bar.
    void ShowPageCounter();

    const TGuardedReport& ViewerReport() const { return viewerReport_; }
    // The chosen attachment format; none while the stored choice names no
    // format (then the device type and the extension are empty too).
    std::optional<report::ExportFormat> GetAttachmentFormat() const { return format_; }
    const QString& GetAttachmentDeviceType() const { return AttachmentDeviceType; }
    const QString& GetAttachmentExtension() const { return AttachmentExtension; }

    // ---- handlers, public so that tests press the buttons as the user does
    void btnFirstClick();
    void btnPreviousClick();
    void btnNextClick();
    void btnLastClick();
    void btnPrintClick();
    void cbZoomChange();
    // Page Up and Page Down jump to the top and the bottom of the page, the
    // arrows scroll by 8 pixels; false for any other key.
    bool edKeyboardKeyDown(int Key);
    void ppViewer1Click();
    // The handler of all seven format items.
    void miPDFClick(QAction* Item);
    void tbMailClick();
    void tbCloseClick();

    // ---- the form's parts, under the names the program knows them by
    QWidget* pnlReport = nullptr;
    QToolBar* tbarReport = nullptr;
    QToolButton* btnFirst = nullptr;
    QToolButton* btnPrevious = nullptr;
    QToolButton* btnNext = nullptr;
    QToolButton* btnLast = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* tbMail = nullptr;
    QToolButton* tbReportOption = nullptr;
    QComboBox* cbZoom = nullptr;
    QToolButton* tbClose = nullptr;
    report::ReportViewer* ppViewer1 = nullptr;
    QLineEdit* edKeyboard = nullptr;
    QPlainTextEdit* mmAttachments = nullptr;
    QMenu* pmenuReportOpt = nullptr;
    QAction* miPDF = nullptr;
    QAction* miRTF = nullptr;
    QAction* miXLS = nullptr;
    QAction* miWK1 = nullptr;
    QAction* miWQ1 = nullptr;
    QAction* miTXT = nullptr;
    QAction* miTXT1 = nullptr;
    // Ctrl+P: Print.
    QAction* actPrint = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormCreate();
    void CreateToolBar();
    void ChooseFormat(QAction* Item);
    void ShowFormatOnButton(QAction* Item);
    template <class Step>
    void Navigate(Step step);

    TModuleSwitcher& switcher_;
    TGuardedReport viewerReport_;
    QAction* tbCloseAction_ = nullptr;
    QActionGroup* formatGroup_ = nullptr;
    std::optional<report::ExportFormat> format_;
    QString AttachmentDeviceType;
    QString AttachmentExtension;
    bool zoomResetting_ = false;
};
