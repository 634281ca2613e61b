/*
 * Shows the program's preferences on tabbed pages and carries them between the widgets and their
 * storage. flagGroup registers its check boxes in flags_ by column name, and the editing rules,
 * Choices and ShowChoices all work through that map. ActivateModule loads the values and keeps
 * what the widgets then show in stored_, which changed() compares with the current state when the
 * user leaves. Background pictures take another path: they are edited in the table tblBack itself,
 * whose pending batch is cancelled when the module is left without saving. After a picture action
 * the grid is rebuilt from that table.
 */
#include "app/preferences_form.h"

#include "app/icon_table.h"
#include "app/module_switcher.h"
#include "app/picture_file.h"
#include "data/app_context.h"
#include "data/audit_log.h"
#include "data/file_associations.h"
#include "data/messages.h"
#include "data/preferences.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/db/dataset.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/keyboard.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kBrowseTitle =
    QStringLiteral("Browse For Background Image - Valdermok Tallivex 2001");
// Every picture format the fill panels can draw.
const QString kPictureFilter = QStringLiteral(
    "Pictures (*.bmp *.png *.jpg *.jpeg);;Bitmaps (*.bmp);;PNG pictures (*.png);;JPEG pictures "
    "(*.jpg *.jpeg)");

// The largest size of a picture in the grid. The row height, the column width and the grid's
// minimum width are derived from it, so they follow a change here.
const QSize kThumbnail(96, 64);

QString associateCaption(const char* extension) {
    return QStringLiteral("Associate \"%1\" to Valdermok Tallivex 2001.")
        .arg(QString::fromLatin1(extension));
}

QCheckBox* checkBox(const QString& name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// Compares field by field for changed(). A field added to TPreferenceChoices must be added here
// too, or editing it would not count as a change and the user could leave without being asked.
bool sameChoices(const TPreferenceChoices& a, const TPreferenceChoices& b) {
    return a.Flags == b.Flags && a.NoBackground == b.NoBackground && a.TileMode == b.TileMode &&
           a.FlatToolbar == b.FlatToolbar &&
           a.Associations.AlwaysCheck == b.Associations.AlwaysCheck &&
           a.Associations.Associate == b.Associations.Associate;
}

// Created without a parent. radioGroup or backgroundPage later puts the button into a group box,
// which then owns it.
QRadioButton* radio(const QString& name, const QString& caption) {
    auto* button = new QRadioButton(caption);
    button->setObjectName(name);
    return button;
}

}  // namespace

// The pages are built before the rules near the end, because those look up their check boxes in
// flags_, which flagGroup fills. The order of the addPage calls is the order of the tabs.
TfrmPreferences::TfrmPreferences(TModuleSwitcher& switcher) : switcher_(switcher) {
    setObjectName(QStringLiteral("frmPreferences"));
    setWindowTitle(QStringLiteral("Preferences"));

    pnlPreferences = new QWidget(this);
    pnlPreferences->setObjectName(QStringLiteral("pnlPreferences"));

    tbPreferences = new QToolBar(pnlPreferences);
    tbPreferences->setObjectName(QStringLiteral("tbPreferences"));
    tbPreferences->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbPreferences->setMovable(false);
    // The form can be built without an application context. The toolbar then keeps its default
    // font, since the display formats are asked for only when a context exists.
    if (AppContext::current() != nullptr) {
        QFont font = tbPreferences->font();
        font.setFamily(DisplayFormats().UIFontName);
        tbPreferences->setFont(font);
    }
    tbSave = tbPreferences->addAction(FormIcon(TFormIcon::Save), QStringLiteral("&Save"));
    tbSave->setObjectName(QStringLiteral("tbSave"));
    tbSave->setToolTip(QStringLiteral("Save"));
    tbSave->setStatusTip(QStringLiteral("Save all changes made"));
    // Alt+S as the button shows it, and the desktop's Save keys (Ctrl+S,
    // named in the hint), while the keyboard is anywhere in the
    // preferences.
    tbSave->setShortcut(QKeySequence(QStringLiteral("Alt+S")));
    widgets::giveKey(tbSave, QKeySequence(QKeySequence::Save));
    tbSave->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut context covers the widgets an action was added to and their children. Adding
    // the action to the outer panel makes the keys work on the pages as well as on the toolbar.
    pnlPreferences->addAction(tbSave);
    connect(tbSave, &QAction::triggered, this, &TfrmPreferences::tbSaveClick);

    pcPreferences = new QTabWidget(pnlPreferences);
    pcPreferences->setObjectName(QStringLiteral("pcPreferences"));

    // The pattern of the group box titles: with "Posting" it gives "Posting : Options".
    const QString option = QStringLiteral("%1 : Options");
    addPage(QStringLiteral("Document"),
            QStringLiteral("Tick a document to let its entry use a delivery address besides the "
                           "billing address of the customer or vendor."),
            flagGroup(option.arg(QStringLiteral("Use Delivery Address")),
                      {{QStringLiteral("Quotation"), QStringLiteral("Quo_DelAddr")},
                       {QStringLiteral("Sales Order"), QStringLiteral("SO_DelAddr")},
                       {QStringLiteral("Delivery Order"), QStringLiteral("DO_DelAddr")},
                       {QStringLiteral("Cash Order"), QStringLiteral("CO_DelAddr")},
                       {QStringLiteral("Invoice"), QStringLiteral("Inv_DelAddr")},
                       {QStringLiteral("Purchase Order"), QStringLiteral("PO_DelAddr")},
                       {QStringLiteral("Credit Note"), QStringLiteral("CN_DelAddr")},
                       {QStringLiteral("Debit Note"), QStringLiteral("DN_DelAddr")}}));
    addPage(
        QStringLiteral("Report"),
        QStringLiteral("Choose what the printed reports show: highlighted rows, the "
                       "program's mascot and the company's letter head."),
        flagGroup(option.arg(QStringLiteral("Report")),
                  {{QStringLiteral("Show Report Highlight"), QStringLiteral("ReportHighLight")},
                   {QStringLiteral("Show Valdermok Tallivex Mascot (recommended)"),
                    QStringLiteral("ShowMascot")},
                   {QStringLiteral("Show Company Letter Head"), QStringLiteral("LetterHead")}}));
    addPage(QStringLiteral("Transaction Posting"),
            QStringLiteral("Tick a document to post its lines to stock when it is saved: an issue "
                           "of the quantities sold, or a receipt of the quantities bought. A "
                           "credit or debit note posts either an issue or a receipt, not both."),
            flagGroup(option.arg(QStringLiteral("Posting")),
                      {{QStringLiteral("Quotation To Issue"), QStringLiteral("Quo_Issue")},
                       {QStringLiteral("Sales Order To Issue"), QStringLiteral("SO_Issue")},
                       {QStringLiteral("Delivery Order To Issue"), QStringLiteral("DO_Issue")},
                       {QStringLiteral("Cash Order To Issue"), QStringLiteral("CO_Issue")},
                       {QStringLiteral("Invoice To Issue"), QStringLiteral("Inv_Issue")},
                       {QStringLiteral("Purchase Order To Receipt"), QStringLiteral("PO_Receive")},
                       {QStringLiteral("Credit Note To Issue"), QStringLiteral("CN_Issue")},
                       {QStringLiteral("Credit Note To Receipt"), QStringLiteral("CN_Receive")},
                       {QStringLiteral("Debit Note To Issue"), QStringLiteral("DN_Issue")},
                       {QStringLiteral("Debit Note To Receipt"), QStringLiteral("DN_Receive")}}));
    addPage(QStringLiteral("Historical Price"),
            QStringLiteral("Tick a document to keep the prices of its lines as the price history "
                           "of the item and of the customer or vendor."),
            flagGroup(option.arg(QStringLiteral("Historical Price")),
                      {{QStringLiteral("Quotation"), QStringLiteral("Quo_HisPrice")},
                       {QStringLiteral("Sales Order"), QStringLiteral("SO_HisPrice")},
                       {QStringLiteral("Delivery Order"), QStringLiteral("DO_HisPrice")},
                       {QStringLiteral("Cash Order"), QStringLiteral("CO_HisPrice")},
                       {QStringLiteral("Invoice"), QStringLiteral("Inv_HisPrice")},
                       {QStringLiteral("Purchase Order"), QStringLiteral("PO_HisPrice")},
                       {QStringLiteral("Credit Note"), QStringLiteral("CN_HisPrice")},
                       {QStringLiteral("Debit Note"), QStringLiteral("DN_HisPrice")},
                       {QStringLiteral("Receive"), QStringLiteral("Rec_HisPrice")}}));
    addPage(
        QStringLiteral("Inventory Lookup"),
        QStringLiteral("Choose which items the item lists of the documents offer. At least "
                       "one kind of item is always offered."),
        flagGroup(
            option.arg(QStringLiteral("Inventory Lookup")),
            {{QStringLiteral("Display discontinued items"), QStringLiteral("DisplayDicontinued")},
             {QStringLiteral("Display inventory items"), QStringLiteral("DisplayInventory")},
             {QStringLiteral("Display asset items"), QStringLiteral("DisplayAsset")},
             {QStringLiteral("Display service items"), QStringLiteral("DisplayService")}}));
    addPage(QStringLiteral("Background"),
            QStringLiteral("Choose the picture behind the program's windows and how it is laid "
                           "out. Double-click a picture to use it; right-click the list to add or "
                           "remove pictures."),
            backgroundPage());
    addPage(QStringLiteral("Stock Level Alert"),
            QStringLiteral("Choose when opening a company file warns that items have fallen to "
                           "their reorder or minimum quantity."),
            flagGroup(option.arg(QStringLiteral("Stock Level Alert")),
                      {{QStringLiteral("When quantity is less or equal to Reorder Quantity"),
                        QStringLiteral("CheckReorderQty")},
                       {QStringLiteral("When quantity is less or equal to Minimum Quantity"),
                        QStringLiteral("CheckMinQty")}}));
    rbBarcodeNo =
        radio(QStringLiteral("rbBarcodeNo"),
              QStringLiteral("Use Barcode Number as the search key for barcode scanning."));
    rbItemID = radio(QStringLiteral("rbItemID"),
                     QStringLiteral("Use Item ID as the search key for barcode scanning."));
    addPage(QStringLiteral("Barcode"),
            QStringLiteral("Choose what the code read by a barcode scanner is looked up by: the "
                           "item's barcode number or its item ID."),
            radioGroup(option.arg(QStringLiteral("Barcode Search Key")), rbBarcodeNo, rbItemID));

    auto* associations =
        new QGroupBox(option.arg(QStringLiteral("Valdermok Tallivex Data File Associations")));
    chkAlwaysCheck =
        checkBox(QStringLiteral("chkAlwaysCheck"),
                 QStringLiteral("Always perform check on program Startup."), associations);
    chkAssociateZqv =
        checkBox(QStringLiteral("chkAssociateZqv"), associateCaption(".zqv"), associations);
    chkAssociateZqb =
        checkBox(QStringLiteral("chkAssociateZqb"), associateCaption(".zqb"), associations);
    chkAssociateZqt =
        checkBox(QStringLiteral("chkAssociateZqt"), associateCaption(".zqt"), associations);
    auto* associationColumn = new QVBoxLayout(associations);
    // The order here is only the order on screen. The positions of the three file types in
    // Associations.Associate are set in Choices and ShowChoices.
    for (QCheckBox* box : {chkAlwaysCheck, chkAssociateZqv, chkAssociateZqb, chkAssociateZqt}) {
        associationColumn->addWidget(box);
    }
    addPage(QStringLiteral("File Associations"),
            QStringLiteral("Choose which of the program's files open in it from the desktop, and "
                           "whether the program checks these associations when it starts."),
            associations);

    rbFlat = radio(QStringLiteral("rbFlat"), QStringLiteral("Flat"));
    rbEnhanced = radio(QStringLiteral("rbEnhanced"), QStringLiteral("Enhanced"));
    addPage(QStringLiteral("Toolbar"),
            QStringLiteral("Choose the look of the buttons of the main toolbar."),
            radioGroup(option.arg(QStringLiteral("Toolbar Display")), rbFlat, rbEnhanced));

    auto* column = new QVBoxLayout(pnlPreferences);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tbPreferences);
    column->addWidget(pcPreferences, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlPreferences);

    // A credit or debit note posts to stock one way only.
    exclusive(QStringLiteral("CN_Issue"), QStringLiteral("CN_Receive"));
    // Each pair is connected in both directions, because one call of exclusive() reacts to one of
    // the two boxes only.
    exclusive(QStringLiteral("CN_Receive"), QStringLiteral("CN_Issue"));
    exclusive(QStringLiteral("DN_Issue"), QStringLiteral("DN_Receive"));
    exclusive(QStringLiteral("DN_Receive"), QStringLiteral("DN_Issue"));
    // DisplayDicontinued is left out: it does not count as a kind of item, so it can be unticked
    // without the rule stepping in.
    for (const char* kind : {"DisplayInventory", "DisplayAsset", "DisplayService"}) {
        connect(flags_.value(QString::fromLatin1(kind)), &QCheckBox::toggled, this,
                [this](bool on) {
                    if (!on) {
                        itemKindUnticked();
                    }
                });
    }

    // Comes last because it goes through pagePanels_, which is complete only after the last
    // addPage.
    RefreshBackground();
}

// Wraps the options in a panel of their own, with the description below them, and appends the
// panel as the last tab. The caller hands over `options`, which may have been created without a
// parent.
QWidget* TfrmPreferences::addPage(const QString& caption, const QString& description,
                                  QWidget* options) {
    auto* panel = new widgets::FillPanel;
    // The object name is "ts" plus the caption without its spaces: "Stock Level Alert" gives
    // "tsStockLevelAlert". Changing a caption therefore changes the name by which the panel can be
    // found.
    QString name = caption;
    name.remove(QLatin1Char(' '));
    panel->setObjectName(QStringLiteral("ts") + name);
    auto* about = new QGroupBox(QStringLiteral("Description"), panel);
    auto* text = new QLabel(description, about);
    text->setWordWrap(true);
    auto* aboutLayout = new QVBoxLayout(about);
    aboutLayout->addWidget(text);
    auto* layout = new QVBoxLayout(panel);
    options->setParent(panel);
    layout->addWidget(options);
    layout->addWidget(about);
    layout->addStretch(1);
    pcPreferences->addTab(panel, caption);
    // Remembered so that RefreshBackground can fill this panel. A page missing from the list would
    // not get the background.
    pagePanels_ << panel;
    return panel;
}

// Builds one check box for each pair of caption and column name. Because Choices and ShowChoices
// loop over flags_, a box added to such a list is read and shown by them without further code.
QWidget* TfrmPreferences::flagGroup(const QString& caption,
                                    const std::vector<std::pair<QString, QString>>& boxes) {
    auto* group = new QGroupBox(caption);
    auto* layout = new QVBoxLayout(group);
    for (const auto& [text, column] : boxes) {
        QCheckBox* box = checkBox(QStringLiteral("chk") + column, text, group);
        layout->addWidget(box);
        // The column name is also the key in TPreferenceChoices::Flags, so it has to match the
        // stored name exactly. It must be unique across all pages: a second box with the same
        // column would replace the first in the map, and the first would no longer be read or set.
        flags_.insert(column, box);
    }
    return group;
}

QWidget* TfrmPreferences::radioGroup(const QString& caption, QRadioButton* first,
                                     QRadioButton* second) {
    auto* group = new QGroupBox(caption);
    auto* layout = new QVBoxLayout(group);
    // Radio buttons exclude each other among those with the same parent. Putting both into this
    // group box makes them a pair and keeps them apart from the radio buttons of other pages.
    first->setParent(group);
    second->setParent(group);
    layout->addWidget(first);
    layout->addWidget(second);
    return group;
}

// Lays out the picture grid on the left and its controls on the right. The grid is only a view of
// tblBack: its actions change the table, and fillPictureGrid then draws it anew.
QWidget* TfrmPreferences::backgroundPage() {
    auto* page = new QWidget;
    dxdbgBackground = new QTableWidget(0, 2, page);
    dxdbgBackground->setObjectName(QStringLiteral("dxdbgBackground"));
    dxdbgBackground->setHorizontalHeaderLabels(
        {QStringLiteral("Image"), QStringLiteral("Selected")});
    dxdbgBackground->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxdbgBackground->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxdbgBackground->setSelectionMode(QAbstractItemView::SingleSelection);
    dxdbgBackground->setIconSize(kThumbnail);
    // With the thumbnail height of 64 a row is 70 pixels high, which leaves a small margin around
    // the picture.
    dxdbgBackground->verticalHeader()->setDefaultSectionSize(kThumbnail.height() + 6);
    dxdbgBackground->verticalHeader()->setVisible(false);
    dxdbgBackground->setColumnWidth(0, kThumbnail.width() + 12);
    dxdbgBackground->setMinimumWidth(kThumbnail.width() + 110);
    dxdbgBackground->setContextMenuPolicy(Qt::CustomContextMenu);

    pmenuBackground = new QMenu(this);
    pmenuBackground->setObjectName(QStringLiteral("pmenuBackground"));
    miAddImage = pmenuBackground->addAction(QStringLiteral("&Add Image"));
    miAddImage->setObjectName(QStringLiteral("miAddImage"));
    miRemoveImage = pmenuBackground->addAction(QStringLiteral("&Remove Image"));
    miRemoveImage->setObjectName(QStringLiteral("miRemoveImage"));
    connect(dxdbgBackground, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A scroll area reports the position in the coordinates of its viewport, so the viewport
        // has to convert it. The grid's own mapToGlobal would be off by the frame and the header.
        pmenuBackground->popup(dxdbgBackground->viewport()->mapToGlobal(at));
    });
    connect(miAddImage, &QAction::triggered, this, &TfrmPreferences::btnBrowseClick);
    connect(miRemoveImage, &QAction::triggered, this, &TfrmPreferences::miRemoveImageClick);
    connect(dxdbgBackground, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { SelectPicture(row); });
    // Keeps the table's current record on the grid's current row. miRemoveImageClick passes no row
    // and relies on this to remove the picture the user has chosen.
    connect(dxdbgBackground, &QTableWidget::currentCellChanged, this, [](int row) {
        db::DataSet& back = dm().tblBack;
        // The row is -1 when the grid has no current cell, and the table may be closed, so both
        // are checked before the cursor moves.
        if (row >= 0 && back.isOpen() && row < back.recordCount()) {
            back.moveTo(row);
        }
    });

    btnBrowse = new QPushButton(QStringLiteral("Browse..."), page);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setAutoDefault(false);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmPreferences::btnBrowseClick);
    chkNoBackground =
        checkBox(QStringLiteral("chkNoBackground"), QStringLiteral("No background"), page);

    auto* tiles = new QGroupBox(QStringLiteral("Tile Mode"), page);
    // The group gives the four buttons numbers and lets ShowChoices suspend their exclusiveness,
    // which the shared parent alone would not offer.
    tileModes_ = new QButtonGroup(this);
    rbTileNone = radio(QStringLiteral("rbTileNone"), QStringLiteral("None"));
    rbTileCenter = radio(QStringLiteral("rbTileCenter"), QStringLiteral("Center"));
    rbTileStretch = radio(QStringLiteral("rbTileStretch"), QStringLiteral("Stretch"));
    rbTileTile = radio(QStringLiteral("rbTileTile"), QStringLiteral("Tile"));
    auto* tileColumn = new QVBoxLayout(tiles);
    int mode = 0;
    for (QRadioButton* button : {rbTileNone, rbTileCenter, rbTileStretch, rbTileTile}) {
        button->setParent(tiles);
        tileColumn->addWidget(button);
        // The numbers follow the order of the list: None 0, Center 1, Stretch 2, Tile 3. They are
        // the values of TileMode, and Choices writes the same numbers by hand, so the list cannot
        // be reordered without changing both.
        tileModes_->addButton(button, mode++);
    }

    auto* controls = new QVBoxLayout;
    controls->addWidget(btnBrowse);
    controls->addWidget(chkNoBackground);
    controls->addWidget(tiles);
    controls->addStretch(1);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    // The picture list takes the page's height.
    row->addWidget(dxdbgBackground);
    row->addLayout(controls);
    row->addStretch(1);
    page->setMinimumHeight(260);
    return page;
}

void TfrmPreferences::RefreshBackground() {
    TzqvForm::RefreshBackground();
    // The base class does not know the pages, so each page's panel is filled here.
    for (widgets::FillPanel* panel : pagePanels_) {
        ApplyBackgroundFill(panel);
    }
}

QCheckBox* TfrmPreferences::FlagBox(const QString& column) const {
    // Gives null for a column that has no check box, so the caller has to test the result.
    return flags_.value(column, nullptr);
}

// ---------------------------------------------------------------- rules

void TfrmPreferences::exclusive(const QString& ticked, const QString& other) {
    // Both boxes must already be in flags_, since the lookup happens once, at connection time, and
    // the partner is used without a test.
    QCheckBox* partner = flags_.value(other);
    connect(flags_.value(ticked), &QCheckBox::toggled, this, [partner](bool on) {
        // Unticking is ignored, so both boxes may be off. This also ends the exchange: ticking
        // CN_Receive unticks CN_Issue, whose own handler then sees `on` as false and does nothing.
        if (on) {
            partner->setChecked(false);
        }
    });
}

// Runs after one of the three kinds was unticked. While another is still ticked nothing happens;
// when the last one goes, all three are ticked again. With only DisplayAsset on, unticking it thus
// turns on inventory, asset and service items together.
void TfrmPreferences::itemKindUnticked() {
    QCheckBox* kinds[] = {flags_.value(QStringLiteral("DisplayInventory")),
                          flags_.value(QStringLiteral("DisplayAsset")),
                          flags_.value(QStringLiteral("DisplayService"))};
    for (QCheckBox* box : kinds) {
        if (box->isChecked()) {
            return;
        }
    }
    // A document's item list must offer some kind of item.
    for (QCheckBox* box : kinds) {
        // No toggled handler runs while the three boxes are set back, so the correction does not
        // call this rule again.
        const QSignalBlocker quiet(box);
        box->setChecked(true);
    }
}

// ---------------------------------------------------------------- module

void TfrmPreferences::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(QStringLiteral("Preferences"));
    main.SetHeaderImage(-1);
    AuditLog().AddEvent(LogEvent::PreferencesOpened);
    // The table has to be open before the grid is filled. Changes still pending from before are
    // then cancelled, so that they do not count as edits of this visit.
    dm().OpenPreferenceTable();
    if (dm().tblBack.isOpen()) {
        dm().tblBack.cancelBatch();
    }
    pcPreferences->setCurrentIndex(0);
    ShowChoices(ReadPreferenceChoices(RegSettings()));
    // Taken from the widgets and not from the values just read. Whatever the widgets cannot show,
    // such as a flag without a check box, would otherwise differ from Choices() at once and look
    // like an edit.
    stored_ = Choices();
    fillPictureGrid();
}

void TfrmPreferences::DeactivateModule() {
    // Pictures added or removed without saving go with the form; left
    // pending, the next save of the preferences (closing the program saves
    // them) would write them after all.
    if (dm().tblBack.isOpen()) {
        dm().tblBack.cancelBatch();
    }
    // The module may have been entered under a supervisor's log-on.
    CurrentUser().EndGrant(QStringLiteral("Preferences"));
}

// Two sources count as unsaved work: widgets that differ from stored_, and picture changes pending
// in tblBack. Ticking a box and unticking it again leaves no change, because values are compared,
// not clicks.
bool TfrmPreferences::changed() const {
    const db::DataSet& back = dm().tblBack;
    return !sameChoices(Choices(), stored_) || (back.isOpen() && back.hasPendingUpdates());
}

bool TfrmPreferences::CanLeaveModule() {
    if (!changed()) {
        return true;
    }
    // Asked only when something has changed. The first function reports whether the save
    // succeeded; the second drops the pending pictures.
    return AskToSaveChanges([this] { return save(); },
                            [] {
                                // Closing the program saves the preferences
                                // after this: pictures left pending would be
                                // written after all.
                                if (dm().tblBack.isOpen()) {
                                    dm().tblBack.cancelBatch();
                                }
                            });
}

// Reads the widgets into a fresh object and changes nothing, so it serves both for saving and for
// the comparison in changed().
TPreferenceChoices TfrmPreferences::Choices() const {
    TPreferenceChoices choices;
    for (auto it = flags_.cbegin(); it != flags_.cend(); ++it) {
        choices.Flags.insert(it.key(), it.value()->isChecked());
    }
    // This flag belongs to a pair of radio buttons and is not in flags_, so the loop above does
    // not cover it. Item ID is simply the false value.
    choices.Flags.insert(QStringLiteral("UseBarcodeNo"), rbBarcodeNo->isChecked());
    choices.NoBackground = chkNoBackground->isChecked();
    // The numbers must agree with the button ids given in backgroundPage. If no button is ticked,
    // TileMode keeps the value it has in a new TPreferenceChoices.
    if (rbTileNone->isChecked()) {
        choices.TileMode = 0;
    } else if (rbTileTile->isChecked()) {
        choices.TileMode = 3;
    } else if (rbTileCenter->isChecked()) {
        choices.TileMode = 1;
    } else if (rbTileStretch->isChecked()) {
        choices.TileMode = 2;
    }
    choices.FlatToolbar = rbFlat->isChecked();
    choices.Associations.AlwaysCheck = chkAlwaysCheck->isChecked();
    // The positions are fixed: 0 for .zqv, 1 for .zqb, 2 for .zqt. ShowChoices reads them back in
    // the same order.
    choices.Associations.Associate = {chkAssociateZqv->isChecked(), chkAssociateZqb->isChecked(),
                                      chkAssociateZqt->isChecked()};
    return choices;
}

// Signals are blocked for the flag boxes, so the rules of exclusive() and itemKindUnticked() do
// not run. Stored values with both CN_Issue and CN_Receive set, or with no kind of item at all,
// are therefore shown unaltered until the user clicks.
void TfrmPreferences::ShowChoices(const TPreferenceChoices& choices) {
    // The stored values as they are, without the editing rules.
    for (auto it = flags_.cbegin(); it != flags_.cend(); ++it) {
        const QSignalBlocker quiet(it.value());
        it.value()->setChecked(choices.Flags.value(it.key(), false));
    }
    // A missing key counts as false, as it does for the check boxes, so Item ID is then the search
    // key shown.
    const bool barcode = choices.Flags.value(QStringLiteral("UseBarcodeNo"), false);
    rbBarcodeNo->setChecked(barcode);
    rbItemID->setChecked(!barcode);
    chkNoBackground->setChecked(choices.NoBackground);
    // An exclusive group does not let its ticked button be unticked. With the rule suspended, each
    // button is set by comparing its id: 2 ticks Stretch and clears the other three. A value
    // outside 0 to 3 leaves all four clear.
    tileModes_->setExclusive(false);
    for (QAbstractButton* button : tileModes_->buttons()) {
        button->setChecked(tileModes_->id(button) == choices.TileMode);
    }
    tileModes_->setExclusive(true);
    rbFlat->setChecked(choices.FlatToolbar);
    rbEnhanced->setChecked(!choices.FlatToolbar);
    chkAlwaysCheck->setChecked(choices.Associations.AlwaysCheck);
    chkAssociateZqv->setChecked(choices.Associations.Associate[0]);
    chkAssociateZqb->setChecked(choices.Associations.Associate[1]);
    chkAssociateZqt->setChecked(choices.Associations.Associate[2]);
}

void TfrmPreferences::tbSaveClick() {
    save();
}

// Returns whether everything was stored, which CanLeaveModule passes on through its question. The
// toolbar button ignores the result, since the error box has already been shown.
bool TfrmPreferences::save() {
    const TPreferenceChoices choices = Choices();
    try {
        SavePreferenceChoices(RegSettings(), dm(), choices);
    } catch (const std::exception& e) {
        ShowErrorMessage(UpgradeErrorText(e));
        // stored_ is left as it was, so the edits still count as unsaved and can be saved again.
        return false;
    }
    // The saved values become the new basis for changed(). The same copy that was written is used,
    // so both agree.
    stored_ = choices;
    fillPictureGrid();
    ApplyLookToAllForms();
    return true;
}

// Called after a successful save, so that forms already open take on the new background.
void TfrmPreferences::ApplyLookToAllForms() {
    RefreshOpenFormBackgrounds();
}

// ---------------------------------------------------------------- pictures

void TfrmPreferences::fillPictureGrid() {
    // Emptying and refilling the grid changes its current cell. Unblocked, the handler from
    // backgroundPage would move the table's cursor, and the record to be restored at the end would
    // be lost.
    const QSignalBlocker quiet(dxdbgBackground);
    dxdbgBackground->setRowCount(0);
    db::DataSet& back = dm().tblBack;
    if (!back.isOpen()) {
        return;
    }
    const int image = back.fieldIndex(QStringLiteral("Background"));
    const int selected = back.fieldIndex(QStringLiteral("Selected"));
    dxdbgBackground->setRowCount(back.recordCount());
    for (int row = 0; row < back.recordCount(); ++row) {
        // Row and record numbers are the same throughout, and the click handlers depend on it. A
        // picture that cannot be decoded therefore still gets its row, only without an icon.
        const QImage picture = QImage::fromData(back.valueAt(row, image).toByteArray());
        auto* shown = new QTableWidgetItem;
        if (!picture.isNull()) {
            // Scaled to fit within 96 by 64 with its proportions kept: 1920 by 1080 becomes 96 by
            // 54, and 600 by 1200 becomes 32 by 64.
            shown->setIcon(QIcon(QPixmap::fromImage(
                picture.scaled(kThumbnail, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
        }
        dxdbgBackground->setItem(row, 0, shown);
        auto* mark = new QTableWidgetItem;
        // Without the user-checkable flag the mark only displays the state, and a click on it does
        // not change it. Choosing a picture goes through SelectPicture.
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        mark->setCheckState(back.valueAt(row, selected).toBool() ? Qt::Checked : Qt::Unchecked);
        dxdbgBackground->setItem(row, 1, mark);
    }
    // Puts the grid back on the table's current record. A negative number means there is none, and
    // the grid then has no current cell.
    if (back.recNo() >= 0) {
        dxdbgBackground->setCurrentCell(back.recNo(), 0);
    }
}

QString TfrmPreferences::pictureFromDialog() {
    // When ChoosePictureFile is set, it supplies the path and no dialog is opened.
    if (ChoosePictureFile) {
        return ChoosePictureFile();
    }
    // The filter contains no bar, so AskPictureFile hands it to Qt as it is.
    return AskPictureFile(this, kBrowseTitle, kPictureFilter, QStringLiteral("bmp"));
}

void TfrmPreferences::btnBrowseClick() {
    const QString path = pictureFromDialog();
    // An empty path means that nothing was chosen, so the method ends without a message.
    if (path.isEmpty()) {
        return;
    }
    // Only a picture the panels can draw is kept.
    QByteArray bytes;
    if (!ReadPictureFile(path, &bytes)) {
        return;
    }
    try {
        AddBackgroundPicture(dm().tblBack, bytes);
    } catch (const std::exception& e) {
        ShowErrorMessage(UpgradeErrorText(e));
    }
    // Also reached after an error, so the grid shows what the table really holds and not what was
    // attempted.
    fillPictureGrid();
}

void TfrmPreferences::miRemoveImageClick() {
    try {
        // No row is passed: the table's current record is the one meant, which the grid's
        // currentCellChanged handler has set.
        RemoveBackgroundRow(dm().tblBack);
    } catch (const std::exception& e) {
        ShowErrorMessage(UpgradeErrorText(e));
    }
    fillPictureGrid();
}

// Makes the picture of the given row the selected one. The grid is redrawn afterwards because the
// mark may have to leave another row.
void TfrmPreferences::SelectPicture(int row) {
    db::DataSet& back = dm().tblBack;
    // The method takes any row number, so one outside the records, or a closed table, is ignored
    // without a message.
    if (!back.isOpen() || row < 0 || row >= back.recordCount()) {
        return;
    }
    try {
        // SelectBackgroundRow receives only the table, so the cursor has to be on the wanted
        // record first.
        back.moveTo(row);
        SelectBackgroundRow(back);
    } catch (const std::exception& e) {
        ShowErrorMessage(UpgradeErrorText(e));
    }
    fillPictureGrid();
}
