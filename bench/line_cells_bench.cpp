// The keys of a document's line cells as a user types them, in the main
// window as the program makes it (offscreen, shown), every key sent by
// QTest to the widget that has the focus and the events it leaves behind
// (the repaint included) run before the clock stops. On a new Receive
// (the stock grid) and a new Quotation (the trade grid) of the generated
// company of 100,000 items (BENCH_ITEMS; 20 contacts, BENCH_CONTACTS, the
// company of open_bench), six lines are typed: on each of three, the
// Item ID of an item near the start, the middle or the end of the item
// list key by key, Tab, the description of another item key by key, Tab,
// and Down to the next line; on the fourth, the beginning of an ID and of
// a description, each taken as the list completes it by Tab (after the
// list was brought up to date with the file); on the fifth, an ID, then a
// description that names no item and Tab, which refuses it (Escape then
// drops it, untimed); on the sixth, after another workstation (a
// connection of its own) added 1,000 items to the file
// (BENCH_ADDED_ELSEWHERE), each saved with the time of its change, the ID
// of one of them key by key and Tab, then again a description that names
// no item. The document is then dropped (New, its question answered No)
// and the next one typed.
//
// Each action gives `<action>_min_ms`, `<action>_med_ms` and its worst
// single key `<action>_max_ms`: `first_key` (the first key of the Item ID
// cell, which opens its editor), `id_key_<place>` (each further key of
// the ID), `tab_id_<place>` (Tab out of the Item ID), `desc_first_key`,
// `desc_key` and `tab_desc` (the Description cell likewise), `down` (Down
// to a new line); on the fourth line `id_key_completed`,
// `tab_id_completed` and `tab_desc_completed`; on the fifth
// `tab_desc_refused` (nothing changed in the file since the document was
// started); on the sixth `first_key_elsewhere` (the first key after the
// other workstation's change), `id_key_elsewhere`, `tab_id_elsewhere` (the
// list brought up to date with the items added) and
// `tab_desc_refused_elsewhere` (before the refusal the list brought up
// to date with the items changed since, a look at every item's time of
// change). The goal is 50 ms a key, 100 ms for a key that opens an
// editor.
//
// The floor is the honest minimum of the same keys: the same forms and
// keys on the generated company of 100 items (`floor_<action>_*`, and
// `<action>_ratio_med` the medians' ratio), what the items' number adds
// being the difference; and a key typed into a plain QLineEdit of the same
// window (`lineedit_key_*`), what a key costs at all.
//
// Each opening of a company (a fresh main window; the other workstation's
// items removed again after it) types one document
// untimed first, whose first key is `first_key_first_use_*` (what the
// first key costs after the company opened, the item list read then), then
// two timed documents; the sides take turns opening first, for
// BENCH_REPETITIONS (10) timed documents each. BENCH_LINE_FLOOR=0 leaves
// the floor out (for a profile).

#include "bench/bench_main.h"
#include "bench/bench_program.h"
#include "bench/bench_support.h"
#include "bench/company_generator.h"
#include "platform/db/connection.h"
#include "platform/db/sql_value.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/lookup_combo.h"
#include "stock/document_frame.h"
#include "stock/receive_form.h"
#include "trade/trade_document_form.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace {

constexpr int kDocumentsPerOpening = 2;

struct Kind {
    const char* name;
    int module;
    const char* party;  // the vendor or customer of the document
};

const Kind kKinds[] = {{"Receive", 6, "V001"}, {"Quotation", 22, "C001"}};

QString companyOf(int items) {
    bench::CompanySize s;
    s.items = items;
    s.contacts = bench::environmentInt("BENCH_CONTACTS", 20);
    return bench::companyFile(bench::dataFolder(), s);
}

int measuredItems() {
    return bench::environmentInt("BENCH_ITEMS", 100000);
}

// The samples of one side, by action.
using bench::Actions;

// One key to whatever has the focus, and the events it leaves.
double press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        throw std::runtime_error("no widget has the focus");
    }
    const double start = bench::now();
    QTest::keyClick(focus, Qt::Key(key), modifiers);
    QApplication::processEvents();
    return bench::now() - start;
}

double typeChar(char c) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        throw std::runtime_error("no widget has the focus");
    }
    const double start = bench::now();
    QTest::keyClick(focus, c);
    QApplication::processEvents();
    return bench::now() - start;
}

// A company opened in a fresh main window, its document module shown.
class Side {
  public:
    Side(const QString& file, const Kind& kind) : kind_(kind), file_(file) {
        RegisterTradeDocumentForms(program_.frm->Registry());
        program_.frm->Registry().Register<TfrmReceive>(6);
        if (!program_.frm->OpenCompanyFile(file)) {
            throw std::runtime_error("the company did not open");
        }
        program_.frm->resize(1280, 1024);
        program_.frm->show();
        program_.frm->activateWindow();
        if (!QTest::qWaitForWindowActive(program_.frm.get())) {
            throw std::runtime_error("the main window did not become active");
        }
        program_.frm->ShowModule(kind.module);
        form_ = dynamic_cast<TDocumentFrame*>(program_.frm->Switcher().Form(kind.module));
        if (form_ == nullptr) {
            throw std::runtime_error("the document module did not open");
        }
        QApplication::processEvents();
    }

    // A new document with its party, the cursor in the empty lines; the
    // milliseconds until the events it leaves have run (the look-ups of
    // its lines read among them).
    double newDocument() {
        const double start = bench::now();
        form_->tbNew->trigger();  // a typed one before is dropped (No)
        auto* party =
            form_->pnlDocument->findChild<widgets::LookupCombo*>(QStringLiteral("rxdblkContact"));
        if (party == nullptr || !party->setKeyValue(QString::fromLatin1(kind_.party))) {
            throw std::runtime_error("no party to choose");
        }
        form_->dxdbgDetail->view()->setFocus();
        QApplication::processEvents();
        return bench::now() - start;
    }

    // Another workstation adds `count` items to the file (each saved with
    // the time of its change, as the program saves items); the ID of the
    // one in the middle.
    QString addElsewhere(int count) {
        db::Connection other;
        other.open(file_);
        db::TransactionGuard t(other);
        db::Statement item(other, QStringLiteral("INSERT INTO Item (ItemID, ItemDesc, UOM, UCost, "
                                                 "UPrice, CreatedAt, ModifiedAt) VALUES (?, ?, "
                                                 "'PC', 1, 2, ?, ?)"));
        const QString now = db::dateTimeToSql(QDateTime::currentDateTime());
        QString middle;
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("N%1").arg(added_++, 6, 10, QLatin1Char('0'));
            item.bindAll({id, QStringLiteral("Added elsewhere %1").arg(id), now, now});
            item.exec();
            if (i == count / 2) {
                middle = id;
            }
        }
        t.commit();
        return middle;
    }

    // The items addElsewhere added, gone again once the program closed.
    static void dropAddedElsewhere(const QString& file) {
        db::Connection other;
        other.open(file);
        other.exec(QStringLiteral("DELETE FROM Item WHERE ItemDesc LIKE 'Added elsewhere %'"));
    }

    QString column() const { return form_->dxdbgDetail->currentColumn(); }
    bool editing() const {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && focus != form_->dxdbgDetail->view() &&
               form_->dxdbgDetail->view()->isAncestorOf(focus);
    }
    int lines() const { return form_->dxdbgDetail->recordCount(); }

  private:
    bench::Program program_;
    Kind kind_;
    QString file_;
    TDocumentFrame* form_ = nullptr;
    int added_ = 0;
};

struct Line {
    const char* place;  // "start", "mid", "end", "completed", "elsewhere"
    QString itemId;     // typed into Item ID
    QString desc;       // typed into Description: another item's
    // The ID and the description are the beginnings of others, taken as
    // the list completes them.
    bool completed = false;
    // The description names no item and is refused.
    bool refused = false;
    // Items are added elsewhere first, and one of them is typed (itemId is
    // left empty).
    bool elsewhere = false;
};

// The items typed: near the start, the middle and the end of the item
// list (read in the order of their IDs).
std::vector<Line> linesFor(int items) {
    const auto id = [](int i) { return bench::itemId(i); };
    const auto desc = [](int i) { return QStringLiteral("Item number %1").arg(i + 1); };
    // The last in the list's order is the largest of the five-digit IDs.
    const int last = std::min(items, 99999) - 1;
    // "I5000" offers I50000; "Item numb" offers "Item number 1".
    return {{"start", id(1), desc(2)},
            {"mid", id(items / 2), desc(items / 2 + 1)},
            {"end", id(last), desc(last - 1)},
            {"completed", id(items / 2 + 2).chopped(1), QStringLiteral("Item numb"), true},
            {"refused", id(3), QStringLiteral("No such item 7"), false, true},
            {"elsewhere", QString(), QStringLiteral("No such item 8"), false, true, true}};
}

void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(what);
    }
}

// Each action in a function of its own, so that a profile can collect
// one action alone (callgrind --toggle-collect='*::tabIdAction(*'); each
// names itself, so that the compiler folds none of them into another.
const char* volatile profiledAction = nullptr;
[[gnu::noinline]] double firstUseKeyAction(char c) {
    profiledAction = "first_key_first_use";
    return typeChar(c);
}
[[gnu::noinline]] double firstKeyAction(char c) {
    profiledAction = "first_key";
    return typeChar(c);
}
[[gnu::noinline]] double idKeyAction(char c) {
    profiledAction = "id_key";
    return typeChar(c);
}
[[gnu::noinline]] double tabIdAction() {
    profiledAction = "tab_id";
    return press(Qt::Key_Tab);
}
[[gnu::noinline]] double descFirstKeyAction(char c) {
    profiledAction = "desc_first_key";
    return typeChar(c);
}
[[gnu::noinline]] double descKeyAction(char c) {
    profiledAction = "desc_key";
    return typeChar(c);
}
[[gnu::noinline]] double tabDescAction() {
    profiledAction = "tab_desc";
    return press(Qt::Key_Tab);
}
[[gnu::noinline]] double downAction() {
    profiledAction = "down";
    return press(Qt::Key_Down);
}
[[gnu::noinline]] double firstKeyElsewhereAction(char c) {
    profiledAction = "first_key_elsewhere";
    return typeChar(c);
}
[[gnu::noinline]] double tabIdElsewhereAction() {
    profiledAction = "tab_id_elsewhere";
    return press(Qt::Key_Tab);
}
[[gnu::noinline]] double tabDescRefusedAction() {
    profiledAction = "tab_desc_refused";
    return press(Qt::Key_Tab);
}

int addedElsewhere() {
    return bench::environmentInt("BENCH_ADDED_ELSEWHERE", 1000);
}

// One document of the lines; its timings into `into` (none when null).
// Returns the first key's milliseconds.
double typeDocument(Side& side, const std::vector<Line>& lines, Actions* into,
                    double* newDocumentMs = nullptr) {
    const double started = side.newDocument();
    if (newDocumentMs != nullptr) {
        *newDocumentMs = started;
    }
    const auto add = [into](const std::string& action, double ms) {
        if (into != nullptr) {
            into->add(action, ms);
        }
    };
    add("new_document", started);
    double first = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        // The first key of an empty grid starts its first line.
        check(n == 0 || side.column() == QLatin1String("ProductID"),
              "the cursor is not on the Item ID");
        const QByteArray id =
            (line.elsewhere ? side.addElsewhere(addedElsewhere()) : line.itemId).toLatin1();
        const double opened = line.elsewhere              ? firstKeyElsewhereAction(id[0])
                              : into == nullptr && n == 0 ? firstUseKeyAction(id[0])
                                                          : firstKeyAction(id[0]);
        check(side.editing(), "the first key opened no editor");
        if (n == 0) {
            first = opened;
        }
        add(line.elsewhere ? "first_key_elsewhere" : "first_key", opened);
        for (int k = 1; k < id.size(); ++k) {
            add(std::string("id_key_") + line.place, idKeyAction(id[k]));
        }
        add(std::string("tab_id_") + line.place,
            line.elsewhere ? tabIdElsewhereAction() : tabIdAction());
        check(side.column() == QLatin1String("ProductDesc"), "Tab did not reach the Description");
        const QByteArray desc = line.desc.toLatin1();
        add("desc_first_key", descFirstKeyAction(desc[0]));
        for (int k = 1; k < desc.size(); ++k) {
            add("desc_key", descKeyAction(desc[k]));
        }
        if (line.refused) {
            add(line.elsewhere ? "tab_desc_refused_elsewhere" : "tab_desc_refused",
                tabDescRefusedAction());
            check(side.column() == QLatin1String("ProductDesc") && side.editing(),
                  "a description that names no item was taken");
            press(Qt::Key_Escape);
        } else {
            add(line.completed ? "tab_desc_completed" : "tab_desc", tabDescAction());
            check(side.column() != QLatin1String("ProductDesc"), "Tab stayed in the Description");
        }
        if (n + 1 < lines.size()) {
            add("down", downAction());
            check(side.lines() == int(n) + 2, "Down did not add a line");
        }
    }
    return first;
}

// A key into a plain line edit of a shown window: what a key costs at all.
void plainLineEdit(Actions& into, int keys) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    layout->addWidget(edit);
    window.resize(400, 100);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        throw std::runtime_error("the line edit's window did not become active");
    }
    edit->setFocus();
    QApplication::processEvents();
    const QByteArray text = QByteArrayLiteral("Item number 50001");
    for (int k = 0; k < keys; ++k) {
        if (k % text.size() == 0) {
            edit->clear();
        }
        const double ms = typeChar(text[k % text.size()]);
        if (k > 0) {
            into.add("lineedit_key", ms);
        }
    }
}

void reportSide(benchmark::State& state, const std::string& prefix, const Actions& side) {
    for (const auto& [action, samples] : side.samples) {
        bench::report(state, prefix + action, samples);
        state.counters[prefix + action + "_max_ms"] = side.worst.at(action);
    }
}

void BM_LineCells(benchmark::State& state) {
    const Kind& kind = kKinds[state.range(0)];
    const int items = measuredItems();
    const int floorItems = 100;
    // Made before the clock, copied once: nothing is saved, but an opening
    // writes to its file; the items the other workstation adds go again
    // after each opening.
    const QString measuredFile = bench::freshCopy(
        companyOf(items), QStringLiteral("line-cells-%1.zqv").arg(QString::fromLatin1(kind.name)));
    const QString floorFile = bench::freshCopy(
        companyOf(floorItems),
        QStringLiteral("line-cells-floor-%1.zqv").arg(QString::fromLatin1(kind.name)));
    const int documents = bench::repetitions(10);
    // BENCH_LINE_FLOOR=0 types on the measured company alone (for a
    // profile of its actions).
    const bool withFloor = bench::environmentInt("BENCH_LINE_FLOOR", 1) != 0;
    const int openings = (documents + kDocumentsPerOpening - 1) / kDocumentsPerOpening;
    Actions measured, floor, plain;
    try {
        for (auto _ : state) {
            for (int o = 0; o < openings; ++o) {
                for (int turn = 0; turn < (withFloor ? 2 : 1); ++turn) {
                    const bool measuredSide = !withFloor || (o + turn) % 2 == 0;
                    Actions& into = measuredSide ? measured : floor;
                    const std::vector<Line> lines = linesFor(measuredSide ? items : floorItems);
                    const QString& file = measuredSide ? measuredFile : floorFile;
                    {
                        Side side(file, kind);
                        double started = 0;
                        into.add("first_key_first_use",
                                 typeDocument(side, lines, nullptr, &started));
                        into.add("new_document_first_use", started);
                        for (int d = 0;
                             d < kDocumentsPerOpening && o * kDocumentsPerOpening + d < documents;
                             ++d) {
                            typeDocument(side, lines, &into);
                        }
                    }
                    Side::dropAddedElsewhere(file);
                }
            }
            plainLineEdit(plain, 200);
            state.SetIterationTime(measured.samples["tab_id_end"].median() / 1000);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    reportSide(state, "", measured);
    reportSide(state, "floor_", floor);
    reportSide(state, "", plain);
    for (const auto& [action, samples] : measured.samples) {
        const auto f = floor.samples.find(action);
        if (f != floor.samples.end() && !f->second.empty() && f->second.median() > 0) {
            state.counters[action + "_ratio_med"] = samples.median() / f->second.median();
        }
    }
    state.counters["items"] = items;
    state.counters["floor_items"] = floorItems;
    state.counters["added_elsewhere"] = addedElsewhere();
    state.SetLabel(kind.name);
}

BENCHMARK(BM_LineCells)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
