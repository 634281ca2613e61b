#pragma once

// What the master-data forms share on screen: the list of units, the price
// rules between the cost, margin and price edits of the item card and the
// quick item dialog, and their picture box and picture choice.

#include <QByteArray>
#include <QLabel>

#include <functional>

class QComboBox;
class QMenu;
namespace widgets {
class MoneyEdit;
}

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
