/*
 * Looks font families up in Qt's font database afresh on each call, and recolours white brushes in
 * place.
 */
#include "platform/widgets/fonts.h"

#include <QFontDatabase>

namespace widgets {

QString ChooseUIFont() {
    return QFontDatabase::hasFamily(QStringLiteral("Tahoma")) ? QStringLiteral("Tahoma")
                                                              : QStringLiteral("Arial");
}

QString GetIconFontName() {
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

void ReplaceWhiteBrush(QBrush& brush, const QColor& color) {
    // Alpha counts in the comparison, so a half-transparent white keeps its colour.
    if (brush.color() == QColor(Qt::white)) {
        brush.setColor(color);
    }
}

}  // namespace widgets
