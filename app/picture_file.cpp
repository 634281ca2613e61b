/*
 * Asks for a picture file and reads its bytes after a trial decoding. The two functions are
 * independent, so a caller checks the path for empty before reading it.
 */
#include "app/picture_file.h"

#include "data/messages.h"
#include "platform/os/folders.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QStandardPaths>

QString AskPictureFile(QWidget* parent, const QString& title, const QString& filter,
                       const QString& defaultSuffix) {
    // "Description|*.a;*.b" as Qt writes it: "Description (*.a *.b)".
    QString qtFilter = filter;
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    // "Graphic Files|*.bmp;*.png" becomes "Graphic Files (*.bmp *.png)". A filter without a bar
    // goes to Qt unchanged.
    if (bar >= 0) {
        QString patterns = filter.mid(bar + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        qtFilter = QStringLiteral("%1 (%2)").arg(filter.left(bar), patterns);
    }
    QFileDialog dialog(
        parent, title,
        os::dialogFolder({QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)}),
        qtFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().constFirst();
}

bool ReadPictureFile(const QString& path, QByteArray* bytes) {
    QFile file(path);
    QByteArray read;
    if (file.open(QIODevice::ReadOnly)) {
        read = file.readAll();
    }
    // A file that could not be opened leaves `read` empty and gets the same box. The decoded image
    // is dropped, and on failure *bytes stays untouched.
    if (read.isEmpty() || QImage::fromData(read).isNull()) {
        ShowErrorMessage(QStringLiteral("The file %1 is not a picture that can be shown.")
                             .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    *bytes = read;
    return true;
}
