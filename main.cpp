#include "data/app_context.h"
#include "data/exceptions.h"
#include "data/file_associations.h"
#include "data/messages.h"
#include "platform/os/single_instance.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/message_box.h"

#include <QApplication>
#include <QMainWindow>

namespace {

// One running copy per user: a second start brings this one forward.
const QString kInstanceName =
    QStringLiteral("VALDERMOK_TALLIVEX_{7E41B0A2-93C5-4F18-A6D7-2B9C0E5F8D31}");

void bringForward(QMainWindow& window) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallivex"));
    QApplication::setOrganizationName(QStringLiteral("Valdermok"));

    const auto instance = os::EnsureSingleInstance(kInstanceName);
    if (!instance) {
        return 0;  // the running copy was asked to come forward
    }
    QApplication::setApplicationDisplayName(ProductTitle);
    widgets::MessageBoxService messageBoxes;

    AppContext context;
    try {
        context.paths = TPaths::ForProgram();
        context.settings =
            std::make_unique<TRegEdit>(TRegEdit::DefaultSettingsFile(), *context.paths);
        context.formats.UIFontName = widgets::ChooseUIFont();
        context.formats.IconFontName = widgets::GetIconFontName();
        context.paths->EnsureSystemDatabase();
    } catch (const EValdermok& e) {
        ShowErrorMessage(e.message());
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(ProductTitle);
    QObject::connect(instance.get(), &os::SingleInstanceGuard::raiseRequested, &window,
                     [&window] { bringForward(window); });

    // Until the association window exists, its question is a yes/no box.
    TMessageBoxAssociationPrompt prompt;
    RegSettings().RegisterFileTypes(prompt);
    RegSettings().LoadSettings();

    window.showMaximized();
    return application.exec();
}
