#pragma once

#include "app/zqv_form.h"
#include "master/rules/item_rules.h"

#include <QByteArray>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPictureBox;
namespace widgets {
class FillPanel;
class MoneyEdit;
}  // namespace widgets

// "Item Quick Entry Form": adds items with their main fields, one after
// the other, without the item module. The main window opens it (after the
// right AddMtn_ItemRecord) from Maintenance, Quick Entry, "&Item...".
class TfrmQItem : public TzqvForm {
    Q_OBJECT
  public:
    explicit TfrmQItem(QWidget* parent = nullptr);

    void RefreshBackground() override;

    // The fields emptied for the next item.
    void ClearFields();
    void btnAddClick();
    void ceProfitMarginChange();
    void ceUPriceChange();
    void imgPhotoDblClick();

    // The picture file the open dialog gives; tests replace it.
    std::function<QString()> ChoosePictureFile;

    widgets::FillPanel* pnlQItem;
    QLineEdit* edItemID;
    QLineEdit* edItemDesc;
    QCheckBox* chkBOMContainer;
    QComboBox* cbUOM;
    QComboBox* cbStkType;
    widgets::MoneyEdit* ceUCost;
    widgets::MoneyEdit* ceProfitMargin;
    widgets::MoneyEdit* ceUPrice;
    QLineEdit* edPriceAlias;
    widgets::MoneyEdit* ceKitCost;  // hidden, always 0
    TPictureBox* imgPhoto;
    QPushButton* btnAdd;
    QPushButton* btnCancel;

    // The fields as they stand.
    TQuickItem Fields() const;

  private:
    QByteArray picture_;
};
