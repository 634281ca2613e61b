/*
 * Builds a person's name on one line; the outer trim removes the separators that empty end parts
 * leave.
 */
#include "master/rules/person_name.h"

#include <QStringList>

QString ComposeName(const TPersonName& name) {
    const QStringList parts{name.Title.trimmed(), name.First.trimmed(), name.Middle.trimmed(),
                            name.Last.trimmed(), name.Suffix.trimmed()};
    return parts.join(QLatin1Char(' ')).trimmed();
}
