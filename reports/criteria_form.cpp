/*
 * Builds one criteria form from a kind row and carries the user's condition from the editor to the
 * database. A change in the condition editor is signalled to the form, which rewrites the memo;
 * List and Report then take the memo's text through RunGuarded, which hands it with a query runner
 * to the list or report engine and turns exceptions into messages. The page or module changes only
 * after the work has succeeded. The sample query behind the list belongs to the application's data
 * module, while the two option boxes read and write stored settings. The constructor creates all
 * widgets before it connects signals and attaches data.
 */
#include "reports/criteria_form.h"

#include "app/icon_table.h"
#include "app/module_switcher.h"
#include "data/app_context.h"
#include "data/field_catalogues.h"
#include "data/messages.h"
#include "data/tdm.h"
#include "data/users.h"
#include "data/utilities.h"
#include "platform/db/dataset_model.h"
#include "platform/db/db_error.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/keyboard.h"
#include "platform/widgets/query_progress.h"
#include "platform/widgets/wait_cursor.h"
#include "reports/condition_box.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These indexes must match the order of the addTab calls in the constructor, because
// setCurrentIndex selects pages by position. Reordering the tabs without changing them would open
// the wrong page.
constexpr int kConditionPage = 0;
constexpr int kAdvancedPage = 1;
constexpr int kListPage = 2;

}  // namespace

TfrmInterface::TfrmInterface(TModuleSwitcher& switcher, const TCriteriaKind& kind)
    : switcher_(switcher), kind_(kind) {
    const TModuleInfo& info = ModuleInfo(kind_.Module);
    QString name = info.FormName();
    setObjectName(name.mid(1));  // frmInterfaceInvoice
    setWindowTitle(kind_.Caption);

    pnlInterface = new QWidget(this);
    pnlInterface->setObjectName(info.PanelName());

    pnlHeader = new widgets::FillPanel(pnlInterface);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    gbHeader = new QGroupBox(kind_.GroupCaption, pnlHeader);
    gbHeader->setObjectName(kind_.GroupBoxName);
    lblHeader = new QLabel(kind_.HeaderText(), gbHeader);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setWordWrap(true);
    chkBatch = new QCheckBox(QStringLiteral("Batch Code"), gbHeader);
    chkBatch->setObjectName(QStringLiteral("chkBatch"));
    chkSerialNo = new QCheckBox(QStringLiteral("Serial No"), gbHeader);
    chkSerialNo->setObjectName(QStringLiteral("chkSerialNo"));
    // A kind without Options hides both boxes. ActivateModule and the click handlers test Options
    // again before they dereference it.
    chkBatch->setVisible(kind_.Options.has_value());
    chkSerialNo->setVisible(kind_.Options.has_value());
    auto* options = new QHBoxLayout;
    options->addWidget(chkBatch);
    options->addWidget(chkSerialNo);
    options->addStretch(1);
    auto* group = new QVBoxLayout(gbHeader);
    group->addWidget(lblHeader);
    group->addLayout(options);
    auto* header = new QVBoxLayout(pnlHeader);
    header->setContentsMargins(8, 8, 8, 8);
    header->addWidget(gbHeader);

    tbarFind = new QToolBar(pnlInterface);
    tbarFind->setObjectName(QStringLiteral("tbarFind"));
    tbarFind->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbarFind->setIconSize(QSize(22, 22));
    // Builds one button of the toolbar, so tbarFind must exist before the first call. An empty
    // caption gives an icon-only button, as for Refresh, which then explains itself by its tool
    // tip alone; the key is optional and defaults to an empty sequence.
    const auto button = [this](const char* objectName, const QString& caption, const QString& hint,
                               const QString& longHint, TFormIcon icon,
                               const QKeySequence& key = {}) {
        auto* b = new QToolButton(tbarFind);
        b->setObjectName(QString::fromLatin1(objectName));
        b->setText(caption);
        b->setToolTip(hint);
        b->setStatusTip(longHint);
        b->setIcon(FormIcon(icon));
        b->setAutoRaise(true);
        b->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly
                                                : Qt::ToolButtonTextBesideIcon);
        widgets::giveKey(b, key);
        tbarFind->addWidget(b);
        return b;
    };
    // Clear takes the conditions away: no letter, which a menu may want,
    // but the key of the frames' Delete. Refresh is the desktop's F5.
    tbClear = button("tbClear", QStringLiteral("Clear"), QStringLiteral("Clear"),
                     QStringLiteral("Clear search conditions"), TFormIcon::Clear,
                     widgets::CommandKeys::Delete);
    tbarFind->addSeparator();
    tbRefresh = button("tbRefresh", QString(), QStringLiteral("Refresh"),
                       QStringLiteral("Reset search conditions"), TFormIcon::Refresh,
                       widgets::CommandKeys::Refresh);
    tbarFind->addSeparator();
    tbList = button("tbList", QStringLiteral("&List"), QStringLiteral("List"),
                    QStringLiteral("List the sample records with selected search conditions"),
                    TFormIcon::List);
    tbarFind->addSeparator();
    // Shows the report with a letter of its own: R and P are the main
    // menu's, E the condition editor's Field.
    tbReport =
        button("tbReport", QStringLiteral("Rep&ort"), QStringLiteral("Report"),
               QStringLiteral("Click here to generate the selected report"), TFormIcon::Report);

    pcFind = new QTabWidget(pnlInterface);
    pcFind->setObjectName(QStringLiteral("pcFind"));
    tsCondition = new QWidget(pcFind);
    tsCondition->setObjectName(QStringLiteral("tsCondition"));
    tsAdvanced = new QWidget(pcFind);
    tsAdvanced->setObjectName(QStringLiteral("tsAdvanced"));
    tsList = new QWidget(pcFind);
    tsList->setObjectName(QStringLiteral("tsList"));
    pcFind->addTab(tsCondition, FormIcon(TFormIcon::Find), QStringLiteral("Search Conditions"));
    pcFind->addTab(tsAdvanced, FormIcon(TFormIcon::Edit), QStringLiteral("Advanced"));
    pcFind->addTab(tsList, FormIcon(TFormIcon::List), QStringLiteral("List"));

    fltboxConditions = new TConditionBox(tsCondition);
    // A kind whose catalogue is not found leaves the editor without a call to SetFields; the memo
    // can still be typed in by hand.
    if (const FieldCatalogue* catalogue = findFieldCatalogue(kind_.Catalogue)) {
        fltboxConditions->SetFields(criteria::conditionFields(*catalogue, kind_.TypePickList));
    }
    auto* conditionPage = new QVBoxLayout(tsCondition);
    conditionPage->setContentsMargins(0, 0, 0, 0);
    conditionPage->addWidget(fltboxConditions);

    mmAdv = new QPlainTextEdit(tsAdvanced);
    mmAdv->setObjectName(QStringLiteral("mmAdv"));
    mmAdv->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmAdv->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A condition needs no tab character: Tab leaves the memo, as it leaves
    // every other box.
    mmAdv->setTabChangesFocus(true);
    auto* advancedPage = new QVBoxLayout(tsAdvanced);
    advancedPage->setContentsMargins(0, 0, 0, 0);
    advancedPage->addWidget(mmAdv);

    dxdbgSample = new grid::DataGrid(tsList);
    dxdbgSample->setObjectName(QStringLiteral("dxdbgSample"));
    dxdbgSample->setEditable(false);
    dxdbgSample->setMultiSelect(true);
    dxdbgSample->setLoadAllRecords(true);
    dxdbgSample->setShowGridLines(false);
    // The grid's columns follow the order of the kind's list. A check column is 70 wide and any
    // other 150, so two text columns and one check column take 150 + 150 + 70 = 370.
    std::vector<grid::GridColumn> columns;
    for (const TCriteriaColumn& c : kind_.ListColumns) {
        grid::GridColumn column;
        column.field = c.Field;
        column.caption = c.Caption;
        column.editor = c.Check ? grid::EditorKind::Check : grid::EditorKind::Auto;
        column.width = c.Check ? 70 : 150;
        columns.push_back(column);
    }
    dxdbgSample->setColumns(columns);
    auto* listPage = new QVBoxLayout(tsList);
    listPage->setContentsMargins(0, 0, 0, 0);
    listPage->addWidget(dxdbgSample);

    auto* column = new QVBoxLayout(pnlInterface);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pnlHeader);
    column->addWidget(tbarFind);
    // The stretch of 1 gives the spare height to the pages; the header and the toolbar, with no
    // stretch, do not compete for it.
    column->addWidget(pcFind, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlInterface);

    setTabOrder(chkBatch, chkSerialNo);
    setTabOrder(chkSerialNo, pcFind);

    // Connected only now, when the memo exists, since the handler writes to it. Nothing the editor
    // signalled while its fields were being set reaches the memo.
    connect(fltboxConditions, &TConditionBox::conditionsChanged, this,
            &TfrmInterface::fltboxConditionsChange);
    connect(tbClear, &QToolButton::clicked, this, &TfrmInterface::tbClearClick);
    connect(tbRefresh, &QToolButton::clicked, this, &TfrmInterface::tbRefreshClick);
    connect(tbList, &QToolButton::clicked, this, &TfrmInterface::tbListClick);
    connect(tbReport, &QToolButton::clicked, this, &TfrmInterface::tbReportClick);
    connect(chkBatch, &QCheckBox::toggled, this, &TfrmInterface::chkBatchClick);
    connect(chkSerialNo, &QCheckBox::toggled, this, &TfrmInterface::chkSerialNoClick);

    // FormCreate uses the toolbar and the grid, so it follows their creation. The
    // RefreshBackground call is virtual, but inside a constructor it runs this class's version
    // even if a class is derived from this one.
    FormCreate();
    RefreshBackground();
}

// The grid is a child widget, deleted by the QWidget base after this class's members are gone.
// Detaching the model first keeps the grid from holding a pointer to sampleModel_ once that has
// been destroyed.
TfrmInterface::~TfrmInterface() {
    dxdbgSample->setModel(nullptr);
}

void TfrmInterface::FormCreate() {
    QFont font = tbarFind->font();
    font.setFamily(DisplayFormats().UIFontName);
    tbarFind->setFont(font);
    // The list query is shared by every criteria form: whatever another
    // form listed in it is not this kind's.
    if (AppContext::current() != nullptr && AppContext::current()->dm) {
        db::DataSet& sample = dm().dmGeneral.queSample;
        sample.close();
        sampleModel_ = std::make_unique<db::DataSetModel>(&sample);
        dxdbgSample->setModel(sampleModel_.get());
    }
}

// Runs on each activation, not just the first: the form returns to its conditions page, while the
// conditions and the memo's text are left as they were.
void TfrmInterface::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(kind_.ModuleCaption());
    main.SetHeaderImage(-1);
    pcFind->setCurrentIndex(kConditionPage);
    if (kind_.Options) {
        // Setting a box from the stored value would emit toggled and make the click handler write
        // the same setting back. The blockers silence both boxes until the end of this block.
        const QSignalBlocker batch(chkBatch);
        const QSignalBlocker serial(chkSerialNo);
        chkBatch->setChecked(RegSettings().ReportBatch(*kind_.Options));
        chkSerialNo->setChecked(RegSettings().ReportSerialNo(*kind_.Options));
    }
}

// Ends the current user's grant of this kind's right when the module is left. With no context or
// no user there is nothing to end, and the call does nothing.
void TfrmInterface::DeactivateModule() {
    if (AppContext::current() != nullptr && AppContext::current()->currentUser) {
        CurrentUser().EndGrant(kind_.Right);
    }
}

void TfrmInterface::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyPanelBackground();
}

void TfrmInterface::ApplyPanelBackground() {
    ApplyBackgroundFill(pnlHeader);
}

// Only the ends are trimmed: a memo of "  A = 1 " gives "A = 1", and one holding just blanks or
// line breaks gives an empty string. Blanks inside the condition stay.
QString TfrmInterface::Condition() const {
    return mmAdv->toPlainText().trimmed();
}

// Replaces the whole text, and setPlainText also resets the memo's undo history, so text typed by
// hand cannot be brought back with Undo.
void TfrmInterface::UpdateConditionText() {
    mmAdv->setPlainText(fltboxConditions->ConditionText());
}

void TfrmInterface::fltboxConditionsChange() {
    UpdateConditionText();
}

// Does not touch the memo itself: clearing makes the editor signal conditionsChanged, and
// fltboxConditionsChange then rewrites the memo.
void TfrmInterface::tbClearClick() {
    fltboxConditions->ClearConditions();
}

// Writes the memo directly, without waiting for a change in the editor, and then shows the page
// where the result can be read.
void TfrmInterface::tbRefreshClick() {
    UpdateConditionText();
    pcFind->setCurrentIndex(kAdvancedPage);
}

// Runs the work with the memo's condition and returns true only if nothing was thrown. The work's
// own result is not returned, so a caller that needs one captures a variable, as tbReportClick
// does.
template <class Work>
bool TfrmInterface::RunGuarded(Work work) {
    const QString condition = Condition();
    try {
        // The wait cursor and the progress object live inside the try block, so both are destroyed
        // before a handler below shows its message.
        const widgets::WaitCursor wait;
        // Any condition the database accepts runs, however long it takes:
        // the user keeps the say over it.
        widgets::QueryProgress queries(this, ProductTitle);
        work(condition, queries);
        return true;
    } catch (const db::DbError& e) {
        // Only a fault in the condition itself leads to the memo, with the focus there for
        // correcting it. Any other database failure leaves the current page as it is.
        if (IsFaultyCondition(e.text())) {
            pcFind->setCurrentIndex(kAdvancedPage);
            mmAdv->setFocus();
            ShowErrorMessage(FaultyConditionMessage(e.text()));
        } else {
            ShowQueryFailure(e);
        }
    } catch (const std::exception& e) {
        ShowQueryFailure(e);
    }
    return false;
}

void TfrmInterface::tbListClick() {
    // The refresh belongs to the guarded work, so an exception from it also counts as failure and
    // the List page is not brought up.
    if (RunGuarded([this](const QString& condition, db::QueryRunner& queries) {
            RunCriteriaList(dm(), kind_, condition, queries);
            dxdbgSample->refresh();
        })) {
        pcFind->setCurrentIndex(kListPage);
    }
}

void TfrmInterface::tbReportClick() {
    // A report of nothing would print a blank page without a word.
    bool found = true;
    RunGuarded([this, &found](const QString& condition, db::QueryRunner& queries) {
        found = RunCriteriaReport(dm(), kind_, condition, queries);
        if (found) {
            // Called inside the guarded work, after the report's queries have been run, so an
            // exception while the view opens is also reported by RunGuarded.
            switcher_.ShowModule(kind_.ViewModule);
        }
    });
    if (!found) {
        ShowInfoMessage(NothingToPrintText());
    }
}

// Stores the choice at once, on each toggle by the user; the next activation reads it back under
// the same Options value.
void TfrmInterface::chkBatchClick() {
    if (kind_.Options) {
        RegSettings().ReportBatch(*kind_.Options) = chkBatch->isChecked();
    }
}

void TfrmInterface::chkSerialNoClick() {
    if (kind_.Options) {
        RegSettings().ReportSerialNo(*kind_.Options) = chkSerialNo->isChecked();
    }
}

void RegisterCriteriaForm(TModuleRegistry& registry, const TCriteriaKind& kind) {
    // The factory captures its own copy of the kind, because it may run long after the caller's
    // object is gone. The form copies it once more into kind_, so it does not depend on the
    // factory either.
    registry.Register(kind.Module, [kind](TModuleSwitcher& switcher) -> std::unique_ptr<QWidget> {
        return std::make_unique<TfrmInterface>(switcher, kind);
    });
}
