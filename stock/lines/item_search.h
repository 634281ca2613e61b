#pragma once

// The item search of the receipt and opening-balance forms: every item
// whose category, class, group and ID equal the criteria typed (an empty
// criterion selects every value), ordered by item ID. The values typed go
// in as parameters.

#include <QString>
#include <QVariantList>

#include <utility>

struct TItemSearchCriteria {
    QString Category;
    QString Class;
    QString Group;
    QString ItemID;
};

// The statement and its values; the criteria are trimmed first.
std::pair<QString, QVariantList> ItemSearchStatement(const TItemSearchCriteria& criteria);
