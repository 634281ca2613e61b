// The index a look-up cell answers from, taken along with the changes of
// its list as they come (rows added after the others, rows changed, rows
// removed) rather than read again: every question is answered as an index
// read afresh from the list would answer it.

#include "platform/grid/lookup_index.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <QStandardItemModel>

#include <string>
#include <vector>

namespace {

// Texts that fold together (letter case, blanks around) and that begin
// one another, so that rows share keys and texts and completions choose.
const char* const kTexts[] = {"a", "A", "ab", " AB", "abc", "b2", "B2 ", "b", "Ba", "c"};
constexpr int kTextCount = int(std::size(kTexts));

enum class Change { Append, Set, Remove };

struct Step {
    Change change;
    int row;     // where (taken modulo the rows there are)
    int count;   // rows appended or removed
    int column;  // 0 the key, 1 the text
    int text;    // index into kTexts
};

void showValue(const Step& s, std::ostream& os) {
    os << "{change " << int(s.change) << ", row " << s.row << ", count " << s.count << ", column "
       << s.column << ", text " << s.text << '}';
}

QString textAt(int i) {
    return QString::fromLatin1(kTexts[i % kTextCount]);
}

// Every question the cells ask, of every text there is (and of the
// beginnings of them), answered alike.
void expectSameAnswers(const grid::LookupIndex& kept, const grid::LookupIndex& fresh) {
    QStringList asked;
    for (const char* t : kTexts) {
        const QString text = QString::fromLatin1(t);
        asked << text << text.left(1) << text + QStringLiteral("x");
    }
    for (const QString& q : asked) {
        RC_ASSERT(kept.rowOfKey(q) == fresh.rowOfKey(q));
        RC_ASSERT(kept.rowOfText(q) == fresh.rowOfText(q));
        RC_ASSERT(kept.rowsOfText(q) == fresh.rowsOfText(q));
        RC_ASSERT(kept.completion(q) == fresh.completion(q));
        RC_ASSERT(kept.textOfKey(q) == fresh.textOfKey(q));
    }
}

RC_GTEST_PROP(LookupIndexTest, AnswersAsIfReadAgainAfterRowsAddedChangedOrRemoved, ()) {
    const auto rows = *rc::gen::container<std::vector<std::pair<int, int>>>(
        rc::gen::pair(rc::gen::inRange(0, kTextCount), rc::gen::inRange(0, kTextCount)));
    const auto steps = *rc::gen::container<std::vector<Step>>(rc::gen::build<Step>(
        rc::gen::set(&Step::change, rc::gen::element(Change::Append, Change::Set, Change::Remove)),
        rc::gen::set(&Step::row, rc::gen::inRange(0, 64)),
        rc::gen::set(&Step::count, rc::gen::inRange(1, 4)),
        rc::gen::set(&Step::column, rc::gen::inRange(0, 2)),
        rc::gen::set(&Step::text, rc::gen::inRange(0, kTextCount))));

    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Text")});
    for (const auto& [key, text] : rows) {
        model.appendRow({new QStandardItem(textAt(key)), new QStandardItem(textAt(text))});
    }
    // A cell that shows another column than its key, and one that shows
    // its key.
    grid::LookupIndex byText(&model, QStringLiteral("Key"), QStringLiteral("Text"));
    grid::LookupIndex byKey(&model, QStringLiteral("Key"), QStringLiteral("Key"));
    byText.prepare();
    byKey.prepare();

    for (const Step& s : steps) {
        const int count = model.rowCount();
        switch (s.change) {
            case Change::Append:
                for (int n = 0; n < s.count; ++n) {
                    model.appendRow({new QStandardItem(textAt(s.text + n)),
                                     new QStandardItem(textAt(s.text + 2 * n + 1))});
                }
                break;
            case Change::Set:
                if (count > 0) {
                    model.setData(model.index(s.row % count, s.column), textAt(s.text));
                }
                break;
            case Change::Remove:
                if (count > 0) {
                    const int first = s.row % count;
                    model.removeRows(first, std::min(s.count, count - first));
                }
                break;
        }
        RC_ASSERT(byText.isBuilt());
        RC_ASSERT(byKey.isBuilt());
        const grid::LookupIndex freshByText(&model, QStringLiteral("Key"), QStringLiteral("Text"));
        const grid::LookupIndex freshByKey(&model, QStringLiteral("Key"), QStringLiteral("Key"));
        expectSameAnswers(byText, freshByText);
        expectSameAnswers(byKey, freshByKey);
    }
}

}  // namespace
