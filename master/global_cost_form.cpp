/*
 * Turns two tabs of controls into bulk changes of item amounts and price schedule columns. The
 * constructor builds both tabs and, when a database is open, binds eight range lookups to four
 * shared lookup datasets; ActivateModule opens those datasets, fills the pick lists and puts the
 * controls into their reset state. A click on either update button settles typed input, gathers
 * the controls into a plain change value, has its zero amounts checked, and only then passes it to
 * the rules together with the database. An exception from the rules becomes a text that is shown
 * once the work is over. The controls themselves are the only state: the change values are read
 * straight from ticks, list positions and edits.
 */
#include "master/global_cost_form.h"

#include "app/lookup_binding.h"
#include "app/module_host.h"
#include "app/module_switcher.h"
#include "app/progress_ani.h"
#include "data/app_context.h"
#include "data/data_modules.h"
#include "data/messages.h"
#include "data/pick_lists.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "data/users.h"
#include "master/maintenance_form.h"
#include "master/master_widgets.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/input_values.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/money_edit.h"
#include "platform/widgets/wait_cursor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The right whose grant DeactivateModule ends when the user leaves the module.
const QString kRight = S("GlobalCostChange");
// Indexed by TCostField, as are the two caption arrays below: ItemChange casts the same index to
// the enum, so the order of all three must follow it. The names also form the object names; index
// 1 gives rbProfitMargin, cbProfitMarginOp, ceProfitMargin and rbThenProfitMargin.
const char* const kFieldNames[] = {"UCost", "ProfitMargin", "UPrice"};
const char* const kChangedCaptions[] = {"Unit Cost :", "Profit Margin :", "Unit Price :"};
const char* const kDependentCaptions[] = {"Unit Cost", "Profit Margin", "Unit Price"};

// A list of the arithmetic operations. Its position is later cast to TChangeOperation, so
// ChangeOperationTexts must give the texts in the order of the enum's values, and nothing may be
// inserted or sorted here.
QComboBox* operationList(QWidget* parent, const QString& name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (const QString& text : ChangeOperationTexts()) {
        box->addItem(text);
    }
    return box;
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// An unbound lookup; the constructor gives it its model and columns later, and only when a
// database is open.
widgets::LookupCombo* lookup(QWidget* parent, const QString& name) {
    auto* box = new widgets::LookupCombo(parent);
    box->setObjectName(name);
    box->setDropDownRows(12);
    box->setMinimumContentsLength(14);
    return box;
}

// Empty without an application context, so the form can also be built where no display settings
// exist.
QString amountFormat() {
    return AppContext::current() != nullptr ? DisplayFormats().AmountDisplayFormat : QString();
}

// Enabled controls are drawn in the window colour, disabled ones in the
// button face colour.
void enable(QWidget* control, bool enabled) {
    control->setEnabled(enabled);
    control->setBackgroundRole(enabled ? QPalette::Base : QPalette::Button);
}

// Copies the keys whether or not their boxes are ticked. A reader of the result must therefore
// test UseFrom and UseTo before it looks at From and To.
TKeyRange range(const QCheckBox* from, const widgets::LookupCombo* fromBox, const QCheckBox* to,
                const widgets::LookupCombo* toBox) {
    TKeyRange r;
    r.UseFrom = from->isChecked();
    r.From = fromBox->keyValue().toString();
    r.UseTo = to->isChecked();
    r.To = toBox->keyValue().toString();
    return r;
}

// A "From :" and "To :" pair of boxes with their lookups, in `grid` at `row`.
void rangeRow(QGridLayout* grid, int row, QCheckBox* from, QWidget* fromBox, QCheckBox* to,
              QWidget* toBox) {
    grid->addWidget(from, row, 0);
    grid->addWidget(fromBox, row, 1);
    grid->addWidget(to, row, 2);
    grid->addWidget(toBox, row, 3);
    // The lists sit in columns 1 and 3, so these share the spare width equally and the check boxes
    // keep their natural size.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

}  // namespace

// Order matters here: the two builders create every button and lookup that the font and binding
// steps below touch, and both panels that the background needs. No data is read into the controls
// yet; that waits for ActivateModule.
TfrmGlobalCost::TfrmGlobalCost(TModuleSwitcher& switcher) : switcher_(switcher) {
    setObjectName(S("frmGlobalCost"));
    setWindowTitle(S("Global Cost/Price Change"));
    pnlGlobalCost = new QWidget(this);
    pnlGlobalCost->setObjectName(S("pnlGlobalCost"));
    pcGlobalCost = new QTabWidget(pnlGlobalCost);
    pcGlobalCost->setObjectName(S("pcGlobalCost"));
    buildItemTab();
    buildPriceScheduleTab();
    auto* column = new QVBoxLayout(pnlGlobalCost);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pcGlobalCost);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlGlobalCost);
    resize(640, 480);

    // A configured font family replaces the one of the two update buttons, while size and weight
    // stay as they were, since only the family of a copy of the font is changed.
    if (AppContext::current() != nullptr && !DisplayFormats().UIFontName.isEmpty()) {
        for (QPushButton* b : {fbUpdate, fbPriceSch}) {
            QFont font = b->font();
            font.setFamily(DisplayFormats().UIFontName);
            b->setFont(font);
        }
    }
    // Without a context or an open database the lookups stay unbound and the four models null, and
    // the form can still be shown. The models wrap datasets that belong to the data module; only
    // the models are owned here.
    if (AppContext::current() != nullptr && dm().InvDatabase.isOpen()) {
        TdmLookup& lookups = dm().dmLookup;
        items_ = std::make_unique<db::DataSetModel>(&lookups.queItem);
        customers_ = std::make_unique<db::DataSetModel>(&lookups.queCustomer);
        vendors_ = std::make_unique<db::DataSetModel>(&lookups.queVendor);
        locations_ = std::make_unique<db::DataSetModel>(&lookups.queLocation);
        // Both ends of a range share one model, so "From" and "To" list the same rows. ItemID is
        // the key that range() later reads back; the description is only there to be seen.
        for (widgets::LookupCombo* box : {lcItemFrom, lcItemTo}) {
            BindLookup(*box, *items_, S("ItemID"), {S("ItemID"), S("ItemDesc")});
        }
        for (widgets::LookupCombo* box : {lcCustomerFrom, lcCustomerTo}) {
            BindLookup(*box, *customers_, S("ID"), {S("ID"), S("Name")});
        }
        for (widgets::LookupCombo* box : {lcVendorFrom, lcVendorTo}) {
            BindLookup(*box, *vendors_, S("ID"), {S("ID"), S("Name")});
        }
        for (widgets::LookupCombo* box : {lcLocFrom, lcLocTo}) {
            BindLookup(*box, *locations_, S("LocID"), {S("LocID"), S("LocDesc")});
        }
    }
    // Comes last because it fills the panels of both tabs, which must exist by then.
    RefreshBackground();
}

// The models are members and die as soon as this body ends, while the lookups are child widgets
// and live on until the base class destructor deletes them. Each lookup is therefore detached
// first, or it would keep a pointer to a deleted model in between.
TfrmGlobalCost::~TfrmGlobalCost() {
    for (widgets::LookupCombo* box : {lcItemFrom, lcItemTo, lcCustomerFrom, lcCustomerTo,
                                      lcVendorFrom, lcVendorTo, lcLocFrom, lcLocTo}) {
        box->setLookup(nullptr, QString());
    }
}

// Creates the controls of the item tab and their connections. Which of them are enabled or chosen
// is left to ResetFields, so the tab isn't ready for use until that has run.
void TfrmGlobalCost::buildItemTab() {
    QWidget* page = nullptr;
    pnlItem = NewTabPanel(pcGlobalCost, &page, "tsItem", "pnlItem", S("Item"));
    auto* intro = new QLabel(S("This is to update the cost/price for the selected items"), pnlItem);
    intro->setWordWrap(true);

    auto* update = new QGroupBox(S("Update"), pnlItem);
    update->setObjectName(S("gbUpdate"));
    auto* u = new QGridLayout(update);
    auto* then = new QGroupBox(S("Then Update"), pnlItem);
    then->setObjectName(S("gbThenUpdate"));
    auto* t = new QVBoxLayout(then);
    // Two groups, so that the changed field and the dependent field are chosen independently. The
    // form is their parent, which keeps them alive after this method returns.
    auto* changed = new QButtonGroup(this);
    auto* dependent = new QButtonGroup(this);
    for (int f = 0; f < 3; ++f) {
        const QString name = S(kFieldNames[f]);
        rbChanged[f] = new QRadioButton(S(kChangedCaptions[f]), update);
        rbChanged[f]->setObjectName(S("rb") + name);
        changed->addButton(rbChanged[f], f);
        cbOperation[f] = operationList(update, S("cb") + name + S("Op"));
        ceValue[f] = NewMoneyEdit(update, "", amountFormat());
        ceValue[f]->setObjectName(S("ce") + name);
        u->addWidget(rbChanged[f], f, 0);
        u->addWidget(cbOperation[f], f, 1);
        u->addWidget(ceValue[f], f, 2);
        rbDependent[f] = new QRadioButton(S(kDependentCaptions[f]), then);
        rbDependent[f]->setObjectName(S("rbThen") + name);
        dependent->addButton(rbDependent[f], f);
        t->addWidget(rbDependent[f]);
        // Choosing the changed field (by mouse or keyboard) sets the
        // dependent buttons.
        connect(rbChanged[f], &QRadioButton::toggled, this, [this, f](bool on) {
            // The signal also comes from the button that is being switched off; only the newly
            // chosen one may set the dependent buttons.
            if (on) {
                changedFieldEntered(f);
            }
        });
    }
    u->setColumnStretch(2, 1);

    auto* choice = new QGroupBox(pnlItem);
    choice->setObjectName(S("gbItemChoice"));
    auto* c = new QGridLayout(choice);
    // These two need no button group: radio buttons with the same parent exclude each other by
    // default. The check boxes beside them aren't affected.
    rbItemSelection = new QRadioButton(S("Item Selection"), choice);
    rbItemSelection->setObjectName(S("rbItemSelection"));
    rbItemClassification = new QRadioButton(S("Item Classification"), choice);
    rbItemClassification->setObjectName(S("rbItemClassification"));
    chkItemFrom = checkBox(choice, S("chkItemFrom"), S("From :"));
    lcItemFrom = lookup(choice, S("lcItemFrom"));
    chkItemTo = checkBox(choice, S("chkItemTo"), S("To :"));
    lcItemTo = lookup(choice, S("lcItemTo"));
    c->addWidget(rbItemSelection, 0, 0, 1, 4);
    rangeRow(c, 1, chkItemFrom, lcItemFrom, chkItemTo, lcItemTo);
    c->addWidget(rbItemClassification, 2, 0, 1, 4);
    const auto pickList = [choice](const char* name) {
        auto* box = new QComboBox(choice);
        box->setObjectName(S(name));
        return box;
    };
    chkClass = checkBox(choice, S("chkClass"), S("Class :"));
    cbClass = pickList("cbClass");
    chkCategory = checkBox(choice, S("chkCategory"), S("Category :"));
    cbCategory = pickList("cbCategory");
    chkGroup = checkBox(choice, S("chkGroup"), S("Group :"));
    cbGroup = pickList("cbGroup");
    // Class and category aren't a range, but they fill the same four columns, so the helper serves
    // them too and the lists line up with the lookups above.
    rangeRow(c, 3, chkClass, cbClass, chkCategory, cbCategory);
    c->addWidget(chkGroup, 4, 0);
    c->addWidget(cbGroup, 4, 1);
    for (QRadioButton* b : {rbItemSelection, rbItemClassification}) {
        // A change of mode fires twice, once for each button. That does no harm, because
        // updateItemChoice works out the whole state anew from the current buttons and ticks.
        connect(b, &QRadioButton::toggled, this, [this] { updateItemChoice(); });
    }
    for (QCheckBox* b : {chkItemFrom, chkItemTo, chkClass, chkCategory, chkGroup}) {
        connect(b, &QCheckBox::toggled, this, [this, b](bool on) {
            // Must run before the focus is moved: the list is still disabled when its box is
            // ticked, and a disabled list fails the test below and can't take the focus.
            updateItemChoice();
            // The focus moves to the list the box enables.
            if (on) {
                const std::pair<QCheckBox*, QWidget*> pairs[] = {{chkItemFrom, lcItemFrom},
                                                                 {chkItemTo, lcItemTo},
                                                                 {chkClass, cbClass},
                                                                 {chkCategory, cbCategory},
                                                                 {chkGroup, cbGroup}};
                // Finds the list that belongs to the box just ticked. A box ticked by code while
                // its mode isn't chosen leaves its list disabled, and the focus then stays where
                // it is.
                for (const auto& [box, list] : pairs) {
                    if (box == b && list->isEnabled()) {
                        list->setFocus();
                    }
                }
            }
        });
    }

    fbUpdate = new QPushButton(S("&Update"), pnlItem);
    fbUpdate->setObjectName(S("fbUpdate"));
    SetHint(fbUpdate, S("Click here to update the cost/price for the selected items"));
    connect(fbUpdate, &QPushButton::clicked, this, &TfrmGlobalCost::fbUpdateClick);

    auto* top = new QHBoxLayout;
    top->addWidget(update, 2);
    top->addWidget(then, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(fbUpdate);
    auto* v = new QVBoxLayout(pnlItem);
    v->addWidget(intro);
    v->addLayout(top);
    v->addWidget(choice);
    v->addStretch(1);
    v->addLayout(buttons);
}

// Creates the price schedule tab: one check box, operation and value for each schedule column,
// then three boxes with ranges. Unlike the item tab, each range box looks after the enabled state
// of its own lookups.
void TfrmGlobalCost::buildPriceScheduleTab() {
    QWidget* page = nullptr;
    pnlPriceSchedule = NewTabPanel(pcGlobalCost, &page, "tsPriceSchedule", "pnlPriceSchedule",
                                   S("Price Schedule"));
    auto* intro = new QLabel(
        S("This is to set the prices or discounts for the Price Schedule with the selected "
          "criteria."),
        pnlPriceSchedule);
    intro->setWordWrap(true);

    auto* update = new QGroupBox(S("Update"), pnlPriceSchedule);
    update->setObjectName(S("gbPriceUpdate"));
    auto* u = new QGridLayout(update);
    // The index i is the position in PriceScheduleColumns(), and the same i addresses the tick,
    // the operation and the value in PriceScheduleChange.
    for (int i = 0; i < PriceScheduleColumnCount; ++i) {
        const QString column = PriceScheduleColumns()[std::size_t(i)];
        chkColumn[std::size_t(i)] =
            checkBox(update, S("chk") + column, PriceScheduleColumnCaption(i) + S(" :"));
        cbColumnOp[std::size_t(i)] = operationList(update, S("cb") + column + S("Op"));
        ceColumn[std::size_t(i)] = NewMoneyEdit(update, "", amountFormat());
        ceColumn[std::size_t(i)]->setObjectName(S("ce") + column);
        // Prices on the left, their discounts beside them.
        const int row = i / 2;
        // Columns go in pairs, three grid cells each: index 2 gives row 1 and col 0, so its
        // controls take grid columns 0 to 2; index 3 gives row 1 and col 3, so its controls take
        // columns 3 to 5 beside them.
        const int col = (i % 2) * 3;
        u->addWidget(chkColumn[std::size_t(i)], row, col);
        u->addWidget(cbColumnOp[std::size_t(i)], row, col + 1);
        u->addWidget(ceColumn[std::size_t(i)], row, col + 2);
    }
    // Grid columns 2 and 5 hold the value edits of the left and right halves, so only these grow
    // with the window.
    u->setColumnStretch(2, 1);
    u->setColumnStretch(5, 1);

    // Builds one range group and hands its four controls back through the pointers, which are the
    // addresses of members. The key goes into the object names: "Loc" gives chkLocFrom, lcLocFrom,
    // chkLocTo and lcLocTo.
    const auto rangeBox = [this](const char* name, const QString& title, const QString& key,
                                 QCheckBox** from, widgets::LookupCombo** fromBox, QCheckBox** to,
                                 widgets::LookupCombo** toBox) {
        auto* box = new QGroupBox(title, pnlPriceSchedule);
        box->setObjectName(S(name));
        auto* g = new QGridLayout(box);
        *from = checkBox(box, S("chk") + key + S("From"), S("From :"));
        *fromBox = lookup(box, S("lc") + key + S("From"));
        *to = checkBox(box, S("chk") + key + S("To"), S("To :"));
        *toBox = lookup(box, S("lc") + key + S("To"));
        rangeRow(g, 0, *from, *fromBox, *to, *toBox);
        for (const auto& [check, list] : {std::pair<QCheckBox*, QWidget*>{*from, *fromBox},
                                          std::pair<QCheckBox*, QWidget*>{*to, *toBox}}) {
            // A new check box is unticked and connecting a signal doesn't fire it, so the matching
            // disabled state has to be set here once. After that the handler keeps tick and list
            // in step, also when ResetFields takes the ticks away.
            enable(list, false);
            connect(check, &QCheckBox::toggled, this, [list](bool on) {
                enable(list, on);
                if (on) {
                    list->setFocus();
                }
            });
        }
        return box;
    };
    auto* customers = rangeBox("gbCustomer", S("Customer"), S("Customer"), &chkCustomerFrom,
                               &lcCustomerFrom, &chkCustomerTo, &lcCustomerTo);
    auto* vendors = rangeBox("gbVendor", S("Or Vendor"), S("Vendor"), &chkVendorFrom, &lcVendorFrom,
                             &chkVendorTo, &lcVendorTo);
    auto* locations = rangeBox("gbLocation", S("And Location"), S("Loc"), &chkLocFrom, &lcLocFrom,
                               &chkLocTo, &lcLocTo);

    fbPriceSch = new QPushButton(S("&Update"), pnlPriceSchedule);
    fbPriceSch->setObjectName(S("fbPriceSch"));
    SetHint(fbPriceSch, S("Click here to update the price schedule for the selected criteria"));
    connect(fbPriceSch, &QPushButton::clicked, this, &TfrmGlobalCost::fbPriceSchClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(fbPriceSch);
    auto* v = new QVBoxLayout(pnlPriceSchedule);
    v->addWidget(intro);
    v->addWidget(update);
    v->addWidget(customers);
    v->addWidget(vendors);
    v->addWidget(locations);
    v->addStretch(1);
    v->addLayout(buttons);
}

// The base does its own part first, then the panels of the two tabs, which it doesn't know, get
// their fill.
void TfrmGlobalCost::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyBackgroundFill(pnlItem);
    ApplyBackgroundFill(pnlPriceSchedule);
}

// Prepares the module on each entry. The datasets are opened again here because DeactivateModule
// closes three of them, and the pick lists are read again so that entries added since the last
// visit appear.
void TfrmGlobalCost::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(S("Global Cost/Price Change"));
    main.SetHeaderImage(26);
    TdmLookup& lookups = dm().dmLookup;
    lookups.OpenCustomers();
    lookups.OpenVendors();
    lookups.OpenLocations();
    lookups.OpenItems();
    // Ties each combo box to the pick list group it shows; the loop below treats all three alike.
    const std::pair<QComboBox*, int> lists[] = {{cbCategory, PickListGroup::Category},
                                                {cbClass, PickListGroup::Class},
                                                {cbGroup, PickListGroup::ProductGroup}};
    for (const auto& [box, group] : lists) {
        box->clear();
        box->addItems(PickListEntries(dm().tblLookup, group));
        // Adding entries to an empty combo box selects the first one. Going back to -1 leaves
        // nothing chosen, so that currentText is empty until the user picks an entry.
        box->setCurrentIndex(-1);
    }
    ResetFields();
}

// The counterpart of ActivateModule: the grant for this module's right ends, and the customer,
// vendor and location lookups are closed. The item lookup isn't touched here.
void TfrmGlobalCost::DeactivateModule() {
    CurrentUser().EndGrant(kRight);
    TdmLookup& lookups = dm().dmLookup;
    for (db::DataSet* ds : {&lookups.queCustomer, &lookups.queVendor, &lookups.queLocation}) {
        ds->close();
    }
}

// Puts both tabs into their starting state. The keys in the range lookups aren't cleared, only
// their boxes unticked, so range() may still carry an old key, but with UseFrom or UseTo false.
void TfrmGlobalCost::ResetFields() {
    for (int f = 0; f < 3; ++f) {
        cbOperation[f]->setCurrentIndex(int(TChangeOperation::Multiply));
        ceValue[f]->setValue(db::Currency());
    }
    for (int i = 0; i < PriceScheduleColumnCount; ++i) {
        const auto c = std::size_t(i);
        // Even positions are prices and start with Multiply; odd ones are discounts and start with
        // Plus. Position 0 thus gets Multiply and position 1 gets Plus.
        cbColumnOp[c]->setCurrentIndex(
            int(i % 2 == 0 ? TChangeOperation::Multiply : TChangeOperation::Plus));
        ceColumn[c]->setValue(db::Currency());
        chkColumn[c]->setChecked(false);
    }
    rbItemSelection->setChecked(true);
    for (QCheckBox* b : {chkItemFrom, chkItemTo, chkClass, chkCategory, chkGroup, chkCustomerFrom,
                         chkCustomerTo, chkVendorFrom, chkVendorTo, chkLocFrom, chkLocTo}) {
        // On the price schedule tab this also disables the lookups, through the toggled handlers;
        // the lists of the item tab are settled by updateItemChoice below.
        b->setChecked(false);
    }
    rbChanged[0]->setChecked(true);
    // Called by hand because setChecked on a button that is already chosen emits no signal. The
    // user may have left the cost chosen but picked another dependent field, and that choice has
    // to be undone as well.
    changedFieldEntered(0);
    updateItemChoice();
    pcGlobalCost->setCurrentIndex(0);
}

// Keeps the changed and the dependent field apart. Choosing the cost, for example, disables the
// dependent cost button, enables margin and price, and checks the price.
void TfrmGlobalCost::changedFieldEntered(int field) {
    // A changed cost or margin is followed by the price; a changed price
    // by the margin.
    const int usual =
        field == int(TCostField::UPrice) ? int(TCostField::ProfitMargin) : int(TCostField::UPrice);
    for (int f = 0; f < 3; ++f) {
        rbDependent[f]->setEnabled(f != field);
    }
    // The usual field is never the changed one: it's the price for a cost or a margin, and the
    // margin for a price. The checked button is therefore enabled, and the exclusive group takes
    // the check off a button that was just disabled.
    rbDependent[usual]->setChecked(true);
}

// Derives every enabled state from the mode and the ticks alone, so it can be called at any time
// and more than once. Ticks of the mode not chosen are kept and count again when the user switches
// back.
void TfrmGlobalCost::updateItemChoice() {
    const bool selection = rbItemSelection->isChecked();
    for (QCheckBox* b : {chkItemFrom, chkItemTo}) {
        b->setEnabled(selection);
    }
    for (QCheckBox* b : {chkClass, chkCategory, chkGroup}) {
        b->setEnabled(!selection);
    }
    enable(lcItemFrom, selection && chkItemFrom->isChecked());
    enable(lcItemTo, selection && chkItemTo->isChecked());
    enable(cbClass, !selection && chkClass->isChecked());
    enable(cbCategory, !selection && chkCategory->isChecked());
    enable(cbGroup, !selection && chkGroup->isChecked());
}

// Reads the item tab without changing it. Only the operation and the value in the row of the
// changed field are taken: with the margin chosen they come from index 1, and whatever stands in
// the other two rows is ignored.
TItemChange TfrmGlobalCost::ItemChange() const {
    TItemChange c;
    for (int f = 0; f < 3; ++f) {
        if (rbChanged[f]->isChecked()) {
            c.Changed = TCostField(f);
        }
        // The enabled test makes sure that the changed field can't be handed on as its own
        // dependent.
        if (rbDependent[f]->isChecked() && rbDependent[f]->isEnabled()) {
            c.Dependent = TCostField(f);
        }
    }
    c.Change.Operation = TChangeOperation(cbOperation[int(c.Changed)]->currentIndex());
    c.Change.Value = ceValue[int(c.Changed)]->value();
    TItemSelection& s = c.Selection;
    // The range and the classification are both copied as they stand. ByClassification tells which
    // of the two the user chose, so it has to be looked at first.
    s.ByClassification = rbItemClassification->isChecked();
    s.Items = range(chkItemFrom, lcItemFrom, chkItemTo, lcItemTo);
    s.UseClass = chkClass->isChecked();
    s.Class = cbClass->currentText();
    s.UseCategory = chkCategory->isChecked();
    s.Category = cbCategory->currentText();
    s.UseGroup = chkGroup->isChecked();
    s.ProductGroup = cbGroup->currentText();
    return c;
}

// Copies the operation and value of all columns, ticked or not; Ticked at the same index tells
// whether the column counts.
TPriceScheduleChange TfrmGlobalCost::PriceScheduleChange() const {
    TPriceScheduleChange c;
    for (std::size_t i = 0; i < std::size_t(PriceScheduleColumnCount); ++i) {
        c.Ticked[i] = chkColumn[i]->isChecked();
        c.Changes[i].Operation = TChangeOperation(cbColumnOp[i]->currentIndex());
        c.Changes[i].Value = ceColumn[i]->value();
    }
    c.Customers = range(chkCustomerFrom, lcCustomerFrom, chkCustomerTo, lcCustomerTo);
    c.Vendors = range(chkVendorFrom, lcVendorFrom, chkVendorTo, lcVendorTo);
    c.Locations = range(chkLocFrom, lcLocFrom, chkLocTo, lcLocTo);
    return c;
}

// A refusal outranks a question and ends the matter without asking. With both texts empty the
// value passes silently. Only a refusal moves the focus to the value; an answer of No leaves it
// where it is.
bool TfrmGlobalCost::confirmZero(const TZeroValueCheck& check, QWidget* value) {
    if (!check.Refusal.isEmpty()) {
        ShowInfoMessage(check.Refusal);
        value->setFocus();
        return false;
    }
    return check.Question.isEmpty() || AskYesNo(check.Question) == MessageResult::Yes;
}

// Nothing reaches the database until input, value and any question are settled; each early return
// leaves the controls as they are, so that the user can correct them and click again.
void TfrmGlobalCost::fbUpdateClick() {
    // A range bound typed and not yet taken counts; one that names
    // nothing stops the run, told, with the caret on it.
    if (QString why; !widgets::SettleInputs({pnlItem}, &why)) {
        ShowInfoMessage(why);
        return;
    }
    // Taken only after the inputs are settled, so a bound typed just before the click is included.
    // The same copy is then checked and applied.
    const TItemChange change = ItemChange();
    if (!confirmZero(CheckItemChangeValue(change), ceValue[int(change.Changed)])) {
        return;
    }
    QString error;
    {
        // The block limits the life of the wait cursor, so that it's gone before one of the
        // messages below opens and waits for the user.
        const widgets::WaitCursor hourglass;
        try {
            ApplyItemChange(dm().InvDatabase, change);
            // The open item table still holds rows read before the change; reading it again lets
            // the other users of the table see the new amounts.
            if (dm().tblItem.isOpen()) {
                dm().tblItem.requery();
            }
        } catch (const std::exception& e) {
            // Only kept here and shown after the block, when the wait cursor has ended.
            error = UpgradeErrorText(e);
        }
    }
    if (error.isEmpty()) {
        ShowInfoMessage(ItemChangeDoneText);
    } else {
        ShowErrorMessage(error);
    }
}

// Follows the same order as fbUpdateClick, but has a value to check for each ticked column and
// reports progress while it runs.
void TfrmGlobalCost::fbPriceSchClick() {
    // A range bound typed and not yet taken counts; one that names
    // nothing stops the run, told, with the caret on it.
    if (QString why; !widgets::SettleInputs({pnlPriceSchedule}, &why)) {
        ShowInfoMessage(why);
        return;
    }
    const TPriceScheduleChange change = PriceScheduleChange();
    // Columns without a tick are passed over, whatever their value. Several ticked columns can
    // each ask a question, and the first refusal or No ends the run before anything is written.
    for (int i = 0; i < PriceScheduleColumnCount; ++i) {
        if (change.Ticked[std::size_t(i)] &&
            !confirmZero(CheckPriceScheduleValue(change, i), ceColumn[std::size_t(i)])) {
            return;
        }
    }
    // Takes the change as a whole, where the loop above took one column at a time. A text returned
    // here is shown and stops the run.
    if (const QString refusal = CheckPriceScheduleColumns(change); !refusal.isEmpty()) {
        ShowInfoMessage(refusal);
        return;
    }
    QString error;
    {
        const widgets::WaitCursor hourglass;
        // One step a run of rows, painted at most a few times a second.
        TProgressAniProgress progress(250);
        try {
            // The progress object was created before the try block, so it's still alive while an
            // exception is handled, and it's gone before a message is shown.
            ApplyPriceScheduleChange(dm().InvDatabase, change, &progress);
        } catch (const std::exception& e) {
            error = UpgradeErrorText(e);
        }
    }
    if (error.isEmpty()) {
        ShowInfoMessage(PriceScheduleChangeDoneText);
    } else {
        ShowErrorMessage(error);
    }
}
