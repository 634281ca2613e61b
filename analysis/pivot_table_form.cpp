/*
 * Builds the page on which the user ticks one kind of document, sets an optional date range and
 * exports the records as a pivot-table workbook. The list's rows are made from CrossTabMembers()
 * in order, so a row number serves as the kind's index throughout. Ticking a row runs
 * lvTranChange, which unticks the others; tbQueryClick then collects the row and the dates through
 * TickedKind and Range and passes them, with Folder and Desktop, to the pivot export. Failures
 * come back from it in two ways, as exceptions and as a result that is not Ok, and both are shown
 * here.
 */
#include "analysis/pivot_table_form.h"

#include "analysis/criteria_widgets.h"
#include "app/module_switcher.h"
#include "app/new_company.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/db/db_error.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/query_progress.h"
#include "platform/widgets/wait_cursor.h"
#include "reports/engine/crosstab_members.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QDateEdit* NewDatePicker(const char* name, QWidget* parent) {
    return widgets::NewDateEdit(parent, QString::fromLatin1(name));
}

}  // namespace

TfrmIntf_PT::TfrmIntf_PT(TModuleSwitcher& switcher)
    : Folder(DefaultCompanyFolder()), Desktop(pivot::SystemDesktop()), switcher_(switcher) {
    setObjectName(QStringLiteral("frmIntf_PT"));
    setWindowTitle(QStringLiteral("MS Excel PivotTable"));
    // Each widget is given a parent as it is made, so Qt deletes them along with the form.
    pnlIntf_PT = new QWidget(this);
    pnlIntf_PT->setObjectName(QStringLiteral("pnlIntf_PT"));

    pnlHeader = new widgets::FillPanel(pnlIntf_PT);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    gbHeader = new QGroupBox(QStringLiteral("MS Excel PivotTable"), pnlHeader);
    gbHeader->setObjectName(QStringLiteral("gbHeader"));
    lblHeader = new QLabel(QStringLiteral("Please select those transactions that you want to "
                                          "generate MS Excel PivotTable analysis below. \n(Note: "
                                          "You must have a licensed copy of MS Excel 2000 properly "
                                          "installed on your system in order to utilize this "
                                          "function.)"),
                           gbHeader);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setWordWrap(true);

    lvTran = new QListWidget(gbHeader);
    lvTran->setObjectName(QStringLiteral("lvTran"));
    // The rows must keep the order of CrossTabMembers(): TickedKind returns a row number, and the
    // export uses it as an index into that list.
    for (const TCrossTabMember& member : CrossTabMembers()) {
        auto* item = new QListWidgetItem(member.Kind, lvTran);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A list item shows no box until it has a check state, so even unticked has to be set.
        item->setCheckState(Qt::Unchecked);
    }
    // Every kind shows without a scroll bar.
    lvTran->setMinimumHeight(lvTran->sizeHintForRow(0) * lvTran->count() +
                             2 * lvTran->frameWidth());
    lvTran->setMinimumWidth(lvTran->sizeHintForColumn(0) + 48);
    lvTran->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

    chkFrom = new QCheckBox(QStringLiteral("Fr&om :"), gbHeader);
    chkFrom->setObjectName(QStringLiteral("chkFrom"));
    dtpFrom = NewDatePicker("dtpFrom", gbHeader);
    // "T" opens the main menu's Transaction: this box has no letter.
    chkTo = new QCheckBox(QStringLiteral("To :"), gbHeader);
    chkTo->setObjectName(QStringLiteral("chkTo"));
    dtpTo = NewDatePicker("dtpTo", gbHeader);
    auto* dates = new QGridLayout;
    dates->addWidget(chkFrom, 0, 0);
    dates->addWidget(dtpFrom, 0, 1);
    dates->addWidget(chkTo, 1, 0);
    dates->addWidget(dtpTo, 1, 1);
    // The empty third row takes the spare height, which keeps the two date rows together at the
    // top beside the tall list.
    dates->setRowStretch(2, 1);

    auto* choices = new QHBoxLayout;
    choices->addWidget(lvTran);
    choices->addSpacing(16);
    choices->addLayout(dates);
    choices->addStretch(1);
    auto* group = new QVBoxLayout(gbHeader);
    group->addWidget(lblHeader);
    group->addLayout(choices);
    auto* header = new QVBoxLayout(pnlHeader);
    header->setContentsMargins(8, 8, 8, 8);
    header->addWidget(gbHeader);

    tbarQuery = new QToolBar(pnlIntf_PT);
    tbarQuery->setObjectName(QStringLiteral("tbarQuery"));
    tbQuery =
        AddToolButton(tbarQuery, "tbQuery", QStringLiteral("&Query"), QStringLiteral("Query"),
                      QStringLiteral("List the sample records with selected search conditions"),
                      TFormIcon::Export);

    auto* column = new QVBoxLayout(pnlIntf_PT);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pnlHeader);
    column->addWidget(tbarQuery);
    column->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlIntf_PT);

    QWidget* order[] = {lvTran, chkFrom, dtpFrom, chkTo, dtpTo, tbQuery};
    // setTabOrder links two widgets at a time, so the six are chained by five calls, each starting
    // from the widget where the last one ended.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    // Ticked before the handlers are connected, so neither runs during construction.
    chkFrom->setChecked(true);
    chkTo->setChecked(true);
    connect(chkFrom, &QCheckBox::toggled, this, &TfrmIntf_PT::chkFromChange);
    connect(chkTo, &QCheckBox::toggled, this, &TfrmIntf_PT::chkToChange);
    connect(tbQuery, &QToolButton::clicked, this, &TfrmIntf_PT::tbQueryClick);
    // Connected after the rows are filled in, as setting their check states would otherwise call
    // lvTranChange for each of them.
    AttachList();
    FormCreate();
    RefreshBackground();
}

void TfrmIntf_PT::FormCreate() {
    UseUIFont(tbarQuery);
}

// Must alternate with DetachList: Qt keeps a second connection beside the first, and the handler
// would then run twice for one change.
void TfrmIntf_PT::AttachList() {
    connect(lvTran, &QListWidget::itemChanged, this, &TfrmIntf_PT::lvTranChange);
}

void TfrmIntf_PT::DetachList() {
    disconnect(lvTran, &QListWidget::itemChanged, this, &TfrmIntf_PT::lvTranChange);
}

void TfrmIntf_PT::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(QStringLiteral("Report : MS Excel PivotTable"));
    main.SetHeaderImage(-1);
    // Every entry puts the range back to the whole current year, for example 2024-01-01 to
    // 2024-12-31, replacing dates picked on an earlier visit. The ticks in the list and on the two
    // boxes are kept.
    const int year = QDate::currentDate().year();
    dtpFrom->setDate(QDate(year, 1, 1));
    dtpTo->setDate(QDate(year, 12, 31));
}

void TfrmIntf_PT::DeactivateModule() {
    // The page can be left with no context or no user present; CurrentUser() is asked only once
    // both are known to exist.
    if (AppContext::current() != nullptr && AppContext::current()->currentUser) {
        CurrentUser().EndGrant(QStringLiteral("PivotTable"));
    }
}

void TfrmIntf_PT::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyPanelBackground();
}

void TfrmIntf_PT::ApplyPanelBackground() {
    ApplyBackgroundFill(pnlHeader);
}

QString TfrmIntf_PT::PivotSourceSQL(int index) {
    return pivot::PivotSourceSQL(index);
}

std::optional<pivot::TPivotArrangement> TfrmIntf_PT::ArrangePivotFields(int index) {
    return pivot::ArrangePivotFields(index);
}

// The first ticked row is the answer, which is enough because lvTranChange leaves no second one
// ticked.
int TfrmIntf_PT::TickedKind() const {
    for (int i = 0; i < lvTran->count(); ++i) {
        if (lvTran->item(i)->checkState() == Qt::Checked) {
            return i;
        }
    }
    return -1;
}

// An unticked box leaves its end unset, whatever date the disabled picker still shows.
pivot::TPivotRange TfrmIntf_PT::Range() const {
    pivot::TPivotRange range;
    if (chkFrom->isChecked()) {
        range.From = dtpFrom->date();
    }
    if (chkTo->isChecked()) {
        range.To = dtpTo->date();
    }
    return range;
}

void TfrmIntf_PT::chkFromChange() {
    dtpFrom->setEnabled(chkFrom->isChecked());
}

void TfrmIntf_PT::chkToChange() {
    dtpTo->setEnabled(chkTo->isChecked());
}

// itemChanged reports any change to a row, unticking included, so only a row that has just been
// ticked goes further. Unticking the one ticked row leaves none, and TickedKind then gives -1.
void TfrmIntf_PT::lvTranChange(QListWidgetItem* item) {
    if (item == nullptr || item->checkState() != Qt::Checked) {
        return;
    }
    // Unticking the others changes the list again: the handler stays away
    // until it is done, whatever happens.
    DetachList();
    const auto reattach = qScopeGuard([this] { AttachList(); });
    for (int i = 0; i < lvTran->count(); ++i) {
        QListWidgetItem* other = lvTran->item(i);
        if (other != item) {
            other->setCheckState(Qt::Unchecked);
        }
    }
}

void TfrmIntf_PT::tbQueryClick() {
    const widgets::WaitCursor wait;
    const int index = TickedKind();
    if (index < 0) {
        ShowInfoMessage(QStringLiteral("Please select one of the transaction types to analyze."));
        lvTran->setFocus();
        return;
    }
    pivot::TPivotResult result;
    try {
        // Declared inside the try block, so the progress object is already gone when the catch
        // block shows its message.
        widgets::QueryProgress queries(this, ProductTitle);
        result = pivot::ExportPivotTable(dm().InvReadOnly, index, Range(),
                                         CrossTabMembers()[std::size_t(index)].Kind, Folder,
                                         Desktop, QLocale(), queries);
    } catch (const std::exception& e) {
        ShowQueryFailure(e);
        return;
    }
    // Reached when the export ran without an exception: a missing program, a folder that cannot be
    // made or a failed save arrives here as a message. On success nothing is shown.
    if (!result.Ok) {
        ShowErrorMessage(result.Message);
    }
}
