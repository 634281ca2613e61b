#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

class TPaths;

// ---- identifiers and file names

// The first character that makes Text unacceptable as an identifier, as a
// one-character string, or an empty string when Text is acceptable. A
// quote (double or single) is always refused; any other character that is
// not a space, a digit or an ASCII letter is refused when a space stands
// right before or right after it ("AB-12" passes, "AB -12" gives "-").
QString FindIllegalIDChar(const QString& Text);

// True when every character is 0 to 9 (true for an empty text).
bool IsAllDigits(const QString& Text);

// True when every character is 0 to 9, A to Z or a to z (true for an empty text).
bool IsAlphaNumeric(const QString& Text);

// Makes Name usable as a file name, in place: a leading full stop becomes
// an underscore, then each of \ / : * ? " < > | becomes an underscore.
void SanitizeFileName(QString& Name);

// Count copies of Ch; empty for a Count of 0 or less.
QString RepeatChar(QChar Ch, int Count);

// ---- files

// True when both paths name the same file (through links too); false when
// either is empty.
bool SameFile(const QString& a, const QString& b);

// Copies Source to Dest, creating Dest's folder when needed. The copy is
// written beside Dest and renamed over it once complete, so a failure
// leaves Dest as it was. Raises EValdermok "Cannot open file <Source>" when
// Source cannot be read, "Cannot create file <Dest>" when Dest cannot be
// written, "Cannot read file <Source>" when reading fails midway.
void CopyFileTo(const QString& Source, const QString& Dest);

// Makes the new company file AppPaths().DataFolder + FileName (a bare
// file name) from the template database, creating the folder when needed.
// The template is copied straight from the program's System folder: a
// zqv.zqt lying in the data folder is neither used nor touched. An existing
// file of that name is never replaced. Raises EValdermok on every failure
// ("Cannot open file <template>", "Cannot create file <target>").
void CreateCompanyFileFromTemplate(const QString& FileName);
void CreateCompanyFileFromTemplate(const TPaths& paths, const QString& FileName);

// Copies every file of AppPaths().SystemFolder whose name matches the
// wildcard Pattern into AppPaths().DataFolder, skipping names that already
// exist there. Raises EValdermok when a copy fails.
void CopySystemFiles(const QString& Pattern);
void CopySystemFiles(const TPaths& paths, const QString& Pattern);

// ---- display formats and fonts, fixed at start-up

// Format strings in the notation of the report and grid display formats:
// "," asks for digit grouping, "." marks the decimals, "0" a digit, and a
// ";" part in parentheses is the format of negative amounts. The grouping
// and the point show as the locale's own characters.
struct TDisplayFormats {
    // The locale's currency symbol, grouping, "0", decimal point, one "0"
    // per currency decimal; negative amounts the same in parentheses
    // ("$,0.00;($,0.00)").
    QString CurrencyDisplayFormat;
    // Two decimals with grouping (",0.00;(,0.00)").
    QString AmountDisplayFormat;
    // Four decimals, whatever the regional settings.
    QString Amount4DisplayFormat = QStringLiteral(",0.0000;(,0.0000)");
    // Font families of the controls and of the total edits; chosen with the
    // font database by platform/widgets (ChooseUIFont, GetIconFontName)
    // when the program starts, since the data layer links no GUI.
    QString UIFontName = QStringLiteral("Arial");
    QString IconFontName;

    static TDisplayFormats FromLocale(const QLocale& locale);
};

// Quantities wherever a list or a total shows them: grouped, with the
// decimals a quantity has up to four (35/3 shows as 11.6667, 12 as 12),
// whatever the regional settings.
inline const QString QuantityDisplayFormat = QStringLiteral(",0.####");
