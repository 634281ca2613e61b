#include "analysis/stock_ledger_report.h"

#include "analysis/engine/cost_reader.h"
#include "analysis/layouts/analysis_layouts.h"
#include "analysis/stock_ledger_form.h"
#include "app/icon_table.h"
#include "app/module_switcher.h"
#include "app/progress_ani.h"
#include "data/app_context.h"
#include "data/progress.h"
#include "data/reg_settings.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/db/connection.h"
#include "platform/report/report.h"

#include <QLocale>

using costing::TCardRow;
using costing::TCostMethod;
namespace L = analysis_layout;

namespace {

QString Name(const char* name) {
    return QString::fromLatin1(name);
}

QString ShortDate(const QDate& date) {
    return QLocale().toString(date, QLocale::ShortFormat);
}

QVariant Money(db::Currency value) {
    return QVariant::fromValue(value);
}

}  // namespace

void ApplyReportOptions(report::PrintContext& ctx) {
    const bool mascot = RegSettings().ShowMascot;
    ctx.setVisible(Name(L::kTitle), mascot);
    ctx.setVisible(Name(L::kMascot), mascot);
    if (report::ImageComponent* image = ctx.image(Name(L::kMascot))) {
        image->image = ApplicationIcon().pixmap(128).toImage();
    }
    // A locale without a currency of its own (the plain C locale) gets the
    // dollar the summaries print.
    QString symbol = QLocale().currencySymbol(QLocale::CurrencySymbol);
    if (symbol.isEmpty()) {
        symbol = QStringLiteral("$");
    }
    const QString currency = QStringLiteral("(") + symbol + u')';
    for (int i = 1; ctx.setText(Name(L::kCurrency) + QString::number(i), currency); ++i) {
    }
}

bool HighlightShape(report::PrintContext& ctx, const QString& name, const QColor& colour) {
    report::ShapeComponent* shape = ctx.shape(name);
    if (shape == nullptr) {
        return false;
    }
    if (!RegSettings().ReportHighLight) {
        shape->brush = Qt::white;
    } else if (shape->brush == QColor(Qt::white)) {
        shape->brush = colour;
    }
    return true;
}

// ------------------------------------------------------------------ card

TStockLedgerCard::TStockLedgerCard(TModuleSwitcher& switcher, const QString& TemplateName,
                                   TLayoutBuilder BuiltIn)
    : TfrmReportView(TemplateName, BuiltIn), switcher_(switcher) {
    AppContext* context = AppContext::current();
    if (context != nullptr && context->dm) {
        Report().addPipeline(std::make_shared<report::DataSetPipeline>(
            Name(L::kMovements), &context->dm->tblStockMovement));
    }
    // The report's own name and its detail band's, whatever a redesigned
    // layout calls them.
    Report().setBeforePrint(QString(),
                            [this](report::PrintContext& ctx) { ReportBeforePrint(ctx); });
    for (const char* band : {"ppDetailBand1", "ppDetailBand2"}) {
        Report().setBeforePrint(Name(band),
                                [this](report::PrintContext& ctx) { DetailBeforePrint(ctx); });
    }
    SetCalcs();
}

void TStockLedgerCard::SetCalcs() {
    using Value = std::function<QVariant(const TCardRow&)>;
    const std::pair<const char*, Value> detail[] = {
        {L::kInColumns[3], [](const TCardRow& r) { return Money(r.TotalCostIn); }},
        {L::kOutColumns[3], [](const TCardRow& r) { return Money(r.TotalCostOut); }},
        {L::kCostOut, [](const TCardRow& r) { return Money(r.CostOut); }},
        {L::kBalanceColumns[0], [](const TCardRow& r) { return QVariant(r.BalQty); }},
        {L::kBalanceColumns[1], [this](const TCardRow&) { return QVariant(uom_); }},
        {L::kBalanceColumns[2], [](const TCardRow& r) { return Money(r.BalCost); }},
        {L::kBalanceColumns[3], [](const TCardRow& r) { return Money(r.BalTotal); }},
        {L::kBalanceUOM, [this](const TCardRow&) { return QVariant(uom_); }},
    };
    for (const auto& [name, value] : detail) {
        Report().setCalc(Name(name), [this, value](report::PrintContext& ctx, QVariant& v) {
            const TCardRow* row = CurrentRow(ctx);
            v = row ? value(*row) : QVariant();
        });
    }
    // The summary: the three values that reduce the stock print negated.
    const costing::TCostTotals& t = totals_;
    const std::pair<const char*, std::function<QVariant()>> summary[] = {
        {"ppVStockDate", [this] { return QVariant(stockDate_); }},
        {"ppVOpeningStock", [&t] { return Money(t.Opening); }},
        {"ppVPurchase", [&t] { return Money(t.Purchase); }},
        {"ppVCostOfGoodsSold", [&t] { return Money(-t.CostOfGoodsSold); }},
        {"ppVAdjustmentValue", [&t] { return Money(-t.AdjustmentValue); }},
        {"ppVWriteOffValue", [&t] { return Money(-t.WriteOff); }},
        {"ppVClosingStock", [&t] { return Money(t.Closing); }},
        {"ppVUOM", [this] { return QVariant(uom_); }},
        {"ppVOpeningBal", [&t] { return QVariant(t.OpeningQty); }},
        {"ppVPurchaseQty", [&t] { return QVariant(t.PurchaseQty); }},
        {"ppVSoldQty", [&t] { return QVariant(t.SoldQty); }},
        {"ppVAdjustmentQty", [&t] { return QVariant(t.AdjustmentQty); }},
        {"ppVClosingBalance", [&t] { return QVariant(t.ClosingQty); }},
    };
    for (const auto& [name, value] : summary) {
        Report().setCalc(Name(name), [value](report::PrintContext&, QVariant& v) { v = value(); });
    }
}

const TCardRow* TStockLedgerCard::CurrentRow(const report::PrintContext& ctx) const {
    const report::Pipeline* movements = ctx.pipeline(Name(L::kMovements));
    const int at = movements ? movements->current() : -1;
    return at >= 0 && at < int(rows_.size()) ? &rows_[std::size_t(at)] : nullptr;
}

void TStockLedgerCard::ShowCard(TCostMethod Method) {
    const QString title = QString::fromLatin1(costing::MethodInfo(Method).Title);
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(QStringLiteral("Report : Stock Ledger Card - ") + title);
    main.SetHeaderImage(-1);
    BuildMovements(Method);
    heading_ = QStringLiteral("Stock Ledger Card - ") + title;
    PrintToScreen();
}

void TStockLedgerCard::BuildMovements(TCostMethod Method) {
    const auto* criteria = switcher_.FormAs<TfrmInterfaceStockLedger>(30);
    const QString item = criteria ? criteria->ItemID() : QString();
    const costing::TCostPlace place = criteria ? criteria->Place() : costing::TCostPlace();
    caption_ = QStringLiteral("Item ID : ") + item;
    if (place.LocID) {
        caption_ += QStringLiteral(" and Loc ID : ") + *place.LocID;
    }
    caption_ += place.CutDate
                    ? QStringLiteral(" as at ") + ShortDate(*place.CutDate)
                    : QStringLiteral(" Up-To-Date (") + ShortDate(QDate::currentDate()) + u')';
    const QDate picker = criteria ? criteria->PickerDate() : QDate::currentDate();
    stockDate_ = place.CutDate ? ShortDate(picker)
                               : QStringLiteral("Up-To-Date (") + ShortDate(picker) + u')';

    TProgressAniProgress progress;
    TProgressScope steps(&progress, QString(), 3);
    rows_.clear();
    totals_ = costing::TCostTotals();
    dm().tblStockMovement.close();
    db::Connection& company = dm().InvDatabase;
    uom_ =
        company.scalar(QStringLiteral("SELECT UOM FROM Item WHERE ItemID = ?"), {item}).toString();
    const costing::TItemMovements movements = costing::ReadItemMovements(company, item, place);
    steps.StepIt();
    totals_ = costing::CostItem(Method, movements, &rows_);
    steps.StepIt();
    costing::FillMovements(dm().tblStockMovement, item, rows_);
    steps.StepIt();
}

void TStockLedgerCard::DeactivateModule() {
    if (AppContext::current() != nullptr && AppContext::current()->currentUser) {
        CurrentUser().EndGrant(QStringLiteral("Report_StockLedgerCard"));
    }
}

void TStockLedgerCard::ReportBeforePrint(report::PrintContext& ctx) {
    ApplyReportOptions(ctx);
    ctx.setText(Name(L::kHeading), heading_);
    ctx.setText(Name(L::kCaption), caption_);
    HighlightShape(ctx, Name(L::kHeaderShape), QColor(0xC0, 0xC0, 0xC0));  // silver
}

void TStockLedgerCard::DetailBeforePrint(report::PrintContext& ctx) {
    const TCardRow* row = CurrentRow(ctx);
    if (row == nullptr) {
        return;
    }
    const bool in = row->IsIn();
    const bool opening = row->Action == costing::kOpeningAction;
    const QColor ink = row->State != 0 ? QColor(Qt::blue) : QColor(Qt::black);
    auto draw = [&](const char* name, bool visible, const QColor& color) {
        ctx.setVisible(Name(name), visible);
        if (report::TextComponent* text = ctx.text(Name(name))) {
            text->color = color;
            text->font.italic = row->State != 0;
        }
    };
    for (const char* name : L::kInColumns) {
        draw(name, in, ink);
    }
    for (const char* name : L::kOutColumns) {
        draw(name, !in, ink);
    }
    draw(L::kCostOut, !in, ink);
    draw(L::kBalance, in, Qt::black);
    draw(L::kBalanceUOM, in, Qt::black);
    draw(L::kTranDate, !opening, ink);
    ctx.setVisible(Name(L::kType), opening);
    ctx.setText(Name(L::kType), row->LocID + QStringLiteral(" B/F"));
}

// ------------------------------------------------------------------ views

TfrmReportStockLedger::TfrmReportStockLedger(TModuleSwitcher& switcher)
    : TStockLedgerCard(switcher, QStringLiteral("Stock Ledger LIFO-FIFO"),
                       &analysis_layout::StockLedgerLayout) {
    setObjectName(QStringLiteral("frmReportStockLedger"));
}

void TfrmReportStockLedger::ActivateModuleAs(TModuleNo module) {
    if (module == 53) {
        ActivateModuleLIFO();
    } else {
        ActivateModuleFIFO();
    }
}

void TfrmReportStockLedger::ActivateModuleFIFO() {
    ShowCard(TCostMethod::FIFO);
}

void TfrmReportStockLedger::ActivateModuleLIFO() {
    ShowCard(TCostMethod::LIFO);
}

TfrmReportStockLedgerWA::TfrmReportStockLedgerWA(TModuleSwitcher& switcher)
    : TStockLedgerCard(switcher, QStringLiteral("Stock Ledger Weighted Average"),
                       &analysis_layout::WeightedAverageLedgerLayout) {
    setObjectName(QStringLiteral("frmReportStockLedgerWA"));
}

void TfrmReportStockLedgerWA::ActivateModule() {
    ShowCard(TCostMethod::WeightedAverage);
}
