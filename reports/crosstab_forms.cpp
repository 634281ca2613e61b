/*
 * Prints a cross-tab summary on screen and closes its data set when the view is left. The
 * constructor wires the member's data set and the company table into the report as pipelines,
 * ActivateModule prints, and BeforePrint settles the mascot for that run. The member and the
 * switcher are kept by reference, so both must outlive the form.
 */
#include "reports/crosstab_forms.h"

#include "app/icon_table.h"
#include "app/module_switcher.h"
#include "data/app_context.h"
#include "data/reg_settings.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "reports/criteria_form.h"
#include "reports/crosstab_layouts.h"
#include "reports/engine/crosstab_members.h"

namespace {

namespace L = crosstab_layout;

QString name(const char* text) {
    return QString::fromLatin1(text);
}

}  // namespace

TfrmReportXT::TfrmReportXT(TModuleSwitcher& switcher, const TCrossTabMember& member)
    : TfrmReportView(member.TemplateName, L::Builder(member.Index)),
      switcher_(switcher),
      member_(member) {
    // mid(1) drops the leading letter: TfrmReportXTQuo becomes frmReportXTQuo.
    setObjectName(ModuleInfo(member.ViewModule()).FormName().mid(1));
    setWindowTitle(member.Heading());
    Tdm& data = dm();
    Report().addPipeline(std::make_shared<report::DataSetPipeline>(name(L::kXTab), &DataSet()));
    Report().addPipeline(
        std::make_shared<report::CurrentRowPipeline>(name(L::kCompany), &data.tblCompany));
    // The hook is found by name, so it must use the same ReportName that Layout gives the report.
    Report().setBeforePrint(L::ReportName(member),
                            [this](report::PrintContext& ctx) { BeforePrint(ctx); });
}

db::DataSet& TfrmReportXT::DataSet() const {
    return *dm().dmReport1.find(member_.DataSet);
}

void TfrmReportXT::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(member_.HeaderCaption());
    main.SetHeaderImage(-1);
    PrintToScreen();
}

void TfrmReportXT::DeactivateModule() {
    // The grant can be ended only while a context and a signed-in user exist; without them only
    // the data set is closed.
    if (AppContext::current() != nullptr && AppContext::current()->currentUser) {
        CurrentUser().EndGrant(member_.Right);
    }
    DataSet().close();
}

void TfrmReportXT::BeforePrint(report::PrintContext& ctx) {
    const bool mascot = RegSettings().ShowMascot;
    ctx.setVisible(name(L::kTitle), mascot);
    ctx.setVisible(name(L::kMascot), mascot);
    // The layout keeps no picture of its own: the program's mascot prints.
    report::ImageComponent* image = ctx.image(name(L::kMascot));
    if (mascot && image != nullptr && image->image.isNull()) {
        image->image = ApplicationIcon().pixmap(128).toImage();
    }
}

void RegisterCrossTabForms(TModuleRegistry& registry) {
    for (const TCrossTabMember& member : CrossTabMembers()) {
        RegisterCriteriaForm(registry, member.CriteriaKind());
        // The factory captures the member by reference, so the member table must live as long as
        // the registry.
        registry.Register(member.ViewModule(),
                          [&member](TModuleSwitcher& switcher) -> std::unique_ptr<QWidget> {
                              return std::make_unique<TfrmReportXT>(switcher, member);
                          });
    }
}
