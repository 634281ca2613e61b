/*
 * Settles a report's layout while the form is built, and later generates its pages for whatever
 * viewer is attached at that moment.
 */
#include "reports/report_view_form.h"

#include "platform/report/report_viewer.h"

TfrmReportView::TfrmReportView(const QString& TemplateName, TLayoutBuilder BuiltIn, QWidget* parent)
    : TzqvForm(parent), templateName_(TemplateName) {
    if (BuiltIn != nullptr) {
        report_.setLayout(BuiltIn());
    }
    // Must follow setLayout, so that a stored layout replaces the built-in one and not the
    // reverse.
    storedLayout_ = LoadStoredLayout(templateName_, report_);
}

TfrmReportView::~TfrmReportView() = default;

void TfrmReportView::SetScreen(report::ReportViewer* Viewer) {
    screen_ = Viewer;
}

std::shared_ptr<report::Document> TfrmReportView::PrintToScreen() {
    std::shared_ptr<report::Document> pages = report_.generate();
    // screen_ turns null by itself when the viewer is destroyed; the pages are returned either
    // way.
    if (screen_) {
        screen_->setDocument(pages);
    }
    return pages;
}
