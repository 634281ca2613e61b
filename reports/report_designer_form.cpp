/*
 * Shows the report catalogue as a list with check boxes and starts either the designer for one
 * report or the restoring of several. The constructor builds the widgets, then FormCreate fills
 * the list in catalogue order, so that a row number serves as the index into ReportEntries()
 * everywhere else. Both buttons begin with TickedReports; Design also accepts a highlighted row,
 * and a double-click is turned into a single tick followed by Design. The designer is opened
 * through the module switcher by the entry's designer code, and the restoring is left to
 * RestoreTickedReports.
 */
#include "reports/report_designer_form.h"

#include "app/icon_table.h"
#include "app/module_switcher.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/tdm.h"
#include "data/users.h"
#include "data/utilities.h"
#include "platform/widgets/fill_panel.h"
#include "reports/report_catalogue.h"
#include "reports/restore_reports.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kRight = QStringLiteral("Report_Designer");

}  // namespace

TfrmReportDesigner::TfrmReportDesigner(TModuleSwitcher& switcher) : switcher_(switcher) {
    setObjectName(QStringLiteral("frmReportDesigner"));
    setWindowTitle(QStringLiteral("Report Designer"));

    pnlReportDesigner = new QWidget(this);
    pnlReportDesigner->setObjectName(QStringLiteral("pnlReportDesigner"));
    // A FillPanel, unlike the plain widget around it, because RefreshBackground paints the form's
    // fill on it.
    pnlHeader = new widgets::FillPanel(pnlReportDesigner);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    gbDescription = new QGroupBox(QStringLiteral("Desription"), pnlHeader);
    gbDescription->setObjectName(QStringLiteral("gbDescription"));
    lblDescription = new QLabel(
        QStringLiteral(
            "Please select one of the reports below to start Report Designer. If you want to "
            "restore changes made to your reports, simply select those reports that you would "
            "like to restore and click on Restore button. After restoring the default report "
            "formats for those selected reports, restart Valdermok Tallivex 2001 to effect the "
            "restoration."),
        gbDescription);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    // "&Design" would take the Document menu's letter.
    fbReport = new QPushButton(FormIcon(TFormIcon::Edit), QStringLiteral("D&esign"), gbDescription);
    fbReport->setObjectName(QStringLiteral("fbReport"));
    fbReport->setToolTip(QStringLiteral("Click here to design the selected report"));
    fbReport->setStatusTip(fbReport->toolTip());
    fbReport->setFlat(true);
    fbReport->setDefault(true);
    fbRestore =
        new QPushButton(FormIcon(TFormIcon::Refresh), QStringLiteral("Rest&ore"), gbDescription);
    fbRestore->setObjectName(QStringLiteral("fbRestore"));
    fbRestore->setToolTip(
        QStringLiteral("Click here to restore the selected reports to the original format"));
    fbRestore->setStatusTip(fbRestore->toolTip());
    fbRestore->setFlat(true);
    // QPushButton answers Enter only while it is default or auto-default. With this off, Enter
    // cannot start a restore even when the button has the focus; Space and a click still do.
    fbRestore->setAutoDefault(false);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(fbReport);
    buttons->addWidget(fbRestore);
    buttons->addStretch(1);
    auto* group = new QHBoxLayout(gbDescription);
    group->addWidget(lblDescription, 1);
    group->addLayout(buttons);
    auto* header = new QVBoxLayout(pnlHeader);
    header->setContentsMargins(8, 8, 8, 8);
    header->addWidget(gbDescription);

    lvReports = new QListWidget(pnlReportDesigner);
    lvReports->setObjectName(QStringLiteral("lvReports"));
    lvReports->setViewMode(QListView::ListMode);
    lvReports->setFlow(QListView::TopToBottom);
    // Together with the top-to-bottom flow this starts a new column when the height is used up;
    // the Adjust mode below lays the columns out again when the list is resized.
    lvReports->setWrapping(true);
    lvReports->setResizeMode(QListView::Adjust);
    lvReports->setUniformItemSizes(true);
    lvReports->setSpacing(2);
    lvReports->setMouseTracking(true);
    lvReports->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvReports->setFrameShape(QFrame::NoFrame);

    auto* column = new QVBoxLayout(pnlReportDesigner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pnlHeader);
    column->addWidget(lvReports, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlReportDesigner);
    setTabOrder(fbReport, fbRestore);
    setTabOrder(fbRestore, lvReports);

    connect(fbReport, &QPushButton::clicked, this, &TfrmReportDesigner::dxfcbtnDesignClick);
    connect(fbRestore, &QPushButton::clicked, this, &TfrmReportDesigner::dxfcbtnRestoreClick);
    // A double-click designs the report clicked.
    connect(lvReports, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // All other ticks are cleared, since the click handler refuses more than one: with rows 2
        // and 5 ticked, a double-click on row 14 leaves just 14.
        for (int i = 0; i < lvReports->count(); ++i) {
            lvReports->item(i)->setCheckState(lvReports->item(i) == item ? Qt::Checked
                                                                         : Qt::Unchecked);
        }
        dxfcbtnDesignClick();
    });

    // Both calls need the finished widgets: FormCreate uses the buttons and the list,
    // RefreshBackground the header panel.
    FormCreate();
    RefreshBackground();
}

TfrmReportDesigner::~TfrmReportDesigner() = default;

// Must run once: it appends to lvReports without clearing it, and a second run would add rows
// whose numbers lie beyond the catalogue.
void TfrmReportDesigner::FormCreate() {
    for (QPushButton* button : {fbReport, fbRestore}) {
        QFont font = button->font();
        font.setFamily(DisplayFormats().UIFontName);
        font.setBold(true);
        button->setFont(font);
    }
    for (const TReportEntry& entry : ReportEntries()) {
        // Passing the list to the constructor appends the item and hands its ownership to the
        // list.
        auto* item = new QListWidgetItem(ModuleIcon(entry.DesignerCode),
                                         QString::fromLatin1(entry.Caption), lvReports);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Needed even for an unticked row: Qt draws no check box until the item holds a check
        // state.
        item->setCheckState(Qt::Unchecked);
    }
}

void TfrmReportDesigner::ActivateModule() {
    switcher_.MainWindow().SetHeaderCaption(QStringLiteral("Report Designer"));
    switcher_.MainWindow().SetHeaderImage(picture::ReportDesigner);
}

void TfrmReportDesigner::DeactivateModule() {
    // CurrentUser() is reached only when there is a context with a user in it; otherwise there is
    // no grant to end.
    if (AppContext::current() != nullptr && AppContext::current()->currentUser) {
        CurrentUser().EndGrant(kRight);
    }
}

void TfrmReportDesigner::RefreshBackground() {
    // The base class goes first, then the header gets its fill.
    TzqvForm::RefreshBackground();
    ApplyBackgroundFill(pnlHeader);
}

std::vector<int> TfrmReportDesigner::TickedReports() const {
    std::vector<int> ticked;
    for (int i = 0; i < lvReports->count(); ++i) {
        if (lvReports->item(i)->checkState() == Qt::Checked) {
            ticked.push_back(i);
        }
    }
    return ticked;
}

// Ends with exactly one row or with a message. Ticks take precedence: if row 3 is ticked and row 8
// highlighted, row 3 is designed.
void TfrmReportDesigner::dxfcbtnDesignClick() {
    std::vector<int> ticked = TickedReports();
    // Nothing ticked: the report the user has highlighted is the one meant.
    if (ticked.empty() && lvReports->currentItem() != nullptr &&
        lvReports->currentItem()->isSelected()) {
        ticked.push_back(lvReports->currentRow());
    }
    if (ticked.empty()) {
        ShowInfoMessage(QStringLiteral("Please select a report to design."));
        return;
    }
    if (ticked.size() > 1) {
        ShowInfoMessage(QStringLiteral("Please select only one report to design"));
        // All ticks are dropped, not just the surplus ones, so the user starts afresh with one
        // choice.
        for (int i = 0; i < lvReports->count(); ++i) {
            lvReports->item(i)->setCheckState(Qt::Unchecked);
        }
        lvReports->setFocus();
        return;
    }
    // One element is left at this point, so front() is valid, and the row number is the catalogue
    // index because FormCreate kept the order.
    const TReportEntry& entry = ReportEntries()[ticked.front()];
    // The designer code must be known to the module registry before the switcher is asked to open
    // it; the message names the report by its list caption.
    if (!switcher_.Registry().IsRegistered(entry.DesignerCode)) {
        ShowInfoMessage(QStringLiteral("The report \"%1\" cannot be designed in this version: "
                                       "the report itself is not part of it yet.")
                            .arg(QString::fromLatin1(entry.Caption)));
        return;
    }
    // This runs as a slot, and an exception must not travel out through Qt's event loop, so it
    // ends here as a message.
    try {
        switcher_.OpenReportDesigner(entry.DesignerCode);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
    }
}

void TfrmReportDesigner::dxfcbtnRestoreClick() {
    // Unlike Design, a row that is merely highlighted does not count here; with nothing ticked an
    // empty list is passed on.
    RestoreTickedReports(dm(), TickedReports());
}
