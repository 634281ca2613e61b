#include "platform/db/dataset_model.h"
#include "tests/platform/db/db_test_util.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <vector>

namespace {

using db::Currency;
using db::DataSet;
using db::DataSetModel;

// Model checks of QAbstractItemModelTester arrive as warnings; collected
// here so that a broken begin/end pairing fails the test.
QStringList* g_modelWarnings = nullptr;

void collectModelWarnings(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (g_modelWarnings && type != QtDebugMsg && qstrcmp(context.category, "qt.modeltest") == 0) {
        g_modelWarnings->append(message);
    }
}

class DataSetModelTest : public dbtest::CompanyFile {
  protected:
    void SetUp() override {
        CompanyFile::SetUp();
        g_modelWarnings = &warnings;
        previousHandler = qInstallMessageHandler(collectModelWarnings);
        openTable(ds, "Items", "Code");
        model.setLocale(english);
    }
    void TearDown() override {
        qInstallMessageHandler(previousHandler);
        g_modelWarnings = nullptr;
        EXPECT_EQ(warnings, QStringList());
    }

    QModelIndex cell(int row, const QString& field) {
        return model.index(row, model.columnOfField(field));
    }

    QStringList warnings;
    QtMessageHandler previousHandler = nullptr;
    const QLocale english{QLocale::English, QLocale::UnitedStates};
    DataSet ds{"tblItems"};
    DataSetModel model{&ds};
    QAbstractItemModelTester tester{&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning};
};

TEST_F(DataSetModelTest, RowsAndColumnsFollowTheDataSet) {
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.columnCount(), 8);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Code");

    ds.fieldByName("ID").visible = false;
    ds.fieldByName("Name").displayLabel = "Description";
    model.refreshColumns();
    EXPECT_EQ(model.columnCount(), 7);
    EXPECT_EQ(model.columnOfField("ID"), -1);
    EXPECT_EQ(model.fieldOfColumn(0), ds.fieldIndex("Code"));
    EXPECT_EQ(model.headerData(model.columnOfField("name"), Qt::Horizontal).toString(),
              "Description");
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), "C3");

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    ds.setFilter([](const db::RowRef& row) { return row.value("Qty").toInt() > 5; });
    ds.setFiltered(true);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "D4");

    ds.close();
    EXPECT_EQ(model.rowCount(), 0);
    // Presentation chosen by the code survives a reopen.
    ds.open();
    EXPECT_EQ(model.columnCount(), 7);
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_F(DataSetModelTest, AModelMadeBeforeTheDataSetOpensFillsWhenItDoes) {
    DataSet later("tblOrders");
    DataSetModel m(&later);
    QAbstractItemModelTester check(&m, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.columnCount(), 0);
    openTable(later, "Orders", "ID");
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.columnCount(), 2);
}

TEST_F(DataSetModelTest, ADataSetReadOnDemandShowsItsRowsToTheFirstQuestion) {
    DataSet later("tblOrders");
    later.setReadOnDemand(true);
    DataSetModel m(&later);
    QAbstractItemModelTester check(&m, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    openTable(later, "Orders", "ID");
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(m.columnCount(), 2);
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.data(m.index(2, 1)).toString(), "Cole");
    EXPECT_EQ(resets.count(), 1);
}

TEST_F(DataSetModelTest, ShowsMoneyDatesAndCheckBoxes) {
    const QModelIndex price = cell(0, "Price");  // A1: 0.05
    EXPECT_EQ(model.data(price).toString(), "0.0500");
    EXPECT_EQ(model.data(price, DataSetModel::ValueRole).value<Currency>(), Currency::fromRaw(500));
    EXPECT_EQ(model.data(price, Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));

    ds.edit();
    ds.setValue("Price", 1234.5);
    ds.post();
    EXPECT_EQ(model.data(price).toString(), "1,234.5000");
    ds.setCurrencyFields({"price"});
    EXPECT_EQ(model.data(price).toString(), "$1,234.50");

    const QModelIndex active = cell(0, "Active");
    EXPECT_FALSE(model.data(active).isValid());
    EXPECT_EQ(model.data(active, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(model.flags(active) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(cell(0, "Name")) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.data(cell(0, "Name"), Qt::CheckStateRole).isValid());

    // The short date, its year of four digits: "1/1/01" could be any century.
    EXPECT_EQ(model.data(cell(0, "Added")).toString(), "1/1/2001");
    EXPECT_EQ(model.data(cell(0, "Qty")).toString(), "5");
    EXPECT_EQ(model.data(cell(0, "Name"), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignLeft | Qt::AlignVCenter));

    other.exec("UPDATE Items SET Name = NULL, Active = 0 WHERE Code = 'B2'");
    ds.requery();
    EXPECT_EQ(model.data(cell(1, "Name")).toString(), "");
    EXPECT_EQ(model.data(cell(1, "Active"), Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(DataSetModelTest, SetDataWritesThroughTheDataSet) {
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy failed(&model, &DataSetModel::writeFailed);
    EXPECT_TRUE(model.setData(cell(2, "Name"), "Carriage bolt"));
    EXPECT_EQ(fileText("SELECT Name FROM Items WHERE Code = 'C3'"), "Carriage bolt");
    EXPECT_EQ(model.data(cell(2, "Name")).toString(), "Carriage bolt");
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).toModelIndex().row(), 2);

    EXPECT_TRUE(model.setData(cell(1, "Active"), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(fileText("SELECT Active FROM Items WHERE Code = 'B2'"), "false");
    EXPECT_EQ(model.data(cell(1, "Active"), Qt::CheckStateRole).toInt(), Qt::Unchecked);

    EXPECT_TRUE(model.setData(cell(3, "Price"), "2.75"));
    EXPECT_EQ(fileText("SELECT printf('%.2f', Price) FROM Items WHERE Code = 'D4'"), "2.75");
    EXPECT_EQ(failed.count(), 0);

    // Roles that do not edit are refused without touching the row.
    EXPECT_FALSE(model.setData(cell(2, "Name"), "x", Qt::DisplayRole + 100));
    EXPECT_EQ(fileText("SELECT Name FROM Items WHERE Code = 'C3'"), "Carriage bolt");
}

TEST_F(DataSetModelTest, ARefusedWriteReturnsFalseAndReportsIt) {
    struct Case {
        const char* name;
        const char* otherSql;  // what another workstation did first, if anything
        int row;
        QString field;
        QVariant value;
    };
    const std::vector<Case> cases = {
        {"too_long", nullptr, 0, "Name", QString(40, QLatin1Char('x'))},
        {"duplicate_code", nullptr, 0, "Code", "b2"},
        {"stale_row", "UPDATE Items SET Name = 'Other' WHERE Code = 'C3'", 2, "Name", "Mine"},
        {"not_null", nullptr, 3, "Code", QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherSql) {
            other.exec(c.otherSql);
        }
        const QString before = model.data(cell(c.row, c.field)).toString();
        const QString fileBefore =
            fileText(QStringLiteral("SELECT group_concat(Code || Name) FROM Items"));
        QSignalSpy failed(&model, &DataSetModel::writeFailed);
        bool result = true;
        EXPECT_NO_THROW(result = model.setData(cell(c.row, c.field), c.value));
        EXPECT_FALSE(result);
        ASSERT_EQ(failed.count(), 1);
        EXPECT_FALSE(failed.at(0).at(0).toString().isEmpty());
        EXPECT_EQ(ds.state(), db::DataSetState::Browse);
        EXPECT_EQ(model.data(cell(c.row, c.field)).toString(), before);
        EXPECT_EQ(fileText(QStringLiteral("SELECT group_concat(Code || Name) FROM Items")),
                  fileBefore);
    }
}

TEST_F(DataSetModelTest, ReadOnlyColumnsAreNotEditable) {
    DataSet query("qryItems");
    query.setConnection(&conn);
    query.setSql("SELECT ID, Name, Qty * 2 AS Twice FROM Items ORDER BY Code");
    query.setUpdateTable("Items", {"ID"});
    query.open();
    DataSetModel m(&query);
    const QModelIndex twice = m.index(0, m.columnOfField("Twice"));
    EXPECT_FALSE(m.flags(twice) & Qt::ItemIsEditable);
    EXPECT_TRUE(m.flags(m.index(0, m.columnOfField("Name"))) & Qt::ItemIsEditable);
    QSignalSpy failed(&m, &DataSetModel::writeFailed);
    EXPECT_FALSE(m.setData(twice, 3));
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(query.state(), db::DataSetState::Browse);
}

TEST_F(DataSetModelTest, RowsInsertedAndRemovedInTheDataSetReachTheModel) {
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    // From the last row, so that the row before the new one is the old
    // current row: it must keep showing its own values.
    ds.last();
    ds.append();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 4);
    EXPECT_EQ(model.data(cell(3, "Code")).toString(), "D4");
    EXPECT_EQ(model.rowCount(), 5);
    ds.setValue("Code", "E5");
    EXPECT_EQ(model.data(cell(4, "Code")).toString(), "E5");  // the edit buffer shows
    ds.post();
    EXPECT_EQ(model.data(cell(4, "ID")).toString(), "5");

    ds.first();
    ds.next();
    ds.insert();  // before B2
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 1);
    ds.cancel();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(model.rowCount(), 5);

    ds.remove();  // B2
    ASSERT_EQ(removed.count(), 2);
    EXPECT_EQ(removed.at(1).at(1).toInt(), 1);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(cell(1, "Code")).toString(), "C3");

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    other.exec("INSERT INTO Items (Code) VALUES ('A0')");
    ds.requery();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.data(cell(0, "Code")).toString(), "A0");
}

TEST_F(DataSetModelTest, DisabledControlsHoldTheModelsSignalsUntilOneReset) {
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    {
        db::ControlsDisabled hold(ds);
        for (const char* code : {"E5", "E6", "E7"}) {
            ds.append();
            ds.setValue("Code", code);
            ds.post();
        }
        EXPECT_EQ(inserted.count() + changed.count() + resets.count(), 0);
    }
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(model.rowCount(), 7);
    EXPECT_EQ(model.data(cell(6, "Code")).toString(), "E7");
}

TEST_F(DataSetModelTest, BatchEditsShowBeforeTheyAreSaved) {
    DataSet batch("tblBatch");
    openTable(batch, "Items", "Code", db::LockType::Batch);
    DataSetModel m(&batch);
    EXPECT_TRUE(m.setData(m.index(0, m.columnOfField("Name")), "Pending"));
    batch.post();
    EXPECT_EQ(m.data(m.index(0, m.columnOfField("Name"))).toString(), "Pending");
    EXPECT_EQ(fileText("SELECT Name FROM Items WHERE Code = 'A1'"), "washer");
    EXPECT_TRUE(batch.hasPendingUpdates());
    batch.cancelBatch();
    EXPECT_EQ(m.data(m.index(0, m.columnOfField("Name"))).toString(), "washer");
}

}  // namespace
