#include "platform/os/folders.h"
#include "tests/platform/os/xdg_environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A home of the test's own ("home", without a documents folder at first)
// and a company folder beside it ("work/company.zqv").
class DialogFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        home = root.filePath(S("home"));
        work = root.filePath(S("work"));
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_TRUE(QDir().mkpath(work));
        QFile company(work + S("/company.zqv"));
        ASSERT_TRUE(company.open(QIODevice::WriteOnly));
        environment.set("HOME", QFile::encodeName(home));
        environment.set("XDG_CONFIG_HOME", QFile::encodeName(home + S("/.config")));
        ASSERT_EQ(QDir::homePath(), home);
    }

    QTemporaryDir root;
    testsupport::ScopedEnvironment environment;
    QString home;
    QString work;
};

TEST_F(DialogFolder, AnAbsolutePathGivesItsNearestFolder) {
    struct Case {
        QStringList preferred;
        QString folder;
    };
    const std::vector<Case> cases = {
        {{work + S("/company.zqv")}, work},
        {{work}, work},
        {{work + S("/")}, work},
        // A file not written yet, in folders not made yet.
        {{work + S("/Backups/2026/monday.zqb")}, work},
        // Blanks and relative names are passed over for the next one.
        {{S(""), S("  "), S("monday.zqb"), S(" ") + work + S("/company.zqv ")}, work},
        {{S("/")}, S("/")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(os::dialogFolder(c.preferred), c.folder) << c.preferred.join(u'|').toStdString();
    }
}

TEST_F(DialogFolder, OtherwiseTheDocumentsFolderNeverTheWorkingFolder) {
    // The working folder holds a file of the name asked for: still not there.
    const QString was = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));
    EXPECT_EQ(os::dialogFolder({S("company.zqv")}), home);
    EXPECT_EQ(os::dialogFolder(), home);
    ASSERT_TRUE(QDir().mkpath(home + S("/Documents")));
    EXPECT_EQ(os::dialogFolder({S("company.zqv")}), home + S("/Documents"));
    EXPECT_EQ(os::dialogFolder({QString()}), home + S("/Documents"));
    QDir::setCurrent(was);
}

}  // namespace
