#pragma once

#include "app/module_form.h"

#include <QString>
#include <QWidget>

class QLabel;
class QTextBrowser;
class QUrl;
class TModuleSwitcher;
class TPaths;

// The information pane, module 13: the main window's home module, shown
// after a company file opens. Its text is an HTML page of the Info folder,
// read once when the form is made (the switcher keeps the form for the
// whole run). A missing or unreadable page leaves the pane empty: the
// page is decoration and must not keep a company file from opening.
class TfrmInfo : public QWidget, public IModuleForm {
    Q_OBJECT
  public:
    explicit TfrmInfo(TModuleSwitcher& switcher);

    void ActivateModule() override;
    void DeactivateModule() override {}

    // The page's word on the company file (where it writes
    // "%COMPANY_STATE%"): open, or none open since a log-on was cancelled
    // or a file closed. The main window tells the pane whenever that
    // changes, since the pane stays shown behind the welcome screen.
    void ShowCompanyState(bool open);

    // The page shown: Info.html in the folder of AppPaths().InfoFile.
    static QString InfoPage(const TPaths& paths);

    QWidget* pnlInfo;
    QLabel* lblHeader;
    QTextBrowser* reInfo;

    // A click on a link: the product's home page opens in the browser,
    // any other link becomes a new message to the product's inquiry
    // address.
    void reInfoLinkClick(const QUrl& link);

  private:
    TModuleSwitcher& switcher_;
    QString page_;
    int shownState_ = -1;
};
