#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallivex"));
    QApplication::setOrganizationName(QStringLiteral("Valdermok"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Valdermok Tallivex 2001"));
    window.showMaximized();
    return app.exec();
}
