#pragma once

#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QTextCharFormat>

class QPushButton;
class QTextEdit;

// A label that works as a link: its colour (and underline) change while
// the mouse is over it, and a click emits clicked().
class TLinkLabel : public QLabel {
    Q_OBJECT
  public:
    TLinkLabel(const QString& text, QWidget* parent = nullptr);
    void setColours(const QColor& normal, const QColor& hover, bool underlineOnHover);
    bool hovered() const { return hovered_; }

  signals:
    void clicked();

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void paintState();
    QColor normal_ = Qt::blue;
    QColor hover_ = Qt::red;
    bool underlineOnHover_ = true;
    bool hovered_ = false;
};

// The about box: the program's name and version, its home page and
// inquiry address as links, and a Close link (Escape closes too).
class TfrmAbout : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    QTextEdit* rxreLicence;
    QLabel* lblHomePageCaption;
    TLinkLabel* lblHomePage;
    QLabel* lblEmailCaption;
    TLinkLabel* lblEmail;
    TLinkLabel* lblClose;
    QPushButton* btnCancel;  // hidden; Escape
};

// The program's version as the about box shows it.
inline constexpr double ProgramVersion = 3.00;

// Fills a new about box as the program shows it (without showing it).
void FillAboutBox(TfrmAbout& box);
// Builds the about box, shows it modally and frees it.
void ShowAboutBox();

// The text attributes a rich edit applies at the caret: those of the
// selection when at least one character is selected, else those the next
// typed character gets.
QTextCharFormat CurrentTextAttributes(const QTextEdit* RichEdit);
