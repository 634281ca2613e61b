/*
 * Turns schema columns into field descriptions for data sets that live in memory. FieldDefsOf
 * walks a table and passes each column to FieldInfoOf, so the fields keep the order of the table's
 * columns, and a table without columns gives an empty list.
 */
#include "data/schema_fields.h"

db::FieldInfo FieldInfoOf(const schema::Column& c) {
    db::FieldInfo f;
    f.name = c.name;
    // The schema holds no separate caption, so the column name serves as the label too.
    f.displayLabel = c.name;
    f.width = c.width;
    switch (c.type) {
        case schema::Type::Text:
            f.type = db::FieldType::Text;
            break;
        case schema::Type::Memo:
            f.type = db::FieldType::Memo;
            break;
        // Four schema kinds become one field type, so a Counter column can't be told from a plain
        // Long afterwards.
        case schema::Type::Long:
        case schema::Type::Short:
        case schema::Type::Integer:
        case schema::Type::Counter:
            f.type = db::FieldType::Integer;
            break;
        case schema::Type::Double:
            f.type = db::FieldType::Double;
            break;
        case schema::Type::Currency:
            f.type = db::FieldType::Currency;
            break;
        case schema::Type::YesNo:
            f.type = db::FieldType::Boolean;
            break;
        case schema::Type::Date:
            f.type = db::FieldType::Date;
            break;
        case schema::Type::DateTime:
            f.type = db::FieldType::DateTime;
            break;
        case schema::Type::Binary:
            f.type = db::FieldType::Blob;
            break;
    }
    return f;
}

std::vector<db::FieldInfo> FieldDefsOf(const schema::Table& table) {
    std::vector<db::FieldInfo> defs;
    for (const schema::Column& c : table.columns) {
        defs.push_back(FieldInfoOf(c));
    }
    return defs;
}
