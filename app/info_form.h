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
};
