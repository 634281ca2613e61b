#pragma once

// The frame every document window is built on, stock and trade alike: a
// page "Display" with the list of the kind's saved documents and a page
// "Details" with one document, each with its toolbar; New, Save, "Save &
// New", Details, Previous/First, Next/Last, List and Delete; the record
// mode on the main window; the list grid bound to the main window's grid
// commands, voided documents in red; the lines grid as a grid lines are
// typed into. What the frame does here it does for every kind, so that a
// fault of browsing, of the keyboard in the lines or of leaving a changed
// document is mended once.
//
// A kind lays out its document below the Details toolbar (DetailsLayout:
// header, lines and footer, or tabs of them) and says what its header
// table is, how it shows, saves and deletes a document.

#include "app/zqv_form.h"
#include "platform/widgets/input_values.h"
#include "stock/line_tabs_form.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QStackedWidget;
class QToolBar;
class QVBoxLayout;
class IMainWindow;
class TModuleSwitcher;
class TOffsetPage;
class TUnitChoiceModel;
namespace db {
class DataSet;
class DataSetModel;
}  // namespace db
namespace grid {
class DataGrid;
struct GridColumn;
}  // namespace grid

struct TDocumentFrameSpec {
    QString FormName;       // "frmReceive"
    QString WindowCaption;  // "Receive Goods"
    QString PanelName;      // the content panel the switcher docks
    QString ListGridName;   // "dxdbgReceive"
    QString LinesGridName;  // "dxdbgReceiveDetail"
    // The list selects several rows and shows the row indicator without
    // grid lines (the trade documents).
    bool ListMultiSelect = false;
    QString SaveHint = QStringLiteral("Save|Save current transaction");
    QString ListHint = QStringLiteral("List|List all transactions");
    // The document on a page of its own ("Default") beside an offset page,
    // and the toolbar's Offset button: after New, or after Save & New.
    bool OffsetPage = false;
    bool OffsetAfterNew = false;
};

// What an empty lines grid of typed lines says.
QString TypedLinesHint();

class TDocumentFrame : public TzqvForm, public ILineTabsForm {
    Q_OBJECT
  public:
    TDocumentFrame(TModuleSwitcher& switcher, TDocumentFrameSpec spec);
    ~TDocumentFrame() override;

    // ----- module protocol: a changed new document is not left unasked.
    bool CanLeaveModule() override;
    // The list, so that its keys (the page's letters, Enter, Delete) work
    // as soon as the module is shown.
    QWidget* InitialFocus() override;
    // The shared background, and the document's boxes that take no typing
    // looking it (widgets::KeepReadOnlyLook). Each kind calls it at the end
    // of its constructor, once every box of its document is made.
    void RefreshBackground() override;

    // ----- the frame's handlers
    // New: asks about a changed document first.
    void tbNewClick();
    // Save, then Details of the saved document; Save & New, then New.
    void tbSaveCloseClick();
    void tbSaveNewClick();
    // Previous, Next, First and Last: the list's cursor moves; on page
    // "Details" the document moved to is shown.
    void tbUpClick();
    void tbDownClick();
    void miFirstClick();
    void miLastClick();
    // List: page "Display".
    void tbCloseFileClick();
    // Details of the current list row.
    virtual void tbEditClick() = 0;
    virtual void tbDeleteClick() = 0;
    virtual void UpdateButtons() = 0;
    // True when a new document was saved and committed; a refusal has been
    // shown and the document is kept for the user to mend.
    virtual bool SaveDocument() = 0;

    bool DetailsShown() const;
    // The lots page in front of the document (kinds with one).
    bool OffsetShown() const;
    // A new document holds something that leaving it would lose: a line
    // with an item, a line being typed, or a header or footer value other
    // than New put there.
    bool DocumentChanged() const;

    // ----- parts
    QWidget* pnlDocument;
    QStackedWidget* nbMain;
    QWidget* pgDisplay;
    QWidget* pgDetails;
    // Page "Display".
    QToolBar* tbarModule;
    QAction* tbNew;
    QAction* tbEdit;
    QAction* tbDelete;
    QAction* tbUp;
    QAction* tbDown;
    grid::DataGrid* dxdbgList;
    // Page "Details": with an offset page, the document is nbOffset's page
    // "Default" (pgDefault) and the toolbar keys act on it only, so that
    // they cannot reach past the offset page's Confirm and Clear.
    QStackedWidget* nbOffset = nullptr;
    QWidget* pgDefault = nullptr;
    TOffsetPage* pgOffset = nullptr;
    QToolBar* tbarMain;
    QAction* tbNew1;
    QAction* tbOffset = nullptr;
    QAction* tbSaveClose;
    QAction* tbSaveNew;
    QAction* tbDelete1;
    QAction* tbUp1;
    QAction* tbDown1;
    QAction* tbCloseFile;
    // The lines; the kind puts it where its document shows them.
    grid::DataGrid* dxdbgDetail;
    // The drop-downs of Previous and Next, shared by both toolbars.
    QMenu* pmenuPrevious;
    QAction* miPrevious;
    QAction* miFirst;
    QMenu* pmenuNext;
    QAction* miNext;
    QAction* miLast;

  protected:
    // The kind's header table (dm's) and its key column.
    virtual db::DataSet& Header() const = 0;
    virtual QString KeyField() const = 0;
    // The key the last successful save gave its document.
    virtual QVariant SavedDocumentKey() const = 0;
    // New as the kind does it, once the user may leave what was shown.
    virtual void NewDocument() = 0;
    // Lines come from lots picked on an offset page, never typed: Delete
    // takes none away (they go with Confirm and Clear).
    virtual bool LinesFromPicks() const = 0;
    // The panels whose inputs make up the header and footer (what New
    // fills and a user may change).
    virtual std::vector<QWidget*> DocumentPanels() const = 0;
    // Drops the new document left unsaved: the buffer's lines, and the
    // kind's picks.
    virtual void DiscardDocument();
    // The kind's part of List (the status bar's "OFFSET" cleared).
    virtual void OnListShown() {}

    // The document page below the Details toolbar, for the kind's header,
    // lines and footer.
    QVBoxLayout* DetailsLayout;

    IMainWindow& MainWindow() const;
    std::uint8_t RecordMode() const;
    void SetRecordMode(std::uint8_t mode);
    // The list read again, on the same document where it still is.
    void RefreshList();
    // The lines grid over the buffer of a new document (Tab through its
    // cells, lines started by typing, `hint` while it is empty) or over a
    // saved document's lines.
    void SetLinesEntry(bool buffer, const QString& hint);
    // Settles what is being typed before a save: a header box's text (a
    // contact's ID, a date) becomes its value, the line cell's text goes
    // into the line; a text that names nothing (an item ID nobody has, a
    // date that is none) stops the save there, told, with the cursor on it.
    // True when the save may go on.
    bool SettleEntry();
    // Whatever happens, a new document is asked about only when the user
    // changed it: what the kind's New showed is the document's start.
    void MarkDocumentStart();
    // The status bar's hint follows the document: once the current change
    // is done, it is the hint of what the pointer rests on as that is now
    // (none for a command that went grey, or for the lines of a saved
    // document). The pointer did not move, so nothing else would replace
    // the hint of the document's state before.
    void RefreshHint();

    // The list grid over the header table with `listColumns`, and the
    // models the lines grid shows: the buffer of a new document, `detail`
    // of a saved one, and the look-ups of a typed line (items, locations,
    // and the units of the item on the line the cursor is on).
    void BindModels(db::DataSet& detail, std::vector<grid::GridColumn> listColumns);
    std::unique_ptr<db::DataSetModel> ListModel;
    std::unique_ptr<db::DataSetModel> BufferModel;
    std::unique_ptr<db::DataSetModel> DetailModel;
    std::unique_ptr<db::DataSetModel> ItemModel;
    std::unique_ptr<db::DataSetModel> LocationModel;
    std::unique_ptr<TUnitChoiceModel> UnitModel;

  private:
    void buildDisplayPage();
    void buildDetailsToolBar();
    void moveTo(void (db::DataSet::*move)());
    void listDoubleClicked();
    bool linesKey(int key);
    // Asks "Do you want to save the changes?" about a changed new document:
    // Yes saves (and stays when the save is refused), No drops it, Cancel
    // stays. On the lots page Yes confirms the picks shown first, and stays
    // there when Confirm refuses them. Every way of leaving asks here. True
    // when the document may be left.
    bool mayLeaveDocument();
    // Yes on the lots page: the lines hold the picks shown, or else Confirm
    // makes them so, keeping what the user gave the lines whose lots stay.
    // False when Confirm refused (the user was told why).
    bool takeShownPicks();
    // The line fields the lines grid lets the user change now.
    QStringList editableLineFields() const;
    widgets::InputTexts documentInputs() const;
    void showPointerHint();
    // After a save: the keyboard in the document's first field unless the
    // kind put it in the document already.
    void FocusDocument();

    TModuleSwitcher& switcher_;
    TDocumentFrameSpec frameSpec_;
    widgets::InputTexts documentStart_;
    bool hintPending_ = false;
};
