#pragma once

// What the master-data forms share on screen: the list of units, the price
// rules between the cost, margin and price edits of the item card and the
// quick item dialog, and their picture box and picture choice.

#include <QByteArray>
#include <QLabel>

#include <exception>
#include <functional>
#include <vector>

struct TMaintenanceWork;

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QTabWidget;
namespace grid {
struct GridColumn;
}
namespace widgets {
class FillPanel;
class MoneyEdit;
}  // namespace widgets

// The add of a quick entry dialog: `add` runs with the frame's work (the
// company file, the logged-on user, the log, a progress window and the
// dense-row notice) under the hourglass; a failure shows `errorText` of it
// once the transaction has ended. True when the record was added.
bool RunQuickAdd(const std::function<void(const TMaintenanceWork& work)>& add,
                 const std::function<QString(const std::exception& error)>& errorText);

// ----- the parts of a card, named as the tests find them

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy = nullptr);
// A text edit that takes at most `width` characters (the column's width).
QLineEdit* NewEdit(QWidget* parent, const char* name, int width);
// An edit of money (the program's currency format) or of a percentage.
widgets::MoneyEdit* NewMoneyEdit(QWidget* parent, const char* name, const QString& format);
QString CurrencyFormat();
inline const QString PercentFormat = QStringLiteral(",0.00;(,0.00)");
// An editable box for a pick list's texts of at most `width` characters.
QComboBox* NewPickList(QWidget* parent, const char* name, int width);
// A tab whose contents lie on a panel that takes the shared background.
widgets::FillPanel* NewTabPanel(QTabWidget* tabs, QWidget** page, const char* pageName,
                                const char* panelName, const QString& title);

// The read-only columns of a list grid: each field with its caption (the
// field's name when the caption is empty) and whether it starts shown.
struct TListColumn {
    const char* Field;
    const char* Caption;
    bool Visible = true;
};
std::vector<grid::GridColumn> ListGridColumns(const std::vector<TListColumn>& columns);

// Fills `box` with every UOMID of dm's tblUOM in table order, none chosen.
void FillUnitList(QComboBox* box);

// The price rules on the edits: the price from a changed cost or margin,
// the margin from a changed price (kept when the cost is 0). The edit set
// does not run its own rule back.
void ApplyPriceFromMargin(const widgets::MoneyEdit* UCost, const widgets::MoneyEdit* ProfitMargin,
                          widgets::MoneyEdit* UPrice);
void ApplyMarginFromPrice(const widgets::MoneyEdit* UCost, widgets::MoneyEdit* ProfitMargin,
                          const widgets::MoneyEdit* UPrice);

// A framed box that shows a picture from its stored bytes, scaled to fit,
// and tells of a double click; with a menu, a right click opens it.
class TPictureBox : public QLabel {
    Q_OBJECT
  public:
    explicit TPictureBox(QWidget* parent = nullptr, QMenu* menu = nullptr);

    // Shows the picture stored as `bytes`; an empty box for none.
    void SetPicture(const QByteArray& bytes);

  signals:
    void doubleClicked();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    QMenu* menu_;
};

// Asks for an item's picture (the chooser when given, else the open dialog
// with the item picture's title and filter) and reads it: false when the
// user cancels or the file is no picture (the user has been told).
bool ChooseItemPicture(QWidget* parent, const std::function<QString()>& chooser, QByteArray* bytes);
