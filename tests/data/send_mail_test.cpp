/*
 * Drives SendMailViaMapi through three outcomes in one temporary directory that serves as the
 * whole PATH: no mail program, a missing attachment, then success.
 */
#include "data/send_mail.h"

#include "data/exceptions.h"
#include "tests/platform/os/xdg_environment.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

TEST(SendMailViaMapi, FailuresRaiseEValdQZNMapiWithTheirCodeAndText) {
    // No xdg-email on PATH.
    testsupport::TempDir emptyBin;
    testsupport::ScopedEnvironment env;
    env.set("PATH", QFile::encodeName(emptyBin.path()));
    try {
        // The attachment is missing here too, yet code 1 is expected: the lack of a mail program
        // must be reported first.
        SendMailViaMapi(QStringLiteral("Stock Valuation"), {}, {},
                        {emptyBin.file(QStringLiteral("report.pdf"))});
        FAIL() << "nothing raised";
    } catch (const EValdQZN_Mapi& e) {
        EXPECT_EQ(e.Code(), 1);
        EXPECT_EQ(e.message(),
                  QStringLiteral("No MAPI-compliant mail client is available on your system."));
    }

    // A mail program that takes anything, and an attachment that is missing.
    const QString script = emptyBin.file(QStringLiteral("xdg-email"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The full path to sh lets the script start although PATH holds only the temporary directory.
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    // Without the execute bit the script could not be run as a program.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    try {
        SendMailViaMapi(QStringLiteral("Stock Valuation"), {}, {},
                        {emptyBin.file(QStringLiteral("report.pdf"))});
        FAIL() << "nothing raised";
    } catch (const EValdermok& e) {
        EXPECT_EQ(e.Code(), 7);
        EXPECT_EQ(e.message(), QStringLiteral("Failure sending mail. \nAttachment not found."));
    }
    // The script doubles as an attachment that exists.
    EXPECT_TRUE(SendMailViaMapi(QStringLiteral("Stock Valuation"), {}, {}, {script}));
}

}  // namespace
