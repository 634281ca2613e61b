/*
 * Opens company files of several versions through ConnectCompanyFile() and OpenCompany(), with the
 * log-on and the message boxes answered from scripts, and checks what an opening asks, changes and
 * leaves behind. The table in VersionCases makes an older file for each row, lets the row alter
 * it, dumps it and opens it; a refused file must match its dump, an opened one must carry the new
 * version. install() has to run before an opening, because it renews the module and hooks the user
 * steps into it, and answers are queued after it. The remaining tests cover a retry after a failed
 * upgrade, a fresh file from the template, and the shared lock.
 */
#include "data/db_version.h"
#include "data/users.h"
#include "platform/db/file_lock.h"
#include "platform/os/message_service.h"
#include "tests/data/tdm_test_support.h"
#include "tests/data/user_test_support.h"

namespace {

using os::MessageKind;
using os::MessageResult;
using os::ShownMessage;
using usertest::RecordingProgress;
using usertest::ScriptedPrompt;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// These texts are matched whole against the boxes shown, so a change of wording in the program has
// to be repeated here letter for letter.
const QString kNewer =
    S("The database that you are going to open is of newer version than this application. In order "
      "to maintain the data integrity, Valdermok Tallivex 2001 will not open this database.");
const QString kUsersQuestion = S(
    "Valdermok Tallivex 2001 is about to upgrade the Users table. Please make sure that all other "
    "users are disconnected from the current database before you proceed to make changes to your "
    "database structure. This upgrade process might fail if Valdermok Tallivex 2001 cannot have "
    "exclusive access to current database. Do you really want to proceed now?");
const QString kUpgradeQuestion =
    S("Valdermok Tallivex 2001 is about to upgrade your database. Please make sure that all other "
      "users are disconnected from the current database before you proceed to make changes to your "
      "database structure. This upgrade process might fail if Valdermok Tallivex 2001 cannot have "
      "exclusive access to current database. Do you really want to proceed now?");
const QString kNoExclusive =
    S("Valdermok Tallivex 2001 fails to establish an exclusive connection the the selected "
      "database. Please make sure that all users are disconnected from the database and try to log "
      "on again.");
const QString kUpgradeFailed = S(
    "Valdermok Tallivex 2001 fails to upgrade the selected database. Please try to log on again.");
const QString kDuplicateBarcodes =
    S("Valdermok Tallivex 2001 has detected that there are duplicate values in the Barcode Number "
      "field. In order to upgrade current database to utilize the newly added barcode interface, "
      "Valdermok Tallivex 2001 has changed all the Barcode Number values to the corresponding Item "
      "IDs.");

// Kind and text are compared together: the same words in a box of another kind would not match.
ShownMessage question(const QString& text) {
    return {MessageKind::WarningQuestion, text};
}
ShownMessage info(const QString& text) {
    return {MessageKind::Information, text};
}

db::Currency money(double v) {
    return db::Currency::fromDouble(v);
}

// The company opening as the program runs it: the real steps, with the
// dialogs answered by the test.
class CompanyOpening : public testsupport::TdmTest {
  public:
    QString templateFile() const { return paths->TemplateFile; }

    std::unique_ptr<TUser> user;
    // Null until install() sets it from the new user; fetch nothing through it across an
    // install(), which replaces that user.
    ScriptedPrompt* prompt = nullptr;
    // Handed to InstallUserSteps() and filled in while the company opens, so it is worth reading
    // only after openFile().
    TVersion version;
    RecordingProgress progress;
    os::ScriptedMessages boxes;

  protected:
    // Gives an opening a fresh start, as if the program had just been launched: new module, new
    // user, an admin log-on in the script, and empty records of progress and boxes. The old module
    // goes first so that the steps are installed in the one openFile() will use.
    void install() {
        tdm.reset();
        user.reset();
        Tdm& m = module();
        user = std::make_unique<TUser>(m.tblUsers);
        prompt = &usertest::script(*user);
        prompt->logOn(S("admin"), S("secret"));
        version = TVersion{};
        progress.events.clear();
        InstallUserSteps(m, *user, version, &progress);
        boxes.clear();
        // The hook keeps a reference to this module, so it is set again whenever install() makes a
        // new one. A box can stand for as long as the user likes, and an open transaction would
        // hold up the other workstations all that time.
        boxes.onShow([&m](const os::MessageRequest& box) {
            EXPECT_FALSE(m.InvDatabase.isOpen() && m.InvDatabase.inTransaction())
                << "a box while a transaction is open: " << box.text.toStdString();
        });
    }

    // control goes into the file's Version row. With an old database version, 0 brings the users
    // question before anything else, while 1 means the users table is done and goes straight to
    // the upgrade question.
    QString olderFile(const QString& name, double version, double databaseVersion, int control) {
        const QString path = dir.file(name);
        usertest::makeOlderCompanyFile(path, version, databaseVersion, control);
        return path;
    }

    // The path is stored first because ConnectCompanyFile() takes none. The result is
    // OpenCompany()'s; a connection refused by a lock arrives as a DbError instead.
    bool openFile(const QString& path, bool checkVersion = true) {
        paths->SetDataFile(path);
        module().ConnectCompanyFile();
        return module().OpenCompany(checkVersion);
    }
};

TEST_F(CompanyOpening, VersionCases) {
    using Check = std::function<void(CompanyOpening&, db::Connection&)>;
    using Prepare = std::function<void(db::Connection&)>;
    // Holds the upgrade steps to the template: an upgraded file must end with the schema of a new
    // one. A table or index added to the template therefore needs a step that adds it to older
    // files too.
    const auto sameShapeAsANewFile = [](CompanyOpening& t, db::Connection& c) {
        EXPECT_EQ(usertest::schemaShape(c.path()), usertest::schemaShape(t.templateFile()));
    };
    // A row's version, databaseVersion and control describe the file to make, and answers are
    // given to the questions in order. boxes is the exact sequence expected, so a box too many,
    // too few or out of order fails the row.
    const struct {
        const char* name;
        double version;
        double databaseVersion;
        int control;
        std::vector<MessageResult> answers;
        // Runs before the dump is taken, so its changes belong to the state a refused opening must
        // leave untouched.
        Prepare prepare;
        // Makes the test hold a shared lock on the file during the opening, which rules out
        // exclusive use but not shared use.
        bool secondWorkstation;
        bool opens;  // a refused opening leaves the file as it was
        std::vector<ShownMessage> boxes;
        Check check;
    } cases[] = {
        {"3.00 stamped by 3.50 opens and keeps 3.50",
         3.50,
         3.00,
         1,
         {},
         {},
         false,
         true,
         {},
         [](CompanyOpening& t, db::Connection& c) {
             // DatabaseVersion decides whether a file is too new, not Version: 3.00 with a Version
             // of 3.50 opens, while 3.01 in the next row is refused. The higher Version must also
             // survive the opening.
             EXPECT_EQ(c.scalar(S("SELECT Version FROM Version")).toDouble(), 3.50);
             EXPECT_EQ(t.version.Version, money(3.50));
             EXPECT_TRUE(t.progress.events.isEmpty());
         }},
        {"DatabaseVersion 3.01 is refused",
         3.01,
         3.01,
         1,
         {},
         {},
         false,
         false,
         {info(kNewer)},
         {}},
        {"2.02 runs every step",
         2.02,
         2.02,
         0,
         {MessageResult::Yes, MessageResult::Yes},
         {},
         false,
         true,
         {question(kUsersQuestion), question(kUpgradeQuestion)},
         [sameShapeAsANewFile](CompanyOpening& t, db::Connection& c) {
             sameShapeAsANewFile(t, c);
             // The 2 after the title agrees with the two steps reported before the close.
             EXPECT_EQ(t.progress.events, (QStringList{S("show Upgrading database... 2"), S("step"),
                                                       S("step"), S("close")}));
             // One number checks two columns: tile mode 3 and fill style 3 give 3 * 10 + 3 = 33. A
             // NULL in either would make the sum NULL and fail.
             EXPECT_EQ(
                 c.scalar(S("SELECT Back_TileMode * 10 + Back_FillStyle FROM Preference")).toInt(),
                 33);
             // Joins three columns, ending in a price schedule of -1. In SQL a NULL in one of them
             // makes the whole result NULL, so a column left unfilled shows up here.
             EXPECT_EQ(c.scalar(S("SELECT CreatedBy || Name || PriceSchedule FROM Contact "
                                  "WHERE Type = 'I'"))
                           .toString(),
                       S("SystemInternal-1"));
             // Every user received the rights of 3.00.
             EXPECT_EQ(c.scalar(S("SELECT BOM + Report_XT_WO + MSPivotTable FROM Users")).toInt(),
                       3);
             // The user logged on in this same opening already has the new right, so the Users
             // upgrade has to come before the rights are read.
             EXPECT_TRUE(t.user->Report_XT_WO);
         }},
        {"2.07 skips the totals and the backgrounds",
         2.07,
         2.07,
         1,
         {MessageResult::Yes},
         [](db::Connection& c) {
             c.exec(S("INSERT INTO UOM (UOMID) VALUES ('EA')"));
             // BalQty 5 disagrees with the lot's balance of 2 below. Still finding 5 afterwards
             // shows that the totals were not recalculated from the lots.
             c.exec(S("INSERT INTO Item (ItemID, UOM, BalQty) VALUES ('A', 'EA', 5)"));
             c.exec(
                 S("INSERT INTO StockIn (ItemID, UOM, Balance, Factor) VALUES ('A', 'EA', 2, "
                   "1)"));
             // A value other than the 3 that the 2.02 row ends with, so a run of the background
             // step would show.
             c.exec(S("UPDATE Preference SET Back_TileMode = 1"));
         },
         false,
         true,
         {question(kUpgradeQuestion)},
         [sameShapeAsANewFile](CompanyOpening& t, db::Connection& c) {
             sameShapeAsANewFile(t, c);
             EXPECT_EQ(c.scalar(S("SELECT BalQty FROM Item")).toDouble(), 5.0);
             EXPECT_EQ(c.scalar(S("SELECT Back_TileMode FROM Preference")).toInt(), 1);
             EXPECT_TRUE(t.progress.events.isEmpty());
         }},
        {"2.10 runs the 3.00 step only",
         2.10,
         2.10,
         1,
         {MessageResult::Yes},
         {},
         false,
         true,
         {question(kUpgradeQuestion)},
         [sameShapeAsANewFile](CompanyOpening& t, db::Connection& c) {
             sameShapeAsANewFile(t, c);
             EXPECT_TRUE(c.tableExists(S("BOM")));
         }},
        {"3.00 made before the indexes of the lots' lines gets them, while shared",
         3.00,
         3.00,
         1,
         {},
         [](db::Connection& c) {
             // The file stays at 3.00 without these indexes, so no question is due. Opening has to
             // put them back under a shared lock, since the second workstation rules out exclusive
             // use.
             for (const char* index : {"TransferDetail_StockInKey", "WriteOffDetail_StockInKey",
                                       "Receive_LatestDate"}) {
                 c.exec(S("DROP INDEX \"%1\"").arg(S(index)));
             }
         },
         true,
         true,
         {},
         [sameShapeAsANewFile](CompanyOpening& t, db::Connection& c) {
             sameShapeAsANewFile(t, c);
             // The receipt void's question goes by the index, not by a scan.
             db::Statement plan(c, S("EXPLAIN QUERY PLAN SELECT 1 FROM TransferDetail WHERE "
                                     "Voided = 0 AND StockInKey = ? LIMIT 1"));
             QStringList steps;
             while (plan.next()) {
                 // Column 3 of SQLite's query plan is the readable detail, which names the index
                 // used. The parameter can stay unbound because the query is only explained, not
                 // run.
                 steps << plan.value(3).toString();
             }
             EXPECT_TRUE(steps.join(S("; ")).contains(S("TransferDetail_StockInKey")))
                 << steps.join(S("; ")).toStdString();
         }},
        {"duplicate barcodes in a 2.05 file",
         2.05,
         2.05,
         1,
         {MessageResult::Yes},
         [](db::Connection& c) {
             c.exec(S("INSERT INTO UOM (UOMID) VALUES ('EA')"));
             // A and B share 123, while C has 777 to itself.
             c.exec(
                 S("INSERT INTO Item (ItemID, UOM, BarcodeNo) VALUES ('A', 'EA', '123'), "
                   "('B', 'EA', '123'), ('C', 'EA', '777')"));
         },
         false,
         true,
         {question(kUpgradeQuestion), info(kDuplicateBarcodes)},
         [sameShapeAsANewFile](CompanyOpening& t, db::Connection& c) {
             sameShapeAsANewFile(t, c);
             // One duplicate pair resets the whole table: C loses its unique 777 and ends as C
             // too. The inner ORDER BY fixes the order of the joined pairs.
             EXPECT_EQ(c.scalar(S("SELECT group_concat(Pair) FROM (SELECT ItemID || '=' || "
                                  "BarcodeNo AS Pair FROM Item ORDER BY ItemID)"))
                           .toString(),
                       S("A=A,B=B,C=C"));
             // The upgraded file enforces unique barcodes, so B can no longer take A's.
             EXPECT_THROW(c.exec(S("UPDATE Item SET BarcodeNo = 'A' WHERE ItemID = 'B'")),
                          db::DbError);
         }},
        {"a barcode index that cannot be made is left out",
         2.07,
         2.07,
         1,
         {MessageResult::Yes},
         [](db::Connection& c) {
             // Takes the index name in advance. The upgrade must carry on to its later tables and
             // show no extra box; the shape is not compared here, as this index differs from the
             // template's.
             c.exec(S("CREATE INDEX \"Item_BarcodeNo_X\" ON Item (BarcodeNo)"));
         },
         false,
         true,
         {question(kUpgradeQuestion)},
         [](CompanyOpening&, db::Connection& c) { EXPECT_TRUE(c.tableExists(S("BOMDetail"))); }},
        {"declining the users question",
         2.02,
         2.02,
         0,
         {MessageResult::No},
         {},
         false,
         false,
         {question(kUsersQuestion)},
         {}},
        {"declining the upgrade question",
         2.07,
         2.07,
         1,
         {MessageResult::No},
         {},
         false,
         false,
         {question(kUpgradeQuestion)},
         {}},
        {"an upgrade failing midway",
         2.02,
         2.02,
         1,
         {MessageResult::Yes},
         // The last table the steps create is there already.
         [](db::Connection& c) { c.exec(S("CREATE TABLE BOMDetail (x)")); },
         false,
         false,
         {question(kUpgradeQuestion), info(kUpgradeFailed)},
         {}},
        {"the totals rebuild failing",
         2.02,
         2.02,
         1,
         {MessageResult::Yes},
         [](db::Connection& c) {
             c.exec(S("INSERT INTO UOM (UOMID) VALUES ('EA')"));
             c.exec(S("INSERT INTO Item (ItemID, UOM) VALUES ('A', 'EA')"));
             // Gives A an opening quantity of 1 times factor 1, so the rebuild has a total to
             // write to OpenBal.
             c.exec(
                 S("INSERT INTO OpeningBalanceDetail (DocNo, Num, ItemID, UOM, Qty, Factor) "
                   "VALUES (1, 1, 'A', 'EA', 1, 1)"));
             // Aborts that write with a text of its own, which the error box must show ahead of
             // the general message. The failure box for the upgrade follows, and the whole upgrade
             // is undone.
             c.exec(
                 S("CREATE TRIGGER Refuse BEFORE UPDATE OF OpenBal ON Item BEGIN SELECT "
                   "RAISE(ABORT, 'the disk is on fire'); END"));
         },
         false,
         false,
         {question(kUpgradeQuestion),
          {MessageKind::Error,
           S("the disk is on fire\nThere is an error while updating the Item and Contact tables. "
             "Please try to log on again.")},
          info(kUpgradeFailed)},
         {}},
        {"the users upgrade failing",
         2.02,
         2.02,
         0,
         {MessageResult::Yes},
         // The last of the new rights is there already.
         [](db::Connection& c) { c.exec(S("ALTER TABLE Users ADD COLUMN Report_XT_WO BOOLEAN")); },
         false,
         false,
         {question(kUsersQuestion),
          info(S("Valdermok Tallivex 2001 fails to upgrade the User table.\n\nDbError\nduplicate "
                 "column name: Report_XT_WO"))},
         {}},
        {"a second workstation blocks the users upgrade",
         2.02,
         2.02,
         0,
         {MessageResult::Yes},
         {},
         true,
         false,
         {question(kUsersQuestion), info(kNoExclusive)},
         {}},
        {"a second workstation blocks the upgrade",
         2.07,
         2.07,
         1,
         {MessageResult::Yes},
         {},
         true,
         false,
         {question(kUpgradeQuestion), info(kNoExclusive)},
         {}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The row's name doubles as its file name, so names must differ and contain no slash.
        const QString file = olderFile(QString::fromUtf8(tc.name) + S(".zqv"), tc.version,
                                       tc.databaseVersion, tc.control);
        if (tc.prepare) {
            // Closed at the end of the block, before the dump and the opening, so this connection
            // cannot get in the way of exclusive use.
            db::Connection c;
            c.open(file);
            tc.prepare(c);
        }
        const QString before = usertest::dumpDatabase(file);
        install();
        // Queued after install(), which clears the boxes.
        for (MessageResult answer : tc.answers) {
            boxes.answer(answer);
        }
        // A second lock object on the same path plays the other workstation; the test relies on
        // two such objects conflicting within one process.
        db::FileLock otherWorkstation(file);
        if (tc.secondWorkstation) {
            ASSERT_TRUE(otherWorkstation.lockShared());
        }

        EXPECT_EQ(openFile(file), tc.opens);
        EXPECT_EQ(boxes.shown(), tc.boxes);
        // Together with the next check, this shows the script fitted exactly: no answer left over
        // and no question without one.
        EXPECT_EQ(boxes.pendingAnswers(), 0u);
        EXPECT_EQ(boxes.unansweredQuestions(), 0);
        // Let go before the checks below, so that they meet the module's own lock alone.
        otherWorkstation.unlock();
        if (!tc.opens) {
            // Covers refusals, declined questions and failures midway alike: whatever was begun
            // has to be rolled back.
            EXPECT_EQ(usertest::dumpDatabase(file), before);
            continue;
        }
        // Open and shared again: others may open it, nobody may have it alone.
        EXPECT_TRUE(module().InvDatabase.isOpen());
        EXPECT_TRUE(otherWorkstation.lockShared());
        EXPECT_FALSE(otherWorkstation.lockExclusive());
        otherWorkstation.unlock();
        // The script typed "admin"; the opened user does not keep the typed case.
        EXPECT_EQ(user->UserID, S("ADMIN"));

        // A separate connection sees committed data only, so these checks would miss changes the
        // module still held in a transaction.
        db::Connection c;
        c.open(file);
        EXPECT_EQ(c.scalar(S("SELECT DatabaseVersion FROM Version")).toDouble(), 3.00);
        // At least, not exactly, because the first row keeps 3.50.
        EXPECT_GE(c.scalar(S("SELECT Version FROM Version")).toDouble(), 3.00);
        EXPECT_EQ(c.scalar(S("SELECT Control FROM Version")).toInt(), 1);
        EXPECT_EQ(version.Control, 1);
        EXPECT_GE(version.Version, TVersion::AppDatabaseVersion);
        if (tc.check) {
            tc.check(*this, c);
        }
    }
}

TEST_F(CompanyOpening, AFailedUpgradeRunsAgainAtTheNextOpening) {
    const QString file = olderFile(S("a.zqv"), 2.02, 2.02, 0);
    {
        db::Connection c;
        c.open(file);
        c.exec(S("CREATE TABLE BOMDetail (x)"));
    }
    install();
    // Control 0 brings both questions: the first Yes is for the users table, the second for the
    // upgrade that then fails on BOMDetail.
    boxes.answer({MessageResult::Yes, MessageResult::Yes});
    EXPECT_FALSE(openFile(file));
    EXPECT_EQ(boxes.last(), info(kUpgradeFailed));
    // The users table was upgraded at this opening, the rest not at all.
    EXPECT_FALSE(module().InvDatabase.isOpen());
    {
        db::Connection c;
        c.open(file);
        // The two parts commit separately. Control has moved to 1, while the version is still 2.02
        // and BOM, made before the failing table, is gone again.
        EXPECT_EQ(c.scalar(S("SELECT Control FROM Version")).toInt(), 1);
        EXPECT_EQ(c.scalar(S("SELECT DatabaseVersion FROM Version")).toDouble(), 2.02);
        EXPECT_FALSE(c.tableExists(S("BOM")));
        // Removes the obstacle, so the next opening can get through.
        c.exec(S("DROP TABLE BOMDetail"));
    }

    install();
    // One answer is enough now: with Control at 1 the users question is not asked again.
    boxes.answer(MessageResult::Yes);
    ASSERT_TRUE(openFile(file));
    EXPECT_EQ(boxes.shown(), std::vector<ShownMessage>{question(kUpgradeQuestion)});
    EXPECT_EQ(usertest::schemaShape(file), usertest::schemaShape(paths->TemplateFile));
}

TEST_F(CompanyOpening, ANewFileFromTheTemplateMakesItsAdministrator) {
    // As the new-company wizard opens its fresh copy: no version check.
    const QString file = newCompanyFile(S("new.zqv"));
    install();
    // Drops the admin log-on that install() queued, since this opening asks for a new
    // administrator instead. The second string given below becomes the UserID.
    prompt->logOns.clear();
    prompt->administrator({S("Owner"), S("owner"), S("pw"), S("pw")});
    ASSERT_TRUE(openFile(file, false));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(user->UserID, S("owner"));
    EXPECT_TRUE(user->Administrator);
    EXPECT_EQ(version.Version, TVersion::AppDatabaseVersion);
    EXPECT_TRUE(module().tblCompany.isOpen());
}

TEST_F(CompanyOpening, TheCompanyConnectionHoldsTheSharedLock) {
    const QString file = newCompanyFile(S("a.zqv"));
    // Stands for another workstation that wants the file to itself, as a restore would.
    db::FileLock restore(file);
    paths->SetDataFile(file);
    module().ConnectCompanyFile();
    EXPECT_EQ(module().CompanyLock.mode(), db::FileLock::Mode::Shared);
    EXPECT_FALSE(restore.lockExclusive());

    // Closing the connection, however it is done, ends this workstation's use.
    module().InvDatabase.close();
    // The connection was closed directly, not through DisconnectCompanyFile(), so the lock must
    // follow the connection itself.
    EXPECT_TRUE(restore.lockExclusive());

    // While another has the file alone, the connection is refused.
    try {
        // restore still holds the file exclusively. The refusal has to be an exception of kind
        // Busy; a plain return ends in the failure below.
        module().ConnectCompanyFile();
        ADD_FAILURE() << "connected to a file held exclusively";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Busy);
        EXPECT_TRUE(e.text().contains(S("exclusive use")));
    }
    EXPECT_FALSE(module().InvDatabase.isOpen());
    // Frees the file, so the same module can connect after having been refused once.
    restore.unlock();
    ASSERT_TRUE(module().ConnectCompanyFile());
    module().DisconnectCompanyFile();
    EXPECT_EQ(module().CompanyLock.mode(), db::FileLock::Mode::None);
    EXPECT_TRUE(restore.lockExclusive());
}

}  // namespace
