#include "app/module_switcher.h"

#include "data/exceptions.h"
#include "platform/widgets/keyboard.h"
#include "platform/widgets/updates_lock.h"
#include "platform/widgets/wait_cursor.h"

#include <QCoreApplication>
#include <QLayout>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtGlobal>

#include <utility>

namespace {

// Runs one step of a leave and keeps the first error for later, so that a
// failing leave routine cannot leave a freed form in the display panel.
template <class Step>
void Attempt(std::exception_ptr& error, Step&& step) {
    try {
        step();
    } catch (...) {
        if (!error) {
            error = std::current_exception();
        }
    }
}

}  // namespace

TModuleSwitcher::TModuleSwitcher(QWidget* displayPanel, IMainWindow& mainWindow)
    : display_(displayPanel),
      main_(mainWindow),
      guard_([](const QString&) { return true; }),
      resetActingUser_([](const QString&) {}) {}

TModuleSwitcher::~TModuleSwitcher() {
    // No leave routines at the end of the program: only the panels go
    // home and the forms are freed.
    Undock();
    // Out of the table before any destructor runs, in case one asks for
    // forms.
    std::map<QString, LiveForm> forms;
    forms.swap(forms_);
    for (auto& [name, form] : forms) {
        delete form.widget.data();
    }
}

void TModuleSwitcher::SetRightGuard(RightGuard guard) {
    guard_ = guard ? std::move(guard) : [](const QString&) { return true; };
}

void TModuleSwitcher::SetActingUserReset(ActingUserReset reset) {
    resetActingUser_ = reset ? std::move(reset) : [](const QString&) {};
}

// ---- switching

void TModuleSwitcher::ShowModule(int N) {
    const TModuleInfo& info = ModuleInfo(N);
    // Refused before anything is hidden, so the shown module stays shown.
    if (!info.IsModule() || info.Number == activeModule_) {
        return;
    }
    if (switching_) {
        // A leave or enter routine asking for another module would tear
        // down the forms the switch is working on.
        qWarning("ShowModule(%d) ignored: called while module %d is being switched", N,
                 activeModule_);
        return;
    }
    CheckAvailable(info);
    if (!CanLeaveActiveModule()) {
        return;
    }

    QScopedValueRollback<bool> busy(switching_, true);
    widgets::WaitCursor wait;
    widgets::UpdatesLock lock(display_ ? display_->window() : nullptr);
    HideModule(activeModule_, info.Number);
    EnterModule(info.Number);
}

bool TModuleSwitcher::CanLeaveActiveModule() {
    const TModuleInfo& shown = ModuleInfo(activeModule_);
    if (switching_ || !shown.IsModule()) {
        return true;
    }
    if (shown.Kind != TModuleKind::Workspace && shown.Kind != TModuleKind::Criteria) {
        return true;
    }
    LiveForm* form = Live(shown.FormName());
    return form == nullptr || form->protocol->CanLeaveModule();
}

void TModuleSwitcher::CheckAvailable(const TModuleInfo& info) const {
    if (info.Kind == TModuleKind::ReportView && host_ == nullptr) {
        throw EValdermok(QStringLiteral("Reports cannot be shown: the report window is missing."));
    }
    const QString form = info.FormName();
    if (!forms_.contains(form) && registry_.FactoryOf(form) == nullptr) {
        throw EValdermok(QStringLiteral("The module %1 (%2) is not available in this version.")
                             .arg(info.Number)
                             .arg(form));
    }
}

void TModuleSwitcher::HideModule(TModuleNo Old, TModuleNo New) {
    const TModuleInfo& info = ModuleInfo(Old);
    std::exception_ptr error;
    // A hint of the module's controls would stay in the main window's
    // status bar when the module goes by the keyboard (no mouse leaves
    // the control to clear it).
    if (display_) {
        QStatusTipEvent cleared{QString()};
        QCoreApplication::sendEvent(display_, &cleared);
    }

    switch (info.Kind) {
        case TModuleKind::Workspace:
        case TModuleKind::Criteria: {
            LiveForm* form = Live(info.FormName());
            if (form != nullptr && info.LeaveRoutine) {
                Attempt(error, [&] { form->protocol->DeactivateModule(); });
            }
            Undock();
            if (form != nullptr) {
                // The view reads its conditions from its criteria form.
                const bool keep = info.KeepForm || (info.Kind == TModuleKind::Criteria &&
                                                    IsOwnReportView(Old, New) && !error);
                if (!keep) {
                    Free(info.FormName());
                }
            }
            break;
        }
        case TModuleKind::ReportView: {
            if (LiveForm* view = Live(info.FormName())) {
                Attempt(error, [&] { view->protocol->DeactivateModule(); });
                Free(info.FormName());
            }
            if (info.HidesBack && host_ != nullptr) {
                Attempt(error, [&] { host_->SetBackVisible(true); });
            }
            if (info.Criteria != 0 && (New != info.Criteria || error)) {
                Free(ModuleInfo(info.Criteria).FormName());
            }
            if (!ModuleInfo(New).InReportViewSet || error) {
                LeaveReportViews(error);
            }
            break;
        }
        default:
            // 0 before the first switch, or after a failed one.
            return;
    }

    if (error) {
        // The module is gone whatever its leave routine said; the next
        // switch starts from an empty display panel.
        activeModule_ = 0;
        std::rethrow_exception(error);
    }
}

void TModuleSwitcher::LeaveReportViews(std::exception_ptr& error) {
    if (HostPanelDocked()) {
        Attempt(error, [&] { host_->DeactivateModule(); });
        Undock();
    }
    // Back from the next view opened through its criteria module returns
    // there, not to a document module left long ago.
    lastReportModule_ = 0;
}

void TModuleSwitcher::EnterModule(TModuleNo N) {
    const TModuleInfo& info = ModuleInfo(N);
    if (!info.IsModule()) {
        return;
    }
    bool activated = false;
    try {
        if (info.Kind == TModuleKind::ReportView) {
            EnterReportView(info, activated);
        } else {
            EnterFormModule(info, activated);
        }
    } catch (...) {
        AbandonEntry(info, activated);
        activeModule_ = 0;
        throw;
    }
    activeModule_ = N;
}

void TModuleSwitcher::EnterFormModule(const TModuleInfo& info, bool& activated) {
    LiveForm& form = Obtain(info);
    QWidget* panel = ContentPanel(info, form);
    if (info.ClearsHeaderImage) {
        main_.SetHeaderImage(-1);
    }
    auto showFirstPage = [&] {
        if (info.FirstPage.empty()) {
            return;
        }
        const QString name = QString::fromLatin1(info.FirstPage.data(), info.FirstPage.size());
        if (auto* tabs = panel->findChild<QTabWidget*>(name)) {
            tabs->setCurrentIndex(0);
        } else if (auto* stack = panel->findChild<QStackedWidget*>(name)) {
            stack->setCurrentIndex(0);
        }
    };
    if (info.PanelFirst) {
        showFirstPage();
        Dock(panel, form.widget);
        activated = true;
        form.protocol->ActivateModuleAs(info.Number);
    } else {
        activated = true;
        form.protocol->ActivateModuleAs(info.Number);
        showFirstPage();
        Dock(panel, form.widget);
    }
    // Focused once the panel is shown (a hidden control takes no focus), so
    // that the module's keys work at once rather than the side bar's or the
    // menu's: the control the table or the form names, else the first field
    // Tab comes to.
    QWidget* target = nullptr;
    if (!info.Focus.empty()) {
        target = panel->findChild<QWidget*>(
            QString::fromLatin1(info.Focus.data(), qsizetype(info.Focus.size())));
    }
    if (target == nullptr) {
        target = form.protocol->InitialFocus();
    }
    if (target == nullptr || !target->isVisible() || !target->isEnabled()) {
        target = widgets::firstField(panel);
    }
    if (target != nullptr) {
        target->setFocus();
    }
}

void TModuleSwitcher::EnterReportView(const TModuleInfo& info, bool& activated) {
    LiveForm& view = Obtain(info);
    host_->SetViewerReport(TGuardedReport(view.widget, view.protocol));
    if (info.HidesBack) {
        host_->SetBackVisible(false);
    }
    activated = true;
    view.protocol->ActivateModuleAs(info.Number);
    // Stays where it is when the previous view left it docked.
    Dock(host_->ReportPanel(), host_->ReportForm());
    host_->ActivateModule();
}

void TModuleSwitcher::AbandonEntry(const TModuleInfo& info, bool activated) noexcept {
    // Whatever the half-entered module set up (a bound grid, a supervisor's
    // grant) is undone by its leave routine; its own error is secondary.
    std::exception_ptr secondary;
    const QString name = info.FormName();
    if (info.Kind == TModuleKind::ReportView) {
        if (LiveForm* view = Live(name)) {
            if (activated) {
                Attempt(secondary, [&] { view->protocol->DeactivateModule(); });
            }
            Free(name);
        }
        if (info.HidesBack && host_ != nullptr) {
            Attempt(secondary, [&] { host_->SetBackVisible(true); });
        }
        // No view of it is shown, so its criteria form ends too.
        if (info.Criteria != 0) {
            Free(ModuleInfo(info.Criteria).FormName());
        }
        LeaveReportViews(secondary);
    } else {
        LiveForm* form = Live(name);
        if (form != nullptr && activated && info.LeaveRoutine) {
            Attempt(secondary, [&] { form->protocol->DeactivateModule(); });
        }
        Undock();
        if (form != nullptr && !info.KeepForm) {
            Free(name);
        }
    }
    if (secondary) {
        qWarning("module %d: its leave routine failed too after a failed entry", info.Number);
    }
}

// ---- commands

void TModuleSwitcher::ShowQuickReport(int M) {
    const TModuleInfo& info = ModuleInfo(M);
    if (info.QuickReportView == 0) {
        return;
    }
    LiveForm* form = Live(info.FormName());
    if (form == nullptr) {
        return;
    }
    form->protocol->PrepareReport();
    ShowModule(info.QuickReportView);
}

bool TModuleSwitcher::QuickReport() {
    const TModuleInfo& info = ModuleInfo(activeModule_);
    // Only document modules have a print view; remembering any other
    // module would send a later Back there.
    if (info.QuickReportView == 0) {
        return false;
    }
    const QString right = QString::fromLatin1(info.ReportRight.data(), info.ReportRight.size());
    if (!guard_(right)) {
        return false;
    }
    lastReportModule_ = info.Number;
    try {
        ShowQuickReport(info.Number);
    } catch (...) {
        // A grant for a report that was never shown ends here.
        lastReportModule_ = 0;
        resetActingUser_(right);
        throw;
    }
    if (activeModule_ != info.QuickReportView) {
        lastReportModule_ = 0;
        return false;
    }
    return true;
}

void TModuleSwitcher::ReportBack() {
    if (lastReportModule_ != 0) {
        ShowModule(lastReportModule_);
        return;
    }
    if (const TModuleNo target = ReportBackTarget(activeModule_); target != 0) {
        ShowModule(target);
    }
}

void TModuleSwitcher::OpenReportDesigner(int D) {
    widgets::WaitCursor wait;
    const TModuleInfo& info = ModuleInfo(D);
    if (info.Kind == TModuleKind::DesignerCode) {
        LiveForm& form = Obtain(ModuleInfo(info.DesignedView));
        main_.SetDesignerReport(TGuardedReport(form.widget, form.protocol));
    }
    main_.ShowReportDesigner();
}

QWidget* TModuleSwitcher::Form(int number) const {
    const auto found = forms_.find(ModuleFormName(number));
    return found == forms_.end() ? nullptr : found->second.widget.data();
}

// ---- forms and panels

TModuleSwitcher::LiveForm* TModuleSwitcher::Live(const QString& formName) {
    const auto found = forms_.find(formName);
    if (found == forms_.end()) {
        return nullptr;
    }
    if (found->second.widget.isNull()) {
        // Freed behind the switcher's back: build a new one next time.
        forms_.erase(found);
        return nullptr;
    }
    return &found->second;
}

TModuleSwitcher::LiveForm& TModuleSwitcher::Obtain(const TModuleInfo& info) {
    const QString name = info.FormName();
    if (LiveForm* form = Live(name)) {
        return *form;
    }
    const TModuleRegistry::Factory* factory = registry_.FactoryOf(name);
    if (factory == nullptr) {
        throw EValdermok(QStringLiteral("The module %1 (%2) is not available in this version.")
                             .arg(info.Number)
                             .arg(name));
    }
    std::unique_ptr<QWidget> widget = (*factory)(*this);
    auto* protocol = dynamic_cast<IModuleForm*>(widget.get());
    if (protocol == nullptr) {
        throw EValdermok(QStringLiteral("%1 is not a module form").arg(name));
    }
    LiveForm& form = forms_[name];
    form.widget = widget.release();
    form.protocol = protocol;
    return form;
}

void TModuleSwitcher::Free(const QString& formName) {
    const auto found = forms_.find(formName);
    if (found == forms_.end()) {
        return;
    }
    // Out of the table first: a destructor that asks for forms finds it gone.
    QPointer<QWidget> widget = found->second.widget;
    forms_.erase(found);
    // At once rather than later: the next module's enter routine must not
    // run before this form has let go of shared tables.
    delete widget.data();
}

QWidget* TModuleSwitcher::ContentPanel(const TModuleInfo& info, const LiveForm& form) const {
    if (auto* panel = form.widget->findChild<QWidget*>(info.PanelName())) {
        return panel;
    }
    throw EValdermok(
        QStringLiteral("%1 has no panel %2").arg(info.FormName()).arg(info.PanelName()));
}

void TModuleSwitcher::Dock(QWidget* panel, QWidget* home) {
    if (dockedPanel_ == panel) {
        return;
    }
    Undock();
    if (!display_) {
        return;
    }
    QLayout* layout = display_->layout();
    if (layout == nullptr) {
        layout = new QVBoxLayout(display_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(panel);
    panel->show();
    dockedPanel_ = panel;
    dockedHome_ = home;
}

void TModuleSwitcher::Undock() {
    if (!dockedPanel_) {
        dockedHome_ = nullptr;
        return;
    }
    QWidget* panel = dockedPanel_;
    QWidget* home = dockedHome_;
    dockedPanel_ = nullptr;
    dockedHome_ = nullptr;
    if (home == nullptr) {
        // Its form is gone, so nothing else would ever free it.
        delete panel;
    } else if (QLayout* layout = home->layout()) {
        layout->addWidget(panel);
    } else {
        panel->setParent(home);
    }
}

bool TModuleSwitcher::HostPanelDocked() const {
    return host_ != nullptr && dockedPanel_ && dockedPanel_ == host_->ReportPanel();
}
