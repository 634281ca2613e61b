#pragma once

// What the Search and Reference tabs (stock/item_search_tabs.h) need of the
// form whose line buffer they fill: its footer brought up to date after
// lines were added. The receipt, the opening balance and the trade forms
// implement it.
class ILineTabsForm {
  public:
    virtual ~ILineTabsForm() = default;
    // After Search added a line, which the line engine priced and totalled.
    virtual void AfterSearchAdd() = 0;
    // After Reference copied a document's lines (or found none to copy):
    // the copy runs with the engine's handlers off, so the footer is
    // totalled from the buffer here. Not called when the copy failed, as
    // then no line was added.
    virtual void AfterReferenceAdd() = 0;
};
