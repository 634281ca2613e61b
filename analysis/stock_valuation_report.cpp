/*
 * Values the chosen items by one costing method, stores the result and shows it as a printed
 * report. ActivateModule picks the method from the criteria form (module 51), and the three
 * drivers all lead to Valuate. Valuate costs the items, checks the total, fills the items_
 * pipeline, stores the columns and prints, in that order. Printing calls back into
 * rptStockValuationBeforePrint, which uses the heading_ and caption_ that Valuate set beforehand.
 */
#include "analysis/stock_valuation_report.h"

#include "analysis/layouts/analysis_layouts.h"
#include "analysis/stock_ledger_report.h"
#include "analysis/stock_valuation_form.h"
#include "app/module_switcher.h"
#include "app/progress_ani.h"
#include "data/app_context.h"
#include "data/reg_settings.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/db/date_text.h"
#include "platform/report/report.h"

#include <QLocale>

namespace L = analysis_layout;

namespace {

// The order is a contract with Valuate, which adds each row by position: the six item fields
// first, then the valuation columns in the order StoredValues gives them. A field added here needs
// its value at the same place there.
QStringList ItemFields() {
    QStringList fields{"ItemID", "ItemDesc", "UOM", "Category", "Class", "ProductGroup"};
    return fields + costing::ValuationColumns();
}

}  // namespace

TfrmReportStockValuation::TfrmReportStockValuation(TModuleSwitcher& switcher)
    : TfrmReportView(QStringLiteral("Stock Valuation"), &analysis_layout::StockValuationLayout),
      switcher_(switcher) {
    setObjectName(QStringLiteral("frmReportStockValuation"));
    // The pipeline is shared with the report and registered once; each run only replaces its rows.
    items_ = std::make_shared<report::ValuesPipeline>(QString::fromLatin1(L::kItems), ItemFields());
    Report().addPipeline(items_);
    Report().setBeforePrint(
        QString(), [this](report::PrintContext& ctx) { rptStockValuationBeforePrint(ctx); });
}

void TfrmReportStockValuation::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderImage(-1);
    const auto* criteria = switcher_.FormAs<TfrmInterfaceStockValuation>(51);
    // Without the criteria form the method falls back to index 0, FIFO. An index outside 0 to 2,
    // such as -1 for no selection, values and prints nothing.
    switch (criteria ? criteria->MethodIndex() : 0) {
        case 0:
            ValuateFIFO();
            break;
        case 1:
            ValuateLIFO();
            break;
        case 2:
            ValuateWeightedAverage();
            break;
        default:
            break;
    }
}

void TfrmReportStockValuation::ValuateFIFO() {
    Valuate(costing::TCostMethod::FIFO);
}

void TfrmReportStockValuation::ValuateLIFO() {
    Valuate(costing::TCostMethod::LIFO);
}

void TfrmReportStockValuation::ValuateWeightedAverage() {
    Valuate(costing::TCostMethod::WeightedAverage);
}

void TfrmReportStockValuation::Valuate(costing::TCostMethod Method) {
    const QString title = QString::fromLatin1(costing::MethodInfo(Method).Title);
    switcher_.MainWindow().SetHeaderCaption(QStringLiteral("Report : Stock Valuation - ") + title);
    const auto* criteria = switcher_.FormAs<TfrmInterfaceStockValuation>(51);
    costing::TValuationChoice choice;
    choice.Method = Method;
    QString location = QStringLiteral("All");
    QDate picker = QDate::currentDate();
    bool byDate = false;
    // Without the criteria form the defaults above stand: location "All", no cut date and a
    // default filter and place.
    if (criteria) {
        choice.Filter = criteria->ItemFilter();
        choice.Place = criteria->Place();
        location = criteria->LocationText();
        picker = criteria->PickerDate();
        byDate = criteria->ByDate();
    }
    heading_ = QStringLiteral("Stock Valuation - ") + title;
    // The parentheses make the location follow either form of the date. With a cut date the text
    // names that date; without one it reads "Up-To-Date" with today's date in brackets.
    caption_ = (byDate ? QStringLiteral("Stock status as at : ") + db::shortDateText(picker)
                       : QStringLiteral("Stock status as at : Up-To-Date (") +
                             db::shortDateText(QDate::currentDate()) + u')') +
               QStringLiteral(" for Location : ") + location;

    // Every item is costed first; the twelve columns are then written in
    // one transaction, so a failure leaves the last valuation as it was.
    std::vector<costing::TItemValuation> run;
    {
        // The inner block ends the progress display as soon as the costing is done, or when it
        // throws.
        TProgressAniProgress progress(50);
        run = costing::ValueItems(dm().InvDatabase, choice, &progress);
    }
    // The report's total is refused here, before anything is stored, not
    // halfway through printing.
    costing::TotalClosing(run);
    // An exception from the costing or the total check leaves before this line, so run_ and the
    // pipeline's rows still belong to the previous run.
    run_ = std::move(run);
    items_->clear();
    for (const costing::TItemValuation& v : run_) {
        QVariantList row{v.Item.ItemID,   v.Item.ItemDesc, v.Item.UOM,
                         v.Item.Category, v.Item.Class,    v.Item.ProductGroup};
        row += costing::StoredValues(v.Totals);
        items_->addRow(row);
    }
    // An exception here skips the printing, so pages are shown only for a valuation that was
    // stored.
    costing::StoreValuation(dm().InvDatabase, run_);
    PrintToScreen();
}

// Ends the same grant as the criteria form does, and is skipped when no user is logged on.
void TfrmReportStockValuation::DeactivateModule() {
    if (AppContext::current() != nullptr && AppContext::current()->currentUser) {
        CurrentUser().EndGrant(QStringLiteral("Report_StockValuation"));
    }
}

void TfrmReportStockValuation::rptStockValuationBeforePrint(report::PrintContext& ctx) {
    ApplyReportOptions(ctx);
    ctx.setText(QString::fromLatin1(L::kHeading), heading_);
    ctx.setText(QString::fromLatin1(L::kCaption), caption_);
    // The text colour follows the same preference as the shapes behind it: white on the blue
    // shapes when highlighting is on, black on white when it is off. Changing one without the
    // other could make the text unreadable.
    const bool highlight = RegSettings().ReportHighLight;
    for (const char* name : {L::kGroupShape, L::kSummaryShape}) {
        HighlightShape(ctx, QString::fromLatin1(name), Qt::blue);
    }
    for (const char* name : L::kHighlightTexts) {
        // The lookup gives null for a name the layout does not have, and that text is skipped.
        if (report::TextComponent* text = ctx.text(QString::fromLatin1(name))) {
            text->color = highlight ? Qt::white : Qt::black;
        }
    }
}
