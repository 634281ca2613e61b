#include "reports/report_form.h"

#include "app/icon_table.h"
#include "app/main_commands.h"
#include "app/module_switcher.h"
#include "data/app_context.h"
#include "data/exceptions.h"
#include "data/messages.h"
#include "platform/report/report_printer.h"
#include "platform/report/report_viewer.h"
#include "platform/widgets/keyboard.h"
#include "platform/widgets/wait_cursor.h"
#include "reports/attachment_formats.h"
#include "reports/report_catalogue.h"
#include "reports/report_mail.h"
#include "reports/report_view_form.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The error display of the program for what a handler could not do.
QString ErrorText(const std::exception& e) {
    if (const auto* own = dynamic_cast<const EValdermok*>(&e)) {
        return own->message();
    }
    return QString::fromUtf8(e.what());
}

QIcon FormatIcon(report::ExportFormat format, const QIcon& fallback) {
    const char* theme = "text-plain";
    switch (format) {
        case report::ExportFormat::Pdf:
            theme = "application-pdf";
            break;
        case report::ExportFormat::Rtf:
            theme = "application-rtf";
            break;
        case report::ExportFormat::Xls:
        case report::ExportFormat::Wk1:
        case report::ExportFormat::Wq1:
            theme = "x-office-spreadsheet";
            break;
        case report::ExportFormat::ReportText:
        case report::ExportFormat::Text:
            break;
    }
    return QIcon::fromTheme(QString::fromLatin1(theme), fallback);
}

}  // namespace

TfrmReport::TfrmReport(TModuleSwitcher& switcher, QWidget* parent)
    : QWidget(parent), switcher_(switcher) {
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(ProductTitle);

    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    pnlReport = new QWidget(this);
    pnlReport->setObjectName(QStringLiteral("pnlReport"));
    formLayout->addWidget(pnlReport);
    auto* panelLayout = new QVBoxLayout(pnlReport);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    CreateToolBar();
    panelLayout->addWidget(tbarReport);

    ppViewer1 = new report::ReportViewer(pnlReport);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setZoom({report::ReportViewer::ZoomMode::PageWidth, 100});
    panelLayout->addWidget(ppViewer1, 1);
    connect(ppViewer1, &report::ReportViewer::clicked, this, [this] { ppViewer1Click(); });

    // Takes the keyboard focus for the viewer; it is there to be typed
    // into, not to be seen.
    edKeyboard = new QLineEdit(pnlReport);
    edKeyboard->setObjectName(QStringLiteral("edKeyboard"));
    edKeyboard->setFrame(false);
    edKeyboard->setFixedSize(1, 1);
    edKeyboard->installEventFilter(this);
    panelLayout->addWidget(edKeyboard);

    mmAttachments = new QPlainTextEdit(this);
    mmAttachments->setObjectName(QStringLiteral("mmAttachments"));
    mmAttachments->hide();

    FormCreate();
}

TfrmReport::~TfrmReport() {
    if (auto* view = dynamic_cast<TfrmReportView*>(viewerReport_.Form())) {
        view->SetScreen(nullptr);
    }
}

void TfrmReport::CreateToolBar() {
    tbarReport = new QToolBar(pnlReport);
    tbarReport->setObjectName(QStringLiteral("tbarReport"));
    tbarReport->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbarReport->setMovable(false);
    tbarReport->setFloatable(false);
    // The bar holds the preview's commands and no field: Tab goes round them.
    widgets::keepToolBarInTabOrder(tbarReport);

    QStyle* s = style();
    const auto button = [this](const char* name, const QString& caption, const QString& hint,
                               const QString& longHint, const QIcon& icon) {
        auto* b = new QToolButton(tbarReport);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setStatusTip(longHint.isEmpty() ? hint : longHint);
        b->setIcon(icon);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        // Reached by Tab like every other command of the window.
        b->setFocusPolicy(Qt::TabFocus);
        // As wide as caption and picture need: at a fixed 134 pixels the
        // bar overflowed a 1280-pixel screen and hid Zoom and Back.
        return b;
    };

    btnFirst = button("btnFirst", QStringLiteral("First Page"), QStringLiteral("First Page"), {},
                      FormIcon(TFormIcon::First));
    btnPrevious = button("btnPrevious", QStringLiteral("Previous Page"),
                         QStringLiteral("Previous Page"), {}, FormIcon(TFormIcon::Prior));
    btnNext = button("btnNext", QStringLiteral("Next Page"), QStringLiteral("Next Page"), {},
                     FormIcon(TFormIcon::Next));
    btnLast = button("btnLast", QStringLiteral("Last Page"), QStringLiteral("Last Page"), {},
                     FormIcon(TFormIcon::Last));
    // The page arrows speak for themselves, their names shown as hints:
    // the room goes to the commands with letters, so that the bar fits a
    // 1024-pixel screen beside the side bar. Captioned, it hid Print, Email
    // and the format behind its arrow, out of reach of Tab and their keys.
    for (QToolButton* arrow : {btnFirst, btnPrevious, btnNext, btnLast}) {
        arrow->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    // The letters are none of the main menu's (F M T D V R P H): Print
    // takes its I and the usual Ctrl+P besides.
    btnPrint = button("btnPrint", QStringLiteral("Pr&int"), QStringLiteral("Print (Ctrl+P)"),
                      QStringLiteral("Print"), FormIcon(TFormIcon::Print));
    tbMail = button("tbMail", QStringLiteral("&Email"), QStringLiteral("Email"),
                    QStringLiteral("Attach this report with email"), FormIcon(TFormIcon::Mail));
    tbReportOption = button("tbReportOption", QString(), QStringLiteral("Email Attachment Format"),
                            QStringLiteral("Set the default email attachment format"), QIcon());
    tbClose = button("tbClose", QStringLiteral("&Back"), QStringLiteral("Back"),
                     QStringLiteral("Back to previous module"), FormIcon(TFormIcon::Back));

    pmenuReportOpt = new QMenu(this);
    pmenuReportOpt->setObjectName(QStringLiteral("pmenuReportOpt"));
    formatGroup_ = new QActionGroup(this);
    formatGroup_->setExclusive(true);
    QAction** items[] = {&miPDF, &miRTF, &miXLS, &miWK1, &miWQ1, &miTXT, &miTXT1};
    const QIcon fileIcon = s->standardIcon(QStyle::SP_FileIcon);
    for (const TAttachmentFormatItem& format : AttachmentFormatItems()) {
        QAction* item = pmenuReportOpt->addAction(FormatIcon(format.Format, fileIcon),
                                                  QString::fromLatin1(format.Caption));
        item->setObjectName(QString::fromLatin1(format.MenuItem));
        item->setCheckable(true);
        item->setData(format.Index);  // the tag
        formatGroup_->addAction(item);
        *items[format.Index] = item;
    }
    connect(formatGroup_, &QActionGroup::triggered, this,
            [this](QAction* item) { miPDFClick(item); });
    tbReportOption->setMenu(pmenuReportOpt);
    tbReportOption->setPopupMode(QToolButton::InstantPopup);
    // The item shown before any choice was read.
    ShowFormatOnButton(miPDF);

    cbZoom = new QComboBox(tbarReport);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->setEditable(true);
    cbZoom->setFrame(false);
    cbZoom->setInsertPolicy(QComboBox::NoInsert);
    cbZoom->setToolTip(QStringLiteral("Zoom"));
    cbZoom->setStatusTip(QStringLiteral("Zooming factor"));
    cbZoom->setMinimumContentsLength(12);

    tbarReport->addWidget(btnFirst);
    tbarReport->addWidget(btnPrevious);
    tbarReport->addWidget(btnNext);
    tbarReport->addWidget(btnLast);
    tbarReport->addSeparator();
    tbarReport->addWidget(btnPrint);
    tbarReport->addSeparator();
    tbarReport->addWidget(tbMail);
    tbarReport->addWidget(tbReportOption);
    tbarReport->addSeparator();
    tbarReport->addWidget(cbZoom);
    tbarReport->addSeparator();
    // A widget in a tool bar is shown and hidden through its action.
    tbCloseAction_ = tbarReport->addWidget(tbClose);

    connect(btnFirst, &QToolButton::clicked, this, [this] { btnFirstClick(); });
    connect(btnPrevious, &QToolButton::clicked, this, [this] { btnPreviousClick(); });
    connect(btnNext, &QToolButton::clicked, this, [this] { btnNextClick(); });
    connect(btnLast, &QToolButton::clicked, this, [this] { btnLastClick(); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { btnPrintClick(); });
    // Ctrl+P prints wherever the focus is in the window the report is
    // shown in; parked with the panel, it waits there for the next report.
    actPrint = new QAction(pnlReport);
    actPrint->setObjectName(QStringLiteral("actPrint"));
    actPrint->setShortcut(QKeySequence::Print);
    actPrint->setShortcutContext(Qt::WindowShortcut);
    pnlReport->addAction(actPrint);
    connect(actPrint, &QAction::triggered, this, [this] { btnPrintClick(); });
    connect(tbMail, &QToolButton::clicked, this, [this] { tbMailClick(); });
    connect(tbClose, &QToolButton::clicked, this, [this] { tbCloseClick(); });
}

void TfrmReport::FormCreate() {
    cbZoom->addItems(report::ReportViewer::zoomItems());
    cbZoom->setCurrentIndex(0);
    connect(cbZoom, &QComboBox::currentTextChanged, this, [this] { cbZoomChange(); });

    // A stored number outside the table chooses nothing: no device, no
    // extension, no item ticked, and the button keeps its first item.
    const int stored = RegSettings().AttachmentFormat;
    if (AttachmentFormatFromSetting(stored)) {
        ChooseFormat(formatGroup_->actions().at(stored));
    }
}

// ---------------------------------------------------------------- the switcher's side

QWidget* TfrmReport::ReportPanel() {
    return pnlReport;
}

void TfrmReport::SetViewerReport(const TGuardedReport& Report) {
    if (auto* previous = dynamic_cast<TfrmReportView*>(viewerReport_.Form())) {
        previous->SetScreen(nullptr);
    }
    viewerReport_ = Report;
    // No pages of the report shown before until this one prints.
    ppViewer1->setDocument(nullptr);
    if (auto* view = dynamic_cast<TfrmReportView*>(Report.Form())) {
        view->SetScreen(ppViewer1);
    }
}

void TfrmReport::SetBackVisible(bool Visible) {
    tbCloseAction_->setVisible(Visible);
}

bool TfrmReport::IsBackVisible() const {
    return tbCloseAction_->isVisible();
}

void TfrmReport::ActivateModule() {
    ppViewer1->viewport()->update();
    ShowPageCounter();
    edKeyboard->setFocus();
}

void TfrmReport::DeactivateModule() {
    switcher_.SetLastReportModule(0);
    switcher_.MainWindow().SetStatusText(QString());
}

void TfrmReport::ShowPageCounter() {
    switcher_.MainWindow().SetStatusText(ppViewer1->pageCounterText());
}

// ---------------------------------------------------------------- pages, zoom, keys

template <class Step>
void TfrmReport::Navigate(Step step) {
    widgets::WaitCursor wait;
    step();
    ShowPageCounter();
}

void TfrmReport::btnFirstClick() {
    Navigate([this] { ppViewer1->firstPage(); });
}

void TfrmReport::btnPreviousClick() {
    Navigate([this] { ppViewer1->previousPage(); });
}

void TfrmReport::btnNextClick() {
    Navigate([this] { ppViewer1->nextPage(); });
}

void TfrmReport::btnLastClick() {
    Navigate([this] { ppViewer1->lastPage(); });
}

void TfrmReport::cbZoomChange() {
    const QString text = cbZoom->currentText();
    if (zoomResetting_ || text.isEmpty()) {
        return;
    }
    // The items by their text (an item picked from the list, or the same
    // text typed), anything else as a typed percentage.
    if (const auto zoom = report::ReportViewer::parseZoom(text)) {
        ppViewer1->setZoom(*zoom);
        return;
    }
    zoomResetting_ = true;
    cbZoom->setCurrentIndex(0);
    cbZoom->setEditText(cbZoom->itemText(0));
    zoomResetting_ = false;
    ppViewer1->setZoom({report::ReportViewer::ZoomMode::PageWidth, 100});
    bool number = false;
    text.trimmed().toInt(&number);
    ShowErrorMessage(number ? QStringLiteral("'%1' is not a zoom factor from 1 to 1000").arg(text)
                            : QStringLiteral("'%1' is not a valid integer value").arg(text));
}

bool TfrmReport::edKeyboardKeyDown(int Key) {
    return ppViewer1->scrollByKey(Key);
}

bool TfrmReport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edKeyboard && event->type() == QEvent::KeyPress) {
        if (edKeyboardKeyDown(static_cast<QKeyEvent*>(event)->key())) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmReport::ppViewer1Click() {
    edKeyboard->setFocus();
}

// ---------------------------------------------------------------- print, e-mail, Back

void TfrmReport::btnPrintClick() {
    const auto pages = ppViewer1->document();
    if (!pages) {
        return;
    }
    QString error;
    report::PrintResult result;
    {
        widgets::WaitCursor wait;
        // Printing reads the pages shown; an earlier e-mail export never
        // redirects it. The dialogs belong to the window the panel is in.
        result = report::printDocument(*pages, pnlReport->window(), report::PrintOptions{}, &error);
    }
    if (result == report::PrintResult::Failed) {
        ShowErrorMessage(error);
    }
}

void TfrmReport::miPDFClick(QAction* Item) {
    if (Item == nullptr) {
        return;
    }
    ChooseFormat(Item);
    RegSettings().AttachmentFormat = Item->data().toInt();
    tbReportOption->setDown(false);
}

void TfrmReport::ChooseFormat(QAction* Item) {
    format_ = AttachmentFormatFromSetting(Item->data().toInt());
    AttachmentDeviceType = format_ ? ::AttachmentDeviceType(*format_) : QString();
    AttachmentExtension = format_ ? ::AttachmentExtension(*format_) : QString();
    Item->setChecked(true);
    ShowFormatOnButton(Item);
}

void TfrmReport::ShowFormatOnButton(QAction* Item) {
    // The button keeps one letter whatever the format: the items' own
    // letters belong to the menu, and on the button they would claim Alt+R
    // or Alt+F from the main menu whenever RTF or text is chosen.
    tbReportOption->setText(QStringLiteral("&As ") + PlainCaption(Item->text()));
    tbReportOption->setIcon(Item->icon());
}

void TfrmReport::tbMailClick() {
    const auto pages = ppViewer1->document();
    if (!pages) {
        return;
    }
    QString failure;
    {
        widgets::WaitCursor wait;
        const QString title = ReportEmailTitle(switcher_.GetActiveModule());
        try {
            // Not the run's temporary folder: the message may still be in the
            // mail program after this program has ended.
            const QString file = EmailReport(*pages, title, format_, AppPaths().EnsureMailFolder());
            mmAttachments->setPlainText(file);
        } catch (const std::exception& e) {
            failure = ErrorText(e);
        }
        pnlReport->repaint();
    }
    if (!failure.isEmpty()) {
        ShowErrorMessage(failure);
    }
}

void TfrmReport::tbCloseClick() {
    try {
        switcher_.ReportBack();
    } catch (const std::exception& e) {
        ShowErrorMessage(ErrorText(e));
    }
}
