#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QAction;
class QListWidget;
class QListWidgetItem;
class QToolBar;

namespace widgets {

// A tool bar's buttons as a list of the actions' object names, with "-"
// for a separator; it fits in one settings value (joined with commas).
inline const QString ToolBarSeparator = QStringLiteral("-");

QStringList toolBarLayout(const QToolBar* bar);
// Refills the bar from `layout`, taking each action from `available` by
// object name; names that are not available are left out, and so are
// separators at either end or doubled.
void applyToolBarLayout(QToolBar* bar, const QStringList& layout, const QList<QAction*>& available);

// Flat: the buttons are drawn only under the mouse (and while checked);
// standard: every button is drawn raised. Applies to the buttons the bar
// holds now, so it is applied again after the bar was refilled.
void setToolBarFlat(QToolBar* bar, bool flat);
bool isToolBarFlat(const QToolBar* bar);

// The customise dialog of a tool bar: the commands that can be placed on
// the left, the bar's buttons on the right, with buttons to add, remove,
// reorder, add separators and go back to the default.
class ToolBarCustomizeDialog : public QDialog {
    Q_OBJECT
  public:
    ToolBarCustomizeDialog(const QList<QAction*>& available, const QStringList& current,
                           const QStringList& defaults, QWidget* parent = nullptr);

    QStringList editedLayout() const;

    QListWidget* lstCommands;
    QListWidget* lstButtons;

    void addSelected();
    void addSeparator();
    void removeSelected();
    void moveSelected(int step);
    void resetToDefault();

  private:
    void fill(const QStringList& layout);
    QListWidgetItem* makeItem(const QString& name) const;

    QList<QAction*> available_;
    QStringList defaults_;
};

}  // namespace widgets
