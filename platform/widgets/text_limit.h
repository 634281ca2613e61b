#pragma once

// Text boxes take no more characters than the column they are saved into
// holds, so an over-long text is stopped while it is typed rather than
// refused when the document is saved.
//
//     widgets::SetTextLimit(edRefNo, schema::companyTextWidth("Invoice", "RefNo"));

class QWidget;

namespace widgets {

// Lets `edit` take at most `width` characters: a QLineEdit, or a combo
// box's own line edit (an editable QComboBox, widgets::LookupCombo). A
// width of 0 or less leaves the edit unlimited; other widgets are left as
// they are.
void SetTextLimit(QWidget* edit, int width);

}  // namespace widgets
