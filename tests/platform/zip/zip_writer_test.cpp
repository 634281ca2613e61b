/*
 * Writes small archives to a temporary directory and checks them from outside, with the unzip
 * command-line tool rather than the writer's own code. One test reads back content, order and
 * compression. The other overwrites a good archive with bad member lists and expects each call to
 * fail with the file's size unchanged.
 */
#include "platform/zip/zip_writer.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

namespace {

// Returns only standard output, so a tool that fails to start or finds no member gives empty bytes
// and the comparison fails.
QByteArray Unzip(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("unzip"), arguments);
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

TEST(ZipWriter, WritesEveryMemberInOrderStoredOrDeflated) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("parts.zip"));
    // 100000 identical bytes compress far below the 10000-byte limit checked at the end, which a
    // stored copy would exceed.
    const QByteArray big(100000, 'x');
    QString error;
    ASSERT_TRUE(archive::writeZipFile(path,
                                      {{QStringLiteral("mimetype"), "text/plain", true},
                                       {QStringLiteral("a/b.xml"), "<b/>", false},
                                       {QStringLiteral("big.txt"), big, false}},
                                      &error))
        << error.toStdString();
    EXPECT_EQ(Unzip({QStringLiteral("-p"), path, QStringLiteral("a/b.xml")}), QByteArray("<b/>"));
    EXPECT_EQ(Unzip({QStringLiteral("-p"), path, QStringLiteral("big.txt")}), big);
    const QString listing = QString::fromUtf8(Unzip({QStringLiteral("-v"), path}));
    EXPECT_LT(listing.indexOf(QStringLiteral("mimetype")),
              listing.indexOf(QStringLiteral("a/b.xml")));
    EXPECT_TRUE(listing.contains(QStringLiteral("Stored")));
    EXPECT_LT(QFileInfo(path).size(), 10000);  // the big member deflated
}

TEST(ZipWriter, RefusesNamesThatAreEmptyAbsoluteOrRepeatedAndLeavesTheOldFile) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("keep.zip"));
    ASSERT_TRUE(archive::writeZipFile(path, {{QStringLiteral("one"), "1", false}}));
    const qint64 size = QFileInfo(path).size();
    // In the last list the first member is valid alone; the second makes the whole call fail.
    const std::vector<std::vector<archive::ZipMember>> bad = {
        {{QString(), "x", false}},
        {{QStringLiteral("/etc/x"), "x", false}},
        {{QStringLiteral("twice"), "1", false}, {QStringLiteral("twice"), "2", false}},
    };
    for (const auto& members : bad) {
        QString error;
        EXPECT_FALSE(archive::writeZipFile(path, members, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(QFileInfo(path).size(), size);
    }
}

}  // namespace
