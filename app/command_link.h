#pragma once

#include "app/about_box.h"

#include <QString>

class QAbstractButton;

// A command of the shell's small windows (welcome screen, backup, restore)
// shown as a link: black, light blue under the mouse. Its caption marks
// the key letter with "&" ("&Backup"), which is shown underlined; Alt and
// that letter run it while it is enabled and visible (`TriggerMnemonic`).
class TCommandLink : public TLinkLabel {
    Q_OBJECT
  public:
    TCommandLink(const QString& caption, const QString& hint, QWidget* parent = nullptr);

    // The caption as given, "&" included.
    const QString& Caption() const { return caption_; }
    // The key letter, upper case; null when the caption has none.
    QChar Mnemonic() const;
    // Clicks the link when it can be used.
    void Click();
    // The link Enter runs in its window, drawn bold as a dialog draws its
    // default button apart.
    void SetDefault(bool on);
    bool IsDefault() const { return default_; }

  private:
    QString caption_;
    bool default_ = false;
};

// The caption as rich text: the letter after a single "&" underlined, "&&"
// shown as one "&".
QString MnemonicHtml(const QString& caption);

// Runs the enabled and visible link below `root` whose key letter is
// `letter`; false when there is none.
bool TriggerMnemonic(QWidget* root, QChar letter);
