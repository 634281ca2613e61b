#pragma once

// The stock documents on the document frame (stock/document_frame.h): the
// header with the status, the lines' tab beside the Reference and Search
// tabs of the kinds with typed lines, the footer, and for the kinds whose
// lines come from lots the offset page beside the document.
//
// The lines of a new document are entered in the line buffer (dm's
// tblDocDetails, priced by the line engine); a saved document's lines are
// the detail rows of its header row, read by key when the header row
// becomes current. Saving, voiding and erasing are the stock engine's: a
// kind form collects its header and the buffer lines, hands them over and
// shows what the engine says.

#include "master/maintenance_form.h"
#include "master/master_widgets.h"
#include "stock/document_frame.h"
#include "stock/engine/stock_document_engine.h"
#include "stock/line_tabs_form.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QTabWidget;
class QVBoxLayout;
class TModuleSwitcher;
class TfrmItemSearchTab;
class TfrmReferenceTab;
namespace db {
class DataSet;
class DataSetModel;
}  // namespace db
namespace grid {
class DataGrid;
struct GridColumn;
}  // namespace grid
namespace widgets {
class FillPanel;
}
class TOffsetPage;
struct TOffsetPageSpec;

struct TStockDocumentFormSpec {
    // The kind: its tables, texts, right, layout key and pick list come
    // from the engine's table of kinds.
    stock::StockDocumentKind Kind = stock::StockDocumentKind::Receive;
    QString FormName;       // "frmReceive"
    QString WindowCaption;  // "Receive Goods"
    int HeaderImage = -1;
    QString ListGridName;     // "dxdbgReceive"
    QString LinesGridName;    // "dxdbgReceiveDetail"
    bool TypedLines = false;  // the Search and Reference tabs
    // Lines come only from lots picked on an offset page (issue, transfer,
    // adjustment, ...): the page beside the document, "OFFSET" in the
    // status bar while a new document is entered, the line engine in
    // offset mode, and lines whose notes, batch, serial number and expiry
    // are all that can be edited.
    bool OffsetPage = false;
    // The lines' unit cost in sight, as "Cost" (the write-off's new cost).
    bool LineCostShown = false;
    // What the lines grid of a new document offers, while it is empty and
    // in the status bar (kinds with an offset page).
    QString LinesHint =
        QStringLiteral("Double click on the grid to display and offset available inventory items");
};

class TfrmStockDocument : public TDocumentFrame {
    Q_OBJECT
  public:
    TfrmStockDocument(TModuleSwitcher& switcher, TStockDocumentFormSpec spec);
    ~TfrmStockDocument() override;

    // ----- module protocol
    void ActivateModule() override;
    void DeactivateModule() override;
    void PrepareReport() override;
    void RefreshBackground() override;

    // ----- the frame's operations
    // True when a new document was saved and committed.
    bool SaveDocument() override;
    // Act on the current header row; each reports its own failure.
    void VoidDocument();
    void EraseDocument();
    void UpdateButtons() override;
    void EnableHeader(bool Enabled);
    // The header's pick-list captions as links (New) or plain (Details).
    virtual void EnableLookupLabels(bool Enabled);

    // ----- handlers (New, Save, browsing and List are the frame's)
    void tbEditClick() override;
    void tbDeleteClick() override;
    // The offset page (kinds with OffsetPage).
    void tbOffsetClick();
    // True when the picks became the lines; a failure has been shown.
    bool tbConfirmClick();
    void tbClearClick();
    // Whether the lines' notes, batch, serial number and expiry can be
    // edited (after Confirm of a new document).
    void EnableLineEditing(bool Enabled);

    const TStockDocumentFormSpec& Spec() const { return spec_; }
    const stock::StockDocumentKindInfo& Kind() const { return stock::StockKind(spec_.Kind); }

    // ----- parts (the pages, toolbars and grids are the frame's)
    widgets::FillPanel* pnlHeader;
    QLabel* rxlblStatus;
    QComboBox* cbStatus;
    QLabel* lblDocVoided;
    QTabWidget* pcDisplay;
    QWidget* tsDetail;
    TfrmReferenceTab* tsReference = nullptr;
    TfrmItemSearchTab* tsSearch = nullptr;
    widgets::FillPanel* pnlFooter;

  protected:
    // The kind's header and detail tables (dm's).
    db::DataSet& Header() const override = 0;
    virtual db::DataSet& Detail() = 0;
    // Opens or requeries them (Tdm's routine for the kind).
    virtual void OpenTables() = 0;
    virtual std::vector<grid::GridColumn> ListColumns() const = 0;
    // The kind's own steps of New, after the frame's.
    virtual void NewHeader() = 0;
    // The header and footer from the current header row (Details).
    virtual void ShowHeader() = 0;
    // The header's checks before anything is written: on a failure shows
    // its box, focuses the control and returns false.
    virtual bool CheckHeader() { return true; }
    // The header and footer inputs EnableHeader switches.
    virtual std::vector<QWidget*> HeaderInputs() const = 0;
    // The header of the new document as the controls show it (the frame
    // adds the status).
    virtual void CollectHeader(stock::StockDocumentHeader& header) const = 0;
    // Focuses the control a refusal of the engine is about.
    void FocusField(stock::StockField field);
    // The control of a header field; null for one the kind has not.
    virtual QWidget* FieldControl(stock::StockField field) const;
    // The report data module's header query of the print view.
    virtual db::DataSet* ReportHeaderQuery() const = 0;
    // Clears the footer totals after a save.
    virtual void ClearTotals() = 0;
    // Focus after a save (the contact look-up); the first tab by default.
    virtual void FocusAfterSave() {}
    // Kind steps of entering and leaving the module.
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    // ILineTabsForm, for the kinds with typed lines: the footer as the kind
    // keeps it after Search Add and Reference Add.
    void AfterSearchAdd() override {}
    void AfterReferenceAdd() override {}

    // ----- kinds with an offset page
    // Puts the offset page over `query` beside the document; the kind calls
    // it in its constructor.
    void BuildOffsetPage(db::DataSet& query, TOffsetPageSpec spec);
    // The text and parameters of the offset query; false (after telling
    // the user why) when the page cannot be built yet.
    virtual bool OffsetQuery(QString& sql, QVariantMap& parameters);
    // Confirm: the lines the picks make.
    virtual std::vector<stock::StockDocumentLine> ConfirmLines();
    // After a save failed on a lot changed elsewhere: the confirmed picks
    // back on the re-read page (quantities by default).
    virtual void ReapplyConfirmed(const std::vector<stock::StockDocumentLine>& lines);
    // The lines' total after Confirm or Clear, for the kind's footer.
    virtual void ShowLinesTotal(db::Currency total) { (void)total; }
    // The lines grid's columns (read-only but for the notes, batch, serial
    // number and expiry while line editing is on).
    virtual std::vector<TListColumn> OffsetLineColumns() const;
    // Drops the lines and the picks behind them (a transfer whose
    // from-location changed).
    void DropLinesAndPicks();
    // The same, for a header choice the picks depended on (the item to
    // assemble, the location to transfer from), telling the user so.
    void DropLinesAndPicksTold();

    // ----- the engine's routines for the kind
    // The frame's are the numbered kinds' (SaveStockDocument and its
    // siblings, keyed by the header's number); a kind keyed otherwise, or
    // saved by a routine of its own (the assembly), puts its own here.
    // Saves the new document from the buffer's lines and sets `key` to
    // the saved document's key, for the list to find it.
    virtual stock::StockDocumentResult SaveNewDocument(
        const std::vector<stock::StockDocumentLine>& lines, QVariant& key);
    virtual stock::StockDocumentResult VoidCurrentDocument();
    virtual stock::StockDocumentResult EraseCurrentDocument();
    // Delete's re-read of the current header row.
    virtual stock::StockDocumentState CurrentDocumentState();
    // The key of the current header row (null when the list is empty).
    QVariant CurrentKey() const;

    // ----- the frame's questions
    QString KeyField() const override;
    QVariant SavedDocumentKey() const override { return SavedKey; }
    void NewDocument() override;
    bool LinesFromPicks() const override { return spec_.OffsetPage; }
    std::vector<QWidget*> DocumentPanels() const override { return {pnlHeader, pnlFooter}; }
    void DiscardDocument() override;
    void OnListShown() override;

    // The header panel's layout, into which the kind puts its controls,
    // and the footer's.
    QVBoxLayout* HeaderLayout;
    QVBoxLayout* FooterLayout;

    // The key the last successful save gave its document.
    QVariant SavedKey;
    // The number of the current header row.
    qint64 CurrentDocNo() const;

  private:
    void buildDetailsPage();
    // Builds the grid models, once, when the module is first entered: the
    // kind's tables are asked for then, when the form is whole (a kind
    // built on another one's layout answers with its own tables).
    void bindTables();
    // The lines grid over the buffer (true) or over the detail table.
    void bindLines(bool buffer);
    // The buffer's lines as the engine takes them, in order, after the
    // lines the kind does not save were dropped from the buffer; a line
    // made from a pick carries the lot as the offset page read it.
    std::vector<stock::StockDocumentLine> takeLines();
    // SaveDocument's steps; what they throw, SaveDocument shows.
    bool saveDocument();
    bool writeNewDocument(const std::vector<stock::StockDocumentLine>& lines);
    void noLines();
    void fillBatchPickList();
    bool editableLineColumn(const QString& field) const;
    // Confirmed lines into the buffer, without repricing them.
    void fillBuffer(const std::vector<stock::StockDocumentLine>& lines);
    // After a failed save: when a picked lot changed meanwhile, the page is
    // read again with the earlier picks within the new balances.
    bool rereadStalePicks();

    TStockDocumentFormSpec spec_;
    bool tablesBound_ = false;
    QStringList batches_;
    // The lines of the last Confirm with the lots as the page read them,
    // and the query the page was built with.
    std::vector<stock::StockDocumentLine> confirmed_;
    QString offsetSql_;
    QVariantMap offsetParameters_;
    bool lineEditing_ = false;
    // The last failed save's refusal focused the control it is about.
    bool refusalFocused_ = false;
};
