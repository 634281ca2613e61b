#include "app/icon_table.h"
#include "app/main_commands.h"
#include "app/module_table.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <utility>
#include <vector>

namespace {

// Every command, module, picture, form button and file type has exactly
// one row, and every row's first name is in the theme the program brings
// (the setup script installs it).
TEST(IconTable, CoversEverythingOnceWithIconsOfTheTheme) {
    const QStringList problems = IconTableProblems();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QIcon::themeName().isEmpty());
}

TEST(IconTable, EveryKeyGivesAPicture) {
    for (int n = 1; n <= LastModuleTableNumber; ++n) {
        EXPECT_FALSE(ModuleIcon(n).isNull()) << "module " << n;
    }
    // Numbers without a module still get the generic picture.
    EXPECT_FALSE(ModuleIcon(16).isNull());
    EXPECT_FALSE(ModuleIcon(0).isNull());
    for (int n = 0; n < SidebarImageCount; ++n) {
        EXPECT_FALSE(SidebarSmallImage(n).isNull()) << "picture " << n;
    }
    EXPECT_TRUE(SidebarSmallImage(-1).isNull());
    EXPECT_TRUE(SidebarSmallImage(SidebarImageCount).isNull());
    for (int n = 0; n < int(TFormIcon::Count); ++n) {
        EXPECT_FALSE(FormIcon(TFormIcon(n)).isNull()) << "form icon " << n;
    }
    for (auto type :
         {TFileTypeIcon::CompanyFile, TFileTypeIcon::BackupFile, TFileTypeIcon::TemplateFile}) {
        EXPECT_FALSE(FileTypeIcon(type).isNull());
    }
    // The grid's check items go without, so their check mark shows.
    EXPECT_TRUE(CommandIcon(QStringLiteral("miAutoFilter")).isNull());
    EXPECT_FALSE(CommandIcon(QStringLiteral("miExpandAll")).isNull());
    EXPECT_TRUE(CommandIcon(QStringLiteral("no such command")).isNull());
}

// Related keys share their picture; different things look different.
TEST(IconTable, RelatedKeysShareAndOthersDiffer) {
    const auto same = [](const QIcon& a, const QIcon& b) { return a.name() == b.name(); };
    EXPECT_TRUE(same(ModuleIcon(6), CommandIcon(QStringLiteral("miReceive"))));
    EXPECT_TRUE(same(ModuleIcon(6), SidebarSmallImage(picture::Receive)));
    EXPECT_TRUE(same(ModuleIcon(6), ModuleIcon(140)));  // the receive cross-tab view
    EXPECT_TRUE(same(ModuleIcon(12), SidebarSmallImage(picture::UserManagement)));
    EXPECT_FALSE(same(SidebarSmallImage(picture::UserManagement),
                      SidebarSmallImage(picture::InventoryInfo)));
    // The side bar's pictures are all different.
    for (int a = 0; a < SidebarImageCount; ++a) {
        for (int b = a + 1; b < SidebarImageCount; ++b) {
            EXPECT_FALSE(same(SidebarSmallImage(a), SidebarSmallImage(b)))
                << "pictures " << a << " and " << b;
        }
    }
}

// Commands shown side by side must not look alike: the pictures are
// compared as drawn, since the theme links some names to one file (the
// (i) of "documentinfo" is that of "help-about").
TEST(IconTable, CommandsShownTogetherLookDifferent) {
    const auto drawn = [](const QString& command) {
        return CommandIcon(command).pixmap(QSize(22, 22)).toImage();
    };
    std::vector<std::pair<QString, QStringList>> rows = {
        {QStringLiteral("the tool bar"), DefaultToolbarLayout()}};
    for (const TSideBarDefault& group : DefaultSideBarGroups()) {
        rows.emplace_back(QStringLiteral("side-bar group ") + group.Caption, group.Items);
    }
    for (const auto& [where, commands] : rows) {
        QStringList shown = commands;
        shown.removeAll(QStringLiteral("-"));
        for (qsizetype a = 0; a < shown.size(); ++a) {
            for (qsizetype b = a + 1; b < shown.size(); ++b) {
                EXPECT_NE(drawn(shown[a]), drawn(shown[b]))
                    << where.toStdString() << ": " << shown[a].toStdString() << " and "
                    << shown[b].toStdString() << " look alike";
            }
        }
    }
}

TEST(IconTable, TheProgramsOwnPicturesAreImages) {
    EXPECT_GE(SplashPicture().width(), 400);
    EXPECT_FALSE(HeaderBackground().isNull());
    EXPECT_FALSE(ApplicationIcon().pixmap(48, 48).isNull());
}

}  // namespace
