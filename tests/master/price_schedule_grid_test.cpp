#include "master/rules/price_schedule_grid.h"
#include "master_test_support.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"

#include <gtest/gtest.h>

namespace {

using mastertest::S;
using M = TPriceScheduleModel;

// Two locations, items A, B and C, customers C1 and C2 and vendor V1: six
// rows for each item at each location.
class PriceScheduleGridTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.file(S("company.zqv"));
        testsupport::makeCompanyFile(path, c);
        testsupport::CompanyBuilder(c)
            .unit(S("PCS"))
            .location(S("L01"), true)
            .location(S("L02"))
            .contact(S("C"), S("C1"))
            .contact(S("C"), S("C2"))
            .contact(S("V"), S("V1"))
            .item(S("A"), S("PCS"))
            .item(S("B"), S("PCS"))
            .item(S("C"), S("PCS"));
        other.open(path);
    }

    // The index of a row by its path of group rows, each opened on the way.
    QModelIndex open(M& m, std::initializer_list<int> path) {
        QModelIndex at;
        for (int row : path) {
            if (m.canFetchMore(at)) {
                m.fetchMore(at);
            }
            at = m.index(row, 0, at);
        }
        if (m.canFetchMore(at)) {
            m.fetchMore(at);
        }
        return at;
    }
    // Location L01, item A, type C (customers): the rows of C1 and C2.
    QModelIndex cell(M& m, int row, int column) {
        const QModelIndex customers = open(m, {0, 0, 0});
        return m.index(row, column, customers);
    }
    double stored(const char* column, const char* id) {
        return other
            .scalar(S("SELECT %1 FROM PriceSchedule WHERE LocID = 'L01' AND ItemID = 'A' AND ID "
                      "= ?")
                        .arg(S(column)),
                    {S(id)})
            .toDouble();
    }

    testsupport::TempDir dir;
    QString path;
    db::Connection c;
    db::Connection other;
};

TEST_F(PriceScheduleGridTest, GroupsAreReadAsTheyAreOpened) {
    M m(c);
    EXPECT_EQ(m.rowCount(), 2);  // the locations
    EXPECT_TRUE(m.hasChildren(m.index(0, 0)));
    EXPECT_TRUE(m.canFetchMore(m.index(0, 0)));
    EXPECT_EQ(m.rowCount(m.index(0, 0)), 0);    // not read before it is opened
    EXPECT_EQ(m.rowCount(open(m, {1})), 3);     // items at L02
    EXPECT_EQ(m.rowCount(open(m, {1, 2})), 2);  // C and V of item C
    const QModelIndex vendors = open(m, {1, 2, 1});
    ASSERT_EQ(m.rowCount(vendors), 1);
    const QModelIndex v1 = m.index(0, M::colID, vendors);
    EXPECT_EQ(v1.data().toString(), S("V1"));
    EXPECT_EQ(m.index(0, M::colLocID, vendors).data().toString(), S("L02"));
    EXPECT_EQ(m.index(0, M::colItemID, vendors).data().toString(), S("C"));
    EXPECT_EQ(m.index(0, M::colType, vendors).data().toString(), S("V"));
    EXPECT_EQ(m.data(m.index(1, 0), M::LevelRole).toInt(), 0);
    EXPECT_EQ(m.data(v1, M::LevelRole).toInt(), 3);
    EXPECT_TRUE(m.flags(m.index(0, M::colPrice1, vendors)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.flags(v1) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.flags(vendors) & Qt::ItemIsEditable);
    EXPECT_EQ(m.parent(v1), vendors.sibling(vendors.row(), 0));
}

TEST_F(PriceScheduleGridTest, SaveWritesOnlyTheEditedCellsAndToleratesOtherColumnsChanged) {
    M m(c);
    ASSERT_TRUE(m.setData(cell(m, 0, M::colPrice3), 12.5));
    ASSERT_TRUE(m.setData(cell(m, 1, M::colPrice3), 7.25));
    EXPECT_EQ(m.EditedRowCount(), 2);
    // Another workstation posts a document: Last and Price1 of C1 change.
    other.exec(
        S("UPDATE PriceSchedule SET Last = 4, Price1 = 9 WHERE LocID = 'L01' AND ItemID = "
          "'A' AND ID = 'C1'"));
    m.SaveEdits();
    EXPECT_FALSE(m.HasEdits());
    EXPECT_DOUBLE_EQ(stored("Price3", "C1"), 12.5);
    EXPECT_DOUBLE_EQ(stored("Price3", "C2"), 7.25);
    EXPECT_DOUBLE_EQ(stored("Last", "C1"), 4);
    EXPECT_DOUBLE_EQ(stored("Price1", "C1"), 9);
    EXPECT_EQ(other.scalar(S("SELECT count(*) FROM PriceSchedule WHERE Price3 <> 0")).toInt(), 2);

    // A value typed back as read is no edit.
    ASSERT_TRUE(m.setData(cell(m, 0, M::colPrice3), 12.5));
    EXPECT_FALSE(m.HasEdits());
}

TEST_F(PriceScheduleGridTest, AnEditedCellChangedElsewhereFailsTheWholeSaveAndKeepsTheEdits) {
    M m(c);
    ASSERT_TRUE(m.setData(cell(m, 0, M::colPrice2), 3));
    ASSERT_TRUE(m.setData(cell(m, 1, M::colDiscount2), 1.5));
    other.exec(
        S("UPDATE PriceSchedule SET Discount2 = 8 WHERE LocID = 'L01' AND ItemID = 'A' AND "
          "ID = 'C2'"));
    try {
        m.SaveEdits();
        FAIL() << "saved over another workstation's value";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::StaleRow);
        EXPECT_TRUE(e.text().contains(S("C C2, item A at location L01"))) << e.text().toStdString();
    }
    EXPECT_FALSE(c.inTransaction());
    EXPECT_DOUBLE_EQ(stored("Price2", "C1"), 0);  // nothing of the save stays
    EXPECT_DOUBLE_EQ(stored("Discount2", "C2"), 8);
    EXPECT_EQ(m.EditedRowCount(), 2);
    EXPECT_DOUBLE_EQ(cell(m, 0, M::colPrice2).data().toDouble(), 3);
}

TEST_F(PriceScheduleGridTest, EditsSurviveTheRowsOfANewCustomer) {
    M m(c);
    ASSERT_TRUE(m.setData(cell(m, 1, M::colPrice4), 2.0001));
    // A quick customer adds its dense rows; the grid reads its groups again.
    testsupport::CompanyBuilder(other).contact(S("C"), S("C0"));
    m.Reload();
    EXPECT_EQ(m.rowCount(open(m, {0, 0, 0})), 3);
    EXPECT_EQ(cell(m, 0, M::colID).data().toString(), S("C0"));
    EXPECT_DOUBLE_EQ(cell(m, 2, M::colPrice4).data().toDouble(), 2.0001);  // C2's edit
    m.SaveEdits();
    EXPECT_DOUBLE_EQ(stored("Price4", "C2"), 2.0001);
    EXPECT_DOUBLE_EQ(stored("Price4", "C0"), 0);
}

}  // namespace
