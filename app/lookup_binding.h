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
// keeps the model for as long as the box is bound): a key typed that the
// rows lack is looked for in the file before it is refused or a completion
// is taken in its place (LookAgainInFile), so that a key added elsewhere
// since the rows were read is taken; one that the data set would not show
// (a vendor's ID in a box of customers) is still refused.
void BindLookup(widgets::LookupCombo& box, db::DataSetModel& model, const QString& keyField,
                const QStringList& listFields = {});

// Whether the file holds a row of `rows` (as `rows` would show it, its
// filter applied) whose `keyField` is `key`: when it does, `rows` is read
// again, keeping its current row, and this is true. One keyed query when
// it does not; a file that cannot be read now (held by another
// workstation) answers false.
bool LookAgainInFile(db::DataSet& rows, const QString& keyField, const QString& key);

// After the rows were read again: the row of `key` current again, or the
// row at the same place when it is gone.
void RequeryKeeping(db::DataSet& rows, const QString& keyField);
