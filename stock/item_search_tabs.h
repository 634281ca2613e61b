#pragma once

// The two tabs that bring lines into a new document besides typing them,
// on the receipt and opening-balance forms and on the eight trade forms:
// "Search" finds items by category, class, group or ID and adds the chosen
// one as a line; "Reference" finds a saved trade document by kind and
// number and copies all its lines. Both fill dm's line buffer and leave the
// footer to the form, through ILineTabsForm. The offset pages show the
// Reference tab for looking only.

#include "stock/line_tabs_form.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
namespace db {
class DataSet;
class DataSetModel;
}  // namespace db
namespace grid {
class DataGrid;
}
namespace widgets {
class FillPanel;
}

class TfrmItemSearchTab : public QWidget {
    Q_OBJECT
  public:
    TfrmItemSearchTab(ILineTabsForm& form, QWidget* parent);
    ~TfrmItemSearchTab() override;

    // Entering the module: no query, no item ID.
    void Reset();

    void btnQueryClick();
    void btnAddClick();

    widgets::FillPanel* pnlSearch;
    QGroupBox* gbCriteria;
    QLabel* rxlblSearchCategory;
    QComboBox* cbSearchCategory;
    QLabel* rxlblSearchClass;
    QComboBox* cbSearchClass;
    QLabel* rxlblSearchGroup;
    QComboBox* cbSearchGroup;
    QLabel* lblSearchItemID;
    QLineEdit* edSearchItemID;
    QPushButton* btnQuery;
    QPushButton* btnAdd;
    grid::DataGrid* dxdbgSearch;

  private:
    // Runs the search shown again, on the item it was on.
    void readResultAgain();

    ILineTabsForm& form_;
    std::unique_ptr<db::DataSetModel> model_;
};

class TfrmReferenceTab : public QWidget {
    Q_OBJECT
  public:
    TfrmReferenceTab(ILineTabsForm& form, QWidget* parent);
    // A look at a trade document's lines that copies nothing (Find only),
    // beside the offset pages.
    explicit TfrmReferenceTab(QWidget* parent);
    ~TfrmReferenceTab() override;

    // New: no query, no kind, number 0, labels cleared.
    void Reset();
    // Whether Add is offered beside Find; a document whose lines come from
    // lots only looks (Find then stands where Add stood).
    void OfferCopy(bool offered);

    void bbtnFindClick();
    void bbtnAddClick();

    widgets::FillPanel* pnlDocHeader;
    QLabel* lblDocType;
    QComboBox* cbDocType;
    QLabel* lblDocNo;
    QSpinBox* ceDocNo;
    QPushButton* bbtnFind;
    QPushButton* bbtnAdd;
    QLabel* lblTarget;
    QLabel* lblVoided;
    grid::DataGrid* dxdbgDocDetail;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ILineTabsForm* form_;
    std::unique_ptr<db::DataSetModel> model_;
};

// Makes room for a new line at the end of the buffer: an edit under way is
// posted (or dropped when the engine refuses it) and a last line without
// an item is dropped, so that appending cannot be refused.
void PrepareBufferForAppend(db::DataSet& buffer);
