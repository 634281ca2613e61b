#pragma once

// The offset page of a document that takes stock from lots the user picks
// (issue, transfer, adjustment, write-off, assembly, and the trade
// documents in issue mode): the grid dxdbgOffset over one of dm's lot pick
// queries, with its toolbar tbarOffset (Confirm, AutoPreview, Clear,
// Expand All, Collapse All) and, beside the lots, a Reference tab that
// looks up a trade document's lines without copying them.
//
// The page shows and edits the picks; it does not decide what they become.
// The form that owns it gives the query text and its parameters when it
// (re)builds the page, and says what Confirm and Clear do:
//
//     TOffsetPageSpec spec = TOffsetPage::QuantityPage("Proposed", "LocID");
//     spec.LayoutKey = "Software\\Valdermok\\Tallivex\\Transaction\\Offset\\Issue";
//     auto* page = new TOffsetPage(dm().queStockIn, spec, parent);
//     page->OnConfirm = [this] { ... ConfirmPicks(page->Query()) ... return true; };
//     page->OnClear = [this] { ... };
//     page->Rebuild(TLotPicks::baseSql());  // only while the document has no lines
//
// The picks live in the query's pending changes (its batch) until the
// document's save writes them; Rebuild and Clear drop them.

#include "platform/grid/data_grid.h"
#include "platform/grid/grid_types.h"
#include "stock/lines/picked_line_values.h"

#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QTabWidget;
class QToolBar;
class TfrmReferenceTab;
class TUnitChoiceModel;
namespace db {
class DataSet;
class DataSetModel;
}  // namespace db

struct TOffsetPageSpec {
    // Names of the two tabs (the "tsOffset" and "tsRef", the
    // transfer's "tsMain" and "tsReference").
    QString OffsetTabName = QStringLiteral("tsOffset");
    QString ReferenceTabName = QStringLiteral("tsRef");
    // Where the grid's layout is kept in the settings; empty: not kept.
    QString LayoutKey;
    QString ConfirmHint = QStringLiteral("Confirm|Confirm issue items and close");
    // The grid: bands, columns (a column with the id "ProductUOM" gets the
    // current lot's units as its look-up), grouping, sorting and totals.
    std::vector<grid::GridBand> Bands;
    std::vector<grid::GridColumn> Columns;
    std::vector<grid::DataGrid::ColumnOrder> Grouping;
    std::vector<grid::DataGrid::ColumnOrder> Sorting;
    std::vector<grid::SummaryItem> Summaries;
};

class TOffsetPage : public QWidget {
    Q_OBJECT
  public:
    TOffsetPage(db::DataSet& query, TOffsetPageSpec spec, QWidget* parent);
    ~TOffsetPage() override;

    // The grid of a quantity page (queStockIn, queAdjStockIn): band
    // "Proposed" with All, the quantity under `proposedCaption` and its
    // unit; band "Info" with the lot. Grouped by `groupBy` (a column id,
    // empty for none); the totals count the lots and sum the balances, the
    // lots' quantities and the quantities picked.
    static TOffsetPageSpec QuantityPage(const QString& proposedCaption, const QString& groupBy);

    // The grid of the write-off page (queWOStockIn): band "Proposed" with
    // All and the new cost; band "Info" with the lot and its two costs.
    // The totals count the lots and sum the balances and quantities.
    static TOffsetPageSpec WriteOffPage();

    db::DataSet& Query() const { return query_; }

    // Reads the open lots again with `sql` and its named parameters
    // ("LocID" for ":LocID"); every pick made before is dropped. A failure
    // is shown and leaves the page empty.
    bool Rebuild(const QString& sql, const QVariantMap& parameters = {});
    // Drops every pick: the lots show what was read.
    void DiscardPicks();
    // Whether the lots hold picks made since they were read: a quantity,
    // a unit or a cost changed, or still being typed in its cell.
    bool HoldsPicks() const;
    // Closes the query (leaving the module): no picks, no rows held.
    void Close();
    // The Offset tab in front, focus on the grid.
    void ShowOffsetTab();
    // The reference look-up emptied (a new document).
    void ResetReference();

    // What Confirm and Clear do; the owner's routines. OnConfirm is true
    // when the picks were taken; a refusal has been shown and the page
    // stays.
    std::function<bool()> OnConfirm;
    std::function<void()> OnClear;

    // Confirm: a quantity still being typed taken first, then OnConfirm.
    // True when the picks were taken; otherwise the user was told why.
    bool Confirm();
    // A quantity, unit or cost still being typed goes into its lot; one
    // that is none stays in its cell, told, and the result is false.
    bool TakeTypedPick();
    // Whether the page holds the very picks the last Confirm took (the
    // lines were made of them): none changed, added or taken back since,
    // and the lots not read again.
    bool PicksConfirmed();

    // ----- handlers
    void tbConfirmClick();
    void tbClearClick();
    void tbAutoPrevClick();
    void tbExpandAllClick();
    void tbCollapseAllClick();
    // The Offset tab or the Reference tab came to the front.
    void tabShown();

    QToolBar* tbarOffset;
    QAction* tbConfirm;
    QAction* tbAutoPrev;
    QAction* tbClear;
    QAction* tbExpandAll;
    QAction* tbCollapseAll;
    QTabWidget* pcOffset;
    QWidget* tsOffset;
    TfrmReferenceTab* tsRef;
    grid::DataGrid* dxdbgOffset;

  private:
    db::DataSet& query_;
    TOffsetPageSpec spec_;
    std::unique_ptr<db::DataSetModel> model_;
    std::unique_ptr<TUnitChoiceModel> units_;
    QMetaObject::Connection clamped_;
    // The picks the last Confirm took; none while the page holds picks
    // not yet confirmed or read afresh.
    std::optional<PagePicks> confirmedPicks_;
};
