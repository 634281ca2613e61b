/*
 * Runs the maintenance page for units of measure: a card for the unit and a tab with its
 * conversions. The base form drives the unit part through the overridden methods, which load,
 * check and write the card and then refresh the tab. The unit chosen in cbUOM is the state the tab
 * hangs on: chooseUnit leads to cbUOMChange, which rebuilds the converted units and filters
 * tblConversion, the table the conversion grid shows. cbUOM must be filled before a unit is
 * chosen, since the choice is looked up in its list. Conversions are added and deleted at once by
 * their own buttons, apart from the card's save, and the table is re-read after each attempt.
 */
#include "master/unit_form.h"

#include "app/icon_table.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/pending_messages.h"
#include "data/tdm.h"
#include "data/users.h"
#include "master/master_widgets.h"
#include "master/rules/unit_rules.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/keyboard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

TMaintenanceFormSpec unitSpec() {
    TMaintenanceFormSpec spec;
    spec.Member = &MaintenanceMember::Unit();
    spec.FormName = S("frmUomMtn");
    spec.WindowCaption = S("Unit of Measurement Maintenance");
    spec.PanelName = S("pnlMaintenanceUOM");
    spec.GridName = S("dxdbgUOM");
    spec.HeaderCaption = S("Unit Of Measurement");
    spec.HeaderImage = picture::UnitOfMeasurement;
    spec.LayoutKey = S("Maintenance\\UOM");
    spec.ListHint = S("List|List all unit of measurements");
    spec.DeleteQuestion = S("Are you sure that you want to delete this unit of measurement?");
    spec.KeyFields = S("UOMID");
    return spec;
}

// Every column is read-only: changes go through the card and the conversion box, not through the
// grid's cells.
grid::GridColumn column(const char* field, const char* caption, bool visible = true) {
    grid::GridColumn c;
    c.field = S(field);
    c.caption = S(caption);
    c.visible = visible;
    c.readOnly = true;
    return c;
}

}  // namespace

// The base constructor has already made gbDetails, pnlCard and CardLayout, so the widgets here are
// put straight into them.
TfrmUomMtn::TfrmUomMtn(TModuleSwitcher& switcher) : TMaintenanceForm(switcher, unitSpec()) {
    edUOMID = new QLineEdit(gbDetails);
    edUOMID->setObjectName(S("edUOMID"));
    // The column's width, not the twenty characters the box once took.
    edUOMID->setMaxLength(UnitIDLength);
    lblUOMID = new QLabel(S("&UOM ID :"), gbDetails);
    lblUOMID->setObjectName(S("lblUOMID"));
    lblUOMID->setBuddy(edUOMID);
    edUOMDesc = new QLineEdit(gbDetails);
    edUOMDesc->setObjectName(S("edUOMDesc"));
    edUOMDesc->setMaxLength(50);
    // "Descr&iption": Alt+N is New on this page.
    lblUOMDesc = new QLabel(S("Descr&iption :"), gbDetails);
    lblUOMDesc->setObjectName(S("lblUOMDesc"));
    lblUOMDesc->setBuddy(edUOMDesc);
    auto* header = new QGridLayout(gbDetails);
    header->addWidget(lblUOMID, 0, 0);
    header->addWidget(edUOMID, 0, 1);
    header->addWidget(lblUOMDesc, 1, 0);
    // The description spans columns 1 and 2 while only column 2 stretches: on a wide page the
    // description box grows and the ID box does not.
    header->addWidget(edUOMDesc, 1, 1, 1, 2);
    header->setColumnStretch(2, 1);

    pcDetails = new QTabWidget(pnlCard);
    pcDetails->setObjectName(S("pcDetails"));
    tsConversion = new QWidget(pcDetails);
    tsConversion->setObjectName(S("tsConversion"));
    pcDetails->addTab(tsConversion, S("Conversion"));
    CardLayout->setContentsMargins(8, 0, 8, 8);
    CardLayout->addWidget(pcDetails);

    dxdbgConversion = new grid::DataGrid(tsConversion);
    dxdbgConversion->setObjectName(S("dxdbgConversion"));
    dxdbgConversion->setEditable(false);
    dxdbgConversion->setMultiSelect(false);
    pnlConversion = new widgets::FillPanel(tsConversion);
    pnlConversion->setObjectName(S("pnlConversion"));
    gbConversion = new QGroupBox(S("Conversion"), pnlConversion);
    gbConversion->setObjectName(S("gbConversion"));
    cbUOM = new QComboBox(gbConversion);
    cbUOM->setObjectName(S("cbUOM"));
    edFactor = new QLineEdit(gbConversion);
    edFactor->setObjectName(S("edFactor"));
    edFactor->setMaxLength(20);
    edFactor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Sends the box's events through eventFilter, which restricts the keys typed and tidies the
    // number when the box is left.
    edFactor->installEventFilter(this);
    cbConvertedUOM = new QComboBox(gbConversion);
    cbConvertedUOM->setObjectName(S("cbConvertedUOM"));
    chkAutoReverse = new QCheckBox(S("Auto Reverse Conversion"), gbConversion);
    chkAutoReverse->setObjectName(S("chkAutoReverse"));
    chkAutoReverse->setChecked(true);
    btnAdd = new QPushButton(FormIcon(TFormIcon::Add), S("&Add"), gbConversion);
    btnAdd->setObjectName(S("btnAdd"));
    btnAdd->setAutoDefault(false);
    // "&Delete" would take the Document menu's letter: a user opening that
    // menu would delete the conversion shown, at once.
    btnDelete = new QPushButton(FormIcon(TFormIcon::Remove), S("D&elete"), gbConversion);
    btnDelete->setObjectName(S("btnDelete"));
    btnDelete->setAutoDefault(false);
    auto* isEqualTo = new QLabel(S("is equal to"), gbConversion);
    isEqualTo->setObjectName(S("lblIsEqualTo"));
    auto* box = new QGridLayout(gbConversion);
    box->addWidget(cbUOM, 0, 0);
    box->addWidget(isEqualTo, 0, 1);
    box->addWidget(edFactor, 0, 2);
    box->addWidget(cbConvertedUOM, 0, 3);
    box->addWidget(btnAdd, 0, 4);
    // The check box takes the first four columns of the second line, which puts Delete right under
    // Add.
    box->addWidget(chkAutoReverse, 1, 0, 1, 4);
    box->addWidget(btnDelete, 1, 4);
    box->setColumnStretch(0, 1);
    box->setColumnStretch(2, 1);
    box->setColumnStretch(3, 1);
    auto* conversionPanel = new QVBoxLayout(pnlConversion);
    conversionPanel->setContentsMargins(8, 8, 8, 8);
    conversionPanel->addWidget(gbConversion);
    auto* tab = new QVBoxLayout(tsConversion);
    tab->setContentsMargins(0, 0, 0, 0);
    tab->setSpacing(0);
    // The grid has the only stretch, so it takes the spare height and the conversion box stays at
    // the bottom.
    tab->addWidget(dxdbgConversion, 1);
    tab->addWidget(pnlConversion);

    // This signal also fires when code changes the index, which is why chooseUnit blocks it and
    // makes the call itself.
    connect(cbUOM, &QComboBox::currentIndexChanged, this, [this] { cbUOMChange(); });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmUomMtn::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmUomMtn::btnDeleteClick);
    // Only Delete without a modifier acts, and it does the same as the button: the current
    // conversion goes without a question asked.
    dxdbgConversion->setKeyHandler([this](QKeyEvent* event) {
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
            btnDeleteClick();
            return true;
        }
        return false;
    });

    BindTables();
    // Enter in the conversion box adds the conversion (the card's entries
    // save it); Tab in the order of the box's two lines.
    widgets::pressOnEnter(gbConversion, btnAdd);
    widgets::chainTabs({cbUOM, edFactor, cbConvertedUOM, btnAdd, chkAutoReverse, btnDelete});
    // Without a data module the page is still built, but its conversion grid has no model and no
    // columns.
    if (AppContext::current() != nullptr && AppContext::current()->dm) {
        // The model reads the data module's own table, so the filter set by filterConversions
        // decides which rows the grid shows.
        conversionModel_ = std::make_unique<db::DataSetModel>(&dm().tblConversion);
        dxdbgConversion->setModel(conversionModel_.get());
        dxdbgConversion->setColumns(
            {column("UOMID", "Unit"), column("Factor", "Factor"),
             column("ConvertedUOM", "Converted Unit"), column("CreatedBy", "CreatedBy", false),
             column("CreatedAt", "CreatedAt", false), column("ModifiedBy", "ModifiedBy", false),
             column("ModifiedAt", "ModifiedAt", false)});
    }
    // Called here because the base constructor cannot reach this class's override, and
    // pnlConversion had to exist first.
    RefreshBackground();
}

TfrmUomMtn::~TfrmUomMtn() {
    // conversionModel_ is destroyed as a member, before the base destructor deletes the child
    // widgets. The grid outlives its model and must let go of it here.
    dxdbgConversion->setModel(nullptr);
}

void TfrmUomMtn::RefreshBackground() {
    TMaintenanceForm::RefreshBackground();
    ApplyBackgroundFill(pnlConversion);
}

// Needs the data module, as does every method here that reads a table.
db::DataSet& TfrmUomMtn::Table() {
    return dm().tblUOM;
}

std::vector<grid::GridColumn> TfrmUomMtn::ListColumns() const {
    return {column("UOMID", "Unit Of Measurement"), column("UOMDesc", "Description"),
            column("CreatedBy", "Created By", false), column("CreatedAt", "Created At", false)};
}

// Empty means that no unit is chosen; filterConversions, CheckConversion and btnDeleteClick all
// rely on that.
QString TfrmUomMtn::ChosenUnit() const {
    return cbUOM->currentIndex() >= 0 ? cbUOM->currentText() : QString();
}

// ------------------------------------------------------------ module protocol

void TfrmUomMtn::OnActivate() {
    // The list is filled first, then left with no unit chosen, so the conversion grid starts empty
    // instead of showing the conversions of all units.
    FillUnitList(cbUOM);
    chooseUnit(QString());
}

void TfrmUomMtn::OnDeactivate() {
    // The table belongs to the data module and not to this page, so the filter must not stay
    // behind to hide rows from other users of the table. A closed table only has its condition
    // taken away.
    db::DataSet& conversions = dm().tblConversion;
    if (conversions.isOpen()) {
        conversions.clearFilter();
    } else {
        conversions.setFilter(nullptr);
    }
}

// ------------------------------------------------------------ the card

void TfrmUomMtn::ClearCard() {
    edUOMID->clear();
    edUOMDesc->clear();
    // Clears the factor as well and empties the conversion grid, since no unit is chosen.
    chooseUnit(QString());
    chkAutoReverse->setChecked(true);
}

// Shows the current row of tblUOM, or a blank card when the table has none. The conversion tab
// follows the same unit.
void TfrmUomMtn::LoadCard() {
    const db::DataSet& t = dm().tblUOM;
    const QString id = t.isEmpty() ? QString() : t.asString(S("UOMID"));
    edUOMID->setText(id);
    edUOMDesc->setText(t.isEmpty() ? QString() : t.asString(S("UOMDesc")));
    chooseUnit(id);
}

// Only the ID is checked; an empty description is accepted. On failure the cursor goes back to the
// ID box.
bool TfrmUomMtn::CheckCard() {
    const QString message = CheckUnitID(edUOMID->text());
    if (message.isEmpty()) {
        return true;
    }
    ShowInfoMessage(message);
    edUOMID->setFocus();
    return false;
}

std::vector<QWidget*> TfrmUomMtn::CardPanels() const {
    // The conversion box is not listed: its entries are written by its own buttons, never by
    // WriteCard.
    return {gbDetails};
}

void TfrmUomMtn::WriteCard(const TMaintenanceWork& work, bool New) {
    // Nothing is caught here, so an error from the save goes on to the caller.
    SaveUnit(work, Table(), {edUOMID->text(), edUOMDesc->text()}, New);
}

void TfrmUomMtn::DeleteRow(const TMaintenanceWork& work) {
    DeleteUnit(work, Table());
}

void TfrmUomMtn::AfterSave(bool saved) {
    if (saved) {
        // A new unit brings its native conversion; a new ID took the
        // conversions with it.
        rereadConversions();
        // The list is filled again before chooseUnit below, which could not find a new or renamed
        // ID in the old one.
        FillUnitList(cbUOM);
    }
    // Done after a failed save too: the tab goes back to the table's current row, and a factor
    // typed but not added is cleared.
    chooseUnit(Table().isEmpty() ? QString() : Table().asString(S("UOMID")));
}

void TfrmUomMtn::AfterDelete() {
    // The deleted unit's conversions went with it, both from and to it, so the table and the list
    // of units are read again before the choice is cleared.
    rereadConversions();
    FillUnitList(cbUOM);
    chooseUnit(QString());
}

// ------------------------------------------------------------ the conversion box

void TfrmUomMtn::chooseUnit(const QString& unit) {
    {
        // Blocked so that cbUOMChange runs exactly once, by the call below. The signal alone would
        // not do: it stays silent when the index does not change, although the list or the rows
        // may have. The search ignores case, and a unit not in the list gives -1, no unit chosen.
        const QSignalBlocker quiet(cbUOM);
        cbUOM->setCurrentIndex(unit.isEmpty() ? -1 : cbUOM->findText(unit, Qt::MatchFixedString));
    }
    cbUOMChange();
    edFactor->clear();
}

// Offers as converted units all units but the chosen one: with KG, G and LB in the list and G
// chosen, KG and LB remain. So the box cannot add a native conversion, which comes with the unit
// itself. With no unit chosen the whole list is offered.
void TfrmUomMtn::cbUOMChange() {
    const QString chosen = ChosenUnit();
    const QSignalBlocker quiet(cbConvertedUOM);
    cbConvertedUOM->clear();
    for (int i = 0; i < cbUOM->count(); ++i) {
        if (cbUOM->itemText(i).compare(chosen, Qt::CaseInsensitive) != 0) {
            cbConvertedUOM->addItem(cbUOM->itemText(i));
        }
    }
    // A combo box makes the first item added to it current; this undoes that, so the user has to
    // pick the converted unit.
    cbConvertedUOM->setCurrentIndex(-1);
    filterConversions();
}

void TfrmUomMtn::filterConversions() {
    db::DataSet& conversions = dm().tblConversion;
    const QString chosen = ChosenUnit();
    // The condition is kept by the table after this method returns, so it holds its own copy of
    // the unit and does not read the combo box. It must be set anew whenever the choice changes.
    // An empty choice matches no row.
    conversions.setFilter([chosen](const db::RowRef& row) {
        return !chosen.isEmpty() &&
               row.value(S("UOMID")).toString().compare(chosen, Qt::CaseInsensitive) == 0;
    });
    conversions.setFiltered(true);
}

// Brings in what was just written here, and changes made elsewhere, then sets the filter for the
// unit chosen now. A closed table is not opened, only given the filter.
void TfrmUomMtn::rereadConversions() {
    db::DataSet& conversions = dm().tblConversion;
    if (conversions.isOpen()) {
        conversions.requery();
    }
    filterConversions();
}

void TfrmUomMtn::btnAddClick() {
    const TConversionEntry entry{
        ChosenUnit(), edFactor->text(),
        cbConvertedUOM->currentIndex() >= 0 ? cbConvertedUOM->currentText() : QString(),
        chkAutoReverse->isChecked()};
    // The same default locale is used by eventFilter and edFactorExit; with another one here, a
    // decimal separator put in by the key filter might not be read back.
    const TConversionCheck check = CheckConversion(entry, QLocale());
    if (!check.Passed()) {
        ShowInfoMessage(check.Message);
        // Leads the user to the entry at fault, and opens the list where something has to be
        // chosen. The factor is the default case.
        switch (check.Field) {
            case TConversionField::Unit:
                cbUOM->setFocus();
                cbUOM->showPopup();
                break;
            case TConversionField::ConvertedUnit:
                cbConvertedUOM->setFocus();
                cbConvertedUOM->showPopup();
                break;
            default:
                edFactor->setFocus();
                break;
        }
        return;
    }
    // Asked only once the entry has passed, so a wrong entry is reported first. Without the right
    // nothing is written and the entries stay.
    TRightGuard right(CurrentUser(), S("AddMtn_UOMConversion"));
    if (!right) {
        return;
    }
    // Errors are gathered and shown only after the re-read, so the grid is already up to date
    // behind the message.
    TPendingMessages messages;
    bool added = false;
    try {
        AddConversion(Work(), entry.UOMID, entry.ConvertedUOM, check.Factor, entry.AutoReverse);
        added = true;
    } catch (const std::exception& e) {
        messages.AddOnFailure(MessageKind::Error, ConversionErrorText(entry.AutoReverse, e));
    }
    rereadConversions();
    messages.ShowFailed();
    // After an add the unit stays chosen, ready for its next factor. After a failure the factor is
    // kept and the list of converted units opens, as a duplicate is cured by another choice there.
    if (added) {
        edFactor->clear();
        cbConvertedUOM->setCurrentIndex(-1);
        edFactor->setFocus();
    } else {
        cbConvertedUOM->setFocus();
        cbConvertedUOM->showPopup();
    }
}

void TfrmUomMtn::btnDeleteClick() {
    db::DataSet& conversions = dm().tblConversion;
    // Empty has two causes, told apart by the choice: no unit chosen, where the filter passes no
    // row, or a unit without conversions.
    if (conversions.isEmpty()) {
        if (ChosenUnit().isEmpty()) {
            ShowInfoMessage(
                S("Please select a proper Unit of Measurement for which you want to "
                  "delete the conversion."));
            cbUOM->setFocus();
            cbUOM->showPopup();
        } else {
            ShowInfoMessage(S("There is no conversion defined for this Unit of Measurement."));
        }
        return;
    }
    // Both IDs are copied before the delete and the re-read, which may change the current row.
    const QString unit = conversions.asString(S("UOMID"));
    const QString converted = conversions.asString(S("ConvertedUOM"));
    // Refused here because DeleteConversion itself does not look for native rows.
    if (IsNativeConversion(unit, converted)) {
        ShowInfoMessage(S("You are not allowed to delete the native conversion."));
        return;
    }
    TRightGuard right(CurrentUser(), S("EraseMtn_UOMConversion"));
    if (!right) {
        return;
    }
    TPendingMessages messages;
    try {
        // Only the row shown is deleted: removing KG to G leaves G to KG in place.
        DeleteConversion(Work(), unit, converted);
    } catch (const std::exception& e) {
        messages.AddOnFailure(MessageKind::Error,
                              MaintenanceErrorText(Member(), TMaintenanceAction::Save, e));
    }
    // Done after a failure as well, so a row already deleted elsewhere disappears from the grid.
    rereadConversions();
    messages.ShowFailed();
}

// A number is rewritten in its shortest form, "2.50" as "2.5". Any other text stays in the box as
// typed, with the complaint shown, and the focus is not brought back.
void TfrmUomMtn::edFactorExit() {
    QString shortest;
    QString complaint;
    if (ShortestFactorText(edFactor->text(), QLocale(), &shortest, &complaint)) {
        edFactor->setText(shortest);
    } else {
        ShowErrorMessage(complaint);
    }
}

// For the factor box, true swallows the key and false lets the box handle it. Ctrl+V passes, so
// pasted text may still be no number; that is left to edFactorExit and CheckConversion.
bool TfrmUomMtn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edFactor && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // Keys that type nothing (Tab, arrows, Backspace) keep their work.
        if (typed.isEmpty() || !typed.at(0).isPrint() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            return false;
        }
        // isDigit also accepts the digits of other scripts; the limit of 128 keeps just 0 to 9.
        if (typed.size() == 1 && typed.at(0).isDigit() && typed.at(0).unicode() < 128) {
            return false;
        }
        // The full stop is the locale's decimal separator, once.
        const QString decimal = QLocale().decimalPoint();
        // With a comma as the locale's separator, "." and "," both enter ",". A further one is
        // ignored while the text already has it.
        if ((typed == QLatin1String(".") || typed == decimal) &&
            !edFactor->text().contains(decimal)) {
            edFactor->insert(decimal);
        }
        // Reached by every other printable key, so letters, signs and blanks cannot be typed; a
        // separator has been entered by the code above.
        return true;
    }
    // Focus is also lost when another window becomes active, so this may run several times on one
    // entry; "2.5" simply stays "2.5". The event then goes on to the base form's filter.
    if (watched == edFactor && event->type() == QEvent::FocusOut) {
        edFactorExit();
    }
    return TMaintenanceForm::eventFilter(watched, event);
}
