#pragma once

#include <QStringList>

#include <vector>

class QWidget;

namespace widgets {

// What the user can change under `panels`, one text a control in the order
// the controls were made: line edits, editable and plain combo boxes, memos,
// spin and date boxes, and check and radio buttons. A window takes it when
// it shows a record and again when it is left; the two differ only when the
// user changed something. A money edit gives its value, not its text, so
// the plain figure it shows while it has the focus does not count as a
// change. Null panels are passed over.
QStringList InputValues(const std::vector<QWidget*>& panels);

}  // namespace widgets
