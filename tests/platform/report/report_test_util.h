/*
 * Flattens generated pages into strings in reading order, so that a test can compare a page with a
 * list or look up one text. textItems() does the sorting, and texts(), allTexts() and findText()
 * build on it. The other helpers make money values and sales rows with known totals, and run
 * outside programs whose outcome comes back as a struct for the test to judge.
 */
#pragma once

// Shared by the report engine tests: reading texts off generated pages,
// small pipelines, and running the programs that read exported files back.

#include "platform/db/currency.h"
#include "platform/report/document.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <ostream>

namespace reporttest {

using report::TextItem;

// The pointers lead into page.items, so they hold only as long as the page lives and its items are
// not changed.
inline std::vector<const TextItem*> textItems(const report::Page& page) {
    std::vector<const TextItem*> out;
    for (const report::Primitive& p : page.items) {
        if (const TextItem* t = std::get_if<TextItem>(&p)) {
            out.push_back(t);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const TextItem* a, const TextItem* b) {
        // Tops within 0.01 of each other count as one line, so rounding does not upset the order
        // from left to right.
        if (std::abs(a->rect.top() - b->rect.top()) > 0.01) {
            return a->rect.top() < b->rect.top();
        }
        return a->rect.left() < b->rect.left();
    });
    return out;
}

// The texts of a page in reading order (top to bottom, left to right).
inline QStringList texts(const report::Page& page) {
    QStringList out;
    for (const TextItem* t : textItems(page)) {
        out << t->text;
    }
    return out;
}

inline QStringList allTexts(const report::Document& doc) {
    QStringList out;
    for (const report::Page& p : doc.pages) {
        out << texts(p);
    }
    return out;
}

// Compares the whole text, case included, and returns the first match in reading order, or
// nullptr.
inline const TextItem* findText(const report::Page& page, const QString& text) {
    for (const TextItem* t : textItems(page)) {
        if (t->text == text) {
            return t;
        }
    }
    return nullptr;
}

inline db::Currency money(double v) {
    return db::Currency::fromDouble(v);
}

// Region, Item, Amount (money), Qty: East has three rows, West two.
inline std::shared_ptr<report::ValuesPipeline> salesPipeline(const QString& name = "Sales") {
    auto p = std::make_shared<report::ValuesPipeline>(
        name, QStringList{"Region", "Item", "Amount", "Qty"});
    p->addRow({"East", "Apple", QVariant::fromValue(money(10.0)), 1});
    p->addRow({"East", "Pear", QVariant::fromValue(money(20.5)), 2});
    p->addRow({"East", "Plum", QVariant::fromValue(money(5.25)), 3});
    p->addRow({"West", "Fig", QVariant::fromValue(money(1234.5)), 4});
    p->addRow({"West", "Kiwi", QVariant::fromValue(money(3.0)), 5});
    return p;
}

// The defaults describe a program that never started.
struct ProgramResult {
    bool started = false;
    int exitCode = -1;
    QByteArray output;
};

inline ProgramResult runProgram(const QString& program, const QStringList& args,
                                int timeoutMs = 120000) {
    ProgramResult r;
    QProcess process;
    // Error messages join the normal output, so a failed check can print them.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForStarted(10000)) {
        return r;
    }
    r.started = true;
    process.waitForFinished(timeoutMs);
    r.exitCode = process.exitCode();
    r.output = process.readAll();
    return r;
}

inline bool haveProgram(const QString& name) {
    return !QStandardPaths::findExecutable(name).isEmpty();
}

}  // namespace reporttest
