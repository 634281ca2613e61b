#pragma once

// A data module over a private System folder (a copy of the built system
// database) and company files copied from the built template.

#include "data/app_paths.h"
#include "data/tdm.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>

namespace testsupport {

class TdmTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The program as built: its System folder beside it, and a user data
        // folder of the test's own that gets the user's copy of the system
        // database.
        paths = std::make_unique<TPaths>(
            QDir(systemFolder()).absoluteFilePath(QStringLiteral("../tallivex")),
            dir.file(QStringLiteral("user")));
        ASSERT_TRUE(QDir().mkpath(paths->UserDataFolder));
        paths->EnsureSystemDatabase();
    }

    // A fresh copy of the template, as the new-company wizard makes one.
    QString newCompanyFile(const QString& name) {
        const QString path = dir.file(name);
        EXPECT_TRUE(QFile::copy(paths->TemplateFile, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    Tdm& module() {
        if (!tdm) {
            tdm = std::make_unique<Tdm>(*paths, *settings);
        }
        return *tdm;
    }

    // Connects `path` and opens it as a company.
    bool open(const QString& path, bool checkVersion = true) {
        paths->SetDataFile(path);
        module().ConnectCompanyFile();
        return module().OpenCompany(checkVersion);
    }

    TempDir dir;
    std::unique_ptr<TPaths> paths;
    MemoryPreferenceStore store;
    PreferenceStore* settings = &store;  // what the module is given
    std::unique_ptr<Tdm> tdm;
};

}  // namespace testsupport
