// Random adds, key changes and deletes of items, units, locations,
// customers and vendors through the maintenance frame, some failing midway
// and some refused: after every step each item has exactly one Inventory
// row per location and one PriceSchedule row per location and trading
// partner, no dense row or conversion names a record that is gone, and a
// step that failed left the file byte for byte as it was.

#include "master/rules/item_rules.h"
#include "master/rules/unit_rules.h"
#include "tests/master/master_test_support.h"

#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

namespace {

using mastertest::S;

enum Kind { kItem, kUnit, kLocation, kCustomer, kVendor, kKinds };
enum Action { kAdd, kRekey, kDelete, kLot, kActions };

struct Step {
    int kind;
    int action;
    int id;      // the record acted on, among the pool
    int newId;   // the key a rekey gives
    int failAt;  // the progress step that fails, 0: none
};

void showValue(const Step& s, std::ostream& os) {
    os << "{kind " << s.kind << ", action " << s.action << ", id " << s.id << ", new " << s.newId
       << ", fail at " << s.failAt << '}';
}

// Keys differ in letter case too, so that a key in other case meets the
// one stored.
const char* kPool[] = {"K1", "k1", "K2", "K3"};

const TMaintenanceMember& member(int kind) {
    switch (kind) {
        case kItem:
            return MaintenanceMember::Item();
        case kUnit:
            return MaintenanceMember::Unit();
        case kLocation:
            return MaintenanceMember::Location();
        case kCustomer:
            return MaintenanceMember::Customer();
        default:
            return MaintenanceMember::Vendor();
    }
}

class Run {
  public:
    explicit Run(const QString& path) : path_(path), co(path) {
        co.c.exec(S("PRAGMA synchronous = OFF"));
        SaveUnit(co.work(), co.units, {S("PCS"), S("")}, true);
        co.progress = &progress;
    }

    db::DataSet& table(int kind) {
        switch (kind) {
            case kItem:
                return co.items;
            case kUnit:
                return co.units;
            case kLocation:
                return co.locations;
            default:
                return co.contacts;
        }
    }

    // Moves the kind's data set to the record `id`, or when it is not
    // there to another of the pool; false when the kind has none.
    bool show(int kind, const QString& id) {
        const TMaintenanceMember& m = member(kind);
        const QString fields = m.Key.join(QLatin1Char(';'));
        if (table(kind).locate(fields, m.KeyOf({id}))) {
            return true;
        }
        for (const char* other : kPool) {
            if (table(kind).locate(fields, m.KeyOf({S(other)}))) {
                return true;
            }
        }
        return false;
    }

    TMasterRecord record(int kind, const QString& id, bool isNew) {
        TMasterRecord r;
        r.New = isNew;
        const TMaintenanceMember& m = member(kind);
        if (kind == kLocation) {
            r.Columns = {{S("LocID"), id}, {S("LocDesc"), S("Place ") + id}};
        } else {
            r.Columns = {{S("Type"), m.FixedKeyValue}, {S("ID"), id}, {S("Name"), S("Party")}};
        }
        return r;
    }

    void save(int kind, const QString& id, bool isNew) {
        if (kind == kItem) {
            TItemCard c;
            c.ItemID = id;
            c.ItemDesc = S("Item");
            c.UOM = S("PCS");
            SaveItem(co.work(), co.items, c, isNew);
        } else if (kind == kUnit) {
            SaveUnit(co.work(), co.units, {id, S("")}, isNew);
        } else {
            SaveMasterRecord(member(kind), table(kind), record(kind, id, isNew), co.work());
        }
    }

    // One step; true when it changed nothing (refused, failed or void).
    bool apply(const Step& s) {
        const QString id = S(kPool[s.id]);
        progress.failAt = s.failAt > 0 ? s.failAt : -1;
        try {
            switch (s.action) {
                case kAdd:
                    save(s.kind, id, true);
                    return false;
                case kRekey:
                    if (!show(s.kind, id)) {
                        return true;
                    }
                    save(s.kind, S(kPool[s.newId]), false);
                    return false;
                case kDelete:
                    if (!show(s.kind, id)) {
                        return true;
                    }
                    if (s.kind == kUnit) {
                        DeleteUnit(co.work(), co.units);
                    } else {
                        DeleteMasterRecord(member(s.kind), table(s.kind), co.work());
                    }
                    return false;
                default:
                    // A lot of the item at the first location: it holds both.
                    co.c.exec(S("INSERT INTO StockIn (ItemID, Type, DocNo, Num, LocID, "
                                "Qty, Factor, UOM, Balance) SELECT ?, 'R', 1, 1, LocID, 1, "
                                "1, 'PCS', 1 FROM Location ORDER BY LocID LIMIT 1"),
                              {id});
                    return false;
            }
        } catch (const std::exception&) {
            return true;
        }
    }

    void checkInvariants() {
        const auto none = [this](const char* sql) { RC_ASSERT(co.count(S(sql)) == 0); };
        // One dense row for every pair, and no other.
        none(
            "SELECT count(*) FROM Item i, Location l WHERE (SELECT count(*) FROM Inventory v "
            "WHERE v.ItemID = i.ItemID AND v.LocID = l.LocID) <> 1");
        none(
            "SELECT count(*) FROM Item i, Location l, Contact c WHERE c.Type <> 'I' AND (SELECT "
            "count(*) FROM PriceSchedule p WHERE p.ItemID = i.ItemID AND p.LocID = l.LocID AND "
            "p.Type = c.Type AND p.ID = c.ID) <> 1");
        none(
            "SELECT count(*) FROM Inventory v WHERE NOT EXISTS (SELECT 1 FROM Item i WHERE "
            "i.ItemID = v.ItemID) OR NOT EXISTS (SELECT 1 FROM Location l WHERE l.LocID = "
            "v.LocID)");
        none(
            "SELECT count(*) FROM PriceSchedule p WHERE NOT EXISTS (SELECT 1 FROM Item i WHERE "
            "i.ItemID = p.ItemID) OR NOT EXISTS (SELECT 1 FROM Location l WHERE l.LocID = "
            "p.LocID) OR NOT EXISTS (SELECT 1 FROM Contact c WHERE c.Type = p.Type AND c.ID = "
            "p.ID AND c.Type <> 'I')");
        // Every unit has its native conversion, and no conversion names a
        // unit that is gone.
        none(
            "SELECT count(*) FROM UOM u WHERE NOT EXISTS (SELECT 1 FROM Conversion c WHERE "
            "c.UOMID = u.UOMID AND c.ConvertedUOM = u.UOMID)");
        none(
            "SELECT count(*) FROM Conversion c WHERE NOT EXISTS (SELECT 1 FROM UOM u WHERE "
            "u.UOMID = c.UOMID) OR NOT EXISTS (SELECT 1 FROM UOM u WHERE u.UOMID = "
            "c.ConvertedUOM)");
        // The data sets show what the file holds.
        RC_ASSERT(co.items.recordCount() == co.rows("Item"));
        RC_ASSERT(co.units.recordCount() == co.rows("UOM"));
        RC_ASSERT(co.locations.recordCount() == co.rows("Location"));
        RC_ASSERT(co.contacts.recordCount() == co.rows("Contact"));
        for (db::DataSet* ds : {&co.items, &co.units, &co.locations, &co.contacts}) {
            RC_ASSERT(ds->state() == db::DataSetState::Browse);
        }
    }

    QString path_;
    mastertest::Company co;
    mastertest::RecordingProgress progress;
};

rc::Gen<Step> genStep() {
    return rc::gen::build<Step>(
        rc::gen::set(&Step::kind, rc::gen::inRange(0, int(kKinds))),
        rc::gen::set(&Step::action, rc::gen::weightedOneOf<int>({{4, rc::gen::just(int(kAdd))},
                                                                 {2, rc::gen::just(int(kRekey))},
                                                                 {1, rc::gen::just(int(kDelete))},
                                                                 {1, rc::gen::just(int(kLot))}})),
        rc::gen::set(&Step::id, rc::gen::inRange(0, 4)),
        rc::gen::set(&Step::newId, rc::gen::inRange(0, 4)),
        rc::gen::set(&Step::failAt, rc::gen::weightedOneOf<int>(
                                        {{4, rc::gen::just(0)}, {1, rc::gen::inRange(1, 4)}})));
}

QString templateFile() {
    static testsupport::TempDir dir;
    static const QString path = [] {
        const QString p = dir.file(S("template.zqv"));
        mastertest::newCompanyFile(p);
        return p;
    }();
    return path;
}

}  // namespace

RC_GTEST_PROP(MasterRecords, DenseRowsStayCompleteAndFailuresChangeNothing, ()) {
    testsupport::TempDir dir;
    const QString path = dir.file(S("c.zqv"));
    RC_ASSERT(QFile::copy(templateFile(), path));
    Run run(path);
    const auto steps = *rc::gen::container<std::vector<Step>>(*rc::gen::inRange(1, 24), genStep());
    for (const Step& s : steps) {
        const QByteArray before = mastertest::fileBytes(path);
        const bool unchanged = run.apply(s);
        RC_ASSERT(!run.co.c.inTransaction());
        if (unchanged) {
            RC_ASSERT(mastertest::fileBytes(path) == before);
        }
        run.checkInvariants();
    }
}
