#include "data/utilities.h"

#include "data/app_context.h"
#include "data/app_paths.h"
#include "data/exceptions.h"
#include "platform/format/display_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <sys/stat.h>

#include <algorithm>

namespace {

bool isIdentifierChar(char32_t c) {
    return c == U' ' || (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') ||
           (c >= U'a' && c <= U'z');
}

EValdermok openError(const QString& path) {
    return EValdermok(QStringLiteral("Cannot open file %1").arg(path));
}

EValdermok createError(const QString& path) {
    return EValdermok(
        QStringLiteral("Cannot create file %1").arg(QFileInfo(path).absoluteFilePath()));
}

EValdermok readError(const QString& path) {
    return EValdermok(QStringLiteral("Cannot read file %1").arg(path));
}

constexpr qint64 kBlockSize = 8192;

// Copies the rest of `source` into `dest` block by block.
void copyBlocks(QFile& source, QFileDevice& dest, const QString& sourceName,
                const QString& destName) {
    char buffer[kBlockSize];
    for (;;) {
        const qint64 read = source.read(buffer, kBlockSize);
        if (read < 0) {
            throw readError(sourceName);
        }
        if (read == 0) {
            return;
        }
        if (dest.write(buffer, read) != read) {
            throw createError(destName);
        }
    }
}

// New files get the permissions a plain copy would get (the user's umask),
// not the owner-only ones of a temporary file: a company file is shared.
void giveDefaultPermissions(QFileDevice& file) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(file.handle(), 0666 & ~mask);
}

}  // namespace

QString FindIllegalIDChar(const QString& Text) {
    const QList<uint> chars = Text.toUcs4();
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars.at(i);
        bool offending = c == U'"' || c == U'\'';
        if (!offending && !isIdentifierChar(c)) {
            const bool spaceBefore = i > 0 && chars.at(i - 1) == U' ';
            const bool spaceAfter = i + 1 < chars.size() && chars.at(i + 1) == U' ';
            offending = spaceBefore || spaceAfter;
        }
        if (offending) {
            return QString::fromUcs4(&c, 1);
        }
    }
    return {};
}

bool IsAllDigits(const QString& Text) {
    return std::all_of(Text.begin(), Text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool IsAlphaNumeric(const QString& Text) {
    return std::all_of(Text.begin(), Text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
}

void SanitizeFileName(QString& Name) {
    if (Name.startsWith(u'.')) {
        Name[0] = u'_';
    }
    static const QString unsafe = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : Name) {
        if (unsafe.contains(c)) {
            c = u'_';
        }
    }
}

QString RepeatChar(QChar Ch, int Count) {
    return Count > 0 ? QString(Count, Ch) : QString();
}

void CopyFileTo(const QString& Source, const QString& Dest) {
    const QString dest = QFileInfo(Dest).absoluteFilePath();
    QDir().mkpath(QFileInfo(dest).absolutePath());
    QFile source(Source);
    if (!source.open(QIODevice::ReadOnly)) {
        throw openError(Source);
    }
    // Written beside Dest and renamed over it by commit(); dropped unwritten
    // when this function leaves by an exception.
    QSaveFile target(dest);
    if (!target.open(QIODevice::WriteOnly)) {
        throw createError(dest);
    }
    copyBlocks(source, target, Source, dest);
    if (!target.commit()) {
        throw createError(dest);
    }
}

void CreateCompanyFileFromTemplate(const QString& FileName) {
    CreateCompanyFileFromTemplate(AppPaths(), FileName);
}

void CreateCompanyFileFromTemplate(const TPaths& paths, const QString& FileName) {
    const QString target = paths.DataFolder + FileName;
    if (FileName.isEmpty() || FileName.contains(u'/') || FileName == u"." || FileName == u"..") {
        throw createError(target);
    }
    if (!QDir().mkpath(paths.DataFolder)) {
        throw createError(target);
    }
    QFile source(paths.TemplateFile);
    if (!source.open(QIODevice::ReadOnly)) {
        throw openError(paths.TemplateFile);
    }
    // Built under a private name and renamed once complete, so that no
    // half-made company file ever carries the real name.
    QTemporaryFile building(paths.DataFolder + FileName + QStringLiteral(".XXXXXX"));
    if (!building.open()) {
        throw createError(target);
    }
    giveDefaultPermissions(building);
    copyBlocks(source, building, paths.TemplateFile, target);
    if (!building.flush()) {
        throw createError(target);
    }
    // A rename never replaces an existing file: a company file of that
    // name stays as it is and the failure is reported.
    if (QFileInfo::exists(target) || !building.rename(target)) {
        throw createError(target);
    }
    building.setAutoRemove(false);
}

void CopySystemFiles(const QString& Pattern) {
    CopySystemFiles(AppPaths(), Pattern);
}

void CopySystemFiles(const TPaths& paths, const QString& Pattern) {
    const QDir system(paths.SystemFolder);
    for (const QString& name : system.entryList({Pattern}, QDir::Files, QDir::Name)) {
        const QString dest = paths.DataFolder + name;
        if (!QFileInfo::exists(dest)) {
            CopyFileTo(system.filePath(name), dest);
        }
    }
}

TDisplayFormats TDisplayFormats::FromLocale(const QLocale& locale) {
    // The format's "," and "." ask for grouping and mark the decimals; they
    // show as the locale's own characters ("1.234,50" in German). The money
    // format is the one the print-outs' currency format stands for.
    const QString amount = QStringLiteral(",0.00");
    TDisplayFormats f;
    f.CurrencyDisplayFormat = display::currencyFormat(locale);
    f.AmountDisplayFormat = amount + QStringLiteral(";(") + amount + u')';
    return f;
}

bool SameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) {
        return false;
    }
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    const QString ca = fa.canonicalFilePath();
    const QString cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty()) {
        return ca == cb;
    }
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}
