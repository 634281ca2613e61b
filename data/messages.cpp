/*
 * Passes each message to the current message service with the product title and the kind of box
 * wanted. The functions for plain information and errors drop the answer, the others return it.
 */
#include "data/messages.h"

#include "data/schema_upgrade.h"
#include "platform/db/db_error.h"

namespace {

MessageResult show(MessageKind kind, const QString& text) {
    return os::messageService().show({kind, ProductTitle, text});
}

}  // namespace

QString NotADataFileMessage() {
    return QStringLiteral("This is not a valid %1 data file.").arg(ProductTitle);
}

void ShowInfoMessage(const QString& Text) {
    show(MessageKind::Information, Text);
}

void ShowErrorMessage(const QString& Text) {
    show(MessageKind::Error, Text);
}

MessageResult ShowWarningMessage(const QString& Text) {
    return show(MessageKind::Warning, Text);
}

MessageResult AskYesNo(const QString& Text) {
    return show(MessageKind::Question, Text);
}

MessageResult AskYesNoWarning(const QString& Text) {
    return show(MessageKind::WarningQuestion, Text);
}

MessageResult AskYesNoCancel(const QString& Text) {
    return show(MessageKind::QuestionCancel, Text);
}

// The cast gives null for an exception that is not a db::DbError, so such a failure goes to the
// error box like any other.
void ShowQueryFailure(const std::exception& e) {
    const auto* error = dynamic_cast<const db::DbError*>(&e);
    if (error != nullptr && error->kind() == db::ErrorKind::Cancelled) {
        ShowInfoMessage(error->text());
    } else {
        ShowErrorMessage(UpgradeErrorText(e));
    }
}
