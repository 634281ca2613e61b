// The inventory information module in the main window as the program makes
// it, on the generated company's 50,000 inventory rows (10,000 items at 5
// locations): entering it from the information page, its rows read, the
// grid bound and drawn, beside the bare read of the same statement through
// the C API; saving 1,000 edited reorder quantities beside 1,000 plain
// prepared updates that check, as the save does, the value read; and the
// keys and paints of a user working in the module (its footer painted,
// Page Down, a reorder quantity typed), each timed alone; and the first
// entry after the company opened, with a refresh of the company's tables
// in the module, as a user meets them.

#include "analysis/inventory_info_form.h"
#include "bench/bench_program.h"
#include "bench/bench_support.h"
#include "bench/c_api_statement.h"
#include "bench/company_generator.h"
#include "data/query_texts.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QSignalBlocker>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <string>

namespace {

const int kEdited = 1000;

// The limits are saved into it: a fresh copy for each run of the program.
QString inventoryFile() {
    static const QString path = bench::freshCopy(
        bench::companyFile(bench::dataFolder(), bench::companySizeFromEnvironment()),
        QStringLiteral("inventory_info.zqv"));
    return path;
}

// The module's statement stepped bare through the C API, every value
// copied into memory.
std::size_t readFloor(db::Connection& c) {
    std::size_t bytes = 0;
    return std::size_t(bench::selectIntoMemory(
        c.handle(), querytext::maintenanceInventory().toUtf8(), {}, &bytes));
}

// The main window shown, the company open, module 14 known; beside it a
// connection of its own to the file for the floors.
struct InventoryInfoProgram {
    InventoryInfoProgram() {
        program.frm->Registry().Register<TfrmInventoryInfo>(14);
        opened = program.frm->OpenCompanyFile(inventoryFile());
        program.frm->resize(1280, 900);
        program.frm->show();
        QApplication::processEvents();
        bare.open(inventoryFile());
    }

    TfrmInventoryInfo* Enter() {
        program.frm->ShowModule(14);
        QApplication::processEvents();
        return program.frm->Switcher().FormAs<TfrmInventoryInfo>(14);
    }

    bench::Program program;
    bool opened = false;
    db::Connection bare;
};

void BM_InventoryInfoEnter(benchmark::State& state) {
    InventoryInfoProgram p;
    if (!p.opened) {
        state.SkipWithError("the company did not open");
        return;
    }
    db::Connection& c = p.bare;
    // Each once untimed, as the first entry of a run also builds what later
    // ones reuse.
    p.Enter();
    p.program.frm->ShowModule(13);
    readFloor(c);
    bench::Samples engine, floor;
    int rows = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < bench::repetitions(10); ++turn) {
            bench::timeInTurns(
                turn, engine,
                [&] {
                    if (TfrmInventoryInfo* form = p.Enter()) {
                        rows = form->dxdbgInventoryInfo->recordCount();
                    }
                },
                floor, [&] { benchmark::DoNotOptimize(readFloor(c)); });
            // Leaving is not part of the entry.
            p.program.frm->ShowModule(13);
        }
    }
    state.counters["rows"] = rows;
    bench::report(state, "engine", engine);
    bench::report(state, "floor", floor);
    bench::reportRatio(state, "ratio", engine, floor);
}

// The first entry into the module after the company opened, in a main
// window made afresh for every turn, and then a refresh of the company's
// tables (File > Refresh Database, which reads every open table again, the
// module's rows among them), each from the command to its rows drawn. The
// first turn, untimed, reads the file's pages into the cache. Beside the
// entry, its floor: the module's statement read bare on a connection just
// opened; the two take turns going first. The goal is for 500,000 rows:
// BENCH_ITEMS=100000 BENCH_CONTACTS=2.
void BM_InventoryInfoFirstEntry(benchmark::State& state) {
    bench::Samples entry, floor, refresh;
    int rows = 0;
    for (auto _ : state) {
        const int turns = bench::repetitions(5);
        for (int turn = 0; turn <= turns; ++turn) {
            InventoryInfoProgram p;
            if (!p.opened) {
                state.SkipWithError("the company did not open");
                return;
            }
            // The first turn's figures are left out.
            bench::Samples untimed;
            const bool timed = turn > 0;
            TfrmInventoryInfo* form = nullptr;
            bench::timeInTurns(
                turn, timed ? entry : untimed, [&] { form = p.Enter(); }, timed ? floor : untimed,
                [&] { benchmark::DoNotOptimize(readFloor(p.bare)); });
            if (form == nullptr) {
                state.SkipWithError("the inventory information module did not open");
                return;
            }
            rows = form->dxdbgInventoryInfo->recordCount();
            QAction* refreshCommand = p.program.frm->Action(QStringLiteral("miRefreshDatabase"));
            if (!refreshCommand->isEnabled()) {
                state.SkipWithError("Refresh Database is not offered");
                return;
            }
            const double start = bench::now();
            refreshCommand->trigger();
            QApplication::processEvents();
            (timed ? refresh : untimed).add(bench::now() - start);
            if (form->dxdbgInventoryInfo->recordCount() != rows ||
                !p.program.boxes.shown().empty()) {
                state.SkipWithError("the refresh lost the module's rows");
                return;
            }
        }
    }
    state.counters["rows"] = rows;
    bench::report(state, "first_entry", entry);
    bench::report(state, "floor", floor);
    bench::reportRatio(state, "ratio", entry, floor);
    bench::report(state, "refresh", refresh);
}

void BM_InventoryLimitsSave(benchmark::State& state) {
    InventoryInfoProgram p;
    TfrmInventoryInfo* form = p.opened ? p.Enter() : nullptr;
    if (form == nullptr) {
        state.SkipWithError("the inventory information module did not open");
        return;
    }
    db::DataSet& inventory = dm().dmMtn.queInventory;
    const int rows = inventory.recordCount();
    const int step = std::max(1, rows / kEdited);
    const int reorder = inventory.fieldIndex(QStringLiteral("ReorderQty"));
    const int autoKey = inventory.fieldIndex(QStringLiteral("AutoKey"));
    // The floor writes MinQty of the same rows on its own connection, so
    // that neither side's values go stale under the other.
    const int minQty = inventory.fieldIndex(QStringLiteral("MinQty"));
    std::vector<qint64> keys;
    std::vector<double> minima;
    for (int r = 0; r < kEdited && r * step < rows; ++r) {
        keys.push_back(inventory.valueAt(r * step, autoKey).toLongLong());
        minima.push_back(inventory.valueAt(r * step, minQty).toDouble());
    }
    db::Connection& c = p.bare;
    bench::Sql update(c.handle(),
                      "UPDATE Inventory SET MinQty = ? WHERE AutoKey = ? AND MinQty = ?");
    bench::Samples engine, floor;
    const auto saveFloor = [&](double value) {
        c.beginImmediate();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (update.with(value, keys[i], minima[i]).run() != 1) {
                c.rollback();
                throw std::runtime_error("the floor's row was not as read");
            }
        }
        update.reset();
        c.commit();
        std::fill(minima.begin(), minima.end(), value);
    };
    for (auto _ : state) {
        // The first turn warms both sides and is not counted.
        for (int turn = 0; turn <= bench::repetitions(10); ++turn) {
            // Never a value the generator wrote: every edit is a change.
            const double value = 1000 + turn;
            // The user's edits before the timed save, made on the data set
            // with its signals held: a posted cell has the grid sum its
            // footer over every row again, which is not what is measured.
            {
                const QSignalBlocker quiet(inventory);
                for (int r = 0; r < int(keys.size()); ++r) {
                    inventory.moveTo(r * step);
                    inventory.edit();
                    inventory.setValue(reorder, value);
                    inventory.post();
                }
            }
            if (turn == 0) {
                form->tbSaveClick();
                saveFloor(value);
            } else {
                bench::timeInTurns(
                    turn, engine, [&] { form->tbSaveClick(); }, floor, [&] { saveFloor(value); });
            }
            if (!p.program.boxes.shown().empty()) {
                state.SkipWithError("the save was refused");
                return;
            }
        }
    }
    state.counters["edited"] = double(keys.size());
    bench::report(state, "engine", engine);
    bench::report(state, "floor", floor);
    bench::reportRatio(state, "ratio", engine, floor);
}

// One key to the widget that has the focus, and the events it leaves
// behind (the repaint among them).
double press(int key, char text = 0) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        throw std::runtime_error("no widget has the focus");
    }
    const double start = bench::now();
    if (text != 0) {
        QTest::keyClick(focus, text);
    } else {
        QTest::keyClick(focus, Qt::Key(key));
    }
    QApplication::processEvents();
    return bench::now() - start;
}

double paint(QWidget* widget) {
    const double start = bench::now();
    widget->repaint();
    return bench::now() - start;
}

// The module as a user works in it, one action at a time: the footer
// painted (the three totals and their units), the whole grid painted,
// Page Down, and a reorder quantity typed into the row Page Down came to
// (its first key, which opens the editor, each further key, and Enter,
// which writes it to the row and moves the totals). Its goal, 50 ms a key
// or paint, is for 500,000 rows: BENCH_ITEMS=100000 BENCH_CONTACTS=2.
void BM_InventoryInfoKeys(benchmark::State& state) {
    InventoryInfoProgram p;
    TfrmInventoryInfo* form = p.opened ? p.Enter() : nullptr;
    if (form == nullptr) {
        state.SkipWithError("the inventory information module did not open");
        return;
    }
    p.program.frm->activateWindow();
    if (!QTest::qWaitForWindowActive(p.program.frm.get())) {
        state.SkipWithError("the main window did not become active");
        return;
    }
    grid::DataGrid* g = form->dxdbgInventoryInfo;
    QWidget* footer = nullptr;
    for (QWidget* w : g->findChildren<QWidget*>()) {
        if (w->inherits("grid::GridFooter")) {
            footer = w;
        }
    }
    if (footer == nullptr || !footer->isVisible()) {
        state.SkipWithError("the grid shows no footer");
        return;
    }
    g->view()->setFocus();
    QApplication::processEvents();
    bench::Actions actions;
    const auto turn = [&](int n, bool timed) {
        const auto add = [&](const std::string& action, double ms) {
            if (timed) {
                actions.add(action, ms);
            }
        };
        add("footer_paint", paint(footer));
        add("grid_paint", paint(g));
        add("page_down", press(Qt::Key_PageDown));
        g->setCurrentColumn(QStringLiteral("ReorderQty"));
        // Never a value the generator wrote: every quantity is a change.
        const std::string typed = std::to_string(1000 + n);
        for (std::size_t k = 0; k < typed.size(); ++k) {
            add(k == 0 ? "first_key" : "key", press(0, typed[k]));
        }
        add("enter", press(Qt::Key_Return));
        if (g->isEditing()) {
            throw std::runtime_error("the typed quantity was not taken");
        }
    };
    for (auto _ : state) {
        // The first turn builds what later ones reuse and is not counted.
        const int turns = bench::repetitions(20);
        for (int n = 0; n <= turns; ++n) {
            turn(n, n > 0);
        }
    }
    state.counters["rows"] = g->recordCount();
    for (const auto& [action, samples] : actions.samples) {
        bench::report(state, action, samples);
        state.counters[action + "_max_ms"] = actions.worst[action];
    }
    // Leaving drops the typed quantities unasked.
    p.program.frm->ShowModule(13);
}

}  // namespace

BENCHMARK(BM_InventoryInfoEnter)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InventoryLimitsSave)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InventoryInfoKeys)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InventoryInfoFirstEntry)->Unit(benchmark::kMillisecond)->Iterations(1);
