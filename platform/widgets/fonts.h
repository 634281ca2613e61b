#pragma once

#include <QBrush>
#include <QColor>
#include <QString>

namespace widgets {

// The font family of the program's controls: "Tahoma" when it is
// installed, else "Arial" (font matching substitutes a metric twin).
QString ChooseUIFont();

// The desktop's general font family, which the program's total edits use
// in place of the old icon font.
QString GetIconFontName();

// Gives a white brush `color`; a brush of any other colour stays as it is.
void ReplaceWhiteBrush(QBrush& brush, const QColor& color);

}  // namespace widgets
