/*
 * Shows and edits the company's one record on tabbed pages: general data, document numbers, taxes
 * and costing, and the data file's path. ActivateModule() reads the record from the company table
 * and ShowRecord() puts it into the controls; Record() collects it again and save() writes it.
 * After each load or successful save markStored() takes a snapshot of the inputs and the logo, and
 * changed() compares against it to decide whether CanLeaveModule() has to ask. The logo lives in
 * logo_ as bytes, with the picture box as its display, so both are changed together.
 */
#include "master/company_form.h"

#include "app/about_box.h"
#include "app/help.h"
#include "app/icon_table.h"
#include "app/lookup_form.h"
#include "app/module_host.h"
#include "app/module_switcher.h"
#include "app/picture_file.h"
#include "data/app_context.h"
#include "data/app_paths.h"
#include "data/data_modules.h"
#include "data/messages.h"
#include "data/pick_lists.h"
#include "data/tdm.h"
#include "data/users.h"
#include "master/maintenance_form.h"
#include "master/master_widgets.h"
#include "platform/db/dataset.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/input_values.h"
#include "platform/widgets/keyboard.h"
#include "platform/widgets/money_edit.h"
#include "platform/widgets/number_spin_box.h"
#include "platform/widgets/wait_cursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Names the right whose grant DeactivateModule() ends when the module is left.
const QString kRight = S("CompanyInfo");

// Makes the label of an entry clickable; buildGeneral() connects the clicks. As the buddy, the
// entry remains tied to its label in the way the plain labels are.
TLinkLabel* linkLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
    auto* l = new TLinkLabel(text, parent);
    l->setObjectName(S(name));
    l->setBuddy(buddy);
    // Blue, red and underlined under the mouse.
    l->setColours(Qt::blue, Qt::red, true);
    return l;
}

QGroupBox* newBox(QWidget* parent, const char* name, const QString& title) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(S(name));
    return box;
}

}  // namespace

// Builds the four pages, then the layouts around them. The pages have to exist before
// RefreshBackground() at the end, which fills their panels. No record is read here; that waits for
// ActivateModule(). The switcher is kept by reference and must outlive the form.
TfrmCompanyInfo::TfrmCompanyInfo(TModuleSwitcher& switcher) : switcher_(switcher) {
    setObjectName(S("frmCompanyInfo"));
    setWindowTitle(S("Company Info"));

    pnlCompanyInfo = new QWidget(this);
    pnlCompanyInfo->setObjectName(S("pnlCompanyInfo"));

    tbCompany = new QToolBar(pnlCompanyInfo);
    tbCompany->setObjectName(S("tbCompany"));
    tbCompany->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbCompany->setMovable(false);
    if (AppContext::current() != nullptr && !DisplayFormats().UIFontName.isEmpty()) {
        QFont font = tbCompany->font();
        font.setFamily(DisplayFormats().UIFontName);
        tbCompany->setFont(font);
    }
    tbSave = tbCompany->addAction(FormIcon(TFormIcon::Save), S("&Save"));
    tbSave->setObjectName(S("tbSave"));
    SetHint(tbSave, S("Save|Save all changes made"));
    tbSave->setShortcut(QKeySequence(S("Alt+S")));
    tbSave->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut is limited to widgets holding the action and their children. Adding it to the
    // panel around the tabs makes Alt+S work from an entry on whichever page is open.
    pnlCompanyInfo->addAction(tbSave);
    connect(tbSave, &QAction::triggered, this, &TfrmCompanyInfo::tbSaveClick);

    pcCompany = new QTabWidget(pnlCompanyInfo);
    pcCompany->setObjectName(S("pcCompany"));
    QWidget* page = nullptr;
    pnlGeneral = NewTabPanel(pcCompany, &page, "tsGeneral", "pnlGeneral", S("General"));
    buildGeneral(pnlGeneral);
    pnlDocumentNo =
        NewTabPanel(pcCompany, &page, "tsDocumentNo", "pnlDocumentNo", S("Document No"));
    buildDocumentNo(pnlDocumentNo);
    pnlAdvanced = NewTabPanel(pcCompany, &page, "tsAdvanced", "pnlAdvanced", S("Advanced"));
    buildAdvanced(pnlAdvanced);
    pnlFileLocation =
        NewTabPanel(pcCompany, &page, "tsFileLocation", "pnlFileLocation", S("File Location"));
    {
        auto* box = newBox(pnlFileLocation, "gbFileLocation", S("File Location"));
        edPath = new QLineEdit(box);
        edPath->setObjectName(S("edPath"));
        // For display: Record() does not read it and ShowRecord() does not set it.
        // ActivateModule() fills in the path.
        edPath->setReadOnly(true);
        auto* grid = new QGridLayout(box);
        grid->addWidget(NewLabel(box, "lblPath", S("Path :"), edPath), 0, 0);
        grid->addWidget(edPath, 0, 1);
        grid->setColumnStretch(1, 1);
        auto* v = new QVBoxLayout(pnlFileLocation);
        v->addWidget(box);
        v->addStretch(1);
    }

    auto* column = new QVBoxLayout(pnlCompanyInfo);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tbCompany);
    column->addWidget(pcCompany, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlCompanyInfo);
    resize(640, 480);

    // Enter in any entry saves, as the window's one command.
    if (auto* button = qobject_cast<QToolButton*>(tbCompany->widgetForAction(tbSave))) {
        button->setObjectName(S("tbSaveButton"));
        widgets::pressOnEnter(pnlCompanyInfo, button, [this] { tbSaveClick(); });
    }
    RefreshBackground();
}

// Lays out the company, address, internet and logo parts and returns the first entry in the tab
// order.
QWidget* TfrmCompanyInfo::buildGeneral(QWidget* panel) {
    auto* company = newBox(panel, "gbCompany", S("Company"));
    edCompName = NewEdit(company, "edCompName", 50);
    edCompNo = NewEdit(company, "edCompNo", 20);
    edPhone1 = NewEdit(company, "edPhone1", 20);
    edPhone2 = NewEdit(company, "edPhone2", 20);
    edFax = NewEdit(company, "edFax", 20);
    auto* c = new QGridLayout(company);
    c->addWidget(NewLabel(company, "lblCompName", S("&Name :"), edCompName), 0, 0);
    c->addWidget(edCompName, 0, 1, 1, 3);
    c->addWidget(NewLabel(company, "lblCompNo", S("Reg. N&o :"), edCompNo), 1, 0);
    c->addWidget(edCompNo, 1, 1);
    c->addWidget(NewLabel(company, "lblFax", S("Fa&x :"), edFax), 1, 2);
    c->addWidget(edFax, 1, 3);
    c->addWidget(NewLabel(company, "lblPhone1", S("Phone &1 :"), edPhone1), 2, 0);
    c->addWidget(edPhone1, 2, 1);
    c->addWidget(NewLabel(company, "lblPhone2", S("Phone &2 :"), edPhone2), 2, 2);
    c->addWidget(edPhone2, 2, 3);
    c->setColumnStretch(1, 1);
    c->setColumnStretch(3, 1);

    auto* address = newBox(panel, "gbAddress", S("Address"));
    edAdd1 = NewEdit(address, "edAdd1", 50);
    edAdd2 = NewEdit(address, "edAdd2", 50);
    cbCity = NewPickList(address, "cbCity", 30);
    cbState = NewPickList(address, "cbState", 30);
    cbCountry = NewPickList(address, "cbCountry", 30);
    edZip = NewEdit(address, "edZip", 10);
    // These three labels are held in variables because HookPickList() below needs each label
    // together with its list.
    auto* lblCity = NewLabel(address, "lblCity", S("&City :"), cbCity);
    // "S&tate" would open the Transaction menu.
    auto* lblState = NewLabel(address, "lblState", S("St&ate :"), cbState);
    auto* lblCountry = NewLabel(address, "lblCountry", S("Countr&y :"), cbCountry);
    auto* a = new QGridLayout(address);
    // "A&ddress" would open the Document menu.
    a->addWidget(NewLabel(address, "lblAdd1", S("Addr&ess :"), edAdd1), 0, 0);
    a->addWidget(edAdd1, 0, 1, 1, 3);
    a->addWidget(edAdd2, 1, 1, 1, 3);
    a->addWidget(lblCity, 2, 0);
    a->addWidget(cbCity, 2, 1);
    a->addWidget(NewLabel(address, "lblZip", S("&Zip :"), edZip), 2, 2);
    a->addWidget(edZip, 2, 3);
    a->addWidget(lblState, 3, 0);
    a->addWidget(cbState, 3, 1);
    a->addWidget(lblCountry, 3, 2);
    a->addWidget(cbCountry, 3, 3);
    a->setColumnStretch(1, 1);
    a->setColumnStretch(3, 1);
    HookPickList(cbCity, PickListGroup::City, lblCity);
    HookPickList(cbState, PickListGroup::State, lblState);
    HookPickList(cbCountry, PickListGroup::Country, lblCountry);

    auto* internet = newBox(panel, "gbInternet", S("Internet"));
    edWeb = NewEdit(internet, "edWeb", 255);
    edEmail = NewEdit(internet, "edEmail", 255);
    rxlblWeb = linkLabel(internet, "rxlblWeb", S("Web :"), edWeb);
    rxlblEmail = linkLabel(internet, "rxlblEmail", S("Email :"), edEmail);
    auto* i = new QGridLayout(internet);
    i->addWidget(rxlblWeb, 0, 0);
    i->addWidget(edWeb, 0, 1);
    i->addWidget(rxlblEmail, 1, 0);
    i->addWidget(edEmail, 1, 1);
    i->setColumnStretch(1, 1);
    connect(rxlblWeb, &TLinkLabel::clicked, this, &TfrmCompanyInfo::rxlblWebClick);
    connect(rxlblEmail, &TLinkLabel::clicked, this, &TfrmCompanyInfo::rxlblEmailClick);

    pmenuPhoto = new QMenu(this);
    pmenuPhoto->setObjectName(S("pmenuPhoto"));
    miAddPhoto = pmenuPhoto->addAction(FormIcon(TFormIcon::Picture), S("&Add Photo"));
    miAddPhoto->setObjectName(S("miAddPhoto"));
    ClearPhoto1 = pmenuPhoto->addAction(FormIcon(TFormIcon::Clear), S("&Clear Photo"));
    ClearPhoto1->setObjectName(S("ClearPhoto1"));
    // The menu is built first because the picture box takes it in its constructor.
    imgPhoto = new TPictureBox(panel, pmenuPhoto);
    imgPhoto->setObjectName(S("imgPhoto"));
    imgPhoto->setFixedSize(140, 140);
    SetHint(imgPhoto, S("Company Logo|Double click, or right click, to add the company's logo"));
    // Double click and the menu's Add Photo share one handler, so both ways of choosing a logo
    // behave alike.
    connect(imgPhoto, &TPictureBox::doubleClicked, this, &TfrmCompanyInfo::imgPhotoDblClick);
    connect(miAddPhoto, &QAction::triggered, this, &TfrmCompanyInfo::imgPhotoDblClick);
    connect(ClearPhoto1, &QAction::triggered, this, &TfrmCompanyInfo::ClearPhoto1Click);

    auto* top = new QHBoxLayout;
    top->addWidget(company, 1);
    top->addWidget(imgPhoto, 0, Qt::AlignTop | Qt::AlignRight);
    auto* v = new QVBoxLayout(panel);
    v->addLayout(top);
    v->addWidget(address);
    v->addWidget(internet);
    v->addStretch(1);
    // Follows the rows on screen and not the order of creation: Fax sits beside the registration
    // number and so comes before the phones, and Zip comes between City and State.
    widgets::chainTabs({edCompName, edCompNo, edFax, edPhone1, edPhone2, edAdd1, edAdd2, cbCity,
                        edZip, cbState, cbCountry, edWeb, edEmail});
    return edCompName;
}

// Makes one row, a prefix and a next number, for each entry of DocumentNumberKinds(), in the
// Document or the Transaction box according to its flag. Returns the first prefix entry, or null
// if there are no kinds.
QWidget* TfrmCompanyInfo::buildDocumentNo(QWidget* panel) {
    auto* documents = newBox(panel, "gbDocument", S("Document"));
    auto* transactions = newBox(panel, "gbTransaction", S("Transaction"));
    auto* d = new QGridLayout(documents);
    auto* t = new QGridLayout(transactions);
    for (QGridLayout* g : {d, t}) {
        g->addWidget(new QLabel(S("Prefix"), g->parentWidget()), 0, 1);
        g->addWidget(new QLabel(S("Next No."), g->parentWidget()), 0, 2);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(2, 1);
    }
    // Row 0 of each grid holds the headings, so the entries start at 1.
    int documentRow = 1;
    int transactionRow = 1;
    QWidget* first = nullptr;
    QWidget* previous = nullptr;
    // Letters chosen to leave the main menu's F, M, T, D, V, R, P and H
    // alone and to differ from each other and from "&Save".
    static const char* const captions[DocumentNumberKindCount] = {
        "&Quotation :",      "&Invoice :",        "Sa&les Order :", "&Cash Order :",
        "Deliver&y Order :", "Purchase &Order :", "De&bit Note :",  "Credit &Note :",
        "Iss&ue :",          "Tr&ansfer :",       "Rec&eive :"};
    // captions[k] labels kinds[k], so the captions must stay in the order of
    // DocumentNumberKinds(). A kind inserted in the middle needs its caption at the same place, or
    // the later rows get wrong labels.
    const auto& kinds = DocumentNumberKinds();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        QGroupBox* box = kinds[k].Transaction ? transactions : documents;
        QGridLayout* grid = kinds[k].Transaction ? t : d;
        // A reference, so that ++row advances the counter of the box in use. If two document kinds
        // come before the first transaction kind, that one still lands in row 1 of its own grid.
        int& row = kinds[k].Transaction ? transactionRow : documentRow;
        auto* prefix = NewEdit(box, "", 8);
        // The name is built from the database column, so it follows the kind and not its position;
        // the empty name given above is replaced here.
        prefix->setObjectName(S("ed") + S(kinds[k].PrefixColumn));
        auto* number = new widgets::WholeSpinBox(box);
        number->setObjectName(S("se") + S(kinds[k].NumberColumn));
        // ShowRecord() clamps to the same limits, so the two places have to agree.
        number->setRange(int(MinDocumentNumber), int(MaxDocumentNumber));
        number->setButtonSymbols(QAbstractSpinBox::NoButtons);
        number->setAlignment(Qt::AlignRight);
        auto* label = new QLabel(S(captions[k]), box);
        label->setObjectName(S("lbl") + S(kinds[k].NumberColumn));
        label->setBuddy(prefix);
        grid->addWidget(label, row, 0);
        grid->addWidget(prefix, row, 1);
        grid->addWidget(number, row, 2);
        ++row;
        // Both lists grow together, one entry per kind, so index k means the same kind here and in
        // the record's Prefix and DocNo. Record() and ShowRecord() depend on this.
        edPrefix.push_back(prefix);
        seDocNo.push_back(number);
        if (first == nullptr) {
            first = prefix;
        }
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, prefix);
        }
        // Tab goes from a prefix to its number and on to the next kind's prefix. The chain follows
        // the order of the kinds, so it crosses between the two boxes wherever the flag changes.
        QWidget::setTabOrder(prefix, number);
        previous = number;
    }
    t->setRowStretch(transactionRow, 1);
    auto* h = new QHBoxLayout(panel);
    h->addWidget(documents, 1, Qt::AlignTop);
    h->addWidget(transactions, 1, Qt::AlignTop);
    return first;
}

// Lays out the two taxes and the costing method and returns the first control in the tab order.
QWidget* TfrmCompanyInfo::buildAdvanced(QWidget* panel) {
    auto* tax = newBox(panel, "gbTax", S("Tax"));
    chkTax1 = new QCheckBox(S("Tax &1 :"), tax);
    chkTax1->setObjectName(S("chkTax1"));
    ceTax1 = NewMoneyEdit(tax, "ceTax1", PercentFormat);
    edTax1 = NewEdit(tax, "edTax1", 10);
    chkTax2 = new QCheckBox(S("Tax &2 :"), tax);
    chkTax2->setObjectName(S("chkTax2"));
    ceTax2 = NewMoneyEdit(tax, "ceTax2", PercentFormat);
    edTax2 = NewEdit(tax, "edTax2", 10);
    auto* g = new QGridLayout(tax);
    g->addWidget(chkTax1, 0, 0);
    g->addWidget(ceTax1, 0, 1);
    g->addWidget(new QLabel(S("%"), tax), 0, 2);
    g->addWidget(NewLabel(tax, "lblTax1", S("Tax 1 Descr&iption :"), edTax1), 0, 3);
    g->addWidget(edTax1, 0, 4);
    g->addWidget(chkTax2, 1, 0);
    g->addWidget(ceTax2, 1, 1);
    g->addWidget(new QLabel(S("%"), tax), 1, 2);
    g->addWidget(NewLabel(tax, "lblTax2", S("Tax 2 Descriptio&n :"), edTax2), 1, 3);
    g->addWidget(edTax2, 1, 4);
    g->setColumnStretch(4, 1);

    auto* costing = newBox(panel, "gbCosting", S("Costing"));
    cbStkMtd = new QComboBox(costing);
    cbStkMtd->setObjectName(S("cbStkMtd"));
    // Added in the order of CostingMethods(), since the record holds the method as a position in
    // this list.
    for (const QString& method : CostingMethods()) {
        cbStkMtd->addItem(method);
    }
    auto* k = new QGridLayout(costing);
    k->addWidget(NewLabel(costing, "lblStkMtd", S("Stock &Costing Method :"), cbStkMtd), 0, 0);
    k->addWidget(cbStkMtd, 0, 1);
    k->setColumnStretch(2, 1);

    auto* v = new QVBoxLayout(panel);
    v->addWidget(tax);
    v->addWidget(costing);
    v->addStretch(1);
    widgets::chainTabs({chkTax1, ceTax1, edTax1, chkTax2, ceTax2, edTax2, cbStkMtd});
    return chkTax1;
}

// Each page has its own fill panel, so each one is filled, the hidden pages included.
void TfrmCompanyInfo::RefreshBackground() {
    TzqvForm::RefreshBackground();
    for (widgets::FillPanel* p : {pnlGeneral, pnlDocumentNo, pnlAdvanced, pnlFileLocation}) {
        ApplyBackgroundFill(p);
    }
}

// Runs at each entry and reads the table afresh. The order matters at the end: the snapshot is
// taken after all controls are set, or the form would count as changed before the user has typed
// anything.
void TfrmCompanyInfo::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(S("Company Info"));
    main.SetHeaderImage(-1);
    pcCompany->setCurrentIndex(0);
    // A default record replaces the values of the last visit first, so they are not left on screen
    // if opening or rereading the table throws.
    ShowRecord(TCompanyRecord{});
    db::DataSet& table = dm().tblCompany;
    if (table.isOpen()) {
        // Values changed at another workstation since the last entry.
        table.requery();
    } else {
        table.open();
    }
    ShowRecord(ReadCompanyRecord(table));
    // edPath lies inside pcCompany, whose inputs markStored() records, so it is set before the
    // snapshot.
    edPath->setText(AppPaths().DataFile);
    markStored();
}

void TfrmCompanyInfo::DeactivateModule() {
    CurrentUser().EndGrant(kRight);
}

// With nothing changed the module is left without a question. Otherwise AskToSaveChanges() gets
// two actions, one to save and one to drop the changes; save() reports a failed write as false, so
// the caller can tell it from a success.
bool TfrmCompanyInfo::CanLeaveModule() {
    if (!changed()) {
        return true;
    }
    return AskToSaveChanges([this] { return save(); },
                            [this] {
                                // Shown as stored again: a later question must
                                // not find the values dropped here.
                                ShowRecord(ReadCompanyRecord(dm().tblCompany));
                                markStored();
                            });
}

// Call this when the controls show what the table holds, after loading or saving. The logo is kept
// apart from the inputs because its bytes are in logo_ and not in an entry.
void TfrmCompanyInfo::markStored() {
    storedInputs_ = widgets::InputValues({pcCompany});
    storedLogo_ = logo_;
}

// Compares values and does not track keystrokes: a name changed and then typed back as it was
// counts as unchanged, and so does choosing the very same logo bytes again.
bool TfrmCompanyInfo::changed() const {
    return logo_ != storedLogo_ || widgets::InputValues({pcCompany}) != storedInputs_;
}

// Collects the controls as they stand, without checking them. A field added to the record has to
// be added both here and in ShowRecord(), or saving would replace its stored value with the
// default.
TCompanyRecord TfrmCompanyInfo::Record() const {
    TCompanyRecord r;
    r.CompName = edCompName->text();
    r.CompNo = edCompNo->text();
    r.Phone1 = edPhone1->text();
    r.Phone2 = edPhone2->text();
    r.Fax = edFax->text();
    r.Add1 = edAdd1->text();
    r.Add2 = edAdd2->text();
    r.City = cbCity->currentText();
    r.State = cbState->currentText();
    r.Country = cbCountry->currentText();
    r.Zip = edZip->text();
    r.Web = edWeb->text();
    r.Email = edEmail->text();
    r.Logo = logo_;
    for (std::size_t k = 0; k < edPrefix.size(); ++k) {
        r.Prefix[k] = edPrefix[k]->text();
        r.DocNo[k] = seDocNo[k]->value();
    }
    r.ApplyTax1 = chkTax1->isChecked();
    r.Tax1Rate = ceTax1->value();
    r.Tax1 = edTax1->text();
    r.ApplyTax2 = chkTax2->isChecked();
    r.Tax2Rate = ceTax2->value();
    r.Tax2 = edTax2->text();
    // A position, not a name: the second method in the list gives 1, and no selection gives -1.
    // ShowRecord() sets it back the same way.
    r.StkMtd = cbStkMtd->currentIndex();
    return r;
}

// The reverse of Record(). It does not take a snapshot, so callers that show stored values call
// markStored() afterwards.
void TfrmCompanyInfo::ShowRecord(const TCompanyRecord& r) {
    const std::pair<QLineEdit*, const QString*> edits[] = {
        {edCompName, &r.CompName}, {edCompNo, &r.CompNo}, {edPhone1, &r.Phone1},
        {edPhone2, &r.Phone2},     {edFax, &r.Fax},       {edAdd1, &r.Add1},
        {edAdd2, &r.Add2},         {edZip, &r.Zip},       {edWeb, &r.Web},
        {edEmail, &r.Email},       {edTax1, &r.Tax1},     {edTax2, &r.Tax2},
    };
    for (const auto& [edit, value] : edits) {
        edit->setText(*value);
    }
    const std::pair<QComboBox*, const QString*> lists[] = {
        {cbCity, &r.City}, {cbState, &r.State}, {cbCountry, &r.Country}};
    for (const auto& [box, value] : lists) {
        // Setting the text alone would leave the former entry as the current index. Clearing it
        // first lets the text stand by itself, also when the stored city, state or country is not
        // in the list.
        box->setCurrentIndex(-1);
        box->setEditText(*value);
    }
    for (std::size_t k = 0; k < edPrefix.size(); ++k) {
        edPrefix[k]->setText(r.Prefix[k]);
        // Clamped before the cast, so a number too large for int ends at MaxDocumentNumber instead
        // of wrapping round. Since the snapshot comes later, the clamped number is not taken for a
        // change by the user, but the next save writes it.
        seDocNo[k]->setValue(int(std::clamp(r.DocNo[k], MinDocumentNumber, MaxDocumentNumber)));
    }
    chkTax1->setChecked(r.ApplyTax1);
    ceTax1->setValue(r.Tax1Rate);
    chkTax2->setChecked(r.ApplyTax2);
    ceTax2->setValue(r.Tax2Rate);
    cbStkMtd->setCurrentIndex(r.StkMtd);
    logo_ = r.Logo;
    imgPhoto->SetPicture(logo_);
}

// The result is not needed here: save() has already shown the error, and the form stays open with
// its values either way.
void TfrmCompanyInfo::tbSaveClick() {
    save();
}

// Writes the controls to the company table, which ActivateModule() has opened. Returns false after
// showing the error; the snapshot is then left alone, so changed() still reports the values as
// unsaved.
bool TfrmCompanyInfo::save() {
    QString error;
    {
        // The block ends the wait cursor before the message box opens. The error text is carried
        // out of it for that reason.
        const widgets::WaitCursor hourglass;
        try {
            SaveCompanyRecord(dm().tblCompany, Record());
        } catch (const std::exception& e) {
            error = CompanyErrorText(e);
        }
    }
    if (!error.isEmpty()) {
        ShowErrorMessage(error);
        return false;
    }
    markStored();
    return true;
}

// Uses ChoosePictureFile when it is set and the file dialog otherwise. An empty path or a file
// that cannot be read leaves the present logo as it is. The new one is held in memory until the
// record is saved.
void TfrmCompanyInfo::imgPhotoDblClick() {
    const QString path =
        ChoosePictureFile ? ChoosePictureFile()
                          : AskPictureFile(this, S("Add Company Photo - Valdermok Tallivex 2001"),
                                           S("Graphic Files|*.bmp"), S("bmp"));
    QByteArray bytes;
    if (!path.isEmpty() && ReadPictureFile(path, &bytes)) {
        logo_ = bytes;
        imgPhoto->SetPicture(logo_);
    }
}

// Clears the bytes as well as the display; with the display alone, Record() would still save the
// old logo. The table changes at the next save.
void TfrmCompanyInfo::ClearPhoto1Click() {
    logo_.clear();
    imgPhoto->clear();
}

// Takes the address as it stands in the entry, so one just typed can be tried before it is saved.
void TfrmCompanyInfo::rxlblWebClick() {
    OpenWebLink(edWeb->text());
}

void TfrmCompanyInfo::rxlblEmailClick() {
    OpenMailLink(edEmail->text());
}
