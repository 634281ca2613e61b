#pragma once

#include "app/zqv_form.h"
#include "data/user_management.h"

#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TModuleSwitcher;
namespace widgets {
class FillPanel;
}

// Module 12, user management, for administrators: adds and deletes users,
// changes a user's name, ID and password, and sets each non-administrator's
// rights in five check lists. Every change reaches the file at once (a
// right as soon as it is ticked); "&Save" writes whatever might still be
// pending. Entering checks again that the logged-on user is an
// administrator, whatever led there.
class TfrmUserManagement : public TzqvForm {
    Q_OBJECT
  public:
    explicit TfrmUserManagement(TModuleSwitcher& switcher);

    void ActivateModule() override;
    void DeactivateModule() override;
    void RefreshBackground() override;

    // Reads Users again and fills the three lists (administrators are left
    // out of the rights list).
    void FillUserLists();
    // Shows the rights of the user selected in the rights list.
    void ShowUserRights();
    // Page 2's view mode (false) and edit mode (true).
    void ToggleEditMode(bool edit);
    bool EditMode() const { return editMode_; }

    void btnAddClick();
    void btnDeleteClick();
    void btnPropertiesClick();
    void btnCancelClick();
    void tbSaveClick();

    QWidget* pnlUserManagement;
    QToolBar* tbUserManagement;
    QAction* tbSave;
    QTabWidget* pcUserManagement;
    QWidget* tsUserAdministration;
    QWidget* tsUserPassword;
    QWidget* tsUserRights;

    // page 1
    QTreeWidget* lvUsers;
    widgets::FillPanel* pnlAdministration;
    QLineEdit* edUserID;
    QLineEdit* edUserName;
    QLineEdit* edPassword;
    QLineEdit* edPasswordConfirmation;
    QPushButton* btnAdd;
    QPushButton* btnDelete;

    // page 2
    QTreeWidget* lvChangeUsers;
    widgets::FillPanel* pnlChangeUser;
    QLineEdit* edChangeUserID;
    QLineEdit* edChangeUserName;
    QLineEdit* edOldPassword;
    QLineEdit* edChangePassword;
    QLineEdit* edChangePasswordConfirmation;
    QPushButton* btnProperties;
    QPushButton* btnCancel;

    // page 3
    QTreeWidget* lvRightsUsers;
    QTabWidget* pcRights;
    QListWidget* clbGeneral;
    QListWidget* clbTransactions;
    QListWidget* clbMaintenance;
    QListWidget* clbDocuments;
    QListWidget* clbReport;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* buildAdministrationPage();
    QWidget* buildPasswordPage();
    QWidget* buildRightsPage();
    void pageChanged(int index);
    void rightChanged(QListWidgetItem* item);
    // False (after telling the user and selecting the first user) when no
    // user's rights are shown.
    bool checkRightsTarget();
    bool rightsTargetValid();
    // Makes the Users row of `id` current; false when there is none.
    bool locateUser(const QString& id);
    QString selectedID(QTreeWidget* list) const;
    void selectFirstRightsUser();
    void updateRightsPage();
    void updateSave();
    QLineEdit* entryOf(TUserEntry entry, bool changePage) const;
    QList<QListWidget*> checkLists() const;

    TModuleSwitcher& switcher_;
    bool editMode_ = false;
    bool showingRights_ = false;
    // The user whose account page 2 edits.
    QString editedID_;
};
