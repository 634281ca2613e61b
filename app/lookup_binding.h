#pragma once

// The look-up boxes of the windows bound to the company file's rows: every
// header box (a document's contact, a transfer's locations, an assembly's
// item, unit and location, the criteria of the analysis and price-change
// windows, the address card's owner) is bound here, so that each finds a
// key added on another workstation after its list was read.

#include <QString>
#include <QStringList>

namespace db {
class DataSet;
class DataSetModel;
}  // namespace db
namespace widgets {
class LookupCombo;
}

// Binds `box` to the rows of `model`'s data set (setLookup; the caller
// keeps the model for as long as the box is bound): before a key typed
// that the rows lack is refused, or a completion is taken in its place,
// and before the list drops down, the rows are brought up to date with the
// file (CatchUpWithFile), so that a key added elsewhere
// since the rows were read is taken; one that the data set would not show
// (a vendor's ID in a box of customers) is still refused.
void BindLookup(widgets::LookupCombo& box, db::DataSetModel& model, const QString& keyField,
                const QStringList& listFields = {});

// `rows` brought up to date with what changed in the file since they were
// read (db::DataSet::catchUp): the rows added and removed, and with
// `everything` the rows changed as well; true when they changed. Nothing
// is read while the file is unchanged; a file that cannot be read now
// (held by another workstation) leaves the rows as they are (false).
bool CatchUpWithFile(db::DataSet& rows, bool everything);

// After the rows were read again: the row of `key` current again, or the
// row at the same place when it is gone.
void RequeryKeeping(db::DataSet& rows, const QString& keyField);
