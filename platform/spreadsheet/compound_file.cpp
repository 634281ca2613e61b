/*
 * Packs named byte streams into one compound file, the container of 512-byte sectors used by XLS.
 * toBytes() first computes how many sectors each part needs, then gives out sector numbers, and
 * only then writes contents, directory, allocation tables and header. The order on disk is header,
 * large streams, mini stream, mini FAT, directory, FAT, DIFAT. Sector numbers come from one
 * running counter, so the order of the allocation calls fixes this layout.
 */
#include "platform/spreadsheet/compound_file.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace spreadsheet {

namespace {

constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kDifSect = 0xFFFFFFFC;
// Marks a missing directory link; it has the value of kFreeSect but stands for an entry id, not a
// sector.
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kSectorSize = 512;
constexpr int kMiniSectorSize = 64;
constexpr int kMiniStreamCutoff = 4096;
// A table entry is a 32-bit sector number, so a sector holds 128 of them.
constexpr int kEntriesPerSector = kSectorSize / 4;
constexpr int kHeaderDifatEntries = 109;

quint32 ceilDiv(quint64 a, quint64 b) {
    // Zero bytes need zero sectors, and 513 bytes need two sectors of 512.
    return quint32((a + b - 1) / b);
}

void put16(QByteArray& b, qsizetype at, quint16 v) {
    // The low byte goes first whatever the byte order of the machine.
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void put32(QByteArray& b, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = char((v >> (8 * i)) & 0xFF);
    }
}

// Directory entries are kept in a tree ordered by name length first and
// then by the upper-cased name, as readers search them.
bool nameLess(const QString& a, const QString& b) {
    // Length outranks the alphabet, so "Z" sorts before "AA". A plain string comparison would
    // build a tree in which readers miss entries.
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    return a.toUpper() < b.toUpper();
}

}  // namespace

void CompoundFile::addStream(const QString& name, QByteArray data) {
    // The name field of a directory entry has 64 bytes, room for 31 UTF-16 units and the
    // terminating zero.
    streams_.emplace_back(name.left(31), std::move(data));
}

QByteArray CompoundFile::toBytes() const {
    const int n = int(streams_.size());

    // Where each stream lives: regular sectors or the mini stream.
    std::vector<bool> big(n);
    // An empty stream gets no sector and keeps this end-of-chain mark as its start.
    std::vector<quint32> start(n, kEndOfChain);
    quint32 bigSectors = 0;
    quint32 miniSectors = 0;
    for (int i = 0; i < n; ++i) {
        const qsizetype size = streams_[i].second.size();
        // Readers choose between FAT and mini FAT by the stream size too, so this test must agree
        // with the cutoff written to the header. 4096 bytes take 8 regular sectors, 4095 bytes
        // take 64 mini sectors.
        big[i] = size >= kMiniStreamCutoff;
        if (big[i]) {
            bigSectors += ceilDiv(size, kSectorSize);
        } else {
            miniSectors += ceilDiv(size, kMiniSectorSize);
        }
    }
    const quint32 miniStreamBytes = miniSectors * kMiniSectorSize;
    const quint32 miniStreamSectors = ceilDiv(miniStreamBytes, kSectorSize);
    const quint32 miniFatSectors = ceilDiv(quint64(miniSectors) * 4, kSectorSize);
    // A directory entry takes 128 bytes, four to a sector, and the root needs one besides the
    // streams.
    const quint32 dirSectors = ceilDiv(quint64(n + 1) * 128, kSectorSize);
    const quint32 dataSectors = bigSectors + miniStreamSectors + miniFatSectors + dirSectors;

    // The FAT describes itself and the DIFAT sectors too, so its size is
    // found by iterating to a fixed point.
    quint32 fatSectors = 0;
    quint32 difatSectors = 0;
    for (;;) {
        // With 128 data sectors the first round asks for 1 FAT sector, the second sees 129 sectors
        // and asks for 2, and the third finds that 2 still cover 130. DIFAT sectors appear once
        // the FAT outgrows the 109 places in the header.
        const quint32 total = dataSectors + fatSectors + difatSectors;
        const quint32 f = ceilDiv(total, kEntriesPerSector);
        const quint32 d =
            f > kHeaderDifatEntries ? ceilDiv(f - kHeaderDifatEntries, kEntriesPerSector - 1) : 0;
        if (f == fatSectors && d == difatSectors) {
            break;
        }
        fatSectors = f;
        difatSectors = d;
    }
    const quint32 totalSectors = dataSectors + fatSectors + difatSectors;

    std::vector<quint32> fat(std::size_t(fatSectors) * kEntriesPerSector, kFreeSect);
    quint32 next = 0;
    // Reserves a run of consecutive sectors and links each to the next in the FAT. Nothing is
    // reserved for a count of zero.
    auto chain = [&](quint32 count) -> quint32 {
        if (count == 0) {
            return kEndOfChain;
        }
        const quint32 first = next;
        for (quint32 i = 0; i < count; ++i) {
            fat[next + i] = (i + 1 == count) ? kEndOfChain : next + i + 1;
        }
        next += count;
        return first;
    };

    for (int i = 0; i < n; ++i) {
        if (big[i]) {
            start[i] = chain(ceilDiv(streams_[i].second.size(), kSectorSize));
        }
    }
    const quint32 miniStreamStart = chain(miniStreamSectors);
    const quint32 miniFatStart = chain(miniFatSectors);
    const quint32 dirStart = chain(dirSectors);
    const quint32 fatStart = next;
    for (quint32 i = 0; i < fatSectors; ++i) {
        // The sectors of the FAT and the DIFAT are marked by kind instead of being chained;
        // readers find them through the header.
        fat[next++] = kFatSect;
    }
    const quint32 difatStart = next;
    for (quint32 i = 0; i < difatSectors; ++i) {
        fat[next++] = kDifSect;
    }

    // Starting from zeros supplies the padding after short streams, the name terminators and the
    // header fields not set below.
    QByteArray out(qsizetype(kSectorSize) * (1 + qsizetype(totalSectors)), '\0');
    auto sectorOffset = [](quint32 sector) {
        // The header takes the place of one sector in front, so sector 0 starts at byte 512.
        return qsizetype(kSectorSize) * (1 + qsizetype(sector));
    };

    // Stream contents and the mini stream with its allocation table.
    std::vector<quint32> miniFat(std::size_t(miniFatSectors) * kEntriesPerSector, kFreeSect);
    QByteArray miniStream(miniStreamBytes, '\0');
    quint32 nextMini = 0;
    for (int i = 0; i < n; ++i) {
        const QByteArray& data = streams_[i].second;
        if (big[i]) {
            std::copy(data.begin(), data.end(), out.begin() + sectorOffset(start[i]));
            continue;
        }
        const quint32 count = ceilDiv(data.size(), kMiniSectorSize);
        if (count == 0) {
            continue;
        }
        // For a small stream the start counts 64-byte mini sectors within the mini stream, not
        // sectors of the file. A stream of 100 bytes takes two of them.
        start[i] = nextMini;
        for (quint32 k = 0; k < count; ++k) {
            miniFat[nextMini + k] = (k + 1 == count) ? kEndOfChain : nextMini + k + 1;
        }
        std::copy(data.begin(), data.end(),
                  miniStream.begin() + qsizetype(nextMini) * kMiniSectorSize);
        nextMini += count;
    }
    if (miniStreamSectors > 0) {
        std::copy(miniStream.begin(), miniStream.end(),
                  out.begin() + sectorOffset(miniStreamStart));
    }
    // Without small streams the table is empty and the loop does not run, so the end-of-chain
    // value in miniFatStart is not used as a position.
    for (std::size_t k = 0; k < miniFat.size(); ++k) {
        put32(out, sectorOffset(miniFatStart) + qsizetype(k) * 4, miniFat[k]);
    }

    // Directory: the root entry, then one entry per stream, linked as a
    // balanced tree (all black, which readers accept).
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return nameLess(streams_[a].first, streams_[b].first); });
    std::vector<quint32> left(n, kNoStream), right(n, kNoStream);
    std::function<quint32(int, int)> build = [&](int lo, int hi) -> quint32 {
        if (lo > hi) {
            return kNoStream;
        }
        // Taking the middle of the sorted range keeps the tree shallow and in search order. Three
        // streams put the second on top with the others to its sides; no streams give the root no
        // child.
        const int mid = (lo + hi) / 2;
        const int s = order[mid];
        left[s] = build(lo, mid - 1);
        right[s] = build(mid + 1, hi);
        return quint32(s + 1);  // directory id: the root is 0
    };
    const quint32 rootChild = build(0, n - 1);

    auto writeEntry = [&](int id, const QString& name, quint8 type, quint32 l, quint32 r,
                          quint32 child, quint32 startSector, quint32 size) {
        const qsizetype at = sectorOffset(dirStart) + qsizetype(id) * 128;
        for (int k = 0; k < name.size(); ++k) {
            put16(out, at + 2 * k, name.at(k).unicode());
        }
        // The length is in bytes and includes the terminator: "Root Entry" has 10 characters and
        // gives 22.
        put16(out, at + 64, quint16((name.size() + 1) * 2));
        out[at + 66] = char(type);
        out[at + 67] = 1;  // black
        put32(out, at + 68, l);
        put32(out, at + 72, r);
        put32(out, at + 76, child);
        put32(out, at + 116, startSector);
        put32(out, at + 120, size);
    };
    // The root entry's start and size describe the mini stream, through which readers reach the
    // small streams.
    writeEntry(0, QStringLiteral("Root Entry"), 5, kNoStream, kNoStream, rootChild,
               miniStreamSectors > 0 ? miniStreamStart : kEndOfChain, miniStreamBytes);
    for (int i = 0; i < n; ++i) {
        writeEntry(i + 1, streams_[i].first, 2, left[i], right[i], kNoStream, start[i],
                   quint32(streams_[i].second.size()));
    }
    // Fills up the last directory sector. Links left at zero would point to the root entry, so
    // unused entries are given explicit empty links. With four streams, ids 5 to 7 are filled this
    // way.
    for (quint32 id = quint32(n) + 1; id < dirSectors * 4; ++id) {
        const qsizetype at = sectorOffset(dirStart) + qsizetype(id) * 128;
        put32(out, at + 68, kNoStream);
        put32(out, at + 72, kNoStream);
        put32(out, at + 76, kNoStream);
    }

    for (std::size_t k = 0; k < fat.size(); ++k) {
        put32(out, sectorOffset(fatStart) + qsizetype(k) * 4, fat[k]);
    }

    // The first 109 FAT sectors are listed in the header, the rest in a
    // chain of DIFAT sectors of 127 entries and a link each.
    for (quint32 d = 0; d < difatSectors; ++d) {
        const qsizetype at = sectorOffset(difatStart + d);
        for (int k = 0; k < kEntriesPerSector - 1; ++k) {
            // The first DIFAT sector continues where the header stops, with FAT sectors 109 to
            // 235; the next begins at 236.
            const quint32 f = kHeaderDifatEntries + d * (kEntriesPerSector - 1) + quint32(k);
            put32(out, at + 4 * k, f < fatSectors ? fatStart + f : kFreeSect);
        }
        // The last place of the sector holds the link to the next DIFAT sector or ends the chain.
        put32(out, at + 4 * (kEntriesPerSector - 1),
              d + 1 < difatSectors ? difatStart + d + 1 : kEndOfChain);
    }

    // Header.
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int k = 0; k < 8; ++k) {
        out[k] = char(signature[k]);
    }
    put16(out, 24, 0x003E);  // minor version
    put16(out, 26, 0x0003);  // major version 3: 512-byte sectors
    put16(out, 28, 0xFFFE);  // little-endian
    put16(out, 30, 9);       // sector size 2^9
    put16(out, 32, 6);       // mini sector size 2^6
    put32(out, 44, fatSectors);
    put32(out, 48, dirStart);
    put32(out, 56, kMiniStreamCutoff);
    put32(out, 60, miniFatSectors > 0 ? miniFatStart : kEndOfChain);
    put32(out, 64, miniFatSectors);
    put32(out, 68, difatSectors > 0 ? difatStart : kEndOfChain);
    put32(out, 72, difatSectors);
    for (int k = 0; k < kHeaderDifatEntries; ++k) {
        // FAT sectors lie one after another, so their numbers follow from fatStart; places beyond
        // the last one are marked free.
        put32(out, 76 + 4 * k, quint32(k) < fatSectors ? fatStart + quint32(k) : kFreeSect);
    }
    return out;
}

bool CompoundFile::save(const QString& path, QString* error) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    const QByteArray bytes = toBytes();
    // The target is replaced by commit() alone, so a short write leaves the earlier file in place.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

}  // namespace spreadsheet
