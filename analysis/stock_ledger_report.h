#pragma once

#include "analysis/engine/costing.h"
#include "reports/report_view_form.h"

#include <QHash>

#include <functional>
#include <vector>

class TModuleSwitcher;
namespace report {
class PrintContext;
}

// What the two card forms share: the card built from the choices of the
// criteria form (module 30), its rows in dm.tblStockMovement, the drawing
// of a row and the summary. The costing, rows and running values come
// from the costing engine, so every pass of the report prints the same.
class TStockLedgerCard : public TfrmReportView {
    Q_OBJECT
  public:
    TStockLedgerCard(TModuleSwitcher& switcher, const QString& TemplateName,
                     TLayoutBuilder BuiltIn);

    void DeactivateModule() override;

    // The last card built.
    const std::vector<costing::TCardRow>& Rows() const { return rows_; }
    const costing::TCostTotals& Totals() const { return totals_; }

  protected:
    // Builds the card of a method and prints it into the viewer.
    void ShowCard(costing::TCostMethod Method);

  private:
    using TRowValue = std::function<QVariant(const costing::TCardRow&)>;

    void BuildMovements(costing::TCostMethod Method);
    const costing::TCardRow* CurrentRow(const report::PrintContext& ctx) const;
    void ReportBeforePrint(report::PrintContext& ctx);
    void DetailBeforePrint(report::PrintContext& ctx);
    void SetCalcs();
    // Whether a detail component prints on a row: the receipt columns on
    // receipts, the issue columns on issues, the type label in the date's
    // place on openings; any other component on every row.
    static bool PrintsOn(const QString& name, const costing::TCardRow& row);
    // The text a detail component prints on the card's row `record`.
    QString DetailText(report::PrintContext& ctx, const report::TextComponent& text,
                       int record) const;
    // Gives each column of the detail band the width its texts need (the
    // headings over it included), taking the room from columns wider than
    // theirs, and moves the headings with their columns.
    void FitColumns(report::PrintContext& ctx);

    TModuleSwitcher& switcher_;
    std::vector<costing::TCardRow> rows_;
    costing::TCostTotals totals_;
    QString uom_;        // the item's base unit
    QString heading_;    // "Stock Ledger Card - FIFO Method"
    QString caption_;    // "Item ID : ..."
    QString stockDate_;  // the summary's "Stock status as at :"
    // The detail variables' values of a row, by name.
    QHash<QString, TRowValue> detailValues_;
};

// Modules 52 (FIFO) and 53 (LIFO): report rptStockLedger.
class TfrmReportStockLedger : public TStockLedgerCard {
    Q_OBJECT
  public:
    explicit TfrmReportStockLedger(TModuleSwitcher& switcher);

    void ActivateModule() override { ActivateModuleFIFO(); }
    void ActivateModuleAs(TModuleNo module) override;
    void ActivateModuleFIFO();
    void ActivateModuleLIFO();
};

// Module 54 (weighted average): report rptWeightedAverage.
class TfrmReportStockLedgerWA : public TStockLedgerCard {
    Q_OBJECT
  public:
    explicit TfrmReportStockLedgerWA(TModuleSwitcher& switcher);

    void ActivateModule() override;
};

// What the analysis reports share of the report options: the title and
// the mascot shown with the ShowMascot preference, the currency labels.
void ApplyReportOptions(report::PrintContext& ctx);
// With the ReportHighLight preference a shape still white takes the
// colour; without it the shape is white. False when the layout lacks it.
bool HighlightShape(report::PrintContext& ctx, const QString& name, const QColor& colour);
