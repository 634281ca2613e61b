#pragma once

// The key of a master record and the rows that name it. A record owns some
// rows (its dense rows, a unit's conversions, the addresses of a contact or
// location): they follow its key and go with it. Every other row that names
// the record (lots, documents and their lines, for a unit the items and
// their totals) holds it: while one does, the key may not change and the
// record may not be deleted. One test serves both, before any row is
// touched, so a refusal changes nothing.

#include "master/rules/maintenance_member.h"

#include <QString>
#include <QVariantList>

namespace db {
class Connection;
}

enum class TKeyUse {
    Change,  // the key is to take a new value
    Delete,  // the record is to go
};

// The table of the first row that holds the record keyed `key` against
// `use`; empty when none does. Tables that follow a key change by their own
// cascade hold the record only against a delete.
QString FindKeyHolder(db::Connection& c, const TMaintenanceMember& member, const QVariantList& key,
                      TKeyUse use);

// True when `oldKey` and `newKey` differ in any character, letter case
// included: a key whose case changes is a new key.
bool KeyChanged(const QVariantList& oldKey, const QVariantList& newKey);

// The first half of a key change, inside the caller's transaction: refuses
// the change (a db::DbError of kind RelatedRecords naming the table that
// holds the record, or of kind DuplicateKey when another record has the new
// key) and otherwise moves the owned rows to the new key, children first.
// The caller then writes the record's own row with the new key. Nothing
// happens when the keys are the same to the letter.
void MoveOwnedRows(db::Connection& c, const TMaintenanceMember& member, const QVariantList& oldKey,
                   const QVariantList& newKey);

// Inside the caller's transaction: refuses a delete while a row holds the
// record (kind RelatedRecords, naming the table) and otherwise deletes the
// owned rows. The caller then deletes the record's own row.
void DeleteOwnedRows(db::Connection& c, const TMaintenanceMember& member, const QVariantList& key);
