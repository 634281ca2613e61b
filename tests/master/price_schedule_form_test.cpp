#include "master/price_schedule_form.h"
#include "app/grid_binding.h"
#include "data/tdm.h"
#include "master/rules/price_schedule_grid.h"
#include "platform/db/connection.h"
#include "platform/grid/data_grid.h"
#include "tests/app/shell_fixture.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QSettings>
#include <QTest>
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
        path =
            companyFile("company.zqv", {user("clerk", {S("PriceSchedule"), S("ExportGridData")})});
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
    EXPECT_FALSE(f->dxdbgPriceSchedule->isColumnVisible(S("Name")));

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

// The main window's grid commands act on the price schedule as on any grid:
// the export and the print preview give every row, groups not opened
// included; the field chooser opens; the layout is kept.
TEST_F(PriceScheduleFormTest, TheGridCommandsActOnIt) {
    {
        testsupport::CompanyBuilder more(dm().InvDatabase);
        more.location(S("L02")).contact(S("V"), S("V1"));
    }
    TGridCommands& commands = frm->GridCommands();
    const QString file = dir.file(S("prices.txt"));
    commands.SetExportFileChooser([&](QWidget*, const TGridExportDialog&) { return file; });
    commands.SetFileOpener([](const QString&) { return true; });
    TfrmPriceSchedule* f = enter();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(commands.BoundGrid(), f->dxdbgPriceSchedule);
    ASSERT_TRUE(f->Model()->setData(price3(*f->Model()), 4.5));  // an edit shows as edited

    // Every row, the keys of its groups first, in the order of the groups.
    action("miExportAllText")->trigger();
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(exported.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 4);
    EXPECT_TRUE(lines[0].startsWith(S("Location ID\tItem ID\tType\tID\tMax")))
        << lines[0].toStdString();
    const QStringList expected = {S("L01\tA\tC\tC1"), S("L01\tA\tV\tV1"), S("L02\tA\tC\tC1"),
                                  S("L02\tA\tV\tV1")};
    for (int k = 0; k < expected.size(); ++k) {
        EXPECT_TRUE(lines[k + 1].startsWith(expected[k])) << lines[k + 1].toStdString();
    }
    EXPECT_TRUE(lines[1].contains(S("4.5"))) << lines[1].toStdString();

    // The preview prints the grid's groups and rows.
    int pages = 0;
    commands.SetPreviewRunner([&](grid::GridPrintLink& link, QWidget*, const QString&) {
        EXPECT_EQ(link.grid(), f->dxdbgPriceSchedule);
        EXPECT_EQ(link.reportTitle(), S("Price Schedule"));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.file(S("prices.pdf")));
        pages = link.print(&printer);
    });
    action("miPrintPreview")->trigger();
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(boxes.shown().empty());

    action("miFieldChooser")->trigger();
    EXPECT_TRUE(f->dxdbgPriceSchedule->isFieldChooserVisible());
    action("miFieldChooser")->trigger();
    EXPECT_FALSE(f->dxdbgPriceSchedule->isFieldChooserVisible());

    // A width set here is there when the module is entered again.
    const int width = f->dxdbgPriceSchedule->columnWidth(S("Price2")) + 33;
    f->dxdbgPriceSchedule->setColumnWidth(S("Price2"), width);
    frm->ShowModule(1);
    {
        QSettings stored(RegSettings().SettingsFile(), QSettings::IniFormat);
        stored.beginGroup(S("Software/Valdermok/Tallivex/Maintenance/Price Schedule"));
        EXPECT_FALSE(stored.allKeys().isEmpty());
    }
    f = enter();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->dxdbgPriceSchedule->columnWidth(S("Price2")), width);
}

// A discount typed in the grid runs from 0 to 100, as on the cards: beyond
// it a document of that contact would add to a sale or pay it out. The
// refused text stays in its cell, Save stores nothing of it, and a
// discount put right is saved.
TEST_F(PriceScheduleFormTest, ADiscountOutsideZeroToAHundredIsRefusedWhereItIsTyped) {
    TfrmPriceSchedule* f = enter();
    ASSERT_NE(f, nullptr);
    const QModelIndex price = price3(*f->Model());
    ASSERT_TRUE(price.isValid());
    f->tbExpandAllClick();
    QTreeView* view = f->dxdbgPriceSchedule->view();
    auto* proxy = qobject_cast<QAbstractProxyModel*>(view->model());
    ASSERT_NE(proxy, nullptr);
    QStringList refused;
    QObject::connect(f->dxdbgPriceSchedule, &grid::DataGrid::entryRefused,
                     [&](const QString& text) { refused << text; });
    // Keys go where the focus is, as the user's do.
    const auto type = [](const QString& text) {
        for (const QChar c : text) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClicks(focus, QString(c));
        }
    };
    frm->show();
    frm->activateWindow();
    QApplication::setActiveWindow(frm.get());
    const auto discount1 = [&] {
        return dm().InvDatabase.scalar(S("SELECT Discount1 FROM PriceSchedule WHERE ID = 'C1'"));
    };
    for (const char* typed : {"125", "-5"}) {
        SCOPED_TRACE(typed);
        refused.clear();
        const QModelIndex at = proxy->mapFromSource(price.siblingAtColumn(M::colDiscount1));
        ASSERT_TRUE(at.isValid());
        view->setCurrentIndex(at);
        view->setFocus();
        type(S(typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(refused.size(), 1);
        EXPECT_TRUE(refused[0].startsWith(S("The Discount 1 cannot be")))
            << refused[0].toStdString();
        ASSERT_TRUE(f->dxdbgPriceSchedule->isEditing());
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(), S(typed));
        QTest::keyClick(cell, Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(discount1().toDouble(), 0);
        // Put right where it stands, and saved.
        cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(cell, nullptr);
        cell->selectAll();
        type(S("100"));
        QTest::keyClick(cell, Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(discount1().toDouble(), 100);
        ASSERT_TRUE(f->Model()->setData(price.siblingAtColumn(M::colDiscount1), 0));
        f->tbSaveClick();
    }
}

}  // namespace
