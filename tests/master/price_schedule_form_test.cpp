#include "master/price_schedule_form.h"
#include "data/tdm.h"
#include "master/rules/price_schedule_grid.h"
#include "platform/db/connection.h"
#include "tests/app/shell_fixture.h"

#include <QAction>
#include <QLabel>
#include <QTreeView>

namespace {

using apptest::S;
using M = TPriceScheduleModel;

class PriceScheduleFormTest : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        frm->Registry().Register<TfrmPriceSchedule>(27);
        fake({1});
        path = companyFile("company.zqv", {user("clerk", {S("PriceSchedule")})});
        {
            db::Connection c;
            c.open(path);
            testsupport::CompanyBuilder(c)
                .unit(S("PCS"))
                .location(S("L01"), true)
                .contact(S("C"), S("C1"))
                .item(S("A"), S("PCS"));
        }
        ASSERT_TRUE(openAs(path, "clerk"));
    }

    TfrmPriceSchedule* enter() {
        action("miPriceSchedule")->trigger();
        return frm->Switcher().FormAs<TfrmPriceSchedule>(27);
    }
    // The row of C1 for item A at L01, its groups opened.
    static QModelIndex price3(M& m) {
        QModelIndex at;
        for (int level = 0; level < 3; ++level) {
            if (m.canFetchMore(at)) {
                m.fetchMore(at);
            }
            at = m.index(0, 0, at);
        }
        if (m.canFetchMore(at)) {
            m.fetchMore(at);
        }
        return m.index(0, M::colPrice3, at);
    }
    double stored() {
        return dm().InvDatabase.scalar(S("SELECT Price3 FROM PriceSchedule")).toDouble();
    }

    QString path;
};

TEST_F(PriceScheduleFormTest, SavesItsEditsAndDropsThemWhenLeft) {
    TfrmPriceSchedule* f = enter();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(frm->lblHeaderCaption->text(), S("Price Schedule"));
    ASSERT_NE(f->Model(), nullptr);
    EXPECT_EQ(f->dxdbgPriceSchedule->model(), f->Model());
    EXPECT_TRUE(f->dxdbgPriceSchedule->isColumnHidden(M::colName));

    ASSERT_TRUE(f->Model()->setData(price3(*f->Model()), 4.5));
    // A new customer's rows: the groups are read again, the edit stays.
    dm().InvDatabase.exec(S("INSERT INTO Contact (Type, ID, Name) VALUES ('C', 'C0', 'New')"));
    dm().InvDatabase.exec(
        S("INSERT INTO PriceSchedule (Type, ID, ItemID, LocID) VALUES ('C', "
          "'C0', 'A', 'L01')"));
    dm().DenseRowsNotice.Send();
    EXPECT_TRUE(f->Model()->HasEdits());
    f->tbSaveClick();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_DOUBLE_EQ(
        dm().InvDatabase.scalar(S("SELECT Price3 FROM PriceSchedule WHERE ID = 'C1'")).toDouble(),
        4.5);

    // An edit left unsaved is dropped with the module.
    f->tbExpandAllClick();
    ASSERT_TRUE(f->Model()->setData(price3(*f->Model()), 9));  // C0's row now comes first
    frm->ShowModule(1);
    EXPECT_DOUBLE_EQ(
        dm().InvDatabase.scalar(S("SELECT Price3 FROM PriceSchedule WHERE ID = 'C0'")).toDouble(),
        0);
}

}  // namespace
