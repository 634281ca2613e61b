#pragma once

// How a data set holds its rows: each row's values packed into one block
// (a kind byte and eight bytes of value per column), the texts kept once
// per data set and shared by every row that holds them. A data set of
// 100,000 lots holds about a quarter of what one QVariant per value took,
// and reads it in far fewer allocations. Only the data set uses this; it
// hands out QVariants as it always did.

#include "platform/db/sql_value.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace db {

// The texts of a data set's rows, each distinct text held once, and the
// rare values that fit no packed kind (blobs, a date that is no date).
class ValuePool {
  public:
    std::uint32_t text(const QString& text);
    // The text of UTF-8 bytes; decoded into a new string only when the
    // pool does not hold it yet.
    std::uint32_t textFromUtf8(const char* bytes, qsizetype size);
    // The same for a text of the given column of rows read one after
    // another, which often repeats the column's text of the row before.
    std::uint32_t columnTextFromUtf8(int column, const char* bytes, qsizetype size);
    const QString& textAt(std::uint32_t index) const { return texts_[index]; }

    std::uint32_t other(const QVariant& value);
    const QVariant& otherAt(std::uint32_t index) const { return others_[index]; }

    void clear();

  private:
    // The text's hash, the same whether it comes as UTF-16 or as the
    // bytes of an ASCII text.
    static std::uint64_t hashOf(QStringView text);
    // The text's index + 1, or 0 when the pool does not hold it; `text` a
    // QStringView or, for the bytes of an ASCII text, a QLatin1StringView.
    template <typename Text>
    std::uint32_t find(std::uint64_t hash, const Text& text) const;
    std::uint32_t add(std::uint64_t hash, QString text);
    void grow();

    std::vector<QString> texts_;
    std::vector<std::uint64_t> hashes_;  // of texts_, to place them again when the table grows
    // Open addressing: the text's index + 1 in its slot, 0 for a free slot.
    // A data set read again reads about as many texts: the table keeps its
    // size when the pool is cleared.
    std::vector<std::uint32_t> slots_;
    // Each column's last ASCII text (index + 1; 0 for none).
    std::vector<std::uint32_t> lastOfColumn_;
    std::vector<QVariant> others_;
};

// One row's values, packed.
class RowValues {
  public:
    enum Kind : unsigned char { Null, Int, Double, Bool, Money, Date, DateTime, Text, Other };

    RowValues() = default;
    explicit RowValues(int columns);  // every value null
    RowValues(const RowValues& other);
    RowValues& operator=(const RowValues& other);
    RowValues(RowValues&&) noexcept = default;
    RowValues& operator=(RowValues&&) noexcept = default;

    int size() const { return size_; }
    // Every value null again, the block kept.
    void clear();
    Kind kind(int column) const { return Kind(kinds()[column]); }

    QVariant get(int column, const ValuePool& pool) const;
    void set(int column, const QVariant& value, ValuePool& pool);

    // Every value of the statement's current row from column `first` on,
    // presented by the field types given (as columnValue() presents them),
    // but for money beyond the range of money (a file another program
    // wrote), which is kept as the end of the range it lies beyond. True
    // when the row held such an amount.
    bool read(sqlite3_stmt* stmt, int first, const std::vector<FieldType>& types, ValuePool& pool);
    // One value of the statement's current row into `column`; true when it
    // is an amount beyond the range, kept as the end of the range.
    bool readOne(int column, sqlite3_stmt* stmt, int col, FieldType type, ValuePool& pool);

    std::vector<QVariant> toVariants(const ValuePool& pool) const;
    void assign(const std::vector<QVariant>& values, ValuePool& pool);

  private:
    std::uint64_t* payload() const { return data_.get(); }
    unsigned char* kinds() const { return reinterpret_cast<unsigned char*>(data_.get() + size_); }
    static std::size_t words(int columns) { return std::size_t(columns) + (columns + 7) / 8; }

    std::unique_ptr<std::uint64_t[]> data_;
    int size_ = 0;
};

}  // namespace db
