/*
 * Builds the forms through which print-outs are chosen and shown: criteria forms that gather
 * conditions and options, and report views that lay out and print the rows. The two sides do not
 * call each other directly; they share the data module's datasets and meet through module numbers.
 * The stock take and inventory criteria open a dataset and then enter a view by its number, while
 * the label, catalogue and barcode views look up their criteria form by number to read its
 * options. A view attaches its datasets and hooks in its constructor and prints when it is
 * activated, so the rows must be in place before that. RegisterPrintOutForms ties each number to
 * its form, and the numbers used elsewhere must agree with it.
 */
#include "reports/printout_forms.h"

#include "app/icon_table.h"
#include "app/lookup_form.h"
#include "app/module_registry.h"
#include "app/module_switcher.h"
#include "app/quantity_columns.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/pick_lists.h"
#include "data/reg_settings.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "data/users.h"
#include "data/utilities.h"
#include "platform/db/connection.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/keyboard.h"
#include "platform/widgets/number_spin_box.h"
#include "platform/widgets/wait_cursor.h"
#include "reports/condition_box.h"
#include "reports/engine/printout_criteria.h"
#include "reports/item_criteria.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using printout::N;

namespace {

// The tests run from left to right and stop at the first that fails, so dm() is reached when a
// context with a data module exists. Code that can run with no company loaded asks this before it
// touches a dataset.
bool CompanyOpen() {
    return AppContext::current() != nullptr && AppContext::current()->dm &&
           dm().InvDatabase.isOpen();
}

// Gives back the right that was granted for entering a module. Without a context or a signed-in
// user there is no grant to end, and the call does nothing.
void EndRight(const QString& right) {
    if (AppContext::current() != nullptr && AppContext::current()->currentUser) {
        CurrentUser().EndGrant(right);
    }
}

// The tick is set here, before the constructors connect the coupling handlers, so the starting
// state of a form does not set off a handler.
QCheckBox* NewCheck(const char* name, const char* caption, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(N(caption), parent);
    box->setObjectName(N(name));
    box->setChecked(checked);
    return box;
}

// "Copies :" with its spin edit, 1 to 9999.
QSpinBox* NewCopies(QWidget* parent, QHBoxLayout* row, const char* caption) {
    auto* label = new QLabel(N(caption), parent);
    auto* spin = new widgets::WholeSpinBox(parent);
    // The object name is the same for each caller, so a form can hold one such control if it is to
    // be found by name.
    spin->setObjectName(QStringLiteral("rxseTotal"));
    spin->setRange(1, 9999);
    spin->setValue(1);
    label->setBuddy(spin);
    row->addWidget(label);
    row->addWidget(spin);
    return spin;
}

// A row of option widgets under the criteria form's text.
QHBoxLayout* OptionRow(TfrmInterface& form) {
    // The row is added below whatever the header already holds, and the header's layout then owns
    // it. A header without a box layout makes the cast yield null; the caller still gets a row to
    // fill, but it is not attached here.
    auto* row = new QHBoxLayout;
    if (auto* box = qobject_cast<QBoxLayout*>(form.gbHeader->layout())) {
        box->addLayout(row);
    }
    return row;
}

// Chains the widgets in the order given and ends the chain at the condition pages, so the new
// options come before pcFind. For {rxseTotal, chkRounded} the order becomes rxseTotal, chkRounded,
// pcFind. An empty list changes nothing.
void TabThrough(TfrmInterface& form, std::initializer_list<QWidget*> widgets) {
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, w);
        }
        previous = w;
    }
    if (previous != nullptr) {
        QWidget::setTabOrder(previous, form.pcFind);
    }
}

// Both the click and the change of a box run its coupling.
template <class Form>
void Couple(QCheckBox* box, Form* form, void (Form::*handler)()) {
    // The toggled signal fires for a user's click and for setChecked alike, but not when the state
    // stays the same. That lets two boxes drive each other without looping: the second handler
    // finds nothing left to change.
    QObject::connect(box, &QCheckBox::toggled, form, handler);
}

QToolButton* ToolButton(QToolBar* bar, const char* name, const QString& caption,
                        const QString& hint, const QString& longHint, TFormIcon icon) {
    auto* b = new QToolButton(bar);
    b->setObjectName(N(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setStatusTip(longHint);
    b->setIcon(FormIcon(icon));
    b->setAutoRaise(true);
    // An empty caption would leave a blank strip beside the icon, so such a button shows the icon
    // alone. The hint goes to the tool tip and the longer one to the status bar.
    b->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly
                                            : Qt::ToolButtonTextBesideIcon);
    bar->addWidget(b);
    return b;
}

// tbReport, with the letter the document criteria give it (R and P are
// the main menu's).
QToolButton* ReportButton(QToolBar* bar) {
    return ToolButton(bar, "tbReport", QStringLiteral("Rep&ort"), QStringLiteral("Report"),
                      QStringLiteral("Click here to generate current report"), TFormIcon::Report);
}

// The font family comes from the display formats when a context exists; the size and weight stay
// those of the platform's tool bar. The stock take form derives its heading font from this bar, so
// a change here shows there too.
QToolBar* NewToolBar(const char* name, QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName(N(name));
    bar->setIconSize(QSize(22, 22));
    QFont font = bar->font();
    if (AppContext::current() != nullptr) {
        font.setFamily(DisplayFormats().UIFontName);
    }
    bar->setFont(font);
    return bar;
}

// Enters a view from its criteria; an error of the view's entry is shown.
void ShowView(TModuleSwitcher& switcher, int view) {
    // Qt does not support an exception leaving a slot, and this runs from button clicks, so
    // whatever the view throws on entry has to end here.
    try {
        switcher.ShowModule(view);
    } catch (const std::exception& e) {
        ShowErrorMessage(UpgradeErrorText(e));
    }
}

}  // namespace

// The report hooks receive the address of this function rather than a finished look, so
// preferences changed after a view was built still reach its next print.
printout::TPrintLook CurrentPrintLook() {
    printout::TPrintLook look;
    // Without loaded settings these three keep the defaults of TPrintLook; the mascot and the
    // currency symbol are filled in either way.
    if (AppContext::current() != nullptr && AppContext::current()->settings) {
        look.ShowMascot = RegSettings().ShowMascot;
        look.ReportHighLight = RegSettings().ReportHighLight;
        look.LetterHead = RegSettings().LetterHead;
    }
    look.Mascot = ApplicationIcon().pixmap(128).toImage();
    // The symbol the amounts print with (the screens' currency format); a
    // locale without a currency of its own (the plain C locale) has none.
    look.CurrencySymbol = QLocale().currencySymbol(QLocale::CurrencySymbol);
    return look;
}

// ---------------------------------------------------------------- criteria with options

TfrmInterfaceLabel::TfrmInterfaceLabel(TModuleSwitcher& switcher)
    : TfrmInterface(switcher, printcriteria::LabelKind()) {
    // The field list decides which columns the user can set conditions on: contact fields here,
    // item fields for the catalogue and the barcodes.
    fltboxConditions->SetFields(printcriteria::ContactFields());
    QHBoxLayout* row = OptionRow(*this);
    rxseTotal = NewCopies(gbHeader, row, "Labels each :");
    chkRounded = NewCheck("chkRounded", "Rounded", false, gbHeader);
    row->addWidget(chkRounded);
    row->addStretch(1);
    TabThrough(*this, {rxseTotal, chkRounded});
}

// The values are matched to TLabelOptions by position, so their order must follow the struct.
// Three labels each with Rounded ticked gives {3, true}.
listprint::TLabelOptions TfrmInterfaceLabel::Options() const {
    return {rxseTotal->value(), chkRounded->isChecked()};
}

// The starting ticks repeat the defaults of TCatalogOptions (notes on, barcode and number off).
// The view falls back on those defaults when it finds no criteria form, so the two should be
// changed together.
TfrmInterfaceCatalog::TfrmInterfaceCatalog(TModuleSwitcher& switcher)
    : TfrmInterface(switcher, printcriteria::CatalogKind()) {
    fltboxConditions->SetFields(printcriteria::ItemFields());
    QHBoxLayout* row = OptionRow(*this);
    chkNotes = NewCheck("chkNotes", "Notes", true, gbHeader);
    chkBarCode = NewCheck("chkBarCode", "Barcode", false, gbHeader);
    chkHumanReadable = NewCheck("chkHumanReadable", "Readable Number", false, gbHeader);
    for (QWidget* w : {chkNotes, chkBarCode, chkHumanReadable}) {
        row->addWidget(w);
    }
    row->addStretch(1);
    Couple(chkBarCode, this, &TfrmInterfaceCatalog::chkBarCodeChange);
    Couple(chkHumanReadable, this, &TfrmInterfaceCatalog::chkHumanReadableChange);
    TabThrough(*this, {chkNotes, chkBarCode, chkHumanReadable});
}

// All three members are of type bool, so a swapped pair would still compile and print the wrong
// parts; keep the order Notes, Barcode, Readable.
listprint::TCatalogOptions TfrmInterfaceCatalog::Options() const {
    return {chkNotes->isChecked(), chkBarCode->isChecked(), chkHumanReadable->isChecked()};
}

// Together with chkHumanReadableChange this keeps one rule: a readable number needs a barcode.
// Unticking Barcode while both are on unticks Readable Number; that fires the other handler, which
// sees an unticked box and stops.
void TfrmInterfaceCatalog::chkBarCodeChange() {
    if (!chkBarCode->isChecked()) {
        chkHumanReadable->setChecked(false);
    }
}

// The other half of the rule: ticking Readable Number with Barcode off turns Barcode on. Unticking
// it leaves Barcode as it was, since a barcode without its number is allowed.
void TfrmInterfaceCatalog::chkHumanReadableChange() {
    if (chkHumanReadable->isChecked()) {
        chkBarCode->setChecked(true);
    }
}

// Border and Rounded depend on each other here and are coupled; Readable Number stands alone,
// unlike on the catalogue form. The starting ticks match the defaults of TBarcodeOptions.
TfrmInterfaceBarcode::TfrmInterfaceBarcode(TModuleSwitcher& switcher)
    : TfrmInterface(switcher, printcriteria::BarcodeKind()) {
    fltboxConditions->SetFields(printcriteria::ItemFields());
    QHBoxLayout* row = OptionRow(*this);
    rxseTotal = NewCopies(gbHeader, row, "Barcodes each :");
    chkRounded = NewCheck("chkRounded", "Rounded", false, gbHeader);
    chkHumanReadable = NewCheck("chkHumanReadable", "Readable Number", false, gbHeader);
    chkBorder = NewCheck("chkBorder", "Border", true, gbHeader);
    for (QWidget* w : {chkRounded, chkHumanReadable, chkBorder}) {
        row->addWidget(w);
    }
    row->addStretch(1);
    Couple(chkBorder, this, &TfrmInterfaceBarcode::chkBorderChange);
    Couple(chkRounded, this, &TfrmInterfaceBarcode::chkRoundedChange);
    TabThrough(*this, {rxseTotal, chkRounded, chkHumanReadable, chkBorder});
}

// Filled by position: copies, rounded, readable, border. The last three are all bool, so the
// compiler would not notice two of them changing places.
listprint::TBarcodeOptions TfrmInterfaceBarcode::Options() const {
    return {rxseTotal->value(), chkRounded->isChecked(), chkHumanReadable->isChecked(),
            chkBorder->isChecked()};
}

// Keeps the rule that rounded corners need a border: taking the border away also clears Rounded.
// The change of Rounded calls chkRoundedChange, which does nothing for an unticked box.
void TfrmInterfaceBarcode::chkBorderChange() {
    if (!chkBorder->isChecked()) {
        chkRounded->setChecked(false);
    }
}

// Ticking Rounded brings the border back if it was off. Unticking it leaves a square border in
// place.
void TfrmInterfaceBarcode::chkRoundedChange() {
    if (chkRounded->isChecked()) {
        chkBorder->setChecked(true);
    }
}

// ---------------------------------------------------------------- report views

TPrintOutView::TPrintOutView(TModuleSwitcher& switcher, const QString& templateName,
                             TLayoutBuilder builtIn, const QString& formName,
                             const QString& caption, const QString& right)
    : TfrmReportView(templateName, builtIn), switcher_(switcher), caption_(caption), right_(right) {
    // Dropping the first letter turns the class name into the object name: "TfrmReportLabel"
    // becomes "frmReportLabel".
    setObjectName(formName.mid(1));
    setWindowTitle(templateName);
}

// Printing comes last and uses the rows the datasets hold at that moment. A derived view that has
// to refresh its data must do so before it calls this method, as the price schedule does.
void TPrintOutView::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(caption_);
    main.SetHeaderImage(-1);
    PrintToScreen();
}

void TPrintOutView::DeactivateModule() {
    EndRight(right_);
}

// The dataset is handed over as a function so that dm() is not touched until CompanyOpen has
// agreed. It is a plain function pointer, so the lambdas passed in cannot capture anything. The
// pipeline is given a pointer into the data module, which keeps ownership of the dataset.
void TPrintOutView::AddDataSet(const char* pipeline, db::DataSet* (*find)()) {
    if (CompanyOpen()) {
        Report().addPipeline(std::make_shared<report::DataSetPipeline>(N(pipeline), find()));
    }
}

TfrmReportLabel::TfrmReportLabel(TModuleSwitcher& switcher)
    : TPrintOutView(switcher, QStringLiteral("Labels"), &listprint::LabelLayout,
                    QStringLiteral("TfrmReportLabel"), QStringLiteral("Report : Label"),
                    QStringLiteral("Report_Labels")) {
    AddDataSet(listprint::kContacts, [] { return &dm().dmReport.queContact; });
    listprint::InstallLabelHooks(
        Report(),
        [this] {
            // Read each time the hooks ask, so a change on the criteria form counts at the next
            // print. The number must be the one TfrmInterfaceLabel is registered under; with no
            // such form the defaults apply, one square label per address.
            const auto* criteria = Switcher().FormAs<TfrmInterfaceLabel>(32);
            return criteria != nullptr ? criteria->Options() : listprint::TLabelOptions();
        },
        &CurrentPrintLook);
}

TfrmReportCatalog::TfrmReportCatalog(TModuleSwitcher& switcher)
    : TPrintOutView(switcher, QStringLiteral("Catalog"), &listprint::CatalogLayout,
                    QStringLiteral("TfrmReportCatalog"), QStringLiteral("Report : Catalog"),
                    QStringLiteral("Report_Catalog")) {
    AddDataSet(listprint::kItems, [] { return &dm().dmReport.queItem; });
    // The company table goes in through a CurrentRowPipeline, not the DataSetPipeline that
    // AddDataSet makes, so this block repeats the company test itself.
    if (CompanyOpen()) {
        Report().addPipeline(
            std::make_shared<report::CurrentRowPipeline>(N(printout::kCompany), &dm().tblCompany));
    }
    listprint::InstallCatalogHooks(
        Report(),
        [this] {
            // 31 is the number of the catalogue criteria in RegisterPrintOutForms. Without that
            // form the catalogue prints notes and no barcodes.
            const auto* criteria = Switcher().FormAs<TfrmInterfaceCatalog>(31);
            return criteria != nullptr ? criteria->Options() : listprint::TCatalogOptions();
        },
        &CurrentPrintLook);
}

TfrmReportBarcode::TfrmReportBarcode(TModuleSwitcher& switcher)
    : TPrintOutView(switcher, QStringLiteral("Barcodes"), &listprint::BarcodeLayout,
                    QStringLiteral("TfrmReportBarcode"), QStringLiteral("Report : Barcode"),
                    QStringLiteral("Report_Barcodes")) {
    AddDataSet(listprint::kItems, [] { return &dm().dmReport.queItem; });
    listprint::InstallBarcodeHooks(
        Report(),
        [this] {
            // 48 is the number of the barcode criteria in RegisterPrintOutForms. Without that form
            // each item gets one label with a square border and no readable number.
            const auto* criteria = Switcher().FormAs<TfrmInterfaceBarcode>(48);
            return criteria != nullptr ? criteria->Options() : listprint::TBarcodeOptions();
        },
        &CurrentPrintLook);
}

// There is no options source among the hooks: the schedule takes no choices from a criteria form,
// and its view opens the query itself on entry.
TfrmReportPriceSch::TfrmReportPriceSch(TModuleSwitcher& switcher)
    : TPrintOutView(switcher, QStringLiteral("Price Schedule"), &listprint::PriceScheduleLayout,
                    QStringLiteral("TfrmReportPriceSch"), QStringLiteral("Report : Price Schedule"),
                    QStringLiteral("Report_PriceSch")) {
    AddDataSet(listprint::kPriceSch, [] { return &dm().dmReport.quePriceSch; });
    listprint::InstallPriceScheduleHooks(Report(), &CurrentPrintLook);
}

// Closing before opening runs the query afresh, so the schedule shows the prices as they stand now
// and not the rows of an earlier visit. Both steps must come before the base method, which prints.
void TfrmReportPriceSch::ActivateModule() {
    db::DataSet& prices = dm().dmReport.quePriceSch;
    prices.close();
    prices.open();
    TPrintOutView::ActivateModule();
}

// This view opened the query, so it closes it too. The company may already be gone when the view
// is left, hence the test; the right is given back in either case.
void TfrmReportPriceSch::DeactivateModule() {
    if (CompanyOpen()) {
        dm().dmReport.quePriceSch.close();
    }
    TPrintOutView::DeactivateModule();
}

TfrmReportStockTake::TfrmReportStockTake(TModuleSwitcher& switcher)
    : TPrintOutView(switcher, QStringLiteral("Stock Take"), &listprint::StockTakeLayout,
                    QStringLiteral("TfrmReportStockTake"), QStringLiteral("Report : Stock Take"),
                    QStringLiteral("Report_StockTake")) {
    AddDataSet(listprint::kStockTake, [] { return &dm().queStockInReport; });
    // The item's own unit, found by a bound look-up that ignores letter case.
    listprint::InstallStockTakeHooks(Report(), &CurrentPrintLook, [](const QString& item) {
        // Asked on every call and not once at set-up, because the hook stays installed after the
        // constructor and can be called when the company is closed. An empty unit is then the
        // answer.
        if (!CompanyOpen()) {
            return QString();
        }
        // The item ID is bound as a parameter, so quotes in it do no harm to the statement. NOCASE
        // in SQLite folds the letters A to Z alone: "ab-1" finds "AB-1", while accented letters
        // must match exactly. An unknown item comes out as an empty string.
        return dm()
            .InvDatabase
            .scalar(QStringLiteral("SELECT UOM FROM Item WHERE ItemID = ? COLLATE NOCASE"), {item})
            .toString();
    });
}

TfrmReportInventoryInfo::TfrmReportInventoryInfo(TModuleSwitcher& switcher)
    : TPrintOutView(switcher, QStringLiteral("Inventory Info"), &listprint::InventoryInfoLayout,
                    QStringLiteral("TfrmReportInventoryInfo"),
                    QStringLiteral("Report : Inventory Info"),
                    QStringLiteral("Report_InventoryInfo")) {
    AddDataSet(listprint::kInventory, [] { return &dm().dmReport.queInventory; });
    // The date is passed as a function so that it is taken when the hooks ask for it. A view left
    // standing past midnight would otherwise keep the day it was built.
    listprint::InstallInventoryInfoHooks(Report(), &CurrentPrintLook,
                                         [] { return QDate::currentDate(); });
}

// The layout builder is chosen by the position of kind in DocumentPrints(), worked out by
// subtracting pointers: the third entry gives index 2. So kind must be a reference to an element
// of that very table; a copy of the entry would give a meaningless index.
TfrmReportDocument::TfrmReportDocument(TModuleSwitcher& switcher,
                                       const docprint::TDocumentPrint& kind)
    : TfrmReportView(
          N(kind.TemplateName),
          docprint::LayoutBuilder(std::size_t(&kind - docprint::DocumentPrints().data()))),
      switcher_(switcher),
      kind_(kind) {
    setObjectName(kind.FormClass().mid(1));
    setWindowTitle(N(kind.Caption));
    if (CompanyOpen()) {
        TdmReport& queries = dm().dmReport;
        // The detail query is found by name, as the header query's name with "Detail" added: a
        // header query "queX" needs a "queXDetail" beside it in the data module. Renaming one
        // means renaming the other.
        const QString header = N(kind.HeaderQuery);
        Report().addPipeline(
            std::make_shared<report::DataSetPipeline>(kind.HeaderPipeline(), queries.find(header)));
        Report().addPipeline(std::make_shared<report::DataSetPipeline>(
            kind.DetailPipeline(), queries.find(header + QStringLiteral("Detail"))));
        Report().addPipeline(
            std::make_shared<report::CurrentRowPipeline>(N(printout::kCompany), &dm().tblCompany));
    }
    // The option is copied so that the two lambdas below carry their own value. They read the
    // settings when called, so batch and serial number choices made after this view was built take
    // effect.
    const TReportKind option = kind.Option;
    docprint::TDocumentPrintEnv env;
    env.Batch = [option] { return RegSettings().ReportBatch(option); };
    env.SerialNo = [option] { return RegSettings().ReportSerialNo(option); };
    env.Look = &CurrentPrintLook;
    // Finds a memo by its group and name together, opening the table on first use; no match gives
    // an empty text. The search moves the current row of a table shared with the rest of the
    // program, and it sees only rows that pass the table's filter, which is why ActivateModule
    // clears it.
    env.Memo = [](int group, const QString& name) {
        db::DataSet& memos = dm().tblLookupMemo;
        if (!memos.isOpen()) {
            memos.open();
        }
        return memos.locate(QStringLiteral("Group;Type"), {group, name})
                   ? memos.value(QStringLiteral("Memo")).toString()
                   : QString();
    };
    docprint::InstallDocumentHooks(Report(), kind, std::move(env));
}

void TfrmReportDocument::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(kind_.ModuleCaption());
    main.SetHeaderImage(-1);
    // This has to happen before PrintToScreen, since the memos are looked up while the document
    // prints. Kinds not marked as Trade leave the table's filter alone.
    if (kind_.Trade && CompanyOpen()) {
        // The memo look-ups must see every memo, whatever a pick list
        // filtered the table to.
        dm().tblLookupMemo.clearFilter();
    }
    PrintToScreen();
}

void TfrmReportDocument::DeactivateModule() {
    EndRight(N(kind_.Right));
}

// ---------------------------------------------------------------- stock take criteria

TfrmInterfaceStockTake::TfrmInterfaceStockTake(TModuleSwitcher& switcher) : switcher_(switcher) {
    // This form builds its own page instead of using the condition boxes, because its one
    // criterion is a list of locations to tick.
    setObjectName(QStringLiteral("frmInterfaceStockTake"));
    setWindowTitle(QStringLiteral("Stock Take"));
    pnlInterfaceStockTake = new QWidget(this);
    pnlInterfaceStockTake->setObjectName(QStringLiteral("pnlInterfaceStockTake"));
    pnlHeader = new widgets::FillPanel(pnlInterfaceStockTake);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    gbDescription = new QGroupBox(QStringLiteral("Description"), pnlHeader);
    gbDescription->setObjectName(QStringLiteral("gbDescription"));
    auto* text = new QLabel(QStringLiteral("Please select the locations that you want to perform "
                                           "stock take and click on Report to generate Stock "
                                           "Take Report."),
                            gbDescription);
    text->setWordWrap(true);
    (new QVBoxLayout(gbDescription))->addWidget(text);
    (new QVBoxLayout(pnlHeader))->addWidget(gbDescription);

    tbarStockTake = NewToolBar("tbarStockTake", pnlInterfaceStockTake);
    tbReport = ReportButton(tbarStockTake);

    lblLocation = new QLabel(QStringLiteral("Location"), pnlInterfaceStockTake);
    lblLocation->setObjectName(QStringLiteral("lblLocation"));
    QFont heading = tbarStockTake->font();
    heading.setBold(true);
    lblLocation->setFont(heading);
    lvLocation = new QListWidget(pnlInterfaceStockTake);
    lvLocation->setObjectName(QStringLiteral("lvLocation"));
    lvLocation->setAccessibleName(QStringLiteral("Location ID"));
    lblLocation->setBuddy(lvLocation);

    auto* column = new QVBoxLayout(pnlInterfaceStockTake);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pnlHeader);
    column->addWidget(tbarStockTake);
    column->addWidget(lblLocation);
    // The stretch factor gives all spare height to the list; the header and the tool bar keep
    // their natural size.
    column->addWidget(lvLocation, 1);
    (new QVBoxLayout(this))->addWidget(pnlInterfaceStockTake);
    layout()->setContentsMargins(0, 0, 0, 0);
    setTabOrder(tbReport, lvLocation);
    connect(tbReport, &QToolButton::clicked, this, &TfrmInterfaceStockTake::tbReportClick);
    // Comes last because the method paints pnlHeader, which must exist by then.
    RefreshBackground();
}

void TfrmInterfaceStockTake::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(QStringLiteral("Report : Stock Take"));
    main.SetHeaderImage(-1);
    // The list is rebuilt on each entry, so new locations appear and earlier ticks are dropped.
    // Clearing it before the company test leaves an empty list when no company is open.
    lvLocation->clear();
    if (!CompanyOpen()) {
        return;
    }
    // The location table's own order.
    db::Statement st(dm().InvDatabase, QStringLiteral("SELECT LocID FROM Location"));
    while (st.next()) {
        auto* item = new QListWidgetItem(st.value(0).toString(), lvLocation);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Setting a state is what makes the list draw a check box at all; an item without one
        // shows plain text.
        item->setCheckState(Qt::Unchecked);
    }
}

void TfrmInterfaceStockTake::DeactivateModule() {
    EndRight(QStringLiteral("Report_StockTake"));
}

void TfrmInterfaceStockTake::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyBackgroundFill(pnlHeader);
}

// Collects the ticked locations, opens the stock take query for them and enters the view. With A
// and C ticked out of A, B and C, the query receives {A, C}. When nothing is ticked or the query
// fails, a message is shown and the user stays on this form.
void TfrmInterfaceStockTake::tbReportClick() {
    QStringList locations;
    for (int i = 0; i < lvLocation->count(); ++i) {
        if (lvLocation->item(i)->checkState() == Qt::Checked) {
            locations << lvLocation->item(i)->text();
        }
    }
    if (locations.isEmpty()) {
        ShowInfoMessage(QStringLiteral(
            "Please select at least one location to generate the stock take report."));
        lvLocation->setFocus();
        return;
    }
    try {
        // The wait cursor lives as long as this block, so it is gone before an error message or
        // the view appears.
        const widgets::WaitCursor wait;
        // This is the dataset the pipeline of view 75 reads, so it has to be open with the chosen
        // rows before ShowView prints it.
        printcriteria::OpenBound(dm().queStockInReport, printcriteria::StockTakeQuery(locations));
    } catch (const std::exception& e) {
        ShowErrorMessage(UpgradeErrorText(e));
        return;
    }
    ShowView(switcher_, 75);
}

// ---------------------------------------------------------------- inventory information criteria

namespace {

// One column of the inventory grid. Field must be a field name of dmReport.queInventory, as the
// grid finds its values by it; Visible is the state the column starts in.
struct TInventoryColumn {
    const char* Caption;
    const char* Field;
    bool Visible;
};

// The order here is the order of the columns on screen. The first seven start visible and the rest
// hidden, to be picked by the user in the field chooser.
constexpr TInventoryColumn kInventoryColumns[] = {
    {"Location ID", "LocID", true},
    {"Item ID", "ItemID", true},
    {"Unit", "UOM", true},
    {"Category", "Category", true},
    {"Class", "Class", true},
    {"Group", "ProductGroup", true},
    {"On Hand Qty", "OnHand", true},
    {"Opening Balance", "OpenBal", false},
    {"Opening Cost", "OpenCost", false},
    {"Receipt Qty", "PtdRecQ", false},
    {"Receipt Value", "PtdRecV", false},
    {"Issue Qty", "PtdIssQ", false},
    {"Issue Value", "PtdIssV", false},
    {"Transfer In Qty", "PtdTrnIQ", false},
    {"Transfer In Value", "PtdTrnIV", false},
    {"Transfer Out Qty", "PtdTrnOQ", false},
    {"Transfer Out Value", "PtdTrnOV", false},
    {"Quotation Qty", "PtdQuoQ", false},
    {"Quotation Value", "PtdQuoV", false},
    {"S/O Qty", "PtdSlsQ", false},
    {"S/O Value", "PtdSlsV", false},
    {"D/O Qty", "PtdDelQ", false},
    {"D/O Value", "PtdDelV", false},
    {"C/O Qty", "PtdCashQ", false},
    {"C/O Value", "PtdCashV", false},
    {"Invoice Qty", "PtdInvQ", false},
    {"Invoice Value", "PtdInvV", false},
    {"P/O Qty", "PtdPurQ", false},
    {"P/O Value", "PtdPurV", false},
    {"C/N Qty", "PtdCNQ", false},
    {"C/N Value", "PtdCNV", false},
    {"D/N Qty", "PtdDNQ", false},
    {"D/N Value", "PtdDNV", false},
    {"Adjustment Qty", "PtdAdjQ", false},
    {"Adjustment Value", "PtdAdjV", false},
    {"Reorder Qty", "ReorderQty", false},
    {"Minimum Qty", "MinQty", false},
    {"Description", "ItemDesc", false},
    {"Location", "LocDesc", false},
};

}  // namespace

TfrmInterfaceInventoryInfo::TfrmInterfaceInventoryInfo(TModuleSwitcher& switcher)
    : switcher_(switcher) {
    setObjectName(QStringLiteral("frmInterfaceInventoryInfo"));
    setWindowTitle(QStringLiteral("Inventory Info"));
    pnlInterfaceInventoryInfo = new QWidget(this);
    pnlInterfaceInventoryInfo->setObjectName(QStringLiteral("pnlInterfaceInventoryInfo"));
    pnlHeader = new widgets::FillPanel(pnlInterfaceInventoryInfo);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    gbInventoryInfo = new QGroupBox(QStringLiteral("Inventory Info"), pnlHeader);
    gbInventoryInfo->setObjectName(QStringLiteral("gbInventoryInfo"));
    auto* prompt = new QLabel(QStringLiteral("Please query those products that you want to "
                                             "generate Inventory Info report by setting the "
                                             "criteria below :"),
                              gbInventoryInfo);
    prompt->setWordWrap(true);
    // Assigns just the TItemCriteria part of this form, which supplies Grid and the category,
    // class, group and location boxes. It must run before the lines below that place Grid and put
    // those boxes in the tab order.
    static_cast<TItemCriteria&>(*this) = MakeItemCriteria(gbInventoryInfo);
    auto* group = new QVBoxLayout(gbInventoryInfo);
    group->addWidget(prompt);
    group->addLayout(Grid);
    auto* header = new QVBoxLayout(pnlHeader);
    header->setContentsMargins(8, 8, 8, 8);
    header->addWidget(gbInventoryInfo);

    tbarQuery = NewToolBar("tbarQuery", pnlInterfaceInventoryInfo);
    tbQuery = ToolButton(tbarQuery, "tbQuery", QStringLiteral("&Query"), QStringLiteral("Query"),
                         QStringLiteral("List the sample records with selected search conditions"),
                         TFormIcon::List);
    tbarQuery->addSeparator();
    tbReport = ReportButton(tbarQuery);

    dxdbgInventoryInfo = new grid::DataGrid(pnlInterfaceInventoryInfo);
    dxdbgInventoryInfo->setObjectName(QStringLiteral("dxdbgInventoryInfo"));
    dxdbgInventoryInfo->setEditable(false);
    std::vector<grid::GridColumn> columns;
    for (const TInventoryColumn& c : kInventoryColumns) {
        grid::GridColumn column;
        column.field = N(c.Field);
        column.caption = N(c.Caption);
        column.visible = c.Visible;
        column.readOnly = true;
        columns.push_back(column);
    }
    // Works on the column list, so it has to come before the grid receives it.
    ShowQuantities(columns);
    dxdbgInventoryInfo->setColumns(columns);

    auto* column = new QVBoxLayout(pnlInterfaceInventoryInfo);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pnlHeader);
    column->addWidget(tbarQuery);
    column->addWidget(dxdbgInventoryInfo, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlInterfaceInventoryInfo);

    // Each pass links a widget to the one before it, so the loop starts at 1. Six links lead from
    // the category box through the two buttons to the grid.
    QWidget* order[] = {cbCategory, cbClass,  cbGroup,           cbLocation,
                        tbQuery,    tbReport, dxdbgInventoryInfo};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    connect(tbQuery, &QToolButton::clicked, this, &TfrmInterfaceInventoryInfo::tbQueryClick);
    connect(tbReport, &QToolButton::clicked, this, &TfrmInterfaceInventoryInfo::tbReportClick);
    connect(dxdbgInventoryInfo, &grid::DataGrid::fieldChooserClosed, this,
            &TfrmInterfaceInventoryInfo::dxdbgInventoryInfoEndColumnsCustomizing);

    HookItemPickLists(*this);
    // Docked in the main window, no dialog answers Enter: in a criterion
    // it queries (hooked after the pick lists, so it sees the key first).
    widgets::pressOnEnter(pnlHeader, tbQuery);
    // A data module is enough here, without an open company: the model is attached to the dataset
    // object, and the rows come when tbQueryClick opens it.
    if (AppContext::current() != nullptr && AppContext::current()->dm) {
        model_ = std::make_unique<db::DataSetModel>(&dm().dmReport.queInventory);
        dxdbgInventoryInfo->setModel(model_.get());
    }
    RefreshBackground();
}

// The members, model_ among them, are destroyed before the base class deletes the child widgets.
// The grid must therefore let go of the model now, or it would outlive the model it points to.
TfrmInterfaceInventoryInfo::~TfrmInterfaceInventoryInfo() {
    dxdbgInventoryInfo->setModel(nullptr);
}

void TfrmInterfaceInventoryInfo::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(QStringLiteral("Report : Inventory Info"));
    main.SetHeaderImage(-1);
    // Ties the main window's grid commands to this grid while the form is in front.
    // DeactivateModule undoes both the binding and the menus, and the two methods must stay in
    // step.
    main.BindGrid(dxdbgInventoryInfo, QStringLiteral("Interface\\Inventory Info"));
    main.SetGridReportTitle(QStringLiteral("Inventory Info"));
    main.EnableGridMenus(true, true);
    // Refilled on each entry, which resets the choice to "All". That entry has to stay at index 0,
    // because tbQueryClick tells it from a real location by its position.
    cbLocation->clear();
    cbLocation->addItem(QStringLiteral("All"));
    if (CompanyOpen()) {
        db::Statement st(dm().InvDatabase, QStringLiteral("SELECT LocID FROM Location"));
        while (st.next()) {
            cbLocation->addItem(st.value(0).toString());
        }
    }
    cbLocation->setCurrentIndex(0);
}

void TfrmInterfaceInventoryInfo::DeactivateModule() {
    EndRight(QStringLiteral("Report_InventoryInfo"));
    IMainWindow& main = switcher_.MainWindow();
    // The grid menus are switched off before the grid is unbound, so that they are not left
    // enabled with no grid behind them.
    main.EnableGridMenus(false, false);
    main.UnbindGrid();
}

void TfrmInterfaceInventoryInfo::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyBackgroundFill(pnlHeader);
}

void TfrmInterfaceInventoryInfo::tbQueryClick() {
    // The position decides, not the text: index 0 is "All" and hands over an empty location, while
    // a location whose ID happens to read "All" sits further down and still filters.
    const QString location = cbLocation->currentIndex() > 0 ? cbLocation->currentText() : QString();
    try {
        const widgets::WaitCursor wait;
        printcriteria::OpenBound(
            dm().dmReport.queInventory,
            printcriteria::InventoryInfoQuery(cbCategory->currentText(), cbClass->currentText(),
                                              cbGroup->currentText(), location));
        // The dataset was reopened beneath the model, so the grid is told to show the new rows. If
        // opening throws, this step is skipped and the message is shown instead.
        dxdbgInventoryInfo->refresh();
    } catch (const std::exception& e) {
        ShowErrorMessage(UpgradeErrorText(e));
    }
}

// The report prints the dataset the grid shows and does not query again. Criteria changed since
// the last press of Query have no effect on it until Query is pressed once more. The company is
// tested first because the second test needs dm().
void TfrmInterfaceInventoryInfo::tbReportClick() {
    if (!CompanyOpen() || !dm().dmReport.queInventory.isOpen()) {
        ShowInfoMessage(QStringLiteral("Please prepare your query first."));
        return;
    }
    ShowView(switcher_, 79);
}

// Columns can be shown or hidden in the chooser, so the main window's menu entry for it is reset
// once the chooser closes.
void TfrmInterfaceInventoryInfo::dxdbgInventoryInfoEndColumnsCustomizing() {
    switcher_.MainWindow().ResetFieldChooserMenu();
}

// ---------------------------------------------------------------- registration

void RegisterPrintOutForms(TModuleRegistry& registry) {
    // These numbers are also written out above: 31, 32 and 48 where the views look for their
    // criteria, 75 and 79 where the criteria enter their views. Changing one here means changing
    // it there.
    registry.Register<TfrmInterfaceCatalog>(31);
    registry.Register<TfrmInterfaceLabel>(32);
    registry.Register<TfrmInterfaceBarcode>(48);
    registry.Register<TfrmInterfaceInventoryInfo>(50);
    registry.Register<TfrmInterfaceStockTake>(56);
    registry.Register<TfrmReportCatalog>(57);
    registry.Register<TfrmReportLabel>(58);
    registry.Register<TfrmReportBarcode>(73);
    registry.Register<TfrmReportStockTake>(75);
    registry.Register<TfrmReportPriceSch>(78);
    registry.Register<TfrmReportInventoryInfo>(79);
    for (const docprint::TDocumentPrint& kind : docprint::DocumentPrints()) {
        // A null result means the document has no criteria form to register for that number; its
        // view is registered all the same.
        if (const TCriteriaKind* criteria = DocumentCriteriaKind(kind.CriteriaModule)) {
            RegisterCriteriaForm(registry, *criteria);
        }
        // The factory keeps a reference to the table entry itself, not a copy, because
        // TfrmReportDocument works out its layout from the entry's address. The table must
        // therefore live as long as the registry can create forms.
        registry.Register(kind.Module,
                          [&kind](TModuleSwitcher& switcher) -> std::unique_ptr<QWidget> {
                              return std::make_unique<TfrmReportDocument>(switcher, kind);
                          });
    }
}
