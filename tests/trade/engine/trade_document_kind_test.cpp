/*
 * Checks the table that describes the eight trade document kinds and the functions that read it.
 * Expected values are written out per kind and compared with the entry found by kind and by module
 * number. Other tests set stock preferences on a settings object and ask which kinds then issue
 * stock, or ask which contact type a kind takes for a position of the type box. The last test
 * walks columns of the table to make sure that names and numbers used as keys stay distinct.
 */
#include "trade/engine/trade_document_kind.h"

#include "data/app_paths.h"
#include "data/reg_settings.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using K = TradeDocumentKind;

class TradeKindTable : public ::testing::Test {
  protected:
    // Both the program and user paths and the ini file lie in a temporary directory, so the tests
    // do not depend on settings already on the machine.
    TradeKindTable()
        : paths(dir.file(QStringLiteral("program/tallivex")), dir.file(QStringLiteral("user"))),
          settings(dir.file(QStringLiteral("Tallivex.ini")), paths) {}

    // Sets the receive preferences along with the issue ones, so a kind that wrongly read a
    // receive flag as its issue flag would show up. The change is made in the object's fields
    // alone.
    void setAllStockPreferences(bool on) {
        for (bool TRegEdit::*p :
             {&TRegEdit::Quo_Issue, &TRegEdit::SO_Issue, &TRegEdit::DO_Issue, &TRegEdit::CO_Issue,
              &TRegEdit::Inv_Issue, &TRegEdit::PO_Receive, &TRegEdit::CN_Issue,
              &TRegEdit::CN_Receive, &TRegEdit::DN_Issue, &TRegEdit::DN_Receive}) {
            settings.*p = on;
        }
    }

    // Members are built in this order and the later ones use the earlier: paths needs dir, and
    // settings needs both.
    testsupport::TempDir dir;
    TPaths paths;
    TRegEdit settings;
};

// Returns the field names in column order. Joined with blanks they compare with one string, so a
// moved column fails just as a missing one does.
QStringList fields(std::span<const TradeListColumn> columns) {
    QStringList out;
    for (const auto& c : columns) {
        out << QString::fromLatin1(c.field);
    }
    return out;
}

// What entering each kind sets up, from the table alone.
TEST_F(TradeKindTable, EntryOfEachKind) {
    struct Case {
        K kind;
        int module;
        const char* caption;
        const char* firstRow;  // the list's visible first-row fields
        const char* contactFilter;
    };
    const Case cases[] = {
        {K::Quotation, 22, "Quotation", "DocNo ID TranDate Status RefNo GrossTotal NetTotal",
         "Type = 'C'"},
        {K::SalesOrder, 19, "Sales Order",
         "DocNo ID TranDate Status OrderNo RefNo GrossTotal NetTotal", "Type = 'C'"},
        {K::DeliveryOrder, 21, "Delivery Order", "DocNo ID TranDate Status RefNo OrderNo",
         "Type = 'C'"},
        {K::CashOrder, 23, "Cash Order",
         "DocNo ID TranDate Status RefNo OrderNo GrossTotal NetTotal", "Type = 'C'"},
        {K::Invoice, 9, "Invoice", "DocNo ID TranDate Status RefNo OrderNo GrossTotal NetTotal",
         "Type = 'C'"},
        {K::PurchaseOrder, 20, "Purchase Order",
         "DocNo ID TranDate Status RefNo YourQuoNo GrossTotal NetTotal", "Type = 'V'"},
        {K::CreditNote, 24, "Credit Note",
         "DocNo Type ID TranDate Status RefNo YourRefNo GrossTotal NetTotal", ""},
        {K::DebitNote, 25, "Debit Note",
         "DocNo Type ID TranDate Status RefNo YourRefNo GrossTotal NetTotal", ""},
    };
    // Makes a kind added to the table fail here until it gets a case of its own.
    ASSERT_EQ(TradeKinds().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const auto& k = TradeKind(c.kind);
        EXPECT_EQ(k.kind, c.kind);
        EXPECT_EQ(k.module, c.module);
        // Compares addresses, not contents: the lookup by module must return the very entry that
        // the lookup by kind does.
        EXPECT_EQ(TradeKindOfModule(c.module), &k);
        EXPECT_STREQ(k.caption, c.caption);
        EXPECT_EQ(QString::fromLatin1(k.layoutKey), QStringLiteral("Documents\\") + c.caption);
        EXPECT_EQ(fields(k.listFirstRow).join(u' '), QLatin1String(c.firstRow));
        // The number column is captioned like the number box's label says.
        EXPECT_STREQ(k.listFirstRow[0].caption, k.docNoCaption);
        EXPECT_EQ(TradeContactFilter(k), QLatin1String(c.contactFilter));
        // Only the delivery order goes without money, in its list as well.
        const bool listsMoney = fields(k.listFirstRow).contains(QStringLiteral("GrossTotal")) &&
                                fields(k.listHidden).contains(QStringLiteral("Discount$"));
        // True when the total is in the first row and the discount is among the hidden columns. If
        // one of them is missing, a kind with money fails.
        EXPECT_EQ(listsMoney, k.money);
        EXPECT_EQ(k.money, c.kind != K::DeliveryOrder);
    }
    // Module 6 belongs to no trade document, and the lookup answers that with null, which callers
    // have to check.
    EXPECT_EQ(TradeKindOfModule(6), nullptr);
}

TEST_F(TradeKindTable, OffsetModeFollowsTheIssuePreferenceButThePurchaseOrderNeverIssues) {
    for (bool on : {false, true}) {
        setAllStockPreferences(on);
        for (const auto& k : TradeKinds()) {
            SCOPED_TRACE(k.caption);
            // With all preferences on, PO_Receive is on too, and the purchase order must still not
            // be in offset mode.
            EXPECT_EQ(TradeOffsetMode(k, settings), on && k.kind != K::PurchaseOrder);
        }
    }
    // Each kind reads its own preference, not a neighbour's.
    setAllStockPreferences(false);
    // With a single flag on, the set must hold exactly the credit note. The all-on and all-off
    // passes above could not tell a kind that reads another kind's flag.
    settings.CN_Issue = true;
    std::set<K> issuing;
    for (const auto& k : TradeKinds()) {
        if (TradeOffsetMode(k, settings)) {
            issuing.insert(k.kind);
        }
    }
    EXPECT_EQ(issuing, std::set<K>{K::CreditNote});
}

TEST_F(TradeKindTable, CreditAndDebitNotesSwitchBetweenCustomerAndVendor) {
    for (K kind : {K::CreditNote, K::DebitNote}) {
        const auto& k = TradeKind(kind);
        SCOPED_TRACE(k.caption);
        EXPECT_EQ(TradeContactType(k, 0), QStringLiteral("C"));
        EXPECT_EQ(TradeContactType(k, 1), QStringLiteral("V"));
        // With nothing selected in the type box a note has no party type yet, so the result is
        // empty and not a default side.
        EXPECT_EQ(TradeContactType(k, -1), QString());
        EXPECT_STREQ(k.contactLabel, "&ID :");
    }
    // The fixed sides ignore the type box.
    EXPECT_EQ(TradeContactType(TradeKind(K::Invoice), 1), QStringLiteral("C"));
    EXPECT_EQ(TradeContactType(TradeKind(K::PurchaseOrder), 0), QStringLiteral("V"));
}

TEST_F(TradeKindTable, NamesThatMustNotCollide) {
    // Modules, counters, layout keys and widget names are looked up by
    // value elsewhere; two kinds sharing one would mix their documents.
    using Name = const char* TradeDocumentKindInfo::*;
    for (Name column :
         {&TradeDocumentKindInfo::className, &TradeDocumentKindInfo::headerTable,
          &TradeDocumentKindInfo::detailTable, &TradeDocumentKindInfo::listGrid,
          &TradeDocumentKindInfo::lineGrid, &TradeDocumentKindInfo::numberBox,
          &TradeDocumentKindInfo::counterColumn, &TradeDocumentKindInfo::prefixColumn,
          &TradeDocumentKindInfo::right, &TradeDocumentKindInfo::layoutKey,
          &TradeDocumentKindInfo::periodQtyColumn, &TradeDocumentKindInfo::periodValueColumn}) {
        // A fresh set for each column: names must differ between kinds within a column, but two
        // columns may hold the same name. QString compares the text, where a set of char pointers
        // would compare addresses.
        std::set<QString> seen;
        for (const auto& k : TradeKinds()) {
            EXPECT_TRUE(seen.insert(QString::fromLatin1(k.*column)).second) << k.*column;
        }
    }
    // One set serves all three number columns, so a print view may not reuse the module number of
    // another kind or of its own: eight kinds must give 24 different numbers.
    std::set<int> numbers;
    std::set<QString> offsetKeys;
    for (const auto& k : TradeKinds()) {
        for (int n : {k.module, k.printView, k.criteriaModule}) {
            EXPECT_TRUE(numbers.insert(n).second) << n;
        }
        offsetKeys.insert(QString::fromLatin1(k.offsetLayoutKey));
    }
    // Only the quotation borrows another kind's lot-pick layout.
    EXPECT_EQ(offsetKeys.size(), TradeKinds().size() - 1);
    // The count above allows one shared key, seven for eight kinds; this line pins down which two
    // kinds share it.
    EXPECT_STREQ(TradeKind(K::Quotation).offsetLayoutKey, TradeKind(K::SalesOrder).offsetLayoutKey);
}

}  // namespace
