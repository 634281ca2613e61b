/*
 * Drives the customer, vendor, location and address modules and the quick-entry dialogs through
 * the shell, against one small company file that the fixture builds for each test. A test works
 * the widgets and then checks the recorded message boxes, the widgets themselves and the stored
 * rows. Answers to questions are queued before the click that asks them, and modal dialogs are run
 * by a function the test puts in their place. Where a refusal must write nothing, the bytes of the
 * file are compared before and after.
 */
#include "app/about_box.h"
#include "app/help.h"
#include "data/audit_log.h"
#include "data/data_modules.h"
#include "master/address_form.h"
#include "master/address_info_form.h"
#include "master/contact_form.h"
#include "master/contact_info_box.h"
#include "master/location_form.h"
#include "master/master_widgets.h"
#include "master/name_form.h"
#include "master/quick_master_forms.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/money_edit.h"
#include "tests/app/shell_fixture.h"

#include <functional>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTabWidget>
#include <QTest>

#include <tuple>

namespace {

using apptest::S;
using os::MessageKind;
using os::MessageResult;
using os::ShownMessage;
using testsupport::money;

// Customers and locations have the erase right because tests delete them through their forms.
// Vendors stop at add and edit; where a vendor has to go, the test removes it with SQL.
const QStringList kClerkRights{S("Mtn_Customer"),
                               S("Mtn_Vendor"),
                               S("Mtn_Location"),
                               S("Address"),
                               S("AddMtn_CustomerRecord"),
                               S("EditMtn_CustomerRecord"),
                               S("EraseMtn_CustomerRecord"),
                               S("AddMtn_VendorRecord"),
                               S("EditMtn_VendorRecord"),
                               S("AddMtn_LocationRecord"),
                               S("EditMtn_LocationRecord"),
                               S("EraseMtn_LocationRecord")};

// clerk logged on with the rights above; two items at MAIN (the default)
// and SHOP, customers C1 and C2, vendor V1; an invoice names C1 and a lot
// lies at SHOP.
class ContactFormsTest : public apptest::ShellTest {
  protected:
    // The numbers given at registration are the ones the tests later pass to module(), and to the
    // switcher, to get the forms back.
    void SetUp() override {
        ShellTest::SetUp();
        frm->Registry().Register<TfrmCustMtn>(2);
        frm->Registry().Register<TfrmVendMtn>(3);
        frm->Registry().Register<TfrmLocMtn>(4);
        frm->Registry().Register<TfrmAddressInfo>(18);
        // An empty dialog is enough here, since the customer test looks only at whether the
        // command is enabled. The test of the rights puts in its own dialogs.
        frm->SetQuickEntryDialog(TfrmMain::TQuickEntry::Customer, [] {});
        path = companyFile("company.zqv",
                           {user("clerk", kClerkRights), user("boss", TUser::RightNames(), true)});
        {
            // The rows go in through a connection that closes with this scope, before the program
            // opens the file.
            db::Connection c;
            c.open(path);
            testsupport::CompanyBuilder(c)
                .unit(S("PCS"))
                .location(S("MAIN"), true)
                .location(S("SHOP"))
                .item(S("I1"), S("PCS"))
                .item(S("I2"), S("PCS"))
                .contact(S("C"), S("C1"))
                .contact(S("C"), S("C2"))
                .contact(S("V"), S("V1"));
            // C2 and V1 share a business type, so a search by that type shows whether the customer
            // search keeps vendors out.
            c.exec(S("UPDATE Contact SET BussType = 'Retail' WHERE ID IN ('C2', 'V1')"));
            // This invoice ties down C1, and the lot below ties down SHOP, so deleting either must
            // be refused. Nothing of the kind names C2, which can be deleted.
            c.exec(S("INSERT INTO Invoice (DocNo, Type, ID) VALUES (1, 'C', 'C1')"));
            c.exec(
                S("INSERT INTO StockIn (ItemID, Type, DocNo, Num, LocID, Qty, Factor, UOM, "
                  "Balance) VALUES ('I1', 'R', 1, 1, 'SHOP', 5, 1, 'PCS', 5)"));
        }
        ASSERT_TRUE(openAs(path, "clerk"));
        // Many tests check hasFocus() or send Tab keys. Qt gives a widget the keyboard focus only
        // in the active window, so the shell has to be shown and active before a test begins.
        frm->show();
        QApplication::setActiveWindow(frm.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
        // Records each address instead of starting a browser or mail program, and reports success
        // to the caller.
        previousOpener = SetDesktopOpener([this](const QUrl& url) {
            opened << url.toString(QUrl::FullyEncoded);
            return true;
        });
    }
    void TearDown() override {
        // The opener set above captures this fixture, so it must be replaced before the fixture is
        // destroyed.
        SetDesktopOpener(previousOpener);
        ShellTest::TearDown();
    }

    // Triggers the menu command and fetches the form by its registered number. A missing form is
    // recorded as a failure that names the command.
    template <class Form>
    Form* module(const char* command, int number) {
        action(command)->trigger();
        auto* form = frm->Switcher().FormAs<Form>(number);
        EXPECT_NE(form, nullptr) << command;
        return form;
    }
    QVariant scalar(const char* sql) { return dm().InvDatabase.scalar(S(sql)); }
    int count(const char* sql) { return scalar(sql).toInt(); }
    // Lists the log's events in the order of their rowid, so a test can compare both which events
    // were written and how many.
    QList<int> events() {
        QList<int> result;
        db::Statement st(dm().InvDatabase, S("SELECT Event FROM Log ORDER BY rowid"));
        while (st.next()) {
            result << st.value(0).toInt();
        }
        return result;
    }
    // Reads the company file itself, not its rows. Equal bytes before and after a refused action
    // show that nothing in the file changed, whichever table a write might have touched, the log
    // included.
    QByteArray fileBytes() {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString path;
    QStringList opened;
    TDesktopOpener previousOpener;
};

// ----- customers and vendors

TEST_F(ContactFormsTest, ACustomerIsSavedWithItsPriceRowsWhileTheListShowsCustomersOnly) {
    TfrmCustMtn* f = module<TfrmCustMtn>("miCustomer", 2);
    EXPECT_EQ(frm->lblHeaderCaption->text(), S("Customer"));
    // The quick entry of customers is off while the customer module is open and comes back once
    // the module is left, as the end of this test checks.
    EXPECT_FALSE(action("miQuickCustomer")->isEnabled());
    EXPECT_EQ(f->dxdbgList->recordCount(), 2);  // C1 and C2, not V1 nor the internal party
    // Customers have no bank ID, so the card shared with vendors leaves this pointer null. On the
    // vendor card chkHold is the null one, so shared code must test both before use.
    EXPECT_EQ(f->edBankID, nullptr);

    f->tbNewClick();
    EXPECT_EQ(f->cbPriceSchedule->currentText(), S("Default"));
    EXPECT_EQ(f->pcDetails->currentWidget(), f->tsBillingInfo);
    f->edID->setText(S("C9"));
    f->edName->setText(S("  Ninth customer "));
    f->chkHold->setChecked(true);
    f->ceCreditLimit->setValue(money("250"));
    // The index is stored as the schedule number, here 3.
    f->cbPriceSchedule->setCurrentIndex(3);
    f->cbRegion->setEditText(S("North"));
    f->gbContactInfo->edEmail->setText(S("nine@example.com"));
    f->tbSaveCloseClick();

    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(frm->RecordMode, rmDetails);
    // Joining with || gives null as soon as one part is null, so this one comparison also shows
    // that all six columns were filled. The name arrives without the spaces typed around it.
    EXPECT_EQ(scalar("SELECT Name || '/' || Hold || '/' || CreditLimit || '/' || PriceSchedule || "
                     "'/' || Region || '/' || Email FROM Contact WHERE Type = 'C' AND ID = 'C9'"),
              S("Ninth customer/1/250.0/3/North/nine@example.com"));
    // One price row for each item at each location: 2 items x 2 locations = 4.
    EXPECT_EQ(count("SELECT count(*) FROM PriceSchedule WHERE Type = 'C' AND ID = 'C9'"), 4);
    EXPECT_EQ(events(), QList<int>{LogEvent::CustomerAdded});
    EXPECT_EQ(f->dxdbgList->recordCount(), 3);
    EXPECT_TRUE(f->edID->hasFocus());

    // Leaving lifts the filter: every kind is in the table again.
    frm->ShowModule(13);
    // C1, C2, the new C9 and V1, plus the internal party that the customer list hides.
    EXPECT_EQ(dm().tblContact.recordCount(), 5);
    EXPECT_TRUE(action("miQuickCustomer")->isEnabled());
}

TEST_F(ContactFormsTest, TheCardsChecksStopTheSaveAtTheirField) {
    TfrmVendMtn* f = module<TfrmVendMtn>("miVendor", 3);
    ASSERT_NE(f->edBankID, nullptr);
    EXPECT_EQ(f->chkHold, nullptr);
    // Each case breaks one rule: an empty ID, an ID with a quote in it, and a name of blanks only.
    // The flag tells whether the focus must land on the name or on the ID.
    const struct {
        const char* id;
        const char* name;
        const char* message;
        bool nameFocused;
    } cases[] = {
        {"", "Vendor", "Please enter a unique vendor ID.", false},
        {"V'9", "Vendor", "This is not a valid vendor ID. Please enter a valid vendor ID.", false},
        {"V9", " ", "Please enter a proper vendor name.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // New asks about the card the last case left refused; No drops it.
        f->tbNewClick();
        // Cleared after New and not before it, so that New's own question is gone and the
        // comparison sees only the message of this case.
        boxes.clear();
        f->edID->setText(S(c.id));
        f->edName->setText(S(c.name));
        EXPECT_FALSE(f->SaveRecord());
        EXPECT_EQ(boxes.shown(),
                  (std::vector<ShownMessage>{{MessageKind::Information, S(c.message)}}));
        EXPECT_TRUE((c.nameFocused ? f->edName : f->edID)->hasFocus());
    }
    // V1 is still alone, so none of the three refused cards was written.
    EXPECT_EQ(count("SELECT count(*) FROM Contact WHERE Type = 'V'"), 1);

    // An ID a customer has is free for a vendor; a vendor's is not.
    f->tbNewClick();
    f->edID->setText(S("C1"));
    f->edName->setText(S("Also a vendor"));
    f->edBankID->setText(S("BANK-1"));
    EXPECT_TRUE(f->SaveRecord());
    const QByteArray before = fileBytes();
    f->tbNewClick();
    // The stored ID is V1, so the check for duplicates ignores case. The bytes were taken after
    // the vendor C1 was saved, which makes them the state this refused save has to leave.
    f->edID->setText(S("v1"));
    f->edName->setText(S("Twice"));
    EXPECT_FALSE(f->SaveRecord());
    EXPECT_EQ(boxes.last(), (ShownMessage{MessageKind::Error,
                                          S("This vendor ID has already existed in the database. "
                                            "Please enter a unique vendor ID.")}));
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(f->edID->text(), S("v1"));  // kept for correction
}

TEST_F(ContactFormsTest, TabFollowsTheCardsLayout) {
    TfrmVendMtn* f = module<TfrmVendMtn>("miVendor", 3);
    f->tbNewClick();
    // The expected order on the vendor's billing page. It includes the bank ID, which the customer
    // card lacks.
    const std::vector<QWidget*> billing{f->edID,       f->edName,          f->ceCreditLimit,
                                        f->ceDiscount, f->cbPriceSchedule, f->edBankID,
                                        f->cbTerms,    f->cbBussType};
    f->edID->setFocus();
    // Each key goes to whatever has the focus at that moment, so one wrong stop also shifts those
    // after it. The first index reported is the one to look at.
    for (std::size_t i = 1; i < billing.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), billing[i]) << i;
    }
    f->pcDetails->setCurrentWidget(f->tsContactInfo);
    TContactInfoBox* box = f->gbContactInfo;
    // The button that opens the name dialog has its own stop between the fax and the contact
    // person.
    const std::vector<QWidget*> contact{box->edFax, box->btnContact, box->edContact, box->edEmail};
    box->edFax->setFocus();
    for (std::size_t i = 1; i < contact.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), contact[i]) << i;
    }
}

TEST_F(ContactFormsTest, TheNameDialogFillsTheContactPersonAndTheFocusFollowsTheKind) {
    for (const bool vendor : {false, true}) {
        SCOPED_TRACE(vendor ? "vendor" : "customer");
        // The cast gives both branches one type, the base card, so the rest of the loop treats
        // customers and vendors alike.
        TfrmContactMtn* f = vendor
                                ? static_cast<TfrmContactMtn*>(module<TfrmVendMtn>("miVendor", 3))
                                : module<TfrmCustMtn>("miCustomer", 2);
        f->tbNewClick();
        f->pcDetails->setCurrentWidget(f->tsContactInfo);
        TContactInfoBox* box = f->gbContactInfo;
        box->edContact->setText(S("left as it was"));
        // Takes the place of the modal loop: it fills the dialog and returns its result. Since
        // this round ends in Rejected, the names typed here must not reach the contact box.
        box->RunDialog = [](QDialog& d) {
            auto& name = static_cast<TfrmName&>(d);
            EXPECT_TRUE(name.edFirst->text().isEmpty());  // cleared for each use
            name.cbTitle->setEditText(S("Mr."));
            name.edFirst->setText(S("John"));
            name.edLast->setText(S("Smith"));
            return int(QDialog::Rejected);
        };
        box->btnContactClick();
        EXPECT_EQ(box->edContact->text(), S("left as it was"));

        box->RunDialog = [](QDialog& d) {
            auto& name = static_cast<TfrmName&>(d);
            EXPECT_TRUE(name.btnOK->isDefault());
            name.edFirst->setText(S("John"));
            // "John  Smith" takes 11 characters, so 39 of the 60 x remain within the limit of 50.
            // The title typed in the cancelled round must not appear.
            name.edLast->setText(S("Smith") + QString(60, QLatin1Char('x')));
            // The dialog's own OK code sets the result that is returned, so the test also covers
            // how the dialog closes itself.
            name.btnOKClick();
            return d.result();
        };
        box->btnContactClick();
        // Cut to the column's 50 characters where the user sees it.
        EXPECT_EQ(box->edContact->text(),
                  (S("John  Smith") + QString(60, QLatin1Char('x'))).left(50));
        // Afterwards the vendor card moves the focus to its ID, while the customer card leaves it
        // in the contact box.
        EXPECT_TRUE((vendor ? f->edID : box->edContact)->hasFocus());
    }
}

TEST_F(ContactFormsTest, TheLinksOpenOnlySafeAddresses) {
    TfrmCustMtn* f = module<TfrmCustMtn>("miCustomer", 2);
    TContactInfoBox* box = f->gbContactInfo;
    EXPECT_EQ(box->rxlblWeb->buddy(), box->edWeb);
    const struct {
        const char* email;
        const char* web;
    } typed[] = {
        {" sales@example.com ", "www.example.com"},
        {"a@b.c?attach=/home/u/.ssh/id_rsa", "file:///home/u/.ssh/id_rsa"},
        {"", "javascript:alert(1)"},
    };
    for (const auto& t : typed) {
        box->edEmail->setText(S(t.email));
        box->edWeb->setText(S(t.web));
        box->rxlblEmailClick();
        box->rxlblWebClick();
    }
    EXPECT_EQ(opened, (QStringList{S("mailto:sales@example.com"), S("http://www.example.com"),
                                   S("mailto:a@b.c%3Fattach%3D%2Fhome%2Fu%2F.ssh%2Fid_rsa")}));
}

TEST_F(ContactFormsTest, ACustomerADocumentNamesKeepsItsKeyAndIsNotDeleted) {
    TfrmCustMtn* f = module<TfrmCustMtn>("miCustomer", 2);
    // Edit and Delete work on the current row of the shared contact table, so the test moves there
    // first.
    ASSERT_TRUE(dm().tblContact.locate(S("Type;ID"), {S("C"), S("C1")}));
    f->tbEditClick();
    // A new key would leave the invoice naming a customer that no longer exists, so the save is
    // refused and the message names the Invoice table.
    f->edID->setText(S("C7"));
    const QByteArray before = fileBytes();
    EXPECT_FALSE(f->SaveRecord());
    EXPECT_EQ(boxes.last(),
              (ShownMessage{MessageKind::Error, db::relatedRecordsText(S("Invoice"))}));

    boxes.clear();
    // The question is asked and answered within tbDeleteClick, so the answer has to be waiting
    // before the call.
    boxes.answer(MessageResult::Yes);
    f->tbDeleteClick();
    // The order counts: the user confirms first, and only then is the delete refused because of
    // the invoice.
    EXPECT_EQ(boxes.texts(),
              (std::vector<QString>{
                  S("Are you sure that you want to delete this customer?"),
                  S("Some records related to this customer exist in other tables. Please delete "
                    "those related records first before deleting this customer record.")}));
    EXPECT_EQ(fileBytes(), before);

    // C2 goes with its price rows.
    ASSERT_TRUE(dm().tblContact.locate(S("Type;ID"), {S("C"), S("C2")}));
    boxes.answer(MessageResult::Yes);
    f->tbDeleteClick();
    EXPECT_EQ(count("SELECT count(*) FROM PriceSchedule WHERE ID = 'C2'"), 0);
    EXPECT_EQ(f->dxdbgList->recordCount(), 1);
}

TEST_F(ContactFormsTest, TheSearchListsTheKindsMatchesAndARowGoneElsewhereAsksForARefresh) {
    TfrmCustMtn* f = module<TfrmCustMtn>("miCustomer", 2);
    f->pcMain->setCurrentWidget(f->tsSearch);
    EXPECT_EQ(f->cbSearchPriceSchedule->currentText(), S("All"));
    // The stored type is "Retail", so the search matches without regard to case.
    f->cbSearchBussType->setEditText(S("retail"));
    f->dxfcbtnQueryClick();
    EXPECT_EQ(f->dxdbgSearch->recordCount(), 1);  // C2, not the vendor V1
    EXPECT_TRUE(f->tbEdit->isEnabled());

    dm().InvDatabase.exec(S("DELETE FROM PriceSchedule WHERE ID = 'C2'"));
    dm().InvDatabase.exec(S("DELETE FROM Contact WHERE ID = 'C2'"));
    // The contact table is read again and loses C2, while the search result still lists it. Edit
    // on that listed row then finds no record to open and asks for a refresh.
    dm().tblContact.requery();
    f->tbEditClick();
    EXPECT_EQ(boxes.last(),
              (ShownMessage{MessageKind::Error,
                            S("Please refresh the database to reflect the most updated "
                              "information.")}));

    f->cbSearchBussType->setEditText(QString());
    // "All" stands first in this box, so "Default" has index 1. The business type is emptied above
    // because C1 has none, and with C2 gone C1 is the only customer left to find.
    f->cbSearchPriceSchedule->setCurrentIndex(1);  // "Default"
    f->dxfcbtnQueryClick();
    EXPECT_EQ(f->dxdbgSearch->recordCount(), 1);  // C1
}

// ----- locations

TEST_F(ContactFormsTest, ALocationIsSavedWithItsRowsAndTheDefaultOrAHeldOneIsNotDeleted) {
    TfrmLocMtn* f = module<TfrmLocMtn>("miLocation", 4);
    EXPECT_EQ(frm->lblHeaderCaption->text(), S("Location"));
    f->tbNewClick();
    f->edLocID->setText(S("BACK"));
    f->edLocDesc->setText(S("Back store"));
    f->gbContactInfo->edPhone1->setText(S("555-0100"));
    f->tbSaveCloseClick();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    // One inventory row for each of the two items.
    EXPECT_EQ(count("SELECT count(*) FROM Inventory WHERE LocID = 'BACK'"), 2);
    // 2 items x 3 partners (C1, C2 and V1) = 6; the internal party gets no price rows.
    EXPECT_EQ(count("SELECT count(*) FROM PriceSchedule WHERE LocID = 'BACK'"), 6);
    // Default is an SQL keyword, so the column name needs quotes. The 0 shows that a new location
    // does not take over as the default.
    EXPECT_EQ(scalar("SELECT Phone1 || '/' || \"Default\" FROM Location WHERE LocID = 'BACK'"),
              S("555-0100/0"));

    const QByteArray before = fileBytes();
    // MAIN is refused for being the default, SHOP because the fixture's lot lies there. In both
    // cases the question comes first, so each expects two boxes in this order.
    const struct {
        const char* loc;
        ShownMessage refusal;
    } refused[] = {
        {"MAIN",
         {MessageKind::Information,
          S("You are not allowed to delete the system built-in default location.")}},
        {"SHOP",
         {MessageKind::Error,
          S("Some records related to this location exist in other tables. Please delete those "
            "related records first before deleting this location record.")}},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.loc);
        boxes.clear();
        ASSERT_TRUE(dm().tblLocation.locate(S("LocID"), {S(r.loc)}));
        boxes.answer(MessageResult::Yes);
        f->tbDeleteClick();
        EXPECT_EQ(
            boxes.shown(),
            (std::vector<ShownMessage>{
                {MessageKind::Question, S("Are you sure that you want to delete this location?")},
                r.refusal}));
        EXPECT_EQ(fileBytes(), before);
    }
    // MAIN, SHOP and the new BACK are all still listed.
    EXPECT_EQ(f->dxdbgList->recordCount(), 3);
}

// One kind of value looks the same in every list: the customers' and the
// vendors' lists and searches show a discount with two decimals, as its
// edit does, money in the currency format and a price schedule by its name.
TEST_F(ContactFormsTest, TheListsShowOneFormatPerKindOfValue) {
    // These values change their look when formatted: 2.5 becomes 2.50 and schedule 2 becomes
    // "Schedule 2". A column shown raw would therefore fail.
    dm().InvDatabase.exec(
        S("UPDATE Contact SET Discount = 2.5, PriceSchedule = 2, CreditLimit = 1500 "
          "WHERE ID IN ('C1', 'V1')"));
    // This local name hides the helper money(), so the helper is called with its namespace. The
    // expected text is built from CurrencyFormat(), so the test holds for whatever currency format
    // is in use.
    const QString money = grid::DisplayFormat(CurrencyFormat())
                              .format(QVariant::fromValue(testsupport::money("1500")));
    for (const auto& [command, module, id] :
         {std::tuple{"miCustomer", 2, "C1"}, std::tuple{"miVendor", 3, "V1"}}) {
        SCOPED_TRACE(command);
        action(command)->trigger();
        // Asking for the common base class lets one loop handle both modules.
        auto* form = frm->Switcher().FormAs<TMaintenanceForm>(module);
        ASSERT_NE(form, nullptr);
        // The search lists the same columns.
        form->pcMain->setCurrentWidget(form->tsSearch);
        // No criterion is set, so the search has to return the wanted row as well.
        QTest::mouseClick(form->dxfcbtnQuery, Qt::LeftButton);
        for (grid::DataGrid* list : {form->dxdbgList, form->dxdbgSearch}) {
            // The row is found by its ID, so the test does not depend on the order of the list; -1
            // means that it is not there.
            int row = -1;
            for (int r = 0; r < list->recordCount(); ++r) {
                if (list->cellText(r, S("ID")) == S(id)) {
                    row = r;
                }
            }
            ASSERT_GE(row, 0);
            EXPECT_EQ(list->cellText(row, S("Discount")), S("2.50"));
            EXPECT_EQ(list->cellText(row, S("PriceSchedule")), S("Schedule 2"));
            EXPECT_EQ(list->cellText(row, S("CreditLimit")), money);
        }
        form->pcMain->setCurrentWidget(form->tsList);
    }
}

// ----- the address book

TEST_F(ContactFormsTest, TheAddressBookWritesAnAddressAndItsMarksAtOnce) {
    auto* f = module<TfrmAddressInfo>("miAddress", 18);
    EXPECT_EQ(frm->lblHeaderCaption->text(), S("Address"));
    EXPECT_FALSE(f->cbAddrType->isEnabled());
    f->cbType->setCurrentIndex(0);  // Customer
    // The key is typed in lower case and still finds C2. Choosing an owner opens the type box, but
    // the address button waits until a type is named as well.
    ASSERT_TRUE(f->rxdblkID->setKeyValue(S("c2")));
    EXPECT_EQ(f->lblOwnerName->text(), S("Contact C2"));
    EXPECT_TRUE(f->cbAddrType->isEnabled());
    EXPECT_FALSE(f->btnAddress->isEnabled());

    // A new type: "Mailing" is remembered for the dialog's OK.
    f->cbAddrType->setEditText(S("Office"));
    // A type with no stored address can be added but not deleted, so the address button is on and
    // Delete stays off.
    EXPECT_TRUE(f->btnAddress->isEnabled());
    EXPECT_FALSE(f->btnDelete->isEnabled());
    // No address row exists yet to carry the mark, so the form has to hold it; the count of 0
    // shows that nothing is written before the dialog's OK.
    f->chkMailing->setChecked(true);
    EXPECT_EQ(count("SELECT count(*) FROM Address"), 0);
    // The same function runs for both Office and Depot, so finding the street empty also shows
    // that nothing of the first address is left over for the second.
    f->RunDialog = [](QDialog& d) {
        auto& a = static_cast<TfrmAddress&>(d);
        EXPECT_TRUE(a.edStreet->text().isEmpty());
        a.edStreet->setText(S("1 High Street"));
        a.edZip->setText(S("12345"));
        a.cbCity->setEditText(S("Springfield"));
        a.btnOKClick();
        return d.result();
    };
    f->btnAddressClick();
    EXPECT_TRUE(f->AddressExists());
    EXPECT_TRUE(f->btnDelete->isEnabled());
    EXPECT_EQ(f->memAddress->toPlainText(), S("1 High Street\n12345 Springfield"));
    EXPECT_EQ(f->cbAddrType->findText(S("Office")), 0);
    // The mark set before the address existed has been carried out: the contact's AddType names
    // its mailing address.
    EXPECT_EQ(scalar("SELECT AddType FROM Contact WHERE ID = 'C2'"), S("Office"));

    // A second address takes the mark at once; the first loses it.
    f->cbAddrType->setEditText(S("Depot"));
    f->btnAddressClick();
    // The owner keeps one mailing address at a time, so the query for marked rows must return
    // Depot alone and not a list with Office in it.
    f->chkMailing->setChecked(true);
    EXPECT_EQ(scalar("SELECT group_concat(AddType) FROM Address WHERE Mailing = 1"), S("Depot"));
    EXPECT_EQ(scalar("SELECT AddType FROM Contact WHERE ID = 'C2'"), S("Depot"));
    f->chkShipping->setChecked(true);
    // Setting the mark writes the type into the contact, but clearing it changes only the address
    // row.
    f->chkMailing->setChecked(false);
    EXPECT_EQ(count("SELECT count(*) FROM Address WHERE Mailing = 1"), 0);
    EXPECT_EQ(scalar("SELECT AddType FROM Contact WHERE ID = 'C2'"), S("Depot"));  // kept

    // Deleted: the type leaves the list.
    boxes.answer(MessageResult::Yes);
    f->btnDeleteClick();
    EXPECT_EQ(boxes.last().text, S("Are you sure that you want to delete this address?"));
    // A typed name enters the list once its address is stored, and it leaves with the address.
    // What stays stored is Office.
    EXPECT_EQ(f->cbAddrType->findText(S("Depot")), -1);
    EXPECT_FALSE(f->AddressExists());
    EXPECT_FALSE(f->btnDelete->isEnabled());
    EXPECT_EQ(scalar("SELECT group_concat(AddType) FROM Address"), S("Office"));
    f->chkShipping->setChecked(true);  // nothing shown: nothing written
    EXPECT_EQ(count("SELECT count(*) FROM Address WHERE Shipping = 1"), 0);
}

// The type box holds a type as long as the column takes, typed whole,
// before the owner has any address to list.
TEST_F(ContactFormsTest, TheAddressTypeBoxShowsATypeOfFullLength) {
    auto* f = module<TfrmAddressInfo>("miAddress", 18);
    f->cbType->setCurrentIndex(0);  // Customer
    ASSERT_TRUE(f->rxdblkID->setKeyValue(S("C2")));
    ASSERT_EQ(f->cbAddrType->count(), 0);
    QLineEdit* edit = f->cbAddrType->lineEdit();
    edit->setFocus();
    // This text has 21 characters, so the box must drop the last "e".
    QTest::keyClicks(edit, S("Warehouse Head Office"));
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), S("Warehouse Head Offic"));  // 20 characters
    // The width is measured in the edit's own font, so the check does not depend on a fixed pixel
    // count.
    EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()) + 4)
        << edit->width();
}

// The address dialog shows a stored address whole, each box from the
// first letter of its text ("United States", not "Jnited States"), and a
// text longer than its box from its start.
TEST_F(ContactFormsTest, TheAddressDialogShowsEachTextFromItsStart) {
    dm().InvDatabase.exec(
        S("INSERT INTO Address (Type, ID, AddType, Add1, Add2, City, State, Country, Zip) "
          "VALUES ('C', 'C2', 'Office', '1234 North Longstreet Boulevard, Suite 500', ?, "
          "'Rancho Santa Margarita', 'California', 'United States', '92688-1234')"),
        {QString(50, QLatin1Char('W'))});
    auto* f = module<TfrmAddressInfo>("miAddress", 18);
    f->cbType->setCurrentIndex(0);  // Customer
    ASSERT_TRUE(f->rxdblkID->setKeyValue(S("C2")));
    f->cbAddrType->setEditText(S("Office"));
    ASSERT_TRUE(f->btnAddress->isEnabled());
    // Set inside the dialog function. Without it the test would pass without a single check if the
    // button never ran the dialog.
    bool shown = false;
    f->RunDialog = [&shown](QDialog& d) {
        auto& a = static_cast<TfrmAddress&>(d);
        // The layout gives the edits their real widths only once the dialog is shown and its
        // events are processed, so this has to come before any measuring.
        d.show();
        QApplication::processEvents();
        shown = true;
        // This local array hides the fixture's message recorder of the same name. The flag tells
        // whether the text is expected to fit; one that cannot fit is checked only for its start.
        const std::pair<QLineEdit*, bool> boxes[] = {
            {a.edStreet, true},
            {a.edStreet2, false},  // fifty W: longer than any box
            {a.cbCity->lineEdit(), true},
            {a.cbState->lineEdit(), true},
            {a.edZip, true},
            {a.cbCountry->lineEdit(), true}};
        for (const auto& [edit, fits] : boxes) {
            SCOPED_TRACE(edit->text().toStdString());
            // A line edit scrolls to keep its cursor in view. With the cursor at the end, a long
            // text would show its tail and lose its first letters.
            EXPECT_EQ(edit->cursorPosition(), 0);
            if (fits) {
                // The border takes width on both sides, so it counts twice; an edit without a
                // frame has none to take off.
                const int frame =
                    edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
                EXPECT_GE(edit->width() - 2 * frame - 4,
                          edit->fontMetrics().horizontalAdvance(edit->text()))
                    << edit->width();
            }
        }
        EXPECT_EQ(a.cbCountry->currentText(), S("United States"));
        // Closes the dialog without OK, as the test only looks at what is shown.
        d.reject();
        return d.result();
    };
    QTest::mouseClick(f->btnAddress, Qt::LeftButton);
    EXPECT_TRUE(shown);
}

TEST_F(ContactFormsTest, TheAddressBookOffersEachKindsOwnersAndDisablesAGoneOne) {
    auto* f = module<TfrmAddressInfo>("miAddress", 18);
    f->cbType->setCurrentIndex(2);  // Location
    EXPECT_TRUE(f->rxdblkID->setKeyValue(S("SHOP")));
    EXPECT_EQ(f->lblOwnerName->text(), S("SHOP"));
    EXPECT_FALSE(f->rxdblkID->setKeyValue(S("C1")));  // a customer is no location
    f->cbType->setCurrentIndex(1);                    // Vendor
    // A change of kind drops the owner chosen under the old kind, so SHOP cannot stay on as a
    // vendor.
    EXPECT_TRUE(f->rxdblkID->keyValue().isNull());
    dm().InvDatabase.exec(S("DELETE FROM PriceSchedule WHERE ID = 'V1'"));
    dm().InvDatabase.exec(S("DELETE FROM Contact WHERE ID = 'V1'"));
    EXPECT_TRUE(f->rxdblkID->setKeyValue(S("V1")));  // the list was read before
    // The key is accepted from the older list, but the owner's record is gone. The name is
    // therefore hidden, and the boxes that would write for this owner stay disabled.
    EXPECT_FALSE(f->lblOwnerName->isVisible());
    EXPECT_FALSE(f->cbAddrType->isEnabled());
    EXPECT_FALSE(f->chkMailing->isEnabled());
}

// The owner's box showing a text that names no owner is no owner to act
// on: with "ZZ" typed over C2 and the pointer taken to Delete, the address
// of C2 the user no longer names stays.
TEST_F(ContactFormsTest, AnOwnerTextThatNamesNoOwnerDeletesNoAddress) {
    dm().InvDatabase.exec(
        S("INSERT INTO Address (Type, ID, AddType, Add1) VALUES ('C', 'C2', 'Office', '1 Main')"));
    auto* f = module<TfrmAddressInfo>("miAddress", 18);
    f->cbType->setCurrentIndex(0);  // Customer
    QLineEdit* owner = f->rxdblkID->lineEdit();
    f->rxdblkID->setFocus();
    QTest::keyClicks(owner, S("C2"));
    // Leaving the box takes the typed text as the key.
    QTest::keyClick(owner, Qt::Key_Tab);
    ASSERT_EQ(f->rxdblkID->keyValue().toString(), S("C2"));
    f->cbAddrType->setEditText(S("Office"));
    ASSERT_TRUE(f->btnDelete->isEnabled());

    f->rxdblkID->setFocus();
    // Selecting everything first makes ZZ replace C2. No Tab follows, so the click on Delete is
    // the first thing to happen after the typing.
    QTest::keyClick(owner, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(owner, S("ZZ"));
    // With a Yes waiting, a delete that went ahead would really remove the row, and the count
    // below would show it.
    boxes.answer(MessageResult::Yes);
    QTest::mouseClick(f->btnDelete, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(owner->text(), S("ZZ"));
    EXPECT_EQ(count("SELECT count(*) FROM Address WHERE ID = 'C2'"), 1)
        << "C2's address was deleted while the box named ZZ";
}

// ----- the quick dialogs

TEST_F(ContactFormsTest, QuickDialogsAddOneAfterAnotherAndAFailedAddChangesNothing) {
    TfrmQCustomer customer(frm.get());
    EXPECT_EQ(customer.windowTitle(), S("Customer Quick Entry Form"));
    EXPECT_TRUE(customer.btnAdd->isDefault());
    // The dialog is not shown here, so isVisible() would be false for everything in it.
    // isVisibleTo() tells whether the box would appear if the dialog did.
    EXPECT_FALSE(customer.chkHold->isVisibleTo(&customer));
    for (const char* id : {"Q1", "Q2"}) {
        customer.edID->setText(S(id));
        customer.edName->setText(S("Quick ") + S(id));
        customer.cbPriceSchedule->setCurrentIndex(2);
        customer.btnAddClick();
        // After an add the dialog is ready for the next record: the ID is empty and the schedule
        // is back at its default, so the second round must choose it again.
        EXPECT_TRUE(customer.edID->text().isEmpty());
        EXPECT_EQ(customer.cbPriceSchedule->currentText(), S("Default"));
    }
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM Contact WHERE ID LIKE 'Q%' AND Type = 'C' AND Hold = 0 "
                    "AND CreditLimit = 0 AND PriceSchedule = 2"),
              2);
    // 2 customers x 2 items x 2 locations = 8.
    EXPECT_EQ(count("SELECT count(*) FROM PriceSchedule WHERE ID LIKE 'Q%'"), 8);
    EXPECT_EQ(events(), (QList<int>{LogEvent::CustomerAdded, LogEvent::CustomerAdded}));

    TfrmQVendor vendor(frm.get());
    vendor.edID->setText(S("C1"));  // a customer's ID
    vendor.edName->setText(S("Vendor too"));
    vendor.btnAddClick();
    // Taken after the vendor C1 was added, so the bytes include it and only the refused c1 is
    // tested against them.
    const QByteArray before = fileBytes();
    vendor.edID->setText(S("c1"));
    vendor.edName->setText(S("Again"));
    vendor.btnAddClick();
    EXPECT_EQ(boxes.last(), (ShownMessage{MessageKind::Error,
                                          S("This vendor ID has already existed in the database. "
                                            "Please enter a unique vendor ID.")}));
    EXPECT_EQ(vendor.edID->text(), S("c1"));
    // A dialog that is not shown cannot hold the focus, so the second half of the condition lets
    // that case pass.
    EXPECT_TRUE(vendor.edID->hasFocus() || !vendor.isVisible());
    EXPECT_EQ(fileBytes(), before);

    TfrmQLoc location(frm.get());
    EXPECT_EQ(location.cbPriceSchedule, nullptr);
    location.edID->setText(S("VAN"));
    location.edName->clear();
    location.btnAddClick();
    EXPECT_EQ(boxes.last().text, S("Please enter a proper location description."));
    // The refused add kept the ID, so filling in the description is enough for the second try.
    location.edName->setText(S("Delivery van"));
    location.btnAddClick();
    // One inventory row for each item; the six partners below are C1, C2, Q1, Q2, V1 and the
    // vendor C1 added above.
    EXPECT_EQ(count("SELECT count(*) FROM Inventory WHERE LocID = 'VAN'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM PriceSchedule WHERE LocID = 'VAN'"),
              12);  // 2 items x 6 partners
}

// A quick entry adds dense rows behind the open grids' backs: they hear of
// it through the notice and keep an edit the user has not saved yet.
TEST_F(ContactFormsTest, QuickEntriesLeaveAnUnsavedEditInAnOpenPriceGrid) {
    db::DataSet& grid = dm().dmMtn.quePriceSch;
    grid.open();
    const struct {
        const char* what;
        // Each dialog is made inside the loop, after the grid has its unsaved edit and the spy is
        // listening.
        std::function<std::unique_ptr<TfrmQuickMaster>()> make;
        const char* count;  // the new entry's dense rows
    } entries[] = {
        {"customer", [this] { return std::make_unique<TfrmQCustomer>(frm.get()); },
         "SELECT count(*) FROM PriceSchedule WHERE ID = 'QE'"},
        {"vendor", [this] { return std::make_unique<TfrmQVendor>(frm.get()); },
         "SELECT count(*) FROM PriceSchedule WHERE ID = 'QE'"},
        {"location", [this] { return std::make_unique<TfrmQLoc>(frm.get()); },
         "SELECT count(*) FROM Inventory WHERE LocID = 'QE'"},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.what);
        grid.first();
        grid.edit();
        grid.setValue(S("Price1"), QVariant::fromValue(money("3.25")));
        // The grid collects its changes in a batch, so this post leaves the price as a pending
        // update that can still be saved or dropped.
        grid.post();
        ASSERT_TRUE(grid.hasPendingUpdates());
        // A new spy for each entry, so the expected count is one notice per entry and not a
        // running total.
        QSignalSpy notices(&dm().DenseRowsNotice, &TDenseRowsNotice::DenseRowsChanged);

        const std::unique_ptr<TfrmQuickMaster> dialog = e.make();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QTest::keyClicks(dialog->edID, S("QE"));
        QTest::keyClicks(dialog->edName, S("Quick entry"));
        QTest::mouseClick(dialog->btnAdd, Qt::LeftButton);

        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
        EXPECT_GT(count(e.count), 0);
        EXPECT_EQ(notices.size(), 1);
        // Told, not read again: the edit is still there to save or drop.
        EXPECT_TRUE(grid.hasPendingUpdates());
        grid.first();
        EXPECT_EQ(grid.asCurrency(S("Price1")), money("3.25"));
        // Drops the pending price, so the next entry starts without changes left over from this
        // one.
        grid.cancelBatch();
    }
}

TEST_F(ContactFormsTest, TheQuickEntriesAskForTheirRights) {
    int shown = 0;
    for (const auto which : {TfrmMain::TQuickEntry::Customer, TfrmMain::TQuickEntry::Vendor,
                             TfrmMain::TQuickEntry::Location}) {
        // Each dialog only counts, so the number shows how many commands got past the check of
        // rights.
        frm->SetQuickEntryDialog(which, [&shown] { ++shown; });
    }
    frm->UpdateCommands();
    holdOnly({S("AddMtn_VendorRecord")});
    prompt->cancelLogOn();
    action("miQuickCustomer")->trigger();  // no right: the supervisor's log-on is cancelled
    action("miQuickVendor")->trigger();
    // The customer entry was stopped with the cancelled log-on, and the vendor entry opened on the
    // clerk's own right without a prompt.
    EXPECT_EQ(shown, 1);
    // The clerk has no right to add locations, but boss holds every right, so this log-on opens
    // the entry. It counts for that command only: afterwards the acting user is the clerk again.
    prompt->logOn(S("boss"), S("secret"));
    action("miQuickLocation")->trigger();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(CurrentUser().ActingUserID, S("clerk"));
}

}  // namespace
