// A grid over a model that carries its own group rows, read as they are
// opened: what it shows, what it refuses to regroup, and that export and
// printing give every record, read a group at a time.

#include "platform/grid/data_grid.h"
#include "platform/grid/grid_export.h"
#include "platform/grid/grid_printer.h"
#include "platform/grid/grouping_proxy_model.h"
#include "tests/platform/grid/grid_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>

#include <map>
#include <memory>

namespace {

using grid::DataGrid;
using grid::GroupingProxyModel;
using grid::RowKind;

// Lines of stock grouped by location, then item: a location's items and an
// item's lines are read when the group is fetched, and `reads` counts the
// fetches.
class StockTree : public QAbstractItemModel {
  public:
    // The first two values double as group levels: data() compares a column with a node's level,
    // so LocID must stay 0 and ItemID 1. headerData() lists its names in this same order.
    enum { LocID, ItemID, Qty, Notes, Columns };
    struct Line {
        double qty;
        QString notes;
    };
    using Data = std::map<QString, std::map<QString, std::vector<Line>>>;

    // Only the locations are built here. The root is marked as fetched, so the top rows can be
    // counted at once and do not add to `reads`.
    explicit StockTree(Data data) : data_(std::move(data)) {
        for (const auto& [loc, items] : data_) {
            auto n = std::make_unique<Node>();
            n->level = 0;
            n->parent = &root_;
            n->row = int(root_.kids.size());
            n->key = loc;
            root_.kids.push_back(std::move(n));
        }
        root_.fetched = true;
    }

    int reads = 0;

    // Adds a line to an item whose lines were read, as a new row at `row`.
    void insertLine(const QModelIndex& item, int row, const Line& line) {
        // The index must be one of this model's own, not a proxy's, because groupOf() reads its
        // internal pointer as a Node. Lines from `row` on move down by one.
        Node* n = groupOf(item);
        beginInsertRows(item, row, row);
        n->lines.insert(n->lines.begin() + row, line);
        endInsertRows();
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
        // An index carries the group its row stands in, not the row's own node. That lets a line,
        // which has no node, be addressed too. A group not yet read counts no rows, so no index
        // can be made below it.
        Node* p = groupOf(parent);
        if (!p || row < 0 || column < 0 || column >= Columns || row >= count(p)) {
            return {};
        }
        return createIndex(row, column, p);
    }
    QModelIndex parent(const QModelIndex& child) const override {
        auto* c = static_cast<Node*>(child.internalPointer());
        // The pointer is the group holding the child. When that is the root, the child is a
        // location and has no parent.
        if (!child.isValid() || c == &root_) {
            return {};
        }
        // The parent is the holding group itself, so its index needs the group's own row and, as
        // pointer, the node one level further up.
        return createIndex(c->row, 0, c->parent);
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        Node* g = groupOf(parent);
        // Only column 0 has rows below it, as is usual for Qt trees. groupOf() ignores the column,
        // so it has to be checked here.
        return g && (!parent.isValid() || parent.column() == 0) ? count(g) : 0;
    }
    int columnCount(const QModelIndex& = {}) const override { return Columns; }
    bool hasChildren(const QModelIndex& parent = {}) const override {
        Node* g = groupOf(parent);
        // A group not yet read claims children although rowCount() is still 0. Without that a view
        // would offer no way to open it, and it would never be fetched.
        return g && (!g->fetched || count(g) > 0);
    }
    bool canFetchMore(const QModelIndex& parent) const override {
        Node* g = groupOf(parent);
        return g && !g->fetched;
    }
    void fetchMore(const QModelIndex& parent) override {
        Node* g = groupOf(parent);
        if (!g || g->fetched) {
            return;
        }
        // Counted after the guard above, so asking again for a group already read leaves the
        // number as it is.
        ++reads;
        // Set before the rows are announced, so whoever asks during the insert signals is told
        // there is nothing left to fetch.
        g->fetched = true;
        if (g->level == 0) {
            const auto& items = data_.at(g->key);
            // beginInsertRows() needs a last row no smaller than the first, so a location in the
            // data must have at least one item, and an item at least one line.
            beginInsertRows(parent, 0, int(items.size()) - 1);
            for (const auto& [item, lines] : items) {
                auto n = std::make_unique<Node>();
                n->level = 1;
                n->parent = g;
                // Taken before the push, the size is the position the node is about to get;
                // parent() relies on it.
                n->row = int(g->kids.size());
                n->key = item;
                g->kids.push_back(std::move(n));
            }
            endInsertRows();
        } else {
            const auto& lines = data_.at(g->parent->key).at(g->key);
            beginInsertRows(parent, 0, int(lines.size()) - 1);
            // The lines are copied into the node. Later edits and insertions change this copy,
            // while `data_` stays as it was given.
            g->lines = lines;
            endInsertRows();
        }
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (!index.isValid() ||
            (role != Qt::DisplayRole && role != Qt::EditRole && role != grid::ValueRole)) {
            return {};
        }
        auto* c = static_cast<Node*>(index.internalPointer());
        // A holder below level 1 is the root or a location, so the row asked about is itself a
        // group row. Otherwise the holder is an item and the row is one of its lines.
        if (c->level < 1) {
            const Node* g = c->kids[std::size_t(index.row())].get();
            if (index.column() == 0 && role == Qt::DisplayRole) {
                return (g->level == 0 ? QStringLiteral("Location %1") : QStringLiteral("Item %1"))
                    .arg(g->key);
            }
            // The bare key stands only in the group's own column: "EAST" in LocID, "NUT" in
            // ItemID. The caption above is for display in column 0, so reading EAST with the edit
            // role gives "EAST" and not "Location EAST".
            return index.column() == g->level ? QVariant(g->key) : QVariant();
        }
        const Line& l = c->lines[std::size_t(index.row())];
        switch (index.column()) {
            case LocID:
                // A line stores neither its location nor its item. Both are taken from the nodes
                // above it, so they are the same for all lines of an item.
                return c->parent->key;
            case ItemID:
                return c->key;
            case Qty:
                return l.qty;
            default:
                return l.notes;
        }
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        auto* c = static_cast<Node*>(index.internalPointer());
        // Only the quantity of a line can be changed; group rows and the other columns refuse, in
        // agreement with flags().
        if (role != Qt::EditRole || c->level != 1 || index.column() != Qty) {
            return false;
        }
        c->lines[std::size_t(index.row())].qty = value.toDouble();
        emit dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        auto* c = static_cast<Node*>(index.internalPointer());
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // An invalid index has a null pointer, hence the check. Lines are declared childless, so a
        // view need not ask about rows below them.
        if (c && c->level == 1) {
            f |= Qt::ItemNeverHasChildren;
            if (index.column() == Qty) {
                f |= Qt::ItemIsEditable;
            }
        }
        return f;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        static const char* names[] = {"LocID", "ItemID", "Qty", "Notes"};
        return o == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(names[section])
                                                              : QVariant();
    }

  private:
    // One group, or the root at level -1; locations are level 0 and items level 1. The root and
    // the locations use `kids`, items use `lines`. Indexes and children keep raw pointers to
    // nodes, so these are held by unique_ptr: their addresses stay the same when `kids` grows.
    struct Node {
        int level = -1;
        Node* parent = nullptr;
        int row = 0;
        QString key;
        bool fetched = false;
        std::vector<std::unique_ptr<Node>> kids;
        std::vector<Line> lines;
    };
    static int count(const Node* g) {
        return g->level == 1 ? int(g->lines.size()) : int(g->kids.size());
    }
    // Gives the node that an index opens, as opposed to the one that holds it: the root for an
    // invalid index, the group for a group row, null for a line. Callers have to allow for null.
    Node* groupOf(const QModelIndex& index) const {
        if (!index.isValid()) {
            // Const methods share this lookup with fetchMore() and insertLine(), which change the
            // node.
            return const_cast<Node*>(&root_);
        }
        auto* c = static_cast<Node*>(index.internalPointer());
        return c->level < 1 && index.row() < int(c->kids.size())
                   ? c->kids[std::size_t(index.row())].get()
                   : nullptr;
    }

    Data data_;
    Node root_;
};

// Two locations, three items and six lines; the counts expected below rest on these numbers. The
// maps sort their keys, so EAST comes before MAIN and BOLT before NUT.
StockTree::Data stock() {
    return {{"EAST", {{"BOLT", {{5, "e-b1"}}}, {"NUT", {{1, "e-n1"}, {2, "e-n2"}}}}},
            {"MAIN", {{"BOLT", {{7, "m-b1"}, {8, "m-b2"}, {9, "m-b3"}}}}}};
}

// The records in the order the export gives them: location, item, notes.
const QStringList kAllRecords = {"EAST\tBOLT\t5\te-b1", "EAST\tNUT\t1\te-n1",
                                 "EAST\tNUT\t2\te-n2",  "MAIN\tBOLT\t7\tm-b1",
                                 "MAIN\tBOLT\t8\tm-b2", "MAIN\tBOLT\t9\tm-b3"};

class ModelGroups : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        grid.setModelGroups({{"LocID"}, {"ItemID"}});
        grid.setModel(&model);
        grid.resize(600, 400);
    }
    GroupingProxyModel& proxy() { return *grid.proxy(); }
    // Every record the proxy holds now, as its notes, in display order.
    QStringList shownNotes() {
        QStringList out;
        // Records of groups not read yet are missing here, so the list is empty until an item is
        // opened.
        for (int r : proxy().recordsInOrder()) {
            out << grid.cellText(r, "Notes");
        }
        return out;
    }
    QStringList exportedLines(bool selectedOnly = false) {
        grid::GridExporter exporter(&grid);
        exporter.setSelectedOnly(selectedOnly);
        exporter.setProgressHandler([this](double f) { progress.push_back(f); });
        // The same name serves each call, so a second export in a test replaces the first.
        const QString path = dir.filePath("grid.txt");
        QString error;
        EXPECT_TRUE(exporter.exportTo(grid::ExportFormat::Text, path, &error))
            << error.toStdString();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // Skipping empty parts drops the one after the last line break. The first line left is the
        // captions.
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    // Declared before the grid, so that the grid is destroyed first and its model outlives it.
    StockTree model{stock()};
    DataGrid grid;
    // Gathers the reports of all exports in a test, so it has to be checked before a second export
    // adds its own.
    std::vector<double> progress;
};

TEST_F(ModelGroups, ShowsTheModelsGroupsAndOpensThemAsTheyAreRead) {
    EXPECT_EQ(model.reads, 0);
    ASSERT_EQ(proxy().rowCount(), 2);
    const QModelIndex east = proxy().index(0, 0);
    EXPECT_EQ(proxy().rowKind(east), RowKind::Group);
    EXPECT_EQ(proxy().groupLevel(east), 0);
    EXPECT_EQ(grid.groupRowText(east), "Location EAST");
    EXPECT_EQ(proxy().data(east, GroupingProxyModel::GroupValueRole).toString(), "EAST");
    EXPECT_TRUE(grid.hasData());
    EXPECT_TRUE(proxy().hasChildren(east));
    EXPECT_EQ(proxy().rowCount(east), 0);  // not read before it is opened
    // The grouped columns stand in the group box, not among the records.
    EXPECT_EQ(grid.visibleColumns(), QStringList({"Qty", "Notes"}));

    // Opening one location reads its items only.
    grid.view()->expand(east);
    // QTreeView fetches a group's rows while laying out, and with a layout still pending expand()
    // merely notes the group as open. Laying out now makes sure the read has happened before it is
    // counted.
    grid.view()->doItemsLayout();
    EXPECT_EQ(model.reads, 1);
    EXPECT_EQ(proxy().rowCount(east), 2);
    EXPECT_TRUE(shownNotes().isEmpty());

    // Expand All opens every group, reading each once.
    grid.expandAll();
    // EAST was read above; this adds MAIN and the three items, 1 + 1 + 3 = 5. A larger number
    // would mean some group was read twice.
    EXPECT_EQ(model.reads, 2 + 3);
    EXPECT_EQ(shownNotes(), QStringList({"e-b1", "e-n1", "e-n2", "m-b1", "m-b2", "m-b3"}));
    // From here the model's checks watch (they read every group themselves).
    gridtest::ModelWarnings collector;
    // In warning mode a broken model rule becomes a message for the collector instead of ending
    // the program.
    auto tester = std::make_unique<QAbstractItemModelTester>(
        &proxy(), QAbstractItemModelTester::FailureReportingMode::Warning);
    const QModelIndex nut = proxy().index(1, 0, east);
    EXPECT_TRUE(grid.view()->isExpanded(nut));
    const QModelIndex second = proxy().index(1, StockTree::Qty, nut);
    EXPECT_EQ(proxy().rowKind(second), RowKind::Record);
    EXPECT_EQ(proxy().groupLevel(second), 2);
    const int record = proxy().recordOf(second);
    EXPECT_EQ(grid.cellText(record, "Notes"), "e-n2");
    EXPECT_EQ(grid.cellValue(record, "ItemID").toString(), "NUT");
    EXPECT_EQ(proxy().indexOfSourceRow(record), second.siblingAtColumn(0));
    grid.setCurrentSourceRow(record);
    EXPECT_EQ(grid.currentSourceRow(), record);
    EXPECT_EQ(proxy().recordOf(east), -1);

    // An edit reaches the model's row.
    ASSERT_TRUE(proxy().setData(second, 4.5, Qt::EditRole));
    EXPECT_EQ(model.data(proxy().mapToSource(second)).toDouble(), 4.5);

    // A row the model adds to an opened group shows in its place; the
    // numbers handed out before it still name their records.
    model.insertLine(proxy().mapToSource(nut), 0, {3, "e-n0"});
    // NUT had e-n1 and e-n2. With e-n0 put in front, e-n2 moves from row 1 to row 2, and the
    // numbers taken from the proxy afterwards must follow.
    EXPECT_EQ(proxy().rowCount(nut), 3);
    EXPECT_EQ(grid.cellText(proxy().recordOf(proxy().index(0, 0, nut)), "Notes"), "e-n0");
    EXPECT_EQ(grid.cellText(proxy().recordOf(proxy().index(2, 0, nut)), "Notes"), "e-n2");

    tester.reset();
    EXPECT_EQ(collector.warnings, QStringList());
}

TEST_F(ModelGroups, ExpandAllHoldsTheLastGroupsBackBeyondItsLimit) {
    // The records counted once each item was read (Expand All asks nothing
    // of groups it leaves closed).
    grid.expandAll();
    qint64 told = -1;
    QObject::connect(&grid, &DataGrid::expandAllLimited, [&](qint64 records) { told = records; });
    const QModelIndex east = proxy().index(0, 0);
    const QModelIndex nut = proxy().index(1, 0, east);
    struct Case {
        qint64 limit;
        bool itemsOpen;
        qint64 told;
    };
    // Six records are held. A limit of 5 is exceeded, so the items stay closed and the signal
    // tells 6; a limit of 6 is just met, so everything opens; -1 sets no limit. Where no signal
    // comes, `told` keeps its -1.
    for (const Case& c : {Case{5, false, 6}, Case{6, true, -1}, Case{-1, true, -1}}) {
        SCOPED_TRACE(c.limit);
        grid.collapseAll();
        told = -1;
        grid.setExpandAllLimit(c.limit);
        grid.expandAll();
        // The limit holds back only the items; the locations open in every case.
        EXPECT_TRUE(grid.view()->isExpanded(east));
        EXPECT_EQ(grid.view()->isExpanded(nut), c.itemsOpen);
        EXPECT_EQ(told, c.told);
    }
}

TEST_F(ModelGroups, KeepsTheModelsGroupsAndOrderWhateverIsAsked) {
    grid.groupBy("Notes");
    grid.ungroup("LocID");
    grid.sortBy("Qty", Qt::DescendingOrder);
    grid.setAutoFilter(true);
    const auto levels = [this] {
        QStringList ids;
        for (const DataGrid::ColumnOrder& g : grid.grouping()) {
            ids << g.column;
        }
        return ids;
    };
    EXPECT_EQ(levels(), QStringList({"LocID", "ItemID"}));
    EXPECT_TRUE(grid.sortOrder().empty());
    EXPECT_FALSE(grid.autoFilter());

    // A stored layout brings its widths and columns, never other groups.
    QSettings settings(dir.filePath("layout.ini"), QSettings::IniFormat);
    {
        DataGrid flat;
        // The same stock without model groups, so that this grid can be grouped by Notes and save
        // a layout that conflicts with the one under test.
        StockTree other{stock()};
        flat.setModel(&other);
        flat.groupBy("Notes");
        flat.setColumnWidth("Notes", 123);
        flat.saveLayout(settings, "Stock");
    }
    ASSERT_TRUE(grid.restoreLayout(settings, "Stock"));
    EXPECT_EQ(levels(), QStringList({"LocID", "ItemID"}));
    EXPECT_EQ(grid.columnWidth("Notes"), 123);
    EXPECT_EQ(proxy().rowCount(), 2);
}

TEST_F(ModelGroups, ExportGivesEveryRecordReadingTheGroupsNotOpened) {
    const QStringList lines = exportedLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "LocID\tItemID\tQty\tNotes");
    EXPECT_EQ(lines.mid(1), kAllRecords);
    // Nothing was opened in the view, so these reads come from the export itself, one for each
    // group.
    EXPECT_EQ(model.reads, 2 + 3);
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_GT(progress.size(), 2u);

    // Selected records only: those the user picked among the groups opened.
    const QModelIndex main = proxy().index(1, 0);
    const QModelIndex bolt = proxy().index(0, 0, main);
    // The export above has read MAIN and its BOLT, so their rows can be reached without opening
    // them. Row 1 is the second of three lines, m-b2 with quantity 8.
    grid.setCurrentSourceRow(proxy().recordOf(proxy().index(1, 0, bolt)));
    EXPECT_EQ(exportedLines(true).mid(1), QStringList({"MAIN\tBOLT\t8\tm-b2"}));
}

TEST_F(ModelGroups, PrintingGivesEveryGroupAndRecord) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        GTEST_SKIP() << "poppler-utils is not installed";
    }
    grid::GridPrintLink link;
    link.setGrid(&grid);
    link.setReportTitle("Stock");
    QPrinter printer(QPrinter::HighResolution);
    grid::GridPrintLink::setupPrinter(&printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("grid.pdf"));
    ASSERT_EQ(link.print(&printer), 1);
    QProcess p;
    // The final "-" sends the text to standard output, where it is read below.
    p.start("pdftotext", {"-layout", dir.filePath("grid.pdf"), "-"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* shown :
         {"Location EAST", "Item NUT", "Location MAIN", "e-b1", "e-n2", "m-b1", "m-b3"}) {
        EXPECT_TRUE(text.contains(shown)) << shown;
    }
    // Together these two place an EAST record between the two location captions, so records are
    // printed under their own group.
    EXPECT_LT(text.indexOf("Location EAST"), text.indexOf("e-n2"));
    EXPECT_LT(text.indexOf("e-n2"), text.indexOf("Location MAIN"));

    // 2 locations, 3 items and 6 lines to print: well within what fits.
    qint64 rows = 0;
    EXPECT_TRUE(link.fitsPrinting(&rows));
    EXPECT_EQ(rows, 2 + 3 + 6);
}

TEST(ModelGroupsExport, ASpreadsheetTakesTheRecordsOnlyWhileOneSheetHoldsThem) {
    QTemporaryDir dir;
    // An .xls sheet holds 65,536 rows, and the captions take one of them.
    const int sheetRows = 65535;  // below the captions
    // The last size that fits and the first that does not: 65,535 records are exported, 65,536 are
    // refused with a message and leave no file behind.
    for (const int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        const std::vector<StockTree::Line> held(std::size_t(sheetRows + extra),
                                                StockTree::Line{1, "x"});
        StockTree model{{{"MAIN", {{"BOLT", held}}}}};
        DataGrid grid;
        grid.setModelGroups({{"LocID"}, {"ItemID"}});
        grid.setModel(&model);
        grid::GridExporter exporter(&grid);
        const QString path = dir.filePath(QStringLiteral("grid%1.xls").arg(extra));
        QString error;
        EXPECT_EQ(exporter.exportTo(grid::ExportFormat::Xls, path, &error), extra == 0);
        EXPECT_EQ(QFile::exists(path), extra == 0);
        EXPECT_EQ(error.contains("more than 65,535 rows"), extra == 1) << error.toStdString();
    }
}

TEST(ModelGroupsPrinting, AGridOfMoreRowsThanPagesCanBeKeptForDoesNotFit) {
    const qint64 limit = grid::GridPrintLink::kMaxModelGroupRows;
    // With 0 extra, the two group rows and limit - 2 lines make exactly the limit, which still
    // fits; one line more does not.
    for (const qint64 extra : {qint64(0), qint64(1)}) {
        SCOPED_TRACE(extra);
        // One location and one item: two group rows above the lines.
        const std::vector<StockTree::Line> held(std::size_t(limit - 2 + extra),
                                                StockTree::Line{1, "x"});
        StockTree model{{{"MAIN", {{"BOLT", held}}}}};
        DataGrid grid;
        grid.setModelGroups({{"LocID"}, {"ItemID"}});
        grid.setModel(&model);
        grid::GridPrintLink link;
        link.setGrid(&grid);
        qint64 rows = 0;
        EXPECT_EQ(link.fitsPrinting(&rows), extra == 0);
        // The full number of rows is reported even when they do not fit.
        EXPECT_EQ(rows, limit + extra);
    }
}

}  // namespace
