/*
 * Tests a card's ID, then its name, and returns the first failure as a message with the field to
 * correct; a default result means the card passes.
 */
#include "master/rules/card_checks.h"

#include "data/utilities.h"

TCardCheck CheckIdAndName(const QString& noun, const QString& nameWord, const QString& id,
                          const QString& name) {
    // Only this copy is trimmed; the caller still holds the ID as typed.
    const QString key = id.trimmed();
    if (key.isEmpty()) {
        return {QStringLiteral("Please enter a unique %1 ID.").arg(noun), TCardField::ID};
    }
    if (!FindIllegalIDChar(key).isEmpty()) {
        return {QStringLiteral("This is not a valid %1 ID. Please enter a valid %1 ID.").arg(noun),
                TCardField::ID};
    }
    if (name.trimmed().isEmpty()) {
        return {QStringLiteral("Please enter a proper %1 %2.").arg(noun, nameWord),
                TCardField::Name};
    }
    return {};
}
