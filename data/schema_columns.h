/*
 * Builds Column values and groups of them, so that a table can be written as nested lists of short
 * calls. The helper for each kind sets name, Type and, for text, the width, and leaves the default
 * SQL unset. The cols function then joins such groups, and the order given becomes the column
 * order of the table.
 */
#pragma once

// Shorthands for writing the table definitions of schema_*.cpp.

#include "data/schema.h"

#include <initializer_list>

namespace schema::columns {

inline Column text(const char* name, int width) {
    return {name, Type::Text, width, {}};
}
inline Column memo(const char* name) {
    return {name, Type::Memo, 0, {}};
}
inline Column lng(const char* name) {
    return {name, Type::Long, 0, {}};
}
inline Column shrt(const char* name) {
    return {name, Type::Short, 0, {}};
}
inline Column integer(const char* name) {
    return {name, Type::Integer, 0, {}};
}
inline Column counter(const char* name) {
    return {name, Type::Counter, 0, {}};
}
inline Column dbl(const char* name) {
    return {name, Type::Double, 0, {}};
}
inline Column cur(const char* name) {
    return {name, Type::Currency, 0, {}};
}
inline Column yesno(const char* name) {
    return {name, Type::YesNo, 0, {}};
}
inline Column date(const char* name) {
    return {name, Type::Date, 0, {}};
}
inline Column datetime(const char* name) {
    return {name, Type::DateTime, 0, {}};
}
inline Column binary(const char* name) {
    return {name, Type::Binary, 0, {}};
}
// Works on a copy and changes the default alone, so it can wrap a helper call inside a column
// list.
inline Column withDefault(Column c, const char* sql) {
    c.defaultSql = QString::fromLatin1(sql);
    return c;
}

using Columns = std::vector<Column>;

// Joins groups of columns in order.
inline Columns cols(std::initializer_list<Columns> groups) {
    // Copies the groups and does not look for repeated names, so a name must occur in one group
    // only.
    Columns all;
    for (const Columns& g : groups) {
        all.insert(all.end(), g.begin(), g.end());
    }
    return all;
}

// CreatedBy, CreatedAt, ModifiedBy, ModifiedAt.
inline Columns audit() {
    return {text("CreatedBy", 10), datetime("CreatedAt"), text("ModifiedBy", 10),
            datetime("ModifiedAt")};
}

}  // namespace schema::columns
