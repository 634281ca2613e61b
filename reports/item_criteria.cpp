/*
 * Builds the item and location pickers that the inventory forms share. MakeItemCriteria creates
 * the widgets under the given parent and arranges them in a grid, which the caller must place in
 * its own layout. HookItemPickLists then ties the first three boxes to their pick lists.
 */
#include "reports/item_criteria.h"

#include "app/lookup_form.h"
#include "data/pick_lists.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QComboBox* PickListBox(const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // A combo box has a line edit only once it is editable, so setEditable must come first.
    box->lineEdit()->setMaxLength(20);
    box->setMinimumContentsLength(20);
    return box;
}

QLabel* Caption(const char* name, const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setToolTip(QStringLiteral("Click here to display selections"));
    return label;
}

}  // namespace

TItemCriteria MakeItemCriteria(QWidget* parent) {
    TItemCriteria c;
    c.rxlblCategory = Caption("rxlblCategory", "&Category :", parent);
    c.cbCategory = PickListBox("cbCategory", parent);
    c.rxlblClass = Caption("rxlblClass", "C&lass :", parent);
    c.cbClass = PickListBox("cbClass", parent);
    c.rxlblGroup = Caption("rxlblGroup", "&Group :", parent);
    c.cbGroup = PickListBox("cbGroup", parent);
    c.lblLocation = new QLabel(QStringLiteral("Locatio&n :"), parent);
    c.lblLocation->setObjectName(QStringLiteral("lblLocation"));
    c.cbLocation = new QComboBox(parent);
    c.cbLocation->setObjectName(QStringLiteral("cbLocation"));
    c.cbLocation->setMinimumContentsLength(20);
    c.Grid = new QGridLayout;
    const std::pair<QLabel*, QComboBox*> rows[] = {{c.rxlblCategory, c.cbCategory},
                                                   {c.rxlblClass, c.cbClass},
                                                   {c.rxlblGroup, c.cbGroup},
                                                   {c.lblLocation, c.cbLocation}};
    int row = 0;
    for (const auto& [label, box] : rows) {
        // The buddy makes the caption's underlined letter move the focus to its box.
        label->setBuddy(box);
        // The counter counts pairs, two to a grid row: Group, the third pair, has row 2 and lands
        // in grid row 1, columns 0 and 1.
        c.Grid->addWidget(label, row / 2, (row % 2) * 2);
        c.Grid->addWidget(box, row / 2, (row % 2) * 2 + 1);
        ++row;
    }
    // The empty fifth column takes the spare width and keeps the boxes to the left.
    c.Grid->setColumnStretch(4, 1);
    return c;
}

void HookItemPickLists(const TItemCriteria& c) {
    HookPickList(c.cbCategory, PickListGroup::Category, c.rxlblCategory);
    HookPickList(c.cbClass, PickListGroup::Class, c.rxlblClass);
    HookPickList(c.cbGroup, PickListGroup::ProductGroup, c.rxlblGroup);
}
