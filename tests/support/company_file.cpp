#include "tests/support/company_file.h"

#include "data/schema.h"

namespace testsupport {

QString systemFolder() {
    return QStringLiteral(TALLIVEX_TEST_SYSTEM_DIR);
}

void makeCompanyFile(const QString& path, db::Connection& connection) {
    schema::buildTemplateDatabase(path);
    connection.open(path);
}

}  // namespace testsupport
