#pragma once

#include "app/zqv_form.h"
#include "data/preference_choices.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolBar;
class TModuleSwitcher;
namespace widgets {
class FillPanel;
}

// Module 26, the preferences: the options of the open company (its
// Preference row), the user's own options, the background pictures of the
// system database and the file associations. Nothing is written until
// "&Save"; leaving with changes not saved asks whether to save them.
class TfrmPreferences : public TzqvForm {
    Q_OBJECT
  public:
    explicit TfrmPreferences(TModuleSwitcher& switcher);

    void ActivateModule() override;
    void DeactivateModule() override;
    void RefreshBackground() override;
    bool CanLeaveModule() override;

    // The controls' state as choices to save, and the reverse.
    TPreferenceChoices Choices() const;
    void ShowChoices(const TPreferenceChoices& choices);

    void tbSaveClick();
    // "Browse..." and "&Add Image": a picture chosen by the user.
    void btnBrowseClick();
    void miRemoveImageClick();
    // Double-click on a picture: the one shown behind the windows.
    void SelectPicture(int row);
    // Re-applies the saved background to every open module form.
    static void ApplyLookToAllForms();

    // The picture file the user chooses ("Browse For Background Image -
    // Valdermok Tallivex 2001"); empty when cancelled. Tests replace it.
    std::function<QString()> ChoosePictureFile;

    // The check box of a Preference column ("CN_Issue", ...); nullptr for
    // a column no box shows.
    QCheckBox* FlagBox(const QString& column) const;

    QWidget* pnlPreferences;
    QToolBar* tbPreferences;
    QAction* tbSave;
    QTabWidget* pcPreferences;
    QRadioButton* rbBarcodeNo;
    QRadioButton* rbItemID;
    QRadioButton* rbFlat;
    QRadioButton* rbEnhanced;
    QCheckBox* chkAlwaysCheck;
    QCheckBox* chkAssociateZqv;
    QCheckBox* chkAssociateZqb;
    QCheckBox* chkAssociateZqt;
    QTableWidget* dxdbgBackground;
    QPushButton* btnBrowse;
    QMenu* pmenuBackground;
    QAction* miAddImage;
    QAction* miRemoveImage;
    QCheckBox* chkNoBackground;
    QRadioButton* rbTileNone;
    QRadioButton* rbTileCenter;
    QRadioButton* rbTileStretch;
    QRadioButton* rbTileTile;

  private:
    QWidget* addPage(const QString& caption, const QString& description, QWidget* options);
    QWidget* flagGroup(const QString& caption,
                       const std::vector<std::pair<QString, QString>>& boxes);
    QWidget* backgroundPage();
    QWidget* radioGroup(const QString& caption, QRadioButton* first, QRadioButton* second);
    void exclusive(const QString& ticked, const QString& other);
    void itemKindUnticked();
    void fillPictureGrid();
    QString pictureFromDialog();
    // Saves the choices; false when the save was refused (the user was told).
    bool save();
    // A box ticked or a picture added, removed or chosen since the module
    // was entered or last saved.
    bool changed() const;

    TModuleSwitcher& switcher_;
    QHash<QString, QCheckBox*> flags_;
    QList<widgets::FillPanel*> pagePanels_;
    QButtonGroup* tileModes_;
    // The choices as stored, when entered or last saved.
    TPreferenceChoices stored_;
};
