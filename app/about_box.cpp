#include "app/about_box.h"

#include "app/help.h"
#include "data/messages.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeySequence>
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
    setTextFormat(Qt::PlainText);
    paintState();
}

void TLinkLabel::setColours(const QColor& normal, const QColor& hover, bool underlineOnHover) {
    normal_ = normal;
    hover_ = hover;
    underlineOnHover_ = underlineOnHover;
    paintState();
}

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
    btnCancel->hide();
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* links = new QGridLayout;
    links->addWidget(lblHomePageCaption, 0, 0);
    links->addWidget(lblHomePage, 0, 1);
    links->addWidget(lblEmailCaption, 1, 0);
    links->addWidget(lblEmail, 1, 1);
    links->setColumnStretch(1, 1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(rxreLicence, 1);
    main->addLayout(links);
    main->addWidget(lblClose, 0, Qt::AlignRight);
    resize(420, 300);
}

QTextCharFormat CurrentTextAttributes(const QTextEdit* RichEdit) {
    const QTextCursor cursor = RichEdit->textCursor();
    if (cursor.hasSelection()) {
        return cursor.charFormat();
    }
    return RichEdit->currentCharFormat();
}

void FillAboutBox(TfrmAbout& box) {
    QTextEdit* text = box.rxreLicence;
    text->clear();
    QTextCursor cursor(text->document());
    QTextCharFormat bold = CurrentTextAttributes(text);
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(ProductTitle, bold);
    QTextCharFormat plain = bold;
    plain.setFontWeight(QFont::Normal);
    cursor.insertBlock(QTextBlockFormat(), plain);
    cursor.insertBlock(QTextBlockFormat(), plain);
    cursor.insertText(QStringLiteral("Version ") + QLocale::c().toString(ProgramVersion, 'f', 2),
                      plain);
    text->moveCursor(QTextCursor::Start);
}

void ShowAboutBox() {
    TfrmAbout box(QApplication::activeWindow());
    FillAboutBox(box);
    if (QScreen* screen = box.screen()) {
        box.move(screen->availableGeometry().center() - box.rect().center());
    }
    box.exec();
}
