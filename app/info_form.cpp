/*
 * Builds a header strip above a read-only HTML browser and fills it from a page read once in the
 * constructor. The raw text stays in page_, and ShowCompanyState renders from it whenever the
 * company state changes. ActivateModule refreshes that state first, then sets the main window's
 * header and grid menus through the switcher. Link clicks come back to reInfoLinkClick, which
 * picks browser or mail.
 */
#include "app/info_form.h"

#include "app/help.h"
#include "app/icon_table.h"
#include "app/main_window.h"
#include "app/module_switcher.h"
#include "data/app_context.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

TfrmInfo::TfrmInfo(TModuleSwitcher& switcher) : switcher_(switcher) {
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("Infomercial"));

    pnlInfo = new QWidget(this);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    lblHeader = new QLabel(QStringLiteral("Place your ad here..."), pnlInfo);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setAutoFillBackground(true);
    QPalette grey = lblHeader->palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    grey.setColor(QPalette::WindowText, Qt::black);
    lblHeader->setPalette(grey);
    lblHeader->setContentsMargins(8, 4, 8, 4);

    reInfo = new QTextBrowser(pnlInfo);
    reInfo->setObjectName(QStringLiteral("reInfo"));
    reInfo->setReadOnly(true);
    // Links are ours to follow, not the browser widget's.
    reInfo->setOpenLinks(false);
    reInfo->setOpenExternalLinks(false);
    // With both open flags off the browser still emits anchorClicked, so this connection alone
    // gives a click its effect.
    connect(reInfo, &QTextBrowser::anchorClicked, this, &TfrmInfo::reInfoLinkClick);

    auto* column = new QVBoxLayout(pnlInfo);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(lblHeader);
    column->addWidget(reInfo, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlInfo);

    const QString page = InfoPage(AppPaths());
    QFile file(page);
    if (file.open(QIODevice::ReadOnly)) {
        // Relative pictures of the page are found beside it.
        reInfo->setSearchPaths({QFileInfo(page).absolutePath()});
        // page_ must be filled before ShowCompanyState, which returns at once while it is empty.
        page_ = QString::fromUtf8(file.readAll());
        ShowCompanyState(false);
    } else {
        qWarning("the information page %s cannot be read: %s", qPrintable(page),
                 qPrintable(file.errorString()));
    }
}

QString TfrmInfo::InfoPage(const TPaths& paths) {
    return QFileInfo(paths.InfoFile).absolutePath() + QStringLiteral("/Info.html");
}

void TfrmInfo::ShowCompanyState(bool open) {
    // shownState_ starts at -1, which equals neither 0 (closed) nor 1 (open), so the first call
    // renders. A repeated state returns here, which spares the browser a reload that would lose
    // the reader's place.
    if (shownState_ == int(open) || page_.isEmpty()) {
        return;
    }
    shownState_ = int(open);
    const QString state =
        open ? QStringLiteral(
                   "Your company file is open. Choose a module from the side bar on "
                   "the left or from the menus above to start working.")
             : QStringLiteral(
                   "No company file is open. Choose New Company or Open Company "
                   "from the File menu to start working.");
    // replace() changes its string in place, so it works on a copy; page_ keeps the placeholder
    // for the next change of state.
    reInfo->setHtml(QString(page_).replace(QStringLiteral("%COMPANY_STATE%"), state));
}

void TfrmInfo::ActivateModule() {
    // Without a main window the pane keeps the state it last showed.
    if (const TfrmMain* main = frmMainWindow()) {
        ShowCompanyState(main->CompanyOpen());
    }
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(QStringLiteral("Infomercial"));
    main.SetHeaderImage(picture::Information);
    main.EnableGridMenus(false, false);
}

void TfrmInfo::reInfoLinkClick(const QUrl& link) {
    if (link.toString() == ProductHomePage) {
        OpenProductHomePage();
    } else {
        OpenMailTo(ProductInquiryAddress);
    }
}
