#pragma once

#include <QString>

namespace db {

// Copies the database at `sourcePath` into `destPath` as it stood at one
// moment, with SQLite's online backup: other connections (other programs,
// other workstations) may go on writing to the source, and the copy holds
// either all of a transaction or none of it. A plain file copy taken while
// somebody commits can tear a transaction in two.
//
// The copy is taken in one step, under a read lock that writers wait for
// (they queue on their busy timeout) rather than restarting the copy again
// and again. `destPath` must not exist; it is made here and removed again
// when the copy fails. A hot journal left by a writer that crashed is
// rolled back into the source first, as any connection would.
//
// Raises DbError: CannotOpen when the source is missing or the copy cannot
// be made, NotADatabase, Busy when writers held the file beyond the busy
// timeout, Other.
void copyDatabase(const QString& sourcePath, const QString& destPath);

}  // namespace db
