#include "app/zqv_form.h"

#include "data/app_context.h"
#include "data/messages.h"
#include "platform/widgets/wait_cursor.h"

#include <QApplication>
#include <QList>
#include <QPointer>

TzqvForm::TzqvForm(QWidget* parent) : QDialog(parent) {
    // The base's own name and caption; every derived form sets its own.
    setObjectName(QStringLiteral("zqvForm"));
    setWindowTitle(QStringLiteral("zqvForm"));
}

void TzqvForm::ApplyBackgroundFill(widgets::FillPanel* Panel) {
    if (Panel == nullptr) {
        return;
    }
    const TRegEdit& settings = RegSettings();
    Panel->setFill(BackgroundPicture(), BackgroundFillStyle(settings.FillStyle),
                   BackgroundTileMode(settings.TileMode));
}

bool TzqvForm::AskToSaveChanges(const std::function<bool()>& Save,
                                const std::function<void()>& Drop) {
    switch (AskYesNoCancel(QStringLiteral("Do you want to save the changes?"))) {
        case MessageResult::Yes:
            return Save();
        case MessageResult::No:
            Drop();
            return true;
        default:
            return false;
    }
}

void RefreshOpenFormBackgrounds() {
    widgets::WaitCursor wait;
    // Collected first and guarded: a refresh must not trip over a form
    // that another one's refresh has closed.
    QList<QPointer<TzqvForm>> forms;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* form = qobject_cast<TzqvForm*>(widget)) {
            forms.append(form);
        }
    }
    for (const QPointer<TzqvForm>& form : forms) {
        if (form) {
            form->RefreshBackground();
        }
    }
}

widgets::FillPanel::FillStyle BackgroundFillStyle(std::uint8_t FillStyle) {
    return FillStyle == 3 ? widgets::FillPanel::FillStyle::Picture
                          : widgets::FillPanel::FillStyle::None;
}

widgets::FillPanel::TileMode BackgroundTileMode(std::uint8_t TileMode) {
    using Mode = widgets::FillPanel::TileMode;
    switch (TileMode) {
        case 1:
            return Mode::Center;
        case 2:
            return Mode::Stretch;
        case 3:
            return Mode::Tile;
        default:
            return Mode::None;
    }
}

QImage BackgroundPicture() {
    // Every fill panel of every form asks in turn; the picture is decoded
    // once per change of the stored bytes, not once per panel.
    static QByteArray decodedBytes;
    static QImage decoded;
    const QByteArray& bytes = RegSettings().BackgroundImage;
    if (bytes.isEmpty()) {
        return QImage();
    }
    if (bytes.constData() != decodedBytes.constData() || bytes != decodedBytes) {
        decoded = QImage::fromData(bytes);
        decodedBytes = bytes;
    }
    return decoded;
}
