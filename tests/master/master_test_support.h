#pragma once

// A company file made by the schema code, the master tables as the data
// module sets them up, and the frame's work with a logged-on user and the
// audit log: what the rules of the master-data modules run on.

#include "data/audit_log.h"
#include "data/dense_rows_notice.h"
#include "data/progress.h"
#include "data/query_texts.h"
#include "data/users.h"
#include "master/rules/maintenance_frame.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <memory>

namespace mastertest {

inline QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The tables of one company file, opened on their own connection.
class Company {
  public:
    explicit Company(const QString& path) : log(user, c) {
        c.open(path);
        user.UserID = S("clerk");
        user.ActingUserID = S("clerk");
        items.setConnection(&c);
        items.setSql(querytext::itemList());
        items.setUpdateTable(S("Item"), {S("ItemID")});
        const std::pair<db::DataSet*, const char*> tables[] = {
            {&units, "UOM"}, {&locations, "Location"}, {&contacts, "Contact"}};
        for (const auto& [ds, table] : tables) {
            ds->setConnection(&c);
            ds->setTableName(S(table));
        }
        units.setIndexFieldNames(S("UOMID"));
        locations.setIndexFieldNames(S("LocID"));
        contacts.setIndexFieldNames(S("Type;ID"));
        for (db::DataSet* ds : {&items, &units, &locations, &contacts}) {
            ds->open();
        }
    }

    TMaintenanceWork work() { return TMaintenanceWork{c, user.UserID, log, progress, &notice}; }

    int count(const QString& sql, const QVariantList& params = {}) {
        return c.scalar(sql, params).toInt();
    }
    int rows(const char* table) { return count(S("SELECT count(*) FROM %1").arg(S(table))); }
    QList<int> events() {
        QList<int> result;
        db::Statement st(c, S("SELECT Event FROM Log ORDER BY rowid"));
        while (st.next()) {
            result << st.value(0).toInt();
        }
        return result;
    }
    // Moves a data set to the row whose key is `id` (the test's choice of
    // the record shown).
    static void show(db::DataSet& ds, const char* fields, const QVariantList& key) {
        ASSERT_TRUE(ds.locate(S(fields), key)) << fields;
    }

    db::Connection c;
    db::DataSet usersTable;
    TUser user{usersTable};
    TLog log;
    db::DataSet items{S("tblItem")};
    db::DataSet units{S("tblUOM")};
    db::DataSet locations{S("tblLocation")};
    db::DataSet contacts{S("tblContact")};
    TDenseRowsNotice notice;
    TProgress* progress = nullptr;
};

// A new company file at `path`: a copy of the template the build made.
inline void newCompanyFile(const QString& path) {
    ASSERT_TRUE(QFile::copy(testsupport::systemFolder() + S("/zqv.zqt"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// The whole file as it stands on disk.
inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records the progress the routines report.
class RecordingProgress : public TProgress {
  public:
    void Show(const QString&, int steps) override {
        shown = steps;
        stepped = 0;
    }
    void StepIt() override {
        ++stepped;
        if (failAt >= 0 && stepped == failAt) {
            throw std::runtime_error("failed midway");
        }
    }
    void Close() override { ++closed; }
    int shown = -1;
    int stepped = 0;
    int closed = 0;
    int failAt = -1;  // the step that raises, -1: none
};

}  // namespace mastertest
