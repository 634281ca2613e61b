#include "platform/widgets/query_progress.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/db_error.h"
#include "tests/support/query_progress_watch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>

namespace {

using db::Connection;
using db::DbError;
using db::ErrorKind;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Counts the times the progress window was shown.
class ShowCounter : public QObject {
  public:
    ShowCounter() { qApp->installEventFilter(this); }
    ~ShowCounter() override { qApp->removeEventFilter(this); }
    int shown = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == S("frmQueryProgress")) {
            ++shown;
        }
        return false;
    }
};

// A window with a button over a file whose table of a thousand numbers
// joined with itself four times gives a count that never comes; the
// window's connection reads as the program's report connection does,
// held to two tables and two functions; a second workstation writes.
class QueryProgressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.filePath(S("company.zqv"));
        {
            Connection make;
            make.open(path, Connection::OpenMode::CreateNew);
            make.execScript(
                S("CREATE TABLE Big (N INTEGER);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                  "INSERT INTO Big SELECT i FROM n;"
                  "CREATE TABLE Secret (Word TEXT); INSERT INTO Secret VALUES ('hush');"));
        }
        conn.createFunction(S("Twice"), 1, [](const QVariantList& args) {
            return QVariant(args.value(0).toInt() * 2);
        });
        conn.open(path, Connection::OpenMode::ReadOnly);
        conn.restrictToReading({S("Big")}, {S("count"), S("twice")});
        other = std::make_unique<testsupport::OtherWorkstation>(path);

        list = new QPushButton(S("List"), &window);
        QObject::connect(list, &QPushButton::clicked, [this] { ++listed; });
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    bool otherCanSave() { return other->canSave(S("UPDATE Big SET N = N WHERE N = 1")); }

    // Opens `ds` with `sql` through `runner`; the error it ended with.
    static std::optional<DbError> open(db::QueryRunner& runner, db::DataSet& ds, const char* sql) {
        ds.setSql(S(sql));
        try {
            db::openDataSets(runner, {&ds});
        } catch (const DbError& e) {
            return e;
        }
        return std::nullopt;
    }

    QTemporaryDir dir;
    QString path;
    Connection conn;
    std::unique_ptr<testsupport::OtherWorkstation> other;
    QWidget window;
    QPushButton* list = nullptr;
    int listed = 0;
};

TEST_F(QueryProgressTest, AQuickRunShowsNothingAndReadsWithTheConnectionsRules) {
    ShowCounter counter;
    widgets::QueryProgress runner(&window, S("Title"));
    db::DataSet ds(S("ds"));
    ds.setConnection(&conn);
    EXPECT_FALSE(open(runner, ds, "SELECT Twice(N) AS T FROM Big WHERE N <= 3"));
    ASSERT_TRUE(ds.isOpen());
    ASSERT_EQ(ds.recordCount(), 3);
    ds.last();
    EXPECT_EQ(ds.value(S("T")).toInt(), 6);
    // What the connection may not read, the run may not either, and says so.
    const std::optional<DbError> refused = open(runner, ds, "SELECT Word FROM Secret");
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->text().contains(S("prohibited"))) << refused->text().toStdString();
    EXPECT_FALSE(ds.isOpen());
    EXPECT_EQ(counter.shown, 0);
}

TEST_F(QueryProgressTest, ARunawayQueryShowsProgressAndCancelStopsItAndGivesTheFileBack) {
    const struct {
        const char* way;
        std::function<void(QWidget* progress)> cancel;
    } ways[] = {
        {"Cancel clicked", testsupport::clickCancel},
        {"Esc pressed", [](QWidget* progress) { QTest::keyClick(progress, Qt::Key_Escape); }},
        {"the window closed", [](QWidget* progress) { progress->close(); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        widgets::QueryProgress runner(&window, S("Title"));
        db::DataSet ds(S("ds"));
        ds.setConnection(&conn);
        const testsupport::WhenQueryProgressShows watch([&](QWidget* progress) {
            EXPECT_EQ(progress->windowTitle(), S("Title"));
            EXPECT_TRUE(progress->isModal());
            // Nothing else takes the user's input meanwhile: no second run,
            // no closing of the window that started it.
            QTest::mouseClick(list, Qt::LeftButton);
            QTest::keyClick(list, Qt::Key_Space);
            EXPECT_FALSE(window.close());
            // The run's lock keeps the other workstations from saving.
            EXPECT_FALSE(otherCanSave());
            w.cancel(progress);
        });
        const std::optional<DbError> stopped =
            open(runner, ds, "SELECT count(*) FROM Big a, Big b, Big c, Big d");
        EXPECT_TRUE(watch.seen());
        ASSERT_TRUE(stopped);
        EXPECT_EQ(stopped->kind(), ErrorKind::Cancelled);
        EXPECT_EQ(stopped->text(), db::cancelledText());
        EXPECT_FALSE(ds.isOpen());
        EXPECT_EQ(testsupport::queryProgressWindow(), nullptr);
        EXPECT_TRUE(otherCanSave());
        EXPECT_EQ(listed, 0);
        EXPECT_TRUE(window.isVisible());
    }
    // The window takes its input again.
    QTest::mouseClick(list, Qt::LeftButton);
    EXPECT_EQ(listed, 1);
}

TEST_F(QueryProgressTest, ARunPastTheRowBoundStopsWithItsMessage) {
    widgets::QueryProgress bounded(&window, S("Title"), 999);
    db::DataSet ds(S("ds"));
    ds.setConnection(&conn);
    const std::optional<DbError> refused = open(bounded, ds, "SELECT N FROM Big");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), ErrorKind::TooManyRows);
    EXPECT_EQ(refused->text(), db::tooManyRowsText(999));
    EXPECT_FALSE(ds.isOpen());
    EXPECT_FALSE(open(bounded, ds, "SELECT N FROM Big WHERE N < 1000"));
    EXPECT_EQ(ds.recordCount(), 999);
}

}  // namespace
