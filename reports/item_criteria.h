#pragma once

class QComboBox;
class QGridLayout;
class QLabel;
class QWidget;

// The item and location criteria of the inventory forms: Category, Class
// and Group with their pick lists behind clickable captions, and the
// location. The forms fill the location list themselves.
struct TItemCriteria {
    QLabel* rxlblCategory;
    QComboBox* cbCategory;
    QLabel* rxlblClass;
    QComboBox* cbClass;
    QLabel* rxlblGroup;
    QComboBox* cbGroup;
    QLabel* lblLocation;
    QComboBox* cbLocation;
    QGridLayout* Grid;  // two caption and box pairs a row, for the caller's layout
};

TItemCriteria MakeItemCriteria(QWidget* parent);

// Hooks the three boxes to the pick lists of groups 9, 10 and 11.
void HookItemPickLists(const TItemCriteria& criteria);
