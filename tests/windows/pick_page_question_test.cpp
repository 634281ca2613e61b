// "Do you want to save the changes?" asked on a document's lots page, as
// users meet it: lots picked there and not yet confirmed are what the
// screen shows, so Yes takes them as Confirm would (through Confirm's own
// checks) and then saves; a Confirm refused saves nothing, says why and
// keeps the user on the page. Picks only looked at are those the lines
// hold already: the lines are saved as the user left them, and lines made
// again from changed picks keep what the user gave them where their lot
// stays. Every way of leaving (the Document menu's keys, the side bar,
// closing the program) answers Yes the same way. The company file is read
// afterwards.

#include "data/reg_settings.h"
#include "platform/widgets/side_bar.h"
#include "stock/transfer_form.h"
#include "tests/windows/document_fixture.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <ostream>
#include <string>

namespace {

// How the user leaves the document whose question is answered Yes.
enum class Way { DocumentMenu, SideBar, CloseProgram };

const char* wayName(Way way) {
    switch (way) {
        case Way::DocumentMenu:
            return "DocumentMenu";
        case Way::SideBar:
            return "SideBar";
        case Way::CloseProgram:
            return "CloseProgram";
    }
    return "";
}

// Beside the fixture's company: the items MAINS, SCREW, HAMMER and GLUE
// counted in PC, and PASTE, discontinued (which the item look-ups hide);
// lots of 20 MAINS, 10 GLUE and 5 PASTE at L1.
class PickPageQuestionTest : public DocumentWindowTest {
  protected:
    void addToCompany(db::Connection& c) override {
        testsupport::CompanyBuilder::ItemPrices prices;
        prices.uCost = money("1");
        prices.uPrice = money("3");
        testsupport::CompanyBuilder builder(c);
        for (const char* item : {"MAINS", "SCREW", "HAMMER", "GLUE", "PASTE"}) {
            builder.item(S(item), S("PC"), prices);
        }
        c.exec(S("UPDATE Item SET Discontinue = 1 WHERE ItemID = 'PASTE'"));
        for (const auto& [item, qty] :
             {std::pair{"MAINS", 20.0}, std::pair{"GLUE", 10.0}, std::pair{"PASTE", 5.0}}) {
            stocktest::receiveLot(c, stocktest::line(item, "L1", qty, "1", "PC"));
        }
        // Boxes of 12 PC, which may be taken by the piece.
        stocktest::receiveLot(c, stocktest::line("C3", "L1", 2, "1", "BOX"));
    }

    static const DocumentKind& kindNamed(const char* name) {
        for (const DocumentKind& k : kKinds) {
            if (std::string(k.name) == name) {
                return k;
            }
        }
        ADD_FAILURE() << "no kind " << name;
        return kKinds.front();
    }

    // A new document of the table's kind `name` for its party (a transfer
    // from L1 to L2), its lots page opened by Alt+O from the lines.
    void newOnItsLots(const char* name) {
        const DocumentKind& kind = kindNamed(name);
        RegSettings().Inv_Issue = kind.issueMode;
        form = enter(kind.command, kind.module);
        ASSERT_NE(form, nullptr);
        form->tbNew->trigger();
        chooseParty(kind);
        if (auto* transfer = dynamic_cast<TfrmTransfer*>(form)) {
            ASSERT_TRUE(transfer->rxdblkLocFrom->setKeyValue(S("L1")));
            ASSERT_TRUE(transfer->rxdblkLocTo->setKeyValue(S("L2")));
        }
        view()->setFocus();
        press(Qt::Key_O, Qt::AltModifier);
        ASSERT_TRUE(form->OffsetShown());
    }

    qint64 lotOf(const char* item) {
        return qint64(scalar(S("SELECT AutoKey FROM StockIn WHERE ItemID = '%1'").arg(S(item))));
    }

    // The cursor on `column` of the lot `lot` of the page shown, the
    // keyboard in the lots.
    static void goToLot(TOffsetPage& page, qint64 lot, const char* column = "Proposed") {
        db::DataSet& q = page.Query();
        ASSERT_TRUE(q.locate(S("AutoKey"), {lot}));
        page.dxdbgOffset->setCurrentSourceRow(q.recNo());
        page.dxdbgOffset->setCurrentColumn(S(column));
        page.dxdbgOffset->view()->setFocus();
        QCoreApplication::processEvents();
    }
    // Types `text` into that cell and takes it with Enter.
    static void typeInto(TOffsetPage& page, qint64 lot, const char* text,
                         const char* column = "Proposed") {
        ASSERT_NO_FATAL_FAILURE(goToLot(page, lot, column));
        type(text);
        press(Qt::Key_Return);
    }

    // Types `text` over what that cell holds and takes it with Enter.
    static void typeOver(TOffsetPage& page, qint64 lot, const char* text,
                         const char* column = "Proposed") {
        ASSERT_NO_FATAL_FAILURE(goToLot(page, lot, column));
        press(Qt::Key_A, Qt::ControlModifier);
        type(text);
        press(Qt::Key_Return);
    }

    // Types `text` into `column` of the line `row` and leaves the cell by
    // Tab.
    void typeInLine(int row, const char* column, const QString& text) {
        form->dxdbgDetail->setCurrentSourceRow(row);
        form->dxdbgDetail->setCurrentColumn(S(column));
        view()->setFocus();
        QCoreApplication::processEvents();
        type(text.toUtf8().constData());
        press(Qt::Key_Tab);
    }

    // Leaves for the quotations by the Document menu's keys, Alt+D then Q,
    // from wherever the keyboard is.
    void leaveByDocumentMenu() {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_D, Qt::AltModifier);
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr) << "no menu opened from " << focus->objectName().toStdString();
        QTest::keyClick(menu, Qt::Key_Q);
        // The offscreen platform leaves the closed menu active; a desktop
        // gives the main window back its keys.
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(frm.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    }
    // Leaves for the quotations by a click on their side bar item, its
    // group opened by a click on the group's caption.
    void leaveBySideBar() {
        widgets::SideBar* bar = frm->dxSideBar1;
        QAction* quotations = action("miQuotation");
        for (int g = 0; g < bar->groupCount(); ++g) {
            QTest::mouseClick(bar->groupButton(g), Qt::LeftButton);
            for (int i = 0; QToolButton* item = bar->itemButton(i); ++i) {
                if (item->defaultAction() == quotations) {
                    QTest::mouseClick(item, Qt::LeftButton);
                    return;
                }
            }
        }
        FAIL() << "the side bar offers no quotations";
    }
    // Leaves by `way`; true when the program or module was left.
    bool leave(Way way) {
        switch (way) {
            case Way::DocumentMenu:
                leaveByDocumentMenu();
                break;
            case Way::SideBar:
                leaveBySideBar();
                break;
            case Way::CloseProgram:
                return frm->close();
        }
        return frm->Switcher().GetActiveModule() == 22;
    }

    // The company file as another program reads it: after the program
    // closed, the window's own connection is gone.
    QVariant stored(const QString& sql) {
        db::Connection file;
        file.open(path);
        return file.scalar(sql);
    }
};

// ---------------------------------------------------------------- the trials' two cases

// A cash order (not in issue mode) of three typed lines, a GLUE lot picked
// on its lots page with 2 and Enter, no Confirm, left by the Document menu
// for the quotations: Yes stores the four lines the screen held.
TEST_F(PickPageQuestionTest, YesStoresTheCashOrdersLotPickedAndNotConfirmed) {
    form = enter("miCashOrder", 23);
    ASSERT_NE(form, nullptr);
    form->tbNew->trigger();
    chooseParty(kindNamed("CashOrder"));
    view()->setFocus();
    typeLine("MAINS", "4");
    press(Qt::Key_Down);
    typeLine("SCREW", "50");
    press(Qt::Key_Down);
    typeLine("HAMMER", "1");
    press(Qt::Key_O, Qt::AltModifier);
    auto* cash = dynamic_cast<TfrmTradeDocument*>(form);
    ASSERT_NE(cash, nullptr);
    ASSERT_TRUE(cash->OffsetShown());
    typeInto(*cash->pgOffset, lotOf("GLUE"), "2");

    boxes.clear();
    boxes.answer(MessageResult::Yes);
    ASSERT_NO_FATAL_FAILURE(leaveByDocumentMenu());
    ASSERT_EQ(boxes.shown().size(), 1u) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().text, S("Do you want to save the changes?"));
    EXPECT_EQ(frm->Switcher().GetActiveModule(), 22);
    EXPECT_EQ(stored(S("SELECT group_concat(ItemID || ' ' || Qty, ', ') FROM "
                       "(SELECT ItemID, Qty FROM CashOrderDetail ORDER BY Num)"))
                  .toString(),
              S("MAINS 4.0, SCREW 50.0, HAMMER 1.0, GLUE 2.0"));
    // Outside issue mode the lots are left alone.
    EXPECT_EQ(stored(S("SELECT Balance FROM StockIn WHERE ItemID = 'GLUE'")).toDouble(), 10);
}

// An invoice in issue mode: MAINS 2 picked and confirmed, Offset again, 5
// typed over the 2 with Enter, left by the Document menu: Yes stores the
// 5 shown, in the invoice, its Issue and the lot, not the 2 confirmed
// before.
TEST_F(PickPageQuestionTest, YesStoresTheQuantityShownNotTheOneConfirmedBefore) {
    ASSERT_NO_FATAL_FAILURE(newOnItsLots("InvoiceInIssueMode"));
    const qint64 mains = lotOf("MAINS");
    typeInto(*form->pgOffset, mains, "2");
    press(Qt::Key_I, Qt::AltModifier);  // Confirm
    ASSERT_FALSE(form->OffsetShown()) << boxes.last().text.toStdString();
    ASSERT_EQ(buffer().recordCount(), 1);
    press(Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(form->OffsetShown());
    ASSERT_NO_FATAL_FAILURE(goToLot(*form->pgOffset, mains));
    press(Qt::Key_A, Qt::ControlModifier);
    type("5");
    press(Qt::Key_Return);

    boxes.clear();
    boxes.answer(MessageResult::Yes);
    ASSERT_NO_FATAL_FAILURE(leaveByDocumentMenu());
    ASSERT_EQ(boxes.shown().size(), 1u) << boxes.last().text.toStdString();
    EXPECT_EQ(frm->Switcher().GetActiveModule(), 22);
    EXPECT_EQ(stored(S("SELECT group_concat(ItemID || ' ' || Qty) FROM InvoiceDetail")).toString(),
              S("MAINS 5.0"));
    EXPECT_EQ(stored(S("SELECT group_concat(ItemID || ' ' || Qty) FROM IssueDetail")).toString(),
              S("MAINS 5.0"));
    EXPECT_EQ(stored(S("SELECT group_concat(ItemID || ' ' || Qty) FROM StockOut")).toString(),
              S("MAINS 5.0"));
    EXPECT_EQ(stored(S("SELECT Balance FROM StockIn WHERE AutoKey = %1").arg(mains)).toDouble(),
              15);
}

// ---------------------------------------------------------------- a Confirm refused

// What Confirm refuses: `typed` into `column` of the lot of `lotItem` on
// the lots page of a new document for C1 (left in its cell, or taken by
// Enter), refused with a message that begins with `told`.
struct RefusedPick {
    const char* name;
    const char* kind;
    const char* lotItem;
    const char* column;
    const char* typed;
    bool takeWithEnter;
    const char* told;
};

void PrintTo(const RefusedPick& c, std::ostream* os) {
    *os << c.name;
}

class RefusedPickTest : public PickPageQuestionTest,
                        public ::testing::WithParamInterface<RefusedPick> {};

// Whatever Confirm refuses, Yes refuses as well: it says why, nothing is
// stored, and the user stays on the lots page with the picks; a pick put
// right then saves.
TEST_P(RefusedPickTest, YesStoresNothingAndStaysOnThePage) {
    const RefusedPick& c = GetParam();
    const DocumentKind& kind = kindNamed(c.kind);
    ASSERT_NO_FATAL_FAILURE(newOnItsLots(c.kind));
    const qint64 lot = lotOf(c.lotItem);
    ASSERT_NO_FATAL_FAILURE(goToLot(*form->pgOffset, lot, c.column));
    type(c.typed);
    if (c.takeWithEnter) {
        press(Qt::Key_Return);
    }
    const QVariant stockOut = stored(S("SELECT count(*) FROM StockOut"));

    boxes.clear();
    boxes.answer(MessageResult::Yes);
    ASSERT_NO_FATAL_FAILURE(leaveByDocumentMenu());
    ASSERT_EQ(boxes.shown().size(), 2u) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.shown().front().text, S("Do you want to save the changes?"));
    EXPECT_TRUE(boxes.last().text.startsWith(S(c.told))) << boxes.last().text.toStdString();
    EXPECT_EQ(frm->Switcher().GetActiveModule(), kind.module);
    EXPECT_TRUE(form->OffsetShown());
    EXPECT_EQ(stored(S("SELECT count(*) FROM StockOut")), stockOut);
    EXPECT_EQ(stored(S("SELECT count(*) FROM Issue")).toInt(), 0);
    EXPECT_EQ(stored(S("SELECT count(*) FROM Invoice")).toInt(), 0);
    EXPECT_EQ(stored(S("SELECT Balance - Qty FROM StockIn WHERE AutoKey = %1").arg(lot)).toDouble(),
              0);

    // Put right (nothing of the refused lot, 3 of GLUE), Yes saves.
    ASSERT_NO_FATAL_FAILURE(goToLot(*form->pgOffset, lot, c.column));
    press(Qt::Key_Escape);
    stocktest::pickLot(form->pgOffset->Query(), lot, 0);
    ASSERT_NO_FATAL_FAILURE(typeInto(*form->pgOffset, lotOf("GLUE"), "3"));
    boxes.clear();
    boxes.answer(MessageResult::Yes);
    ASSERT_NO_FATAL_FAILURE(leaveByDocumentMenu());
    EXPECT_EQ(frm->Switcher().GetActiveModule(), 22) << boxes.last().text.toStdString();
    EXPECT_EQ(stored(S("SELECT group_concat(ItemID || ' ' || Qty) FROM IssueDetail")).toString(),
              S("GLUE 3.0"));
}

const RefusedPick kRefusedPicks[] = {
    {"IssueUnitOfNoneOfTheItems", "Issue", "GLUE", "ProductUOM", "KG", false,
     "\"KG\" is not a unit of this item."},
    {"InvoiceLotOfAHiddenItem", "InvoiceInIssueMode", "PASTE", "Proposed", "2", true,
     "The selected item is not currently available."},
};

INSTANTIATE_TEST_SUITE_P(Picks, RefusedPickTest, ::testing::ValuesIn(kRefusedPicks),
                         [](const ::testing::TestParamInfo<RefusedPick>& info) {
                             return std::string(info.param.name);
                         });

// Outside issue mode a Confirm stopped at a lot of a hidden item keeps the
// lines made of the lots before it; confirming again once that pick is
// put right adds the rest, never those lots a second time. A cash order:
// a lot 2 and PASTE (discontinued, after it on the page) 2, Confirm
// refused, PASTE's pick taken back, Confirm again. (The lot picked first
// is the one the page shows before PASTE's.)
TEST_F(PickPageQuestionTest, ConfirmAgainAfterAHiddenItemAddsNoLotTwice) {
    ASSERT_NO_FATAL_FAILURE(newOnItsLots("CashOrder"));
    // The lot shown just before PASTE's on the page, whatever its order.
    const qint64 paste = lotOf("PASTE");
    qint64 before = 0;
    QString beforeItem;
    bool reached = false;
    form->pgOffset->Query().forEachRow([&](const db::RowRef& row) {
        reached = reached || row.value(S("AutoKey")).toLongLong() == paste;
        if (!reached) {
            before = row.value(S("AutoKey")).toLongLong();
            beforeItem = row.value(S("ItemID")).toString();
        }
    });
    ASSERT_NE(before, 0) << "no lot before PASTE's on the page";
    typeInto(*form->pgOffset, before, "2");
    typeInto(*form->pgOffset, paste, "2");
    boxes.clear();
    press(Qt::Key_I, Qt::AltModifier);  // Confirm
    ASSERT_TRUE(form->OffsetShown());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.last().text.startsWith(S("The selected item is not currently available.")));
    ASSERT_EQ(buffer().recordCount(), 1);

    ASSERT_NO_FATAL_FAILURE(typeInto(*form->pgOffset, paste, "0"));
    boxes.clear();
    press(Qt::Key_I, Qt::AltModifier);
    ASSERT_FALSE(form->OffsetShown()) << boxes.last().text.toStdString();
    QStringList lines;
    for (int row = 0; row < buffer().recordCount(); ++row) {
        lines << bufferValue(row, "ItemID").toString() + S(" ") +
                     bufferValue(row, "Qty").toString();
    }
    EXPECT_EQ(lines.join(S(", ")), beforeItem + S(" 2"));
}

// ---------------------------------------------------------------- every lots page, every way

struct LeaveCase {
    const char* kind;  // a name of the fixture's table of kinds
    Way way;
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.kind << '/' << wayName(c.way);
}

class PickPageLeaveTest : public PickPageQuestionTest,
                          public ::testing::WithParamInterface<LeaveCase> {};

// A lot picked on a stock document's lots page (4 of the fixture's lot of
// A1 at L1; the write-off writes it down to 1.00), or a trade document's
// in issue mode, and not confirmed: leaving by any way and answering Yes
// stores the document with that line and takes from the lot.
TEST_P(PickPageLeaveTest, YesStoresTheLotPickedAndNotConfirmed) {
    const LeaveCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(newOnItsLots(c.kind));
    const qint64 l1 = lotAt("L1");
    const bool writeOff = std::string(c.kind) == "WriteOff";
    typeInto(*form->pgOffset, l1, writeOff ? "1" : "4", writeOff ? "ProposedCost" : "Proposed");

    boxes.clear();
    boxes.answer(MessageResult::Yes);
    ASSERT_TRUE(leave(c.way)) << boxes.last().text.toStdString();
    ASSERT_EQ(boxes.shown().size(), 1u) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().text, S("Do you want to save the changes?"));
    const QString lot = S("SELECT %2 FROM StockIn WHERE AutoKey = %1").arg(l1);
    if (writeOff) {
        EXPECT_EQ(stored(S("SELECT count(*) FROM WriteOffDetail")).toInt(), 1);
        EXPECT_EQ(stored(lot.arg(S("New_Cost"))).toDouble(), 1);
        return;
    }
    const QString detail =
        kindNamed(c.kind).issueMode ? S("InvoiceDetail") : S("%1Detail").arg(S(c.kind));
    EXPECT_EQ(stored(S("SELECT group_concat(ItemID || ' ' || Qty) FROM %1").arg(detail)).toString(),
              S("A1 4.0"));
    EXPECT_EQ(stored(lot.arg(S("Balance"))).toDouble(), 6);
}

const LeaveCase kLeaveCases[] = {
    {"Issue", Way::DocumentMenu},         {"Issue", Way::SideBar},
    {"Issue", Way::CloseProgram},         {"Transfer", Way::DocumentMenu},
    {"Adjustment", Way::SideBar},         {"WriteOff", Way::CloseProgram},
    {"InvoiceInIssueMode", Way::SideBar},
};

INSTANTIATE_TEST_SUITE_P(Kinds, PickPageLeaveTest, ::testing::ValuesIn(kLeaveCases),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) {
                             return std::string(info.param.kind) + wayName(info.param.way);
                         });

// ---------------------------------------------------------------- the lines' own values

// When Yes is answered after the lines were made from the picks.
enum class YesAfter {
    TheLines,     // from the lines themselves
    ALook,        // Offset, the picks looked at and left as they were
    AnotherPick,  // Offset, MAINS's 2 made 3 and a GLUE lot picked beside it
};

const char* yesAfterName(YesAfter after) {
    switch (after) {
        case YesAfter::TheLines:
            return "FromTheLines";
        case YesAfter::ALook:
            return "AfterALook";
        case YesAfter::AnotherPick:
            return "AfterAnotherPick";
    }
    return "";
}

// `typed` in the cell `field` of the MAINS line, stored as `stored` (a
// `number`: one of that value); an empty `typed` is the expiry date
// 2027-01-15 as the locale writes it.
struct LineValueCase {
    const char* kind;
    const char* field;
    const char* typed;
    const char* stored;
    bool number;
    YesAfter after;
};

void PrintTo(const LineValueCase& c, std::ostream* os) {
    *os << c.kind << '/' << c.field << '/' << yesAfterName(c.after);
}

class LineValueAtYesTest : public PickPageQuestionTest,
                           public ::testing::WithParamInterface<LineValueCase> {};

// A line made from 2 of the MAINS lot, a value typed into one of its cells
// and left by Tab, then Yes on leaving by the Document menu: the value is
// stored, whether Yes came from the lines, after a look at the lots, or
// after the picks changed (the MAINS line stays, with what the user gave
// it; the new GLUE line is the lot's).
TEST_P(LineValueAtYesTest, YesStoresTheValueTypedInTheLine) {
    const LineValueCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(newOnItsLots(c.kind));
    const qint64 mains = lotOf("MAINS");
    ASSERT_NO_FATAL_FAILURE(typeInto(*form->pgOffset, mains, "2"));
    press(Qt::Key_I, Qt::AltModifier);  // Confirm
    ASSERT_FALSE(form->OffsetShown()) << boxes.last().text.toStdString();
    ASSERT_EQ(buffer().recordCount(), 1);
    const QString typed = *c.typed != '\0'
                              ? S(c.typed)
                              : QLocale().toString(QDate(2027, 1, 15), QLocale::ShortFormat);
    ASSERT_NO_FATAL_FAILURE(typeInLine(0, c.field, typed));
    // A value the cell refused would keep it open.
    ASSERT_FALSE(form->dxdbgDetail->isEditing()) << typed.toStdString();
    if (c.after != YesAfter::TheLines) {
        press(Qt::Key_O, Qt::AltModifier);
        ASSERT_TRUE(form->OffsetShown());
    }
    if (c.after == YesAfter::AnotherPick) {
        ASSERT_NO_FATAL_FAILURE(typeOver(*form->pgOffset, mains, "3"));
        ASSERT_NO_FATAL_FAILURE(typeInto(*form->pgOffset, lotOf("GLUE"), "1"));
    }

    boxes.clear();
    boxes.answer(MessageResult::Yes);
    ASSERT_NO_FATAL_FAILURE(leaveByDocumentMenu());
    ASSERT_EQ(boxes.shown().size(), 1u) << boxes.last().text.toStdString();
    EXPECT_EQ(frm->Switcher().GetActiveModule(), 22);
    const bool invoice = kindNamed(c.kind).issueMode;
    const QString detail = invoice ? S("InvoiceDetail") : S("IssueDetail");
    const QString mainsLine = S("SELECT %1 FROM %2 WHERE ItemID = 'MAINS'").arg(S(c.field), detail);
    const QVariant value = stored(mainsLine);
    if (c.number) {
        EXPECT_DOUBLE_EQ(value.toDouble(), S(c.stored).toDouble());
    } else {
        EXPECT_EQ(value.toString(), S(c.stored));
    }
    const bool another = c.after == YesAfter::AnotherPick;
    EXPECT_EQ(stored(S("SELECT group_concat(ItemID || ' ' || Qty, ', ') FROM "
                       "(SELECT ItemID, Qty FROM %1 ORDER BY ItemID)")
                         .arg(detail))
                  .toString(),
              another ? S("GLUE 1.0, MAINS 3.0") : S("MAINS 2.0"));
    if (invoice) {
        // The line's amount and the invoice's total follow the price,
        // discount and tax stored.
        EXPECT_EQ(stored(S("SELECT count(*) FROM InvoiceDetail WHERE abs(ExtPrice - "
                           "UPrice * Qty * (100 - Discount) / 100 * (100 + Tax) / 100) > 0.0001"))
                      .toInt(),
                  0);
        EXPECT_NEAR(stored(S("SELECT GrossTotal FROM Invoice")).toDouble(),
                    stored(S("SELECT sum(ExtPrice) FROM InvoiceDetail")).toDouble(), 0.0001);
    }
}

// Every value a line made from a lot lets the user give it: an issue's
// notes, batch, serial number and expiry date; an invoice's (in issue
// mode) besides them its unit price, discount and tax.
std::vector<LineValueCase> lineValueCases() {
    struct Field {
        const char* field;
        const char* typed;
        const char* stored;
        bool number;
        bool issueToo;
    };
    const Field fields[] = {
        {"SerialNo", "SN7", "SN7", false, true},
        {"UPrice", "9", "9", true, false},
        {"Notes", "fragile", "fragile", false, true},
        {"Batch", "B7", "B7", false, true},
        {"ExpDate", "", "2027-01-15", false, true},
        {"Discount", "5", "5", true, false},
        {"Tax", "7", "7", true, false},
    };
    std::vector<LineValueCase> cases;
    for (const char* kind : {"Issue", "InvoiceInIssueMode"}) {
        for (const Field& f : fields) {
            if (!f.issueToo && std::string(kind) == "Issue") {
                continue;
            }
            for (YesAfter after : {YesAfter::TheLines, YesAfter::ALook, YesAfter::AnotherPick}) {
                cases.push_back({kind, f.field, f.typed, f.stored, f.number, after});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Values, LineValueAtYesTest, ::testing::ValuesIn(lineValueCases()),
                         [](const ::testing::TestParamInfo<LineValueCase>& info) {
                             return std::string(info.param.kind) + info.param.field +
                                    yesAfterName(info.param.after);
                         });

// A price is a price of its unit: a box's lot taken by the piece instead,
// after a look at the lots, keeps the note typed in its line but is priced
// anew, per piece (4.00 a box of 12), rather than keep the 9 typed for a
// box.
TEST_F(PickPageQuestionTest, YesAfterAnotherUnitKeepsTheNoteAndPricesTheLineAnew) {
    ASSERT_NO_FATAL_FAILURE(newOnItsLots("InvoiceInIssueMode"));
    const qint64 boxes12 = lotOf("C3");
    ASSERT_NO_FATAL_FAILURE(typeInto(*form->pgOffset, boxes12, "1"));
    press(Qt::Key_I, Qt::AltModifier);  // Confirm
    ASSERT_FALSE(form->OffsetShown()) << boxes.last().text.toStdString();
    ASSERT_NO_FATAL_FAILURE(typeInLine(0, "Notes", S("fragile")));
    ASSERT_NO_FATAL_FAILURE(typeInLine(0, "UPrice", S("9")));
    press(Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(form->OffsetShown());
    ASSERT_NO_FATAL_FAILURE(typeOver(*form->pgOffset, boxes12, "PC", "ProductUOM"));
    ASSERT_NO_FATAL_FAILURE(typeOver(*form->pgOffset, boxes12, "6"));

    boxes.clear();
    boxes.answer(MessageResult::Yes);
    ASSERT_NO_FATAL_FAILURE(leaveByDocumentMenu());
    ASSERT_EQ(boxes.shown().size(), 1u) << boxes.last().text.toStdString();
    EXPECT_EQ(stored(S("SELECT ItemID || ' ' || Qty || ' ' || UOM || ' ' || Notes FROM "
                       "InvoiceDetail"))
                  .toString(),
              S("C3 6.0 PC fragile"));
    EXPECT_DOUBLE_EQ(stored(S("SELECT UPrice FROM InvoiceDetail")).toDouble(), 0.3333);
}

// ---------------------------------------------------------------- Offset without lines

// Offset pressed on a document without lines reads the lots again: picks
// still on the page from before are put back within what their lots now
// hold, never kept over a balance another workstation has changed. Here a
// cash order's GLUE line, made from a pick of 2, is deleted, another
// workstation leaves 1 in the lot, and Offset is pressed again.
TEST_F(PickPageQuestionTest, OffsetWithoutLinesReadsTheLotsAgain) {
    ASSERT_NO_FATAL_FAILURE(newOnItsLots("CashOrder"));
    const qint64 glue = lotOf("GLUE");
    typeInto(*form->pgOffset, glue, "2");
    press(Qt::Key_I, Qt::AltModifier);  // Confirm
    ASSERT_FALSE(form->OffsetShown()) << boxes.last().text.toStdString();
    ASSERT_EQ(buffer().recordCount(), 1);
    view()->setFocus();
    boxes.answer(MessageResult::Yes);
    press(Qt::Key_Delete);
    ASSERT_TRUE(buffer().isEmpty());

    stocktest::changeElsewhere(path,
                               S("UPDATE StockIn SET Balance = 1 WHERE AutoKey = %1").arg(glue));
    press(Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(form->OffsetShown());
    db::DataSet& lots = form->pgOffset->Query();
    ASSERT_TRUE(lots.locate(S("AutoKey"), {glue}));
    EXPECT_DOUBLE_EQ(lots.asDouble(S("Balance")), 1) << "the lots were not read again";
    EXPECT_DOUBLE_EQ(lots.asDouble(S("Proposed")), 1);
    // Said where the user looks.
    EXPECT_TRUE(statusHint().startsWith(S("The lot holds only 1"))) << statusHint().toStdString();
}

// The same on an issue, whose lines come from its lots alone: 4 of MAINS
// picked and not confirmed, another workstation leaves 1 in the lot, and
// Save, refused for want of lines, opens the lots read again with the
// pick put back within them. (No key of the lots page reaches Save; the
// toolbar's command is run as the refused save runs Offset.)
TEST_F(PickPageQuestionTest, SaveWithoutLinesReadsTheIssuesLotsAgain) {
    ASSERT_NO_FATAL_FAILURE(newOnItsLots("Issue"));
    const qint64 mains = lotOf("MAINS");
    ASSERT_NO_FATAL_FAILURE(typeInto(*form->pgOffset, mains, "4"));
    ASSERT_TRUE(buffer().isEmpty());

    stocktest::changeElsewhere(path,
                               S("UPDATE StockIn SET Balance = 1 WHERE AutoKey = %1").arg(mains));
    boxes.clear();
    form->tbSaveClose->trigger();
    EXPECT_EQ(boxes.last().text, S("There is no detail items yet."));
    ASSERT_TRUE(form->OffsetShown());
    db::DataSet& lots = form->pgOffset->Query();
    ASSERT_TRUE(lots.locate(S("AutoKey"), {mains}));
    EXPECT_DOUBLE_EQ(lots.asDouble(S("Balance")), 1) << "the lots were not read again";
    EXPECT_DOUBLE_EQ(lots.asDouble(S("Proposed")), 1);
    EXPECT_EQ(stored(S("SELECT count(*) FROM Issue")).toInt(), 0);
}

}  // namespace
