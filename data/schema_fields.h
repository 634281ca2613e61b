#pragma once

// The fields of a data set held in memory with the columns of a table of
// the schema (the line buffer, the stock ledger's rows): the same names
// and kinds as the table, nothing read from a file.

#include "data/schema.h"
#include "platform/db/dataset.h"

#include <vector>

db::FieldInfo FieldInfoOf(const schema::Column& column);
std::vector<db::FieldInfo> FieldDefsOf(const schema::Table& table);
