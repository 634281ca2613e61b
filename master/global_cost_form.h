#pragma once

#include "app/zqv_form.h"
#include "master/rules/global_change.h"

#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TModuleSwitcher;
namespace db {
class DataSetModel;
}
namespace widgets {
class FillPanel;
class LookupCombo;
class MoneyEdit;
}  // namespace widgets

// Module 109: one arithmetic change of the cost, margin or price of a
// selection of items (with the dependent column recomputed), and of
// chosen prices and discounts of the price schedules of a selection of
// contacts and locations. Every entry starts from the reset state; an
// update leaves the values in place, so "&Update" again applies the same
// change once more.
class TfrmGlobalCost : public TzqvForm {
    Q_OBJECT
  public:
    explicit TfrmGlobalCost(TModuleSwitcher& switcher);
    ~TfrmGlobalCost() override;

    void ActivateModule() override;
    void DeactivateModule() override;
    void RefreshBackground() override;

    void ResetFields();
    // The controls as a change, as the updates take them.
    TItemChange ItemChange() const;
    TPriceScheduleChange PriceScheduleChange() const;

    void fbUpdateClick();
    void fbPriceSchClick();

    QWidget* pnlGlobalCost;
    QTabWidget* pcGlobalCost;
    widgets::FillPanel* pnlItem;
    widgets::FillPanel* pnlPriceSchedule;
    // Tab "Item", by TCostField.
    std::array<QRadioButton*, 3> rbChanged;      // rbUCost, rbProfitMargin, rbUPrice
    std::array<QComboBox*, 3> cbOperation;       // cbUCostOp, ...
    std::array<widgets::MoneyEdit*, 3> ceValue;  // ceUCost, ...
    std::array<QRadioButton*, 3> rbDependent;    // rbThenUCost, ...
    QRadioButton* rbItemSelection;
    QRadioButton* rbItemClassification;
    QCheckBox* chkItemFrom;
    widgets::LookupCombo* lcItemFrom;
    QCheckBox* chkItemTo;
    widgets::LookupCombo* lcItemTo;
    QCheckBox* chkClass;
    QComboBox* cbClass;
    QCheckBox* chkCategory;
    QComboBox* cbCategory;
    QCheckBox* chkGroup;
    QComboBox* cbGroup;
    QPushButton* fbUpdate;
    // Tab "Price Schedule", in the order of PriceScheduleColumns().
    std::array<QCheckBox*, PriceScheduleColumnCount> chkColumn;
    std::array<QComboBox*, PriceScheduleColumnCount> cbColumnOp;
    std::array<widgets::MoneyEdit*, PriceScheduleColumnCount> ceColumn;
    QCheckBox* chkCustomerFrom;
    widgets::LookupCombo* lcCustomerFrom;
    QCheckBox* chkCustomerTo;
    widgets::LookupCombo* lcCustomerTo;
    QCheckBox* chkVendorFrom;
    widgets::LookupCombo* lcVendorFrom;
    QCheckBox* chkVendorTo;
    widgets::LookupCombo* lcVendorTo;
    QCheckBox* chkLocFrom;
    widgets::LookupCombo* lcLocFrom;
    QCheckBox* chkLocTo;
    widgets::LookupCombo* lcLocTo;
    QPushButton* fbPriceSch;

  private:
    void buildItemTab();
    void buildPriceScheduleTab();
    // The enter rule of a changed-field button: its own dependent button
    // disabled, the others enabled, the usual dependent chosen.
    void changedFieldEntered(int field);
    // Each list enabled while its mode is chosen and its box ticked.
    void updateItemChoice();
    // Asks about a zero value: false when the change must not run (the
    // refusal was shown and the focus set, or the question answered No).
    bool confirmZero(const TZeroValueCheck& check, QWidget* value);

    TModuleSwitcher& switcher_;
    std::unique_ptr<db::DataSetModel> items_;
    std::unique_ptr<db::DataSetModel> customers_;
    std::unique_ptr<db::DataSetModel> vendors_;
    std::unique_ptr<db::DataSetModel> locations_;
};
