#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// The open dialog for a picture: `title`, a filter in the program's
// notation ("Graphic Files|*.bmp"), the default extension. Empty when the
// user cancels.
QString AskPictureFile(QWidget* parent, const QString& title, const QString& filter,
                       const QString& defaultSuffix);

// The bytes of a picture file as they are to be stored. A file that cannot
// be read, or that is no picture the program can draw, gets the error box
// "The file ... is not a picture that can be shown." and false.
bool ReadPictureFile(const QString& path, QByteArray* bytes);
