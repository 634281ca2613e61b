#pragma once

// Shared by the platform/db tests: readable failure output for variants
// (test_support.h has the one for strings) and the small company file the
// data set and model tests work on.

#include "platform/db/connection.h"
#include "platform/db/currency.h"
#include "platform/db/dataset.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QVariant& v, std::ostream* os) {
    if (!v.isValid() || v.isNull()) {
        *os << "NULL";
    } else if (v.metaType() == QMetaType::fromType<db::Currency>()) {
        *os << "Currency(" << v.value<db::Currency>().toString().toStdString() << ')';
    } else {
        *os << v.typeName() << '(' << v.toString().toStdString() << ')';
    }
}

namespace dbtest {

// Items in rowid order C3, A1, B2, D4; by Code A1, B2, C3, D4; by Name
// (ignoring case) Anchor, Bolt, nut, washer. Orders 1 and 2 have lines,
// order 3 has none.
inline const char* const kCompanySchema = R"(
CREATE TABLE Items (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Code TEXT(10) COLLATE NOCASE NOT NULL CHECK(length(Code) <= 10),
  Name TEXT(30) COLLATE NOCASE CHECK(length(Name) <= 30),
  Category TEXT(10) COLLATE NOCASE,
  Qty INTEGER NOT NULL DEFAULT 0,
  Price CURRENCY REAL NOT NULL DEFAULT 0,
  Active BOOLEAN NOT NULL DEFAULT 1,
  Added DATE DEFAULT '2001-01-01');
CREATE UNIQUE INDEX Items_Code ON Items(Code);
CREATE INDEX Items_ByName ON Items(Name, Code);
INSERT INTO Items (Code, Name, Category, Qty, Price) VALUES
  ('C3', 'Bolt', 'HW', 10, 0.25),
  ('A1', 'washer', 'HW', 5, 0.05),
  ('B2', 'Anchor', 'FX', 0, 1.5),
  ('D4', 'nut', 'HW', 7, 0.1);
CREATE TABLE Orders (ID INTEGER PRIMARY KEY, Customer TEXT(20) COLLATE NOCASE);
CREATE TABLE Lines (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  OrderID INTEGER NOT NULL REFERENCES Orders(ID),
  Item TEXT(10) COLLATE NOCASE,
  Qty INTEGER NOT NULL DEFAULT 1);
INSERT INTO Orders VALUES (1, 'Ames'), (2, 'Brook'), (3, 'Cole');
INSERT INTO Lines (OrderID, Item) VALUES (1, 'A1'), (1, 'B2'), (2, 'C3');
)";

// A company file open on `conn`, with `other` as a second workstation on
// the same file.
class CompanyFile : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.file("company.zqv");
        conn.open(path, db::Connection::OpenMode::CreateNew);
        conn.execScript(kCompanySchema);
        other.open(path);
    }

    // Opens `ds` on a table of `conn`, ordered by the given fields.
    void openTable(db::DataSet& ds, const QString& table, const QString& order = QString(),
                   db::LockType lock = db::LockType::Optimistic) {
        ds.setConnection(&conn);
        ds.setTableName(table);
        if (!order.isEmpty()) {
            ds.setIndexFieldNames(order);
        }
        ds.setLockType(lock);
        ds.open();
    }

    // The field's text in every visible row, first to last.
    static QStringList column(db::DataSet& ds, const QString& field) {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next()) {
            out << ds.asString(field);
        }
        return out;
    }

    // What the file holds, read by the other workstation.
    QString fileText(const QString& sql, const QVariantList& params = {}) {
        return other.scalar(sql, params).toString();
    }

    testsupport::TempDir dir;
    QString path;
    db::Connection conn;
    db::Connection other;
};

}  // namespace dbtest
