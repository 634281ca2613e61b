// A new user's first weeks with the program, told as one story through the
// windows he clicks: the first start makes the company, master data comes
// through the maintenance modules, stock moves through the document forms,
// sales pass from quotation to invoice and purchases are received, reports
// and analyses read it back, and a backup restored elsewhere opens for the
// second user. After every step the company file must hold
// together (see checkConsistent).

#include "analysis/inventory_info_form.h"
#include "analysis/performance_form.h"
#include "analysis/pivot_table_form.h"
#include "analysis/reorder_form.h"
#include "analysis/stock_ledger_form.h"
#include "analysis/stock_valuation_form.h"
#include "analysis/stock_valuation_report.h"
#include "app/backup_form.h"
#include "app/command_link.h"
#include "app/grid_binding.h"
#include "app/preferences_form.h"
#include "app/restore_form.h"
#include "app/user_management_form.h"
#include "app/welcome_form.h"
#include "data/reg_settings.h"
#include "data/utilities.h"
#include "master/address_form.h"
#include "master/address_info_form.h"
#include "master/contact_form.h"
#include "master/global_cost_form.h"
#include "master/item_form.h"
#include "master/location_form.h"
#include "master/price_schedule_form.h"
#include "master/rules/price_schedule_grid.h"
#include "master/unit_form.h"
#include "module_forms.h"
#include "platform/db/dataset.h"
#include "platform/format/display_format.h"
#include "platform/grid/data_grid.h"
#include "platform/report/report_export.h"
#include "platform/report/report_viewer.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/money_edit.h"
#include "reports/criteria_form.h"
#include "reports/engine/crosstab_members.h"
#include "reports/printout_forms.h"
#include "reports/report_form.h"
#include "reports/report_view_form.h"
#include "stock/adjustment_form.h"
#include "stock/bom_form.h"
#include "stock/issue_form.h"
#include "stock/item_search_tabs.h"
#include "stock/offset_page.h"
#include "stock/opening_balance_form.h"
#include "stock/receive_form.h"
#include "stock/transfer_form.h"
#include "stock/write_off_form.h"
#include "tests/app/shell_fixture.h"
#include "tests/data/stock_invariants.h"
#include "tests/platform/report/report_test_util.h"
#include "tests/platform/spreadsheet/libreoffice_csv.h"
#include "tests/stock/forms/offset_picks.h"
#include "tests/trade/engine/trade_invariants.h"
#include "trade/engine/trade_document_kind.h"
#include "trade/trade_document_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using apptest::S;
using os::MessageResult;
using testsupport::money;
using testsupport::number;

// An amount as the screens show money, as the print-outs' totals print it.
QString Shown(const char* amount) {
    // Uses the program's own currency format, so that texts looked up in a print-out follow the
    // same pattern as the print-out itself.
    return display::formatValue(QVariant::fromValue(money(amount)),
                                DisplayFormats().CurrencyDisplayFormat);
}

// Amounts are kept as text and turned into currency by money(), which avoids rounding through a
// double. An empty barcode means the item has none.
struct ItemRow {
    const char* id;
    const char* description;
    const char* cost;
    const char* barcode;
    bool assembled;
};

// The later steps calculate with these costs: bolts at 0.20 and nuts at 0.05 make up the kit's
// material cost, and glue at 3.20 is raised to 4.00 by the global cost change. The kit starts at 0
// because its cost comes from the assembly.
const ItemRow kItems[] = {
    {"BOLT", "Hex bolt", "0.20", "", false},  {"NUT", "Hex nut", "0.05", "", false},
    {"WASH", "Washer", "0.02", "", false},    {"SCREW", "Wood screw", "0.04", "", false},
    {"NAIL", "Nail", "0.01", "", false},      {"HINGE", "Door hinge", "1.50", "", false},
    {"HOOK", "Wall hook", "0.80", "", false}, {"GLUE", "Wood glue", "3.20", "4006381333931", false},
    {"TAPE", "Tape", "2.10", "", false},      {"KIT", "Fixing kit", "0", "", true},
};

struct ContactRow {
    // Name of the menu action that opens the contact's module. Customers use module 2 and vendors
    // module 3, and later steps tell the two apart by that number.
    const char* command;
    int module;
    const char* id;
    const char* name;
    const char* street;
    // Index chosen in the price schedule box; the 3 of C1 is read back from its Contact row as
    // PriceSchedule 3.
    int priceLevel;
};

const ContactRow kContacts[] = {
    {"miCustomer", 2, "C1", "Corner Shop", "1 High Street", 3},
    {"miCustomer", 2, "C2", "Builders Yard", "7 Dock Road", 0},
    {"miCustomer", 2, "C3", "Home Fix", "22 Mill Lane", 0},
    {"miVendor", 3, "V1", "Iron Works", "3 Forge Row", 0},
    {"miVendor", 3, "V2", "Glue Traders", "9 Canal Side", 0},
};

// Holds the steps of the story and the helpers they share. The steps work on one company file and
// build on each other's stock, prices and document numbers, so they run in the order of the table
// in the test and none can run alone.
class FirstWeeksTest : public apptest::ShellTest {
  protected:
    // The base class creates the main window, so it has to be set up before the module forms are
    // registered on it. The commands are updated last, when all forms are known.
    void SetUp() override {
        ShellTest::SetUp();
        RegisterModuleForms(*frm);
        CreateProgramWindows(*frm);
        frm->UpdateCommands();
    }

    // Opens a module through its menu action and returns its form, or null when the module shows
    // no form of that type. GoogleTest's fatal checks need a void function, so this one only
    // records the failure and the callers stop on null themselves.
    template <class Form>
    Form* enter(const char* command, int module) {
        action(command)->trigger();
        auto* form = frm->Switcher().FormAs<Form>(module);
        EXPECT_NE(form, nullptr) << command;
        return form;
    }

    double scalar(const QString& sql) { return number(dm().InvDatabase, sql); }

    // Fails when a box was shown, with its text in the message. The list is cleared in either
    // case, so that one unexpected box is not reported again by later steps. The streamed text is
    // evaluated only on failure, so last() is not called on an empty list.
    void expectNoBox(const char* what) {
        EXPECT_TRUE(boxes.shown().empty()) << what << ": " << boxes.last().text.toStdString();
        boxes.clear();
    }

    // ------------------------------------------------------------ the file

    // Integrity; the lots, every running total against the live lines that
    // made it, the write-offs, assemblies, price history, lines' flags and
    // counters; and each trade document whose kind posts to stock beside
    // its generated issue or receipt.
    void checkConsistent(const char* after) {
        SCOPED_TRACE(after);
        db::Connection& c = dm().InvDatabase;
        EXPECT_EQ(c.scalar(S("PRAGMA integrity_check")).toString(), S("ok"));
        // Read afresh on each call, because the sales step ticks preferences that make further
        // kinds of document post to stock.
        const trade::TradePreferences preferences = trade::TradePreferences::Of(RegSettings());
        QStringList faults = tradetest::companyFaults(c, preferences.history());
        // Only kinds that post to stock have a generated document to compare with. After the sales
        // step an invoice is matched with an Issue, and purchase orders and credit notes with a
        // Receive.
        for (const TradeDocumentKindInfo& k : TradeKinds()) {
            if (preferences.issues(k.kind) || preferences.receives(k.kind)) {
                faults << tradetest::generatedDocumentFaults(
                    c, k.kind, preferences.issues(k.kind) ? "Issue" : "Receive");
            }
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }

    // ------------------------------------------------------------ the steps

  public:
    // Creates the company through the welcome wizard and adds a second user with fewer rights. The
    // steps are public because the table in the test takes their addresses through this class's
    // name, which C++ does not allow for protected members.
    void firstStart() {
        companyPath = dir.file(S("books/FW-1.zqv"));
        {
            TfrmWelcome welcome(*frm);
            // Stands in for the file dialog and returns the path chosen above, so
            // btnBrowseFileClick needs no user.
            welcome.SaveDialog = [this](const QString&, const QString&) { return companyPath; };
            welcome.StartWizard();
            QTest::keyClicks(welcome.edCompNo, S("FW-1"));
            welcome.edCompName->setText(S("First Weeks Hardware"));
            welcome.cbTax1->setChecked(true);
            // This rate returns in later totals: 10.00 becomes 10.70 on the invoice, and 24.00
            // becomes 25.68 on the printed receipt.
            welcome.seTax1->setValue(7);
            welcome.edTax1->setText(S("VAT"));
            welcome.cbStkMtd->setCurrentIndex(0);
            // Entry 10 is the invoice prefix, read back below as InvPre. The sales step uses it to
            // find the Issue that belongs to an invoice.
            welcome.edPrefix[10]->setText(S("INV-"));
            welcome.btnBrowseFileClick();
            // The administrator's name and password are scripted before Finish is clicked, because
            // the prompt comes up during that click.
            prompt->administrator({S("Owner"), S("OWNER"), S("secret"), S("secret")});
            welcome.btnFinishClick();
            ASSERT_EQ(welcome.result(), QDialog::Accepted);
        }
        expectNoBox("new company");
        ASSERT_TRUE(frm->CompanyOpen());
        EXPECT_EQ(CurrentUser().UserID, S("OWNER"));
        frm->show();
        // Later steps send key presses to a grid and its cell editors, and keyboard focus needs an
        // active window.
        QApplication::setActiveWindow(frm.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
        EXPECT_EQ(dm().InvDatabase.scalar(S("SELECT CompName || '/' || InvPre FROM Company")),
                  S("First Weeks Hardware/INV-"));

        auto* users = enter<TfrmUserManagement>("miUserManagement", 12);
        ASSERT_NE(users, nullptr);
        users->edUserName->setText(S("Store Clerk"));
        users->edUserID->setText(S("clerk"));
        users->edPassword->setText(S("first"));
        users->edPasswordConfirmation->setText(S("first"));
        users->btnAdd->click();
        expectNoBox("second user");
        users->pcUserManagement->setCurrentIndex(2);
        // MatchFixedString ignores letter case, so the user is found whether the ID is listed as
        // typed or in capitals.
        const auto found = users->lvRightsUsers->findItems(S("clerk"), Qt::MatchFixedString, 0);
        ASSERT_EQ(found.size(), 1);
        users->lvRightsUsers->setCurrentItem(found.first());
        // Without these two rights the clerk needs a supervisor to void a document, which the last
        // step depends on.
        for (const char* right : {"Void Transaction", "Permanently Delete Transaction"}) {
            const auto found = users->clbGeneral->findItems(S(right), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << right;
            found.first()->setCheckState(Qt::Unchecked);
        }
        // The three flags are joined into one text: 1 for Receive, which stays allowed, then 0 and
        // 0 for the two rights just unticked.
        EXPECT_EQ(dm().InvDatabase.scalar(S("SELECT Receive || VoidTransaction || EraseTransaction "
                                            "FROM Users WHERE UserID = 'clerk'")),
                  S("100"));
        // Every step but the last ends by showing module 13, so the next one starts from the same
        // module.
        frm->ShowModule(13);
    }

    // Enters units, locations, items, contacts, addresses and a price, then raises the cost of the
    // glue. The order matters: items choose a unit that must exist by then, and addresses belong
    // to contacts already saved.
    void masterData() {
        auto* units = enter<TfrmUomMtn>("miUOM", 5);
        ASSERT_NE(units, nullptr);
        for (const char* unit : {"PC", "BOX"}) {
            units->tbNewClick();
            units->edUOMID->setText(S(unit));
            units->tbSaveCloseClick();
            expectNoBox(unit);
        }
        // BOX was saved last, and this conversion makes it 12 PC. Every quantity in boxes below is
        // multiplied by this factor.
        units->edFactor->setText(S("12"));
        units->cbConvertedUOM->setCurrentIndex(units->cbConvertedUOM->findText(S("PC")));
        units->btnAddClick();
        expectNoBox("BOX of 12 PC");
        // The conversion was entered as 12 pieces to a box, and the row from PC to BOX holds the
        // inverse. The comparison is exact, so the stored factor has to be the same double as 1.0
        // / 12.
        EXPECT_EQ(scalar(S("SELECT Factor FROM Conversion WHERE UOMID = 'PC' AND ConvertedUOM = "
                           "'BOX'")),
                  1.0 / 12);

        auto* locations = enter<TfrmLocMtn>("miLocation", 4);
        ASSERT_NE(locations, nullptr);
        for (const char* loc : {"STORE", "SHOP", "VAN"}) {
            locations->tbNewClick();
            locations->edLocID->setText(S(loc));
            locations->edLocDesc->setText(S(loc).toLower());
            locations->tbSaveCloseClick();
            expectNoBox(loc);
        }

        auto* items = enter<TfrmItemMtn>("miItem", 1);
        ASSERT_NE(items, nullptr);
        for (const ItemRow& row : kItems) {
            items->tbNewClick();
            items->edItemID->setText(S(row.id));
            items->edItemDesc->setText(S(row.description));
            items->cbUOM->setCurrentIndex(items->cbUOM->findText(S("PC")));
            items->ceUCost->setValue(money(row.cost));
            // A margin of 50 is added on top of the cost, as the glue shows further down: a cost
            // of 4.00 gives a price of 6.00.
            items->ceProfitMargin->setValue(money("50"));
            items->edBarcodeNo->setText(S(row.barcode));
            items->chkBOMContainer->setChecked(row.assembled);
            items->tbSaveCloseClick();
            expectNoBox(row.id);
        }
        EXPECT_EQ(scalar(S("SELECT count(*) FROM Item")), std::size(kItems));

        // The module is entered anew for each row, since the table mixes customers and vendors and
        // each type has its own command.
        for (const ContactRow& row : kContacts) {
            auto* contacts = enter<TfrmContactMtn>(row.command, row.module);
            ASSERT_NE(contacts, nullptr);
            contacts->tbNewClick();
            contacts->edID->setText(S(row.id));
            contacts->edName->setText(S(row.name));
            contacts->cbPriceSchedule->setCurrentIndex(row.priceLevel);
            contacts->tbSaveCloseClick();
            expectNoBox(row.id);
        }
        auto* book = enter<TfrmAddressInfo>("miAddress", 18);
        ASSERT_NE(book, nullptr);
        for (const ContactRow& row : kContacts) {
            // The first entry of the type box lists customers, the second vendors. It is set
            // before the ID, which has to be found among the contacts of that type.
            book->cbType->setCurrentIndex(row.module == 2 ? 0 : 1);
            ASSERT_TRUE(book->rxdblkID->setKeyValue(S(row.id))) << row.id;
            book->cbAddrType->setEditText(S("Office"));
            // Replaces the running of the modal dialog: the hook fills in the address, presses OK
            // and returns the result. The captured row is an element of the static table, so the
            // reference stays valid.
            book->RunDialog = [&row](QDialog& d) {
                auto& a = static_cast<TfrmAddress&>(d);
                a.edStreet->setText(S(row.street));
                a.cbCity->setEditText(S("Harbour"));
                a.btnOKClick();
                return d.result();
            };
            book->btnAddressClick();
            expectNoBox(row.id);
        }
        EXPECT_EQ(scalar(S("SELECT count(*) FROM Address WHERE City = 'Harbour'")),
                  std::size(kContacts));
        EXPECT_EQ(scalar(S("SELECT PriceSchedule FROM Contact WHERE ID = 'C1'")), 3);

        auto* prices = enter<TfrmPriceSchedule>("miPriceSchedule", 27);
        ASSERT_NE(prices, nullptr);
        TPriceScheduleModel& grid = *prices->Model();
        QModelIndex row;
        // The price schedule is a tree that loads children on demand. Passes 0 to 2 load the
        // children of the current node and step to the first one; pass 3 only loads. Afterwards
        // row is a node on the third level whose children are ready, and the price goes into the
        // first of them.
        for (int level = 0; level < 4; ++level) {
            // Without the fetch, index() would find no child to step to and the walk would stay at
            // an invalid index.
            if (grid.canFetchMore(row)) {
                grid.fetchMore(row);
            }
            if (level < 3) {
                row = grid.index(0, 0, row);
            }
        }
        ASSERT_TRUE(grid.setData(grid.index(0, TPriceScheduleModel::colPrice3, row), 4.5));
        prices->tbSaveClick();
        expectNoBox("price schedule");
        // Exactly one row may carry the new price, so a change that spread to other items or
        // levels would fail here.
        EXPECT_EQ(scalar(S("SELECT count(*) FROM PriceSchedule WHERE Price3 = 4.5")), 1);

        auto* change = enter<TfrmGlobalCost>("miGlobalCostChange", 109);
        ASSERT_NE(change, nullptr);
        // The range runs from GLUE to GLUE, which limits the change to a single item.
        change->chkItemFrom->setChecked(true);
        ASSERT_TRUE(change->lcItemFrom->setKeyValue(S("GLUE")));
        change->chkItemTo->setChecked(true);
        ASSERT_TRUE(change->lcItemTo->setKeyValue(S("GLUE")));
        // Works as a multiplier on the cost: 3.20 x 1.25 = 4.00. The price follows through the
        // margin of 50, 4.00 x 1.5 = 6.00, and both are checked below.
        change->ceValue[0]->setValue(money("1.25"));
        change->fbUpdateClick();
        // Success is announced in a box here, so its text is checked and the list cleared by hand
        // instead of through expectNoBox.
        EXPECT_EQ(boxes.last().text, S("The cost/price for the selected items have been updated."));
        boxes.clear();
        EXPECT_EQ(
            dm().InvDatabase.scalar(S("SELECT UCost || '/' || UPrice FROM Item WHERE ItemID = "
                                      "'GLUE'")),
            S("4.0/6.0"));
        frm->ShowModule(13);
    }

    // The document forms share this one set of detail lines, so it holds the lines of whichever
    // document is being entered.
    db::DataSet& lines() { return dm().tblDocDetails; }

    // A line as the user types it; without a price the line engine prices it.
    void typeLine(const char* item, double qty, const char* uom, const char* loc,
                  const char* price = nullptr) {
        db::DataSet& b = lines();
        b.append();
        b.setValue(S("ItemID"), S(item));
        b.setValue(S("LocID"), S(loc));
        b.setValue(S("UOM"), S(uom));
        b.setValue(S("Qty"), qty);
        // Set after item, unit and quantity, so that it replaces the price the line engine would
        // give.
        if (price != nullptr) {
            b.setValue(S("UPrice"), QVariant::fromValue(money(price)));
        }
        b.post();
    }

    // Types a new line into a document's line grid as the user does: Insert
    // appends it; in each cell the first key opens its editor, the rest are
    // typed into the editor and Enter commits them.
    void typeInGrid(grid::DataGrid& grid,
                    std::initializer_list<std::pair<const char*, const char*>> cells) {
        // Key presses go to the tree view inside the grid, which needs the focus before Insert is
        // sent.
        QTreeView* view = grid.view();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Insert);
        for (const auto& [column, text] : cells) {
            grid.setCurrentColumn(S(column));
            const QString typed = S(text);
            // For "HINGE", the H goes to the view and opens the editor, and INGE is typed into the
            // editor below. The text must therefore hold at least one character, and the first
            // must exist in Latin-1.
            QTest::keyClick(view, typed.at(0).toLatin1());
            QWidget* editor = nullptr;
            // The view gives no direct access to the open editor, so it is looked for among the
            // visible children of the viewport.
            for (QWidget* w : view->viewport()->findChildren<QWidget*>()) {
                // An editable combo box counts, not the line edit inside it.
                if (w->isVisible() && (qobject_cast<QComboBox*>(w) != nullptr ||
                                       (qobject_cast<QLineEdit*>(w) != nullptr &&
                                        qobject_cast<QComboBox*>(w->parentWidget()) == nullptr))) {
                    editor = w;
                }
            }
            ASSERT_NE(editor, nullptr) << column;
            QTest::keyClicks(editor, typed.mid(1));
            QTest::keyClick(editor, Qt::Key_Return);
            // The closed editor goes before the next one opens.
            QCoreApplication::processEvents();
        }
    }

    // Returns the key of the oldest lot of an item at a location that still has a balance, taking
    // the lowest AutoKey as the oldest. Steps call it just before a pick, because earlier
    // documents may have used up a lot.
    qint64 lot(const char* item, const char* loc) {
        return qint64(scalar(S("SELECT AutoKey FROM StockIn WHERE ItemID = '%1' AND LocID = '%2' "
                               "AND Balance > 0 ORDER BY AutoKey LIMIT 1")
                                 .arg(S(item), S(loc))));
    }

    // Saves and closes a stock document. The main window returns to rmDetails only when the save
    // was accepted, so a refusal is reported here with the text of the box that explained it.
    void saved(TfrmStockDocument& form, const char* what) {
        form.tbSaveClose->trigger();
        EXPECT_EQ(frm->RecordMode, rmDetails) << what << ": " << boxes.last().text.toStdString();
        expectNoBox(what);
    }

    // The figure is in the item's own unit, PC for the items here, whatever unit the document
    // used: 2 BOX of hooks read back as 24.
    double onHand(const char* item, const char* loc) {
        return scalar(S("SELECT OnHand FROM Inventory WHERE ItemID = '%1' AND LocID = '%2'")
                          .arg(S(item), S(loc)));
    }

    // Passes stock through each kind of stock document and checks the quantity on hand after each.
    // Bolts in STORE go 120, 96, 84, 80 and back to 104; nuts go 100, 70, 66 and back to 96. The
    // last rise comes from voiding the issue.
    void stock() {
        auto* opening = enter<TfrmOpeningBalance>("miOpeningBalance", 29);
        ASSERT_NE(opening, nullptr);
        opening->tbNew->trigger();
        typeLine("HINGE", 20, "PC", "STORE");
        typeLine("HOOK", 2, "BOX", "SHOP");
        saved(*opening, "opening balance");
        EXPECT_EQ(onHand("HOOK", "SHOP"), 24);

        auto* receive = enter<TfrmReceive>("miReceive", 6);
        ASSERT_NE(receive, nullptr);
        // Each entry becomes a receipt of its own. The bolts come first and so get DocNo 1, which
        // the output and backup steps look up by that number.
        const struct {
            const char* vendor;
            const char* item;
            double qty;
            const char* uom;
        } receipts[] = {
            {"V1", "BOLT", 10, "BOX"}, {"V1", "NUT", 100, "PC"}, {"V2", "GLUE", 3, "BOX"}};
        for (const auto& r : receipts) {
            receive->tbNew->trigger();
            ASSERT_TRUE(receive->rxdblkContact->setKeyValue(S(r.vendor)));
            typeLine(r.item, r.qty, r.uom, "STORE");
            saved(*receive, r.item);
        }
        // 10 boxes of 12 make 120, and 3 boxes of glue make 36 pieces.
        EXPECT_EQ(onHand("BOLT", "STORE"), 120);
        EXPECT_EQ(onHand("GLUE", "STORE"), 36);

        auto* issue = enter<TfrmIssue>("miIssue", 7);
        ASSERT_NE(issue, nullptr);
        issue->tbNew->trigger();
        ASSERT_TRUE(issue->rxdblkContact->setKeyValue(S("C1")));
        // Shows the page of open lots. The picks made there become document lines only when
        // tbConfirm is triggered, so the save has to come after it.
        issue->tbOffset->trigger();
        // 2 boxes take 24 bolts, 120 - 24 = 96, and the next pick leaves 70 nuts.
        stocktest::pickLot(*issue, lot("BOLT", "STORE"), 2, "BOX");
        stocktest::pickLot(*issue, lot("NUT", "STORE"), 30, "PC");
        issue->pgOffset->tbConfirm->trigger();
        saved(*issue, "issue");
        EXPECT_EQ(onHand("BOLT", "STORE"), 96);
        // The issue just saved has the highest number. It is kept because this same issue is
        // voided at the end of the step.
        issueNo = qint64(scalar(S("SELECT max(DocNo) FROM Issue")));

        auto* transfer = enter<TfrmTransfer>("miTransfer", 8);
        ASSERT_NE(transfer, nullptr);
        transfer->tbNew->trigger();
        // Both locations are set before the offset page is opened. The line takes its goods from a
        // lot in STORE, and the quantity turns up in VAN.
        ASSERT_TRUE(transfer->rxdblkLocFrom->setKeyValue(S("STORE")));
        ASSERT_TRUE(transfer->rxdblkLocTo->setKeyValue(S("VAN")));
        transfer->tbOffset->trigger();
        stocktest::pickLot(*transfer, lot("BOLT", "STORE"), 1, "BOX");
        transfer->pgOffset->tbConfirm->trigger();
        saved(*transfer, "transfer");
        // One box moves: 96 - 12 = 84 stay in STORE and VAN gets 12.
        EXPECT_EQ(onHand("BOLT", "STORE"), 84);
        EXPECT_EQ(onHand("BOLT", "VAN"), 12);

        auto* adjustment = enter<TfrmAdjustment>("miAdjustment", 15);
        ASSERT_NE(adjustment, nullptr);
        adjustment->tbNew->trigger();
        adjustment->tbOffset->trigger();
        stocktest::pickLot(*adjustment, lot("HINGE", "STORE"), 2, "PC");
        adjustment->pgOffset->tbConfirm->trigger();
        adjustment->mmRemarks->setPlainText(S("broken in the store"));
        saved(*adjustment, "adjustment");
        // The two broken hinges leave the store, 20 - 2 = 18.
        EXPECT_EQ(onHand("HINGE", "STORE"), 18);

        auto* writeOff = enter<TfrmWriteOff>("miWriteOff", 28);
        ASSERT_NE(writeOff, nullptr);
        const qint64 glue = lot("GLUE", "STORE");
        const qint64 hook = lot("HOOK", "SHOP");
        // Read before any write-off, as the value the lot must return to once the write-off is
        // deleted.
        const double hookCost =
            scalar(S("SELECT New_Cost FROM StockIn WHERE AutoKey = %1").arg(hook));
        // Each lot gets a write-off of its own. The hook's comes second, so it is the document on
        // show when Delete is triggered after the loop.
        for (const auto& [key, cost] : {std::pair{glue, "40"}, std::pair{hook, "0.5"}}) {
            writeOff->tbNew->trigger();
            writeOff->tbOffset->trigger();
            db::DataSet& q = writeOff->pgOffset->Query();
            ASSERT_TRUE(q.locate(S("AutoKey"), {key}));
            q.edit();
            q.setValue(S("ProposedCost"), QVariant::fromValue(money(cost)));
            // When the set has already gone back to Browse there is no edit left to post, so the
            // call is skipped.
            if (q.state() != db::DataSetState::Browse) {
                q.post();
            }
            writeOff->pgOffset->tbConfirm->trigger();
            saved(*writeOff, cost);
        }
        EXPECT_EQ(scalar(S("SELECT New_Cost FROM StockIn WHERE AutoKey = %1").arg(glue)), 40);
        EXPECT_EQ(scalar(S("SELECT New_Cost FROM StockIn WHERE AutoKey = %1").arg(hook)), 0.5);
        // The answer is queued before Delete, which asks for confirmation. Deleting the write-off
        // must give the hook lot its former cost back, while the glue's write-off stays.
        boxes.answer(MessageResult::Yes);
        writeOff->tbDelete1->trigger();
        boxes.clear();
        EXPECT_EQ(scalar(S("SELECT New_Cost FROM StockIn WHERE AutoKey = %1").arg(hook)), hookCost);
        // A write-off changes what a lot is worth and not how much is there: still 3 x 12 = 36.
        EXPECT_EQ(onHand("GLUE", "STORE"), 36);

        // A fixing kit assembled in the store from four bolts and four nuts,
        // with a little labour.
        auto* assembly = enter<TfrmBOM>("miBOM", 112);
        ASSERT_NE(assembly, nullptr);
        assembly->tbNew->trigger();
        assembly->edBOMID->setText(S("KIT-1"));
        ASSERT_TRUE(assembly->rxdblkItem->setKeyValue(S("KIT")));
        ASSERT_TRUE(assembly->rxdblkUOM->setKeyValue(S("PC")));
        ASSERT_TRUE(assembly->rxdblkLoc->setKeyValue(S("STORE")));
        // Labour and other cost are added to the material: 1 + 0.5 on top of whatever the picked
        // lots cost.
        assembly->rxceLabourCost->setValue(money("1"));
        assembly->rxceOtherCost->setValue(money("0.5"));
        assembly->tbOffset->trigger();
        stocktest::pickLot(*assembly, lot("BOLT", "STORE"), 4, "PC");
        stocktest::pickLot(*assembly, lot("NUT", "STORE"), 4, "PC");
        assembly->pgOffset->tbConfirm->trigger();
        // Material is 4 bolts at 0.20 plus 4 nuts at 0.05, 0.80 + 0.20 = 1.00. With 1.00 for
        // labour and 0.50 for other cost the total is 2.50, which becomes the cost of the kit's
        // lot.
        EXPECT_EQ(assembly->ceMaterialCost->value(), money("1"));
        EXPECT_EQ(assembly->ceTotalCost->value(), money("2.5"));
        saved(*assembly, "assembly");
        EXPECT_EQ(onHand("KIT", "STORE"), 1);
        EXPECT_EQ(scalar(S("SELECT New_Cost FROM StockIn WHERE ItemID = 'KIT'")), 2.5);
        // The kit takes four of each: 84 - 4 = 80 bolts and 70 - 4 = 66 nuts.
        EXPECT_EQ(onHand("BOLT", "STORE"), 80);
        EXPECT_EQ(onHand("NUT", "STORE"), 66);

        // The module is entered again, because several others have been shown since the issue was
        // saved.
        issue = enter<TfrmIssue>("miIssue", 7);
        ASSERT_NE(issue, nullptr);
        EXPECT_EQ(deleteShown(*issue, dm().tblIssue, issueNo),
                  S("Are you sure that you want to void this document?"));
        EXPECT_EQ(scalar(S("SELECT Voided FROM Issue WHERE DocNo = %1").arg(issueNo)), 1);
        // The void returns what the issue took: 80 + 24 = 104 bolts and 66 + 30 = 96 nuts.
        EXPECT_EQ(onHand("BOLT", "STORE"), 104);
        EXPECT_EQ(onHand("NUT", "STORE"), 96);
        frm->ShowModule(13);
    }

    // Delete on the shown document `docNo` of `list`, answered Yes; the
    // question it asked.
    template <class Form>
    QString deleteShown(Form& form, db::DataSet& list, qint64 docNo) {
        // A fatal check cannot be used in a function that returns a value, so the failure is
        // recorded and an empty text returned, which then differs from the question the caller
        // expects.
        if (!list.locate(S("DocNo"), {docNo})) {
            ADD_FAILURE() << "no document " << docNo;
            return QString();
        }
        // Opens the located document first, since Delete acts on the one shown.
        form.tbEdit->trigger();
        boxes.answer(MessageResult::Yes);
        form.tbDelete1->trigger();
        // Copied before the boxes are cleared, as clearing drops the text with them.
        const QString asked = boxes.last().text;
        boxes.clear();
        return asked;
    }

    // ------------------------------------------------------------ trade

    // The trade documents post to stock by the company's preferences, ticked
    // in the preferences module like a user would.
    void tickPreferences(std::initializer_list<const char*> columns) {
        auto* preferences = enter<TfrmPreferences>("miPreferences", 26);
        ASSERT_NE(preferences, nullptr);
        for (const char* column : columns) {
            // Boxes are found by the name of the preference column they stand for. They are only
            // ever ticked here, so other preferences keep their state.
            QCheckBox* box = preferences->FlagBox(S(column));
            ASSERT_NE(box, nullptr) << column;
            box->setChecked(true);
        }
        preferences->tbSave->trigger();
        expectNoBox("preferences");
        frm->ShowModule(13);
    }

    TfrmTradeDocument* tradeForm(TradeDocumentKind kind) {
        static const std::pair<TradeDocumentKind, const char*> commands[] = {
            {TradeDocumentKind::Quotation, "miQuotation"},
            {TradeDocumentKind::SalesOrder, "miSalesOrder"},
            {TradeDocumentKind::DeliveryOrder, "miDeliveryOrder"},
            {TradeDocumentKind::CashOrder, "miCashOrder"},
            {TradeDocumentKind::Invoice, "miInvoice"},
            {TradeDocumentKind::PurchaseOrder, "miPurchaseOrder"},
            {TradeDocumentKind::CreditNote, "miCreditNote"},
            {TradeDocumentKind::DebitNote, "miDebitNote"}};
        // The found entry is used without a test for the end of the table, so kind must be one of
        // the eight listed above. A new kind of document needs its menu command added there.
        const auto* command = std::find_if(std::begin(commands), std::end(commands),
                                           [kind](const auto& c) { return c.first == kind; });
        return enter<TfrmTradeDocument>(command->second, TradeKind(kind).module);
    }

    // A new document of `kind` for `contact`; a credit or debit note first
    // chooses the party on its type box.
    TfrmTradeDocument* newTrade(TradeDocumentKind kind, const char* contact, bool vendor = false) {
        TfrmTradeDocument* form = tradeForm(kind);
        if (form == nullptr) {
            return nullptr;
        }
        form->tbNew->trigger();
        // Other documents have no type box and leave the pointer null. Index 0 stands for a
        // customer and 1 for a vendor.
        if (form->cbType != nullptr) {
            form->cbType->setCurrentIndex(vendor ? 1 : 0);
        }
        EXPECT_TRUE(form->rxdblkContact->setKeyValue(S(contact))) << contact;
        return form;
    }

    // Saves the document on show and returns its number (0 when refused).
    qint64 savedTrade(TfrmTradeDocument& form, const char* what) {
        form.tbSaveClose->trigger();
        EXPECT_EQ(frm->RecordMode, rmDetails) << what << ": " << boxes.last().text.toStdString();
        expectNoBox(what);
        // CurrentDocNo is asked for only after an accepted save. The 0 lets callers stop with
        // ASSERT_NE.
        return frm->RecordMode == rmDetails ? form.CurrentDocNo() : 0;
    }

    // Reads header columns of one document as a single text. The columns argument is an SQL
    // expression and goes into the statement unchanged, so callers can join several fields with ||
    // and compare them in one go.
    QString header(TradeDocumentKind kind, qint64 docNo, const char* columns) {
        return dm()
            .InvDatabase
            .scalar(S("SELECT %1 FROM %2 WHERE DocNo = %3")
                        .arg(S(columns), db::quoteIdentifier(TradeKind(kind).headerTable))
                        .arg(docNo))
            .toString();
    }

    // Finds a saved document on the Reference tab of a new one.
    TfrmReferenceTab& findReference(TfrmTradeDocument& form, TradeDocumentKind kind, qint64 docNo) {
        TfrmReferenceTab& tab = *form.tsReference;
        form.pcMain->setCurrentWidget(&tab);
        // The enum value is used as the index, so the entries of the box must stand in the order
        // of TradeDocumentKind.
        tab.cbDocType->setCurrentIndex(int(kind));
        tab.ceDocNo->setValue(int(docNo));
        tab.bbtnFind->click();
        return tab;
    }

    // A quotation becomes a sales order, the order a delivery order, each
    // copying the one before on its Reference tab; the invoice, in issue
    // mode, looks the delivery order up and takes the four hinges from
    // their lot at the price agreed on the quotation.
    void sales() {
        // Inv_Issue makes the invoice below take its goods from lots. The two Receive preferences
        // take effect in the next step, where a purchase order and a credit note bring goods in.
        tickPreferences({"PO_Receive", "CN_Receive", "Inv_Issue"});
        EXPECT_TRUE(RegSettings().PO_Receive && RegSettings().CN_Receive &&
                    RegSettings().Inv_Issue);

        // Kept to show that quotation, sales order and delivery order leave the stock alone and
        // that only the invoice lowers it.
        const double hinges = onHand("HINGE", "STORE");
        TfrmTradeDocument* quotation = newTrade(TradeDocumentKind::Quotation, "C2");
        ASSERT_NE(quotation, nullptr);
        quotation->edRefNo->setText(S("PO-C2-1"));
        // No unit is typed. The check below expects PC, which comes from the item.
        typeInGrid(*quotation->dxdbgDetail, {{"ProductID", "HINGE"},
                                             {"Qty", "4"},
                                             {"ProductLocation", "STORE"},
                                             {"UPrice", "2.5"}});
        ASSERT_EQ(lines().recordCount(), 1);
        EXPECT_EQ(lines().asString(S("ItemID")) + u'/' + lines().asString(S("LocID")) + u'/' +
                      lines().asString(S("UOM")),
                  S("HINGE/STORE/PC"));
        // 4 hinges at 2.5 make 10.
        EXPECT_EQ(quotation->ceGrossTotal->value(), money("10"));
        qint64 docNo = savedTrade(*quotation, "quotation");
        ASSERT_NE(docNo, 0);

        // Together with docNo this names the document to copy from. The sales order is found from
        // the quotation and the delivery order from the sales order; after the loop both variables
        // describe the delivery order, which the invoice then looks up.
        TradeDocumentKind from = TradeDocumentKind::Quotation;
        for (const TradeDocumentKind kind :
             {TradeDocumentKind::SalesOrder, TradeDocumentKind::DeliveryOrder}) {
            const TradeDocumentKindInfo& info = TradeKind(kind);
            SCOPED_TRACE(info.caption);
            TfrmTradeDocument* form = newTrade(kind, "C2");
            ASSERT_NE(form, nullptr);
            form->edRefNo->setText(S("PO-C2-1"));
            TfrmReferenceTab& tab = findReference(*form, from, docNo);
            EXPECT_EQ(tab.lblTarget->text(), S("Customer ID : C2"));
            // Exactly one line must be found before Add is clicked, so a wrong document number
            // stops here and not at a later total.
            ASSERT_EQ(tab.dxdbgDocDetail->recordCount(), 1);
            tab.bbtnAdd->click();
            expectNoBox("reference copy");
            ASSERT_EQ(lines().recordCount(), 1);
            // The line must carry the price agreed on the quotation, not the item's own price, and
            // that holds for the delivery order too, although its header shows no total.
            EXPECT_EQ(lines().asCurrency(S("UPrice")), money("2.5"));
            if (info.money) {
                EXPECT_EQ(form->ceGrossTotal->value(), money("10"));
            }
            docNo = savedTrade(*form, info.caption);
            ASSERT_NE(docNo, 0);
            // The delivery order carries no money.
            EXPECT_EQ(header(kind, docNo,
                             info.money ? "ID || '/' || RefNo || '/' || GrossTotal"
                                        : "ID || '/' || RefNo || '/10.0'"),
                      S("C2/PO-C2-1/10.0"));
            from = kind;
        }
        // Nothing so far moved stock.
        EXPECT_EQ(onHand("HINGE", "STORE"), hinges);

        TfrmTradeDocument* invoice = newTrade(TradeDocumentKind::Invoice, "C2");
        ASSERT_NE(invoice, nullptr);
        // The status bar shows that the preference ticked above has put the invoice into issue
        // mode.
        EXPECT_EQ(frm->sbarPanel1->text(), S("OFFSET"));
        invoice->edRefNo->setText(S("PO-C2-1"));
        // In issue mode the delivery order's lines are shown, not copied.
        TfrmReferenceTab& tab = findReference(*invoice, from, docNo);
        EXPECT_EQ(tab.dxdbgDocDetail->recordCount(), 1);
        EXPECT_TRUE(tab.bbtnAdd->isHidden());
        invoice->tbOffset->trigger();
        ASSERT_TRUE(invoice->OffsetShown());
        // Both values are taken before the pick, so that the check after the save can follow this
        // one lot and not just the total on hand.
        const qint64 hingeLot = lot("HINGE", "STORE");
        const double lotBalance =
            scalar(S("SELECT Balance FROM StockIn WHERE AutoKey = %1").arg(hingeLot));
        stocktest::pickLot(invoice->pgOffset->Query(), hingeLot, 4, "PC");
        invoice->pgOffset->tbConfirm->trigger();
        ASSERT_EQ(lines().recordCount(), 1);
        // The unit price stays the user's to set in issue mode.
        lines().edit();
        // The lines must be put in edit mode first and posted afterwards, as the gross total below
        // is worked out from the posted line.
        lines().setValue(S("UPrice"), QVariant::fromValue(money("2.5")));
        lines().post();
        EXPECT_EQ(invoice->ceGrossTotal->value(), money("10"));
        const qint64 invNo = savedTrade(*invoice, "invoice");
        ASSERT_NE(invNo, 0);
        // The net total includes the tax set at the first start: 10 plus 7 percent is 10.7.
        EXPECT_EQ(
            header(TradeDocumentKind::Invoice, invNo, "ID || '/' || RefNo || '/' || NetTotal"),
            S("C2/PO-C2-1/10.7"));
        // Its Issue, named after it, took the four hinges from their lot.
        EXPECT_EQ(dm().InvDatabase.scalar(
                      S("SELECT d.StockInKey || '/' || d.Qty || d.UOM || '/' || h.GrossTotal "
                        "FROM Issue h JOIN IssueDetail d ON d.DocNo = h.DocNo WHERE h.RefNo = "
                        "(SELECT InvPre FROM Company) || ?"),
                      {invNo}),
                  S("%1/4.0PC/10.0").arg(hingeLot));
        // The balance of the lot and the quantity on hand are kept separately in the file, so both
        // are checked for the four hinges sold.
        EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE AutoKey = %1").arg(hingeLot)),
                  lotBalance - 4);
        EXPECT_EQ(onHand("HINGE", "STORE"), hinges - 4);

        // Prints the invoice just saved, which is still the current document.
        ASSERT_TRUE(frm->Switcher().QuickReport());
        const auto printed = shownReport();
        ASSERT_TRUE(printed);
        const QString text = pdfText(*printed, "invoice.pdf");
        // Code and name of the customer, code and description of the item, then the totals before
        // and after tax.
        for (const QString& expected : {S("C2"), S("Builders Yard"), S("HINGE"), S("Door hinge"),
                                        Shown("10"), Shown("10.70")}) {
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                                 << text.toStdString();
        }
        frm->ShowModule(13);
    }

    // A cash sale, a purchase order received into stock, goods a customer
    // returned on a credit note that is then voided and erased, and a debit
    // note.
    void purchasesAndNotes() {
        // The nuts are found on the Search tab and the quantity typed over.
        TfrmTradeDocument* cash = newTrade(TradeDocumentKind::CashOrder, "C3");
        ASSERT_NE(cash, nullptr);
        TfrmItemSearchTab& search = *cash->tsSearch;
        cash->pcMain->setCurrentWidget(&search);
        // Typed in small letters, while the item is stored as NUT, so the search must ignore case.
        search.edSearchItemID->setText(S("nut"));
        search.btnQuery->click();
        ASSERT_EQ(dm().queSearch.recordCount(), 1);
        search.btnAdd->click();
        expectNoBox("search");
        ASSERT_EQ(lines().recordCount(), 1);
        lines().edit();
        lines().setValue(S("LocID"), S("STORE"));
        lines().setValue(S("Qty"), 10.0);
        lines().post();
        // No price is typed, so the line engine supplies one. The test requires only that it is
        // above zero and that the total is ten times as much.
        const db::Currency price = lines().asCurrency(S("UPrice"));
        EXPECT_GT(price, money("0"));
        EXPECT_EQ(cash->ceGrossTotal->value(), price.times(10));
        ASSERT_NE(savedTrade(*cash, "cash order"), 0);

        const double bolts = onHand("BOLT", "STORE");
        TfrmTradeDocument* purchase = newTrade(TradeDocumentKind::PurchaseOrder, "V1");
        ASSERT_NE(purchase, nullptr);
        // 5 boxes at 2.4 come to 12, and 5 x 12 = 60 bolts go into stock.
        typeLine("BOLT", 5, "BOX", "STORE", "2.4");
        const qint64 poNo = savedTrade(*purchase, "purchase order");
        ASSERT_NE(poNo, 0);
        // Its receipt: the same vendor and lines, named after the order.
        const QString poRef = dm().InvDatabase.scalar(S("SELECT PurPre FROM Company")).toString() +
                              QString::number(poNo);
        // The first V of "VV1" is the type and V1 the ID. The amount is that of the order, and the
        // quantity stays in boxes as it was typed.
        EXPECT_EQ(dm().InvDatabase.scalar(
                      S("SELECT h.Type || h.ID || '/' || d.ItemID || '/' || d.Qty || d.UOM || '/' "
                        "|| h.GrossTotal FROM Receive h JOIN ReceiveDetail d ON d.DocNo = h.DocNo "
                        "WHERE h.RefNo = ?"),
                      {poRef}),
                  S("VV1/BOLT/5.0BOX/12.0"));
        EXPECT_EQ(onHand("BOLT", "STORE"), bolts + 60);

        // Taken before the return, since hooks are counted three times below: after the note,
        // after its void and after the void of its receipt.
        const double hooks = onHand("HOOK", "SHOP");
        TfrmTradeDocument* credit = newTrade(TradeDocumentKind::CreditNote, "C1");
        ASSERT_NE(credit, nullptr);
        credit->edOrdNo->setText(S("RET-7"));
        typeLine("HOOK", 1, "BOX", "SHOP", "9");
        const qint64 cnNo = savedTrade(*credit, "credit note");
        ASSERT_NE(cnNo, 0);
        EXPECT_EQ(onHand("HOOK", "SHOP"), hooks + 12);
        // The note of 9 is added to the customer's running total of credit notes, which the void
        // must bring back to 0.
        EXPECT_EQ(scalar(S("SELECT PtdCNV FROM Contact WHERE ID = 'C1'")), 9);

        TfrmTradeDocument* debit = newTrade(TradeDocumentKind::DebitNote, "V2", /*vendor=*/true);
        ASSERT_NE(debit, nullptr);
        typeLine("GLUE", 2, "PC", "STORE", "0.5");
        const qint64 dnNo = savedTrade(*debit, "debit note");
        ASSERT_NE(dnNo, 0);
        // V is the type that the vendor argument selected and V2 the ID; 2 pieces at 0.5 make 1.0.
        EXPECT_EQ(header(TradeDocumentKind::DebitNote, dnNo, "Type || ID || '/' || GrossTotal"),
                  S("VV2/1.0"));

        // The void takes the note out of the period totals; the returned
        // hooks stay until their receipt is voided in its own module.
        credit = tradeForm(TradeDocumentKind::CreditNote);
        // Other modules have been shown in the meantime, so the form is fetched again before the
        // old note is looked up.
        ASSERT_NE(credit, nullptr);
        EXPECT_EQ(deleteShown(*credit, credit->Header(), cnNo),
                  S("Are you sure that you want to void this document?"));
        EXPECT_EQ(header(TradeDocumentKind::CreditNote, cnNo, "Voided"), S("true"));
        EXPECT_TRUE(credit->lblDocVoided->isVisibleTo(credit));
        EXPECT_EQ(scalar(S("SELECT PtdCNV FROM Contact WHERE ID = 'C1'")), 0);
        EXPECT_EQ(onHand("HOOK", "SHOP"), hooks + 12);

        // The return was a mistake: its receipt is voided in the receiving
        // module, and the hooks go out of stock again.
        auto* receive = enter<TfrmReceive>("miReceive", 6);
        ASSERT_NE(receive, nullptr);
        // The generated receipt is named after the note, with the credit note prefix followed by
        // its number, and this is how it is found again.
        const qint64 returned = qint64(
            scalar(S("SELECT DocNo FROM Receive WHERE RefNo = (SELECT CNPre FROM Company) || %1")
                       .arg(cnNo)));
        EXPECT_EQ(deleteShown(*receive, dm().tblReceive, returned),
                  S("Are you sure that you want to void this document?"));
        EXPECT_EQ(scalar(S("SELECT Voided FROM Receive WHERE DocNo = %1").arg(returned)), 1);
        EXPECT_EQ(onHand("HOOK", "SHOP"), hooks);

        // The voided note goes for good.
        credit = tradeForm(TradeDocumentKind::CreditNote);
        ASSERT_NE(credit, nullptr);
        // Delete works in two stages. The first void only marked the note; on a voided document
        // the same button asks another question and then removes it.
        EXPECT_EQ(deleteShown(*credit, credit->Header(), cnNo),
                  S("This document has already been voided. Do you want to permanently delete "
                    "it?"));
        // Header and lines must both go, as lines without a header would stay behind as orphans.
        EXPECT_EQ(scalar(S("SELECT count(*) FROM CN WHERE DocNo = %1").arg(cnNo)), 0);
        EXPECT_EQ(scalar(S("SELECT count(*) FROM CNDetail WHERE DocNo = %1").arg(cnNo)), 0);
        frm->ShowModule(13);
    }

    // Returns the document in the report viewer, or null when no report window exists. The shared
    // pointer keeps the document alive after the viewer has moved on to another report.
    std::shared_ptr<const report::Document> shownReport() {
        auto* host = frm->findChild<TfrmReport*>();
        return host != nullptr ? host->ppViewer1->document() : nullptr;
    }

    // Exports a report to PDF and reads its text back, so the check covers the finished file and
    // not just the layout. It needs the pdftotext program on the machine; the final "-" sends the
    // text to standard output.
    QString pdfText(const report::Document& doc, const char* name) {
        const QString file = dir.file(S(name));
        QString error;
        EXPECT_TRUE(report::exportDocument(doc, report::ExportFormat::Pdf, file, &error))
            << error.toStdString();
        const reporttest::ProgramResult r =
            reporttest::runProgram(S("pdftotext"), {S("-layout"), file, S("-")});
        EXPECT_TRUE(r.started && r.exitCode == 0) << r.output.toStdString();
        QFile::remove(file);
        return QString::fromUtf8(r.output);
    }

    void output() {
        auto* receive = enter<TfrmReceive>("miReceive", 6);
        ASSERT_NE(receive, nullptr);
        // Receipt 1 is the delivery of bolts from the stock step.
        ASSERT_TRUE(dm().tblReceive.locate(S("DocNo"), {1}));
        receive->tbEdit->trigger();
        ASSERT_TRUE(frm->Switcher().QuickReport());
        const auto receipt = shownReport();
        ASSERT_TRUE(receipt);
        const QString text = pdfText(*receipt, "receipt.pdf");
        // 10 boxes hold 120 bolts, at 0.20 each 24.00; with 7 percent tax that makes 25.68.
        for (const QString& expected :
             {S("V1"), S("BOLT"), S("Hex bolt"), S("BOX"), Shown("24"), Shown("25.68")}) {
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                                 << text.toStdString();
        }

        frm->ShowModule(32);
        auto* labels = frm->Switcher().FormAs<TfrmInterfaceLabel>(32);
        ASSERT_NE(labels, nullptr);
        // Two labels for each contact. The condition below admits customers only, so a customer's
        // name must appear twice on the sheet and a vendor's not at all.
        labels->rxseTotal->setValue(2);
        labels->mmAdv->setPlainText(S("[Contact].[Type] = 'C'"));
        labels->tbReportClick();
        expectNoBox("labels");
        const auto sheet = shownReport();
        ASSERT_TRUE(sheet);
        const QStringList labelTexts = reporttest::allTexts(*sheet);
        for (const ContactRow& row : kContacts) {
            EXPECT_EQ(labelTexts.count(S(row.name)), row.module == 2 ? 2 : 0) << row.name;
        }

        // Kept in a variable, because member is an iterator into this list and is used until the
        // end of the pass.
        const auto members = CrossTabMembers();
        for (const char* kind : {"Receive", "Invoice"}) {
            SCOPED_TRACE(kind);
            const auto member = std::find_if(members.begin(), members.end(),
                                             [kind](const auto& m) { return m.Kind == S(kind); });
            ASSERT_NE(member, members.end());
            // Criteria and result are separate modules, and both numbers come from the same member
            // entry.
            frm->ShowModule(member->CriteriaModule());
            auto* criteria = frm->Switcher().FormAs<TfrmInterface>(member->CriteriaModule());
            ASSERT_NE(criteria, nullptr);
            criteria->tbReportClick();
            expectNoBox("cross-tab");
            ASSERT_EQ(frm->GetActiveModule(), member->ViewModule());
            const auto summary = shownReport();
            ASSERT_TRUE(summary);
            EXPECT_TRUE(summary->warnings.isEmpty()) << summary->warnings.join(u'\n').toStdString();
            EXPECT_TRUE(
                reporttest::allTexts(*summary).contains(S("Cross-Tab Analysis - ") + S(kind)));
        }

        // The item list has to be the active module, since the export command further down acts on
        // what is shown.
        ASSERT_NE(enter<TfrmItemMtn>("miItem", 1), nullptr);
        const QString xls = dir.file(S("items.xls"));
        // Returns the target path in place of the file dialog.
        frm->GridCommands().SetExportFileChooser(
            [&xls](QWidget*, const TGridExportDialog&) { return xls; });
        // Unticked so that the export only writes the file and does not open it in another
        // program.
        action("miLaunchViewer")->setChecked(false);
        action("miExportAllXls")->trigger();
        expectNoBox("item list to .xls");

        // The invoices as a spreadsheet pivot table, handed to the desktop's
        // spreadsheet program.
        auto* pivot = enter<TfrmIntf_PT>("miPivotTable", 111);
        ASSERT_NE(pivot, nullptr);
        QStringList opened;
        pivot->Folder = dir.file(S("pivot"));
        // The first function tells the form that a desktop is available, the second notes the path
        // instead of opening it. The noted path is later used to find the workbook.
        pivot->Desktop = {[] { return true; },
                          [&opened](const QString& path) {
                              opened << path;
                              return true;
                          }};
        const auto kinds = pivot->lvTran->findItems(S("Invoice"), Qt::MatchExactly);
        ASSERT_EQ(kinds.size(), 1);
        kinds.first()->setCheckState(Qt::Checked);
        pivot->tbQuery->click();
        expectNoBox("pivot table");
        ASSERT_EQ(opened.size(), 1);

        // LibreOffice reads the item list back and opens the invoices as a
        // pivot table.
        QString error;
        // Both files go through LibreOffice in one call. The result is keyed by file name without
        // extension, so the count of 2 shows that each could be read.
        const auto books =
            testsupport::odsContents({xls, opened.first()}, dir.file(S("soffice")), &error);
        ASSERT_EQ(books.size(), 2u) << error.toStdString();
        const QStringList cells = testsupport::odsCellTexts(books.at(QFileInfo(xls).baseName()));
        for (const ItemRow& row : kItems) {
            EXPECT_TRUE(cells.contains(S(row.id)))
                << row.id << ": " << cells.join(u',').toStdString();
        }
        // completeBaseName cuts only after the last dot, while baseName stops at the first, which
        // matters if the generated name contains more than one.
        const auto fields = testsupport::pivotFieldOrientations(
            books.at(QFileInfo(opened.first()).completeBaseName()));
        const std::map<QString, QString> expected = {
            {S("Customer ID"), S("row")}, {S("Month"), S("column")}, {S("Net Total"), S("data")}};
        // Only the three fields named above are checked; the pivot table may hold others.
        for (const auto& [field, orientation] : expected) {
            const auto found = fields.find(field);
            ASSERT_NE(found, fields.end()) << field.toStdString();
            EXPECT_EQ(found->second, orientation) << field.toStdString();
        }
        // The work folders of the conversion and of the pivot table are removed once their
        // contents have been compared.
        QDir(dir.file(S("soffice"))).removeRecursively();
        QDir(pivot->Folder).removeRecursively();
        frm->ShowModule(13);
    }

    void analysis() {
        // The index is used three ways: as the choice in the method box, as the heading expected
        // on the card, and as the offset of the view's module, 52 to 54.
        const char* headings[] = {"Stock Ledger Card - FIFO Method",
                                  "Stock Ledger Card - LIFO Method",
                                  "Stock Ledger Card - Weighted Average Method"};
        // The bolts were received, transferred and bought; the hinges opened
        // the books, were adjusted and sold from their lot.
        for (const char* item : {"BOLT", "HINGE"}) {
            for (int method = 0; method < 3; ++method) {
                SCOPED_TRACE(std::string(item) + " " + headings[method]);
                // Shown again on every pass, because the report opens in a module of its own and
                // leaves the criteria behind.
                frm->ShowModule(30);
                auto* card = frm->Switcher().FormAs<TfrmInterfaceStockLedger>(30);
                ASSERT_NE(card, nullptr);
                const auto found = card->lvItem->findItems(S(item), Qt::MatchExactly);
                ASSERT_EQ(found.size(), 1);
                card->lvItem->setCurrentItem(found.first());
                card->cbValuationMethod->setCurrentIndex(method);
                card->tbReportClick();
                // Lets queued events run before the result is looked at.
                QCoreApplication::processEvents();
                expectNoBox(headings[method]);
                auto* view = dynamic_cast<TfrmReportView*>(frm->Switcher().Form(52 + method));
                ASSERT_NE(view, nullptr);
                const QStringList texts = reporttest::allTexts(*view->PrintToScreen());
                EXPECT_TRUE(texts.contains(S(headings[method])))
                    << texts.join(S("|")).toStdString();
                // The quantity is the text that directly follows this label. indexOf gives -1 when
                // the label is missing, and the next line stops on that.
                const qsizetype closing = texts.indexOf(S("Closing Balance :"));
                ASSERT_GE(closing, 0);
                // The method affects value and not quantity, so all three cards must close at the
                // same figure. For the hinges that is 20 - 2 - 4 = 14.
                EXPECT_EQ(texts.value(closing + 1).toDouble(),
                          scalar(S("SELECT BalQty FROM Item WHERE ItemID = '%1'").arg(S(item))));
            }
        }

        // The stock levels the user watches: the grid shows every location's
        // on hand as the file holds it; a reorder level and a minimum for
        // the nuts in the store are saved.
        auto* info = enter<TfrmInventoryInfo>("miInventoryInfo", 14);
        ASSERT_NE(info, nullptr);
        db::DataSet& levels = dm().dmMtn.queInventory;
        EXPECT_EQ(info->dxdbgInventoryInfo->recordCount(),
                  scalar(S("SELECT count(*) FROM Inventory")));
        for (levels.first(); !levels.eof(); levels.next()) {
            // The pointers from qPrintable belong to temporaries that live until the end of the
            // full expression, which is long enough for the call to onHand.
            EXPECT_EQ(levels.value(S("OnHand")).toDouble(),
                      onHand(qPrintable(levels.asString(S("ItemID"))),
                             qPrintable(levels.asString(S("LocID")))));
        }
        // Both key columns are needed, since the same item can have a row at several locations.
        ASSERT_TRUE(levels.locate(S("LocID;ItemID"), {S("STORE"), S("NUT")}));
        levels.edit();
        // The nuts stood at 96 at the end of the stock step, below this level and above the
        // minimum of 20 set next. That puts them on the reorder schedule.
        levels.setValue(S("ReorderQty"), 150.0);
        levels.setValue(S("MinQty"), 20.0);
        levels.post();
        info->tbSaveClick();
        expectNoBox("inventory info");
        EXPECT_EQ(dm().InvDatabase.scalar(S("SELECT ReorderQty || '/' || MinQty FROM Inventory "
                                            "WHERE LocID = 'STORE' AND ItemID = 'NUT'")),
                  S("150.0/20.0"));

        // The reorder schedule lists the nuts, which have fallen to their
        // reorder level, and nothing else.
        auto* reorder = enter<TfrmInterfaceReorder>("miReorderSchedule", 55);
        ASSERT_NE(reorder, nullptr);
        reorder->rbReorder->setChecked(true);
        reorder->tbReportClick();
        QCoreApplication::processEvents();
        expectNoBox("reorder schedule");
        ASSERT_EQ(frm->GetActiveModule(), 76);
        const auto schedule = shownReport();
        ASSERT_TRUE(schedule);
        const QStringList scheduleTexts = reporttest::allTexts(*schedule);
        EXPECT_TRUE(scheduleTexts.contains(S("Reorder Schedule")));
        // contains compares whole texts, so the description "Hex nut" does not count as the item
        // NUT.
        for (const ItemRow& row : kItems) {
            EXPECT_EQ(scheduleTexts.contains(S(row.id)), S(row.id) == S("NUT")) << row.id;
        }

        // The items that took the most money to buy: the glue, then the
        // bolts of both receipts.
        auto* performance = enter<TfrmInterfaceProdPerf>("miProductPerformance", 113);
        ASSERT_NE(performance, nullptr);
        performance->cbBy->setCurrentText(S("Amount"));
        const auto receipts = performance->lvTran->findItems(S("Receive"), Qt::MatchExactly);
        ASSERT_EQ(receipts.size(), 1);
        receipts.first()->setCheckState(Qt::Checked);
        // The glue comes first, with 36 pieces at 4.00 making 144.00. The bolts follow with 24.00
        // from the first receipt and 12.00 from the purchase order, together 36.00.
        performance->seTop->setValue(2);
        performance->tbQueryClick();
        expectNoBox("product performance");
        EXPECT_EQ(performance->lblHeading->text(), S("Top 2 Records (By Amount) : Receive"));
        const grid::DataGrid& ranked = *performance->dxdbgSample;
        ASSERT_EQ(ranked.recordCount(), 2);
        EXPECT_EQ(ranked.cellText(0, S("ItemID")) + u'/' + ranked.cellText(1, S("ItemID")),
                  S("GLUE/BOLT"));
        EXPECT_TRUE(ranked.cellText(0, S("AggResult")).contains(S("144.00")))
            << ranked.cellText(0, S("AggResult")).toStdString();
        EXPECT_TRUE(ranked.cellText(1, S("AggResult")).contains(S("36.00")))
            << ranked.cellText(1, S("AggResult")).toStdString();

        for (int method = 0; method < 3; ++method) {
            SCOPED_TRACE(method);
            // The valuation opens in module 80, so the criteria in module 51 are brought back for
            // each method.
            frm->ShowModule(51);
            auto* criteria = frm->Switcher().FormAs<TfrmInterfaceStockValuation>(51);
            ASSERT_NE(criteria, nullptr);
            criteria->cbValuationMethod->setCurrentIndex(method);
            criteria->tbQueryClick(criteria->tbReport);
            QCoreApplication::processEvents();
            expectNoBox("valuation");
            auto* view = frm->Switcher().FormAs<TfrmReportStockValuation>(80);
            ASSERT_NE(view, nullptr);
            // Items that were never in stock are listed too, so the run has as many entries as the
            // item table.
            ASSERT_EQ(view->Run().size(), std::size(kItems));
            for (const costing::TItemValuation& v : view->Run()) {
                EXPECT_DOUBLE_EQ(
                    v.Totals.ClosingQty,
                    scalar(S("SELECT BalQty FROM Item WHERE ItemID = '%1'").arg(v.Item.ItemID)))
                    << v.Item.ItemID.toStdString();
                if (v.Item.ItemID == S("GLUE")) {
                    // The write-off set the glue's cost to 40 a box, so 3 boxes are worth 120.
                    // There is a single lot, which makes the result the same for all three
                    // methods.
                    EXPECT_EQ(v.Totals.Closing, money("120"));
                }
            }
        }
        frm->ShowModule(13);
    }

    // Backs up the open company, restores it into another folder, opens the copy as the clerk and
    // tries to void a receipt there.
    void backupAndRestore() {
        const QString archive = dir.file(S("FW-1 backup.zqb"));
        {
            TfrmBackup window(frm->Switcher());
            window.edZipFileName->setText(archive);
            window.lblBackup->Click();
            EXPECT_EQ(boxes.last().text, S("This backup process has completed successfully."));
        }
        boxes.clear();
        const QString folder = dir.file(S("restored"));
        {
            TfrmRestore window;
            // The two hooks return the archive and the target folder in place of the dialogs, and
            // must be set before the buttons that call them.
            window.OpenDialog = [&] { return archive; };
            window.FolderDialog = [&] { return folder; };
            window.btnSourceClick();
            window.btnDestClick();
            window.lblRestore->Click();
            EXPECT_EQ(boxes.last().text, S("This restoration process has completed successfully."));
        }
        boxes.clear();
        const QString restored = folder + S("/Second Store.zqv");
        // The copy gets a new name as well as a new folder, so opening it shows that the file does
        // not depend on where it was created.
        ASSERT_TRUE(QFile::rename(folder + S("/FW-1.zqv"), restored));

        // The clerk logs on with the password the owner gave him and then has to choose his own.
        // Both replies are scripted before the file is opened, because the prompts come up during
        // that call.
        prompt->logOn(S("clerk"), S("first"));
        prompt->newPassword(S("own pass"), S("own pass"));
        ASSERT_TRUE(frm->OpenCompanyFile(restored)) << boxes.last().text.toStdString();
        EXPECT_EQ(dm().InvDatabase.path(), restored);
        EXPECT_EQ(CurrentUser().UserID, S("clerk"));
        EXPECT_EQ(scalar(S("SELECT count(*) FROM Item")), std::size(kItems));

        auto* receive = enter<TfrmReceive>("miReceive", 6);
        ASSERT_NE(receive, nullptr);
        // Earlier steps have already voided a receipt, so the check compares this count before and
        // after instead of expecting zero.
        const double voided = scalar(S("SELECT count(*) FROM Receive WHERE Voided = 1"));
        const std::size_t asked = prompt->asks.size();
        boxes.answer(MessageResult::Yes);
        // Cancels the prompt that Delete brings up. The clerk has no right to void, so the program
        // asks for a supervisor after the question is answered Yes.
        prompt->cancelLogOn();
        ASSERT_TRUE(dm().tblReceive.locate(S("DocNo"), {1}));
        receive->tbEdit->trigger();
        receive->tbDelete1->trigger();
        // Exactly one more prompt than before. Fatal, because the next line reads the last entry.
        ASSERT_EQ(prompt->asks.size(), asked + 1);
        EXPECT_EQ(prompt->asks.back().mode, TPasswordMode::Supervisor);
        // Cancelling the supervisor prompt must leave the receipt as it was.
        EXPECT_EQ(scalar(S("SELECT count(*) FROM Receive WHERE Voided = 1")), voided);
        boxes.clear();
    }

    // Set by firstStart before the wizard asks for the file.
    QString companyPath;
    // Number of the issue saved early in the stock step and voided at its end.
    qint64 issueNo = 0;
};

// Runs the whole story as one test, since each step needs the file the previous ones left behind.
TEST_F(FirstWeeksTest, FromTheFirstStartToARestoredCopy) {
    const struct {
        const char* name;
        // The name labels the failures of a step through SCOPED_TRACE, and the member pointer is
        // called on this fixture.
        void (FirstWeeksTest::*run)();
    } story[] = {
        {"first start", &FirstWeeksTest::firstStart},
        {"master data", &FirstWeeksTest::masterData},
        {"stock", &FirstWeeksTest::stock},
        {"sales", &FirstWeeksTest::sales},
        {"purchases and notes", &FirstWeeksTest::purchasesAndNotes},
        {"output", &FirstWeeksTest::output},
        {"analysis", &FirstWeeksTest::analysis},
        {"backup and restore", &FirstWeeksTest::backupAndRestore},
    };
    for (const auto& step : story) {
        SCOPED_TRACE(step.name);
        (this->*step.run)();
        // A fatal check returns only from the step it stands in, so the loop has to ask. After
        // such a failure the later steps would lack their data. Other failures do not stop the
        // story.
        if (HasFatalFailure()) {
            return;
        }
        // Runs after the last step too, when the open company is the restored copy, so that copy
        // passes the same checks.
        checkConsistent(step.name);
    }
}

}  // namespace
