#include "platform/db/row_values.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <cstring>
#include <utility>
#include <vector>

namespace {

using db::ValuePool;

std::uint32_t fromUtf8(ValuePool& pool, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return pool.textFromUtf8(bytes.constData(), bytes.size());
}

// A text comes back as the pool holds it, whether it was read from the
// file's bytes or handed over as a string, and each distinct text is held
// once: texts differing only in case or in an accent stay apart, and the
// bytes of a UTF-8 text are never taken for Latin-1 characters.
TEST(ValuePool, EachTextIsHeldOnceHoweverItCame) {
    const QString texts[] = {QStringLiteral(""),        QStringLiteral("C"),
                             QStringLiteral("c"),       QStringLiteral("Net 30"),
                             QStringLiteral("Café"),    QStringLiteral("Cafe"),
                             QStringLiteral("Ã©"),      QStringLiteral("é"),
                             QStringLiteral("Łódź 12"), QStringLiteral("😀 smile")};
    ValuePool pool;
    std::vector<std::uint32_t> first;
    for (const QString& text : texts) {
        first.push_back(fromUtf8(pool, text));
    }
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        EXPECT_EQ(pool.textAt(first[i]), texts[i]);
        EXPECT_EQ(fromUtf8(pool, texts[i]), first[i]);
        EXPECT_EQ(pool.text(texts[i]), first[i]);
        // An empty text read from the file is a text, not a missing one.
        EXPECT_FALSE(pool.textAt(first[i]).isNull());
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(first[j], first[i]) << texts[j].toStdString();
        }
    }
}

// Rows read one after another: a column's text is found through the
// column's last text or the pool, and is always the text of the bytes.
TEST(ValuePool, AColumnsTextIsTheTextOfItsBytesWhateverCameBefore) {
    const std::pair<int, const char*> reads[] = {
        {0, "Net 30"}, {0, "Net 30"}, {1, "Net 30"}, {0, "net 30"}, {0, "Café"},
        {0, "Café"},   {0, "Cafe"},   {0, ""},       {0, ""},       {1, "é"},
        {1, "Ã©"},     {1, "é"},      {2, "C"},      {0, "C"},      {2, "C"}};
    ValuePool pool;
    for (const auto& [column, text] : reads) {
        SCOPED_TRACE(text);
        const QString expected = QString::fromUtf8(text);
        const std::uint32_t index = pool.columnTextFromUtf8(column, text, qsizetype(strlen(text)));
        EXPECT_EQ(pool.textAt(index), expected);
        EXPECT_EQ(pool.text(expected), index);
    }
    // After a clear no column remembers a text of the pool before.
    pool.clear();
    const std::uint32_t index = pool.columnTextFromUtf8(2, "D", 1);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(pool.textAt(index), QStringLiteral("D"));
}

// Thousands of texts, many repeated, through the pool's growth and a clear:
// every one is found again at the place it was given, and a cleared pool
// starts over.
TEST(ValuePool, FindsEveryTextAgainAfterGrowingAndAfterAClear) {
    ValuePool pool;
    for (int round = 0; round < 2; ++round) {
        std::vector<std::uint32_t> given;
        for (int i = 0; i < 5000; ++i) {
            given.push_back(fromUtf8(pool, QStringLiteral("Customer %1").arg(i)));
        }
        for (int i = 0; i < 5000; ++i) {
            ASSERT_EQ(fromUtf8(pool, QStringLiteral("Customer %1").arg(i)), given[i]) << i;
            ASSERT_EQ(pool.text(QStringLiteral("Customer %1").arg(i)), given[i]) << i;
            ASSERT_EQ(pool.textAt(given[i]), QStringLiteral("Customer %1").arg(i));
        }
        EXPECT_EQ(given.front(), 0u);
        EXPECT_EQ(given.back(), 4999u);
        pool.clear();
    }
}

}  // namespace
