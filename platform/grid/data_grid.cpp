/*
 * A grid widget that shows a source model through a grouping proxy in a tree view, with a header,
 * row indicator, footer and group box around it. Columns are kept by id, and resolveColumns ties
 * them to model columns by field name; the apply methods then push grouping, sort, totals and
 * filter to the proxy and widths to the header. Where the cells of a record stand is worked out
 * lazily by layout() from the header's sections, so a change of columns must invalidate it. The
 * current row is kept in step with a data set in both directions, with syncingCurrent_ breaking
 * the loop. Layout states carry order, widths, places, groups and sort to and from the settings.
 */
#include "platform/grid/data_grid.h"
#include "platform/grid/lookup_index.h"

#include "platform/db/dataset_model.h"
#include "platform/db/date_text.h"
#include "platform/grid/grid_internal.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>
#include <set>

namespace grid {

namespace {

// Gives null for a null model as well as for a model of another class, so callers hand over model_
// unchecked and take null as the sign to use the plain Qt model interface.
db::DataSetModel* dataSetModel(QAbstractItemModel* m) {
    return qobject_cast<db::DataSetModel*>(m);
}

}  // namespace

// Finds the model column of a field, or -1. A data set model answers by itself; for other models
// the field names of all columns are tried before the header texts, so a real name wins over a
// caption further left: with column 0 captioned "Code" and column 3 named "Code" by FieldNameRole,
// "Code" gives 3. Case does not matter in these two passes.
int findModelField(QAbstractItemModel* m, const QString& field) {
    if (!m || field.isEmpty()) {
        return -1;
    }
    if (auto* dsm = dataSetModel(m)) {
        return dsm->columnOfField(field);
    }
    const int n = m->columnCount();
    for (int c = 0; c < n; ++c) {
        if (m->headerData(c, Qt::Horizontal, FieldNameRole)
                .toString()
                .compare(field, Qt::CaseInsensitive) == 0) {
            return c;
        }
    }
    for (int c = 0; c < n; ++c) {
        if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole)
                .toString()
                .compare(field, Qt::CaseInsensitive) == 0) {
            return c;
        }
    }
    return -1;
}

namespace {

int findField(QAbstractItemModel* m, const QString& field) {
    return findModelField(m, field);
}

// The way back from findModelField: the text by which a column of the model can be found again. It
// falls back on the header text in the same order, and is empty for a data set column that stands
// for no field.
QString fieldName(QAbstractItemModel* m, int column) {
    if (auto* dsm = dataSetModel(m)) {
        const int f = dsm->fieldOfColumn(column);
        return f >= 0 ? dsm->dataSet()->field(f).name : QString();
    }
    const QString named = m->headerData(column, Qt::Horizontal, FieldNameRole).toString();
    return named.isEmpty() ? m->headerData(column, Qt::Horizontal).toString() : named;
}

// These two texts are offered by filterValues and recognised by applyFilter as conditions, by
// exact comparison. Both sides must use the same constants, or a choice from the list would be
// taken for a text to match.
const QString kBlanks = QStringLiteral("(Blanks)");
const QString kNonBlanks = QStringLiteral("(Non blanks)");

}  // namespace

DataGrid::DataGrid(QWidget* parent) : QWidget(parent) {
    // The view gets this proxy as its model here, and setModel merely changes the source beneath
    // it. The connections made to proxy_ below therefore hold across changes of model.
    proxy_ = new GroupingProxyModel(this);
    groupBox_ = new GroupByBox(this);
    groupBox_->hide();
    indicator_ = new RowIndicator(this);
    footer_ = new GridFooter(this);
    footer_->hide();
    view_ = new GridView(this);
    header_ = new GridHeader(this);
    // The header is in place before the view gets its model, so that the sections are made in this
    // header and not in the one a tree view brings along.
    view_->setHeader(header_);
    view_->setModel(proxy_);
    delegate_ = new GridDelegate(this);
    view_->setItemDelegate(delegate_);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(groupBox_);
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(indicator_);
    middle->addWidget(view_, 1);
    outer->addLayout(middle, 1);
    outer->addWidget(footer_);

    // Takes a width the user drags into the column's own width. Widths set by the grid pass
    // through the same signal, so applyingWidths_ and isUserResizing keep syncHeaderSections and
    // applyAutoWidth from being read back as edits; without that, scaled widths would replace the
    // nominal ones.
    connect(header_, &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
        int size = newSize;
        if (applyingWidths_ || !header_->isUserResizing()) {
            return;
        }
        const int c = columnOfSource(logical);
        if (c < 0) {
            return;
        }
        // The first section also spans the indentation of grouped records, which is no part of the
        // column. With two levels of 20 pixels, a section dragged to 140 gives a column width of
        // 100; syncHeaderSections adds the 40 again.
        if (logical == firstVisibleSection()) {
            size = std::max(16, size - indentWidth());
        }
        if (autoWidth_) {
            // Auto width: the column takes its room from the columns to its
            // right, which share what is left in proportion.
            const Layout& l = layout();
            std::vector<int> master;
            // Collects the columns that own a header section, then puts them in visual order. The
            // cells of a band's later lines have no section of their own and are left out here.
            for (const Cell& cell : l.cells) {
                if (header_->isSectionHidden(columns_[cell.column].source)) {
                    continue;
                }
                master.push_back(cell.column);
            }
            std::sort(master.begin(), master.end(), [this](int a, int b) {
                return header_->sectionPosition(columns_[a].source) <
                       header_->sectionPosition(columns_[b].source);
            });
            // Splits the columns at the dragged one: those up to it keep their widths, those after
            // it share the rest. With a viewport of 400 and widths 100, 100 and 200, dragging the
            // first to 160 leaves 240 for a nominal 300, so the others become 80 and 160.
            const int available = std::max(1, view_->viewport()->width());
            int used = 0;
            bool after = false;
            std::vector<int> right;
            for (int m : master) {
                if (after) {
                    right.push_back(m);
                } else {
                    used += m == c ? size : columns_[m].width;
                    columns_[m].width = m == c ? size : columns_[m].width;
                }
                after |= m == c;
            }
            int rightNominal = 0;
            for (int m : right) {
                rightNominal += columns_[m].width;
            }
            // Leaves at least 16 pixels for each column on the right, even when the dragged one
            // takes more than the viewport has. The same 16 is the lower bound of a width
            // elsewhere in the grid.
            const int rest = std::max(int(right.size()) * 16, available - used);
            for (int m : right) {
                columns_[m].width =
                    std::max(16, rightNominal > 0 ? columns_[m].width * rest / rightNominal
                                                  : rest / int(right.size()));
            }
            applyAutoWidth();
        } else {
            // From here the width is the user's: with measure off, measureColumns passes the
            // column over and saveLayout writes its width.
            columns_[c].width = size;
            columns_[c].measure = false;
        }
        invalidateLayout();
        emitLayoutEdited();
    });
    // The footer and the row indicator are widgets beside the view, so scrolling the view does not
    // repaint them. The footer follows the horizontal bar and the indicator the vertical one.
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_,
            qOverload<>(&QWidget::update));
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, indicator_,
            qOverload<>(&QWidget::update));
    connect(proxy_, &GroupingProxyModel::summariesChanged, this, [this] {
        footer_->update();
        view_->viewport()->update();
    });
    auto chrome = [this] {
        footer_->update();
        indicator_->update();
    };
    connect(proxy_, &QAbstractItemModel::layoutChanged, this, chrome);
    connect(proxy_, &QAbstractItemModel::modelReset, this, chrome);
    // The grid hears of a new viewport size through this filter, and eventFilter then shares the
    // width out again when auto width is on.
    view_->viewport()->installEventFilter(this);
    updateChrome();
}

DataGrid::~DataGrid() {
    // The parts ask the grid for its layout while they go; they must go
    // while the grid's own members still exist.
    for (auto& c : modelConnections_) {
        // Qt would drop these connections only in the base class destructor, when the grid's
        // members are already gone. A model signal arriving before that would run a lambda on
        // destroyed members.
        disconnect(c);
    }
    // The viewport's last events come while the view is half destroyed:
    // the grid must not be asked about them.
    view_->viewport()->removeEventFilter(this);
    delete chooser_;
    chooser_ = nullptr;
    // The header goes with the view, which took ownership of it in setHeader. Deleting a child by
    // hand also takes it off the grid's list of children, so the base destructor does not delete
    // it a second time.
    delete view_;
    view_ = nullptr;
    delete groupBox_;
    delete footer_;
    delete indicator_;
    groupBox_ = nullptr;
    footer_ = nullptr;
    indicator_ = nullptr;
}

// ----- data

void DataGrid::setModel(QAbstractItemModel* model) {
    // The old model may live on after the change, so its signals are cut first. Otherwise they
    // would still rebuild columns that by then belong to the new model.
    for (auto& c : modelConnections_) {
        disconnect(c);
    }
    modelConnections_.clear();
    model_ = model;
    // The proxy gets the model before the grid connects to it. Qt runs the slots of a signal in
    // the order they were connected, so whatever the proxy connects here runs ahead of the grid's
    // own handlers below.
    proxy_->setSourceModel(model);
    if (model) {
        // A grid that shows whatever the model has follows a change of its
        // fields; otherwise the columns find their fields again.
        auto fieldsChanged = [this] {
            // The same list of fields means that only the column numbers may have moved, and
            // resolving again keeps the widths and the order of the columns. A different list
            // makes new columns and loses both.
            if (autoColumns_ && modelFields() != columnIds()) {
                buildAutoColumns();
            } else {
                resolveColumns();
            }
        };
        modelConnections_.push_back(
            connect(model, &QAbstractItemModel::modelReset, this, [this, fieldsChanged] {
                // The columns find their fields first, then the remaining records are fetched, and
                // the cursor moves last: placing it needs both the shown columns and the row it
                // goes to.
                fieldsChanged();
                if (loadAll_) {
                    // Sets a value that already stands: this is asked for its fetching loop, as a
                    // reset model may again offer records in portions. With no change of value
                    // there is no viewOptionsChanged.
                    setLoadAllRecords(true);
                }
                // A data set read again keeps the grid on its current row.
                if (auto* dsm = dataSetModel(model_)) {
                    onDataSetRowChanged(dsm->dataSet()->recNo());
                }
            }));
        // The columns the grid sizes fit the records that come: those
        // added or changed (growing to them: a new line is added blank and
        // typed into), and all of them read again (fitting them afresh).
        modelConnections_.push_back(connect(model, &QAbstractItemModel::rowsInserted, this,
                                            [this](const QModelIndex& parent, int first, int last) {
                                                // Rows under a valid parent are children in a tree,
                                                // not records of the grid, and their numbers would
                                                // be taken for record numbers.
                                                if (!parent.isValid()) {
                                                    fitColumnsWhenRecordsCome(Fit::Grow, first,
                                                                              last);
                                                }
                                            }));
        // Connected after the handler of the same signal above, so the columns have found their
        // fields when this one asks whether there is a column to fit.
        modelConnections_.push_back(connect(model, &QAbstractItemModel::modelReset, this,
                                            [this] { fitColumnsWhenRecordsCome(Fit::Refit); }));
        modelConnections_.push_back(
            connect(model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                        fitColumnsWhenRecordsCome(Fit::Grow, topLeft.row(), bottomRight.row());
                    }));
        modelConnections_.push_back(
            connect(model, &QAbstractItemModel::columnsInserted, this, fieldsChanged));
        modelConnections_.push_back(
            connect(model, &QAbstractItemModel::columnsRemoved, this, fieldsChanged));
        modelConnections_.push_back(
            connect(model, &QAbstractItemModel::columnsMoved, this, fieldsChanged));
        modelConnections_.push_back(
            connect(model, &QAbstractItemModel::headerDataChanged, this,
                    [this, fieldsChanged](Qt::Orientation orientation) {
                        // Header texts name the fields of a model without field names.
                        if (orientation == Qt::Horizontal && !dataSetModel(model_) &&
                            (autoColumns_ ? modelFields() != columnIds() : true)) {
                            fieldsChanged();
                        }
                        invalidateLayout();
                    }));
        if (auto* dsm = dataSetModel(model)) {
            modelConnections_.push_back(connect(dsm->dataSet(), &db::DataSet::currentRowChanged,
                                                this, &DataGrid::onDataSetRowChanged));
            modelConnections_.push_back(
                connect(dsm, &db::DataSetModel::writeFailed, this, &DataGrid::editFailed));
        }
    }
    // Brings the grid to the model's present state, in the order a reset uses: columns, records,
    // current row. With a null model the fields are none, so automatic columns end as an empty
    // list.
    if (autoColumns_) {
        buildAutoColumns();
    } else {
        resolveColumns();
    }
    if (loadAll_) {
        setLoadAllRecords(true);
    }
    if (auto* dsm = dataSetModel(model)) {
        onDataSetRowChanged(dsm->dataSet()->recNo());
    }
}

QStringList DataGrid::modelFields() const {
    QStringList fields;
    for (int c = 0; model_ && c < model_->columnCount(); ++c) {
        fields << fieldName(model_, c);
    }
    return fields;
}

// Makes one column for each model column, with the field as its only setting. The width is left
// unset, so these columns are sized by measureColumns.
void DataGrid::buildAutoColumns() {
    std::vector<GridColumn> cols;
    for (const QString& field : modelFields()) {
        GridColumn gc;
        gc.field = field;
        cols.push_back(gc);
    }
    setColumns(cols);
    // setColumns marks the columns as given by the caller, so the flag has to be set again after
    // it. Set before the call it would be lost, and the grid would stop following changes of the
    // model's fields.
    autoColumns_ = true;
}

QAbstractItemModel* DataGrid::model() const {
    return model_;
}

void DataGrid::setModelGroups(const std::vector<ColumnOrder>& groups) {
    // The levels now come from the model, which also fixes the order of its records, so the user's
    // sort and filters are dropped. While model groups stand, setSortOrder and setGrouping return
    // at once and applyFilter takes the row filter away.
    modelGroups_ = groups;
    groups_ = groups;
    sort_.clear();
    filters_.clear();
    applyFilter();
    applySort();
    applyGrouping();
    applyColumnsToView();
    if (chooser_) {
        chooser_->refill();
    }
}
GroupingProxyModel* DataGrid::proxy() const {
    return proxy_;
}
QTreeView* DataGrid::view() const {
    return view_;
}

void DataGrid::refresh() {
    // The row is noted before the proxy rebuilds, since the view's current index need not outlast
    // that. A data set knows its own current row and is asked afterwards; for other models the
    // noted row number is used again.
    const int current = currentSourceRow();
    proxy_->refresh();
    if (auto* dsm = dataSetModel(model_)) {
        onDataSetRowChanged(dsm->dataSet()->recNo());
    } else if (current >= 0) {
        setCurrentSourceRow(current);
    }
}

bool DataGrid::hasData() const {
    // With model groups a group row alone counts as data; otherwise there must be a record.
    if (hasModelGroups()) {
        return proxy_->rowCount() > 0;
    }
    return proxy_->recordCount() > 0;
}
int DataGrid::recordCount() const {
    return proxy_->recordCount();
}

// ----- columns

int DataGrid::indexOf(const QString& id) const {
    // Asked once a cell when a grid is exported or printed: the id as the
    // column spells it first, which is the common case and cheap.
    for (int i = 0; i < int(columns_.size()); ++i) {
        const GridColumn& d = columns_[std::size_t(i)].def;
        if ((d.name.isEmpty() ? d.field : d.name) == id) {
            return i;
        }
    }
    // Second try, without regard to case: "code" finds a column "Code". The first match in order
    // of definition wins in both passes, so two ids that differ only in case can both be reached
    // by their exact spelling.
    for (int i = 0; i < int(columns_.size()); ++i) {
        if (columns_[std::size_t(i)].def.id().compare(id, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

// Finds the first column bound to a model column. The check for negative numbers matters: a column
// whose field is not in the model has the source -1, and without the check a search for -1 would
// return such a column.
int DataGrid::columnOfSource(int source) const {
    if (source < 0) {
        return -1;
    }
    for (int i = 0; i < int(columns_.size()); ++i) {
        if (columns_[std::size_t(i)].source == source) {
            return i;
        }
    }
    return -1;
}

// Replaces the columns and what hangs on them. Groups and sort survive for the ids that still
// exist, filters do not, and the automatic mode ends. Pointers handed out by column() are invalid
// afterwards.
void DataGrid::setColumns(const std::vector<GridColumn>& defs) {
    autoColumns_ = false;
    columns_.clear();
    order_.clear();
    const QFontMetrics fm(font());
    for (const GridColumn& d : defs) {
        Column c;
        c.def = d;
        c.visible = d.visible;
        c.band = std::max(0, d.band);
        c.row = std::max(0, d.row);
        c.format = DisplayFormat(d.displayFormat);
        order_.push_back(int(columns_.size()));
        columns_.push_back(std::move(c));
    }
    // A second loop, because caption() looks the column up in columns_ by its id and so needs the
    // finished list. The width at this stage comes from the caption alone, at least 50 pixels;
    // measureColumns later adds the texts.
    for (Column& c : columns_) {
        c.measure = c.def.width <= 0;
        c.width = c.def.width > 0 ? c.def.width
                                  : std::max(50, fm.horizontalAdvance(caption(c.def.id())) + 24);
    }
    auto known = [this](const std::vector<ColumnOrder>& in) {
        std::vector<ColumnOrder> out;
        for (const ColumnOrder& s : in) {
            if (indexOf(s.column) >= 0) {
                out.push_back(s);
            }
        }
        return out;
    };
    // An order naming a column that is gone is taken out here for good, unlike a column whose
    // field is merely missing from the model, which stays in the list and is skipped when the list
    // is applied.
    groups_ = known(groups_);
    sort_ = known(sort_);
    filters_.clear();
    resolveColumns();
    // The state resetLayout goes back to. Until captureDefaultLayout makes it final,
    // measureColumns keeps writing the fitted widths into it, as the first real widths are not
    // known yet.
    defaultState_ = std::make_unique<LayoutState>(currentState());
    defaultFinal_ = false;
    if (chooser_) {
        chooser_->refill();
    }
}

// Binds the columns to the model and applies everything that depends on the binding. The sources
// must be set first: grouping, sort, totals and filter pass on column numbers, not ids. Laying out
// comes last, when the depth of the groups, and so the indentation, is settled.
void DataGrid::resolveColumns() {
    for (Column& c : columns_) {
        c.source = findField(model_, c.def.field);
    }
    // Waiting sizes just the columns that have not yet seen a text, so binding the fields again
    // does not change widths already fitted.
    measureColumns(Fit::Waiting);
    applyGrouping();
    applySort();
    applySummaries();
    applyFilter();
    applyColumnsToView();
}

// A column defined without a width, and never sized by the user, gets
// room for its caption and for the texts of its records: of the first
// records when the grid gets its records, again when they are all read
// again, and of the records added as they come. The form's font may
// change until the grid is first shown, so what was measured before is
// measured again then; a grid shown empty (a new document's lines) is
// measured when its first texts come.
void DataGrid::measureColumns(Fit fit, int first, int last) {
    if (!model_) {
        return;
    }
    const int count = model_->rowCount();
    constexpr int kRows = 50;
    const int firstRows = std::min(count, kRows);
    // Limits the rows looked at to fifty from the first one added. With 500 records of which 200
    // to 499 are new, rows 200 to 249 are measured; the rest do not count, so a large load stays
    // cheap.
    if (fit == Fit::Grow) {
        first = std::clamp(first, 0, count);
        last = std::min({last, count - 1, first + kRows - 1});
    }
    // Without records there is nothing to fit, except at the first showing: then the captions are
    // measured again, since the font may have changed after setColumns.
    if (firstRows == 0 && fit != Fit::FirstShow) {
        return;
    }
    const QFontMetrics fm(font());
    bool changed = false;
    for (Column& c : columns_) {
        // Passes over columns with a width set by definition or by the user, columns without a
        // field in the model, and, for Waiting, those already fitted.
        if (!c.measure || c.source < 0 || (fit == Fit::Waiting && c.contentSeen)) {
            continue;
        }
        // A column that has seen its texts grows to those of the records
        // added; any other is sized afresh by the first records.
        const bool grow = fit == Fit::Grow && c.contentSeen;
        const int from = grow ? first : 0;
        const int to = grow ? last : firstRows - 1;
        const QString id = c.def.id();
        // The caption gets 24 pixels beyond its text and a record's text gets 12. The texts come
        // from cellText, so the width fits what is shown after formats, lookups and getText, not
        // the raw value.
        int width = fm.horizontalAdvance(caption(id)) + 24;
        bool text = false;
        for (int r = from; r <= to; ++r) {
            const QString shown = cellText(r, id);
            text = text || !shown.isEmpty();
            width = std::max(width, fm.horizontalAdvance(shown) + 12);
        }
        // The totals shown under the column need their room as much as
        // its records do.
        width = std::max(width, summaryTextsWidth(id, fm));
        // Up to some forty characters: a long memo does not take the grid.
        width = std::clamp(width, 50, std::max(300, 40 * fm.averageCharWidth()));
        // Growing keeps the present width as the lower bound: a column of 120 stays at 120 when
        // the added records need 90. It also still counts as having seen texts, even when the new
        // rows are blank.
        if (grow) {
            width = std::max(width, c.width);
            text = true;
        }
        changed = changed || width != c.width;
        c.width = width;
        c.contentSeen = text;
        // Keeps the default in step with the fitted widths until it is final, so that a reset
        // restores a width that fits and not the one made from the caption.
        if (defaultState_ && !defaultFinal_) {
            defaultState_->widths[id] = c.width;
        }
    }
    // A Waiting pass comes from resolveColumns, which lays the columns out itself at its end, when
    // grouping and totals are applied too.
    if (changed && fit != Fit::Waiting) {
        applyColumnsToView();
    }
}

// The widest total shown under a column: in the grid's footer and in the
// footers of its outer groups (of the first of them, as for the records).
// Read from the totals the grid keeps, never by going over the records: a
// total counted in a unit gets room for the widest unit of the first
// records after it.
int DataGrid::summaryTextsWidth(const QString& id, const QFontMetrics& fm) const {
    constexpr int kRows = 50;
    int width = 0;
    for (int s = 0; s < int(summaries_.size()); ++s) {
        const SummaryItem& item = summaries_[std::size_t(s)];
        if (item.kind == SummaryKind::None ||
            item.shownUnder().compare(id, Qt::CaseInsensitive) != 0) {
            continue;
        }
        int unitRoom = 0;
        // An empty unit field is not found and leaves unitRoom at 0. Otherwise the widest unit
        // among the first records is added, with the space summaryText puts between number and
        // unit.
        if (const int unit = findField(model_, item.unitField); unit >= 0) {
            const int rows = std::min(model_->rowCount(), kRows);
            for (int r = 0; r < rows; ++r) {
                const QString text = model_->index(r, unit).data(Qt::EditRole).toString().trimmed();
                unitRoom = std::max(unitRoom, fm.horizontalAdvance(QLatin1Char(' ') + text));
            }
        }
        // Measures one total: an invalid index stands for the whole grid, a valid one for a group.
        // A total without a value takes no room.
        const auto room = [&](const QModelIndex& group) {
            const QVariant v = proxy_->summaryValue(s, group);
            if (!v.isValid() || v.isNull()) {
                return 0;
            }
            // Room for the text and for the box drawn round it.
            return fm.horizontalAdvance(formatSummary(item, v)) + unitRoom + 12;
        };
        // A total hidden along with its footer must not widen the column, so both the item and the
        // footer have to be on.
        if (item.inFooter && footerVisible_) {
            width = std::max(width, room(QModelIndex()));
        }
        if (item.inGroupFooter && proxy_->groupFootersVisible()) {
            const int rows = std::min(proxy_->rowCount(), kRows);
            for (int r = 0; r < rows; ++r) {
                const QModelIndex at = proxy_->index(r, 0);
                if (proxy_->rowKind(at) == RowKind::Group) {
                    width = std::max(width, room(at));
                }
            }
        }
    }
    return width;
}

void DataGrid::fitColumnsWhenRecordsCome(Fit fit, int first, int last) {
    // Before the first showing nothing is scheduled, because showEvent measures the columns
    // whatever has come until then, and does so with the font in use.
    if (!shownOnce_) {
        return;
    }
    // Asked before a timer is started, so that a grid whose shown columns have fixed widths costs
    // nothing more for each changed record.
    const bool sized = std::any_of(columns_.begin(), columns_.end(), [](const Column& c) {
        return c.measure && c.source >= 0 && c.visible;
    });
    if (!sized) {
        return;
    }
    // Once the records of this change are all in: the widest change asked
    // for, over all the rows added meanwhile.
    if (fit == Fit::Grow && fitPending_ == Fit::Grow) {
        // Joins the ranges reported before the timer fires: rows 10 to 12 and then 40 to 41 become
        // 10 to 41. Rows in between are measured as well, which does no harm to a width that can
        // only grow.
        fitFirst_ = std::min(fitFirst_, first);
        fitLast_ = std::max(fitLast_, last);
    } else if (fit == Fit::Grow && fitPending_ == Fit::None) {
        fitFirst_ = first;
        fitLast_ = last;
    }
    // The state before this request decides about the timer: one timer serves the requests made
    // until it fires. std::max relies on the order in which Fit declares its values, so a refit
    // already pending is not weakened by a later request to grow.
    const bool scheduled = fitPending_ != Fit::None;
    fitPending_ = std::max(fitPending_, fit);
    if (scheduled) {
        return;
    }
    // measureColumns lays the columns out again where a width changed:
    // an edit that widens nothing costs no layout.
    QTimer::singleShot(0, this, [this] {
        // The pending request is cleared before measuring, so that a change reported meanwhile
        // starts a timer of its own. With the grid as its context, the timer does nothing once the
        // grid is gone.
        const Fit pending = fitPending_;
        fitPending_ = Fit::None;
        measureColumns(pending, fitFirst_, fitLast_);
    });
}

void DataGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shownOnce_) {
        // Hiding and showing the grid again does not measure again; later changes of the records
        // go through fitColumnsWhenRecordsCome, which this flag opens.
        shownOnce_ = true;
        measureColumns(Fit::FirstShow);
    }
}

void DataGrid::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The grid itself has no use for the keyboard: focus given to it passes on to the view with
    // the original reason.
    view_->setFocus(event->reason());
}

void DataGrid::applyColumnsToView() {
    // The order counts: syncHeaderSections puts the nominal widths and the places into the header,
    // applyAutoWidth then scales the sections to the viewport, and only after both can layout()
    // read positions that hold.
    syncHeaderSections();
    applyAutoWidth();
    invalidateLayout();
    updateRowHeights();
    updateChrome();
    // A cursor left in a column no longer shown moves to the record's
    // first shown cell: the view would scroll sideways after a cell that
    // is not there.
    const QModelIndex current = view_->currentIndex();
    const Layout& l = layout();
    if (current.isValid() && !l.cells.empty() && proxy_->rowKind(current) == RowKind::Record &&
        !isSourceShown(current.column())) {
        const QModelIndex first =
            current.siblingAtColumn(columns_[std::size_t(l.cells[0].column)].source);
        view_->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        view_->scrollToWhenShown(first);
    }
}

// Tells whether a model column has a cell in the record. A column can be wanted visible and still
// have none, because it is grouped, its band is hidden or its field is missing.
bool DataGrid::isSourceShown(int source) const {
    const int c = columnOfSource(source);
    const Layout& l = layout();
    return c >= 0 && std::any_of(l.cells.begin(), l.cells.end(),
                                 [c](const Cell& cell) { return cell.column == c; });
}

// The pointer leads into columns_ and holds until setColumns replaces the list. Null for an
// unknown id.
const GridColumn* DataGrid::column(const QString& id) const {
    const int i = indexOf(id);
    return i < 0 ? nullptr : &columns_[std::size_t(i)].def;
}

QStringList DataGrid::columnIds() const {
    QStringList ids;
    for (const Column& c : columns_) {
        ids << c.def.id();
    }
    return ids;
}

// The common path for changing a definition. The callback works on the column in place and must
// not replace the list of columns, since the reference is used again after it returns.
void DataGrid::updateColumn(const QString& id, const std::function<void(GridColumn&)>& change) {
    const int i = indexOf(id);
    if (i < 0) {
        return;
    }
    Column& c = columns_[std::size_t(i)];
    const QString oldField = c.def.field;
    change(c.def);
    // The format is kept in parsed form beside the definition and has to be made anew; cells are
    // drawn from the parsed one.
    c.format = DisplayFormat(c.def.displayFormat);
    if (c.def.field != oldField) {
        // A new field means a new source number, which grouping, sort, totals and filter all hold,
        // so they are applied again.
        resolveColumns();
    } else {
        invalidateLayout();
        applySummaries();
    }
}

void DataGrid::setColumnField(const QString& id, const QString& field) {
    updateColumn(id, [&](GridColumn& c) { c.field = field; });
}

void DataGrid::setColumnVisible(const QString& id, bool visible) {
    const int i = indexOf(id);
    // Compares the wish for the column, not whether it is seen: a grouped column can be wanted
    // visible while isColumnVisible says no.
    if (i < 0 || columns_[std::size_t(i)].visible == visible) {
        return;
    }
    columns_[std::size_t(i)].visible = visible;
    applyColumnsToView();
    if (chooser_) {
        chooser_->refill();
    }
    emitLayoutEdited();
}

bool DataGrid::isColumnVisible(const QString& id) const {
    const int i = indexOf(id);
    if (i < 0) {
        return false;
    }
    // Asks the layout and not the visible flag, so the answer is what is on screen: false for a
    // grouped column that has left the record, for a column of a hidden band and for one without a
    // field.
    for (const Cell& cell : layout().cells) {
        if (cell.column == i) {
            return true;
        }
    }
    return false;
}

void DataGrid::setColumnWidth(const QString& id, int width) {
    const int i = indexOf(id);
    if (i < 0) {
        return;
    }
    // Sets the nominal width and ends the fitting to texts, as dragging does. With auto width on,
    // the shown width may differ, because applyAutoWidth scales the nominal widths.
    columns_[std::size_t(i)].width = std::max(16, width);
    columns_[std::size_t(i)].measure = false;
    applyColumnsToView();
    emitLayoutEdited();
}

int DataGrid::columnWidth(const QString& id) const {
    const int i = indexOf(id);
    if (i < 0) {
        return 0;
    }
    // A shown column gives the width of its cell, which can be scaled by auto width and, in the
    // first column, include the indentation. Only a column without a cell answers with its nominal
    // width.
    for (const Cell& cell : layout().cells) {
        if (cell.column == i) {
            return cell.width;
        }
    }
    return columns_[std::size_t(i)].width;
}

void DataGrid::setColumnReadOnly(const QString& id, bool readOnly) {
    updateColumn(id, [&](GridColumn& c) { c.readOnly = readOnly; });
}

void DataGrid::setColumnColors(const QString& id, const QColor& background,
                               const QColor& foreground) {
    updateColumn(id, [&](GridColumn& c) {
        c.background = background;
        c.foreground = foreground;
    });
}

void DataGrid::setColumnDisplayFormat(const QString& id, const QString& format) {
    updateColumn(id, [&](GridColumn& c) { c.displayFormat = format; });
}

void DataGrid::setColumnPickItems(const QString& id, const QStringList& items) {
    updateColumn(id, [&](GridColumn& c) { c.pickItems = items; });
}

QStringList DataGrid::visibleColumns() const {
    QStringList ids;
    for (const Cell& cell : layout().cells) {
        ids << columns_[std::size_t(cell.column)].def.id();
    }
    return ids;
}

void DataGrid::moveColumn(const QString& id, const QString& beforeId) {
    const int i = indexOf(id);
    if (i < 0) {
        return;
    }
    const int b = indexOf(beforeId);
    // An unknown beforeId leaves the column on its own band and line, where dropColumn then puts
    // it at the end.
    const Column& target = columns_[std::size_t(b >= 0 ? b : i)];
    dropColumn(id, target.band, target.row, beforeId);
}

// Puts a column at a place of the record layout: on a band's line, before
// another column or at the end of that line. A grouped column is ungrouped.
void DataGrid::dropColumn(const QString& id, int band, int line, const QString& beforeId) {
    const int i = indexOf(id);
    if (i < 0) {
        return;
    }
    Column& c = columns_[std::size_t(i)];
    c.band = std::max(0, band);
    c.row = std::max(0, line);
    c.visible = true;
    // The column is taken out before its new place is looked up, as iterators found earlier would
    // be invalid after the erase. In the order A, B, C, dropping A before C leaves B, C and then
    // gives B, A, C.
    order_.erase(std::find(order_.begin(), order_.end(), i));
    // Dropping a column before itself has no place to refer to, since it has just been taken out
    // of the order, so it goes to the end of the line.
    const int b = beforeId.compare(id, Qt::CaseInsensitive) == 0 ? -1 : indexOf(beforeId);
    // When the target line holds no column yet, the end of the whole order will do: the order
    // matters just among columns of the same band and line, as the layout sorts them into bands
    // and lines first.
    auto at = order_.end();
    if (b >= 0) {
        at = std::find(order_.begin(), order_.end(), b);
    } else {
        // After the last column of that band line.
        for (auto it = order_.begin(); it != order_.end(); ++it) {
            const Column& o = columns_[std::size_t(*it)];
            if (o.band == c.band && o.row == c.row) {
                at = it + 1;
            }
        }
    }
    order_.insert(at, i);
    const bool wasGrouped = std::any_of(groups_.begin(), groups_.end(), [&](const ColumnOrder& s) {
        return s.column.compare(id, Qt::CaseInsensitive) == 0;
    });
    if (wasGrouped) {
        ungroup(id);
    } else {
        applyColumnsToView();
        emitLayoutEdited();
    }
    if (chooser_) {
        chooser_->refill();
    }
}

void DataGrid::setBands(const std::vector<GridBand>& bands) {
    bands_ = bands;
    applyColumnsToView();
}

void DataGrid::setBandVisible(int band, bool visible) {
    // A band number out of range changes nothing, whereas a column with too high a band number is
    // counted to the last band.
    if (band < 0 || band >= int(bands_.size())) {
        return;
    }
    bands_[std::size_t(band)].visible = visible;
    applyColumnsToView();
    emitLayoutEdited();
}

int DataGrid::recordLines() const {
    return layout().lines;
}

// ----- layout of a record

namespace {
bool isGroupedId(const std::vector<DataGrid::ColumnOrder>& groups, const QString& id) {
    return std::any_of(groups.begin(), groups.end(), [&](const DataGrid::ColumnOrder& s) {
        return s.column.compare(id, Qt::CaseInsensitive) == 0;
    });
}
}  // namespace

// Decides for each column, by its place in columns_, whether the record has a cell for it.
// syncHeaderSections and layout() both ask here, so header sections and cells agree.
std::vector<bool> DataGrid::columnsShown() const {
    const int n = proxy_->columnCount();
    const int nBands = std::max<int>(1, int(bands_.size()));
    std::vector<bool> shown(columns_.size(), false);
    std::vector<bool> grouped(columns_.size(), false);
    bool anyUngrouped = false;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column& c = columns_[i];
        // A band number beyond the last band counts as the last: with two bands, a column in band
        // 5 stands in band 1. Without bands there is one unnamed band that is shown.
        const int band = std::min(c.band, nBands - 1);
        const bool bandShown = bands_.empty() || bands_[std::size_t(band)].visible;
        shown[i] = c.visible && c.source >= 0 && c.source < n && bandShown;
        grouped[i] = isGroupedId(groups_, c.def.id());
        anyUngrouped = anyUngrouped || (shown[i] && !grouped[i]);
    }
    // A grouped column's value stands in its group rows, so it leaves the
    // record; but when it is the only column left, the records would have
    // no cell at all and the grid would show nothing, group rows included.
    if (anyUngrouped) {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            shown[i] = shown[i] && !grouped[i];
        }
    }
    return shown;
}

void DataGrid::syncHeaderSections() {
    // Stays on while sections are resized, so that the sectionResized handler does not take these
    // widths for the user's. Each way out of the function must clear it again.
    applyingWidths_ = true;
    const int n = proxy_->columnCount();
    // Columns shown, by band and line; the first line of a band that has
    // columns owns the header sections, later lines share its width.
    const int nBands = std::max<int>(1, int(bands_.size()));
    std::vector<std::vector<std::vector<int>>> buckets(static_cast<std::size_t>(nBands));
    const std::vector<bool> shownColumns = columnsShown();
    for (int i : order_) {
        const Column& c = columns_[std::size_t(i)];
        const int band = std::min(c.band, nBands - 1);
        if (!shownColumns[std::size_t(i)]) {
            continue;
        }
        auto& lines = buckets[std::size_t(band)];
        if (int(lines.size()) <= c.row) {
            lines.resize(std::size_t(c.row + 1));
        }
        lines[std::size_t(c.row)].push_back(i);
    }
    std::vector<int> visual;
    std::set<int> shown;
    for (auto& lines : buckets) {
        for (auto& line : lines) {
            if (line.empty()) {
                continue;
            }
            for (int i : line) {
                visual.push_back(columns_[std::size_t(i)].source);
                shown.insert(columns_[std::size_t(i)].source);
            }
            break;  // only the band's first line owns sections
        }
    }
    // Sections without a shown column follow at the end, so the list covers the hidden sections
    // too and they cannot stand between shown ones.
    for (int s = 0; s < n; ++s) {
        if (!shown.count(s)) {
            visual.push_back(s);
        }
    }
    // Puts the sections in place from left to right. A move to v takes a section from further
    // right, so those already placed stay. From 0, 1, 2 to the wanted 2, 0, 1, the first step
    // moves section 2 to the front and the others are then right.
    for (int v = 0; v < int(visual.size()); ++v) {
        const int from = header_->visualIndex(visual[std::size_t(v)]);
        if (from != v && from >= 0) {
            header_->moveSection(from, v);
        }
    }
    for (int s = 0; s < n; ++s) {
        const bool hide = !shown.count(s);
        if (header_->isSectionHidden(s) != hide) {
            header_->setSectionHidden(s, hide);
        }
        if (!hide) {
            const int c = columnOfSource(s);
            // The first column also spans the indentation of grouped records.
            const int width =
                c < 0 ? 0 : columns_[std::size_t(c)].width + (s == visual[0] ? indentWidth() : 0);
            // Resizing only on a real difference spares the signals and the repainting of columns
            // that keep their width.
            if (c >= 0 && header_->sectionSize(s) != width) {
                header_->resizeSection(s, width);
            }
        }
    }
    applyingWidths_ = false;
    // The resizes above passed the signal handler without effect, so the cached cell positions
    // have to be marked stale here.
    layoutValid_ = false;
}

void DataGrid::applyAutoWidth() {
    if (!autoWidth_) {
        return;
    }
    const int available = view_->viewport()->width();
    // A viewport not laid out yet has no width to share; the resize that follows is seen by
    // eventFilter and brings this method back.
    if (available <= 0) {
        return;
    }
    std::vector<int> sections;
    int total = 0;
    // Goes over the sections by logical number, not by place on screen. The last one that takes
    // the rounding rest is therefore the last by model column.
    for (int s = 0; s < header_->count(); ++s) {
        if (!header_->isSectionHidden(s)) {
            const int c = columnOfSource(s);
            if (c >= 0) {
                sections.push_back(s);
                total += columns_[std::size_t(c)].width;
            }
        }
    }
    if (sections.empty() || total <= 0) {
        return;
    }
    applyingWidths_ = true;
    const int indent = indentWidth();
    // Example: widths 100, 200 and 300, a viewport of 420 and an indentation of 20 give a room of
    // 400. The shares are 66 and 133, the last gets 400 - 199 = 201, and the first section on
    // screen adds 20, so the sections fill exactly 420. The lower bound of 16 for each section can
    // make the sum wider than the viewport.
    const int room = std::max(int(sections.size()) * 16, available - indent);
    int used = 0;
    for (std::size_t k = 0; k < sections.size(); ++k) {
        const int c = columnOfSource(sections[k]);
        // The share comes from the nominal width, which is left as it is. Repeated resizing of the
        // window therefore adds up no rounding errors, and switching auto width off brings the old
        // widths back.
        int w = columns_[std::size_t(c)].width * room / total;
        if (k + 1 == sections.size()) {
            w = room - used;
        }
        w = std::max(16, w);
        used += w;
        header_->resizeSection(sections[k],
                               w + (sections[k] == firstVisibleSection() ? indent : 0));
    }
    applyingWidths_ = false;
    layoutValid_ = false;
}

// Computes the cells of a record when first asked after a change and keeps them. The reference
// leads to the cached layout, whose contents the next rebuild replaces, so it should not be held
// across a change of columns or widths.
const DataGrid::Layout& DataGrid::layout() const {
    if (layoutValid_) {
        return layout_;
    }
    Layout l;
    const int nBands = std::max<int>(1, int(bands_.size()));
    std::vector<std::vector<std::vector<int>>> buckets(static_cast<std::size_t>(nBands));
    const std::vector<bool> shownColumns = columnsShown();
    for (int i : order_) {
        const Column& c = columns_[std::size_t(i)];
        const int band = std::min(c.band, nBands - 1);
        if (!shownColumns[std::size_t(i)]) {
            continue;
        }
        auto& lines = buckets[std::size_t(band)];
        if (int(lines.size()) <= c.row) {
            lines.resize(std::size_t(c.row + 1));
        }
        lines[std::size_t(c.row)].push_back(i);
        l.lines = std::max(l.lines, c.row + 1);
    }
    l.multiLine = l.lines > 1;
    for (int b = 0; b < nBands; ++b) {
        auto& lines = buckets[std::size_t(b)];
        // The first line with columns is the one whose columns own header sections, the same rule
        // as in syncHeaderSections. If the two differed, cells would be placed by sections that
        // are hidden.
        int master = -1;
        for (int k = 0; k < int(lines.size()); ++k) {
            if (!lines[std::size_t(k)].empty()) {
                master = k;
                break;
            }
        }
        if (master < 0) {
            continue;
        }
        // The band reaches from its leftmost section over the sum of their widths, which is right
        // because syncHeaderSections puts a band's sections side by side.
        int bandX = INT_MAX;
        int bandWidth = 0;
        for (int i : lines[std::size_t(master)]) {
            const int s = columns_[std::size_t(i)].source;
            const int x = header_->sectionPosition(s);
            const int w = header_->sectionSize(s);
            l.cells.push_back({i, b, master, x, w});
            bandX = std::min(bandX, x);
            bandWidth += w;
        }
        for (int k = 0; k < int(lines.size()); ++k) {
            if (k == master || lines[std::size_t(k)].empty()) {
                continue;
            }
            // Later lines divide the band's width in proportion to their nominal widths. A band of
            // 300 with columns of 100, 100 and 50 has the right edges 120 and 240, and the last
            // ends at 300. The lower bound of 1 keeps the divisor above zero.
            int nominal = 0;
            for (int i : lines[std::size_t(k)]) {
                nominal += std::max(1, columns_[std::size_t(i)].width);
            }
            int x = bandX;
            int acc = 0;
            const auto& line = lines[std::size_t(k)];
            for (std::size_t j = 0; j < line.size(); ++j) {
                const int i = line[j];
                acc += std::max(1, columns_[std::size_t(i)].width);
                // Edges are computed from the running sum and not by adding rounded widths, so
                // neighbours meet without gaps. The last cell takes the band's edge itself, and
                // the 64-bit product keeps large widths from overflowing.
                const int right = j + 1 == line.size()
                                      ? bandX + bandWidth
                                      : bandX + int(qint64(bandWidth) * acc / nominal);
                l.cells.push_back({i, b, k, x, right - x});
                x = right;
            }
        }
        l.bands.push_back({b, bandX, bandWidth});
    }
    // Cells end up by band and line, and keep the column order within a line. Other methods take
    // cells[0] as the first shown cell of the record, to place the cursor for example.
    std::stable_sort(l.cells.begin(), l.cells.end(), [](const Cell& a, const Cell& b) {
        if (a.band != b.band) {
            return a.band < b.band;
        }
        return a.line < b.line;
    });
    l.width = header_->length();
    layout_ = l;
    layoutValid_ = true;
    return layout_;
}

// Marks the layout stale and asks the parts that draw from it to repaint. Nothing is computed
// here, so several changes in a row cost one rebuild, at the next call of layout().
void DataGrid::invalidateLayout() {
    layoutValid_ = false;
    header_->viewport()->update();
    view_->viewport()->update();
    footer_->update();
    groupBox_->update();
    indicator_->update();
}

int DataGrid::indentWidth() const {
    // Counts the levels the proxy really groups by. groups_ can be longer, as it also holds
    // columns whose field the model does not have at present.
    return int(proxy_->grouping().size()) * view_->indentation();
}

int DataGrid::firstVisibleSection() const {
    // Goes by place on screen, since the user may have moved sections: the logical number returned
    // need not be 0. With every section hidden the result is -1.
    for (int v = 0; v < header_->count(); ++v) {
        const int logical = header_->logicalIndex(v);
        if (!header_->isSectionHidden(logical)) {
            return logical;
        }
    }
    return -1;
}

int DataGrid::lineHeight() const {
    return std::max(QFontMetrics(font()).height() + 6, 20);
}

int DataGrid::previewHeight() const {
    if (!previewVisible_ || previewField_.isEmpty()) {
        return 0;
    }
    // Two preview lines at a line spacing of 15 give 34 pixels, 4 of them margin. Without a field
    // or with the preview off the record gets no room for it.
    return previewLines_ * QFontMetrics(font()).lineSpacing() + 4;
}

int DataGrid::recordHeight() const {
    return layout().lines * lineHeight() + previewHeight();
}

void DataGrid::updateRowHeights() {
    // With uniform heights a tree view takes the height of one row for all of them, which is fast
    // but wrong once group rows and records of different heights are mixed. It is therefore on
    // only without groups.
    view_->setUniformRowHeights(groups_.empty());
    view_->setRootIsDecorated(!groups_.empty());
    header_->updateGeometry();
    view_->requestLayout();
}

void DataGrid::updateChrome() {
    groupBox_->updateGeometry();
    // The footer needs both the setting and at least one total placed in it; an item of kind None
    // does not count, so switching the footer on alone shows no empty strip.
    bool footerItems = false;
    for (const SummaryItem& s : summaries_) {
        footerItems |= s.inFooter && s.kind != SummaryKind::None;
    }
    footer_->setVisible(footerVisible_ && footerItems);
    footer_->updateGeometry();
    view_->setHeaderHidden(header_->totalHeight() == 0);
    header_->updateGeometry();
    view_->requestLayout();
    invalidateLayout();
}

void DataGrid::emitLayoutEdited() {
    emit layoutEdited();
}

// ----- sorting and grouping

void DataGrid::applySort() {
    std::vector<GroupingProxyModel::SortColumn> sort;
    for (const ColumnOrder& s : sort_) {
        const int i = indexOf(s.column);
        // A column whose field is missing is skipped but stays in sort_, so its sort is back as
        // soon as resolveColumns finds the field again.
        if (i >= 0 && columns_[std::size_t(i)].source >= 0) {
            sort.push_back({columns_[std::size_t(i)].source, s.order});
        }
    }
    proxy_->setSortOrder(sort);
    header_->viewport()->update();
}

void DataGrid::applyGrouping() {
    std::vector<GroupingProxyModel::SortColumn> groups;
    if (hasModelGroups()) {
        // Every level counts, found or not: the model's depth is fixed.
        groups_ = modelGroups_;
        for (const ColumnOrder& s : modelGroups_) {
            const int i = indexOf(s.column);
            // A level without a column is passed on as -1 and not left out, as leaving it out
            // would shift the levels below it.
            groups.push_back({i >= 0 ? columns_[std::size_t(i)].source : -1, s.order});
        }
        proxy_->setSourceGroups(groups);
        return;
    }
    // Ends a grouping by the model before the grid's own is set, so that the proxy does not work
    // with both.
    proxy_->setSourceGroups({});
    for (const ColumnOrder& s : groups_) {
        const int i = indexOf(s.column);
        if (i >= 0 && columns_[std::size_t(i)].source >= 0) {
            groups.push_back({columns_[std::size_t(i)].source, s.order});
        }
    }
    proxy_->setGrouping(groups);
    // New groups start closed; the current record's open, so that the
    // record the keys act on stays in sight.
    const QModelIndex current = view_->currentIndex();
    if (current.isValid()) {
        openGroupsAround(current);
        view_->scrollToWhenShown(current);
    }
}

void DataGrid::setSortOrder(const std::vector<ColumnOrder>& sort) {
    if (hasModelGroups()) {
        return;  // the model's order
    }
    sort_.clear();
    // Columns the grid does not have are left out without a report, so sort_ holds names that can
    // be looked up later.
    for (const ColumnOrder& s : sort) {
        if (indexOf(s.column) >= 0) {
            sort_.push_back(s);
        }
    }
    applySort();
    emitLayoutEdited();
}

void DataGrid::sortBy(const QString& id, Qt::SortOrder order, bool add) {
    if (indexOf(id) < 0 || hasModelGroups()) {
        return;
    }
    // A grouped column sorts its groups.
    for (ColumnOrder& g : groups_) {
        if (g.column.compare(id, Qt::CaseInsensitive) == 0) {
            g.order = order;
            applyGrouping();
            groupBox_->update();
            emitLayoutEdited();
            return;
        }
    }
    // Without add the new sort replaces the old one. With it, a column already sorted keeps its
    // rank and only turns: A, B with A asked descending gives A descending, B.
    std::vector<ColumnOrder> sort = add ? sort_ : std::vector<ColumnOrder>{};
    auto it = std::find_if(sort.begin(), sort.end(), [&](const ColumnOrder& s) {
        return s.column.compare(id, Qt::CaseInsensitive) == 0;
    });
    if (it != sort.end()) {
        it->order = order;
    } else {
        sort.push_back({columns_[std::size_t(indexOf(id))].def.id(), order});
    }
    setSortOrder(sort);
}

void DataGrid::clearSort() {
    setSortOrder({});
}

void DataGrid::setGrouping(const std::vector<ColumnOrder>& groups) {
    if (hasModelGroups()) {
        return;  // the model's groups
    }
    groups_.clear();
    // Stores the id as the column spells it and takes a column once: the first of two equal
    // entries decides the level and the direction.
    for (const ColumnOrder& g : groups) {
        const int i = indexOf(g.column);
        if (i >= 0 && !isGroupedId(groups_, g.column)) {
            groups_.push_back({columns_[std::size_t(i)].def.id(), g.order});
        }
    }
    // A column that groups does not also sort the records.
    std::erase_if(sort_, [this](const ColumnOrder& s) { return isGroupedId(groups_, s.column); });
    // Sort and grouping are set before the columns are laid out, since the number of levels
    // decides the indentation and which columns leave the record.
    applySort();
    applyGrouping();
    applyColumnsToView();
    if (chooser_) {
        chooser_->refill();
    }
    emitLayoutEdited();
}

void DataGrid::groupBy(const QString& id, int level, Qt::SortOrder order) {
    const int i = indexOf(id);
    if (i < 0 || !columns_[std::size_t(i)].def.allowGrouping) {
        return;
    }
    std::vector<ColumnOrder> groups = groups_;
    // The column leaves its old level before the new one is counted, so the level refers to the
    // list without it. With groups A, B, C, moving A to level 1 gives B, A, C. A negative level or
    // one beyond the end puts it last.
    std::erase_if(groups, [&](const ColumnOrder& s) {
        return s.column.compare(id, Qt::CaseInsensitive) == 0;
    });
    const int at = level < 0 || level > int(groups.size()) ? int(groups.size()) : level;
    groups.insert(groups.begin() + at, ColumnOrder{columns_[std::size_t(i)].def.id(), order});
    setGrouping(groups);
}

void DataGrid::ungroup(const QString& id) {
    std::vector<ColumnOrder> groups = groups_;
    std::erase_if(groups, [&](const ColumnOrder& s) {
        return s.column.compare(id, Qt::CaseInsensitive) == 0;
    });
    setGrouping(groups);
}

void DataGrid::clearGrouping() {
    setGrouping({});
}

void DataGrid::expandAll() {
    qint64 records = 0;
    // When the view does not expand the groups under this limit, the number of records it reported
    // goes out with the signal, so that the user can be told why nothing opened.
    if (!view_->expandGroups(expandLimit_, &records)) {
        emit expandAllLimited(records);
    }
}
void DataGrid::collapseAll() {
    view_->collapseAll();
}

// ----- totals

void DataGrid::applySummaries() {
    std::vector<GroupingProxyModel::Summary> out;
    // The list keeps the positions of summaries_, even for an item whose field is not found and
    // goes along as -1. The proxy is asked for totals by position, so leaving one out would show
    // the next total in its place.
    for (const SummaryItem& s : summaries_) {
        out.push_back({findField(model_, s.field), s.kind, s.inFooter, s.inGroupFooter,
                       findField(model_, s.unitField)});
    }
    proxy_->setSummaries(out);
    updateChrome();
}

void DataGrid::setSummaries(const std::vector<SummaryItem>& summaries) {
    summaries_ = summaries;
    applySummaries();
    updateRowHeights();
}

void DataGrid::setSummaryFormat(const QString& field, const QString& format) {
    // A format changes how a total reads, not its value, so repainting is enough and the proxy is
    // not asked to add up again. Several totals of the same field all get the format.
    for (SummaryItem& s : summaries_) {
        if (s.field.compare(field, Qt::CaseInsensitive) == 0) {
            s.format = format;
        }
    }
    footer_->update();
    view_->viewport()->update();
}

void DataGrid::setFooterVisible(bool visible) {
    footerVisible_ = visible;
    updateChrome();
}

void DataGrid::setGroupFootersVisible(bool visible) {
    proxy_->setGroupFootersVisible(visible);
    updateRowHeights();
}

bool DataGrid::groupFootersVisible() const {
    return proxy_->groupFootersVisible();
}

QString DataGrid::summaryText(int summary, const QModelIndex& group) const {
    if (summary < 0 || summary >= int(summaries_.size())) {
        return QString();
    }
    const SummaryItem& item = summaries_[std::size_t(summary)];
    const QVariant v = proxy_->summaryValue(summary, group);
    if (!v.isValid() || v.isNull()) {
        return QString();
    }
    if (!item.unitField.isEmpty()) {
        // A null unit and an empty one mean different things: with a null unit no total is shown
        // at all, with an empty one the total stands without a unit.
        const QString unit = summaryUnit(summary, group);
        if (unit.isNull()) {
            return QString();
        }
        const QString text = formatSummary(item, v);
        return unit.isEmpty() ? text : text + QLatin1Char(' ') + unit;
    }
    return formatSummary(item, v);
}

QString DataGrid::summaryUnit(int summary, const QModelIndex& group) const {
    return proxy_->summaryUnit(summary, group);
}

QString DataGrid::formatSummary(const SummaryItem& item, const QVariant& v) const {
    // A total that did not fit its type comes as a value of its own type and must be caught before
    // the formats, which expect a number or a date.
    if (v.metaType() == QMetaType::fromType<TotalBeyondRange>()) {
        return totalBeyondRangeText();
    }
    QString pattern = item.format;
    // A total without a format reads like the column it stands under. A count is left out of this,
    // because it is a number of records: 3 records under a money column must not read as an
    // amount.
    if (pattern.isEmpty() && item.kind != SummaryKind::Count) {
        const int shownUnder = indexOf(item.shownUnder());
        if (shownUnder >= 0) {
            pattern = columns_[std::size_t(shownUnder)].def.displayFormat;
        }
    }
    const QLocale locale;
    if (!pattern.isEmpty()) {
        const QString text = DisplayFormat(pattern).format(v, locale);
        // A null text means that the pattern could not be applied to this value; the plain form
        // for its type is used then. An empty text is a result and is kept.
        if (!text.isNull()) {
            return text;
        }
    }
    if (v.metaType() == QMetaType::fromType<db::Currency>()) {
        return v.value<db::Currency>().format(locale, 2);
    }
    switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            return locale.toString(v.toLongLong());
        case QMetaType::Double:
            return locale.toString(v.toDouble(), 'f', 2);
        case QMetaType::QDate:
            return db::shortDateText(v.toDate(), locale);
        case QMetaType::QDateTime:
            return db::shortDateTimeText(v.toDateTime(), locale);
        default:
            return v.toString();
    }
}

// ----- view settings

void DataGrid::setLook(Look look) {
    if (look == look_) {
        return;
    }
    look_ = look;
    view_->setUpdatesEnabled(false);
    header_->viewport()->update();
    invalidateLayout();
    view_->setUpdatesEnabled(true);
    emit lookChanged(look);
}

void DataGrid::setShowBands(bool show) {
    if (show == showBands_) {
        return;
    }
    showBands_ = show;
    updateChrome();
    emit viewOptionsChanged();
}

void DataGrid::setShowHeaders(bool show) {
    if (show == showHeaders_) {
        return;
    }
    showHeaders_ = show;
    updateChrome();
    emit viewOptionsChanged();
}

void DataGrid::setShowGridLines(bool show) {
    if (show == showGridLines_) {
        return;
    }
    showGridLines_ = show;
    invalidateLayout();
    emit viewOptionsChanged();
}

void DataGrid::setAutoWidth(bool on) {
    if (on == autoWidth_) {
        return;
    }
    autoWidth_ = on;
    view_->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // First brings the sections back to the nominal widths. When auto width is switched off that
    // is the whole effect; when it is switched on, applyAutoWidth then scales them.
    syncHeaderSections();
    applyAutoWidth();
    invalidateLayout();
    emit viewOptionsChanged();
}

void DataGrid::setAutoFilter(bool on) {
    if (on && hasModelGroups()) {
        // Filtering needs every record: the filter row stays off, and the
        // menu that asked is told so.
        emit viewOptionsChanged();
        return;
    }
    if (on == autoFilter_) {
        return;
    }
    // An editor open in the filter row is closed while the row is still there. What it may change
    // in the filters is covered by applyFilter below.
    header_->closeFilterEditor();
    autoFilter_ = on;
    // The conditions in filters_ outlast the row: switched off, they stop filtering, and switched
    // on again, they filter as before.
    applyFilter();
    updateChrome();
    emit viewOptionsChanged();
}

void DataGrid::setGroupPanelVisible(bool visible) {
    // isHidden tells whether the box was hidden by a call, not whether it is on screen. isVisible
    // would be false for a box in a window not shown yet, and the setting would seem off.
    if (visible == !groupBox_->isHidden()) {
        return;
    }
    groupBox_->setVisible(visible);
    emit viewOptionsChanged();
}

bool DataGrid::isGroupPanelVisible() const {
    return !groupBox_->isHidden();
}

void DataGrid::setLoadAllRecords(bool on) {
    // The fetching below runs for an unchanged value as well, because setModel and the handler of
    // a reset call this with true to load the new records. The signal is kept for a real change.
    const bool changed = on != loadAll_;
    loadAll_ = on;
    if (on && model_) {
        while (model_->canFetchMore(QModelIndex())) {
            const int before = model_->rowCount();
            model_->fetchMore(QModelIndex());
            if (model_->rowCount() == before) {
                break;  // a model that offers more but delivers nothing
            }
        }
    }
    if (changed) {
        emit viewOptionsChanged();
    }
}

void DataGrid::setPreviewVisible(bool visible) {
    if (visible == previewVisible_) {
        return;
    }
    previewVisible_ = visible;
    updateRowHeights();
    emit viewOptionsChanged();
}

void DataGrid::setPreviewField(const QString& field, int lines, int maxChars) {
    previewField_ = field;
    // At least one line and one character, so that the height and the cut text of the preview do
    // not become zero or negative.
    previewLines_ = std::max(1, lines);
    previewMaxChars_ = std::max(1, maxChars);
    updateRowHeights();
}

void DataGrid::setRowIndicatorVisible(bool visible) {
    indicator_->setVisible(visible);
}
bool DataGrid::isRowIndicatorVisible() const {
    return !indicator_->isHidden();
}

void DataGrid::setFieldChooserVisible(bool visible) {
    // Past this check a request to hide means that the chooser is visible and so exists, which is
    // why the branch for hiding uses chooser_ without testing it.
    if (visible == isFieldChooserVisible()) {
        return;
    }
    if (visible) {
        if (!chooser_) {
            chooser_ = new FieldChooser(this);
        }
        chooser_->refill();
        chooser_->show();
        chooser_->raise();
    } else {
        chooser_->hideQuietly();
    }
    emit fieldChooserVisibleChanged(visible);
}

bool DataGrid::isFieldChooserVisible() const {
    return chooser_ && chooser_->isVisible();
}

// ----- filter row

void DataGrid::setColumnFilter(const QString& id, const QString& condition) {
    const int i = indexOf(id);
    if (i < 0) {
        return;
    }
    // Conditions are filed under the id as the column spells it, since the map tells upper from
    // lower case while indexOf does not. An empty condition removes the entry, so an empty map
    // means no filter.
    const QString key = columns_[std::size_t(i)].def.id();
    if (condition.isEmpty()) {
        filters_.erase(key);
    } else {
        filters_[key] = condition;
    }
    applyFilter();
    header_->viewport()->update();
}

QString DataGrid::columnFilter(const QString& id) const {
    const int i = indexOf(id);
    if (i < 0) {
        return QString();
    }
    auto it = filters_.find(columns_[std::size_t(i)].def.id());
    return it == filters_.end() ? QString() : it->second;
}

void DataGrid::clearFilters() {
    filters_.clear();
    applyFilter();
    header_->viewport()->update();
}

void DataGrid::applyFilter() {
    // No condition in force: a filter is taken off the proxy only if there is one, so a grid
    // without a filter is not rebuilt for nothing.
    if (!autoFilter_ || filters_.empty() || hasModelGroups()) {
        if (proxy_->hasRowFilter()) {
            proxy_->setRowFilter(nullptr);
        }
        return;
    }
    // Each condition tests the text the cell shows.
    struct Test {
        // An index into columns_, not a model column. setColumns clears the conditions and applies
        // the filter again through resolveColumns, as the old indexes would point at other
        // columns.
        int column;
        enum { Blank, NonBlank, Equal, Prefix, Pattern } kind;
        QString text;
        QRegularExpression pattern;
    };
    auto tests = std::make_shared<std::vector<Test>>();
    for (const auto& [id, condition] : filters_) {
        const int i = indexOf(id);
        if (i < 0) {
            continue;
        }
        // The kinds are tried in order and a plain text is a prefix: "ab" finds "abc". A leading
        // "=" comes before the wildcards, so "=a*" finds just the text "a*", while "a*c" is a
        // pattern.
        Test t{i, Test::Prefix, condition, {}};
        if (condition == kBlanks) {
            t.kind = Test::Blank;
        } else if (condition == kNonBlanks) {
            t.kind = Test::NonBlank;
        } else if (condition.startsWith(QLatin1Char('='))) {
            t.kind = Test::Equal;
            t.text = condition.mid(1);
        } else if (condition.contains(QLatin1Char('*')) || condition.contains(QLatin1Char('?'))) {
            t.kind = Test::Pattern;
            t.pattern =
                QRegularExpression(QRegularExpression::wildcardToRegularExpression(
                                       condition, QRegularExpression::UnanchoredWildcardConversion),
                                   QRegularExpression::CaseInsensitiveOption);
            // Ties the pattern to the whole text, as "a*c" should find "abc" and not "abcd". The
            // group keeps the anchors around the pattern as a whole, whatever the conversion put
            // into it.
            t.pattern.setPattern(QStringLiteral("^(?:") + t.pattern.pattern() +
                                 QStringLiteral(")$"));
        }
        tests->push_back(t);
    }
    // A record stays if it passes the tests of all conditions. The tests sit behind a shared
    // pointer, so copies of the callback share the compiled patterns.
    proxy_->setRowFilter([this, tests](int row) {
        for (const Test& t : *tests) {
            const QString text = cellText(row, columns_[std::size_t(t.column)].def.id()).trimmed();
            switch (t.kind) {
                case Test::Blank:
                    if (!text.isEmpty()) {
                        return false;
                    }
                    break;
                case Test::NonBlank:
                    if (text.isEmpty()) {
                        return false;
                    }
                    break;
                case Test::Equal:
                    if (text.compare(t.text, Qt::CaseInsensitive) != 0) {
                        return false;
                    }
                    break;
                case Test::Prefix:
                    if (!text.startsWith(t.text, Qt::CaseInsensitive)) {
                        return false;
                    }
                    break;
                case Test::Pattern:
                    if (!t.pattern.match(text).hasMatch()) {
                        return false;
                    }
                    break;
            }
        }
        return true;
    });
}

QStringList DataGrid::filterValues(const QString& id) const {
    const int i = indexOf(id);
    // The first entry is empty and stands for no condition: setColumnFilter removes the filter
    // when it gets an empty text.
    QStringList values{QString(), kBlanks, kNonBlanks};
    if (i < 0 || !model_ || hasModelGroups()) {
        return values;
    }
    QSet<QString> seen;
    QStringList distinct;
    const int n = model_->rowCount();
    // Goes over the model's records and not the filtered ones, so the list still offers values the
    // present filter hides. It stops at 5000 different texts; spellings that differ only in case
    // count once, with the first one kept.
    for (int r = 0; r < n && distinct.size() < 5000; ++r) {
        const QString text = cellText(r, id).trimmed();
        if (!text.isEmpty() && !seen.contains(text.toCaseFolded())) {
            seen.insert(text.toCaseFolded());
            distinct << text;
        }
    }
    std::sort(distinct.begin(), distinct.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return values + distinct;
}

// ----- selection and editing

void DataGrid::setRowSelect(bool on) {
    // Kept besides the view's own setting, because setCurrentSourceRow has to add the flag for
    // whole rows when it selects by itself.
    rowSelect_ = on;
    view_->setSelectionBehavior(on ? QAbstractItemView::SelectRows
                                   : QAbstractItemView::SelectItems);
    view_->viewport()->update();
}

void DataGrid::setMultiSelect(bool on) {
    multiSelect_ = on;
    view_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                               : QAbstractItemView::SingleSelection);
}

void DataGrid::setEditable(bool on) {
    editable_ = on;
    // Decides which user actions open an editor. Whether a given cell takes one is a separate
    // question that isCellEditable answers, with the same flag.
    view_->setEditTriggers(
        on ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                 QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
           : QAbstractItemView::NoEditTriggers);
}

bool DataGrid::isEditing() const {
    return view_->isEditing();
}

bool DataGrid::commitEdit(QString* why) {
    return delegate_->settle(why);
}

void DataGrid::prepareLookups() {
    for (int c = 0; c < int(columns_.size()); ++c) {
        // lookupIndex makes the index when there is none yet, so this also covers columns that
        // have not been drawn. Null means that the column has no lookup list.
        const LookupIndex* index = lookupIndex(c);
        if (index == nullptr) {
            continue;
        }
        // Comes before prepare, so that the index is built from the list as the callback leaves
        // it.
        if (const auto& catchUp = columns_[std::size_t(c)].def.lookup.catchUp) {
            catchUp(true);
        }
        index->prepare();
    }
}

bool DataGrid::lookupsReady() const {
    for (int c = 0; c < int(columns_.size()); ++c) {
        // Asking creates a missing index, which then counts as not ready until it is built. A grid
        // without lookup columns is ready at once.
        if (const LookupIndex* index = lookupIndex(c); index != nullptr && !index->isBuilt()) {
            return false;
        }
    }
    return true;
}

void DataGrid::cancelEdit() {
    if (QWidget* editor = delegate_->openEditor()) {
        // Closes the editor without the commit signal that would carry its text to the model, so
        // what was typed is dropped.
        emit delegate_->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
}

bool DataGrid::editorModified() const {
    QWidget* editor = delegate_->openEditor();
    // Each kind of editor keeps its own mark of change. A null editor fails the casts and ends as
    // false at the bottom; an editor of another kind, or a combo box without a text line, counts
    // as changed as long as it is open.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        return line->isModified();
    }
    if (auto* box = qobject_cast<QComboBox*>(editor); box != nullptr && box->lineEdit()) {
        return box->lineEdit()->isModified();
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        return memo->document()->isModified();
    }
    return editor != nullptr;
}

std::vector<int> DataGrid::selectedSourceRows() const {
    // A set, because several ranges can touch the same row, as when single cells are selected. It
    // sorts by source row, so the order on screen is restored further down.
    std::set<int> rows;
    if (view_->selectionModel()) {
        // By ranges: a whole selected list is one range, not an index per cell.
        for (const QItemSelectionRange& range : view_->selectionModel()->selection()) {
            for (int r = range.top(); r <= range.bottom(); ++r) {
                // Row numbers in a range count from its parent, so records inside groups need that
                // parent. Group rows caught in a selection are left out.
                const QModelIndex i = proxy_->index(r, 0, range.parent());
                if (proxy_->rowKind(i) == RowKind::Record) {
                    rows.insert(proxy_->recordOf(i));
                }
            }
        }
    }
    std::vector<int> out;
    if (rows.empty()) {
        return out;
    }
    // Goes through the records in the order shown, so the result follows sort and groups: with
    // source rows 7, 2, 5 on screen and 2 and 7 selected, it is 7, 2.
    for (int r : proxy_->recordsInOrder()) {
        if (rows.count(r)) {
            out.push_back(r);
        }
    }
    return out;
}

int DataGrid::currentSourceRow() const {
    const QModelIndex c = view_->currentIndex();
    // Without a cursor, or with it on a group row or a footer, there is no current record and the
    // result is -1. The number returned is the row in the source model, which sorting does not
    // change.
    if (!c.isValid() || proxy_->rowKind(c) != RowKind::Record) {
        return -1;
    }
    return proxy_->recordOf(c);
}

void DataGrid::setCurrentToFirstRecord() {
    const std::vector<int> shown = proxy_->recordsInOrder();
    if (!shown.empty()) {
        setCurrentSourceRow(shown.front());
    }
}

void DataGrid::setCurrentSourceRow(int sourceRow) {
    const QModelIndex at = proxy_->indexOfSourceRow(sourceRow);
    if (!at.isValid()) {
        return;
    }
    // The cursor stays in its column if that has a cell; otherwise it goes to the first shown
    // cell. A current index in a hidden column would leave the user without a visible cursor.
    int column = view_->currentIndex().column();
    if (column < 0 || (!layout().cells.empty() && !isSourceShown(column))) {
        column =
            layout().cells.empty() ? 0 : columns_[std::size_t(layout().cells[0].column)].source;
    }
    const QModelIndex target = at.siblingAtColumn(std::max(0, column));
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (rowSelect_) {
        flags |= QItemSelectionModel::Rows;
    }
    // The groups open before the cursor moves, so that the row is reachable in the view when it
    // becomes current.
    openGroupsAround(target);
    view_->selectionModel()->setCurrentIndex(target, flags);
    // Moving may change the rows (a form drops the blank line left
    // behind), and with them the index found before: what comes into
    // sight is the current record as it is now.
    view_->scrollToWhenShown(view_->currentIndex());
}

void DataGrid::openGroupsAround(const QModelIndex& index) {
    // The groups around a record open, as the record must be seen.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) {
        view_->expand(p);
    }
}

void DataGrid::setCurrentColumn(const QString& id) {
    const int i = indexOf(id);
    const QModelIndex c = view_->currentIndex();
    if (i < 0 || !c.isValid() || columns_[std::size_t(i)].source < 0) {
        return;
    }
    // Moves the cursor sideways without touching the selection, so several selected records stay
    // selected.
    view_->selectionModel()->setCurrentIndex(c.siblingAtColumn(columns_[std::size_t(i)].source),
                                             QItemSelectionModel::NoUpdate);
    view_->viewport()->update();
}

QString DataGrid::currentColumn() const {
    const int c = columnOfSource(view_->currentIndex().column());
    return c < 0 ? QString() : columns_[std::size_t(c)].def.id();
}

void DataGrid::selectAll() {
    view_->selectAll();
}

void DataGrid::clearSelection() {
    if (view_->selectionModel()) {
        view_->selectionModel()->clearSelection();
    }
}

void DataGrid::onCurrentChanged(const QModelIndex& current) {
    // A group row or no row at all is reported as -1, and such a position leaves the data set
    // where it is.
    const int row = current.isValid() && proxy_->rowKind(current) == RowKind::Record
                        ? proxy_->recordOf(current)
                        : -1;
    indicator_->update();
    emit currentRowChanged(row);
    auto* dsm = dataSetModel(model_);
    // Stops the loop between grid and data set: when the data set started the move, the flag is on
    // and the row is not sent back. The signal above goes out in either case.
    if (syncingCurrent_ || !dsm || row < 0) {
        return;
    }
    // While the data set moves, its currentRowChanged signal comes back to onDataSetRowChanged,
    // which returns at once because of the flag.
    syncingCurrent_ = true;
    try {
        dsm->dataSet()->moveTo(row);
    } catch (const std::exception& e) {
        emit editFailed(QString::fromUtf8(e.what()));
        // The data set stayed where it was: so does the grid, once the view
        // has finished moving.
        QTimer::singleShot(0, this, [this] {
            // The model is looked up again, since another may have been set before the timer
            // fires. By then syncingCurrent_ is cleared, so the grid can move back to the data
            // set's row.
            if (auto* m = dataSetModel(model_)) {
                onDataSetRowChanged(m->dataSet()->recNo());
            }
        });
    }
    syncingCurrent_ = false;
}

void DataGrid::onDataSetRowChanged(int row) {
    if (syncingCurrent_ || row < 0) {
        return;
    }
    // The same flag in the other direction: setting the current cell leads to onCurrentChanged,
    // which must not ask the data set to move to the row it has just reported.
    syncingCurrent_ = true;
    setCurrentSourceRow(row);
    syncingCurrent_ = false;
}

bool DataGrid::appendRecord() {
    bool added = false;
    // A handler, once set, takes the place of the grid's own ways of adding: when it returns
    // false, nothing else is tried.
    if (appendHandler_) {
        added = appendHandler_();
    } else if (auto* dsm = dataSetModel(model_)) {
        try {
            dsm->dataSet()->append();
            added = true;
        } catch (const std::exception&) {
            return false;  // the data set refused the new row
        }
    } else if (model_ && model_->insertRows(model_->rowCount(), 1)) {
        // A plain model has no current row of its own to report, so the cursor is moved to the new
        // last row here.
        setCurrentSourceRow(model_->rowCount() - 1);
        added = true;
    }
    if (added && entryKeys_) {
        // A new record is typed from its start, not from the column the
        // cursor happened to be in on the record before.
        const QModelIndex first = firstEntryCell(view_->currentIndex());
        if (first.isValid()) {
            view_->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
        }
    }
    return added;
}

bool DataGrid::onBlankNewRecord() const {
    const auto* dsm = dataSetModel(model_);
    if (dsm == nullptr || currentSourceRow() < 0) {
        return false;
    }
    const db::DataSet* ds = dsm->dataSet();
    // Three things must hold: the data set is inserting, nothing has been typed, and the cursor is
    // on that very row. The last one matters when grid and data set stand on different rows for a
    // moment.
    return ds->state() == db::DataSetState::Insert && !ds->isModified() &&
           ds->recNo() == currentSourceRow();
}

bool DataGrid::startFirstRecord() {
    // Works on an empty grid only. The proxy's rows are counted, so a grid with nothing but closed
    // groups is not taken for empty.
    if (!entryActive() || !allowAppend_ || !model_ || proxy_->rowCount() > 0) {
        return false;
    }
    if (!appendRecord()) {
        return false;
    }
    view_->setFocus(Qt::OtherFocusReason);
    return view_->currentIndex().isValid();
}

QModelIndex DataGrid::firstEntryCell(const QModelIndex& record) const {
    // A group row has no cells to type in, and entryCell with step 0 does not check the kind of
    // row beforehand.
    if (!record.isValid() || proxy_->rowKind(record) != RowKind::Record) {
        return QModelIndex();
    }
    return entryCell(record, 0);
}

QModelIndex DataGrid::entryCell(const QModelIndex& from, int step) const {
    // Finds the next cell to type in: step 0 gives the first editable cell of the record, a
    // positive step the next one and a negative step the previous one, going on into neighbouring
    // records. An invalid index means that there is none.
    const Layout& l = layout();
    // The cells of a record in the order they are typed: band by band as
    // the bands stand, in a band line by line, in a line left to right.
    std::map<int, int> bandX;
    // Bands are ordered by where they stand on screen and not by number, so the keys go from left
    // to right as the user sees them.
    for (const BandSpan& b : l.bands) {
        bandX[b.band] = b.x;
    }
    std::vector<Cell> cells = l.cells;
    std::stable_sort(cells.begin(), cells.end(), [&bandX](const Cell& a, const Cell& b) {
        const int ax = bandX.count(a.band) ? bandX.at(a.band) : 0;
        const int bx = bandX.count(b.band) ? bandX.at(b.band) : 0;
        if (ax != bx) {
            return ax < bx;
        }
        return a.line != b.line ? a.line < b.line : a.x < b.x;
    });
    const auto sourceOf = [this, &cells](std::size_t k) {
        return columns_[std::size_t(cells[k].column)].source;
    };
    // Walks the rows as the view shows them and skips group rows and footers. Records in closed
    // groups are not among these rows, so the keys do not go into them.
    const auto nextRecord = [this](QModelIndex at, bool forward) {
        do {
            at = forward ? view_->indexBelow(at) : view_->indexAbove(at);
        } while (at.isValid() && proxy_->rowKind(at) != RowKind::Record);
        return at;
    };
    const int n = int(cells.size());
    QModelIndex record = from;
    int pos = 0;
    if (step == 0) {
        // The first editable cell of `from`'s record, and of no other.
        for (int k = 0; k < n; ++k) {
            const QModelIndex cell = record.siblingAtColumn(sourceOf(std::size_t(k)));
            if (cell.isValid() && isCellEditable(cell)) {
                return cell;
            }
        }
        return QModelIndex();
    }
    if (!record.isValid()) {
        // From outside the records: the first one, or the last.
        QModelIndex first = proxy_->index(0, 0);
        if (first.isValid() && proxy_->rowKind(first) != RowKind::Record) {
            first = nextRecord(first, true);
        }
        record = first;
        // Going backwards from outside means the last record, found by walking through the shown
        // rows to the end; the cost grows with their number.
        if (step < 0) {
            for (QModelIndex r = first; r.isValid(); r = nextRecord(r, true)) {
                record = r;
            }
        }
        pos = step > 0 ? -1 : n;
    } else {
        const int c = columnOfSource(from.column());
        // Starts just outside the cells, in case the column of the cursor has none: forward then
        // begins at the first cell and backward at the last, because the loop below adds or takes
        // off one before it looks.
        pos = step > 0 ? -1 : n;
        for (int k = 0; k < n; ++k) {
            if (cells[std::size_t(k)].column == c) {
                pos = k;
            }
        }
    }
    const bool forward = step > 0;
    while (record.isValid() && proxy_->rowKind(record) == RowKind::Record) {
        // With four cells and the cursor in the last, k starts at 4 and ends the loop at once. The
        // next record then begins with pos -1, so its first cell is looked at. A record without an
        // editable cell is passed over the same way.
        for (int k = pos + (forward ? 1 : -1); k >= 0 && k < n; k += forward ? 1 : -1) {
            const QModelIndex cell = record.siblingAtColumn(sourceOf(std::size_t(k)));
            if (cell.isValid() && isCellEditable(cell)) {
                return cell;
            }
        }
        record = nextRecord(record, forward);
        pos = forward ? -1 : n;
    }
    return QModelIndex();
}

void DataGrid::setPlaceholderText(const QString& text) {
    placeholder_ = text;
    view_->viewport()->update();
}

// Searches the focused column for records whose text starts with what was
// typed; direction 0 extends the text, 1 and -1 go to the next or the
// previous record that matches.
void DataGrid::keyboardSearch(const QString& text, int direction) {
    // With the cursor in no shown column, the first shown cell gives the column to search; a grid
    // without cells has nothing to search.
    int column = columnOfSource(view_->currentIndex().column());
    if (column < 0) {
        if (layout().cells.empty()) {
            return;
        }
        column = layout().cells[0].column;
    }
    const QString id = columns_[std::size_t(column)].def.id();
    // The longer text is kept only once a record matches it. After "ab", a key that fits no record
    // beeps and leaves "ab", so the user can go on from there.
    const QString wanted = direction == 0 ? searchText_ + text : searchText_;
    if (wanted.isEmpty()) {
        return;
    }
    const std::vector<int> records = proxy_->recordsInOrder();
    const int n = int(records.size());
    if (n == 0) {
        return;
    }
    const int current = currentSourceRow();
    int pos = 0;
    // Finds where the cursor stands in the order shown. With no current record the search starts
    // from the first one.
    for (int k = 0; k < n; ++k) {
        if (records[std::size_t(k)] == current) {
            pos = k;
            break;
        }
    }
    const int step = direction < 0 ? -1 : 1;
    // While typing, the current record is tested first and keeps the cursor as long as it matches.
    // Stepping starts at its neighbour, or it would find the same record again.
    const int first = direction == 0 ? pos : pos + step;
    for (int k = 0; k < n; ++k) {
        // Wraps round at both ends. Adding n before the second remainder is needed because the
        // remainder of a negative number is negative in C++: with n = 5 and first = -1 the result
        // is 4, the last record.
        const int at = ((first + step * k) % n + n) % n;
        const int row = records[std::size_t(at)];
        if (cellText(row, id).startsWith(wanted, Qt::CaseInsensitive)) {
            searchText_ = wanted;
            setCurrentSourceRow(row);
            setCurrentColumn(id);
            return;
        }
    }
    QApplication::beep();
}

void DataGrid::setCellStyler(CellStyler styler) {
    styler_ = std::move(styler);
    view_->viewport()->update();
}

void DataGrid::setKeyHandler(KeyHandler handler) {
    keyHandler_ = std::move(handler);
}
void DataGrid::setAppendHandler(AppendHandler handler) {
    appendHandler_ = std::move(handler);
}
void DataGrid::setContextMenu(QMenu* menu) {
    contextMenu_ = menu;
}

// ----- texts

QVariant DataGrid::sourceValue(int sourceRow, int column) const {
    // Takes a column index that the caller has checked. ValueRole is asked first and EditRole
    // stands in for models that do not know that role.
    const Column& c = columns_[std::size_t(column)];
    if (!model_ || c.source < 0) {
        return QVariant();
    }
    const QModelIndex idx = proxy_->sourceIndexOfRecord(sourceRow, c.source);
    QVariant v = model_->data(idx, ValueRole);
    if (!v.isValid()) {
        v = model_->data(idx, Qt::EditRole);
    }
    return v;
}

QVariant DataGrid::cellValue(int sourceRow, const QString& id) const {
    const int i = indexOf(id);
    // Asking for the index in column 0 tests whether the record exists, whatever column the value
    // comes from.
    if (i < 0 || !model_ || !proxy_->sourceIndexOfRecord(sourceRow, 0).isValid()) {
        return QVariant();
    }
    return sourceValue(sourceRow, i);
}

QString DataGrid::caption(const QString& id) const {
    const int i = indexOf(id);
    if (i < 0) {
        return QString();
    }
    const Column& c = columns_[std::size_t(i)];
    // The caption of the definition comes first, then the model's header text, then the field
    // name, so a column without a model or without its field still has a name to show.
    if (!c.def.caption.isEmpty()) {
        return c.def.caption;
    }
    if (model_ && c.source >= 0 && !dataSetModel(model_)) {
        const QString header = model_->headerData(c.source, Qt::Horizontal).toString();
        if (!header.isEmpty()) {
            return header;
        }
    }
    if (auto* dsm = dataSetModel(model_); dsm && c.source >= 0) {
        const QString label = dsm->headerData(c.source, Qt::Horizontal).toString();
        if (!label.isEmpty()) {
            return label;
        }
    }
    return c.def.field;
}

QString DataGrid::lookupText(int column, const QVariant& key) const {
    // The key is compared as text, so a number and the same number as a string find the same
    // entry.
    const LookupIndex* index = lookupIndex(column);
    return index ? index->textOfKey(key.toString()) : QString();
}

LookupIndex* DataGrid::lookupIndex(int column) const {
    const Column& c = columns_[std::size_t(column)];
    QAbstractItemModel* m = c.def.lookup.model;
    if (!m) {
        return nullptr;
    }
    const QString& key = c.def.lookup.keyField;
    // Without a result field the key itself is shown. Filling it in here also makes the search
    // below match an index made for the same key and text.
    const QString& text = c.def.lookup.resultField.isEmpty() ? key : c.def.lookup.resultField;
    // Clears out indexes that are gone or whose list model was destroyed, before an index is
    // reused or a new one is added.
    std::erase_if(lookupIndexes_, [](const QPointer<LookupIndex>& i) {
        return i.isNull() || i->model() == nullptr;
    });
    // Columns that look into the same list by the same fields share one index, so the list is read
    // once for all of them.
    for (const QPointer<LookupIndex>& i : lookupIndexes_) {
        if (i->model() == m && i->keyField().compare(key, Qt::CaseInsensitive) == 0 &&
            i->textField().compare(text, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    // The grid becomes the owner of the index although this method is const: drawing and measuring
    // ask for lookup texts and must be able to create the index on first use.
    auto* index = new LookupIndex(m, key, text, const_cast<DataGrid*>(this));
    // The texts shown change with the list.
    connect(index, &LookupIndex::changed, view_->viewport(), qOverload<>(&QWidget::update));
    lookupIndexes_.emplace_back(index);
    return index;
}

QString DataGrid::formatValue(const QVariant& value, int column, int sourceRow) const {
    const Column& c = columns_[std::size_t(column)];
    QString text;
    // The column's own format goes first. A null result means it does not apply, and the model's
    // display text is used; an empty result is kept, so a format can blank a value on purpose.
    if (!c.format.isEmpty()) {
        text = c.format.format(value);
    }
    if (text.isNull() && model_ && c.source >= 0) {
        text = model_->data(proxy_->sourceIndexOfRecord(sourceRow, c.source), Qt::DisplayRole)
                   .toString();
    }
    return text;
}

QString DataGrid::cellText(int sourceRow, const QString& id) const {
    // The one source of the text a cell shows: column widths, filters, the keyboard search and
    // group rows read it here, so they agree with what the user sees. An unknown column, a missing
    // record or an unbound field gives an empty text.
    const int i = indexOf(id);
    if (i < 0 || !model_ || !proxy_->sourceIndexOfRecord(sourceRow, 0).isValid()) {
        return QString();
    }
    const Column& c = columns_[std::size_t(i)];
    if (c.source < 0) {
        return QString();
    }
    const QVariant value = sourceValue(sourceRow, i);
    QString text;
    if (c.def.lookup.model) {
        QVariant key = value;
        // The key may sit in another field than the one shown. If that field is not in the model,
        // the key is an invalid value and not the cell's own value, which could match a wrong
        // entry.
        if (!c.def.lookup.rowKeyField.isEmpty()) {
            const int keyCol = findField(model_, c.def.lookup.rowKeyField);
            key = keyCol >= 0
                      ? model_->data(proxy_->sourceIndexOfRecord(sourceRow, keyCol), Qt::EditRole)
                      : QVariant();
        }
        text = lookupText(i, key);
        // A key missing from the list falls back on the value itself, so the cell does not look
        // empty when there is a value.
        if (text.isEmpty()) {
            text = formatValue(value, i, sourceRow);
        }
    } else if (editorKind(i, value) == EditorKind::Check) {
        // A check box is drawn, not written. Consequently filters see such a column as blank, and
        // groupRowText has to write the value itself.
        text = QString();
    } else {
        text = formatValue(value, i, sourceRow);
    }
    // The callback has the last word: it gets the raw value, the source index and the text made so
    // far, and its result is used even when empty.
    if (c.def.getText) {
        text = c.def.getText(value, proxy_->sourceIndexOfRecord(sourceRow, c.source), text);
    }
    return text;
}

QString DataGrid::previewText(int sourceRow) const {
    if (previewField_.isEmpty() || !model_) {
        return QString();
    }
    // The name is tried as a column id first, so the preview gets the formats and lookups of that
    // column, shown or not. Otherwise the field is read directly from the model with its display
    // text.
    const int i = indexOf(previewField_);
    QString text;
    if (i >= 0) {
        text = cellText(sourceRow, columns_[std::size_t(i)].def.id());
    } else {
        const int column = findModelField(model_, previewField_);
        text = column >= 0 ? proxy_->sourceIndexOfRecord(sourceRow, column).data().toString()
                           : QString();
    }
    return text.left(previewMaxChars_);
}

QString DataGrid::groupRowText(const QModelIndex& groupIndex) const {
    const int column =
        columnOfSource(proxy_->data(groupIndex, GroupingProxyModel::GroupColumnRole).toInt());
    // The group's value is read from its first record, through cellText, so it is formatted like
    // the cells of that column. Without a record or a column the proxy's own text is used.
    const int first = proxy_->groupFirstRecord(groupIndex);
    if (column < 0 || first < 0) {
        return groupIndex.data().toString();
    }
    const QString id = columns_[std::size_t(column)].def.id();
    QString value = cellText(first, id);
    // cellText gives nothing for a check box, and the group row has no box to draw, so the state
    // is written out.
    if (value.isEmpty() && editorKind(column, sourceValue(first, column)) == EditorKind::Check) {
        value =
            sourceValue(first, column).toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return caption(id) + QStringLiteral(" : ") + value;
}

EditorKind DataGrid::editorKind(int column, const QVariant& value) const {
    const Column& c = columns_[std::size_t(column)];
    // Settles the editor from the most definite source to the least: the definition, a lookup
    // list, a pick list, the type of the value, and last the type of the data set's field.
    if (c.def.editor != EditorKind::Auto) {
        return c.def.editor;
    }
    if (c.def.lookup.model) {
        return EditorKind::Lookup;
    }
    if (!c.def.pickItems.isEmpty()) {
        return EditorKind::PickList;
    }
    if (value.metaType() == QMetaType::fromType<db::Currency>()) {
        return EditorKind::Money;
    }
    switch (value.typeId()) {
        case QMetaType::Bool:
            return EditorKind::Check;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            return EditorKind::Date;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            return EditorKind::Number;
        default:
            break;
    }
    // An empty value has no useful type, so a blank date cell would get a text editor. The data
    // set still knows the type of the field and is asked when the value has not decided.
    if (auto* dsm = dataSetModel(model_); dsm && c.source >= 0) {
        const int f = dsm->fieldOfColumn(c.source);
        switch (dsm->dataSet()->field(f).type) {
            case db::FieldType::Boolean:
                return EditorKind::Check;
            case db::FieldType::Currency:
                return EditorKind::Money;
            case db::FieldType::Date:
            case db::FieldType::DateTime:
                return EditorKind::Date;
            case db::FieldType::Integer:
            case db::FieldType::Double:
                return EditorKind::Number;
            case db::FieldType::Memo:
                return EditorKind::Memo;
            default:
                break;
        }
    }
    return EditorKind::Text;
}

bool DataGrid::isCellEditable(const QModelIndex& proxyIndex) const {
    // Every part may forbid editing: the grid, the kind of row, the column and finally the flags
    // of the model. entryCell relies on this test to skip cells that cannot be typed in.
    if (!editable_ || proxy_->rowKind(proxyIndex) != RowKind::Record) {
        return false;
    }
    const int c = columnOfSource(proxyIndex.column());
    if (c < 0) {
        return false;
    }
    const Column& col = columns_[std::size_t(c)];
    if (col.def.readOnly || col.def.editor == EditorKind::None) {
        return false;
    }
    return (proxy_->flags(proxyIndex) & Qt::ItemIsEditable) != 0;
}

CellStyle DataGrid::cellStyle(const CellInfo& info, bool selected, int column) const {
    CellStyle style;
    style.font = font();
    const QPalette& pal = palette();
    // Either the view or its viewport can hold the focus; both count as active, so the selection
    // does not turn to the inactive colours while the user works in the grid.
    const bool active = view_->hasFocus() || (view_->viewport()->hasFocus());
    // The colours of a column apply to unselected cells only, otherwise a selected record could
    // not be told from the others in a coloured column.
    if (selected) {
        style.background =
            pal.color(active ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
        style.foreground =
            pal.color(active ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText);
    } else {
        style.background = pal.color(QPalette::Base);
        style.foreground = pal.color(QPalette::Text);
        if (column >= 0) {
            const GridColumn& def = columns_[std::size_t(column)].def;
            if (def.background.isValid()) {
                style.background = def.background;
            }
            if (def.foreground.isValid()) {
                style.foreground = def.foreground;
            }
        }
    }
    // The styler runs last and can change anything set before, the colours of a selection
    // included.
    if (styler_) {
        styler_(info, style);
    }
    return style;
}

// ----- layout in the settings

DataGrid::LayoutState DataGrid::currentState() const {
    LayoutState s;
    // Goes by order_, so the state lists the columns as arranged, hidden ones too. Widths are the
    // nominal ones, not those scaled by auto width, which depend on the size of the window.
    for (int i : order_) {
        const Column& c = columns_[std::size_t(i)];
        const QString id = c.def.id();
        s.order.push_back(id);
        s.widths[id] = c.width;
        s.visible[id] = c.visible;
        s.place[id] = {c.band, c.row};
        if (c.measure) {
            s.measured.insert(id);
        }
    }
    s.groups = groups_;
    s.sort = sort_;
    return s;
}

bool DataGrid::LayoutState::sameAs(const LayoutState& o) const {
    if (order != o.order || visible != o.visible || place != o.place || groups != o.groups ||
        sort != o.sort || measured != o.measured) {
        return false;
    }
    // Widths count only for columns sized by the user or by definition. A column the grid fits
    // changes width with its records, and a layout would otherwise seem edited after loading other
    // data. The sets of such columns are known to be equal at this point.
    for (const auto& [id, width] : widths) {
        const auto other = o.widths.find(id);
        if (!measured.count(id) && (other == o.widths.end() || other->second != width)) {
            return false;
        }
    }
    return true;
}

bool DataGrid::hasDefaultLayout() const {
    // Without a default to compare with, the layout counts as the default one.
    return !defaultState_ || currentState().sameAs(*defaultState_);
}

void DataGrid::applyState(const LayoutState& s) {
    std::vector<int> order;
    std::vector<bool> placed(columns_.size(), false);
    // Columns named in the state come first, in its order, and the others follow in their present
    // order. With A, B, C and a state of C, A the result is C, A, B, so a column added since the
    // state was stored is not lost.
    for (const QString& id : s.order) {
        const int i = indexOf(id);
        if (i >= 0 && !placed[std::size_t(i)]) {
            order.push_back(i);
            placed[std::size_t(i)] = true;
        }
    }
    for (int i : order_) {
        if (!placed[std::size_t(i)]) {
            order.push_back(i);
        }
    }
    order_ = order;
    const int nBands = std::max<int>(1, int(bands_.size()));
    bool fit = false;
    for (Column& c : columns_) {
        const QString id = c.def.id();
        if (auto w = s.widths.find(id); w != s.widths.end()) {
            c.width = std::clamp(w->second, 16, 4000);
        }
        const bool measured = s.measured.count(id) > 0;
        // Asks for a new fitting only if a column goes back from a fixed width to one chosen by
        // the grid; columns that were fitted before already have their width.
        fit = fit || (measured && !c.measure);
        c.measure = measured;
        if (auto v = s.visible.find(id); v != s.visible.end()) {
            c.visible = v->second;
        }
        if (auto p = s.place.find(id); p != s.place.end()) {
            c.band = std::clamp(p->second.first, 0, nBands - 1);
            c.row = std::clamp(p->second.second, 0, 15);
        }
    }
    groups_.clear();
    sort_.clear();
    if (hasModelGroups()) {
        groups_ = modelGroups_;  // a stored layout keeps the model's groups
    }
    // Groups are taken before the sort, because a column that groups must not also sort the
    // records and the second loop checks against the groups. Columns no longer defined are left
    // out.
    for (const ColumnOrder& g : s.groups) {
        if (!hasModelGroups() && indexOf(g.column) >= 0 && !isGroupedId(groups_, g.column)) {
            groups_.push_back(g);
        }
    }
    for (const ColumnOrder& o : s.sort) {
        if (!hasModelGroups() && indexOf(o.column) >= 0 && !isGroupedId(groups_, o.column)) {
            sort_.push_back(o);
        }
    }
    applySort();
    applyGrouping();
    if (fit && shownOnce_) {
        // Columns given back to the grid to size fit their texts again.
        measureColumns(Fit::Refit);
    }
    applyColumnsToView();
    if (chooser_) {
        chooser_->refill();
    }
    emitLayoutEdited();
}

void DataGrid::saveLayout(QSettings& settings, const QString& group) const {
    settings.beginGroup(group);
    // An empty key removes everything in the open group. Otherwise entries of an earlier, longer
    // layout would stay behind the new ones.
    settings.remove(QString());
    settings.setValue(QStringLiteral("Version"), 2);
    const LayoutState s = currentState();
    settings.beginWriteArray(QStringLiteral("Columns"), int(s.order.size()));
    // The order of the entries is the order of the columns; restoreLayout rebuilds it from the
    // sequence alone.
    for (int k = 0; k < int(s.order.size()); ++k) {
        const QString& id = s.order[std::size_t(k)];
        settings.setArrayIndex(k);
        settings.setValue(QStringLiteral("Name"), id);
        // A width the grid chose is no part of the layout: the column
        // keeps fitting its texts.
        if (!s.measured.count(id)) {
            settings.setValue(QStringLiteral("Width"), s.widths.at(id));
        }
        settings.setValue(QStringLiteral("Visible"), s.visible.at(id));
        settings.setValue(QStringLiteral("Band"), s.place.at(id).first);
        settings.setValue(QStringLiteral("Line"), s.place.at(id).second);
    }
    settings.endArray();
    auto writeOrders = [&settings](const QString& name, const std::vector<ColumnOrder>& orders) {
        settings.beginWriteArray(name, int(orders.size()));
        for (int k = 0; k < int(orders.size()); ++k) {
            settings.setArrayIndex(k);
            settings.setValue(QStringLiteral("Name"), orders[std::size_t(k)].column);
            settings.setValue(QStringLiteral("Descending"),
                              orders[std::size_t(k)].order == Qt::DescendingOrder);
        }
        settings.endArray();
    };
    writeOrders(QStringLiteral("Groups"), s.groups);
    writeOrders(QStringLiteral("Sort"), s.sort);
    settings.endGroup();
}

bool DataGrid::restoreLayout(QSettings& settings, const QString& group) {
    // Before a stored layout takes over, the present one is kept as the state for resetLayout. A
    // later restore finds it final and leaves it, so a reset does not lead back to a restored
    // layout.
    if (!defaultFinal_) {
        captureDefaultLayout();
    }
    settings.beginGroup(group);
    // A missing entry reads as 0 and is refused like an unknown version. The group is closed on
    // this way out too, since a group left open would shift the paths the caller uses next.
    const int version = settings.value(QStringLiteral("Version")).toInt();
    if (version != 1 && version != 2) {
        settings.endGroup();
        return false;
    }
    // Starts from the present state, so a column not found in the settings keeps its width, place
    // and visibility. Only the order is built anew, and applyState appends the missing columns.
    LayoutState s = currentState();
    s.order.clear();
    const int n = settings.beginReadArray(QStringLiteral("Columns"));
    for (int k = 0; k < n; ++k) {
        settings.setArrayIndex(k);
        const QString id = settings.value(QStringLiteral("Name")).toString();
        if (indexOf(id) < 0) {
            continue;
        }
        s.order.push_back(id);
        bool ok = false;
        const int width = settings.value(QStringLiteral("Width")).toInt(&ok);
        // The first layouts kept every width, the grid's own choice
        // included, which froze a column at the size its first texts gave
        // it: of those, a column the grid sizes keeps fitting its texts.
        if (version == 1 && columns_[std::size_t(indexOf(id))].def.width <= 0) {
            ok = false;
        }
        // A width that can be read fixes the column, so it leaves the set of fitted ones. Without
        // an entry the conversion fails, and a column the grid sizes goes on being sized.
        if (ok) {
            s.widths[id] = width;
            s.measured.erase(id);
        }
        s.visible[id] = settings.value(QStringLiteral("Visible"), true).toBool();
        s.place[id] = {settings.value(QStringLiteral("Band"), 0).toInt(),
                       settings.value(QStringLiteral("Line"), 0).toInt()};
    }
    settings.endArray();
    auto readOrders = [&settings](const QString& name) {
        std::vector<ColumnOrder> orders;
        const int count = settings.beginReadArray(name);
        for (int k = 0; k < count; ++k) {
            settings.setArrayIndex(k);
            orders.push_back({settings.value(QStringLiteral("Name")).toString(),
                              settings.value(QStringLiteral("Descending")).toBool()
                                  ? Qt::DescendingOrder
                                  : Qt::AscendingOrder});
        }
        settings.endArray();
        return orders;
    };
    s.groups = readOrders(QStringLiteral("Groups"));
    s.sort = readOrders(QStringLiteral("Sort"));
    // Closed before the state is applied: applyState ends with layoutEdited, and a receiver that
    // uses the same settings object would otherwise work inside this group.
    settings.endGroup();
    applyState(s);
    // A grouped column has left the header for the group-by box: a stored
    // grouping shows the box, or nothing would show the column nor how to
    // ungroup it.
    if (!hasModelGroups() && !groups_.empty()) {
        setGroupPanelVisible(true);
    }
    return true;
}

void DataGrid::resetLayout() {
    // Passes a state of the same form as a restored one, so groups, sort, places and widths go
    // back together and the edit is reported once.
    if (defaultState_) {
        applyState(*defaultState_);
    }
}

void DataGrid::captureDefaultLayout() {
    // Taken as the grid stands now, fitted widths included. From here measureColumns no longer
    // writes into it, until setColumns starts over with new columns.
    defaultState_ = std::make_unique<LayoutState>(currentState());
    defaultFinal_ = true;
}

// ----- events

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    // Only the viewport's size matters, as it leaves out scroll bars and the indicator. The event
    // goes on to the base class and is not held back, so the view still handles its own resizing.
    if (event->type() == QEvent::Resize && autoWidth_ && watched == view_->viewport()) {
        applyAutoWidth();
        invalidateLayout();
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::changeEvent(QEvent* event) {
    // Line heights, the header and the footer follow the font and are measured again. Column
    // widths are not touched here.
    if (event->type() == QEvent::FontChange) {
        updateRowHeights();
        updateChrome();
    }
    QWidget::changeEvent(event);
}

}  // namespace grid
