/*
 * Shows a modal About window with the program's title and version, two clickable addresses and a
 * Close link. TLinkLabel turns a plain label into a link: the mouse events change hovered_,
 * paintState draws from it, and a left click emits clicked. TfrmAbout lays out the window and
 * connects the links, but leaves the text empty. ShowAboutBox therefore fills the box through
 * FillAboutBox before centring and running it.
 */
#include "app/about_box.h"

#include "app/help.h"
#include "app/icon_table.h"
#include "data/messages.h"
#include "platform/widgets/window_frame.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

// ---------------------------------------------------------------- links

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
    // Plain text keeps Qt from reading any of the label's characters as markup.
    setTextFormat(Qt::PlainText);
    paintState();
}

// Repaints at once, so new colours show even when the mouse is already over the label.
void TLinkLabel::setColours(const QColor& normal, const QColor& hover, bool underlineOnHover) {
    normal_ = normal;
    hover_ = hover;
    underlineOnHover_ = underlineOnHover;
    paintState();
}

// Derives the whole look from hovered_, starting from the label's current palette and font, so
// only the text colour and the underline change. Any code that changes the state or the colours
// has to call it.
void TLinkLabel::paintState() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, hovered_ ? hover_ : normal_);
    setPalette(p);
    QFont f = font();
    f.setUnderline(hovered_ && underlineOnHover_);
    setFont(f);
}

void TLinkLabel::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    paintState();
    QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent* event) {
    hovered_ = false;
    paintState();
    QLabel::leaveEvent(event);
}

// A click counts on release and only inside the label, so pressing on the link and dragging off it
// cancels. The signal goes out before the base class handles the event, so a directly connected
// slot must not delete the label.
void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------- the box

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Valdermok Tallivex 2000"));

    rxreLicence = new QTextEdit(this);
    rxreLicence->setObjectName(QStringLiteral("rxreLicence"));
    rxreLicence->setReadOnly(true);

    lblHomePageCaption = new QLabel(QStringLiteral("Homepage :"), this);
    lblHomePage = new TLinkLabel(ProductHomePage, this);
    lblHomePage->setObjectName(QStringLiteral("lblHomePage"));
    lblEmailCaption = new QLabel(QStringLiteral("Email          :"), this);
    lblEmail = new TLinkLabel(ProductInquiryAddress, this);
    lblEmail->setObjectName(QStringLiteral("lblEmail"));
    connect(lblHomePage, &TLinkLabel::clicked, this, [] { OpenProductHomePage(); });
    connect(lblEmail, &TLinkLabel::clicked, this, [] { OpenMailTo(ProductInquiryAddress); });

    lblClose = new TLinkLabel(QStringLiteral("Close"), this);
    lblClose->setObjectName(QStringLiteral("lblClose"));
    lblClose->setToolTip(QStringLiteral("Close About window"));
    lblClose->setColours(Qt::black, QColor(26, 164, 204), false);
    connect(lblClose, &TLinkLabel::clicked, this, &QDialog::reject);
    // The "&Close" mnemonic of the link.
    auto* closeKey = new QShortcut(QKeySequence(QStringLiteral("Alt+C")), this);
    connect(closeKey, &QShortcut::activated, this, &QDialog::reject);

    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // The button is in no layout. Without this call it would appear with the dialog, on top of the
    // other contents.
    btnCancel->hide();
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The program's picture beside its name and version; the addresses
    // below, the Close link at the foot, set off by a rule.
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgProgram"));
    picture->setPixmap(ApplicationIcon().pixmap(64, 64));
    picture->setAlignment(Qt::AlignTop);
    rxreLicence->setFrameShape(QFrame::NoFrame);
    rxreLicence->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rxreLicence->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the dialog's own background show through, so the read-only editor looks like plain text
    // on the window.
    rxreLicence->viewport()->setAutoFillBackground(false);
    QFont larger = rxreLicence->font();
    // A quarter larger than the default: 8 points become 10.
    larger.setPointSizeF(larger.pointSizeF() * 1.25);
    rxreLicence->setFont(larger);
    // FillAboutBox writes three lines (title, blank line, version), and the fourth leaves room for
    // the document's margins. Longer text needs a larger factor, as the scroll bars are switched
    // off.
    rxreLicence->setFixedHeight(QFontMetrics(larger).lineSpacing() * 4);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(16);
    heading->addWidget(picture);
    heading->addWidget(rxreLicence, 1);

    auto* links = new QGridLayout;
    links->setHorizontalSpacing(12);
    links->addWidget(lblHomePageCaption, 0, 0);
    links->addWidget(lblHomePage, 0, 1);
    links->addWidget(lblEmailCaption, 1, 0);
    links->addWidget(lblEmail, 1, 1);
    links->setColumnStretch(1, 1);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(18, 18, 18, 12);
    main->addLayout(heading);
    main->addSpacing(8);
    main->addLayout(links);
    main->addSpacing(8);
    main->addWidget(rule);
    main->addWidget(lblClose, 0, Qt::AlignRight);
    setMinimumWidth(420);
    // Gives the window its final size from the finished layout, which the centring in ShowAboutBox
    // relies on.
    adjustSize();
    widgets::giveWindowEdge(this);
}

// With a selection, gives the format at the cursor; without one, the format that newly typed text
// would get.
QTextCharFormat CurrentTextAttributes(const QTextEdit* RichEdit) {
    const QTextCursor cursor = RichEdit->textCursor();
    if (cursor.hasSelection()) {
        return cursor.charFormat();
    }
    return RichEdit->currentCharFormat();
}

// Clears the editor first, so filling the same box again replaces the text. Both formats start
// from the editor's current one and differ only in weight, which keeps the enlarged font set by
// the dialog.
void FillAboutBox(TfrmAbout& box) {
    QTextEdit* text = box.rxreLicence;
    text->clear();
    QTextCursor cursor(text->document());
    QTextCharFormat bold = CurrentTextAttributes(text);
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(ProductTitle, bold);
    QTextCharFormat plain = bold;
    plain.setFontWeight(QFont::Normal);
    // The first block ends the title's line and the second leaves one line blank before the
    // version.
    cursor.insertBlock(QTextBlockFormat(), plain);
    cursor.insertBlock(QTextBlockFormat(), plain);
    // The C locale fixes the decimal point whatever the user's regional settings, and two decimals
    // are always written: 2.5 would show as 2.50.
    cursor.insertText(QStringLiteral("Version ") + QLocale::c().toString(ProgramVersion, 'f', 2),
                      plain);
    text->moveCursor(QTextCursor::Start);
}

// The box lives on the stack and exec() blocks until it is closed, so nothing is left to delete.
// With no active window the parent is null and the dialog stands alone.
void ShowAboutBox() {
    TfrmAbout box(QApplication::activeWindow());
    FillAboutBox(box);
    widgets::centreOnScreen(&box);
    box.exec();
}
