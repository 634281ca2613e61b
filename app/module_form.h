#pragma once

#include "app/module_table.h"

#include <QPointer>
#include <QWidget>

namespace report {
class Report;
}

// The module protocol: what every module form offers the switcher. A
// module form is a QWidget (usually a TzqvForm) that also implements this
// interface; its content panel is the child whose object name the module
// table gives (pnlReceive, ...), which the switcher moves into the main
// window's display panel while the module is shown.
//
// Only the switcher calls ActivateModule, DeactivateModule and
// PrepareReport.
class IModuleForm {
  public:
    virtual ~IModuleForm() = default;

    // The enter routine: header caption and picture, grid binding, Quick
    // Report item, tables and filters, pages reset. A report view runs its
    // report into the viewer here (the host already holds its report).
    // May raise; the switcher passes the error on to its caller.
    virtual void ActivateModule() = 0;
    // The leave routine: undoes what entering set up (acting user set back
    // when the logged-on user lacks the module's right, grid unbound, grid
    // and Quick Report items disabled, shared filters and status text
    // cleared).
    virtual void DeactivateModule() = 0;
    // Document modules: loads the document now shown into the report data
    // module's queries, so that its print view prints exactly that one.
    virtual void PrepareReport() {}
    // Re-applies the shared background to the form's fill panels; the
    // switcher does not call it (see RefreshOpenFormBackgrounds).
    virtual void RefreshBackground() {}
    // Asked before the shown module is left for another one, before the
    // company file is closed and before the program ends: false keeps the
    // module shown (the form has asked the user or told why).
    virtual bool CanLeaveModule() { return true; }
    // The control that has the focus once the module is shown, unless the
    // module table names one; with none, the first field Tab comes to.
    virtual QWidget* InitialFocus() { return nullptr; }

    // The enter routine for module `module`. A form that serves more than
    // one module (the stock ledger card: 52 FIFO, 53 LIFO) overrides this
    // to pick its routine; every other form runs ActivateModule.
    virtual void ActivateModuleAs(TModuleNo module) {
        (void)module;
        ActivateModule();
    }

    // Report views: the report component the host's viewer shows and the
    // designer edits (rptInvoice, ...). Owned by the form.
    virtual report::Report* ReportComponent() { return nullptr; }
};

// The report of a view form as the viewer and the designer hold it: through a
// guarded pointer to the form that owns it, so that a form freed meanwhile
// leaves them with no report rather than a dangling one.
class TGuardedReport {
  public:
    TGuardedReport() = default;
    TGuardedReport(QWidget* form, IModuleForm* protocol) : form_(form), protocol_(protocol) {}

    // The form, nullptr once it has been freed.
    QWidget* Form() const { return form_.data(); }
    // The report, nullptr once its form has been freed.
    report::Report* Report() const { return form_ ? protocol_->ReportComponent() : nullptr; }
    bool IsNull() const { return form_.isNull(); }

  private:
    QPointer<QWidget> form_;
    IModuleForm* protocol_ = nullptr;
};
