#pragma once

#include "app/new_company.h"

#include <QDialog>
#include <QSpinBox>
#include <QStringList>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class TCommandLink;
class TfrmMain;

// The financial year: changed with the arrows only, shown without a
// thousands separator.
class TYearSpinBox : public QSpinBox {
    Q_OBJECT
  public:
    explicit TYearSpinBox(QWidget* parent = nullptr);
};

// frmWelcome: the modal window through which a company file is chosen or
// made. Page Main offers four links; page Start Wizard is a ten-page
// wizard that makes a new company file from the template; page Open lists
// the recent company files. Files are opened through the main window
// (OpenCompanyFile); a made file is set up there with
// CompanyFileChanged. The result is Accepted once a company file was
// opened or made.
//
// Opened from the main window's menu, a failed opening has closed the
// company file that was open; leaving the window then opens that file
// again, with its logged-on user and rights.
class TfrmWelcome : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmWelcome(TfrmMain& main, QWidget* parent = nullptr);

    enum class TPage { Main, Wizard, Open };

    // ---- fields
    bool FromMainWindow = false;
    QString PreviousDataFile;
    bool RestoreNeeded = false;
    QStringList RecentFiles;

    // The window was opened from the main window's menu while
    // `previousDataFile` (empty: none) was open: keeps that file's session
    // for the way back, and gives the wizard's Close its other hint.
    void OpenedFromMainWindow(const QString& previousDataFile);

    // ---- the company file's path on page 1
    const TCompanyPath& CompanyPath() const { return companyPath_; }
    bool PathBrowsed() const { return companyPath_.PathBrowsed(); }
    QString DefaultFolder() const { return companyPath_.DefaultFolder(); }

    // ---- what the links and keys do
    // Resets every wizard field to its default and shows wizard page 0.
    void StartWizard();
    void ShowOpenPage();
    void ShowMainPage();
    void btnBackClick();
    void btnNextClick();
    void btnBrowseFileClick();
    void btnFinishClick();
    void btnOpenClick();
    void btnBrowseClick();
    void miDeleteClick();
    void RestorePreviousDatabase();
    void CloseOrBack();

    TPage Page() const;
    int WizardPage() const;
    // The link Enter runs on the page shown: Open on the first page when
    // there are company files to open, else New; Next in the wizard, Finish
    // on its last page; Open on the page of recent files.
    TCommandLink* DefaultLink() const;
    // What the wizard's fields hold now.
    TNewCompany Company() const;

    // ---- the file dialogs (tests answer instead)
    // The save dialog, started in `folder` with `fileName` offered; the
    // chosen full path, empty for Cancel.
    std::function<QString(const QString& folder, const QString& fileName)> SaveDialog;
    // The open dialog, started in `folder`; the chosen path, empty for Cancel.
    std::function<QString(const QString& folder)> OpenDialog;

    // ---- controls
    QStackedWidget* pgcWelcome;
    QWidget* tsMain;
    QWidget* tsWizard;
    QWidget* tsOpen;
    TCommandLink* lblNew;
    TCommandLink* lblOpen;
    TCommandLink* lblOverview;
    TCommandLink* lblClose;

    QStackedWidget* nbWizard;
    TCommandLink* lblBack;
    TCommandLink* lblNext;
    TCommandLink* lblWizardClose;
    TCommandLink* lblFinish;
    QLineEdit* edCompNo;
    QLineEdit* edCompName;
    QLineEdit* edFileName;
    QToolButton* btnBrowseFile;
    QLineEdit* edAdd1;
    QLineEdit* edAdd2;
    QLineEdit* edCity;
    QLineEdit* edState;
    QLineEdit* edCountry;
    QLineEdit* edZip;
    QLineEdit* edPhone1;
    QLineEdit* edPhone2;
    QLineEdit* edFax;
    QCheckBox* cbTax1;
    QDoubleSpinBox* seTax1;
    QLineEdit* edTax1;
    QCheckBox* cbTax2;
    QDoubleSpinBox* seTax2;
    QLineEdit* edTax2;
    TYearSpinBox* seCurYr;
    QComboBox* cbStkMtd;
    // Prefix and next number per document kind, in DocumentSeriesInfo()
    // order (edTrnPre and seTrnNo, ...).
    std::array<QLineEdit*, SeriesKindCount> edPrefix;
    std::array<QSpinBox*, SeriesKindCount> seNextNo;

    QTreeWidget* lvRecent;
    QMenu* pmRecent;
    TCommandLink* lblOpenClose;
    TCommandLink* lblOpenOpen;
    TCommandLink* lblBrowse;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  public:
    void done(int result) override;

  private:
    void buildMainPage();
    void buildWizardPage();
    void buildOpenPage();
    QWidget* wizardPage(int number, const QString& text);
    void wizardPageChanged();
    void companyNumberChanged(const QString& text);
    bool handleKey(QKeyEvent* key);
    void fillRecentList();
    void updateDefaultLink();
    void openCompanyFile(const QString& path);
    void removeRecentRow(int row);

    TfrmMain& main_;
    TCompanyPath companyPath_;
    TCompanySession previous_;
};
