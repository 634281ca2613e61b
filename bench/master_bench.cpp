// Master records saved through the maintenance frame's routines, beside
// the floor: the same statements, bare, in one transaction on the same
// file. Each side's time is what the user waits for, to the end of its
// commit; the two take turns going first after one untimed turn each, on
// a fresh copy of the generated company. The counters give the minimum
// and median of each side and their ratios (frame over floor), and
// `same_statements` whether the floor ran the frame's statements (1).

#include "bench/bench_main.h"
#include "bench/bench_support.h"
#include "bench/company_generator.h"
#include "data/audit_log.h"
#include "data/query_texts.h"
#include "data/schema.h"
#include "data/users.h"
#include "master/rules/contact_rules.h"
#include "master/rules/dense_rows.h"
#include "master/rules/global_change.h"
#include "master/rules/item_rules.h"
#include "master/rules/location_rules.h"
#include "master/rules/maintenance_frame.h"
#include "master/rules/price_schedule_grid.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "platform/grid/grid_export.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeView>

#include <functional>
#include <stdexcept>
#include <tuple>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

QString benchFile() {
    static const QString path =
        bench::companyFile(bench::dataFolder(), bench::companySizeFromEnvironment());
    return path;
}

// The company file with the master tables as the modules read them, and
// the frame's work for a logged-on user.
struct Company {
    Company() : log(user, c) {
        // Every measure writes: each works on a copy of its own.
        c.open(bench::freshCopy(benchFile(), S("master.zqv")));
        user.UserID = S("bench");
        user.ActingUserID = S("bench");
        items.setConnection(&c);
        items.setSql(querytext::itemList());
        items.setUpdateTable(S("Item"), {S("ItemID")});
        locations.setConnection(&c);
        locations.setTableName(S("Location"));
        locations.setIndexFieldNames(S("LocID"));
        contacts.setConnection(&c);
        contacts.setTableName(S("Contact"));
        contacts.setIndexFieldNames(S("Type;ID"));
        for (db::DataSet* ds : {&items, &locations, &contacts}) {
            ds->open();
        }
    }

    TMaintenanceWork work() { return TMaintenanceWork{c, user.UserID, log}; }

    db::Connection c;
    db::DataSet users;
    TUser user{users};
    TLog log;
    db::DataSet items{S("tblItem")};
    db::DataSet locations{S("tblLocation")};
    db::DataSet contacts{S("tblContact")};
};

// The milliseconds of `step`, to the end of its commit; `prepare` runs
// untimed before it (committed on its own).
double committed(const std::function<void()>& step, const std::function<void()>& prepare = {}) {
    if (prepare) {
        prepare();
    }
    const double start = bench::now();
    step();
    return bench::now() - start;
}

// The floor's statements in one transaction of their own, as the frame
// runs its work.
void inTransaction(db::Connection& c, const std::function<void()>& statements) {
    c.beginImmediate();
    try {
        statements();
    } catch (...) {
        c.rollback();
        throw;
    }
    c.commit();
}

// One untimed turn of each side, its statements logged and compared, then
// `turns` turns taking turns going first. Each side returns the
// milliseconds it measured.
void inTurns(benchmark::State& state, db::Connection& c, int turns,
             const std::function<double()>& frame, const std::function<double()>& floor) {
    {
        bench::StatementLog frameLog(c.handle());
        frame();
        frameLog.stop();
        bench::StatementLog floorLog(c.handle());
        floor();
        floorLog.stop();
        bench::sameStatements(state, "same_statements", "master", frameLog, floorLog);
    }
    bench::Samples frameMs, floorMs;
    for (auto _ : state) {
        for (int turn = 0; turn < bench::repetitions(turns); ++turn) {
            if (turn % 2 == 0) {
                frameMs.add(frame());
                floorMs.add(floor());
            } else {
                floorMs.add(floor());
                frameMs.add(frame());
            }
        }
    }
    bench::report(state, "frame", frameMs);
    bench::report(state, "floor", floorMs);
    bench::reportRatio(state, "ratio", frameMs, floorMs);
}

// ----- the floor's statements

// Now, to the second, as the frame stamps the audit columns: a save within
// the second of the row's last one leaves ModifiedAt as it was, and its
// data set then writes (and checks) the changed columns alone.
QDateTime auditNow() {
    const QDateTime now = QDateTime::currentDateTime();
    return QDateTime(now.date(),
                     QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

void logEvent(db::Connection& c, int event) {
    c.cached(S("INSERT INTO \"Log\" (\"UserID\", \"Time\", \"Event\") VALUES (?, ?, ?)"))
        .bindAll({S("bench"), QDateTime::currentDateTime(), event})
        .exec();
}

// A new master row as the frame's data set writes it, every column its
// card gives a value (`values` by name, the rest 0), then read back by its
// rowid as the data set reads a row it wrote.
qint64 floorInsertRow(db::Connection& c, const char* table, const char* columns,
                      const QVariantMap& values) {
    QStringList names;
    QVariantList bound;
    for (const QString& column : S(columns).split(QLatin1Char(' '))) {
        names << db::quoteIdentifier(column);
        bound << values.value(column, 0);
    }
    c.cached(S("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(db::quoteIdentifier(S(table)), names.join(S(", ")),
                      QStringList(names.size(), S("?")).join(S(", "))))
        .bindAll(bound)
        .exec();
    const qint64 rowid = c.lastInsertId();
    db::Statement& back =
        c.cached(S("SELECT * FROM %1 WHERE rowid = ?").arg(db::quoteIdentifier(S(table))));
    back.bindAll({rowid});
    while (back.next()) {
    }
    back.reset();
    return rowid;
}

// The dense rows of a new record, by the statements the frame runs.
void floorDenseRows(db::Connection& c, TDenseDimension dimension, const QVariantList& key) {
    const TDenseRowsSql& sql = DenseRowsSql(dimension);
    QVariantList outer;
    db::Statement rows(c, sql.Outer);
    while (rows.next()) {
        outer << rows.value(0);
    }
    // Bound once but the run's first and last outer key.
    std::vector<std::tuple<db::Statement*, int, int>> inserts;
    for (const QString& text : sql.Inserts) {
        db::Statement& st = c.cached(text);
        int first = 0;
        int last = 0;
        for (int i = 1; i <= st.parameterCount(); ++i) {
            const QString name = st.parameterName(i);
            if (name == QLatin1String("UserID")) {
                st.bind(i, S("bench"));
            } else if (name == QLatin1String("Now")) {
                st.bind(i, auditNow());
            } else if (name == QLatin1String("OuterFirst")) {
                first = i;
            } else if (name == QLatin1String("OuterLast")) {
                last = i;
            } else {
                st.bind(i, key.at(sql.KeyParameters.indexOf(name)));
            }
        }
        inserts.emplace_back(&st, first, last);
    }
    for (qsizetype from = 0; from < outer.size(); from += DenseRowsRun) {
        const qsizetype to = std::min(outer.size(), from + DenseRowsRun) - 1;
        for (auto& [st, first, last] : inserts) {
            st->bind(first, outer.at(from));
            st->bind(last, outer.at(to));
            st->exec();
        }
    }
}

// A location the floor added, as its data set row holds it.
struct FloorLocation {
    qint64 rowid = 0;
    QDateTime modifiedAt;
};

FloorLocation floorLocation(db::Connection& c, const QString& id) {
    const QDateTime now = auditNow();
    FloorLocation made{0, now};
    made.rowid = floorInsertRow(c, "Location",
                                "LocID LocDesc Contact Phone1 Phone2 Fax Email Web Default Voided "
                                "Report CreatedBy CreatedAt ModifiedBy ModifiedAt",
                                {{S("LocID"), id},
                                 {S("LocDesc"), S("New place")},
                                 {S("Contact"), QString()},
                                 {S("Phone1"), QString()},
                                 {S("Phone2"), QString()},
                                 {S("Fax"), QString()},
                                 {S("Email"), QString()},
                                 {S("Web"), QString()},
                                 {S("CreatedBy"), S("bench")},
                                 {S("CreatedAt"), now},
                                 {S("ModifiedBy"), S("bench")},
                                 {S("ModifiedAt"), now}});
    floorDenseRows(c, TDenseDimension::Location, {id});
    logEvent(c, LogEvent::LocationAdded);
    return made;
}

bool floorExists(db::Connection& c, const QString& table, const QString& column,
                 const QString& value) {
    db::Statement& exists =
        c.cached(S("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2 = ?)")
                     .arg(db::quoteIdentifier(table), db::quoteIdentifier(column)));
    exists.bindAll({value});
    const bool found = exists.next() && exists.value(0).toBool();
    exists.reset();
    return found;
}

// The checks the frame runs before a location's key changes (`change`) or
// it goes: the rows of the restrictions on it but its own (dense rows and
// addresses), then those of the relations that do not follow it.
bool floorHeld(db::Connection& c, const QString& id, bool change) {
    const auto own = [](const QString& table) {
        return table == QLatin1String("Inventory") || table == QLatin1String("PriceSchedule") ||
               table == QLatin1String("Address");
    };
    for (const schema::Restriction& r : schema::companyRestrictions()) {
        if (r.parentTable == QLatin1String("Location") && !own(r.childTable) &&
            floorExists(c, r.childTable, r.childColumns.first(), id)) {
            return true;
        }
    }
    for (const schema::Table& t : schema::companyTables()) {
        for (const schema::ForeignKey& fk : t.foreignKeys) {
            if (fk.refTable == QLatin1String("Location") &&
                !(change ? fk.cascadeUpdate : fk.cascadeDelete) &&
                floorExists(c, t.name, fk.columns.first(), id)) {
                return true;
            }
        }
    }
    return false;
}

// What the location delete checks first: the default location and the
// rows that hold a location are refused.
bool floorMayDelete(db::Connection& c, const QString& id) {
    return !c.scalar(S("SELECT \"Default\" FROM Location WHERE LocID = ?"), {id}).toBool() &&
           !floorHeld(c, id, false);
}

// A location's own rows, which a key change moves and a delete takes before
// the location itself: its dense rows and its addresses. `statement` has
// the table (%1), what is set (%2, with `values`) and the condition on the
// key (%3), which is bound last (with the address's type).
void floorLocationChildren(db::Connection& c, const QString& statement, const QString& set,
                           const QVariantList& values, const QString& id) {
    const struct {
        const char* table;
        const char* column;
        bool address;
    } children[] = {
        {"Inventory", "LocID", false}, {"PriceSchedule", "LocID", false}, {"Address", "ID", true}};
    for (const auto& child : children) {
        QVariantList bound = values;
        QString where = db::quoteIdentifier(S(child.column)) + S(" = ?");
        bound << id;
        if (child.address) {
            where += S(" AND \"Type\" = ?");
            bound << S("L");
        }
        const QString column = db::quoteIdentifier(S(child.column));
        c.exec(statement.arg(db::quoteIdentifier(S(child.table)),
                             set.isEmpty() ? QString() : set.arg(column), where),
               bound);
    }
}

// ----- the measures

// The frame's new location `id`, added untimed by the quick location add
// before `step` runs on it.
double onNewLocation(Company& co, const QString& id, const std::function<void()>& step) {
    return committed(step, [&] {
        SaveLocation(co.work(), co.locations, QuickLocationCard(id, S("New place")), true);
    });
}

void BM_NewItem(benchmark::State& state) {
    Company co;
    int n = 0;
    TItemCard card;
    card.ItemDesc = S("A new item");
    card.UOM = S("PC");
    card.UCost = db::Currency::fromRaw(80000);
    card.UPrice = db::Currency::fromRaw(100000);
    card.ProfitMargin = db::Currency::fromRaw(250000);
    inTurns(
        state, co.c, 30,
        [&] {
            card.ItemID = S("NEW%1").arg(++n);
            return committed([&] { SaveItem(co.work(), co.items, card, true); });
        },
        [&] {
            const QString id = S("NEW%1").arg(++n);
            return committed([&] {
                inTransaction(co.c, [&] {
                    const QDateTime now = auditNow();
                    floorInsertRow(
                        co.c, "Item",
                        "ItemID ItemDesc UOM Notes Discontinue Serialized UCost PurDiscount PurTax "
                        "SlsDiscount SlsTax KitCost ProfitMargin UPrice StkType Category Class "
                        "ProductGroup BarcodeType ReadableBarcodeNo Weight Height Width Length "
                        "Perishable BalQty OpenBal OpenCost StockChk Report Catalog Barcode Voided "
                        "OpeningBalance OpeningQty ClosingInv ClosingQty Purchase PurchaseQty "
                        "CostOfGoodsSold GoodsSoldQty AdjustmentValue AdjustmentQty WriteOffValue "
                        "WriteOffQty CreatedBy CreatedAt ModifiedBy ModifiedAt PriceAlias "
                        "BOMContainer",
                        {{S("ItemID"), id},
                         {S("ItemDesc"), S("A new item")},
                         {S("UOM"), S("PC")},
                         {S("Notes"), QString()},
                         {S("Serialized"), 1},
                         {S("UCost"), 8.0},
                         {S("UPrice"), 10.0},
                         {S("ProfitMargin"), 25.0},
                         {S("Category"), QString()},
                         {S("Class"), QString()},
                         {S("ProductGroup"), QString()},
                         {S("CreatedBy"), S("bench")},
                         {S("CreatedAt"), now},
                         {S("ModifiedBy"), S("bench")},
                         {S("ModifiedAt"), now},
                         {S("PriceAlias"), QString()}});
                    floorDenseRows(co.c, TDenseDimension::Item, {id});
                    logEvent(co.c, LogEvent::ItemAdded);
                });
            });
        });
}

void BM_NewCustomer(benchmark::State& state) {
    Company co;
    int n = 0;
    inTurns(
        state, co.c, 6,
        [&] {
            const TContactCard card = QuickContactCard(S("NEWC%1").arg(++n), S("New customer"), 0);
            return committed(
                [&] { SaveContact(co.work(), ContactKind::Customer(), co.contacts, card, true); });
        },
        [&] {
            const QString id = S("NEWC%1").arg(++n);
            return committed([&] {
                inTransaction(co.c, [&] {
                    const QDateTime now = auditNow();
                    floorInsertRow(
                        co.c, "Contact",
                        "Type ID Name Phone1 Phone2 Fax Contact Email Web Shipment PriceSchedule "
                        "CreditLimit Discount Terms BussType SalesPerson Region Hold Label Report "
                        "Balance Voided PtdRecV PtdIssV PtdQuoV PtdSlsV PtdDelV PtdCashV PtdInvV "
                        "PtdPurV PtdCNV PtdDNV CreatedBy CreatedAt ModifiedBy ModifiedAt",
                        {{S("Type"), S("C")},
                         {S("ID"), id},
                         {S("Name"), S("New customer")},
                         {S("Phone1"), QString()},
                         {S("Phone2"), QString()},
                         {S("Fax"), QString()},
                         {S("Contact"), QString()},
                         {S("Email"), QString()},
                         {S("Web"), QString()},
                         {S("Shipment"), QString()},
                         {S("Terms"), QString()},
                         {S("BussType"), QString()},
                         {S("SalesPerson"), QString()},
                         {S("Region"), QString()},
                         {S("CreatedBy"), S("bench")},
                         {S("CreatedAt"), now},
                         {S("ModifiedBy"), S("bench")},
                         {S("ModifiedAt"), now}});
                    floorDenseRows(co.c, TDenseDimension::Contact, {S("C"), id});
                    logEvent(co.c, LogEvent::CustomerAdded);
                });
            });
        });
}

void BM_NewLocation(benchmark::State& state) {
    Company co;
    int n = 0;
    inTurns(
        state, co.c, 2,
        [&] {
            // The quick location add: the location save with the ID and
            // description alone.
            const TLocationCard card = QuickLocationCard(S("NEWL%1").arg(++n), S("New place"));
            return committed([&] { SaveLocation(co.work(), co.locations, card, true); });
        },
        [&] {
            const QString id = S("NEWL%1").arg(++n);
            return committed([&] { inTransaction(co.c, [&] { floorLocation(co.c, id); }); });
        });
}

void BM_NewLocationIDChange(benchmark::State& state) {
    Company co;
    int n = 0;
    inTurns(
        state, co.c, 2,
        [&] {
            const QString id = S("NEWL%1").arg(++n);
            return onNewLocation(co, id, [&] {
                SaveLocation(co.work(), co.locations,
                             QuickLocationCard(id + S("X"), S("New place")), false);
            });
        },
        [&] {
            const QString id = S("NEWL%1").arg(++n);
            const QString renamed = id + S("X");
            FloorLocation made;
            return committed(
                [&] {
                    inTransaction(co.c, [&] {
                        if (floorHeld(co.c, id, true) ||
                            floorExists(co.c, S("Location"), S("LocID"), renamed)) {
                            return;
                        }
                        floorLocationChildren(co.c, S("UPDATE %1 SET %2 WHERE %3"), S("%1 = ?"),
                                              {renamed}, id);
                        const QDateTime now = auditNow();
                        if (now == made.modifiedAt) {
                            co.c.exec(S("UPDATE \"Location\" SET \"LocID\" = ? WHERE rowid = ? "
                                        "AND \"LocID\" IS ? COLLATE BINARY"),
                                      {renamed, made.rowid, id});
                        } else {
                            co.c.exec(S("UPDATE \"Location\" SET \"LocID\" = ?, \"ModifiedAt\" "
                                        "= ? WHERE rowid = ? AND \"LocID\" IS ? COLLATE BINARY "
                                        "AND \"ModifiedAt\" IS ? COLLATE BINARY"),
                                      {renamed, now, made.rowid, id, made.modifiedAt});
                        }
                        logEvent(co.c, LogEvent::LocationEdited);
                    });
                },
                [&] { inTransaction(co.c, [&] { made = floorLocation(co.c, id); }); });
        });
}

// Refused before it writes anything: the frame's own transaction is rolled
// back, the floor reads.
void BM_RefusedDeleteOfALocationWithLots(benchmark::State& state) {
    Company co;
    // Lots hold every location; L1, the default, would be refused before them.
    co.locations.locate(S("LocID"), {S("L2")});
    inTurns(
        state, co.c, 1000,
        [&] {
            return committed([&] {
                try {
                    DeleteLocation(co.work(), co.locations);
                } catch (const db::DbError& e) {
                    if (e.kind() != db::ErrorKind::RelatedRecords) {
                        throw;
                    }
                }
            });
        },
        [&] {
            // Refused: the transaction is rolled back, as the frame's is.
            return committed([&] {
                co.c.beginImmediate();
                benchmark::DoNotOptimize(floorMayDelete(co.c, S("L2")));
                co.c.rollback();
            });
        });
}

void BM_DeleteOfAnUnusedLocation(benchmark::State& state) {
    Company co;
    int n = 0;
    inTurns(
        state, co.c, 2,
        [&] {
            const QString id = S("NEWL%1").arg(++n);
            return onNewLocation(co, id, [&] { DeleteLocation(co.work(), co.locations); });
        },
        [&] {
            const QString id = S("NEWL%1").arg(++n);
            FloorLocation made;
            return committed(
                [&] {
                    inTransaction(co.c, [&] {
                        if (!floorMayDelete(co.c, id)) {
                            return;
                        }
                        floorLocationChildren(co.c, S("DELETE FROM %1%2 WHERE %3"), QString(), {},
                                              id);
                        co.c.exec(S("DELETE FROM \"Location\" WHERE rowid = ?"), {made.rowid});
                        logEvent(co.c, LogEvent::LocationDeleted);
                    });
                },
                [&] { inTransaction(co.c, [&] { made = floorLocation(co.c, id); }); });
        });
}

// ----- the global cost and price change

// Price1 x 0.9 on every price-schedule row: the change, a run of keys at a
// time with its progress steps, beside the same single UPDATE.
void BM_PriceScheduleChangeAllRows(benchmark::State& state) {
    Company co;
    TPriceScheduleChange change;
    change.Ticked[0] = true;
    change.Changes[0] = {TChangeOperation::Multiply, db::Currency::fromRaw(9000)};
    qint64 rows = 0;
    inTurns(
        state, co.c, 2,
        [&] { return committed([&] { rows = ApplyPriceScheduleChange(co.c, change, nullptr); }); },
        [&] {
            return committed([&] {
                inTransaction(co.c, [&] {
                    db::Statement keys(co.c,
                                       S("SELECT min(AutoKey), max(AutoKey) FROM PriceSchedule"));
                    keys.next();
                    const qint64 first = keys.value(0).toLongLong();
                    const qint64 last = keys.value(1).toLongLong();
                    keys.reset();
                    db::Statement update(co.c, S("UPDATE PriceSchedule SET Price1 = "
                                                 "RoundMoney(StoredMoney(Price1) * ?) WHERE "
                                                 "AutoKey BETWEEN ? AND ?"));
                    for (qint64 from = first; from <= last; from += PriceScheduleRun) {
                        update.bindAll({0.9, from, from + PriceScheduleRun - 1});
                        update.exec();
                    }
                });
            });
        });
    state.counters["rows"] = double(rows);
}

// Every item's cost x 1.1 with its price recomputed, beside the two
// statements bare.
void BM_ItemChangeAllItems(benchmark::State& state) {
    Company co;
    TItemChange change;
    change.Changed = TCostField::UCost;
    change.Change = {TChangeOperation::Multiply, db::Currency::fromRaw(11000)};
    change.Dependent = TCostField::UPrice;
    inTurns(
        state, co.c, 10, [&] { return committed([&] { ApplyItemChange(co.c, change); }); },
        [&] {
            return committed([&] {
                inTransaction(co.c, [&] {
                    co.c.exec(S("UPDATE Item SET UCost = RoundMoney(StoredMoney(UCost) * ?)"),
                              {1.1});
                    co.c.exec(
                        S("UPDATE Item SET UPrice = RoundMoney(StoredMoney(UCost) * (1 + "
                          "StoredMoney(ProfitMargin) / 100))"));
                });
            });
        });
}

// ----- the price-schedule grid

// Entering the grid: the location groups from the key index, shown in the
// grid widget and painted; `peak_MB` the process's peak so far.
double residentPeakMB();

void BM_PriceScheduleGridEnter(benchmark::State& state) {
    Company co;
    const auto enter = [&] {
        const double start = bench::now();
        TPriceScheduleModel model(co.c);
        grid::DataGrid grid;
        grid.setModelGroups({{S("LocID")}, {S("ItemID")}, {S("Type")}});
        grid.setModel(&model);
        grid.resize(1200, 800);
        grid.show();
        grid.repaint();
        benchmark::DoNotOptimize(grid.hasData());
        return bench::now() - start;
    };
    for (auto _ : state) {
        bench::report(state, "enter", bench::warmThenSample(bench::repetitions(10), enter));
    }
    state.counters["peak_MB"] = residentPeakMB();
}

// Opening one location (its item groups) and one item (its contact types
// and their rows).
void BM_PriceScheduleGridOpenLocation(benchmark::State& state) {
    Company co;
    TPriceScheduleModel model(co.c);
    const auto open = [&] {
        const double start = bench::now();
        model.Reload();
        model.fetchMore(model.index(0, 0));
        benchmark::DoNotOptimize(model.rowCount(model.index(0, 0)));
        return bench::now() - start;
    };
    for (auto _ : state) {
        bench::report(state, "open", bench::warmThenSample(bench::repetitions(5), open));
    }
}

void BM_PriceScheduleGridOpenItem(benchmark::State& state) {
    Company co;
    TPriceScheduleModel model(co.c);
    const auto open = [&] {
        model.Reload();
        model.fetchMore(model.index(0, 0));
        const QModelIndex item = model.index(500, 0, model.index(0, 0));
        const double start = bench::now();
        model.fetchMore(item);
        // Each contact type's rows are read as they are first shown.
        for (int t = 0; t < model.rowCount(item); ++t) {
            const QModelIndex type = model.index(t, 0, item);
            for (int r = 0; r < model.rowCount(type); ++r) {
                benchmark::DoNotOptimize(
                    model.index(r, TPriceScheduleModel::colPrice1, type).data());
            }
        }
        return bench::now() - start;
    };
    for (auto _ : state) {
        bench::report(state, "open", bench::warmThenSample(bench::repetitions(20), open));
    }
}

// Expand All in the grid widget, shown and painted: every group opens,
// the rows of the contact types are read only as they come into sight.
// `rows` the rows the grid lays out, `kept_rows` those the model holds
// read, `heap_MB` the heap the grid and its model hold after it and
// `peak_MB` the process's peak so far.
double residentPeakMB() {
    QFile status(S("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return 0;
}

void expandAll(benchmark::State& state, const QString& file, qint64 limit, int turns) {
    db::Connection c;
    c.open(file);
    double rows = 0;
    double kept = 0;
    double heap = 0;
    const auto expand = [&] {
        const long long before = bench::heapBytes();
        auto model = std::make_unique<TPriceScheduleModel>(c);
        grid::DataGrid grid;
        grid.setModelGroups({{S("LocID")}, {S("ItemID")}, {S("Type")}});
        grid.setExpandAllLimit(limit);
        grid.setModel(model.get());
        grid.resize(1200, 800);
        grid.show();
        QApplication::processEvents();
        const double start = bench::now();
        grid.expandAll();
        grid.repaint();
        const double ms = bench::now() - start;
        heap = double(bench::heapBytes() - before) / 1e6;
        kept = model->CachedRowCount();
        int laid = 0;
        for (QModelIndex i = grid.view()->indexAt(QPoint(0, 0)); i.isValid();
             i = grid.view()->indexBelow(i)) {
            ++laid;
        }
        rows = laid;
        return ms;
    };
    for (auto _ : state) {
        bench::report(state, "expand", bench::warmThenSample(bench::repetitions(turns), expand));
    }
    state.counters["rows"] = rows;
    state.counters["kept_rows"] = kept;
    state.counters["heap_MB"] = heap;
    state.counters["peak_MB"] = residentPeakMB();
}

// 2,000 items, 3 locations and 100 contacts: 600,000 rows.
QString expandAllFile() {
    static const QString file = [] {
        bench::CompanySize size;
        size.items = 2000;
        size.locations = 3;
        size.contacts = 100;
        return bench::companyFile(bench::dataFolder(), size);
    }();
    return file;
}

void BM_PriceScheduleGridExpandAll(benchmark::State& state) {
    expandAll(state, expandAllFile(), TPriceScheduleModel::ExpandAllRows, 3);
}

// Export All as text of the grid just entered: every group read in turn,
// each row written as it is read. `rows` the rows written, `kept_rows`
// the rows the model holds at the end, `peak_MB` the process's peak.
void exportAll(benchmark::State& state, const QString& file) {
    db::Connection c;
    c.open(file);
    const QString out = QDir(bench::dataFolder()).filePath(S("run/price-schedule.txt"));
    QDir().mkpath(QFileInfo(out).path());
    double kept = 0;
    const auto exportOnce = [&] {
        const double start = bench::now();
        TPriceScheduleModel model(c);
        grid::DataGrid grid;
        grid.setModelGroups({{S("LocID")}, {S("ItemID")}, {S("Type")}});
        grid.setModel(&model);
        grid::GridExporter exporter(&grid);
        QString error;
        if (!exporter.exportTo(grid::ExportFormat::Text, out, &error)) {
            throw std::runtime_error(error.toStdString());
        }
        kept = model.CachedRowCount();
        return bench::now() - start;
    };
    for (auto _ : state) {
        bench::report(state, "export", bench::warmThenSample(bench::repetitions(1), exportOnce));
    }
    QFile written(out);
    qint64 lines = 0;
    if (written.open(QIODevice::ReadOnly)) {
        while (!written.atEnd()) {
            written.readLine();
            ++lines;
        }
    }
    QFile::remove(out);
    state.counters["rows"] = double(lines - 1);
    state.counters["kept_rows"] = kept;
    state.counters["peak_MB"] = residentPeakMB();
}

void BM_PriceScheduleGridExportAll(benchmark::State& state) {
    exportAll(state, expandAllFile());
}

// The benchmark company: 10,000,000 rows. As the module does it (the
// contact groups stay closed beyond its limit), and every row opened.
void BM_PriceScheduleGridExpandAllBenchmarkCompany(benchmark::State& state) {
    expandAll(state, benchFile(), TPriceScheduleModel::ExpandAllRows, 1);
}

void BM_PriceScheduleGridExpandAllBenchmarkCompanyUnbounded(benchmark::State& state) {
    expandAll(state, benchFile(), -1, 1);
}

// Save of 1,000 edited prices, to the end of its commit.
void BM_PriceScheduleGridSave1000(benchmark::State& state) {
    Company co;
    int turn = 0;
    const auto save = [&] {
        TPriceScheduleModel model(co.c);
        model.fetchMore(model.index(0, 0));
        int edits = 0;
        ++turn;
        for (int i = 0; edits < 1000 && i < model.rowCount(model.index(0, 0)); ++i) {
            const QModelIndex item = model.index(i, 0, model.index(0, 0));
            model.fetchMore(item);
            const QModelIndex type = model.index(0, 0, item);
            model.fetchMore(type);
            for (int r = 0; edits < 1000 && r < model.rowCount(type); r += 20, ++edits) {
                model.setData(model.index(r, TPriceScheduleModel::colPrice2, type),
                              1.5 + edits + turn);
            }
        }
        return committed([&] { model.SaveEdits(); });
    };
    for (auto _ : state) {
        bench::report(state, "save", bench::warmThenSample(bench::repetitions(3), save));
    }
}

BENCHMARK(BM_NewItem)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NewCustomer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NewLocation)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NewLocationIDChange)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DeleteOfAnUnusedLocation)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedDeleteOfALocationWithLots)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ItemChangeAllItems)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PriceScheduleGridEnter)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PriceScheduleGridOpenLocation)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PriceScheduleGridOpenItem)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PriceScheduleGridSave1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PriceScheduleGridExpandAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PriceScheduleGridExportAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PriceScheduleGridExpandAllBenchmarkCompany)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PriceScheduleGridExpandAllBenchmarkCompanyUnbounded)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PriceScheduleChangeAllRows)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
