// Prints the MIME type name and comment of every file given, one line
// each, as a program started with the caller's XDG folders sees them.

#include <QCoreApplication>
#include <QMimeDatabase>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QMimeDatabase mime;
    for (int i = 1; i < argc; ++i) {
        const QMimeType type = mime.mimeTypeForFile(QString::fromLocal8Bit(argv[i]));
        std::printf("%s\t%s\n", qPrintable(type.name()), qPrintable(type.comment()));
    }
    return 0;
}
