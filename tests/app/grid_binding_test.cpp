/*
 * Drives the grid commands of the main window end to end: a test form binds its grid when its
 * module is entered, the tests trigger menu actions, and the results are read from the grid, the
 * written files and the settings file. The fixture replaces the file dialog and the file opener
 * with callbacks that record their calls, and some tests replace the preview runner as well. A
 * module must be registered before it can be shown, and showing another module unbinds the grid
 * and stores its layout. Grid pointers therefore hold only until the next change of module.
 */
#include "app/grid_binding.h"
#include "app/progress_ani.h"
#include "platform/grid/data_grid.h"
#include "tests/app/shell_fixture.h"
#include "tests/platform/grid/grid_fixture.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

using apptest::S;
using grid::DataGrid;
using grid::ExportFormat;
using grid::Look;
using os::MessageKind;
using os::MessageResult;
using os::ShownMessage;

// A module form whose content panel holds one list grid over a small stock
// list, binding it as the module forms do: when entered, the grid with its
// layout key, the print title and the grid menus; when left, the reverse.
struct GridModule {
    QString key = {};
    QString title = S("Stock List");
    bool allowFieldChooser = true;
    int rows = 20;
    // Runs at the end of the form's constructor, after columns and model are set and before the
    // grid is bound. What it sets is thus what the menus read on binding.
    std::function<void(DataGrid&)> prepare = {};  // the form's design-time settings
};

class GridForm : public QWidget, public IModuleForm {
  public:
    GridForm(TModuleSwitcher& switcher, int module, const GridModule& setup)
        : switcher_(switcher), setup_(setup) {
        auto* panel = new QWidget(this);
        panel->setObjectName(ModuleInfo(module).PanelName());
        auto* box = new QVBoxLayout(panel);
        model = gridtest::makeStockModel(gridtest::stockLines(setup.rows));
        dxdbgList = new DataGrid(panel);
        dxdbgList->setObjectName(S("dxdbgList"));
        box->addWidget(dxdbgList);
        dxdbgList->setColumns(gridtest::stockColumns());
        dxdbgList->setModel(model.get());
        if (setup.prepare) {
            setup.prepare(*dxdbgList);
        }
    }
    // The grid only borrows the model. Members are destroyed before the QWidget base deletes its
    // children, so without this delete the model would go first and leave the grid pointing at a
    // dead one.
    ~GridForm() override { delete dxdbgList; }

    void ActivateModule() override {
        IMainWindow& main = switcher_.MainWindow();
        main.BindGrid(dxdbgList, setup_.key);
        main.SetGridReportTitle(setup_.title);
        main.EnableGridMenus(true, setup_.allowFieldChooser);
    }
    // Runs the steps of ActivateModule backwards: the menus are disabled while the grid is still
    // bound, and only then is it let go.
    void DeactivateModule() override {
        IMainWindow& main = switcher_.MainWindow();
        main.EnableGridMenus(false, false);
        main.UnbindGrid();
    }

    std::unique_ptr<QStandardItemModel> model;
    DataGrid* dxdbgList = nullptr;

  private:
    TModuleSwitcher& switcher_;
    GridModule setup_;
};

// Every grid command of the View menu.
QStringList gridCommands() {
    QStringList names;
    // Taken from the command table rather than a fixed list, so a grid command added there is
    // covered by the tests that walk this list.
    for (const TMainCommand& command : MainCommands()) {
        if (command.Kind == TCommandKind::Grid) {
            names << command.name();
        }
    }
    return names;
}

QStringList readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // A file that cannot be opened gives an empty list, the same as an empty file. Blank lines
        // are dropped, so the line end after the last record adds no entry: 20 records and a
        // header count as 21.
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class GridBindingTest : public apptest::ShellTest {
  protected:
    // The base class must be set up first, since the frame and the company file come from it.
    // "clerk" is logged on; "boss" holds the same right and serves as the supervisor when the
    // clerk has lost it.
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(openAs(companyFile("company.zqv", {user("clerk", {S("ExportGridData")}),
                                                       user("boss", {S("ExportGridData")})}),
                           "clerk"));
        // The callback reads chosenFile when the command runs, so a test sets it before each
        // trigger. Left empty, it acts as a cancelled dialog.
        commands().SetExportFileChooser([this](QWidget*, const TGridExportDialog& dialog) {
            dialogs.push_back(dialog);
            return chosenFile;
        });
        commands().SetFileOpener([this](const QString& path) {
            opened << path;
            return true;
        });
    }

    TGridCommands& commands() { return frm->GridCommands(); }

    void registerGrid(int module, const GridModule& setup) {
        // The setup is captured by value because the caller's temporary is gone when the form is
        // built. The factory may run several times, once for each form the switcher asks for, and
        // each form gets the same settings.
        frm->Registry().Register(module, [module, setup](TModuleSwitcher& switcher) {
            return std::make_unique<GridForm>(switcher, module, setup);
        });
        frm->UpdateCommands();
    }

    // Shows the module and returns its grid.
    DataGrid* show(int module) {
        // The returned grid belongs to the module's form. Once another module is shown, ask again
        // instead of keeping the old pointer; the result is nullptr when the module has no
        // GridForm.
        frm->ShowModule(module);
        auto* form = dynamic_cast<GridForm*>(frm->Switcher().Form(module));
        return form == nullptr ? nullptr : form->dxdbgList;
    }

    bool enabled(const QString& name) { return frm->Action(name)->isEnabled(); }
    bool checked(const char* name) { return action(name)->isChecked(); }

    QString chosenFile;
    std::vector<TGridExportDialog> dialogs;
    QStringList opened;
};

// ---------------------------------------------------------------- the menus

TEST_F(GridBindingTest, TheMenusShowTheBoundGridAndActOnIt) {
    for (const QString& name : gridCommands()) {
        EXPECT_FALSE(enabled(name)) << name.toStdString();  // module 13 binds nothing
    }
    registerGrid(5, {.prepare = [](DataGrid& g) {
                     g.setLook(Look::UltraFlat);
                     g.setAutoFilter(true);
                     g.setGroupPanelVisible(true);
                     g.setShowHeaders(false);
                     g.setAutoWidth(false);
                 }});
    DataGrid* grid = show(5);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(frm->BoundGrid(), grid);
    for (const QString& name : gridCommands()) {
        EXPECT_TRUE(enabled(name)) << name.toStdString();
        // The grid's own right click offers the same commands, in the same
        // submenus: the two export submenus tell all rows from the selected.
        const QStringList path = FindMainCommand(name)->menuPath();
        // A path of one entry means the command sits directly in the popup. With a longer path the
        // submenu titled like its last entry is searched for, and holder stays nullptr when there
        // is none, which the assertion below reports.
        QMenu* holder = frm->pmenuGrid;
        if (path.size() > 1) {
            holder = nullptr;
            for (QAction* item : frm->pmenuGrid->actions()) {
                if (item->menu() != nullptr && item->menu()->title() == path.last()) {
                    holder = item->menu();
                }
            }
        }
        ASSERT_NE(holder, nullptr) << name.toStdString();
        EXPECT_TRUE(holder->actions().contains(frm->Action(name))) << name.toStdString();
    }
    // The menu tells flat from the rest only.
    EXPECT_TRUE(checked("miLookStandard"));
    EXPECT_FALSE(checked("miLookFlat"));
    EXPECT_FALSE(checked("miLookUltraFlat"));
    // Binding reads the look but must not write it back: the menu shows Standard, while the grid
    // is still UltraFlat.
    EXPECT_EQ(grid->look(), Look::UltraFlat);
    EXPECT_TRUE(checked("miAutoFilter"));
    EXPECT_TRUE(checked("miGroupByBox"));
    EXPECT_FALSE(checked("miShowHeaders"));
    EXPECT_FALSE(checked("miAutoWidth"));
    EXPECT_TRUE(checked("miShowBands"));

    // Each check item turns its setting over, on the grid and in the menu.
    const struct {
        const char* name;
        std::function<bool(const DataGrid&)> setting;
    } checks[] = {
        {"miLoadAllRecords", &DataGrid::loadAllRecords},
        {"miAutoFilter", &DataGrid::autoFilter},
        {"miAutoWidth", &DataGrid::autoWidth},
        {"miGroupByBox", &DataGrid::isGroupPanelVisible},
        {"miShowBands", &DataGrid::showBands},
        {"miShowHeaders", &DataGrid::showHeaders},
        {"miShowGrid", &DataGrid::showGridLines},
    };
    // Each item is tested from whatever state it is in, so the starting value does not matter. The
    // auto filter, for example, was switched on by prepare, and its trigger must turn it off.
    for (const auto& c : checks) {
        SCOPED_TRACE(c.name);
        const bool before = c.setting(*grid);
        EXPECT_EQ(checked(c.name), before);
        action(c.name)->trigger();
        EXPECT_EQ(c.setting(*grid), !before);
        EXPECT_EQ(checked(c.name), !before);
    }

    const struct {
        const char* name;
        Look look;
    } looks[] = {{"miLookUltraFlat", Look::UltraFlat},
                 {"miLookFlat", Look::Flat},
                 {"miLookStandard", Look::Standard}};
    // UltraFlat comes first because the menu has just shown Standard for that look; choosing it
    // outright must check its own item. Exactly one item may be checked, which is tested by
    // comparing addresses, so both loops have to use references into the array.
    for (const auto& l : looks) {
        action(l.name)->trigger();
        EXPECT_EQ(grid->look(), l.look) << l.name;
        for (const auto& other : looks) {
            EXPECT_EQ(checked(other.name), &other == &l) << l.name << " " << other.name;
        }
    }

    // A setting the module changes shows in the menu at once.
    grid->setAutoFilter(!grid->autoFilter());
    EXPECT_EQ(checked("miAutoFilter"), grid->autoFilter());

    // Grouped: expand and collapse every group.
    grid->groupBy(S("LocID"));
    action("miCollapseAll")->trigger();
    EXPECT_FALSE(grid->view()->isExpanded(grid->proxy()->index(0, 0)));
    action("miExpandAll")->trigger();
    for (int g = 0; g < grid->proxy()->rowCount(); ++g) {
        EXPECT_TRUE(grid->view()->isExpanded(grid->proxy()->index(g, 0))) << g;
    }
}

TEST_F(GridBindingTest, TheFieldChooserFollowsItsItemAndItsWindow) {
    registerGrid(5, {});
    DataGrid* grid = show(5);
    ASSERT_NE(grid, nullptr);
    action("miFieldChooser")->trigger();
    EXPECT_TRUE(grid->isFieldChooserVisible());
    EXPECT_TRUE(checked("miFieldChooser"));

    // The user closes the chooser window itself.
    auto* chooser = grid->findChild<QWidget*>(S("fieldChooser"));
    ASSERT_NE(chooser, nullptr);
    // Closing the window goes past the menu action, so the item can only become unchecked if the
    // menu follows the grid's own state.
    chooser->close();
    EXPECT_FALSE(checked("miFieldChooser"));

    // The module closes it (its details page).
    action("miFieldChooser")->trigger();
    frm->CloseFieldChooser();
    EXPECT_FALSE(grid->isFieldChooserVisible());
    EXPECT_FALSE(checked("miFieldChooser"));

    // Leaving the module closes it, unbinds the grid and disables the
    // commands.
    action("miFieldChooser")->trigger();
    frm->ShowModule(13);
    EXPECT_EQ(frm->BoundGrid(), nullptr);
    EXPECT_FALSE(checked("miFieldChooser"));
    // The print link keeps a title and a grid of its own. Both must be cleared on leaving, or a
    // later print would reach for a grid whose form may be gone.
    EXPECT_TRUE(commands().PrintLink().reportTitle().isEmpty());
    EXPECT_EQ(commands().PrintLink().grid(), nullptr);
    for (const QString& name : gridCommands()) {
        EXPECT_FALSE(enabled(name)) << name.toStdString();
    }
}

TEST_F(GridBindingTest, AModuleThatDisallowsTheFieldChooserKeepsItDisabled) {
    registerGrid(5, {.allowFieldChooser = false});
    DataGrid* grid = show(5);
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(enabled(S("miFieldChooser")));
    EXPECT_TRUE(enabled(S("miExportAllText")));
    EXPECT_TRUE(enabled(S("miPrintPreview")));
    // Other commands that run afterwards leave it so.
    action("miAutoFilter")->trigger();
    EXPECT_FALSE(enabled(S("miFieldChooser")));

    // Allowed on one page and disallowed on the next: an open chooser
    // closes, as its item can no longer close it.
    frm->EnableGridMenus(true, true);
    EXPECT_TRUE(enabled(S("miFieldChooser")));
    action("miFieldChooser")->trigger();
    ASSERT_TRUE(grid->isFieldChooserVisible());
    frm->EnableGridMenus(true, false);
    EXPECT_FALSE(grid->isFieldChooserVisible());
    EXPECT_FALSE(checked("miFieldChooser"));
    EXPECT_FALSE(enabled(S("miFieldChooser")));
    // The first argument outweighs the second: with the grid menus off, the field chooser is
    // disabled too, although it is allowed.
    frm->EnableGridMenus(false, true);
    for (const QString& name : gridCommands()) {
        EXPECT_FALSE(enabled(name)) << name.toStdString();
    }
}

TEST_F(GridBindingTest, BindingAnotherGridReadsItsSettingsIntoTheMenus) {
    registerGrid(5, {.prepare = [](DataGrid& g) { g.setLook(Look::UltraFlat); }});
    registerGrid(4, {.prepare = [](DataGrid& g) {
                     g.setLook(Look::Flat);
                     g.setShowGridLines(false);
                 }});
    DataGrid* first = show(5);
    action("miShowGrid")->trigger();
    EXPECT_FALSE(first->showGridLines());
    DataGrid* second = show(4);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(frm->BoundGrid(), second);
    EXPECT_TRUE(checked("miLookFlat"));
    EXPECT_FALSE(checked("miShowGrid"));
    // Both grids have their lines off by now, the first through the menu and the second by its own
    // settings. The trigger has to reach the grid bound last.
    action("miShowGrid")->trigger();
    EXPECT_TRUE(second->showGridLines());

    // RefreshGridNodes reads the records again and selects the current one.
    second->model()->removeRows(0, 5);
    second->setCurrentSourceRow(3);
    frm->RefreshGridNodes(second);
    EXPECT_EQ(second->currentSourceRow(), 3);
    EXPECT_EQ(second->selectedSourceRows(), std::vector<int>{3});
    EXPECT_EQ(second->recordCount(), 15);
}

// ---------------------------------------------------------------- export

TEST_F(GridBindingTest, ExportsAskForTheFileByFormatAndWriteTheRows) {
    registerGrid(5, {.title = S("Units")});
    DataGrid* grid = show(5);
    ASSERT_NE(grid, nullptr);
    // Filter holds description and patterns divided by a bar, and QtFilter turns that into Qt's
    // form. "HTML files (*.htm;*.html)|*.htm;*.html" becomes "HTML files (*.htm *.html)", with
    // blanks for the semicolons. The XML row also shows that a blank is put before the bracket
    // when the description has none.
    const struct {
        const char* command;
        const char* title;
        const char* filter;
        const char* qtFilter;
        const char* extension;
    } cases[] = {
        {"miExportAllXls", "Export grid data to MS Excel format", "MS Excel files (*.xls)|*.xls",
         "MS Excel files (*.xls)", "xls"},
        {"miExportAllHtml", "Export grid data to HTML format",
         "HTML files (*.htm;*.html)|*.htm;*.html", "HTML files (*.htm *.html)", "htm"},
        {"miExportAllXml", "Export grid data to XML format",
         "XML files & XSL templates(*.xml)|*.xml", "XML files & XSL templates (*.xml)", "xml"},
        {"miExportAllText", "Export grid data to ASCII text format",
         "ASCII text files (*.txt)|*.txt", "ASCII text files (*.txt)", "txt"},
    };
    // Must be off before the loop, as otherwise each of the four exports would add its file to
    // opened.
    action("miLaunchViewer")->setChecked(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        dialogs.clear();
        chosenFile = dir.file(S("all.") + S(c.extension));
        action(c.command)->trigger();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].Title, S(c.title));
        EXPECT_EQ(dialogs[0].Filter, S(c.filter));
        EXPECT_EQ(dialogs[0].QtFilter(), S(c.qtFilter));
        EXPECT_EQ(dialogs[0].DefaultExt, S(c.extension));
        EXPECT_GT(QFileInfo(chosenFile).size(), 0);
    }
    // With "&Launch Viewer" off nothing was opened.
    EXPECT_TRUE(opened.isEmpty());

    const QStringList all = readLines(dir.file("all.txt"));
    ASSERT_EQ(all.size(), 21);
    EXPECT_EQ(all[0], S("Location\tItem ID\tQty\tAmount\tDiscontinue"));
    EXPECT_TRUE(all[1].startsWith(S("MAIN\tI0000\t")));

    // On, the written file is opened once.
    action("miLaunchViewer")->setChecked(true);
    chosenFile = dir.file("opened.htm");
    action("miExportAllHtml")->trigger();
    EXPECT_EQ(opened, QStringList{chosenFile});
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(GridBindingTest, ExportSelectedWritesTheSelectedRowsOnly) {
    registerGrid(5, {});
    DataGrid* grid = show(5);
    ASSERT_NE(grid, nullptr);
    // Returns the number of column elements first and of row elements second. atEnd() also turns
    // true on a parse error, so hasError() is asked after the loop; a broken file would otherwise
    // pass with too small a count. EXPECT is needed here because ASSERT cannot be used in a lambda
    // that returns a value.
    auto xmlRows = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        int rows = 0;
        int columns = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement) {
                rows += xml.name() == QLatin1String("row");
                columns += xml.name() == QLatin1String("column");
            }
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        return std::make_pair(columns, rows);
    };

    // An empty selection is no error and does not fall back to all rows. The file is still
    // written, with the header line alone in text and the five columns without a row in XML.
    grid->clearSelection();
    chosenFile = dir.file("none.txt");
    action("miExportSelectedText")->trigger();
    EXPECT_EQ(readLines(chosenFile), QStringList{S("Location\tItem ID\tQty\tAmount\tDiscontinue")});
    chosenFile = dir.file("none.xml");
    action("miExportSelectedXml")->trigger();
    EXPECT_EQ(xmlRows(chosenFile), std::make_pair(5, 0));

    // Making a record current also selects it, so exactly this one is exported: the header and the
    // line for I0007.
    grid->setCurrentSourceRow(7);
    chosenFile = dir.file("one.txt");
    action("miExportSelectedText")->trigger();
    const QStringList one = readLines(chosenFile);
    ASSERT_EQ(one.size(), 2);
    EXPECT_TRUE(one[1].startsWith(S("EAST\tI0007\t")));
    chosenFile = dir.file("one.xml");
    action("miExportSelectedXml")->trigger();
    EXPECT_EQ(xmlRows(chosenFile), std::make_pair(5, 1));
}

TEST_F(GridBindingTest, TheExportRightIsAskedAndItsGrantEndsWithTheCommand) {
    registerGrid(5, {});
    ASSERT_NE(show(5), nullptr);
    // Takes the export right from the clerk, so the command has to ask for a supervisor. No log-on
    // is scripted for the first attempt, which therefore counts as cancelled.
    holdOnly({});
    chosenFile = dir.file("refused.txt");

    // Refused, and the supervisor's log-on cancelled: no dialog, no file.
    prompt->asks.clear();
    action("miExportAllText")->trigger();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_FALSE(QFileInfo::exists(chosenFile));
    EXPECT_EQ(prompt->asks, (std::vector<usertest::ScriptedPrompt::Ask>{
                                {TPasswordMode::Supervisor, TPasswordEntry::First}}));
    EXPECT_TRUE(boxes.shown().empty());

    // A supervisor lends the right for one export, even a cancelled one.
    for (const char* file : {"lent.txt", ""}) {
        // The empty name stands for a cancelled file dialog. The lent right must end on that path
        // as well, not only after a file has been written.
        SCOPED_TRACE(file);
        chosenFile = *file ? dir.file(file) : QString();
        prompt->logOn(S("boss"), S("secret"));
        QString actingDuringDialog;
        // Replaces the fixture's chooser to look at the acting user while the dialog is up. It is
        // set anew on each pass because it refers to that pass's local variable. The grant must
        // already hold here and be gone once trigger() returns.
        commands().SetExportFileChooser([&](QWidget*, const TGridExportDialog&) {
            actingDuringDialog = CurrentUser().ActingUserID;
            return chosenFile;
        });
        action("miExportAllText")->trigger();
        EXPECT_EQ(actingDuringDialog, S("boss"));
        EXPECT_EQ(CurrentUser().ActingUserID, S("clerk"));
        if (*file) {
            EXPECT_EQ(readLines(chosenFile).size(), 21);
        }
    }
}

TEST_F(GridBindingTest, AnExportThatCannotBeWrittenSaysSo) {
    registerGrid(5, {});
    ASSERT_NE(show(5), nullptr);
    // The folder is never created, so opening the file for writing fails. One error box must name
    // the file, and the viewer must not be started for it.
    chosenFile = dir.file("no such folder/out.txt");
    action("miExportAllText")->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageKind::Error);
    EXPECT_TRUE(boxes.shown()[0].text.contains(S("out.txt")));
    EXPECT_TRUE(opened.isEmpty());
}

// ---------------------------------------------------------------- layouts

TEST_F(GridBindingTest, LayoutsGoToTheSettingsKeyAndBackAndAreReset) {
    // A plain key is placed under the program's own root, while one with a leading backslash
    // already holds the full path and gets no second prefix. Backslashes become slashes, and one
    // at the end is dropped, so "Documents\Offset\" and "Documents\Offset" name the same group.
    EXPECT_EQ(GridSettingsGroup(S("Maintenance\\UOM")),
              S("Software/Valdermok/Tallivex/Maintenance/UOM"));
    EXPECT_EQ(GridSettingsGroup(S("\\Software\\Valdermok\\Tallivex\\Documents\\Invoice")),
              S("Software/Valdermok/Tallivex/Documents/Invoice"));
    EXPECT_EQ(GridSettingsGroup(S("Documents\\Offset\\")),
              S("Software/Valdermok/Tallivex/Documents/Offset"));

    registerGrid(5, {.key = S("Maintenance\\UOM")});
    // Module 4 is only somewhere to go: showing it makes module 5 store its layout and free its
    // form.
    registerGrid(4, {});
    DataGrid* grid = show(5);
    ASSERT_NE(grid, nullptr);
    const QStringList defaultColumns = grid->visibleColumns();
    const int defaultWidth = grid->columnWidth(S("ItemID"));

    // The user shapes the grid, then leaves the module (its form is freed).
    grid->setColumnVisible(S("Qty"), false);
    grid->setColumnWidth(S("ItemID"), defaultWidth + 57);
    grid->moveColumn(S("Amount"), S("LocID"));
    grid->groupBy(S("LocID"));
    grid->sortBy(S("ItemID"), Qt::DescendingOrder);
    const QStringList shaped = grid->visibleColumns();
    show(4);
    {
        // Opened in a block of its own, so that the reader is gone before the program touches the
        // file again.
        QSettings stored(RegSettings().SettingsFile(), QSettings::IniFormat);
        EXPECT_TRUE(stored.childGroups().contains(S("Software")));
        stored.beginGroup(S("Software/Valdermok/Tallivex/Maintenance/UOM"));
        EXPECT_FALSE(stored.allKeys().isEmpty());
    }

    // Entered again, the new form's grid shows what the user left.
    grid = show(5);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->visibleColumns(), shaped);
    EXPECT_FALSE(grid->isColumnVisible(S("Qty")));
    EXPECT_EQ(grid->columnWidth(S("ItemID")), defaultWidth + 57);
    ASSERT_EQ(grid->grouping().size(), 1u);
    EXPECT_EQ(grid->grouping()[0].column, S("LocID"));
    ASSERT_EQ(grid->sortOrder().size(), 1u);
    EXPECT_EQ(grid->sortOrder()[0].order, Qt::DescendingOrder);

    // Restore Default Interface Settings drops the stored layout; the grid
    // on screen keeps its own until the module is entered again.
    grid->setColumnWidth(S("ItemID"), defaultWidth + 99);  // waiting to be written
    boxes.answer(MessageResult::Yes);
    action("miRestoreDefaults")->trigger();
    EXPECT_EQ(grid->columnWidth(S("ItemID")), defaultWidth + 99);
    show(4);
    {
        QSettings stored(RegSettings().SettingsFile(), QSettings::IniFormat);
        stored.beginGroup(S("Software/Valdermok/Tallivex/Maintenance"));
        EXPECT_TRUE(stored.allKeys().isEmpty());
    }
    grid = show(5);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->visibleColumns(), defaultColumns);
    EXPECT_EQ(grid->columnWidth(S("ItemID")), defaultWidth);
    EXPECT_TRUE(grid->grouping().empty());
}

TEST_F(GridBindingTest, AGridKeptButNotShownReturnsToItsDefaultOnReset) {
    // A search grid beside the bound list grid keeps its layout too.
    registerGrid(5, {.key = S("Maintenance\\UOM")});
    DataGrid* list = show(5);
    ASSERT_NE(list, nullptr);
    // This grid is never bound to the main window; KeepGridLayout alone ties it to its key. That
    // is what sets it apart from the list grid when the defaults are restored.
    DataGrid search;
    auto model = gridtest::makeStockModel(gridtest::stockLines(5));
    search.setColumns(gridtest::stockColumns());
    search.setModel(model.get());
    KeepGridLayout(&search, S("Maintenance\\Search\\UOM"));
    const QStringList defaults = search.visibleColumns();
    search.setColumnVisible(S("ItemID"), false);
    SaveGridLayouts();
    {
        // A second grid with the same key starts from the stored layout, which proves that
        // SaveGridLayouts wrote the hidden column.
        DataGrid again;
        again.setColumns(gridtest::stockColumns());
        again.setModel(model.get());
        KeepGridLayout(&again, S("Maintenance\\Search\\UOM"));
        EXPECT_FALSE(again.isColumnVisible(S("ItemID")));
    }

    list->setColumnVisible(S("Qty"), false);
    boxes.answer(MessageResult::Yes);
    action("miRestoreDefaults")->trigger();
    EXPECT_EQ(search.visibleColumns(), defaults);
    EXPECT_FALSE(list->isColumnVisible(S("Qty")));  // the active grid
    // The list grid still differs from its default, as its Qty column is hidden. Saving after the
    // reset must nevertheless write nothing; allKeys() includes subgroups, so the keys of both
    // grids are covered.
    SaveGridLayouts();
    QSettings stored(RegSettings().SettingsFile(), QSettings::IniFormat);
    stored.beginGroup(S("Software/Valdermok/Tallivex/Maintenance"));
    EXPECT_TRUE(stored.allKeys().isEmpty());
}

// ---------------------------------------------------------------- preview

bool popplerAvailable() {
    return !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

QString pdfText(const QString& pdf) {
    QProcess p;
    // The final "-" sends the text to standard output. With -layout, columns side by side on the
    // page stay on one line, which the search for group footers depends on.
    p.start(S("pdftotext"), {S("-layout"), pdf, S("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Two conditions are checked in a fixed order: first whether there are records, then the right. An
// empty grid gives a message without asking for a supervisor; with one blank record added, the
// right is asked for once and its refusal ends the command silently.
TEST_F(GridBindingTest, AnEmptyGridIsNotPreviewed) {
    registerGrid(5, {.rows = 0});
    ASSERT_NE(show(5), nullptr);
    bool ran = false;
    commands().SetPreviewRunner(
        [&](grid::GridPrintLink&, QWidget*, const QString&) { ran = true; });
    holdOnly({});
    prompt->asks.clear();
    action("miPrintPreview")->trigger();
    EXPECT_FALSE(ran);
    EXPECT_EQ(boxes.shown(), (std::vector<ShownMessage>{
                                 {MessageKind::Information, S("There is no data in the grid.")}}));
    EXPECT_TRUE(prompt->asks.empty());  // no right is asked for nothing

    // With records but the right refused, nothing either.
    frm->BoundGrid()->model()->insertRows(0, 1);
    boxes.clear();
    action("miPrintPreview")->trigger();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(prompt->asks.size(), 1u);
}

TEST_F(GridBindingTest, TheGroupedGridPrintsWithItsTitleAndGroupFooters) {
    if (!popplerAvailable()) {
        GTEST_SKIP() << "poppler-utils is not installed";
    }
    registerGrid(5, {.title = S("Stock Valuation"), .rows = 500, .prepare = [](DataGrid& g) {
                         // The order here gives the summaries their index: 0 is the sum of Amount,
                         // 1 the count of ItemID. On paper ItemID stands to the left of Amount, so
                         // the footer is searched for with summary 1 before summary 0.
                         g.setSummaries({{S("Amount"), grid::SummaryKind::Sum},
                                         {S("ItemID"), grid::SummaryKind::Count}});
                         g.setGroupFootersVisible(true);
                         g.groupBy(S("LocID"));
                     }});
    DataGrid* grid = show(5);
    ASSERT_NE(grid, nullptr);
    const QString pdf = dir.file("preview.pdf");
    QString caption;
    std::vector<int> shownProgress;
    int pages = 0;
    TfrmProgressAni& progress = frmProgressAni();
    // Prints to a PDF instead of opening the preview, so that the pages can be read back as text.
    // The runner is called with the progress window and the hourglass already up, and both must be
    // gone when the command returns.
    commands().SetPreviewRunner(
        [&](grid::GridPrintLink& link, QWidget*, const QString& previewCaption) {
            caption = previewCaption;
            // The progress window is up before the preview builds its pages.
            EXPECT_TRUE(progress.isVisible());
            EXPECT_EQ(progress.dxfpbMain->maximum(), 100);
            EXPECT_NE(QApplication::overrideCursor(), nullptr);
            QPrinter printer(QPrinter::HighResolution);
            grid::GridPrintLink::setupPrinter(&printer);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            QObject::connect(progress.dxfpbMain, &QProgressBar::valueChanged,
                             [&](int value) { shownProgress.push_back(value); });
            pages = link.print(&printer);
        });
    action("miPrintPreview")->trigger();
    EXPECT_EQ(caption, S("Valdermok Tallivex 2001 - Print Preview"));
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_FALSE(shownProgress.empty());
    EXPECT_TRUE(std::is_sorted(shownProgress.begin(), shownProgress.end()));
    EXPECT_EQ(shownProgress.back(), 100);
    ASSERT_GT(pages, 5);

    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(S("Stock Valuation")));
    ASSERT_EQ(grid->proxy()->rowCount(), 3);
    for (int g = 0; g < 3; ++g) {
        const QModelIndex group = grid->proxy()->index(g, 0);
        EXPECT_TRUE(text.contains(grid->groupRowText(group))) << g;
        // The summary texts are escaped because they may hold characters with a meaning in a
        // pattern. The gap between them depends on the column widths, so one or more blanks are
        // accepted.
        const QString footer = QRegularExpression::escape(grid->summaryText(1, group)) + S(" +") +
                               QRegularExpression::escape(grid->summaryText(0, group));
        EXPECT_TRUE(text.contains(QRegularExpression(footer))) << footer.toStdString();
    }
    // arg() fills both places marked %1, so this looks for the last page: with 7 pages, "Page 7 of
    // 7".
    EXPECT_TRUE(text.contains(S("Page %1 of %1").arg(pages)));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(GridBindingTest, ThePreviewKeepsItsSettingsUnderGridPreview) {
    registerGrid(5, {.rows = 30});
    ASSERT_NE(show(5), nullptr);
    bool progressHidden = false;
    bool cursorRestored = false;
    QString caption;
    QTimer reader;
    // The trigger below does not return until the preview closes, so the dialog has to be handled
    // from a timer started beforehand. An interval of 0 fires whenever the event loop is free, and
    // each tick is ignored until the active modal window is the preview.
    reader.setInterval(0);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        // Stopped before anything else, so that no further tick handles the same dialog again.
        reader.stop();
        caption = dialog->windowTitle();
        // The pages are built: the user reads them without hourglass or
        // progress window.
        progressHidden = !frmProgressAni().isVisible();
        cursorRestored = QApplication::overrideCursor() == nullptr;
        dialog->findChild<QPrintPreviewWidget*>()->setLandscapeOrientation();
        // The dialog is rejected on purpose: the changed orientation has to be stored however the
        // preview is closed.
        dialog->reject();
    });
    reader.start();
    action("miPrintPreview")->trigger();
    reader.stop();
    EXPECT_EQ(caption, S("Valdermok Tallivex 2001 - Print Preview"));
    EXPECT_TRUE(progressHidden);
    EXPECT_TRUE(cursorRestored);
    QSettings stored(RegSettings().SettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(stored.value(S("Software/Valdermok/Tallivex/Grid Preview/Orientation")).toString(),
              S("Landscape"));
}

}  // namespace
