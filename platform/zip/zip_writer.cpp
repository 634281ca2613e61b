/*
 * Builds a zip archive wholly in memory with libzip and, when asked, saves it to disk. zipBytes
 * checks the names, queues each member on an archive that sits on a growable buffer, closes the
 * archive so that the entries are compressed into that buffer, and reads the buffer back as one
 * byte array. writeZipFile hands the array to writeFileReplacing, so the disk is not touched
 * before the archive is finished. A failure comes back as an empty array or false, with its text
 * in `error` when the caller passed one.
 */
#include "platform/zip/zip_writer.h"

#include <QSaveFile>
#include <QSet>

#include <zip.h>

namespace archive {

namespace {

constexpr zip_uint32_t kDeflateLevel = 4;

bool fail(QString* error, const QString& text) {
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

QString zipErrorText(zip_error_t* e) {
    return QString::fromLocal8Bit(zip_error_strerror(e));
}

}  // namespace

QByteArray zipBytes(const std::vector<ZipMember>& members, QString* error) {
    QSet<QString> names;
    for (const ZipMember& m : members) {
        // The comparison is exact: "a.xml" twice is refused, "a.xml" beside "A.xml" passes.
        // Testing before libzip is touched means this return has nothing to release.
        if (m.name.isEmpty() || m.name.startsWith(u'/') || names.contains(m.name)) {
            fail(error, QStringLiteral("The zip entry name \"%1\" is empty, absolute or repeated.")
                            .arg(m.name));
            return {};
        }
        names.insert(m.name);
    }
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (buffer == nullptr) {
        fail(error, zipErrorText(&ze));
        zip_error_fini(&ze);
        return {};
    }
    zip_t* za = zip_open_from_source(buffer, ZIP_TRUNCATE, &ze);
    if (za == nullptr) {
        fail(error, zipErrorText(&ze));
        zip_source_free(buffer);
        zip_error_fini(&ze);
        return {};
    }
    // The archive writes into the buffer on close; keep it past that.
    zip_source_keep(buffer);
    // zip_discard drops the archive and its hold on the buffer; the reference taken by
    // zip_source_keep remains and is freed here. Call it only while `za` is still open.
    auto abandon = [&](const QString& text) {
        fail(error, text);
        zip_discard(za);
        zip_source_free(buffer);
        zip_error_fini(&ze);
        return QByteArray();
    };
    for (const ZipMember& m : members) {
        // The entries' bytes outlive the archive: libzip reads them on close.
        zip_source_t* src =
            zip_source_buffer(za, m.data.constData(), zip_uint64_t(m.data.size()), 0);
        if (src == nullptr) {
            return abandon(QString::fromLocal8Bit(zip_strerror(za)));
        }
        const QByteArray name = m.name.toUtf8();
        const zip_int64_t index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add takes over `src` only when it succeeds.
            zip_source_free(src);
            return abandon(QString::fromLocal8Bit(zip_strerror(za)));
        }
        // Level 4: a workbook of 100,000 records carries some 80 MB of XML,
        // which it deflates in half the time of zlib's default level 6 into
        // a file an eighth larger.
        zip_set_file_compression(za, zip_uint64_t(index), m.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 m.stored ? 0 : kDeflateLevel);
    }
    // Compression happens here. A failed close leaves `za` open, so abandon may discard it; after
    // a successful one `za` is gone and the buffer alone is left to release.
    if (zip_close(za) != 0) {
        return abandon(QString::fromLocal8Bit(zip_strerror(za)));
    }
    QByteArray bytes;
    zip_stat_t st;
    if (zip_source_open(buffer) != 0 || zip_source_stat(buffer, &st) != 0) {
        fail(error, zipErrorText(zip_source_error(buffer)));
        zip_source_free(buffer);
        zip_error_fini(&ze);
        return {};
    }
    bytes.resize(qsizetype(st.size));
    const zip_int64_t read = zip_source_read(buffer, bytes.data(), st.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&ze);
    if (read != zip_int64_t(st.size)) {
        fail(error, QStringLiteral("The zip file could not be read back from memory."));
        return {};
    }
    return bytes;
}

bool writeZipFile(const QString& path, const std::vector<ZipMember>& members, QString* error) {
    const QByteArray bytes = zipBytes(members, error);
    return !bytes.isEmpty() && writeFileReplacing(path, bytes, error);
}

bool writeFileReplacing(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // The tests stop at the first failure; without a commit QSaveFile drops its temporary file and
    // `path` keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return fail(error, QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
    }
    return true;
}

}  // namespace archive
