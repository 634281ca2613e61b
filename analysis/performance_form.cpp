/*
 * Ranks products or business contacts by number of transactions or by total amount, and shows the
 * ranking in a grid. One base form does the work, and its two subclasses supply the subject and
 * the texts, the business one also a contact type. The controls of the first tab are gathered by
 * Criteria, checked by tbQueryClick and turned into a bound statement. That statement runs in the
 * report dataset dstGeneral, which the grid reads through model_. The dataset belongs to the data
 * module, so the form closes it when the module is left. ActivateModule has to run before a query,
 * because it is what first fills the list of transaction kinds.
 */
#include "analysis/performance_form.h"

#include "analysis/criteria_widgets.h"
#include "app/module_host.h"
#include "app/module_switcher.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/keyboard.h"
#include "platform/widgets/number_spin_box.h"
#include "platform/widgets/query_progress.h"
#include "platform/widgets/wait_cursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using ranking::TRankBy;
using ranking::TRankSubject;
using ranking::TTopType;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The list rows carry the kind's place in the kind table.
constexpr int KindRole = Qt::UserRole;

// The picker starts disabled to match its tick box, which starts unticked; from then on the box's
// toggled signal keeps the two in step.
QDateEdit* DatePicker(QWidget* parent, const char* name) {
    auto* picker = widgets::NewDateEdit(parent, S(name));
    picker->setDate(QDate::currentDate());
    picker->setEnabled(false);
    return picker;
}

}  // namespace

TfrmInterfacePerformance::TfrmInterfacePerformance(TModuleSwitcher& switcher, TRankSubject Subject,
                                                   const TModuleTexts& Texts)
    : switcher_(switcher), subject_(Subject), texts_(Texts) {
    setObjectName(S(Texts.Name));
    setWindowTitle(S(Texts.PrintTitle));

    pnlInterface = new QWidget(this);
    pnlInterface->setObjectName(S(Texts.Panel));
    tbarFind = new QToolBar(pnlInterface);
    tbarFind->setObjectName(S("tbarFind"));
    tbarFind->setMovable(false);
    tbQuery = AddToolButton(tbarFind, "tbQuery", S("&Query"), S("Query"),
                            S("List the sample records with selected search conditions"),
                            TFormIcon::List);

    pcProdPerf = new QTabWidget(pnlInterface);
    pcProdPerf->setObjectName(S("pcProdPerf"));
    // The toolbar has to exist by now: the criteria page hands tbQuery to pressOnEnter. The page
    // also reads subject_ to decide whether to add the target row.
    tsByTransaction = BuildCriteriaPage();
    tsResult = BuildResultPage();
    pcProdPerf->addTab(tsByTransaction, S("By Transaction"));
    pcProdPerf->addTab(tsResult, S("Result"));

    auto* column = new QVBoxLayout(pnlInterface);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tbarFind);
    column->addWidget(pcProdPerf, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlInterface);

    // Connected only after the boxes have their items, since adding the first item already changes
    // the current index and would call the handler on a half-built form. The kind list therefore
    // stays empty until ActivateModule fills it.
    connect(cbBy, &QComboBox::currentIndexChanged, this,
            &TfrmInterfacePerformance::dxispCriteriaByChange);
    connect(lvTran, &QListWidget::itemChanged, this, &TfrmInterfacePerformance::lvTranChange);
    connect(pcProdPerf, &QTabWidget::currentChanged, this,
            &TfrmInterfacePerformance::pcProdPerfChange);
    connect(tbQuery, &QToolButton::clicked, this, &TfrmInterfacePerformance::tbQueryClick);
    connect(chkFrom, &QCheckBox::toggled, this, [this] { EnableDatePicker(chkFrom, dtpFrom); });
    connect(chkTo, &QCheckBox::toggled, this, [this] { EnableDatePicker(chkTo, dtpTo); });
    connect(dxdbgSample, &grid::DataGrid::fieldChooserClosed, this,
            [this] { switcher_.MainWindow().ResetFieldChooserMenu(); });
    // Needs both pages built: it sets fonts and columns on their widgets, and RefreshBackground
    // paints the criteria panel.
    FormCreate();
    RefreshBackground();
}

TfrmInterfacePerformance::~TfrmInterfacePerformance() {
    // model_ is a member and is destroyed before the base class deletes the child widgets, so the
    // grid outlives it for a moment. Detaching first keeps the grid from reaching into a deleted
    // model.
    dxdbgSample->setModel(nullptr);
}

QWidget* TfrmInterfacePerformance::BuildCriteriaPage() {
    // Made without a parent; the tab widget takes ownership when the constructor adds the page.
    auto* page = new QWidget;
    page->setObjectName(S("tsByTransaction"));
    pnlByTransaction = new widgets::FillPanel(page);
    pnlByTransaction->setObjectName(S("pnlByTransaction"));
    auto* fill = new QVBoxLayout(page);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(pnlByTransaction);
    QWidget* p = pnlByTransaction;

    lvTran = new QListWidget(p);
    lvTran->setObjectName(S("lvTran"));
    lvTran->setMinimumWidth(200);
    auto* listLabel = new QLabel(S("Tra&nsaction :"), p);
    listLabel->setBuddy(lvTran);

    dxispCriteria = new QGroupBox(S("Criteria"), p);
    dxispCriteria->setObjectName(S("dxispCriteria"));
    QWidget* g = dxispCriteria;
    cbBy = new QComboBox(g);
    cbBy->setObjectName(S("cbBy"));
    // The order counts: the handlers read the position, not the text, and position 1 means by
    // amount.
    cbBy->addItems({S("Transaction"), S("Amount")});
    seTop = new widgets::WholeSpinBox(g);
    seTop->setObjectName(S("seTop"));
    // Wider than the limits, so that a value beyond them is refused with
    // its reason at the query rather than silently held at the edge.
    seTop->setRange(0, 99999);
    seTop->setValue(10);
    cbType = new QComboBox(g);
    cbType->setObjectName(S("cbType"));
    // Position 1 is read as a percentage in Criteria, any other as a number of records.
    cbType->addItems({S("Record"), S("%")});
    chkFrom = new QCheckBox(S("From :"), g);
    chkFrom->setObjectName(S("chkFrom"));
    dtpFrom = DatePicker(g, "dtpFrom");
    chkTo = new QCheckBox(S("To :"), g);
    chkTo->setObjectName(S("chkTo"));
    dtpTo = DatePicker(g, "dtpTo");
    auto* rows = new QFormLayout(g);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    rows->addRow(S("&By :"), cbBy);
    rows->addRow(S("T&op :"), seTop);
    rows->addRow(S("T&ype :"), cbType);
    rows->addRow(chkFrom, dtpFrom);
    rows->addRow(chkTo, dtpTo);
    // Only the business ranking has a target, so cbTarget may be used only where the subject is
    // Business.
    if (subject_ == TRankSubject::Business) {
        cbTarget = new QComboBox(g);
        cbTarget->setObjectName(S("cbTarget"));
        cbTarget->addItems({S("Both"), S("Customer"), S("Vendor")});
        rows->addRow(S("T&arget :"), cbTarget);
    }
    // Docked in the main window, no dialog answers Enter: in a criterion
    // it runs the query.
    widgets::pressOnEnter(g, tbQuery);

    auto* list = new QVBoxLayout;
    list->addWidget(listLabel);
    list->addWidget(lvTran, 1);
    auto* criteria = new QVBoxLayout;
    criteria->addWidget(dxispCriteria);
    criteria->addStretch(1);
    auto* row = new QHBoxLayout(p);
    row->addLayout(list, 1);
    row->addLayout(criteria, 1);
    return page;
}

QWidget* TfrmInterfacePerformance::BuildResultPage() {
    auto* page = new QWidget;
    page->setObjectName(S("tsResult"));
    pnlHeading = new QWidget(page);
    pnlHeading->setObjectName(S("pnlHeading"));
    lblHeading = new QLabel(pnlHeading);
    lblHeading->setObjectName(S("lblHeading"));
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);
    auto* heading = new QHBoxLayout(pnlHeading);
    heading->addWidget(lblHeading, 1);
    dxdbgSample = new grid::DataGrid(page);
    dxdbgSample->setObjectName(S("dxdbgSample"));
    dxdbgSample->setEditable(false);
    dxdbgSample->setRowSelect(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pnlHeading);
    column->addWidget(dxdbgSample, 1);
    return page;
}

void TfrmInterfacePerformance::FormCreate() {
    UseUIFont(tbarFind);
    UseUIFont(lblHeading);
    SetColumns(TRankBy::Transaction);
    // Without an application context or data module the form can still be built; the grid then
    // simply has no model.
    if (AppContext::current() != nullptr && AppContext::current()->dm) {
        // The model wraps the very dataset that tbQueryClick opens, so the query never hands rows
        // to the grid itself.
        model_ = std::make_unique<db::DataSetModel>(&dm().dmReport.dstGeneral);
        dxdbgSample->setModel(model_.get());
    }
}

// Rebuilds all columns, because the caption, alignment and format of the first one depend on the
// ranking. The field names must match those the ranking statements select. By amount for a
// product, for example, gives AggResult as "Total Amount", then ItemID and ItemDesc.
void TfrmInterfacePerformance::SetColumns(TRankBy By) {
    const bool amount = By == TRankBy::Amount;
    std::vector<grid::GridColumn> columns;
    grid::GridColumn result;
    result.field = S("AggResult");
    result.caption = amount ? S("Total Amount") : S("No Of Transaction");
    result.alignment = amount ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::AlignCenter;
    // The currency format is looked up only when there is an application context, since FormCreate
    // also comes through here without one.
    if (amount && AppContext::current() != nullptr) {
        result.displayFormat = DisplayFormats().CurrencyDisplayFormat;
    }
    result.width = 130;
    columns.push_back(result);
    const std::vector<std::pair<const char*, const char*>> keys =
        subject_ == TRankSubject::Product
            ? std::vector<std::pair<const char*, const char*>>{{"ItemID", "Item ID"},
                                                               {"ItemDesc", "Description"}}
            : std::vector<std::pair<const char*, const char*>>{
                  {"Type", "Type"}, {"ID", "ID"}, {"Name", "Name"}};
    for (const auto& [field, caption] : keys) {
        grid::GridColumn c;
        c.field = S(field);
        c.caption = S(caption);
        const bool text = c.field == QLatin1String("ItemDesc") || c.field == QLatin1String("Name");
        c.width = text ? 260 : 0;
        columns.push_back(c);
    }
    for (grid::GridColumn& c : columns) {
        c.readOnly = true;
    }
    dxdbgSample->setColumns(columns);
}

// Puts the ranking, the top count, its type and the page back to their starting values and binds
// the grid to the main window; DeactivateModule undoes the binding. The date boxes and their dates
// are not reset, so they keep what the user last set.
void TfrmInterfacePerformance::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(S(texts_.Header));
    main.SetHeaderImage(-1);
    main.BindGrid(dxdbgSample);
    main.EnableGridMenus(false, false);
    main.SetGridReportTitle(S(texts_.PrintTitle));
    {
        // Refilled once below, whatever the row held before.
        const QSignalBlocker quiet(cbBy);
        cbBy->setCurrentIndex(0);
    }
    // Called by hand because setting the index sends no signal here: the blocker holds it back,
    // and an index already at 0 would send none anyway.
    dxispCriteriaByChange();
    seTop->setValue(10);
    cbType->setCurrentIndex(0);
    pcProdPerf->setCurrentWidget(tsByTransaction);
    // Selecting a page that is already current sends no signal, so the menus are set for it
    // explicitly.
    pcProdPerfChange(pcProdPerf->currentIndex());
}

// The grid is unbound from the main window before its dataset is closed. The guards let the form
// be left when there is no user or data module.
void TfrmInterfacePerformance::DeactivateModule() {
    if (AppContext::current() != nullptr && AppContext::current()->currentUser) {
        CurrentUser().EndGrant(S(texts_.Right));
    }
    IMainWindow& main = switcher_.MainWindow();
    main.EnableGridMenus(false, false);
    main.UnbindGrid();
    main.SetGridReportTitle(QString());
    if (AppContext::current() != nullptr && AppContext::current()->dm) {
        dm().dmReport.dstGeneral.close();
    }
}

void TfrmInterfacePerformance::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyBackgroundFill(pnlByTransaction);
}

// Refills the list with the kinds that suit both the subject and the chosen ranking. Any earlier
// tick is lost, so the user must pick a kind again after changing the ranking.
void TfrmInterfacePerformance::dxispCriteriaByChange() {
    const TRankBy by = cbBy->currentIndex() == 1 ? TRankBy::Amount : TRankBy::Transaction;
    // Setting up a row changes the item and would otherwise call lvTranChange for it.
    const QSignalBlocker quiet(lvTran);
    lvTran->clear();
    const std::vector<ranking::TRankKind>& all = ranking::RankKinds();
    for (const ranking::TRankKind* kind : ranking::KindsOffered(subject_, by)) {
        auto* item = new QListWidgetItem(kind->Caption, lvTran);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // Stores the kind's index in RankKinds, not its row in the list. A kind at index 3 of the
        // table may be shown in row 0; it still stores 3, and Criteria finds it with at(3). This
        // holds only while KindsOffered returns pointers into that same table.
        item->setData(KindRole, int(kind - all.data()));
    }
}

// Makes the tick boxes exclusive: ticking one row clears the others. Unticking returns at once, so
// having no row ticked is possible and tbQueryClick has to check for it.
void TfrmInterfacePerformance::lvTranChange(QListWidgetItem* Item) {
    if (Item == nullptr || Item->checkState() != Qt::Checked) {
        return;
    }
    // Clearing the other rows would otherwise call this handler again for each row changed.
    const QSignalBlocker quiet(lvTran);
    for (int i = 0; i < lvTran->count(); ++i) {
        if (lvTran->item(i) != Item) {
            lvTran->item(i)->setCheckState(Qt::Unchecked);
        }
    }
}

void TfrmInterfacePerformance::pcProdPerfChange(int Index) {
    GridMenusForPage(switcher_, pcProdPerf->widget(Index) == tsResult);
}

// Reads the controls without checking them. Kind is set only if a row is ticked, and an unticked
// date box gives an invalid QDate, meaning no limit on that side. Top is the spin box value, which
// tbQueryClick replaces with the number checked from the typed text.
ranking::TRankCriteria TfrmInterfacePerformance::Criteria() const {
    ranking::TRankCriteria c;
    for (int i = 0; i < lvTran->count(); ++i) {
        if (lvTran->item(i)->checkState() == Qt::Checked) {
            c.Kind = &ranking::RankKinds().at(std::size_t(lvTran->item(i)->data(KindRole).toInt()));
            break;
        }
    }
    c.By = cbBy->currentIndex() == 1 ? TRankBy::Amount : TRankBy::Transaction;
    c.Top = seTop->value();
    c.Type = cbType->currentIndex() == 1 ? TTopType::Percent : TTopType::Record;
    c.From = chkFrom->isChecked() ? dtpFrom->date() : QDate();
    c.To = chkTo->isChecked() ? dtpTo->date() : QDate();
    c.ContactType = ContactType;
    return c;
}

void TfrmInterfacePerformance::FocusTop() {
    // The page comes first, since a control on a hidden page cannot take the focus. The text is
    // then selected so that typing replaces it.
    pcProdPerf->setCurrentWidget(tsByTransaction);
    seTop->setFocus();
    seTop->selectAll();
}

// Checks the kind first, then the top count, and only then touches the dataset, so a refused query
// leaves the previous result in place. Heading, columns and page change only after the query has
// succeeded.
void TfrmInterfacePerformance::tbQueryClick() {
    // Top as typed: the spin box would put its last value back over an
    // emptied row when it loses the focus, and the user would not see why.
    const QString typed = seTop->cleanText();
    // Taking the focus from the criterion being edited makes it settle its value before Criteria
    // reads it. If Top held 10 and was emptied, typed stays empty while the box goes back to 10,
    // which is why the text was read first.
    if (pcProdPerf->currentWidget() == tsByTransaction) {
        lvTran->setFocus();
    }
    ranking::TRankCriteria criteria = Criteria();
    if (criteria.Kind == nullptr) {
        ShowInfoMessage(S("Please select one of the transaction types to analyze."));
        pcProdPerf->setCurrentWidget(tsByTransaction);
        lvTran->setFocus();
        return;
    }
    // Judges the typed text rather than the box's value, so an emptied box is not passed off as
    // its former number.
    const ranking::TTopCheck top = ranking::CheckTop(typed, criteria.Type);
    if (!top.Ok) {
        ShowInfoMessage(top.Message);
        // Set before FocusTop, so that the corrected value is the text selected.
        seTop->setValue(top.Reset);
        FocusTop();
        return;
    }
    criteria.Top = top.N;
    const ranking::TRankStatement statement = subject_ == TRankSubject::Product
                                                  ? ranking::ProductRanking(criteria)
                                                  : ranking::BusinessRanking(criteria);
    db::DataSet& result = dm().dmReport.dstGeneral;
    try {
        const widgets::WaitCursor hourglass;
        // The earlier result is closed before the dataset gets its new connection, statement and
        // parameters.
        result.close();
        // Every value of the ranking is bound and no text of the user's is
        // in it, so it runs on the company connection, not on the one held
        // to the few functions a user's condition may call.
        result.setConnection(&dm().InvDatabase);
        result.setSql(statement.Sql);
        result.setParameters(statement.Params);
        // The ranking reads every line of the kind: it can take long.
        widgets::QueryProgress queries(this, ProductTitle);
        db::openDataSets(queries, {&result});
    } catch (const std::exception& e) {
        // Told once the hourglass is gone.
        result.close();
        // The wait cursor and progress objects live inside the try block, so both are already
        // destroyed when this message appears.
        ShowQueryFailure(e);
        return;
    }
    lblHeading->setText(ranking::Heading(criteria));
    SetColumns(criteria.By);
    pcProdPerf->setCurrentWidget(tsResult);
    // When a query is repeated with the Result page already open, the page change sends no signal;
    // this call sets the menus in that case too.
    pcProdPerfChange(pcProdPerf->currentIndex());
}

// ---------------------------------------------------------------- module 113

TfrmInterfaceProdPerf::TfrmInterfaceProdPerf(TModuleSwitcher& switcher)
    : TfrmInterfacePerformance(
          switcher, TRankSubject::Product,
          {"frmInterfaceProdPerf", "pnlInterfaceProdPerf", "Report : Product Performance",
           "Product Performance Report", "Report_Product_Perf"}) {}

// ---------------------------------------------------------------- module 114

TfrmInterfaceBusiPerf::TfrmInterfaceBusiPerf(TModuleSwitcher& switcher)
    : TfrmInterfacePerformance(
          switcher, TRankSubject::Business,
          {"frmInterfaceBusiPerf", "pnlInterfaceBusiPerf", "Report : Business Performance",
           "Business Performance Report", "Report_Business_Perf"}) {
    // Possible here because the base constructor has already created cbTarget for the Business
    // subject.
    connect(cbTarget, &QComboBox::currentIndexChanged, this,
            &TfrmInterfaceBusiPerf::dxispCriteriaTargetChange);
}

// The base resets the shared criteria first. The target handler is then called by hand, because an
// index already at 0 sends no signal and ContactType must match the box from the start.
void TfrmInterfaceBusiPerf::ActivateModule() {
    TfrmInterfacePerformance::ActivateModule();
    cbTarget->setCurrentIndex(0);
    dxispCriteriaTargetChange();
}

// Turns the position in cbTarget into the code that Criteria passes on: 1 gives "C", 2 gives "V".
// Position 0, "Both", and an empty selection clear it. The cases must follow the order in which
// BuildCriteriaPage adds the items.
void TfrmInterfaceBusiPerf::dxispCriteriaTargetChange() {
    switch (cbTarget->currentIndex()) {
        case 1:
            ContactType = S("C");
            break;
        case 2:
            ContactType = S("V");
            break;
        default:
            ContactType.clear();
            break;
    }
}
