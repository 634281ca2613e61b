#pragma once

#include "data/file_associations.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// The question of the start-up check whether the program may take over a
// file type that another program holds: "Yes", "No", "Yes To All",
// "No To All" and "Do not ask me again". The box's state is stored as the
// "AssociateRegistry" answer (RegSettings, classes root) when a button
// closes the prompt.
class TfrmAssociateRegistry : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmAssociateRegistry(QWidget* parent = nullptr);

    // Message and picture for ".zqv", ".zqb" or ".zqt".
    void SetupDataFileQuestion();
    void SetupBackupFileQuestion();
    void SetupTemplateFileQuestion();
    void SetupQuestion(TFileType type);

    // The picture shown (0 company file, 1 backup file, 2 template).
    int Picture() const { return picture_; }

    QLabel* lblMessage;
    QLabel* imgIcon;
    QPushButton* btnYes;
    QPushButton* btnNo;
    QPushButton* btnYesToAll;
    QPushButton* btnNoToAll;
    QCheckBox* chkNoAsk;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void answer(int result);
    int picture_ = 0;
};

// The start-up check's prompt: sets the window up for the type, shows it
// modally and returns the button's result (Escape counts as "No").
class TAssociateRegistryPrompt : public TAssociationPrompt {
  public:
    int Ask(TFileType type) override;
};
