#pragma once

// Sample report layouts and view forms, and a program context over a
// private installation folder (a System folder with the built system
// database and a template made here), for the tests of reports/.

#include "data/app_context.h"
#include "data/schema.h"
#include "data/tdm.h"
#include "platform/db/connection.h"
#include "platform/report/layout_json.h"
#include "platform/report/pipeline.h"
#include "reports/report_view_form.h"
#include "reports/template_store.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace reportstest {

// A layout of one page per record: a title and a detail band as high as
// the page leaves room for, over pipeline "ppDBLines" (field "Line").
inline report::Layout LinesLayout(const QString& title, bool twoPass) {
    report::Layout layout;
    layout.name = QStringLiteral("rptSample");
    layout.title = title;
    layout.units = report::Units::Millimetres;
    layout.page = report::PageSetup::a4();
    layout.twoPass = twoPass;
    layout.body.pipeline = QStringLiteral("ppDBLines");
    report::Band& header = layout.body.ensurePageHeader(20);
    header.addLabel(QStringLiteral("pplblTitle"), title, QRectF(0, 0, 150, 8));
    layout.body.detail.height = 200;
    layout.body.detail.addDBText(QStringLiteral("ppdbLine"), QStringLiteral("ppDBLines"),
                                 QStringLiteral("Line"), QRectF(0, 0, 100, 8));
    return layout;
}

inline report::Layout InvoiceLayout() {
    return LinesLayout(QStringLiteral("Built-in invoice"), false);
}
inline report::Layout CatalogLayout() {
    return LinesLayout(QStringLiteral("Built-in catalogue"), true);
}

// The title label's text of a layout, "" when it has none.
inline QString TitleOf(const report::Layout& layout) {
    const auto* label =
        dynamic_cast<report::TextComponent*>(layout.component(QStringLiteral("pplblTitle")));
    return label ? label->text : QString();
}

// A report view as the later ones are written: its own layout, its
// pipeline, and its report printed into the host's viewer on entry.
class TfrmSampleView : public TfrmReportView {
  public:
    TfrmSampleView(const QString& templateName, TLayoutBuilder builtIn, int lines,
                   bool twoPass = false)
        : TfrmReportView(templateName, builtIn) {
        setObjectName(QStringLiteral("frmSampleView"));
        Report().layout().twoPass = twoPass;
        auto pipeline = std::make_shared<report::ValuesPipeline>(QStringLiteral("ppDBLines"),
                                                                 QStringList{"Line"});
        for (int i = 1; i <= lines; ++i) {
            pipeline->addRow({QStringLiteral("Line %1").arg(i)});
        }
        Report().addPipeline(pipeline);
    }
    void ActivateModule() override { PrintToScreen(); }
};

// A test's own installation: program folder with System/zqv.zqt (made by
// the schema code, with the given factory layouts) and System/zqvsys.zqt
// (the built one), a settings file and a user folder; the context is
// current for the test's length.
class ProgramFixture : public ::testing::Test {
  protected:
    ProgramFixture() {
        const QString system = dir.file(QStringLiteral("program/System"));
        QDir().mkpath(system);
        QFile::copy(QDir(testsupport::systemFolder()).filePath(QStringLiteral("zqvsys.zqt")),
                    QDir(system).filePath(QStringLiteral("zqvsys.zqt")));
        context.paths = std::make_unique<TPaths>(dir.file(QStringLiteral("program/tallivex")),
                                                 dir.file(QStringLiteral("user")));
        QDir().mkpath(context.paths->UserDataFolder);
        context.settings = std::make_unique<TRegEdit>(SettingsFile(), *context.paths);
    }

    QString SettingsFile() const { return dir.file(QStringLiteral("Tallivex.ini")); }

    // The template database with the layouts of `layouts`.
    void MakeTemplate(const TFactoryLayouts& layouts) {
        schema::buildTemplateDatabase(context.paths->TemplateFile);
        db::Connection templ;
        templ.open(context.paths->TemplateFile);
        WriteFactoryLayouts(templ, layouts);
    }

    // The data module with a new company file connected (a copy of the
    // template, as the wizard makes one).
    Tdm& OpenCompany() {
        const QString file = dir.file(QStringLiteral("Company.zqv"));
        if (!QFile::exists(context.paths->TemplateFile)) {
            MakeTemplate(TFactoryLayouts());
        }
        EXPECT_TRUE(QFile::copy(context.paths->TemplateFile, file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        context.dm = std::make_unique<Tdm>(*context.paths, *context.settings);
        context.paths->SetDataFile(file);
        context.dm->ConnectCompanyFile();
        return *context.dm;
    }

    testsupport::TempDir dir;
    AppContext context;
};

// Runs `act`; the first dialog or menu that comes up meanwhile is handed to
// `meet`, and closed when `meet` left it open. Returns its class name;
// empty when none came up.
inline QString WhileShown(const std::function<void()>& act,
                          const std::function<void(QWidget*)>& meet) {
    QString shown;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activePopupWidget();
        if (w == nullptr) {
            w = QApplication::activeModalWidget();
        }
        if (w == nullptr || !shown.isEmpty()) {
            return;
        }
        shown = QString::fromLatin1(w->metaObject()->className());
        meet(w);
        if (w->isVisible()) {
            w->close();
        }
    });
    watch.start();
    act();
    watch.stop();
    return shown;
}

// The names of those of `commands` that Tab, pressed `presses` times from
// `from` as the focus moves on, never reaches.
inline QStringList UnreachedByTab(QWidget* from, const QList<QWidget*>& commands, int presses) {
    QSet<QWidget*> reached;
    for (QWidget* at = from; presses-- > 0 && at != nullptr;) {
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        reached.insert(at);
    }
    QStringList missed;
    for (QWidget* command : commands) {
        if (!reached.contains(command)) {
            missed << command->objectName();
        }
    }
    return missed;
}

}  // namespace reportstest
