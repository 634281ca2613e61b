#pragma once

#include "platform/db/connection.h"

#include <QString>

namespace testsupport {

// Path of the System folder the build wrote (template and system database).
QString systemFolder();

// A fresh company file made from the schema code at `path`, opened on
// `connection`.
void makeCompanyFile(const QString& path, db::Connection& connection);

}  // namespace testsupport
