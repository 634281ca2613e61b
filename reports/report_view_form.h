#pragma once

#include "app/zqv_form.h"
#include "platform/report/report.h"
#include "reports/template_store.h"

#include "platform/report/report_viewer.h"

#include <QPointer>

#include <memory>

// The base of the report view forms (TfrmReportInvoice and its kin): a
// module form that owns one report and prints it into the report host's
// viewer.
//
// The report starts from the form's own layout, built in code by the same
// function that RegisterFactoryLayouts lists, and then takes the layout
// stored under its template name in the open company file when there is a
// readable one (a missing or damaged one is passed over in silence):
//
//     class TfrmReportInvoice : public TfrmReportView {
//       public:
//         TfrmReportInvoice() : TfrmReportView(QStringLiteral("Invoice"), &BuiltInLayout) {
//             Report().addPipeline(...);
//             Report().setBeforePrint(...);
//         }
//         static report::Layout BuiltInLayout();
//         void ActivateModule() override {
//             ...  // header caption, queries
//             PrintToScreen();
//         }
//     };
//
// The switcher builds the form when its view is entered (or when the
// designer asks for its report); the report host then hands the form its
// viewer (SetScreen) before the enter routine runs.
class TfrmReportView : public TzqvForm {
    Q_OBJECT
  public:
    TfrmReportView(const QString& TemplateName, TLayoutBuilder BuiltIn, QWidget* parent = nullptr);
    ~TfrmReportView() override;

    const QString& TemplateName() const { return templateName_; }
    // Whether the layout came from the company file rather than the form.
    bool StoredLayoutLoaded() const { return storedLayout_; }

    report::Report& Report() { return report_; }
    report::Report* ReportComponent() override { return &report_; }

    // The viewer the report prints into; nullptr while the form is not
    // shown in the report host.
    void SetScreen(report::ReportViewer* Viewer);
    report::ReportViewer* Screen() const { return screen_.data(); }

    // Generates the report and shows its pages in the viewer (the enter
    // routine's last step). Errors of the report's hooks raise, and the
    // switcher then gives up entering the view.
    std::shared_ptr<report::Document> PrintToScreen();

  private:
    QString templateName_;
    report::Report report_;
    bool storedLayout_ = false;
    QPointer<report::ReportViewer> screen_;
};
