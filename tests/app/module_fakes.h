#pragma once

// Small stand-ins for the module forms, the main window and the report
// host, each writing what the switcher made it do into one shared trace.

#include "app/module_host.h"
#include "app/module_switcher.h"
#include "data/exceptions.h"

#include <QLineEdit>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace fakes {

struct Journal {
    QStringList trace;
    QStringList alive;             // labels of the forms that exist
    QSet<QString> failActivate;    // labels whose enter routine raises
    QSet<QString> failDeactivate;  // labels whose leave routine raises
    QSet<QString> failPrepare;     // labels whose PrepareReport raises
};

// A module form: a hidden top-level widget holding its content panel
// (named as the table says), with an edit box standing for what the user
// typed into it.
class FakeForm : public QWidget, public IModuleForm {
  public:
    FakeForm(Journal& journal, const QString& label, const QString& panelName)
        : journal_(journal), label_(label) {
        setObjectName(QStringLiteral("frm") + label);
        auto* layout = new QVBoxLayout(this);
        if (!panelName.isEmpty()) {
            panel_ = new QWidget(this);
            panel_->setObjectName(panelName);
            entry = new QLineEdit(panel_);
            entry->setObjectName(QStringLiteral("edEntry"));
            layout->addWidget(panel_);
        }
        journal_.trace << QStringLiteral("create ") + label_;
        journal_.alive << label_;
    }
    ~FakeForm() override {
        journal_.trace << QStringLiteral("free ") + label_;
        journal_.alive.removeOne(label_);
    }

    void ActivateModule() override {}
    void ActivateModuleAs(TModuleNo module) override {
        QString line = QStringLiteral("activate ") + label_;
        if (QString::number(module) != label_) {
            line += QStringLiteral(" as %1").arg(module);
        }
        // Whether the panel was already in the main window when the enter
        // routine ran.
        if (panel_ != nullptr && panel_->parentWidget() != this) {
            line += QStringLiteral(" docked");
        }
        journal_.trace << line;
        if (journal_.failActivate.contains(label_)) {
            throw EValdermok(QStringLiteral("cannot enter ") + label_);
        }
    }
    void DeactivateModule() override {
        journal_.trace << QStringLiteral("deactivate ") + label_;
        if (journal_.failDeactivate.contains(label_)) {
            throw EValdermok(QStringLiteral("cannot leave ") + label_);
        }
    }
    void PrepareReport() override {
        journal_.trace << QStringLiteral("prepare ") + label_;
        if (journal_.failPrepare.contains(label_)) {
            throw EValdermok(QStringLiteral("cannot prepare ") + label_);
        }
    }

    const QString& label() const { return label_; }
    QWidget* panel() const { return panel_; }
    QLineEdit* entry = nullptr;

  private:
    Journal& journal_;
    QString label_;
    QWidget* panel_ = nullptr;
};

class FakeMainWindow : public IMainWindow {
  public:
    explicit FakeMainWindow(Journal& journal) : journal_(journal) {}
    void SetHeaderCaption(const QString& Text) override { caption = Text; }
    void SetHeaderImage(int Index) override {
        journal_.trace << QStringLiteral("header image %1").arg(Index);
    }
    void SetStatusText(const QString& Text) override { status = Text; }
    void EnableQuickReport(bool Enabled) override { quickReport = Enabled; }
    void EnableQuickEntryMenus(bool Enabled) override { quickEntry = Enabled; }
    void SetDesignerReport(const TGuardedReport& Report) override { designed = Report; }
    void ShowReportDesigner() override { journal_.trace << QStringLiteral("designer shown"); }

    QString caption, status;
    bool quickReport = false, quickEntry = true;
    TGuardedReport designed;

  private:
    Journal& journal_;
};

// frmReport with its panel; the viewer is reduced to the name of the form
// whose report it was given.
class FakeReportHost : public IReportHost {
  public:
    explicit FakeReportHost(Journal& journal) : journal_(journal) {
        form.setObjectName(QStringLiteral("frmReport"));
        auto* layout = new QVBoxLayout(&form);
        panel = new QWidget(&form);
        panel->setObjectName(QStringLiteral("pnlReport"));
        layout->addWidget(panel);
    }

    QWidget* ReportPanel() override { return panel; }
    QWidget* ReportForm() override { return &form; }
    void SetViewerReport(const TGuardedReport& Report) override {
        viewer = Report;
        const auto* fake = dynamic_cast<const FakeForm*>(Report.Form());
        journal_.trace << QStringLiteral("viewer ") + (fake ? fake->label() : QStringLiteral("?"));
    }
    void SetBackVisible(bool Visible) override {
        backVisible = Visible;
        journal_.trace << (Visible ? QStringLiteral("back shown") : QStringLiteral("back hidden"));
    }
    void ActivateModule() override { journal_.trace << QStringLiteral("host activate"); }
    void DeactivateModule() override { journal_.trace << QStringLiteral("host deactivate"); }

    QWidget form;
    QWidget* panel = nullptr;
    TGuardedReport viewer;
    bool backVisible = true;

  private:
    Journal& journal_;
};

// A main window's display panel, a switcher over it and the fakes, with
// fake forms registered on demand.
struct Bench {
    Bench() : main(journal), host(journal), switcher(&display, main) {
        display.setObjectName(QStringLiteral("pnlDisplay"));
        display.resize(400, 300);
        switcher.SetReportHost(&host);
    }

    // Registers a fake for module `module`, labelled with its number unless
    // a label is given (modules sharing a form share the label).
    void fake(int module, const QString& label = QString()) {
        const QString name = label.isEmpty() ? QString::number(module) : label;
        const QString panel = ModuleInfo(module).PanelName();
        switcher.Registry().Register(module, [this, name, panel](TModuleSwitcher&) {
            return std::make_unique<FakeForm>(journal, name, panel);
        });
    }

    FakeForm* form(int module) const { return dynamic_cast<FakeForm*>(switcher.Form(module)); }

    // The object name of the one panel docked in the display panel, empty
    // when none is.
    QString docked() const {
        const auto children = display.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QStringList names;
        for (const QWidget* child : children) {
            names << child->objectName();
        }
        return names.join(QLatin1Char(','));
    }

    Journal journal;
    QWidget display;
    FakeMainWindow main;
    FakeReportHost host;
    TModuleSwitcher switcher;
};

}  // namespace fakes
