#pragma once

#include "app/module_form.h"
#include "app/module_host.h"
#include "app/module_registry.h"
#include "app/module_table.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <map>

// The only code that changes what the main window shows. It lets the
// shown module leave (and usually frees its form), builds the requested
// module's form when it does not exist, lets it enter and moves its content
// panel into the display panel. Report views show their report in the
// shared report host, whose panel is moved instead.
//
// Lifetimes: the forms of 13 and 108 are never freed; a criteria form lives
// on while one of its own report views is shown; every other form lives
// from entering to leaving. A view form built only for the report designer
// lives until it has been shown and left, or until the switcher ends.
//
// The switcher owns every module form. GUI thread only.
class TModuleSwitcher {
  public:
    // Tells whether the current user may do what a right guards: true when
    // the logged-on user holds it or a supervisor's log-on lends it for
    // this action.
    using RightGuard = std::function<bool(const QString& right)>;
    // Sets the acting user back to the logged-on user when the logged-on
    // user lacks `right`, ending a supervisor's grant for it.
    using ActingUserReset = std::function<void(const QString& right)>;

    // `displayPanel`: the main window's pnlDisplay, into which content
    // panels are docked (it gets a margin-free layout when it has none).
    // Both must outlive the switcher's use of them.
    TModuleSwitcher(QWidget* displayPanel, IMainWindow& mainWindow);
    ~TModuleSwitcher();
    TModuleSwitcher(const TModuleSwitcher&) = delete;
    TModuleSwitcher& operator=(const TModuleSwitcher&) = delete;

    TModuleRegistry& Registry() { return registry_; }
    IMainWindow& MainWindow() const { return main_; }
    QWidget* DisplayPanel() const { return display_.data(); }

    // frmReport, made at start-up; report views cannot be shown without it.
    void SetReportHost(IReportHost* host) { host_ = host; }
    IReportHost* ReportHost() const { return host_; }

    // Until they are set, every right is granted and nothing is reset.
    void SetRightGuard(RightGuard guard);
    void SetActingUserReset(ActingUserReset reset);

    // Shows module N: the shown module leaves, N enters, under the
    // hourglass and with the main window's repainting held back. Nothing
    // happens when N is already shown or is not a module of the table.
    // Raises EValdermok, before anything is left, when N's form is not
    // registered (or N is a report view and there is no report host).
    // An error of a leave, create or enter routine reaches the caller after
    // the switch has been finished as far as it safely can: no module is
    // shown then (GetActiveModule is 0) and the display panel is empty.
    // Forms are freed at once, not later, so a form must not ask from its
    // own event handlers for a switch that frees it (criteria forms only
    // go to their own views, which keep them; the rest goes through the
    // main window's commands).
    void ShowModule(int N);

    // Whether the shown module may be left (its form's CanLeaveModule: a
    // changed new document is asked about first). ShowModule asks it
    // before it leaves; the main window asks before the company file
    // closes and before the program ends.
    bool CanLeaveActiveModule();

    // The print view of the document shown in document module M: its
    // PrepareReport, then its view. Nothing for other modules, or when M's
    // form does not exist.
    void ShowQuickReport(int M);

    // The "&Quick Report" command: for the document module shown, asks for
    // its report right (Report_Invoice, ...), remembers the module for Back
    // and shows its print view. False when nothing was shown (not a
    // document module, or the right refused).
    bool QuickReport();

    // The report host's Back button: to the document module a quick report
    // came from, else to the shown view's criteria module (nothing for 78).
    void ReportBack();

    // Opens report designer code D (81 to 106, 117 + 3i): builds the view
    // form that owns that report when it does not exist (neither entered
    // nor docked) and gives its report to the designer; then shows the
    // designer, for any other D with the report it had.
    void OpenReportDesigner(int D);

    TModuleNo GetActiveModule() const { return activeModule_; }
    TModuleNo GetLastReportModule() const { return lastReportModule_; }
    void SetLastReportModule(TModuleNo N) { lastReportModule_ = N; }

    // The existing form of a module or designer code, or nullptr (a report
    // view reads its criteria from its criteria form this way).
    QWidget* Form(int number) const;
    template <class T>
    T* FormAs(int number) const {
        return dynamic_cast<T*>(Form(number));
    }

  private:
    struct LiveForm {
        QPointer<QWidget> widget;
        IModuleForm* protocol = nullptr;
    };

    void HideModule(TModuleNo Old, TModuleNo New);
    void EnterModule(TModuleNo N);
    void EnterFormModule(const TModuleInfo& info, bool& activated);
    void EnterReportView(const TModuleInfo& info, bool& activated);
    void AbandonEntry(const TModuleInfo& info, bool activated) noexcept;

    void CheckAvailable(const TModuleInfo& info) const;
    LiveForm* Live(const QString& formName);
    LiveForm& Obtain(const TModuleInfo& info);
    void Free(const QString& formName);
    QWidget* ContentPanel(const TModuleInfo& info, const LiveForm& form) const;
    void Dock(QWidget* panel, QWidget* home);
    void Undock();
    bool HostPanelDocked() const;
    void LeaveReportViews(std::exception_ptr& error);

    QPointer<QWidget> display_;
    IMainWindow& main_;
    IReportHost* host_ = nullptr;
    TModuleRegistry registry_;
    RightGuard guard_;
    ActingUserReset resetActingUser_;

    TModuleNo activeModule_ = 0;
    TModuleNo lastReportModule_ = 0;
    bool switching_ = false;

    // By form class: 52 and 53 share theirs.
    std::map<QString, LiveForm> forms_;
    // The one panel in the display panel and the form it goes back to.
    QPointer<QWidget> dockedPanel_;
    QPointer<QWidget> dockedHome_;
};
