// The address book: random sequences of marks ticked and cleared, addresses
// written and deleted, some failing midway, against a model of what the
// book must then hold; two workstations marking at once; the memo lines
// and the name composition.

#include "master/rules/address_book.h"
#include "master/rules/person_name.h"
#include "tests/master/master_test_support.h"

#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <latch>
#include <map>
#include <thread>

namespace {

using mastertest::S;

// A customer, a vendor with the customer's ID and a location.
QString bookFile(testsupport::TempDir& dir) {
    const QString path = dir.file(S("book.zqv"));
    mastertest::newCompanyFile(path);
    db::Connection c;
    c.open(path);
    c.exec(S("PRAGMA synchronous = OFF"));
    testsupport::CompanyBuilder(c)
        .location(S("MAIN"), true)
        .contact(S("C"), S("P1"))
        .contact(S("V"), S("P1"));
    return path;
}

// Step::owner and the keys of Model are indexes into this array. The first two owners share the ID
// P1, so a statement that filters by ID alone would mix their addresses.
const TAddressOwner kOwners[] = {{S("C"), S("P1")}, {S("V"), S("P1")}, {S("L"), S("MAIN")}};
// Two spellings of one type, and two others.
const char* kTypes[] = {"Office", "OFFICE", "Depot", "Home"};

enum Op { kSave, kMark, kDelete, kOps };

// One random operation on the book. The two mark flags change meaning with op, and a delete
// ignores both.
struct Step {
    int op;
    // Index into kOwners.
    int owner;
    // Index into kTypes; 0 and 1 name the same address, since types are compared without letter
    // case.
    int type;
    bool mailing;   // kSave: the marks written; kMark: which mark (true: mailing)
    bool shipping;  // kSave: the marks written; kMark: ticked (true) or cleared
    bool fail;      // the step's last write is refused
};

// RapidCheck finds this overload by its argument type and prints failing sequences with it. The
// flags appear as digits: "10" means mailing true, shipping false.
void showValue(const Step& s, std::ostream& os) {
    os << "{op " << s.op << ", owner " << s.owner << ", type " << kTypes[s.type] << ", "
       << s.mailing << s.shipping << (s.fail ? ", failing}" : "}");
}

// What the book must hold: per owner, its addresses (by type, letter case
// ignored) with their marks, and the contact's AddType.
struct Model {
    struct Marks {
        // The type as the last save wrote it; the map key holds it in lower case.
        QString spelling;
        bool mailing = false;
        bool shipping = false;
    };
    // Outer key: index into kOwners. Inner key: the type in lower case, so "Office" and "OFFICE"
    // fall on one entry.
    std::map<int, std::map<QString, Marks>> rows;
    // Has no entry until a mailing mark is first set for the contact; check() then expects an
    // empty AddType.
    std::map<int, QString> addType;

    // Drops one kind of mark from all addresses of the owner and leaves the other kind alone.
    // Looking up an owner without rows adds an empty map, which check() treats like a missing one.
    void clear(int owner, bool mailing) {
        for (auto& [key, marks] : rows[owner]) {
            (mailing ? marks.mailing : marks.shipping) = false;
        }
    }
};

// Runs steps on a real company file and holds the rules to compare it with: apply() performs a
// step, expect() predicts its outcome and moves the model on, check() compares the two. expect()
// is static and touches the model alone, so the prediction can't lean on what the database did.
class Book {
  public:
    explicit Book(const QString& path) {
        c.open(path);
        c.exec(S("PRAGMA synchronous = OFF"));
    }

    // Runs the step; true when it raised.
    bool apply(const Step& s) {
        const TAddressOwner& owner = kOwners[s.owner];
        const QString type = S(kTypes[s.type]);
        // A failure is staged with triggers that abort the write. They are TEMP triggers, kept in
        // the connection's temporary schema, so the company file itself is unchanged by them and
        // can still be compared byte for byte after the refusal.
        if (s.fail) {
            // The last write of every operation: the contact's AddType, the
            // address row itself, or the delete.
            c.exec(
                S("CREATE TEMP TRIGGER refuse_contact BEFORE UPDATE ON main.Contact BEGIN "
                  "SELECT RAISE(ABORT, 'refused'); END"));
            // The trigger fires per row, so deleting an address that doesn't exist still succeeds;
            // expect() counts on that.
            c.exec(
                S("CREATE TEMP TRIGGER refuse_delete BEFORE DELETE ON main.Address BEGIN "
                  "SELECT RAISE(ABORT, 'refused'); END"));
            // Saving a location's address updates no contact, so here the insert has to be
            // refused. For a contact the insert is let through, so that the failure strikes after
            // the address row was written and the rollback has something to undo.
            if (s.op == kSave && !owner.IsContact()) {
                c.exec(
                    S("CREATE TEMP TRIGGER refuse_insert BEFORE INSERT ON main.Address BEGIN "
                      "SELECT RAISE(ABORT, 'refused'); END"));
            }
        }
        bool raised = false;
        try {
            switch (s.op) {
                case kSave: {
                    TAddress a;
                    a.AddType = type;
                    a.City = S("Town");
                    a.Mailing = s.mailing;
                    a.Shipping = s.shipping;
                    SaveAddress(c, owner, a);
                    break;
                }
                case kMark:
                    SetAddressMark(c, owner, type,
                                   s.mailing ? TAddressMark::Mailing : TAddressMark::Shipping,
                                   s.shipping);
                    break;
                default:
                    DeleteAddress(c, owner, type);
                    break;
            }
        } catch (const std::exception&) {
            raised = true;
        }
        // The triggers must go before the next step, which would otherwise be refused too, or fail
        // to create triggers of the same name. IF EXISTS is needed because refuse_insert is made
        // for some steps only.
        if (s.fail) {
            c.exec(S("DROP TRIGGER IF EXISTS temp.refuse_contact"));
            c.exec(S("DROP TRIGGER IF EXISTS temp.refuse_delete"));
            c.exec(S("DROP TRIGGER IF EXISTS temp.refuse_insert"));
        }
        return raised;
    }

    // Whether the step raises, and the model after it.
    static bool expect(const Step& s, Model& m) {
        // Each path that returns true leaves the marks, rows and AddType of the model as they
        // were, since a step that raises must change nothing.
        const TAddressOwner& owner = kOwners[s.owner];
        const QString type = S(kTypes[s.type]);
        const QString key = type.toLower();
        auto& rows = m.rows[s.owner];
        const bool exists = rows.contains(key);
        switch (s.op) {
            case kSave:
                // A failing step raises only if it reaches a refused write. A contact's address
                // saved without the mailing mark doesn't touch Contact.AddType, so that save
                // succeeds even with fail set.
                if (s.fail && (s.mailing || !owner.IsContact())) {
                    return true;
                }
                // The owner's old marks are cleared before the row is written; the other way
                // round, the new row would lose its own mark.
                if (s.mailing) {
                    m.clear(s.owner, true);
                }
                if (s.shipping) {
                    m.clear(s.owner, false);
                }
                // A save replaces the whole entry. Saving "OFFICE" without marks over a marked
                // "Office" leaves one row, spelled "OFFICE", with no marks.
                rows[key] = {type, s.mailing, s.shipping};
                if (s.mailing && owner.IsContact()) {
                    m.addType[s.owner] = type;
                }
                return false;
            case kMark: {
                const bool mailing = s.mailing;
                const bool on = s.shipping;
                // Clearing a mark by the name of a missing address is no error; only ticking one
                // is.
                if (on && !exists) {
                    return true;  // gone: a stale row
                }
                // Of the mark operations, only ticking mailing for a contact updates AddType, so
                // ticking shipping or clearing goes through despite fail.
                if (on && mailing && owner.IsContact() && s.fail) {
                    return true;
                }
                // Runs for clearing as well as ticking, and for the owner as a whole: clearing the
                // mailing mark by the name "Depot" also takes it off "Office".
                m.clear(s.owner, mailing);
                // Ticking doesn't respell the row. With "Office" stored, ticking mailing as
                // "OFFICE" keeps the row's spelling but sets the contact's AddType to "OFFICE".
                if (on) {
                    (mailing ? rows[key].mailing : rows[key].shipping) = true;
                    if (mailing && owner.IsContact()) {
                        m.addType[s.owner] = type;  // as typed; keys ignore case
                    }
                }
                return false;
            }
            default:
                // With no row to delete, the delete trigger has nothing to fire on and the step
                // succeeds.
                if (s.fail && exists) {
                    return true;
                }
                // addType is left alone: the contact goes on remembering a type whose address is
                // deleted.
                rows.erase(key);
                return false;
        }
    }

    // Compares all three owners after each step, not just the one the step named, so a write that
    // spills over to another owner shows up at once.
    void check(const Model& m) {
        for (int o = 0; o < 3; ++o) {
            const TAddressOwner& owner = kOwners[o];
            db::Statement st(c, S("SELECT AddType, Mailing, Shipping FROM Address WHERE Type = ? "
                                  "AND ID = ? ORDER BY lower(AddType)"));
            st.bindAll({owner.Type, owner.ID});
            std::map<QString, Model::Marks> stored;
            int mailing = 0;
            int shipping = 0;
            while (st.next()) {
                const QString type = st.value(0).toString();
                stored[type.toLower()] = {type, st.value(1).toBool(), st.value(2).toBool()};
                mailing += st.value(1).toInt();
                shipping += st.value(2).toInt();
            }
            // Counted from the stored rows, so the rule of one mark of each kind per owner is
            // checked even if the model itself were wrong.
            RC_ASSERT(mailing <= 1);
            RC_ASSERT(shipping <= 1);
            const auto expected =
                m.rows.contains(o) ? m.rows.at(o) : std::map<QString, Model::Marks>{};
            // Equal sizes, together with each expected key being found below, mean that no extra
            // address is stored.
            RC_ASSERT(stored.size() == expected.size());
            for (const auto& [key, marks] : expected) {
                RC_ASSERT(stored.contains(key));
                RC_ASSERT(stored.at(key).spelling == marks.spelling);
                RC_ASSERT(stored.at(key).mailing == marks.mailing);
                RC_ASSERT(stored.at(key).shipping == marks.shipping);
            }
            if (owner.IsContact()) {
                // NULL and an empty AddType count as the same: both mean that no mailing address
                // was ever marked.
                const QString addType =
                    c.scalar(
                         S("SELECT coalesce(AddType, '') FROM Contact WHERE Type = ? AND ID = ?"),
                         {owner.Type, owner.ID})
                        .toString();
                RC_ASSERT(addType == (m.addType.contains(o) ? m.addType.at(o) : QString()));
            }
        }
    }

    db::Connection c;
};

// Out of eight steps, about three save, four mark and one deletes, so that addresses live long
// enough to be marked. About one step in five is set to fail. inRange leaves out its upper bound,
// so the owners are 0 to 2 and the types 0 to 3.
rc::Gen<Step> genStep() {
    return rc::gen::build<Step>(
        rc::gen::set(&Step::op, rc::gen::weightedOneOf<int>({{3, rc::gen::just(int(kSave))},
                                                             {4, rc::gen::just(int(kMark))},
                                                             {1, rc::gen::just(int(kDelete))}})),
        rc::gen::set(&Step::owner, rc::gen::inRange(0, 3)),
        rc::gen::set(&Step::type, rc::gen::inRange(0, 4)),
        rc::gen::set(&Step::mailing, rc::gen::arbitrary<bool>()),
        rc::gen::set(&Step::shipping, rc::gen::arbitrary<bool>()),
        rc::gen::set(&Step::fail, rc::gen::weightedOneOf<bool>(
                                      {{4, rc::gen::just(false)}, {1, rc::gen::just(true)}})));
}

QString templateBook() {
    // Built once and then copied, because creating a company file for each random sequence would
    // be slow. The folder is declared before the path, which is made inside it.
    static testsupport::TempDir dir;
    static const QString path = bookFile(dir);
    return path;
}

}  // namespace

RC_GTEST_PROP(AddressBook, OneMarkOfEachKindPerOwnerAndAFailedStepChangesNothing, ()) {
    testsupport::TempDir dir;
    const QString path = dir.file(S("c.zqv"));
    RC_ASSERT(QFile::copy(templateBook(), path));
    Book book(path);
    Model model;
    // The inner draw fixes the length, 1 to 29 steps; the outer one fills the sequence.
    const auto steps = *rc::gen::container<std::vector<Step>>(*rc::gen::inRange(1, 30), genStep());
    for (const Step& s : steps) {
        // Has to be read before the step is applied; it is the state a refused step must leave
        // behind.
        const QByteArray before = mastertest::fileBytes(path);
        // Called exactly once per step, since it also advances the model.
        const bool raises = Book::expect(s, model);
        RC_ASSERT(book.apply(s) == raises);
        // Holds after success and refusal alike: a transaction left open would swallow the
        // following steps.
        RC_ASSERT(!book.c.inTransaction());
        if (raises) {
            RC_ASSERT(mastertest::fileBytes(path) == before);
        }
        book.check(model);
    }
}

namespace {

TEST(AddressBook, TwoWorkstationsMarkingAtOnceLeaveOneMark) {
    testsupport::TempDir dir;
    const QString path = bookFile(dir);
    {
        // Both addresses start without marks, in a connection of their own that ends with this
        // block, before the threads open theirs.
        db::Connection c;
        c.open(path);
        for (const char* type : {"Office", "Depot"}) {
            TAddress a;
            a.AddType = S(type);
            SaveAddress(c, kOwners[0], a);
        }
    }
    // Even rounds tick shipping, odd ones mailing, each time on two different addresses of the
    // same customer.
    for (int round = 0; round < 10; ++round) {
        // Holds each thread until both have opened the file, so that the two marks really compete.
        std::latch start(2);
        // Each thread has its own connection, as a workstation would. An exception leaving the
        // thread would end the whole program, so the loser of the race has to wait its turn
        // instead of raising.
        const auto tick = [&](const char* type, TAddressMark mark) {
            db::Connection c;
            c.open(path);
            start.arrive_and_wait();
            SetAddressMark(c, kOwners[0], S(type), mark, true);
        };
        std::thread a(tick, "Office", round % 2 ? TAddressMark::Mailing : TAddressMark::Shipping);
        std::thread b(tick, "Depot", round % 2 ? TAddressMark::Mailing : TAddressMark::Shipping);
        a.join();
        b.join();
        db::Connection c;
        c.open(path);
        // Round 0 ticks shipping only, so no mailing mark exists yet. From round 1 on one is set
        // and the shipping rounds must not disturb it.
        EXPECT_EQ(c.scalar(S("SELECT sum(Mailing) FROM Address")).toInt(), round == 0 ? 0 : 1);
        EXPECT_EQ(c.scalar(S("SELECT sum(Shipping) FROM Address")).toInt(), 1);
        // If the mark and the contact's AddType were written in separate transactions, Office
        // could win the one and Depot the other.
        if (round % 2) {
            // The contact remembers the mailing address that stayed marked.
            EXPECT_EQ(c.scalar(S("SELECT AddType FROM Contact WHERE Type = 'C'")),
                      c.scalar(S("SELECT AddType FROM Address WHERE Mailing = 1")));
        }
    }
}

TEST(AddressBook, AnOwnersAddressesAreFoundAndMarkedWithinItsOwnKindOnly) {
    testsupport::TempDir dir;
    db::Connection c;
    c.open(bookFile(dir));
    TAddress office;
    // The blanks around the type and the street are there to be trimmed by the save; the lookups
    // below expect the bare text.
    office.AddType = S(" Office ");
    office.Add1 = S(" 1 High Street ");
    office.Mailing = true;
    SaveAddress(c, kOwners[0], office);
    office.Mailing = false;
    office.Shipping = true;
    SaveAddress(c, kOwners[1], office);  // the vendor with the customer's ID
    TAddress depot;
    depot.AddType = S("Depot");
    depot.Shipping = true;
    SaveAddress(c, kOwners[0], depot);

    // Sorted by type, not by order of saving: Office was saved first.
    EXPECT_EQ(AddressTypesOf(c, kOwners[0]), (QStringList{S("Depot"), S("Office")}));
    EXPECT_EQ(FindAddress(c, kOwners[0], S("office"))->Add1, S("1 High Street"));
    EXPECT_FALSE(FindAddress(c, kOwners[2], S("Office")).has_value());
    EXPECT_EQ(MarkedAddress(c, kOwners[0], TAddressMark::Mailing)->AddType, S("Office"));
    EXPECT_EQ(MarkedAddress(c, kOwners[0], TAddressMark::Shipping)->AddType, S("Depot"));
    EXPECT_EQ(MarkedAddress(c, kOwners[1], TAddressMark::Shipping)->AddType, S("Office"));
    EXPECT_EQ(AddressOwnerName(c, kOwners[1]), S("Contact P1"));
    EXPECT_EQ(AddressOwnerName(c, kOwners[2]), S("MAIN"));
    EXPECT_FALSE(AddressOwnerName(c, {S("C"), S("NOBODY")}).has_value());

    // Clearing the mark leaves the contact's address type; so does a delete.
    SetAddressMark(c, kOwners[0], S("Office"), TAddressMark::Mailing, false);
    // Another spelling than the stored one, which must still find the row.
    DeleteAddress(c, kOwners[0], S("OFFICE"));
    EXPECT_EQ(AddressTypesOf(c, kOwners[0]), QStringList{S("Depot")});
    EXPECT_EQ(c.scalar(S("SELECT AddType FROM Contact WHERE Type = 'C'")).toString(), S("Office"));
    // Ticking an address that is gone is refused.
    EXPECT_THROW(SetAddressMark(c, kOwners[0], S("Office"), TAddressMark::Shipping, true),
                 db::DbError);
    // The refused tick must not have cleared the mark that Depot already held.
    EXPECT_EQ(MarkedAddress(c, kOwners[0], TAddressMark::Shipping)->AddType, S("Depot"));
}

struct MemoCase {
    const char* add1;
    const char* add2;
    const char* zip;
    const char* city;
    const char* state;
    const char* country;
    // The expected lines, top to bottom; empty when no part is filled.
    QStringList lines;
};

class MemoLines : public ::testing::TestWithParam<MemoCase> {};

TEST_P(MemoLines, ShowEachFilledPartOnItsLine) {
    const MemoCase& p = GetParam();
    TAddress a;
    a.Add1 = S(p.add1);
    a.Add2 = S(p.add2);
    a.Zip = S(p.zip);
    a.City = S(p.city);
    a.State = S(p.state);
    a.Country = S(p.country);
    EXPECT_EQ(AddressMemoLines(a), p.lines);
}

// Zip and city share one line, "62701 Springfield", and the other parts have one each. Parts are
// trimmed first, and one with nothing but blanks gives no line.
INSTANTIATE_TEST_SUITE_P(
    Table, MemoLines,
    ::testing::Values(
        MemoCase{"", "", "", "Springfield", "", "", {S("Springfield")}},
        MemoCase{"", "", " 12345 ", " Springfield ", "", "", {S("12345 Springfield")}},
        MemoCase{"", "", "12345", "", "", "", {S("12345")}},
        MemoCase{" 1 Main St ", "  ", "", "", " IL ", "USA", {S("1 Main St"), S("IL"), S("USA")}},
        MemoCase{"1 Main St",
                 "Unit 4",
                 "62701",
                 "Springfield",
                 "IL",
                 "USA",
                 {S("1 Main St"), S("Unit 4"), S("62701 Springfield"), S("IL"), S("USA")}},
        MemoCase{" ", "", " ", " ", "", " ", {}}));

struct NameCase {
    const char* title;
    const char* first;
    const char* middle;
    const char* last;
    const char* suffix;
    const char* name;
};

class NameComposition : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameComposition, JoinsThePartsWithOneBlankEach) {
    const NameCase& p = GetParam();
    EXPECT_EQ(ComposeName({S(p.title), S(p.first), S(p.middle), S(p.last), S(p.suffix)}),
              S(p.name));
}

// An empty part between two filled ones keeps its separator: John, no middle name, Smith gives two
// blanks, and Ms. with neither first nor middle name before Lee gives three. Parts are trimmed
// before joining and blanks at the ends of the result dropped, so "Lee PhD" starts without any.
INSTANTIATE_TEST_SUITE_P(Table, NameComposition,
                         ::testing::Values(NameCase{"", "", "", "", "", ""},
                                           NameCase{" Mr. ", " John ", "", "", "", "Mr. John"},
                                           NameCase{"", "John", "", "Smith", "", "John  Smith"},
                                           NameCase{"Dr.", "Ann", "B.", "Lee", "Jr.",
                                                    "Dr. Ann B. Lee Jr."},
                                           NameCase{"", "", "", "Lee", "PhD", "Lee PhD"},
                                           NameCase{"Ms.", "", "", "Lee", "", "Ms.   Lee"}));

}  // namespace
