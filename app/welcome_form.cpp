/*
 * Runs the dialog that creates or opens a company data file, shown at start-up or on top of the
 * main window. One stack holds a main page, a ten-page wizard and a list of recent files, and a
 * second stack inside the wizard holds its steps. Finishing the wizard or choosing a file hands
 * over to the main window and accepts the dialog. Attempts that close the earlier file without
 * opening another set RestoreNeeded, and done() acts on it when the dialog is left without
 * success. OpenedFromMainWindow must therefore run before any such attempt, because it captures
 * the session to return to.
 */
#include "app/welcome_form.h"

#include "app/command_link.h"
#include "app/help.h"
#include "app/main_window.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/reg_settings.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "platform/os/folders.h"
#include "platform/widgets/number_spin_box.h"
#include "platform/widgets/read_only_look.h"
#include "platform/widgets/wait_cursor.h"
#include "platform/widgets/window_frame.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

// The hint of the wizard's Close link switches between these two texts, because CloseOrBack either
// returns to the main page or leaves the dialog, depending on FromMainWindow.
const QString kBackToWelcome = QStringLiteral("Back to Welcome screen");
const QString kBackToMain = QStringLiteral("Back to Main screen");
const QString kFileFilter = QStringLiteral("Valdermok Tallivex 2001 Data File (*.zqv)");

// Index of the closing page in nbWizard. Next stops here, and DefaultLink changes from Next to
// Finish here, so it has to move with the last wizardPage call in buildWizardPage.
constexpr int kLastWizardPage = 9;

// Plain text is forced so that Qt doesn't guess the format and read part of a message as markup.
QLabel* wrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The length limit holds for text set from code as well as for typing: QLineEdit cuts a longer
// string down to maxLength.
QLineEdit* limitedEdit(const char* name, int maxLength, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    return edit;
}

// Takes over links that may have been created without a parent: the row becomes their parent and
// so their owner. The leading stretch pushes them to the right edge, and each is followed by a gap
// of 12 pixels.
QWidget* linkRow(std::initializer_list<TCommandLink*> links, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    for (TCommandLink* link : links) {
        link->setParent(row);
        layout->addWidget(link);
        layout->addSpacing(12);
    }
    return row;
}

}  // namespace

// ---------------------------------------------------------------- the year

TYearSpinBox::TYearSpinBox(QWidget* parent) : QSpinBox(parent) {
    // Values set from code are clamped to this range too, so the year that Company() reads back
    // lies between 1900 and 3000.
    setRange(1900, 3000);
    setGroupSeparatorShown(false);
    // Blocks typing only; the arrows, the wheel and the cursor keys still step the year, so no
    // half-typed year can be read.
    lineEdit()->setReadOnly(true);
}

// ---------------------------------------------------------------- creation

TfrmWelcome::TfrmWelcome(TfrmMain& main, QWidget* parent)
    : QDialog(parent), main_(main), companyPath_(DefaultCompanyFolder()) {
    setObjectName(QStringLiteral("frmWelcome"));
    setWindowTitle(ProductTitle);

    // The three build methods only create and connect widgets. Starting values come later from
    // StartWizard, and the recent files are first read when the dialog is shown.
    pgcWelcome = new QStackedWidget(this);
    pgcWelcome->setObjectName(QStringLiteral("pgcWelcome"));
    buildMainPage();
    buildWizardPage();
    buildOpenPage();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcWelcome);

    // Asks for the new file's path and returns an empty string on cancel, which btnBrowseFileClick
    // takes as "change nothing".
    SaveDialog = [this](const QString& folder, const QString& fileName) {
        QFileDialog dialog(this, QStringLiteral("Create New Valdermok Tallivex 2001 Data File"),
                           os::dialogFolder({folder}), kFileFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets this one, so "acme" comes back as "acme.zqv".
        dialog.setDefaultSuffix(QStringLiteral("zqv"));
        if (!fileName.isEmpty()) {
            dialog.selectFile(fileName);
        }
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    // The counterpart for opening, used by btnBrowseClick. It accepts a single file that already
    // exists, and again an empty string means the user cancelled.
    OpenDialog = [this](const QString& folder) {
        QFileDialog dialog(this, QStringLiteral("Open Existing Valdermok Tallivex 2001 Data File"),
                           os::dialogFolder({folder}), kFileFilter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("zqv"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };

    // The window sees every key before the control that has the focus.
    installEventFilter(this);
    // Only widgets that exist now get the filter, so a control added to the dialog later needs its
    // own installEventFilter call or the dialog's keys won't work while it has the focus. Menus
    // are left out so that they keep handling their own keys while open.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (qobject_cast<QMenu*>(child) == nullptr) {
            child->installEventFilter(this);
        }
    }

    // Connected only after the pages are built: adding the first page to an empty stack already
    // emits currentChanged, and updateDefaultLink needs the links of all three pages.
    connect(pgcWelcome, &QStackedWidget::currentChanged, this, &TfrmWelcome::updateDefaultLink);
    connect(nbWizard, &QStackedWidget::currentChanged, this, &TfrmWelcome::updateDefaultLink);
    // Loads the defaults into the wizard's fields. It also brings the wizard to the front, which
    // is why ShowMainPage has to come after it.
    StartWizard();
    ShowMainPage();
    // At start-up the main window is not shown yet: the screen then.
    widgets::centreOnParent(this);
}

void TfrmWelcome::buildMainPage() {
    tsMain = new QWidget(pgcWelcome);
    tsMain->setObjectName(QStringLiteral("tsMain"));
    lblNew = new TCommandLink(QStringLiteral("&New "),
                              QStringLiteral("Create new company database"), tsMain);
    lblNew->setObjectName(QStringLiteral("lblNew"));
    lblOpen = new TCommandLink(QStringLiteral("&Open"),
                               QStringLiteral("Open existing company database"), tsMain);
    lblOpen->setObjectName(QStringLiteral("lblOpen"));
    lblOverview = new TCommandLink(QStringLiteral("O&verview "),
                                   QStringLiteral("Valdermok Tallivex 2001 Overview"), tsMain);
    lblOverview->setObjectName(QStringLiteral("lblOverview"));
    lblClose = new TCommandLink(QStringLiteral("&Close"),
                                QStringLiteral("Exit Valdermok Tallivex 2001"), tsMain);
    lblClose->setObjectName(QStringLiteral("lblClose"));

    // Choosing New restarts the wizard from scratch, so entries left from an earlier, abandoned
    // run are cleared.
    connect(lblNew, &TLinkLabel::clicked, this, &TfrmWelcome::StartWizard);
    connect(lblOpen, &TLinkLabel::clicked, this, &TfrmWelcome::ShowOpenPage);
    connect(lblOverview, &TLinkLabel::clicked, this, [] { ShowHelpContents(); });
    // Goes through reject() and so through done(), like the other ways of leaving without success.
    connect(lblClose, &TLinkLabel::clicked, this, &QDialog::reject);

    auto* title = new QLabel(ProductTitle, tsMain);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    title->setFont(big);
    auto* layout = new QVBoxLayout(tsMain);
    layout->addWidget(title);
    layout->addStretch(1);
    for (TCommandLink* link : {lblNew, lblOpen, lblOverview, lblClose}) {
        QFont font = link->font();
        font.setPointSizeF(font.pointSizeF() * 1.3);
        link->setFont(font);
        layout->addWidget(link);
    }
    layout->addStretch(1);
    pgcWelcome->addWidget(tsMain);
}

// Appends a page to nbWizard and gives it a vertical layout with the text, if there is one, on
// top. The number only becomes the object name; the page's real index is the order of the calls.
// Calls must therefore run from 0 upwards without a gap, since navigation and the document series
// look pages up by index.
QWidget* TfrmWelcome::wizardPage(int number, const QString& text) {
    auto* page = new QWidget(nbWizard);
    page->setObjectName(QString::number(number));
    auto* layout = new QVBoxLayout(page);
    if (!text.isEmpty()) {
        layout->addWidget(wrappedLabel(text, page));
    }
    nbWizard->addWidget(page);
    return page;
}

void TfrmWelcome::buildWizardPage() {
    tsWizard = new QWidget(pgcWelcome);
    tsWizard->setObjectName(QStringLiteral("tsWizard"));
    nbWizard = new QStackedWidget(tsWizard);
    nbWizard->setObjectName(QStringLiteral("nbWizard"));

    // 0: the introduction.
    wizardPage(0, QStringLiteral(
                      "This Wizard has been designed to assist you  in  creating  a new company "
                      "database. Most information in this Wizard can be changed afterwards, "
                      "however, certain information cannot be altered once you start entering "
                      "transactions. Follow the step-by-step guides in this Wizard to create a "
                      "new company database."));

    // 1: number, name and file.
    {
        QWidget* page = wizardPage(
            1, QStringLiteral("To create new company database, you need to enter a company number "
                              "(normally this will be your company registration number) and your "
                              "company name. You need to specify the file name and location too."));
        edCompNo = limitedEdit("edCompNo", 20, page);
        edCompName = limitedEdit("edCompName", 50, page);
        edFileName = new QLineEdit(page);
        edFileName->setObjectName(QStringLiteral("edFileName"));
        // Only the "..." button names the file: the box shows the name,
        // looks read-only and is left out of the Tab order.
        edFileName->setReadOnly(true);
        // Leaves the box out of the Tab order but still lets a click focus it, so a long path can
        // be scrolled and copied.
        edFileName->setFocusPolicy(Qt::ClickFocus);
        btnBrowseFile = new QToolButton(page);
        btnBrowseFile->setObjectName(QStringLiteral("btnBrowseFile"));
        btnBrowseFile->setText(QStringLiteral("..."));
        auto* file = new QHBoxLayout;
        file->addWidget(edFileName, 1);
        file->addWidget(btnBrowseFile);
        auto* grid = new QGridLayout;
        grid->addWidget(new QLabel(QStringLiteral("Company No. :"), page), 0, 0);
        grid->addWidget(edCompNo, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Company Name :"), page), 1, 0);
        grid->addWidget(edCompName, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Company Filename :"), page), 2, 0);
        grid->addLayout(file, 2, 1);
        // The cast relies on wizardPage having given the page a QVBoxLayout; the same holds for
        // the other pages below.
        static_cast<QVBoxLayout*>(page->layout())->addLayout(grid);
        static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
        widgets::KeepReadOnlyLook(page);
        // Typing a number updates the file path at once and decides whether Next and Finish can be
        // used.
        connect(edCompNo, &QLineEdit::textChanged, this, &TfrmWelcome::companyNumberChanged);
        connect(btnBrowseFile, &QToolButton::clicked, this, &TfrmWelcome::btnBrowseFileClick);
    }

    // 2: the address.
    {
        QWidget* page = wizardPage(2, QStringLiteral("Enter your company address:"));
        edAdd1 = limitedEdit("edAdd1", 50, page);
        edAdd2 = limitedEdit("edAdd2", 50, page);
        edCity = limitedEdit("edCity", 30, page);
        edState = limitedEdit("edState", 30, page);
        edCountry = limitedEdit("edCountry", 30, page);
        edZip = limitedEdit("edZip", 10, page);
        auto* grid = new QGridLayout;
        grid->addWidget(new QLabel(QStringLiteral("Address :"), page), 0, 0);
        grid->addWidget(edAdd1, 0, 1);
        grid->addWidget(edAdd2, 1, 1);
        // Rows 0 and 1 hold the two address lines, which share one caption, so the captioned
        // fields start at row 2.
        int row = 2;
        for (const auto& [caption, edit] :
             {std::pair{"City :", edCity}, std::pair{"State :", edState},
              std::pair{"Country :", edCountry}, std::pair{"Zip :", edZip}}) {
            grid->addWidget(new QLabel(QString::fromLatin1(caption), page), row, 0);
            grid->addWidget(edit, row, 1);
            ++row;
        }
        static_cast<QVBoxLayout*>(page->layout())->addLayout(grid);
        static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
    }

    // 3: phones.
    {
        QWidget* page = wizardPage(3, QStringLiteral("Enter your company's phone & fax numbers:"));
        edPhone1 = limitedEdit("edPhone1", 20, page);
        edPhone2 = limitedEdit("edPhone2", 20, page);
        edFax = limitedEdit("edFax", 20, page);
        auto* grid = new QGridLayout;
        int row = 0;
        for (const auto& [caption, edit] :
             {std::pair{"Phone 1 :", edPhone1}, std::pair{"Phone 2 :", edPhone2},
              std::pair{"Fax :", edFax}}) {
            grid->addWidget(new QLabel(QString::fromLatin1(caption), page), row, 0);
            grid->addWidget(edit, row, 1);
            ++row;
        }
        static_cast<QVBoxLayout*>(page->layout())->addLayout(grid);
        static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
    }

    // 4: taxes.
    {
        QWidget* page = wizardPage(
            4, QStringLiteral("What are the tax rates going to be applied in your documents?"));
        auto* grid = new QGridLayout;
        // Builds the controls of one tax and stores them through the references, so the caller's
        // members are set. Each tax takes two grid rows: tax 1 gets rows 0 and 1, tax 2 gets 2 *
        // (2 - 1) = 2 and row 3.
        const auto tax = [&](int n, QCheckBox*& check, QDoubleSpinBox*& rate, QLineEdit*& text) {
            check = new QCheckBox(QStringLiteral("Tax %1 :").arg(n), page);
            check->setObjectName(QStringLiteral("cbTax%1").arg(n));
            rate = new widgets::NumberSpinBox(page);
            rate->setObjectName(QStringLiteral("seTax%1").arg(n));
            rate->setRange(0, 100);
            rate->setDecimals(2);
            rate->setSuffix(QStringLiteral(" %"));
            text = new QLineEdit(page);
            text->setObjectName(QStringLiteral("edTax%1").arg(n));
            text->setMaxLength(10);
            const int row = 2 * (n - 1);
            grid->addWidget(check, row, 0);
            grid->addWidget(rate, row, 1);
            grid->addWidget(new QLabel(QStringLiteral("Tax %1 Description :").arg(n), page),
                            row + 1, 0);
            grid->addWidget(text, row + 1, 1);
        };
        tax(1, cbTax1, seTax1, edTax1);
        tax(2, cbTax2, seTax2, edTax2);
        static_cast<QVBoxLayout*>(page->layout())->addLayout(grid);
        static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
    }

    // 5: year and costing method.
    {
        QWidget* page = wizardPage(
            5, QStringLiteral("Set current financial year and preferred stock evaluation method."));
        seCurYr = new TYearSpinBox(page);
        seCurYr->setObjectName(QStringLiteral("seCurYr"));
        cbStkMtd = new QComboBox(page);
        cbStkMtd->setObjectName(QStringLiteral("cbStkMtd"));
        // The order of these names matters: the combo box index itself is stored as StkMtd, and
        // StartWizard sets it from the same number.
        cbStkMtd->addItems(CostingMethodNames());
        auto* grid = new QGridLayout;
        grid->addWidget(new QLabel(QStringLiteral("Current Year :"), page), 0, 0);
        grid->addWidget(seCurYr, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Stock Costing Method :"), page), 1, 0);
        grid->addWidget(cbStkMtd, 1, 1);
        static_cast<QVBoxLayout*>(page->layout())->addLayout(grid);
        static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
    }

    // 6 to 8: prefixes and numbers.
    std::array<QGridLayout*, 3> grids{};
    // The next free grid row on each of the three pages; it grows as series are placed, so each
    // page fills from the top in table order.
    std::array<int, 3> rows{};
    for (int n = 6; n <= 8; ++n) {
        QWidget* page =
            wizardPage(n, QStringLiteral("The following settings determine your document prefix "
                                         "and starting number:"));
        // Each grid is kept under its page number less 6, so pages 6, 7 and 8 use entries 0, 1 and
        // 2. The grids are created first because the loop below fills them in the order of the
        // series table, which needn't be grouped by page.
        grids[std::size_t(n - 6)] = new QGridLayout;
        static_cast<QVBoxLayout*>(page->layout())->addLayout(grids[std::size_t(n - 6)]);
        static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
    }
    // The position i ties together the table entry, edPrefix[i], seNextNo[i] and Series[i] in the
    // company record. StartWizard and Company() rely on the same index, so the controls must not
    // be stored in another order.
    for (std::size_t i = 0; i < DocumentSeriesInfo().size(); ++i) {
        const TSeriesInfo& info = DocumentSeriesInfo()[i];
        QWidget* page = nbWizard->widget(info.Page);
        // Page has to be 6, 7 or 8. Any other value would index outside grids and rows, which have
        // three entries.
        const std::size_t g = std::size_t(info.Page - 6);
        edPrefix[i] = new QLineEdit(page);
        edPrefix[i]->setObjectName(QStringLiteral("ed") + info.Name + QStringLiteral("Pre"));
        edPrefix[i]->setMaxLength(8);
        seNextNo[i] = new widgets::WholeSpinBox(page);
        seNextNo[i]->setObjectName(QStringLiteral("se") + info.Name + QStringLiteral("No"));
        // The upper end is the largest int, the widest value the control can hold.
        seNextNo[i]->setRange(0, std::numeric_limits<int>::max());
        seNextNo[i]->setGroupSeparatorShown(false);
        grids[g]->addWidget(new QLabel(info.Caption, page), rows[g], 0);
        grids[g]->addWidget(edPrefix[i], rows[g], 1);
        grids[g]->addWidget(seNextNo[i], rows[g], 2);
        ++rows[g];
    }

    // 9: the end.
    wizardPage(9, QStringLiteral("You have succesfully entered particulars for a new company "
                                 "database. If you need to change any information of this company "
                                 "particulars, you may access Company Info from the Setup "
                                 "menu.\n\nClick Finish to create a new company database or Close "
                                 "to abort New Company Setup Wizard."));

    // These links have no parent yet; linkRow below gives them one. Until then nothing owns them,
    // and findChildren wouldn't find them for the key filter or the default link.
    lblBack = new TCommandLink(QStringLiteral("&Back"), QStringLiteral("Back to previous page"));
    lblBack->setObjectName(QStringLiteral("lblBack"));
    lblNext = new TCommandLink(QStringLiteral("&Next "), QStringLiteral("Proceed to next page"));
    lblNext->setObjectName(QStringLiteral("lblNext"));
    lblWizardClose = new TCommandLink(QStringLiteral("&Close"), kBackToWelcome);
    lblWizardClose->setObjectName(QStringLiteral("lblWizardClose"));
    lblFinish =
        new TCommandLink(QStringLiteral("&Finish"), QStringLiteral("Create new company database"));
    lblFinish->setObjectName(QStringLiteral("lblFinish"));
    connect(lblBack, &TLinkLabel::clicked, this, &TfrmWelcome::btnBackClick);
    connect(lblNext, &TLinkLabel::clicked, this, &TfrmWelcome::btnNextClick);
    connect(lblWizardClose, &TLinkLabel::clicked, this, &TfrmWelcome::CloseOrBack);
    connect(lblFinish, &TLinkLabel::clicked, this, &TfrmWelcome::btnFinishClick);

    auto* layout = new QVBoxLayout(tsWizard);
    layout->addWidget(nbWizard, 1);
    layout->addWidget(linkRow({lblBack, lblNext, lblWizardClose, lblFinish}, tsWizard));
    pgcWelcome->addWidget(tsWizard);
}

void TfrmWelcome::buildOpenPage() {
    tsOpen = new QWidget(pgcWelcome);
    tsOpen->setObjectName(QStringLiteral("tsOpen"));
    lvRecent = new QTreeWidget(tsOpen);
    lvRecent->setObjectName(QStringLiteral("lvRecent"));
    lvRecent->setColumnCount(2);
    lvRecent->setHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Path")});
    lvRecent->setRootIsDecorated(false);
    lvRecent->setSelectionMode(QAbstractItemView::SingleSelection);
    // Makes the list emit customContextMenuRequested instead of handling the right click itself;
    // the handler below shows pmRecent.
    lvRecent->setContextMenuPolicy(Qt::CustomContextMenu);
    lvRecent->header()->setStretchLastSection(true);

    pmRecent = new QMenu(this);
    pmRecent->setObjectName(QStringLiteral("pmRecent"));
    QAction* miDelete = pmRecent->addAction(QStringLiteral("&Delete"));
    miDelete->setObjectName(QStringLiteral("miDelete"));
    connect(miDelete, &QAction::triggered, this, &TfrmWelcome::miDeleteClick);
    connect(lvRecent, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmRecent->popup(lvRecent->viewport()->mapToGlobal(at)); });

    lblOpenClose = new TCommandLink(QStringLiteral("&Close"), kBackToWelcome);
    lblOpenClose->setObjectName(QStringLiteral("lblOpenClose"));
    lblOpenOpen =
        new TCommandLink(QStringLiteral("&Open"), QStringLiteral("Open selected company database"));
    lblOpenOpen->setObjectName(QStringLiteral("lblOpenOpen"));
    lblBrowse = new TCommandLink(QStringLiteral("&Browse"),
                                 QStringLiteral("Browse for an existing company database"));
    lblBrowse->setObjectName(QStringLiteral("lblBrowse"));
    connect(lblOpenClose, &TLinkLabel::clicked, this, &TfrmWelcome::CloseOrBack);
    connect(lblOpenOpen, &TLinkLabel::clicked, this, &TfrmWelcome::btnOpenClick);
    connect(lblBrowse, &TLinkLabel::clicked, this, &TfrmWelcome::btnBrowseClick);

    auto* layout = new QVBoxLayout(tsOpen);
    layout->addWidget(lvRecent, 1);
    layout->addWidget(linkRow({lblOpenClose, lblOpenOpen, lblBrowse}, tsOpen));
    pgcWelcome->addWidget(tsOpen);
}

void TfrmWelcome::OpenedFromMainWindow(const QString& previousDataFile) {
    // From here on, closing leaves the dialog instead of going back to its main page, and done()
    // may reopen the earlier file.
    FromMainWindow = true;
    PreviousDataFile = previousDataFile;
    // Captures the paths, user and database version while the earlier session is still in place.
    // After a failed attempt to switch files these globals may have changed, so it can't wait
    // until a restore is needed.
    previous_ = TCompanySession::Capture(AppPaths(), CurrentUser(), DBVersion());
    lblWizardClose->setToolTip(kBackToMain);
}

// ---------------------------------------------------------------- pages

TfrmWelcome::TPage TfrmWelcome::Page() const {
    QWidget* current = pgcWelcome->currentWidget();
    if (current == tsWizard) {
        return TPage::Wizard;
    }
    if (current == tsOpen) {
        return TPage::Open;
    }
    // Anything that isn't the wizard or the open page counts as the main page.
    return TPage::Main;
}

int TfrmWelcome::WizardPage() const {
    return nbWizard->currentIndex();
}

// Returns the link that Enter runs on the current page. On the main page this depends on
// RecentFiles: with no recent file it is New, otherwise Open. Code that changes RecentFiles must
// therefore call updateDefaultLink afterwards.
TCommandLink* TfrmWelcome::DefaultLink() const {
    switch (Page()) {
        case TPage::Wizard:
            return WizardPage() == kLastWizardPage ? lblFinish : lblNext;
        case TPage::Open:
            return lblOpenOpen;
        case TPage::Main:
            break;
    }
    return RecentFiles.isEmpty() ? lblNew : lblOpen;
}

void TfrmWelcome::updateDefaultLink() {
    const TCommandLink* chosen = DefaultLink();
    // Goes through the links of all pages, hidden ones included, so that just one link is marked
    // as default at a time.
    for (TCommandLink* link : findChildren<TCommandLink*>()) {
        link->SetDefault(link == chosen);
    }
}

void TfrmWelcome::ShowMainPage() {
    pgcWelcome->setCurrentWidget(tsMain);
}

void TfrmWelcome::ShowOpenPage() {
    pgcWelcome->setCurrentWidget(tsOpen);
    // Gives the list the focus so that the arrow keys and Delete work on it straight away.
    lvRecent->setFocus();
}

// Resets the wizard to its defaults and shows its first page. The order matters: refreshing the
// number disables Next, because the number is empty, and only wizardPageChanged at the end enables
// it again for page 0.
void TfrmWelcome::StartWizard() {
    for (QLineEdit* edit : {edCompNo, edCompName, edAdd1, edAdd2, edCity, edState, edCountry, edZip,
                            edPhone1, edPhone2, edFax}) {
        edit->clear();
    }
    companyPath_.Reset();
    // Called directly because clear() emits no textChanged when the box was already empty, and
    // because the path has to be worked out again after the Reset above.
    companyNumberChanged(edCompNo->text());

    const TNewCompany defaults = TNewCompany::Defaults(QDate::currentDate().year());
    cbTax1->setChecked(defaults.ApplyTax1);
    seTax1->setValue(defaults.Tax1Rate);
    edTax1->setText(defaults.Tax1);
    cbTax2->setChecked(defaults.ApplyTax2);
    seTax2->setValue(defaults.Tax2Rate);
    edTax2->setText(defaults.Tax2);
    seCurYr->setValue(defaults.CurYr);
    cbStkMtd->setCurrentIndex(defaults.StkMtd);
    for (std::size_t i = 0; i < DocumentSeriesInfo().size(); ++i) {
        const TDocumentSeries& series = defaults.Series[i];
        edPrefix[i]->setText(series.Prefix);
        // The spin box works with int, so the number is converted here; a value beyond the range
        // of int wouldn't survive.
        seNextNo[i]->setValue(int(series.NextNo));
    }

    lblWizardClose->setToolTip(FromMainWindow ? kBackToMain : kBackToWelcome);
    lblWizardClose->show();
    pgcWelcome->setCurrentWidget(tsWizard);
    nbWizard->setCurrentIndex(0);
    wizardPageChanged();
}

// Sets Back and Next for the page just reached. The stack's own signal only updates the default
// link, so each method that changes the page must call this as well. Finish isn't touched here;
// companyNumberChanged alone decides it.
void TfrmWelcome::wizardPageChanged() {
    const int page = nbWizard->currentIndex();
    lblBack->setEnabled(page != 0);
    lblNext->setEnabled(page != kLastWizardPage);
    // The number page is entered with Next disabled while both number and name are blank. After
    // that, each edit of the number sets Next again.
    if (page == 1) {
        if (edCompNo->text().trimmed().isEmpty() && edCompName->text().trimmed().isEmpty()) {
            lblNext->setEnabled(false);
        }
        edCompNo->setFocus();
    }
}

void TfrmWelcome::btnBackClick() {
    if (nbWizard->currentIndex() > 0) {
        nbWizard->setCurrentIndex(nbWizard->currentIndex() - 1);
        wizardPageChanged();
    }
}

void TfrmWelcome::btnNextClick() {
    if (nbWizard->currentIndex() < kLastWizardPage) {
        nbWizard->setCurrentIndex(nbWizard->currentIndex() + 1);
        wizardPageChanged();
    }
}

// Runs on each change of the company number and also directly after a Reset. companyPath_ holds
// the real path and the box only mirrors it, so the two must be updated together. A number made up
// of spaces counts as empty and disables both Next and Finish.
void TfrmWelcome::companyNumberChanged(const QString& text) {
    companyPath_.NumberChanged(text);
    edFileName->setText(companyPath_.Path());
    const bool numbered = !text.trimmed().isEmpty();
    lblNext->setEnabled(numbered);
    lblFinish->setEnabled(numbered);
}

void TfrmWelcome::btnBrowseFileClick() {
    const QString chosen = SaveDialog(companyPath_.DefaultFolder(), companyPath_.DialogFileName());
    if (chosen.isEmpty()) {
        return;
    }
    // The choice is passed to companyPath_, and the box then shows the path it holds, not the raw
    // choice. A non-empty return value is a warning for the user; the path is displayed first, so
    // it can be seen behind the message.
    const QString warning = companyPath_.Browsed(chosen);
    edFileName->setText(companyPath_.Path());
    if (!warning.isEmpty()) {
        ShowWarningMessage(warning);
    }
}

// Collects the wizard's fields into one record just as they stand. Text isn't trimmed here,
// although the checks that enable the links trim it.
TNewCompany TfrmWelcome::Company() const {
    TNewCompany company;
    company.CompNo = edCompNo->text();
    company.CompName = edCompName->text();
    company.Add1 = edAdd1->text();
    company.Add2 = edAdd2->text();
    company.City = edCity->text();
    company.State = edState->text();
    company.Country = edCountry->text();
    company.Zip = edZip->text();
    company.Phone1 = edPhone1->text();
    company.Phone2 = edPhone2->text();
    company.Fax = edFax->text();
    company.ApplyTax1 = cbTax1->isChecked();
    company.Tax1Rate = seTax1->value();
    company.Tax1 = edTax1->text();
    company.ApplyTax2 = cbTax2->isChecked();
    company.Tax2Rate = seTax2->value();
    company.Tax2 = edTax2->text();
    company.CurYr = seCurYr->value();
    company.StkMtd = cbStkMtd->currentIndex();
    for (std::size_t i = 0; i < DocumentSeriesInfo().size(); ++i) {
        // The braces fill prefix and next number in that order, from the two controls that share
        // index i.
        company.Series[i] = {edPrefix[i]->text(), seNextNo[i]->value()};
    }
    return company;
}

// Creates the company file and then acts on one of four outcomes: stopped, created, refused or an
// exception. RestoreNeeded has to be set before accept() or reject(), because both lead to done(),
// which reads it.
void TfrmWelcome::btnFinishClick() {
    if (!lblFinish->isEnabled()) {
        return;
    }
    TFinishResult result = TFinishResult::Stopped;
    try {
        // The file to go back to counts as open even while a failed
        // opening has it disconnected.
        result = CreateCompanyFile(dm(), AppPaths(), RegSettings(), companyPath_.Path(), Company(),
                                   FromMainWindow ? PreviousDataFile : QString());
    } catch (const std::exception& e) {
        // Past the copy the file that was open has been closed.
        if (AppPaths().DataFile != PreviousDataFile) {
            RestoreNeeded = true;
            main_.CompanyFileChanged(false);
        }
        ShowErrorMessage(UpgradeErrorText(e));
        // The dialog stays open with all entries kept, so the user can correct them and try again.
        return;
    }
    switch (result) {
        // Leaves the dialog and its entries as they are; RestoreNeeded keeps its earlier value.
        case TFinishResult::Stopped:
            return;
        case TFinishResult::Created:
            // The new file replaces the earlier one, so a restore still pending from a previous
            // failed attempt is dropped.
            RestoreNeeded = false;
            main_.CompanyFileChanged(true);
            accept();
            return;
        case TFinishResult::Refused:
            RestoreNeeded = true;
            main_.CompanyFileChanged(false);
            // When opened from the main window, rejecting lets done() bring back the earlier file.
            // At start-up there is no such file, so the user returns to the main page to choose
            // again.
            if (FromMainWindow) {
                reject();
            } else {
                ShowMainPage();
            }
            return;
    }
}

// ---------------------------------------------------------------- the recent files

void TfrmWelcome::fillRecentList() {
    // RecentFiles and the rows are rebuilt together from the stored settings. The first row is
    // selected so that Open has a target without a click.
    RecentFiles = RegSettings().ReadRecentFiles();
    lvRecent->clear();
    for (const QString& path : RecentFiles) {
        // The second column holds the full path, and opening and removing read it back from there;
        // the first column is only for display.
        auto* item = new QTreeWidgetItem(lvRecent, {QFileInfo(path).fileName(), path});
        item->setToolTip(1, path);
    }
    if (lvRecent->topLevelItemCount() > 0) {
        lvRecent->setCurrentItem(lvRecent->topLevelItem(0));
    }
    updateDefaultLink();
}

// Removes an entry from the settings, from RecentFiles and from the visible list, so that the
// three stay in step. A row that doesn't exist, such as -1 for an item no longer in the list, is
// ignored.
void TfrmWelcome::removeRecentRow(int row) {
    QTreeWidgetItem* item = lvRecent->topLevelItem(row);
    if (item == nullptr) {
        return;
    }
    // Copied before the item is deleted, since the path is needed for both removals.
    const QString path = item->text(1);
    RegSettings().RemoveRecentFile(path);
    RecentFiles.removeOne(path);
    delete item;
    // Removing the last entry makes New the default link on the main page in place of Open.
    updateDefaultLink();
}

// Opens a file through the main window and accepts the dialog only on success. After a false
// result or an exception the dialog stays open for another try, and RestoreNeeded remembers that
// the earlier file has to be reopened if the user gives up instead.
void TfrmWelcome::openCompanyFile(const QString& path) {
    bool opened = false;
    try {
        opened = main_.OpenCompanyFile(path);
    } catch (const std::exception& e) {
        // The file that was open has been closed all the same.
        RestoreNeeded = true;
        ShowErrorMessage(UpgradeErrorText(e));
        return;
    }
    if (opened) {
        // The file just opened is the one to keep.
        RestoreNeeded = false;
        accept();
    } else {
        RestoreNeeded = true;
    }
}

void TfrmWelcome::btnOpenClick() {
    const QList<QTreeWidgetItem*> selected = lvRecent->selectedItems();
    // With nothing selected, for example when the list is empty, Open falls back to browsing for a
    // file.
    if (selected.isEmpty()) {
        btnBrowseClick();
        return;
    }
    const QString path = selected.first()->text(1);
    // Checked first so that a moved or deleted file leads to an offer to drop the entry rather
    // than to a failed opening, which would set RestoreNeeded.
    if (QFileInfo::exists(path)) {
        openCompanyFile(path);
        return;
    }
    if (AskYesNo(path + QStringLiteral(" does not exist any more. Do you want to remove this item "
                                       "from the list?")) == MessageResult::Yes) {
        removeRecentRow(lvRecent->indexOfTopLevelItem(selected.first()));
    }
}

void TfrmWelcome::btnBrowseClick() {
    const QString chosen = OpenDialog(companyPath_.DefaultFolder());
    if (!chosen.isEmpty()) {
        openCompanyFile(chosen);
    }
}

// Reached from the context menu and from the Delete key in the list, so the check for a selection
// has to be here.
void TfrmWelcome::miDeleteClick() {
    const QList<QTreeWidgetItem*> selected = lvRecent->selectedItems();
    if (selected.isEmpty()) {
        ShowInfoMessage(QStringLiteral("Please select an entry to be removed from the list."));
        return;
    }
    if (AskYesNo(
            QStringLiteral("Are you sure that you want to remove this entry from the list?")) ==
        MessageResult::Yes) {
        removeRecentRow(lvRecent->indexOfTopLevelItem(selected.first()));
    }
}

// ---------------------------------------------------------------- leaving

void TfrmWelcome::RestorePreviousDatabase() {
    // Cleared before the attempt, so a restore that throws isn't tried a second time.
    RestoreNeeded = false;
    if (PreviousDataFile.isEmpty()) {
        return;
    }
    {
        const widgets::WaitCursor wait;
        ReopenCompanySession(dm(), AppPaths(), CurrentUser(), DBVersion(), previous_,
                             main_.GetActiveModule());
    }
    main_.CompanyFileChanged(true);
}

// Shared by the Close links of the wizard and the open page. A dialog opened from the main window
// is left altogether; at start-up it only goes back to its main page.
void TfrmWelcome::CloseOrBack() {
    if (FromMainWindow) {
        reject();
    } else {
        ShowMainPage();
    }
}

// QDialog sends accept(), reject(), Esc and the window's close button through here, so this one
// place covers the ways of leaving. For example, a failed opening sets RestoreNeeded, and Close
// then rejects and reopens the earlier file before the dialog disappears. An error while doing so
// is reported but doesn't keep the dialog open.
void TfrmWelcome::done(int result) {
    if (result != QDialog::Accepted && FromMainWindow && RestoreNeeded) {
        try {
            RestorePreviousDatabase();
        } catch (const std::exception& e) {
            ShowErrorMessage(UpgradeErrorText(e));
        }
    }
    QDialog::done(result);
}

void TfrmWelcome::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. They are skipped so that they don't reset the chosen path or the selection in the
    // list.
    if (event->spontaneous()) {
        return;
    }
    // On each real show companyPath_ starts again, and the path is worked out from the number
    // still in the box.
    companyPath_.Reset();
    companyNumberChanged(edCompNo->text());
    // The number's rule is for page 1; a wizard started before the window
    // was shown (New Company from the main window) keeps the links of the
    // page it is on, or its first page could never be left.
    if (Page() == TPage::Wizard) {
        wizardPageChanged();
    }
    // The constructor doesn't read the recent files, so this is where the list is first filled;
    // later shows pick up changes made in between.
    fillRecentList();
}

// ---------------------------------------------------------------- keys

bool TfrmWelcome::eventFilter(QObject* watched, QEvent* event) {
    // A key goes to the dialog's own shortcuts first, and only then to the list's keys. Returning
    // true stops the event before the focused control sees it. A key nobody handles may pass
    // through here again for each parent it travels up to, so handleKey must have no effect when
    // it returns false.
    if (event->type() == QEvent::KeyPress) {
        if (handleKey(static_cast<QKeyEvent*>(event))) {
            return true;
        }
        if (watched == lvRecent) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Delete) {
                miDeleteClick();
                return true;
            }
            // Plain Enter has normally been handled above through the default link; this catches
            // what handleKey lets through, such as Ctrl+Enter.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                btnOpenClick();
                return true;
            }
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == lvRecent->viewport()) {
        btnOpenClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmWelcome::handleKey(QKeyEvent* key) {
    if (key->key() == Qt::Key_F1) {
        ShowHelpContents();
        return true;
    }
    // The mask drops the keypad flag, so Enter on the numeric keypad counts as a key without
    // modifiers, just like the main Enter key.
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (modifiers == Qt::AltModifier && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) {
        // Only the visible page is searched, because letters repeat between pages: there is a
        // "&Close" on all three and an "&Open" on two. The letter codes Key_A to Key_Z equal the
        // capital letters, so they convert directly to a character.
        return TriggerMnemonic(pgcWelcome->currentWidget(), QChar(key->key()));
    }
    // Enter runs the page's default link; in an open drop-down it chooses.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        modifiers == Qt::NoModifier && QApplication::activePopupWidget() == nullptr) {
        DefaultLink()->Click();
        return true;
    }
    // Single letters work as shortcuts only on the main page, which has no text box; on the wizard
    // pages they have to reach the fields as typing. Shift is allowed, so capitals work as well,
    // while Ctrl combinations pass through.
    if (Page() == TPage::Main && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
        switch (key->key()) {
            case Qt::Key_C:
                lblClose->Click();
                return true;
            case Qt::Key_I:
                lblOverview->Click();
                return true;
            case Qt::Key_N:
                lblNew->Click();
                return true;
            case Qt::Key_O:
                lblOpen->Click();
                return true;
            default:
                break;
        }
    }
    return false;
}
