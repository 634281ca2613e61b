#pragma once

// The maintenance frame as the user sees it, once for every master-data
// module: a page "Display" with the list (and, for members that search,
// a tab "Search" with criteria and a result list) and a page "Details"
// with the member's card, each with its toolbar; New, Details, Save,
// "Save & New", Delete, Previous/First, Next/Last and "List"; the record
// mode on the main window; the grid bound to the main window's grid
// commands; the rights with a supervisor's log-on for one action; and the
// save and delete of the frame's rules with their messages.
//
// A member form derives from TMaintenanceForm, gives its fixed parts in a
// TMaintenanceFormSpec, builds its card into gbDetails and pnlCard, and
// fills in the hooks below (its table, card, checks and save).

#include "app/zqv_form.h"
#include "master/rules/maintenance_frame.h"
#include "platform/widgets/input_values.h"

#include <QKeySequence>
#include <QString>
#include <QVariantList>

#include <cstdint>

#include <memory>
#include <utility>
#include <vector>

class QAction;
class QIcon;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolBar;
class QVBoxLayout;
class IMainWindow;
class TModuleSwitcher;
class TProgressAniProgress;
namespace db {
class DataSet;
class DataSetModel;
}  // namespace db
namespace grid {
class DataGrid;
struct GridColumn;
}  // namespace grid
namespace widgets {
class FillPanel;
}

// The parts the record frames share (master data here, the documents in
// stock/): their toolbars, text beside the icon, fixed, in the interface
// font ...
QToolBar* NewFrameToolBar(QWidget* parent, const char* name);
// ... their buttons, whose letter acts only while the focus is on `page`
// (both pages offer "&New"), as does `key` (one of widgets::CommandKeys),
// which the tooltip names, since no letter on the button shows it ...
QAction* AddFrameButton(QToolBar* bar, QWidget* page, const char* name, const QString& caption,
                        const QString& hint, const QIcon& icon, const QKeySequence& key = {});

// ... their two pages "Display" and "Details" in nbMain, on the content
// panel the switcher docks, which the form's own layout holds ...
struct TFramePages {
    QWidget* panel = nullptr;
    QStackedWidget* nbMain = nullptr;
    QWidget* pgDisplay = nullptr;
    QWidget* pgDetails = nullptr;
};
TFramePages NewFramePages(QWidget* form, const QString& panelName);
// ... and the drop-downs of Previous (Previous, First) and Next (Next,
// Last), shared by the toolbars of both pages.
struct TNavigationMenus {
    QMenu* pmenuPrevious = nullptr;
    QAction* miPrevious = nullptr;
    QAction* miFirst = nullptr;
    QMenu* pmenuNext = nullptr;
    QAction* miNext = nullptr;
    QAction* miLast = nullptr;
};
TNavigationMenus NewNavigationMenus(QWidget* owner);
void AttachNavigationMenus(QToolBar* bar, QAction* up, QAction* down,
                           const TNavigationMenus& menus);

struct TMaintenanceFormSpec {
    const TMaintenanceMember* Member = nullptr;
    QString FormName;       // object name of the form ("frmItemMtn")
    QString WindowCaption;  // "Inventory File"
    QString PanelName;      // the content panel the switcher docks
    QString GridName;       // the list grid ("dxdbgItem")
    QString HeaderCaption;  // header caption and grid report title
    int HeaderImage = -1;
    QString LayoutKey;        // the list grid's layout ("Maintenance\\Item")
    QString SearchLayoutKey;  // the search grid's; empty: no tab "Search"
    QString ListHint;         // "List|List all items"
    QString DeleteQuestion;   // "Are you sure that you want to delete this item?"
    // Data set fields ("ItemID"; "Type;ID") that find a search row's record.
    QString KeyFields;
};

class TMaintenanceForm : public TzqvForm {
    Q_OBJECT
  public:
    TMaintenanceForm(TModuleSwitcher& switcher, TMaintenanceFormSpec spec);
    ~TMaintenanceForm() override;

    // ----- module protocol
    void ActivateModule() override;
    // The list, so that its keys work as soon as the module is shown.
    QWidget* InitialFocus() override;
    void DeactivateModule() override;
    void RefreshBackground() override;
    // A card changed and not saved is asked about before the module is
    // left: "Do you want to save the changes?" Yes saves it and shows it
    // saved (and stays when the save is refused), No puts the card back as
    // it was, Cancel stays.
    bool CanLeaveModule() override;

    // ----- the frame's operations
    // Stores the card: true only when it was saved.
    bool SaveRecord();
    // Deletes the current record (the confirmation and the right are the
    // Delete handler's).
    void DeleteRecord();
    // Shows the current record on page "Details".
    void ShowRecord();
    void UpdateButtons();

    // ----- handlers
    void tbNewClick();
    void tbEditClick();
    void tbSaveCloseClick();
    void tbSaveNewClick();
    void tbDeleteClick();
    void tbUpClick();
    void miFirstClick();
    void tbDownClick();
    void miLastClick();
    void tbCloseFileClick();
    void pcMainChange();
    void dxfcbtnQueryClick();

    bool DetailsShown() const;
    bool SearchShown() const;

    // ----- parts
    QWidget* pnlMaintenance;
    QStackedWidget* nbMain;
    QWidget* pgDisplay;
    QWidget* pgDetails;
    // Page "Display".
    QToolBar* tbarDisplay;
    QAction* tbNew;
    QAction* tbEdit;
    QAction* tbDelete;
    QAction* tbUp;
    QAction* tbDown;
    QTabWidget* pcMain = nullptr;  // "List" and "Search"; null without a search
    QWidget* tsList = nullptr;
    QWidget* tsSearch = nullptr;
    grid::DataGrid* dxdbgList;
    widgets::FillPanel* pnlSearch = nullptr;
    QGroupBox* gbCriteria = nullptr;
    QPushButton* dxfcbtnQuery = nullptr;
    grid::DataGrid* dxdbgSearch = nullptr;
    // Page "Details".
    QToolBar* tbarDetails;
    QAction* tbDetailsNew;
    QAction* tbSaveClose;
    QAction* tbSaveNew;
    QAction* tbDetailsDelete;
    QAction* tbDetailsUp;
    QAction* tbDetailsDown;
    QAction* tbCloseFile;
    widgets::FillPanel* pnlHeader;
    QGroupBox* gbDetails;
    // Below the header: the member's card (its tabs or boxes).
    QWidget* pnlCard;
    QVBoxLayout* CardLayout;
    // The drop-downs of Previous and Next (shared by both toolbars).
    QMenu* pmenuPrevious;
    QAction* miPrevious;
    QAction* miFirst;
    QMenu* pmenuNext;
    QAction* miNext;
    QAction* miLast;

  protected:
    // The member's table, positioned on the record shown.
    virtual db::DataSet& Table() = 0;
    // The columns of the list, and of the search result unless the member
    // gives those apart.
    virtual std::vector<grid::GridColumn> ListColumns() const = 0;
    virtual std::vector<grid::GridColumn> SearchColumns() const;
    // The card of a new record (New).
    virtual void ClearCard() = 0;
    // The card from the current row of Table() (empty values when none).
    virtual void LoadCard() = 0;
    // The card's checks: on a failure shows its box, puts the focus on the
    // control and returns false.
    virtual bool CheckCard() = 0;
    // Saves the card through the member's rule (raises on failure).
    virtual void WriteCard(const TMaintenanceWork& work, bool New) = 0;
    // Deletes the current record through the member's rule.
    virtual void DeleteRow(const TMaintenanceWork& work);
    // Before the delete, after the confirmation and the right: false stops
    // it (the member has said why).
    virtual bool BeforeDelete() { return true; }
    // After every save attempt that reached the database, and after every
    // delete attempt.
    virtual void AfterSave(bool saved) { (void)saved; }
    virtual void AfterDelete() {}
    // The member's own parts of entering and leaving the module.
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    // The ID edit of the card: the focus after a save and on a shown record.
    virtual QLineEdit* IdEdit() const = 0;
    // The panels whose entries the card saves (the header box and the
    // card's tabs unless the member says otherwise), and whether the user
    // changed the card shown since it was shown or saved. A member adds
    // what holds no entry (a picture).
    virtual std::vector<QWidget*> CardPanels() const;
    virtual bool CardChanged() const;
    // The search of a member with a search tab: statement and values.
    virtual std::pair<QString, QVariantList> SearchStatement() const { return {}; }
    // Money fields of the search result shown as currency.
    virtual QStringList SearchMoneyFields() const { return {}; }

    // Builds the grids' columns and models and gives the pages their Enter
    // key: members call it at the end of their constructor, once their
    // table and their card are known.
    void BindTables();
    IMainWindow& MainWindow() const;
    const TMaintenanceMember& Member() const { return *spec_.Member; }
    // The work the frame's rules need: the company file, the user, the log,
    // the progress window and the dense-row notice.
    TMaintenanceWork Work() const;
    // The record mode on the main window.
    std::uint8_t RecordMode() const;
    void SetRecordMode(std::uint8_t mode);
    // Page "Details" (true) or "Display".
    void ShowDetailsPage(bool details);
    // The ID edit focused with its text selected.
    void FocusId();

  private:
    void buildDisplayPage();
    void connectKeyboard();
    void buildDetailsPage();
    void closeSearch();
    bool searchHasRows() const;
    void moveTo(void (db::DataSet::*move)());
    QAction* addButton(QToolBar* bar, QWidget* page, const char* name, const QString& caption,
                       const QString& hint, const QIcon& icon, const QKeySequence& key = {});
    void listDoubleClicked();
    // Save: stores the card and shows the record saved; false when refused.
    bool saveAndShow();
    // The card as shown now is the card's start (CardChanged).
    void markCardStart();
    // Reads the member's table again on the record shown (a posting moved
    // its totals); a row being edited is left alone.
    void readTableAgain();

    TModuleSwitcher& switcher_;
    TMaintenanceFormSpec spec_;
    TNavigationMenus navigation_;
    std::unique_ptr<db::DataSetModel> listModel_;
    std::unique_ptr<db::DataSetModel> searchModel_;
    mutable std::unique_ptr<TProgressAniProgress> progress_;
    QMetaObject::Connection posted_;
    widgets::InputTexts cardStart_;
};

// "short|long": the short part as tool tip, the long one as status tip.
void SetHint(QWidget* widget, const QString& hint);
void SetHint(QAction* action, const QString& hint);
