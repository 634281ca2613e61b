#include "master/master_widgets.h"

#include "app/picture_file.h"
#include "data/app_context.h"
#include "data/tdm.h"
#include "platform/db/dataset.h"

#include "master/rules/item_rules.h"
#include "platform/widgets/money_edit.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QSignalBlocker>

void FillUnitList(QComboBox* box) {
    const QSignalBlocker quiet(box);
    box->clear();
    db::DataSet& units = dm().tblUOM;
    if (units.isOpen()) {
        const auto bookmark = units.bookmark();
        for (units.first(); !units.eof(); units.next()) {
            box->addItem(units.asString(QStringLiteral("UOMID")));
        }
        units.gotoBookmark(bookmark);
    }
    box->setCurrentIndex(-1);
}

void ApplyPriceFromMargin(const widgets::MoneyEdit* UCost, const widgets::MoneyEdit* ProfitMargin,
                          widgets::MoneyEdit* UPrice) {
    const QSignalBlocker quiet(UPrice);
    UPrice->setValue(PriceFromMargin(UCost->value(), ProfitMargin->value()));
}

void ApplyMarginFromPrice(const widgets::MoneyEdit* UCost, widgets::MoneyEdit* ProfitMargin,
                          const widgets::MoneyEdit* UPrice) {
    if (const auto margin = MarginFromPrice(UCost->value(), UPrice->value())) {
        const QSignalBlocker quiet(ProfitMargin);
        ProfitMargin->setValue(*margin);
    }
}

TPictureBox::TPictureBox(QWidget* parent, QMenu* menu) : QLabel(parent), menu_(menu) {
    setFrameShape(QFrame::StyledPanel);
    setAlignment(Qt::AlignCenter);
}

void TPictureBox::SetPicture(const QByteArray& bytes) {
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        clear();
        return;
    }
    const QSize room = contentsRect().size().isEmpty() ? size() : contentsRect().size();
    setPixmap(
        QPixmap::fromImage(image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TPictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QLabel::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void TPictureBox::contextMenuEvent(QContextMenuEvent* event) {
    if (menu_ != nullptr) {
        menu_->exec(event->globalPos());
    } else {
        QLabel::contextMenuEvent(event);
    }
}

bool ChooseItemPicture(QWidget* parent, const std::function<QString()>& chooser,
                       QByteArray* bytes) {
    const QString path =
        chooser ? chooser()
                : AskPictureFile(parent, QStringLiteral("Add Item Photo - Valdermok Tallivex 2001"),
                                 QStringLiteral("Graphic Files|*.bmp"), QStringLiteral("bmp"));
    return !path.isEmpty() && ReadPictureFile(path, bytes);
}
