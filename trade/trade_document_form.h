#pragma once

// The one form of the eight trade documents (quotation, sales order,
// delivery order, cash order, invoice, purchase order, credit note, debit
// note), on the document frame (stock/document_frame.h) with the other
// document windows. A page "Display" lists the kind's saved documents; a
// page "Details" shows one document: a new one entered into the line
// buffer (priced by the line engine) or a saved one, read-only. Its tabs
// hold the header with the lines and the footer ("Main") and the
// addresses, terms and references ("Order Info"); while a new document is
// entered, also "Reference" (a saved document's lines copied) and
// "Search" (an item found and added), the stock documents' tabs
// (trade_line_tabs.cpp).
//
// What tells one kind from another comes from the kind table
// (trade/engine/trade_document_kind.h): captions, widget names, tables,
// rights, preferences, list columns, the party. The eight module classes
// only pass their kind. The footer's rules are TradeFooter's; the form
// shows its values and is the line engine's IDocumentFooter by handing the
// calls on to it. Saving, voiding and erasing are ITradeDocumentActions'.

#include "data/footer.h"
#include "master/maintenance_form.h"
#include "stock/document_frame.h"
#include "stock/document_frame_parts.h"
#include "stock/line_tabs_form.h"
#include "trade/engine/trade_document_engine.h"
#include "trade/engine/trade_document_kind.h"
#include "trade/engine/trade_footer.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class QTabWidget;
class QToolBar;
class IMainWindow;
class TModuleSwitcher;
class TOffsetPage;
class TUnitChoiceModel;
class TfrmItemSearchTab;
class TfrmReferenceTab;
namespace db {
class DataSet;
class DataSetModel;
}  // namespace db
namespace grid {
class DataGrid;
struct GridColumn;
}  // namespace grid
namespace widgets {
class FillPanel;
class LookupCombo;
class MoneyEdit;
}  // namespace widgets

class TfrmTradeDocument : public TDocumentFrame, public IDocumentFooter {
    Q_OBJECT
  public:
    TfrmTradeDocument(TModuleSwitcher& switcher, TradeDocumentKind kind);
    ~TfrmTradeDocument() override;

    const TradeDocumentKindInfo& Kind() const { return kind_; }

    // ----- module protocol
    void ActivateModule() override;
    void DeactivateModule() override;
    void PrepareReport() override;
    void RefreshBackground() override;

    // ----- the form's methods
    void EnableHeader(bool Enabled);
    void UpdateButtons() override;
    void EnableLookupLabels(bool Enabled);
    void AnchorTotals();
    void ApplyPanelBackground();
    // True when a new document was saved and committed.
    bool SaveDocument() override;

    // ----- handlers (New, Save, browsing and List are the frame's)
    void tbEditClick() override;
    void tbDeleteClick() override;
    void rxdblkContactChange();
    void cbTypeChange();
    void cbDelAddChange(QComboBox* list);
    void chkTax1Click(QCheckBox* box);

    // ----- IDocumentFooter, handed on to the footer model
    db::Currency grossTotal() const override;
    void setGrossTotal(db::Currency value) override;
    db::Currency discount() const override;
    db::Currency tax1() const override;
    db::Currency tax2() const override;
    db::Currency shippingCost() const override;
    db::Currency netTotal() const override;
    void setNetTotal(db::Currency value) override;
    db::Currency discountPercent() const override;
    void ceDiscChange() override;

    // ----- ILineTabsForm: the footer after Search Add and Reference Add
    void AfterSearchAdd() override;
    void AfterReferenceAdd() override;

    TradeFooter& Footer() { return footer_; }
    // The kind's header table (dm's tblInvoice ...) and detail table.
    db::DataSet& Header() const override;
    db::DataSet& Detail() const;
    // The number of the current header row; 0 for an empty list.
    qint64 CurrentDocNo() const;
    // The contact type of the document shown: the kind's, or from cbType.
    QString ContactType() const;

    // ----- what a save takes from the form
    // The header and footer of the new document as the controls show them.
    trade::TradeDocumentHeader CollectHeader() const;
    // The buffer's lines in order, after the lines that would not be saved
    // (no item or no quantity) were dropped from it.
    std::vector<trade::TradeDocumentLine> TakeBufferLines();
    // Puts the focus on the control a refused save is about.
    void FocusRefusal(trade::TradeField field, int line, const QString& column);

    // ----- the offset page: lines taken from lots (trade/trade_offset.cpp)
    void tbOffsetClick();
    // True when the picks became the lines; a refusal has been shown and
    // the page stays.
    bool tbConfirmClick();
    void tbClearClick();

    // ----- parts (object names as the kind names them; the pages,
    // toolbars, list and lines grids, and the offset page beside the
    // document, pgOffset, are the frame's)
    QTabWidget* pcMain;
    QWidget* tsMain;
    QWidget* tsOrderInfo;
    // Main: the header ...
    widgets::FillPanel* pnlHeader;
    QLabel* lblNumber;
    QLineEdit* edNumber;  // edInvNo ...
    QLabel* lblDate;
    QDateEdit* dtpDate;
    QLabel* lblType = nullptr;  // credit and debit note
    QComboBox* cbType = nullptr;
    QLabel* lblContact;
    widgets::LookupCombo* rxdblkContact;
    QLabel* lblContactName;  // lblCustomerName or lblTargetName
    QLabel* lblDocVoided;
    QLabel* rxlblStatus;
    QComboBox* cbStatus;
    // ... the lines (dxdbgDetail) and the footer.
    widgets::FillPanel* pnlFooter;
    QLabel* lblGrossTotal;
    widgets::MoneyEdit* ceGrossTotal;
    QLabel* lblDisc;
    widgets::MoneyEdit* ceDisc;
    QLabel* lblDiscount;
    widgets::MoneyEdit* ceDiscount;
    QCheckBox* chkTax1;
    QLabel* lblTax1;
    widgets::MoneyEdit* ceTax1;
    QCheckBox* chkTax2;
    QLabel* lblTax2;
    widgets::MoneyEdit* ceTax2;
    QLabel* lblShpCost;
    widgets::MoneyEdit* ceShpCost;
    QLabel* lblNetTotal;
    widgets::MoneyEdit* ceNetTotal;
    // Order Info.
    widgets::FillPanel* pnlOrderInfo;
    QLabel* lblBillingAdd;
    QComboBox* cbBillingAdd;
    QPlainTextEdit* mmBillingAdd;
    QCheckBox* chkDelAdd;
    QComboBox* cbDelAdd;
    QPlainTextEdit* mmAddress;
    QLabel* lblOrdNo = nullptr;    // none on the quotation
    QLineEdit* edOrdNo = nullptr;  // edOrdNo, edYourQuoNo or edYourRefNo
    QLabel* lblRef;
    QLineEdit* edRefNo;
    QLabel* rxlblTerms;
    QComboBox* cbTerms;
    QLabel* rxlblAttention;
    QComboBox* cbAttention;
    QLabel* rxlblTakenBy;
    QComboBox* cbTakenBy;
    QLabel* rxlblRemarks;
    QComboBox* cbRemarks;
    QLabel* rxlblShipment;
    QComboBox* cbShipment;
    QLabel* rxlblSlsPerson;
    QComboBox* cbSlsPerson;
    QLabel* rxlblInst;
    QComboBox* cbInst;
    // Reference and Search, shown only while a new document is entered.
    TfrmReferenceTab* tsReference;
    TfrmItemSearchTab* tsSearch;

    // The list positions of the contact's mailing and shipping address.
    int BillingAddIndex = -1;
    int DelAddIndex = -1;

  protected:
    // ----- the frame's questions
    QString KeyField() const override { return QStringLiteral("DocNo"); }
    QVariant SavedDocumentKey() const override { return savedDocNo_; }
    void NewDocument() override;
    bool LinesFromPicks() const override { return issueMode(); }
    std::vector<QWidget*> DocumentPanels() const override;
    void DiscardDocument() override;
    void OnListShown() override;

  private:
    void buildDetailsPage();
    void buildHeader(QWidget* page);
    void buildFooter(QWidget* page);
    void buildOrderInfo();
    // Reference and Search (trade_line_tabs.cpp): built hidden; entering
    // the module resets the search and offers the copy outside issue mode;
    // New shows them (Search not in issue mode), Details hides them.
    void buildLineTabs();
    void enterLineTabs();
    void showLineTabs(bool newDocument);
    void bindTables();
    void bindLines(bool buffer);
    void showFooter();
    void showActionError(const std::exception& error);
    bool saveDocument();
    bool issueMode() const;
    // The offset page's part of building, New, a save and leaving.
    void buildOffsetPage();
    void offsetNewDocument();
    void offsetAfterSave(bool saved);
    void offsetClose();

    const TradeDocumentKindInfo& kind_;
    TradeFooter footer_;
    TDocumentFooterEdits totals_;
    std::unique_ptr<db::DataSetModel> contactModel_;
    QStringList batches_;
    qint64 savedDocNo_ = 0;
    // Issue mode: the lines the last Confirm made, with their lots as the
    // offset page read them, for the save to tell a lot changed since.
    std::vector<trade::TradeDocumentLine> confirmed_;
};

// The eight modules: each passes its kind.
class TfrmQuotation : public TfrmTradeDocument {
    Q_OBJECT
  public:
    explicit TfrmQuotation(TModuleSwitcher& switcher);
};
class TfrmSalesOrder : public TfrmTradeDocument {
    Q_OBJECT
  public:
    explicit TfrmSalesOrder(TModuleSwitcher& switcher);
};
class TfrmDeliveryOrder : public TfrmTradeDocument {
    Q_OBJECT
  public:
    explicit TfrmDeliveryOrder(TModuleSwitcher& switcher);
};
class TfrmCashOrder : public TfrmTradeDocument {
    Q_OBJECT
  public:
    explicit TfrmCashOrder(TModuleSwitcher& switcher);
};
class TfrmInvoice : public TfrmTradeDocument {
    Q_OBJECT
  public:
    explicit TfrmInvoice(TModuleSwitcher& switcher);
};
class TfrmPurchaseOrder : public TfrmTradeDocument {
    Q_OBJECT
  public:
    explicit TfrmPurchaseOrder(TModuleSwitcher& switcher);
};
class TfrmCreditNote : public TfrmTradeDocument {
    Q_OBJECT
  public:
    explicit TfrmCreditNote(TModuleSwitcher& switcher);
};
class TfrmDebitNote : public TfrmTradeDocument {
    Q_OBJECT
  public:
    explicit TfrmDebitNote(TModuleSwitcher& switcher);
};

// Registers the eight forms with their module numbers.
class TModuleRegistry;
void RegisterTradeDocumentForms(TModuleRegistry& registry);
