/*
 * Stores a record compactly, as one 64-bit word and one kind byte for each column, and turns it
 * back into variants on demand. Numbers, money and dates fit in the word itself; for texts and
 * rare values the word is an index into a ValuePool, which keeps equal texts once. Rows are filled
 * from a statement by read() or from variants by set() and assign(), and get() reverses the
 * packing. A row makes sense only together with the pool it was filled with, and only until that
 * pool is cleared.
 */
#include "platform/db/row_values.h"

#include "platform/db/currency.h"

#include <sqlite3.h>

#include <QDateTime>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace db {

// ---------------------------------------------------------------- ValuePool

namespace {

constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ULL;

// One code unit into the hash (FNV-1a over 16-bit units).
inline std::uint64_t hashUnit(std::uint64_t hash, char16_t unit) {
    return (hash ^ unit) * 0x100000001b3ULL;
}

// Spreads the bits the slot is taken from.
inline std::uint64_t finish(std::uint64_t hash) {
    // The slot comes from the low bits, but a multiplication carries differences only upwards, so
    // the high half is folded down before and after it.
    hash ^= hash >> 32;
    hash *= 0xd6e8feb86659fd93ULL;
    return hash ^ (hash >> 32);
}

}  // namespace

// Must agree with the loop in textFromUtf8(): an ASCII byte and its UTF-16 unit have the same
// value, so a text gets the same hash whichever way it arrives.
std::uint64_t ValuePool::hashOf(QStringView text) {
    std::uint64_t hash = kHashStart;
    for (const QChar ch : text) {
        hash = hashUnit(hash, ch.unicode());
    }
    return finish(hash);
}

// Returns the index plus one, and 0 when the text is absent, since 0 marks a free slot. The probe
// walks on from the hash's slot and ends only at a match or a free slot, so the table must never
// be full. The mask replaces a modulo because the size is a power of two.
template <typename Text>
std::uint32_t ValuePool::find(std::uint64_t hash, const Text& text) const {
    if (slots_.empty()) {
        return 0;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = slots_[i];
        if (slot == 0) {
            return 0;
        }
        if (hashes_[slot - 1] == hash && texts_[slot - 1] == text) {
            return slot;
        }
    }
}

// Appends without looking for an equal text, so callers try find() first; otherwise the pool would
// hold the text twice.
std::uint32_t ValuePool::add(std::uint64_t hash, QString text) {
    // At most half full, so that a probe ends soon on a free slot.
    if ((texts_.size() + 1) * 2 > slots_.size()) {
        // With 64 slots the 33rd text gets here, as 33 * 2 is 66; the very first text gets here
        // too, as there are no slots yet. Growing has to come before the mask is computed, because
        // it changes the table size.
        grow();
    }
    const auto index = std::uint32_t(texts_.size());
    texts_.push_back(std::move(text));
    hashes_.push_back(hash);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i] != 0) {
        i = (i + 1) & mask;
    }
    slots_[i] = index + 1;
    return index;
}

// Doubles the table and places every text again from its stored hash, without reading the texts.
// Their indexes stay the same, so rows that refer to them remain valid.
void ValuePool::grow() {
    const std::size_t size = std::max<std::size_t>(64, slots_.size() * 2);
    slots_.assign(size, 0);
    const std::size_t mask = size - 1;
    for (std::size_t t = 0; t < hashes_.size(); ++t) {
        std::size_t i = hashes_[t] & mask;
        while (slots_[i] != 0) {
            i = (i + 1) & mask;
        }
        slots_[i] = std::uint32_t(t + 1);
    }
}

std::uint32_t ValuePool::text(const QString& text) {
    const std::uint64_t hash = hashOf(text);
    if (const std::uint32_t slot = find(hash, QStringView(text))) {
        return slot - 1;
    }
    return add(hash, text);
}

std::uint32_t ValuePool::textFromUtf8(const char* bytes, qsizetype size) {
    // Most texts of a company file are plain ASCII: hashed and compared as
    // they come, a string made only for a text the pool does not hold yet.
    std::uint64_t hash = kHashStart;
    for (qsizetype i = 0; i < size; ++i) {
        const auto ch = static_cast<unsigned char>(bytes[i]);
        if (ch >= 0x80) {
            // One byte beyond ASCII drops the hash begun here, since UTF-8 bytes and UTF-16 units
            // no longer match; the whole text is decoded and looked up again.
            return text(QString::fromUtf8(bytes, size));
        }
        hash = hashUnit(hash, ch);
    }
    hash = finish(hash);
    if (const std::uint32_t slot = find(hash, QLatin1StringView(bytes, size))) {
        return slot - 1;
    }
    return add(hash, QString::fromLatin1(bytes, size));
}

// Tries the text this column had last before hashing anything, which pays off where a column
// repeats a value row after row. The entries hold the index plus one, 0 meaning that there is
// nothing to compare with.
std::uint32_t ValuePool::columnTextFromUtf8(int column, const char* bytes, qsizetype size) {
    const auto at = std::size_t(column);
    if (at >= lastOfColumn_.size()) {
        lastOfColumn_.resize(at + 1, 0);
    }
    // Only ASCII texts are kept as a column's last: the bytes compared as
    // Latin-1 can equal such a text only when they are that same ASCII.
    const std::uint32_t last = lastOfColumn_[at];
    if (last != 0 && texts_[last - 1] == QLatin1StringView(bytes, size)) {
        return last - 1;
    }
    const std::uint32_t index = textFromUtf8(bytes, size);
    const bool ascii = std::all_of(bytes, bytes + size,
                                   [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    // Without the reset to 0 a wrong match would be possible: the UTF-8 bytes C3 A9 mean é, but
    // compared as Latin-1 they equal a kept text Ã©.
    lastOfColumn_[at] = ascii ? index + 1 : 0;
    return index;
}

// Each call adds an entry, even for an equal value, and entries go away only with clear(). Callers
// that may store the same value repeatedly have to compare first, as set() does at its end.
std::uint32_t ValuePool::other(const QVariant& value) {
    others_.push_back(value);
    return std::uint32_t(others_.size() - 1);
}

// Makes every index handed out so far meaningless, so rows that hold texts or rare values must not
// be read with this pool afterwards.
void ValuePool::clear() {
    // Zeroed rather than emptied: the table keeps its size, and refilling the pool does not have
    // to grow it step by step again.
    std::fill(slots_.begin(), slots_.end(), 0);
    std::fill(lastOfColumn_.begin(), lastOfColumn_.end(), 0);
    texts_.clear();
    hashes_.clear();
    others_.clear();
}

// ---------------------------------------------------------------- RowValues

namespace {

constexpr qint64 kMsecsPerDay = 86400000;

// The day goes into the upper 32 bits and the milliseconds into the lower: day 2440588 at 01:00
// becomes 2440588 << 32 | 3600000. The day passes through a signed 32-bit type and back, so
// negative days survive, but a day outside that range would be cut off; callers ask fitsDay()
// first.
std::uint64_t packDateTime(qint64 julianDay, int msecs) {
    return (std::uint64_t(std::uint32_t(std::int32_t(julianDay))) << 32) | std::uint32_t(msecs);
}

QDateTime unpackDateTime(std::uint64_t packed) {
    const auto julianDay = std::int32_t(std::uint32_t(packed >> 32));
    const auto msecs = int(std::uint32_t(packed));
    return QDateTime(QDate::fromJulianDay(julianDay), QTime::fromMSecsSinceStartOfDay(msecs));
}

bool fitsDay(qint64 julianDay) {
    return julianDay >= std::numeric_limits<std::int32_t>::min() &&
           julianDay <= std::numeric_limits<std::int32_t>::max();
}

// Gives -1 at the first character that is not a digit, which callers catch as a negative value;
// "07" gives 7.
int digits(const char* p, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9') {
            return -1;
        }
        value = value * 10 + (p[i] - '0');
    }
    return value;
}

// "YYYY-MM-DD HH:MM:SS" (or with a 'T'), the form the program writes, read
// without making a string; anything else goes the long way.
bool quickDateTime(const char* p, qsizetype n, std::uint64_t* packed) {
    // The length is tested first, so the separators are looked at only when the text is long
    // enough to have them.
    if (n < 19 || (p[10] != ' ' && p[10] != 'T') || p[13] != ':' || p[16] != ':') {
        return false;
    }
    const QDate date = dateFromSqlUtf8(p, 10);
    const int h = digits(p + 11, 2);
    const int m = digits(p + 14, 2);
    const int s = digits(p + 17, 2);
    // With the parts in range the sum stays below one day: 07:30:15 gives ((7 * 60 + 30) * 60 +
    // 15) * 1000 = 27015000 milliseconds.
    if (!date.isValid() || !fitsDay(date.toJulianDay()) || h < 0 || h > 23 || m < 0 || m > 59 ||
        s < 0 || s > 59) {
        return false;
    }
    *packed = packDateTime(date.toJulianDay(), ((h * 60 + m) * 60 + s) * 1000);
    return true;
}

}  // namespace

// The trailing parentheses zero the whole block, the same state that clear() restores.
RowValues::RowValues(int columns) : data_(new std::uint64_t[words(columns)]()), size_(columns) {}

// Copies the words as they are, so texts and rare values are shared through their pool indexes and
// the copy needs the same pool. A row without a block gives a copy without one.
RowValues::RowValues(const RowValues& other) : size_(other.size_) {
    if (other.data_) {
        data_.reset(new std::uint64_t[words(size_)]);
        std::memcpy(data_.get(), other.data_.get(), words(size_) * sizeof(std::uint64_t));
    }
}

// The copy is made before anything here changes, so a failed allocation leaves this row as it was.
RowValues& RowValues::operator=(const RowValues& other) {
    if (this != &other) {
        RowValues copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void RowValues::clear() {
    if (data_) {
        std::memset(data_.get(), 0, words(size_) * sizeof(std::uint64_t));
    }
}

// The pool must be the one the value was stored with, since the word of a text or rare value is
// only an index. The column is not checked against the row's size.
QVariant RowValues::get(int column, const ValuePool& pool) const {
    const std::uint64_t v = payload()[column];
    switch (kind(column)) {
        case Null:
            return QVariant();
        case Int:
            return QVariant(qlonglong(v));
        case Double:
            return QVariant(std::bit_cast<double>(v));
        case Bool:
            return QVariant(v != 0);
        case Money:
            return QVariant::fromValue(Currency::fromRaw(std::int64_t(v)));
        case Date:
            return QVariant(QDate::fromJulianDay(qint64(v)));
        case DateTime:
            return QVariant(unpackDateTime(v));
        case Text:
            return QVariant(pool.textAt(std::uint32_t(v)));
        case Other:
            return pool.otherAt(std::uint32_t(v));
    }
    return QVariant();
}

void RowValues::set(int column, const QVariant& value, ValuePool& pool) {
    unsigned char& k = kinds()[column];
    std::uint64_t& v = payload()[column];
    if (!value.isValid()) {
        k = Null;
        v = 0;
        return;
    }
    // Tested apart from the switch because Currency is a custom type, whose id is assigned at run
    // time and cannot be a case label.
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        const Currency amount = value.value<Currency>();
        if (!amount.isBeyondRange()) {
            k = Money;
            v = std::uint64_t(amount.raw());
            return;
        }
        // Kept with the place it was read from, among the rare values.
        k = Other;
        v = pool.other(value);
        return;
    }
    // Only types that get() gives back unchanged are packed. A plain int, for example, would
    // return as a qlonglong, so it takes the default branch and is kept whole in the pool. Cases
    // that cannot pack their value break out to the same place.
    switch (value.typeId()) {
        case QMetaType::LongLong:
            k = Int;
            v = std::uint64_t(value.toLongLong());
            return;
        case QMetaType::Double:
            k = Double;
            v = std::bit_cast<std::uint64_t>(value.toDouble());
            return;
        case QMetaType::Bool:
            k = Bool;
            v = value.toBool() ? 1 : 0;
            return;
        case QMetaType::QDate: {
            const QDate d = value.toDate();
            if (d.isValid()) {
                k = Date;
                v = std::uint64_t(d.toJulianDay());
                return;
            }
            break;
        }
        case QMetaType::QDateTime: {
            // Packed only when it comes back as the same moment: a local
            // time that occurs twice (the hour the clocks go back) is kept
            // as it is.
            const QDateTime dt = value.toDateTime();
            if (dt.isValid() && dt.timeSpec() == Qt::LocalTime &&
                fitsDay(dt.date().toJulianDay())) {
                const std::uint64_t packed =
                    packDateTime(dt.date().toJulianDay(), dt.time().msecsSinceStartOfDay());
                if (unpackDateTime(packed) == dt) {
                    k = DateTime;
                    v = packed;
                    return;
                }
            }
            break;
        }
        case QMetaType::QString: {
            // A null string stays null: it is kept as it is, not as ''.
            const QString s = value.toString();
            if (!s.isNull()) {
                k = Text;
                v = pool.text(s);
                return;
            }
            break;
        }
        default:
            break;
    }
    // Posting the same row again must not grow the pool.
    if (k == Other && pool.otherAt(std::uint32_t(v)) == value &&
        pool.otherAt(std::uint32_t(v)).metaType() == value.metaType()) {
        return;
    }
    k = Other;
    v = pool.other(value);
}

// Fills one place of the row from one statement column, where column counts within the row and col
// within the statement. True comes back only for an amount beyond the range of money. The declared
// type decides how the value is read; what the file really stores matters for NULL, for Double and
// for columns of unknown type.
bool RowValues::readOne(int column, sqlite3_stmt* stmt, int col, FieldType type, ValuePool& pool) {
    unsigned char& k = kinds()[column];
    std::uint64_t& v = payload()[column];
    // Asked before any value is fetched, because SQLite leaves the type undefined once a fetch has
    // converted the value.
    const int storage = sqlite3_column_type(stmt, col);
    if (storage == SQLITE_NULL) {
        k = Null;
        v = 0;
        return false;
    }
    // Has to be called before sqlite3_column_bytes(): fetching the text may convert the value, and
    // the byte count must be that of the converted UTF-8 text.
    const auto text = [stmt, col] {
        return reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    };
    switch (type) {
        case FieldType::Currency: {
            // A file another program wrote may hold any REAL: it opens,
            // showing such an amount as far as money can, and keeps it
            // from every calculation.
            const Currency amount = storedAmount(stmt, col);
            if (!amount.isBeyondRange()) [[likely]] {
                k = Money;
                v = std::uint64_t(amount.raw());
                return false;
            }
            set(column, QVariant::fromValue(amount), pool);
            return true;
        }
        case FieldType::Boolean:
            k = Bool;
            v = sqlite3_column_int64(stmt, col) != 0 ? 1 : 0;
            return false;
        case FieldType::Integer:
            k = Int;
            v = std::uint64_t(sqlite3_column_int64(stmt, col));
            return false;
        case FieldType::Double:
            // An integer is accepted as well, since SQLite can hold a whole number in such a
            // column as an INTEGER; 5 is read as 5.0.
            if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) [[likely]] {
                k = Double;
                v = std::bit_cast<std::uint64_t>(sqlite3_column_double(stmt, col));
                return false;
            }
            // A text or blob another program stored: its number, or, when
            // it is none, the value as it stands, never 0.
            set(column, columnValue(stmt, col, type), pool);
            return false;
        case FieldType::Date: {
            const char* p = text();
            const QDate d = dateFromSqlUtf8(p, sqlite3_column_bytes(stmt, col));
            if (d.isValid()) {
                k = Date;
                v = std::uint64_t(d.toJulianDay());
            } else {
                // Kept as an invalid date rather than as Null, so a stored value that is no date
                // can still be told from an empty column.
                k = Other;
                v = pool.other(QVariant(d));
            }
            return false;
        }
        case FieldType::DateTime: {
            const char* p = text();
            const int n = sqlite3_column_bytes(stmt, col);
            // Writes v only on success. After a failure k and v still belong together, which set()
            // needs when it compares the new value with the rare one the column held before.
            if (quickDateTime(p, n, &v)) {
                k = DateTime;
                return false;
            }
            set(column, QVariant(dateTimeFromSql(QString::fromUtf8(p, n))), pool);
            return false;
        }
        case FieldType::Text:
        case FieldType::Memo: {
            const char* p = text();
            k = Text;
            // Passes the row's column, not the statement's, so the pool's memory of last texts
            // follows the place in the row.
            v = pool.columnTextFromUtf8(column, p, sqlite3_column_bytes(stmt, col));
            return false;
        }
        case FieldType::Blob:
            k = Other;
            v = pool.other(columnValue(stmt, col, type));
            return false;
        case FieldType::Unknown:
            break;
    }
    // Reached when the declared type is Unknown: the storage class of this very value decides, so
    // one column may hold different kinds from row to row. A blob falls through to the rare
    // values.
    switch (storage) {
        case SQLITE_INTEGER:
            k = Int;
            v = std::uint64_t(sqlite3_column_int64(stmt, col));
            return false;
        case SQLITE_FLOAT:
            k = Double;
            v = std::bit_cast<std::uint64_t>(sqlite3_column_double(stmt, col));
            return false;
        case SQLITE_TEXT: {
            const char* p = text();
            k = Text;
            v = pool.columnTextFromUtf8(column, p, sqlite3_column_bytes(stmt, col));
            return false;
        }
        default:
            break;
    }
    k = Other;
    v = pool.other(columnValue(stmt, col, type));
    return false;
}

// Row column c comes from statement column first + c, so the record may start anywhere in the
// result. types needs at least as many entries as the row has columns.
bool RowValues::read(sqlite3_stmt* stmt, int first, const std::vector<FieldType>& types,
                     ValuePool& pool) {
    bool beyond = false;
    for (int c = 0; c < size_; ++c) {
        // The |= always evaluates its right side, so the remaining columns are still read after
        // one was found beyond the range; a short-circuiting || would leave them with old values.
        beyond |= readOne(c, stmt, first + c, types[c], pool);
    }
    return beyond;
}

std::vector<QVariant> RowValues::toVariants(const ValuePool& pool) const {
    std::vector<QVariant> values;
    values.reserve(size_);
    for (int c = 0; c < size_; ++c) {
        values.push_back(get(c, pool));
    }
    return values;
}

void RowValues::assign(const std::vector<QVariant>& values, ValuePool& pool) {
    // Only a different number of columns replaces the block. Otherwise the old values stay until
    // set() overwrites them, which lets it recognise a rare value that has not changed.
    if (int(values.size()) != size_) {
        *this = RowValues(int(values.size()));
    }
    for (int c = 0; c < size_; ++c) {
        set(c, values[c], pool);
    }
}

}  // namespace db
