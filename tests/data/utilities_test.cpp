/*
 * Checks the text, file-copy, company-file and number-format helpers of the data layer against
 * tables of cases and real files. Small helpers read and write files and turn a raised EValdermok
 * into its message, so that a test can compare the exact wording and then look at what is left on
 * disk. The file tests work in a temporary directory held by their fixture, and the company-file
 * tests first build a small installation there from the test system folder. The format tests
 * derive format strings from a locale and then render numbers through them with that same locale.
 */
#include "data/utilities.h"

#include "data/app_paths.h"
#include "data/exceptions.h"
#include "platform/db/connection.h"
#include "platform/format/display_format.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <functional>

namespace {

// An empty array stands both for an empty file and for one that cannot be opened, so only a
// comparison with non-empty content also proves that the file is there.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folders first, because QFile does not create them, and replaces old content,
// since WriteOnly truncates. It returns void because the ASSERT macros need that; a failed one
// leaves this helper but not the test that called it. The file is closed on return, so the code
// under test finds the content on disk.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(content), content.size());
}

// The buffer starts uninitialized because the loop overwrites every byte; a size of 0 skips the
// loop and gives an empty array.
QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes) {
        // bounded(256) yields 0 to 255, so zero bytes and line-end bytes can turn up and a copy
        // that treated the content as text would show.
        b = static_cast<char>(QRandomGenerator::global()->bounded(256));
    }
    return bytes;
}

// Catches EValdermok alone; an exception of another type passes through and fails the test in
// GoogleTest's own handler.
QString messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EValdermok& e) {
        return e.message();
    }
    // A text unlike the expected messages, so a call that wrongly succeeds fails the comparison
    // with a readable reason.
    return QStringLiteral("(nothing raised)");
}

// ---------------------------------------------------------------- identifiers

struct TextCase {
    QString text;
    // The offending character, or empty for none, in the identifier table; the whole cleaned name
    // in the file name table.
    QString expected;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay in the same
// namespace as TextCase to be used in failure output.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << '"' << c.text.toStdString() << "\" -> \"" << c.expected.toStdString() << '"';
}

class FindIllegalIDCharCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(FindIllegalIDCharCases, GivesTheFirstOffendingCharacter) {
    EXPECT_EQ(FindIllegalIDChar(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FindIllegalIDCharCases,
    ::testing::Values(TextCase{"ABC-123", ""},                    // joined by a hyphen: fine
                      TextCase{"ABC -123", "-"},                  // a space before the hyphen
                      TextCase{"ABC- 123", "-"},                  // a space after it
                      TextCase{"AB'C", "'"},                      // a single quote anywhere
                      TextCase{"AB\"C", "\""},                    // a double quote anywhere
                      TextCase{"AB C", ""},                       // a space between letters
                      TextCase{"AB  C", ""},                      // two of them
                      TextCase{" AB ", ""},                       // spaces at the ends
                      TextCase{"", ""}, TextCase{"A.B/C_D", ""},  // punctuation between letters
                      TextCase{"# A", "#"},                       // at the start, a space after it
                      TextCase{"A #", "#"},                       // at the end, a space before it
                      TextCase{"A-B -C", "-"},    // the first hyphen is fine, the second not
                      TextCase{"A 'B", "'"},      // the quote, not the space
                      TextCase{"Caf\u00e9", ""},  // a non-ASCII letter between letters
                      TextCase{"Caf \u00e9", "\u00e9"},
                      TextCase{"A \U0001F600", "\U0001F600"}));  // a whole character, not half

class SanitizeFileNameCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(SanitizeFileNameCases, ReplacesUnsafeCharactersInPlace) {
    // SanitizeFileName changes its argument, and GetParam gives a const reference, so the test
    // works on a copy.
    QString name = GetParam().text;
    SanitizeFileName(name);
    EXPECT_EQ(name, GetParam().expected);
}

// Each replaced character becomes one underscore, so the length stays: ".Co/No:1" turns into
// "_Co_No_1". A stop is replaced only in first position, which keeps the extension in "ACME
// 2001.zqv", and spaces stay too.
INSTANTIATE_TEST_SUITE_P(Table, SanitizeFileNameCases,
                         ::testing::Values(TextCase{".Co/No:1",
                                                    "_Co_No_1"},    // leading stop, slash and colon
                                           TextCase{"..x", "_.x"},  // only the first stop
                                           TextCase{"a\\b/c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
                                           TextCase{"ACME 2001.zqv", "ACME 2001.zqv"},
                                           TextCase{"", ""}, TextCase{".", "_"}));

struct CharClassCase {
    QString text;
    bool allDigits;
    bool alphaNumeric;
};

void PrintTo(const CharClassCase& c, std::ostream* os) {
    *os << '"' << c.text.toStdString() << '"';
}

class CharClasses : public ::testing::TestWithParam<CharClassCase> {};

TEST_P(CharClasses, AsciiDigitsAndLettersOnly) {
    EXPECT_EQ(IsAllDigits(GetParam().text), GetParam().allDigits);
    EXPECT_EQ(IsAlphaNumeric(GetParam().text), GetParam().alphaNumeric);
}

// Empty text passes both checks, so a caller that needs at least one character must test for that
// itself. The Arabic-Indic and full-width digits are decimal digits to QChar::isDigit, so these
// rows would fail if the checks were rewritten with it.
INSTANTIATE_TEST_SUITE_P(
    Table, CharClasses,
    ::testing::Values(CharClassCase{"", true, true}, CharClassCase{"0123456789", true, true},
                      CharClassCase{"PCS12", false, true}, CharClassCase{"azAZ09", false, true},
                      CharClassCase{"12 3", false, false}, CharClassCase{"-1", false, false},
                      CharClassCase{"1.5", false, false}, CharClassCase{"a_b", false, false},
                      CharClassCase{"\u0661\u0662", false, false},  // Arabic-Indic digits
                      CharClassCase{"\uff11", false, false},        // a full-width 1
                      CharClassCase{"\u00e9", false, false}));

TEST(RepeatChar, CountCopiesOrNothing) {
    EXPECT_EQ(RepeatChar(u'0', 4), QStringLiteral("0000"));
    EXPECT_EQ(RepeatChar(u'0', 0), QString());
    // A negative count is treated like zero, so a caller may pass a width minus a length without
    // clamping it.
    EXPECT_EQ(RepeatChar(u'0', -2), QString());
}

// ---------------------------------------------------------------- CopyFileTo

class CopyFileToTest : public ::testing::Test {
  protected:
    // Declared ahead of the two paths because their initializers call it, and members are
    // initialized in declaration order.
    testsupport::TempDir dir;
    QString source = dir.file(QStringLiteral("source.bin"));
    // Two folder levels that the fixture does not make: a test either leaves them to CopyFileTo or
    // has writeFile create them.
    QString dest = dir.file(QStringLiteral("new/sub folder/dest.bin"));
};

// The sizes sit around 8192: nothing, one byte, exactly 8192, one more, and three times that with
// a tail of 5, which is 24581. The same dest serves each round, so from the second size on the
// copy also has to replace an existing file, and fresh random content shows up anything left from
// the round before.
TEST_F(CopyFileToTest, CopiesEmptyExactBlockAndLargerFilesIntoNewFolders) {
    for (const qsizetype size :
         {qsizetype(0), qsizetype(1), qsizetype(8192), qsizetype(8193), qsizetype(3 * 8192 + 5)}) {
        const QByteArray content = randomBytes(size);
        writeFile(source, content);
        CopyFileTo(source, dest);
        EXPECT_EQ(readFile(dest), content) << size;
        EXPECT_EQ(QFileInfo(dest).size(), size);
    }
    // Nothing but the copy is left in Dest's folder.
    EXPECT_EQ(QDir(QFileInfo(dest).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("dest.bin")});
}

// The source is never written here. Dest must keep its old content, so CopyFileTo may not truncate
// it before the source has opened.
TEST_F(CopyFileToTest, AMissingSourceIsAnOpenErrorAndDestStays) {
    writeFile(dest, "old content");
    EXPECT_EQ(messageOf([&] { CopyFileTo(source, dest); }),
              QStringLiteral("Cannot open file ") + source);
    EXPECT_EQ(readFile(dest), QByteArray("old content"));
}

TEST_F(CopyFileToTest, AReadFailingMidwayLeavesDestAsItWasAndNoPartialFile) {
    // Reading this process's memory at offset 0 fails after the file opened.
    const QString failing = QStringLiteral("/proc/self/mem");
    // Systems without a Linux-style /proc have no such file, so the test is skipped there instead
    // of failing.
    if (!QFileInfo::exists(failing)) {
        GTEST_SKIP() << "no /proc";
    }
    writeFile(dest, "old content");
    EXPECT_EQ(messageOf([&] { CopyFileTo(failing, dest); }),
              QStringLiteral("Cannot read file ") + failing);
    EXPECT_EQ(readFile(dest), QByteArray("old content"));
    // Hidden files are listed as well, so a temporary file left under a dot name would also break
    // the comparison.
    EXPECT_EQ(QDir(QFileInfo(dest).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("dest.bin")});
}

TEST_F(CopyFileToTest, ADestThatCannotBeMadeIsACreateErrorWithTheFullPath) {
    writeFile(source, "x");
    // A plain file stands where the parent folder would have to be, so neither the folder nor
    // dest.bin can be made. The source exists, which leaves the destination as the only cause of
    // the error.
    writeFile(dir.file(QStringLiteral("plainfile")), "not a folder");
    const QString target = dir.file(QStringLiteral("plainfile/dest.bin"));
    EXPECT_EQ(messageOf([&] { CopyFileTo(source, target); }),
              QStringLiteral("Cannot create file ") + target);
}

// ---------------------------------------------------------------- new company files

class CompanyFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An installation with the template the build made.
        const QString system = dir.file(QStringLiteral("program/System/"));
        // Has to come before the copies, because QFile::copy does not create missing folders.
        QDir().mkpath(system);
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
        // to use a paths pointer that is still null.
        ASSERT_TRUE(QFile::copy(testsupport::systemFolder() + QStringLiteral("/zqv.zqt"),
                                system + QStringLiteral("zqv.zqt")));
        ASSERT_TRUE(QFile::copy(testsupport::systemFolder() + QStringLiteral("/zqvsys.zqt"),
                                system + QStringLiteral("zqvsys.zqt")));
        paths = std::make_unique<TPaths>(dir.file(QStringLiteral("program/tallivex")),
                                         dir.file(QStringLiteral("user")));
        paths->SetDataFile(dir.file(QStringLiteral("companies/2001/ACME.zqv")));
    }

    // Sorted by name so that lists compare reliably. A folder that does not exist gives an empty
    // list too.
    QStringList dataFolderFiles() const {
        return QDir(paths->DataFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    testsupport::TempDir dir;
    std::unique_ptr<TPaths> paths;
};

TEST_F(CompanyFileTest, MakesAnOpenableCompanyFileInANewFolder) {
    CreateCompanyFileFromTemplate(*paths, QStringLiteral("ACME.zqv"));
    EXPECT_EQ(dataFolderFiles(), QStringList{QStringLiteral("ACME.zqv")});
    EXPECT_EQ(readFile(paths->DataFile), readFile(paths->TemplateFile));
    // Shared with other workstations: not an owner-only temporary file.
    EXPECT_TRUE(QFileInfo(paths->DataFile).permissions() & QFile::ReadGroup);
    // The connection opens only after the byte comparison, so nothing that opening does to the
    // file can affect it. Finding the table then shows that the copy works as a database.
    db::Connection connection;
    connection.open(paths->DataFile);
    EXPECT_TRUE(connection.tableExists(QStringLiteral("Company")));
}

TEST_F(CompanyFileTest, AStaleTemplateInTheDataFolderIsNeitherUsedNorTouched) {
    // DataFolder is joined to the name directly, so it must end in a separator. The stale text
    // differs from the real template, so using it by mistake would show in the next comparison.
    writeFile(paths->DataFolder + QStringLiteral("zqv.zqt"), "stale copy of an old template");
    CreateCompanyFileFromTemplate(*paths, QStringLiteral("ACME.zqv"));
    EXPECT_EQ(readFile(paths->DataFile), readFile(paths->TemplateFile));
    EXPECT_EQ(readFile(paths->DataFolder + QStringLiteral("zqv.zqt")),
              QByteArray("stale copy of an old template"));
}

TEST_F(CompanyFileTest, AnExistingCompanyFileIsNeverReplaced) {
    writeFile(paths->DataFile, "the user's company data");
    // An existing file is an error here, not something to overwrite or skip silently as
    // CopySystemFiles does.
    EXPECT_EQ(messageOf([&] { CreateCompanyFileFromTemplate(*paths, QStringLiteral("ACME.zqv")); }),
              QStringLiteral("Cannot create file ") + paths->DataFile);
    EXPECT_EQ(readFile(paths->DataFile), QByteArray("the user's company data"));
    EXPECT_EQ(dataFolderFiles(), QStringList{QStringLiteral("ACME.zqv")});
}

TEST_F(CompanyFileTest, AMissingTemplateIsReportedAndNothingIsMade) {
    // SetUp copied this template into the temporary installation, so removing it does not touch
    // the one in the test system folder.
    QFile::remove(paths->TemplateFile);
    EXPECT_EQ(messageOf([&] { CreateCompanyFileFromTemplate(*paths, QStringLiteral("ACME.zqv")); }),
              QStringLiteral("Cannot open file ") + paths->TemplateFile);
    EXPECT_TRUE(dataFolderFiles().isEmpty());
}

TEST_F(CompanyFileTest, ANameWithAFolderInItIsRefused) {
    EXPECT_EQ(messageOf([&] { CreateCompanyFileFromTemplate(*paths, QStringLiteral("../x.zqv")); }),
              QStringLiteral("Cannot create file ") +
                  QFileInfo(paths->DataFolder + QStringLiteral("../x.zqv")).absoluteFilePath());
    // From companies/2001/ the name "../x.zqv" leads to companies/x.zqv, so this is where a file
    // would land if the name were accepted.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("companies/x.zqv"))));
}

TEST_F(CompanyFileTest, CopySystemFilesSkipsNamesThatExist) {
    // Only one of the two files that match the pattern is already there: it must keep its content,
    // and skipping it must not stop the other from being copied.
    writeFile(paths->DataFolder + QStringLiteral("zqvsys.zqt"), "mine");
    CopySystemFiles(*paths, QStringLiteral("*.zqt"));
    EXPECT_EQ(dataFolderFiles(),
              (QStringList{QStringLiteral("zqv.zqt"), QStringLiteral("zqvsys.zqt")}));
    EXPECT_EQ(readFile(paths->DataFolder + QStringLiteral("zqv.zqt")),
              readFile(paths->TemplateFile));
    EXPECT_EQ(readFile(paths->DataFolder + QStringLiteral("zqvsys.zqt")), QByteArray("mine"));
}

// ---------------------------------------------------------------- display formats

struct FormatCase {
    QLocale locale;
    QString currency;
    QString amount;
    // 1234.5, -1234.5 and 0 as the currency format shows them, then as the
    // amount format shows 1234.5 and 0.
    QStringList shown;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.locale.name().toStdString();
}

class DisplayFormatCases : public ::testing::TestWithParam<FormatCase> {};

// The formats are written in the formats' own notation (a "," groups, a
// "." marks the decimals) and show the locale's characters: a German
// amount keeps its two decimals and its leading zero.
TEST_P(DisplayFormatCases, ShowTheRegionalCharacters) {
    const FormatCase& c = GetParam();
    const TDisplayFormats f = TDisplayFormats::FromLocale(c.locale);
    EXPECT_EQ(f.CurrencyDisplayFormat, c.currency);
    EXPECT_EQ(f.AmountDisplayFormat, c.amount);
    // Not a column of the table because it is the same for each locale: four decimals and no
    // currency symbol.
    EXPECT_EQ(f.Amount4DisplayFormat, QStringLiteral(",0.0000;(,0.0000)"));
    const QStringList shown{display::formatNumber(1234.5, f.CurrencyDisplayFormat, c.locale),
                            display::formatNumber(-1234.5, f.CurrencyDisplayFormat, c.locale),
                            display::formatNumber(0, f.CurrencyDisplayFormat, c.locale),
                            display::formatNumber(1234.5, f.AmountDisplayFormat, c.locale),
                            display::formatNumber(0, f.AmountDisplayFormat, c.locale)};
    EXPECT_EQ(shown, c.shown);
}

// The part after the semicolon is for negative numbers and its parentheses replace the minus sign,
// while zero uses the first part. In the Japanese row "0." leaves no decimals and shows no point,
// so 1234.5 is rounded up to 1,235, and -1234.5 to the same digits in parentheses; the amount
// format still gives 1,234.50.
INSTANTIATE_TEST_SUITE_P(
    Table, DisplayFormatCases,
    ::testing::Values(
        FormatCase{QLocale(QLocale::English, QLocale::UnitedStates),
                   "$,0.00;($,0.00)",
                   ",0.00;(,0.00)",
                   {"$1,234.50", "($1,234.50)", "$0.00", "1,234.50", "0.00"}},
        FormatCase{QLocale(QLocale::German, QLocale::Germany),
                   "\u20ac,0.00;(\u20ac,0.00)",
                   ",0.00;(,0.00)",
                   {"\u20ac1.234,50", "(\u20ac1.234,50)", "\u20ac0,00", "1.234,50", "0,00"}},
        FormatCase{QLocale(QLocale::English, QLocale::UnitedKingdom),
                   "\u00a3,0.00;(\u00a3,0.00)",
                   ",0.00;(,0.00)",
                   {"\u00a31,234.50", "(\u00a31,234.50)", "\u00a30.00", "1,234.50", "0.00"}},
        // No decimals in the currency, two in amounts all the same.
        FormatCase{QLocale(QLocale::Japanese, QLocale::Japan),
                   "\uffe5,0.;(\uffe5,0.)",
                   ",0.00;(,0.00)",
                   {"\uffe51,235", "(\uffe51,235)", "\uffe50", "1,234.50", "0.00"}},
        // A narrow no-break space groups the digits.
        FormatCase{QLocale(QLocale::French, QLocale::France),
                   "\u20ac,0.00;(\u20ac,0.00)",
                   ",0.00;(,0.00)",
                   {"\u20ac1\u202f234,50", "(\u20ac1\u202f234,50)", "\u20ac0,00", "1\u202f234,50",
                    "0,00"}},
        // A symbol with a point is a literal, not the decimals.
        FormatCase{QLocale(QLocale::Danish, QLocale::Denmark),
                   "\"kr.\",0.00;(\"kr.\",0.00)",
                   ",0.00;(,0.00)",
                   {"kr.1.234,50", "(kr.1.234,50)", "kr.0,00", "1.234,50", "0,00"}}));

// The counts for the first two locales match their currency formats in the table above: 2 for
// "0.00" and 0 for "0.". The Kuwaiti case fails if only the ASCII character 0 is counted.
TEST(CurrencyDecimals, CountsTheCurrencysDecimalsInAnyDigits) {
    EXPECT_EQ(display::currencyDecimals(QLocale(QLocale::English, QLocale::UnitedStates)), 2);
    EXPECT_EQ(display::currencyDecimals(QLocale(QLocale::Japanese, QLocale::Japan)), 0);
    EXPECT_EQ(display::currencyDecimals(QLocale(QLocale::Arabic, QLocale::Kuwait)),
              3);  // Arabic-Indic zeros
}

}  // namespace
