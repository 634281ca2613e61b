/*
 * Costs the movements of one item and prints them as a stock ledger card. ShowCard starts each
 * run: BuildMovements reads the criteria of module 30 and fills rows_, totals_ and the movement
 * table, and PrintToScreen then prints them. While printing, the callbacks registered in the
 * constructor set the headings, fit the column widths, supply the calculated values and style each
 * row. The movement table and rows_ must hold the same rows in the same order, because a record's
 * position in the table is used as its index into rows_. Two small views choose the layout and the
 * costing method.
 */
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
#include "platform/db/date_text.h"
#include "platform/format/display_format.h"
#include "platform/report/report.h"
#include "platform/report/text_metrics.h"
#include "reports/printout_forms.h"

#include <algorithm>
#include <cmath>
#include <map>

using costing::TCardRow;
using costing::TCostMethod;
namespace L = analysis_layout;

namespace {

QString Name(const char* name) {
    return QString::fromLatin1(name);
}

// Keeps the amount as a Currency inside the QVariant instead of turning it into a floating-point
// number.
QVariant Money(db::Currency value) {
    return QVariant::fromValue(value);
}

}  // namespace

// Applies the settings at print time, so a changed option takes effect at the next print without
// rebuilding the report.
void ApplyReportOptions(report::PrintContext& ctx) {
    const bool mascot = RegSettings().ShowMascot;
    ctx.setVisible(Name(L::kTitle), mascot);
    ctx.setVisible(Name(L::kMascot), mascot);
    if (report::ImageComponent* image = ctx.image(Name(L::kMascot))) {
        image->image = ApplicationIcon().pixmap(128).toImage();
    }
    // The symbol the summaries print with; none in a locale without a
    // currency of its own (the plain C locale).
    const QString currency = CurrentPrintLook().CurrencyCaption();
    // The symbol's components are numbered from 1, and the loop has no other bound than setText
    // returning false. The numbers in a layout must therefore run without a gap, as later ones
    // would not be reached.
    for (int i = 1; ctx.setText(Name(L::kCurrency) + QString::number(i), currency); ++i) {
    }
}

// With highlighting off the shape turns white. With it on, only a white shape takes the given
// colour, so a layout that brings a colour of its own keeps it. The result tells whether the
// layout has a shape of that name.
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
    // Without a data module no movement pipeline is added. CurrentRow then returns null and the
    // calculated cells of the detail band stay empty.
    AppContext* context = AppContext::current();
    if (context != nullptr && context->dm) {
        Report().addPipeline(std::make_shared<report::DataSetPipeline>(
            Name(L::kMovements), &context->dm->tblStockMovement));
    }
    // The report's own name and its detail band's, whatever a redesigned
    // layout calls them.
    Report().setBeforePrint(QString(),
                            [this](report::PrintContext& ctx) { ReportBeforePrint(ctx); });
    // Both band names are registered, and each one found in a layout styles its rows through the
    // same handler.
    for (const char* band : {"ppDetailBand1", "ppDetailBand2"}) {
        Report().setBeforePrint(Name(band),
                                [this](report::PrintContext& ctx) { DetailBeforePrint(ctx); });
    }
    SetCalcs();
}

// Registers functions, not values. They read the row, totals_ and uom_ when the report asks for
// them, so it is enough to call this once in the constructor, before there is any data.
void TStockLedgerCard::SetCalcs() {
    using Value = TRowValue;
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
        // The same function is kept by name for DetailText, so that the width is measured from the
        // value that is later printed.
        detailValues_.insert(Name(name), value);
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

// Uses the pipeline's current record as an index into rows_. It returns null without a pipeline,
// before the first record and past the last row, so callers have to test the result.
const TCardRow* TStockLedgerCard::CurrentRow(const report::PrintContext& ctx) const {
    const report::Pipeline* movements = ctx.pipeline(Name(L::kMovements));
    const int at = movements ? movements->current() : -1;
    return at >= 0 && at < int(rows_.size()) ? &rows_[std::size_t(at)] : nullptr;
}

// The order matters: printing reads heading_, caption_, rows_ and totals_, so all of them must be
// filled before PrintToScreen.
void TStockLedgerCard::ShowCard(TCostMethod Method) {
    const QString title = QString::fromLatin1(costing::MethodInfo(Method).Title);
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(QStringLiteral("Report : Stock Ledger Card - ") + title);
    main.SetHeaderImage(-1);
    BuildMovements(Method);
    heading_ = QStringLiteral("Stock Ledger Card - ") + title;
    PrintToScreen();
}

// Collects everything the print callbacks read, replacing what the previous card left behind. If
// the criteria form is not available, the item is empty and the place is unrestricted.
void TStockLedgerCard::BuildMovements(TCostMethod Method) {
    const auto* criteria = switcher_.FormAs<TfrmInterfaceStockLedger>(30);
    const QString item = criteria ? criteria->ItemID() : QString();
    const costing::TCostPlace place = criteria ? criteria->Place() : costing::TCostPlace();
    // The caption grows in parts. Item A1 at location MAIN with a cut date gives "Item ID : A1 and
    // Loc ID : MAIN as at" and the date; without a location the middle part is dropped.
    caption_ = QStringLiteral("Item ID : ") + item;
    if (place.LocID) {
        caption_ += QStringLiteral(" and Loc ID : ") + *place.LocID;
    }
    caption_ += place.CutDate ? QStringLiteral(" as at ") + db::shortDateText(*place.CutDate)
                              : QStringLiteral(" Up-To-Date (") +
                                    db::shortDateText(QDate::currentDate()) + u')';
    const QDate picker = criteria ? criteria->PickerDate() : QDate::currentDate();
    stockDate_ = place.CutDate ? db::shortDateText(picker)
                               : QStringLiteral("Up-To-Date (") + db::shortDateText(picker) + u')';

    TProgressAniProgress progress;
    // Three steps, matching the three StepIt calls below: movements read, costs worked out, table
    // filled. A further stage needs the count raised as well.
    TProgressScope steps(&progress, QString(), 3);
    // The rows, the totals and the table of the last card are cleared together before new data is
    // read, so that they never mix two items.
    rows_.clear();
    totals_ = costing::TCostTotals();
    dm().tblStockMovement.close();
    db::Connection& company = dm().InvDatabase;
    uom_ =
        company.scalar(QStringLiteral("SELECT UOM FROM Item WHERE ItemID = ?"), {item}).toString();
    const costing::TItemMovements movements = costing::ReadItemMovements(company, item, place);
    steps.StepIt();
    // Fills rows_ as well as returning the totals. FillMovements below takes its records from
    // these rows, so it has to come after.
    totals_ = costing::CostItem(Method, movements, &rows_);
    steps.StepIt();
    costing::FillMovements(dm().tblStockMovement, item, rows_);
    steps.StepIt();
}

// Ends the grant under the same name as the criteria form does, and does nothing when no user is
// signed in.
void TStockLedgerCard::DeactivateModule() {
    if (AppContext::current() != nullptr && AppContext::current()->currentUser) {
        CurrentUser().EndGrant(QStringLiteral("Report_StockLedgerCard"));
    }
}

// Runs once the data is ready. FitColumns measures the texts of rows_, which BuildMovements has
// filled by then.
void TStockLedgerCard::ReportBeforePrint(report::PrintContext& ctx) {
    ApplyReportOptions(ctx);
    ctx.setText(Name(L::kHeading), heading_);
    ctx.setText(Name(L::kCaption), caption_);
    HighlightShape(ctx, Name(L::kHeaderShape), QColor(0xC0, 0xC0, 0xC0));  // silver
    FitColumns(ctx);
}

// Decides which detail texts a row shows. A row that brings stock in prints the in columns and the
// balance, any other row the out columns and its cost. FitColumns and DetailBeforePrint both ask
// here, so a text that does not print never widens its column.
bool TStockLedgerCard::PrintsOn(const QString& name, const TCardRow& row) {
    const auto among = [&name](const auto& names) {
        return std::any_of(std::begin(names), std::end(names),
                           [&name](const char* n) { return name == QLatin1String(n); });
    };
    if (among(L::kInColumns) || name == QLatin1String(L::kBalance) ||
        name == QLatin1String(L::kBalanceUOM)) {
        return row.IsIn();
    }
    if (among(L::kOutColumns) || name == QLatin1String(L::kCostOut)) {
        return !row.IsIn();
    }
    // An opening row prints its location with "B/F" where other rows print the date, so exactly
    // one of these two texts shows on a row.
    const bool opening = row.Action == costing::kOpeningAction;
    if (name == QLatin1String(L::kTranDate)) {
        return !opening;
    }
    if (name == QLatin1String(L::kType)) {
        return opening;
    }
    // A name not handled above prints on every row.
    return true;
}

// Works out what a detail text will print for a given record without moving the pipeline, so that
// it can be measured beforehand. The record must be a valid index into rows_; it is not checked
// here, and FitColumns loops only over existing rows.
QString TStockLedgerCard::DetailText(report::PrintContext& ctx, const report::TextComponent& text,
                                     int record) const {
    const TCardRow& row = rows_[std::size_t(record)];
    QVariant value;
    switch (text.kind()) {
        case report::ComponentKind::Label:
            // Must build the same text as DetailBeforePrint does for this label, or the column is
            // fitted to the wrong width.
            return text.name == QLatin1String(L::kType) ? row.LocID + QStringLiteral(" B/F")
                                                        : text.text;
        case report::ComponentKind::DBText: {
            // A field text without a pipeline of its own reads the movements.
            const report::Pipeline* source =
                ctx.pipeline(text.pipeline.isEmpty() ? Name(L::kMovements) : text.pipeline);
            if (source != nullptr && record < source->recordCount()) {
                value = source->valueAt(record, source->fieldIndex(text.field));
            }
            break;
        }
        case report::ComponentKind::Variable: {
            // A variable that SetCalcs does not know leaves the value empty.
            const auto found = detailValues_.constFind(text.name);
            if (found != detailValues_.cend()) {
                value = (*found)(row);
            }
            break;
        }
        default:
            return QString();
    }
    // Locale, zero handling and format all change the length of the text. A zero that prints
    // blank, for example, should need no room for its digits.
    display::FormatOptions options;
    options.locale = ctx.locale();
    options.blankWhenZero = text.blankWhenZero;
    return display::formatValue(value, text.displayFormat, options);
}

// Moves width from columns with room to spare to columns whose texts do not fit, then shifts the
// page header to match. The total width of the columns stays the same, so the right edge of the
// table does not move.
void TStockLedgerCard::FitColumns(report::PrintContext& ctx) {
    report::Layout& layout = ctx.layout();
    // The columns: the detail band's texts that start at one place.
    struct TColumn {
        double Left = 0;
        double Width = 0;
        double Need = 0;
        std::vector<report::TextComponent*> Texts;
    };
    std::map<long, TColumn> byLeft;
    for (const auto& c : layout.body.detail.components) {
        if (auto* text = dynamic_cast<report::TextComponent*>(c.get())) {
            // The left edge in hundredths is the key, so texts at 12.3 and 12.304 both fall under
            // 1230 and form one column. The map keeps its keys sorted, which puts the columns in
            // order from left to right.
            TColumn& column = byLeft[std::lround(text->left * 100)];
            column.Left = text->left;
            // Texts sharing a left edge can differ in width, and the widest sets the column.
            column.Width = std::max(column.Width, text->width);
            column.Texts.push_back(text);
        }
    }
    std::vector<TColumn> columns;
    for (auto& [left, column] : byLeft) {
        columns.push_back(std::move(column));
    }
    // The code below uses the first and last column and would fail on an empty list.
    if (columns.empty()) {
        return;
    }
    // A column ends where the next one starts.
    for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
        // Overlapping texts are cut back to the next column's start: a column at 10 that is 30
        // wide, with the next at 35, counts as 25 wide. The last column has no neighbour and keeps
        // its width.
        columns[i].Width = std::min(columns[i].Width, columns[i + 1].Left - columns[i].Left);
    }
    // What each column needs: its widest text on any row, and its headings.
    constexpr double kRoom = 0.3;  // mm beside a text
    report::TextMetrics metrics;
    for (TColumn& column : columns) {
        for (const report::TextComponent* text : column.Texts) {
            for (int record = 0; record < int(rows_.size()); ++record) {
                if (PrintsOn(text->name, rows_[std::size_t(record)])) {
                    column.Need =
                        std::max(column.Need,
                                 metrics.width(text->font, DetailText(ctx, *text, record)) + kRoom);
                }
            }
        }
        // A layout may have no page header. Headings are measured even when there are no rows, so
        // an empty card still gets columns that fit them.
        if (layout.body.pageHeader) {
            for (const auto& c : layout.body.pageHeader->components) {
                const auto* heading = dynamic_cast<const report::TextComponent*>(c.get());
                // A heading over this column alone, not a side's caption
                // over several.
                if (heading != nullptr && heading->kind() == report::ComponentKind::Label &&
                    std::abs(heading->left - column.Left) < 0.01 &&
                    heading->left + heading->width <= column.Left + column.Width + 0.01) {
                    column.Need =
                        std::max(column.Need, metrics.width(heading->font, heading->text) + kRoom);
                }
            }
        }
    }
    // The room the narrow columns lack, taken from those wider than their
    // texts in proportion to what they can spare.
    double lacking = 0;
    double spare = 0;
    for (const TColumn& column : columns) {
        lacking += std::max(0.0, column.Need - column.Width);
        spare += std::max(0.0, column.Width - column.Need);
    }
    // Every column fits, apart from rounding, so the layout stays as designed. Past this point
    // lacking is above zero, which also makes the sum of the needs positive for the division
    // further down.
    if (lacking < 0.01) {
        return;
    }
    // The part of its spare room each wide column gives up. Widths 20 and 30 with needs 26 and 18
    // lack 6 and can spare 12, so the share is 0.5 and the new widths are 26 and 24. With nothing
    // to spare the quotient is infinite and the share becomes 1.
    const double share = std::min(1.0, lacking / spare);
    std::vector<double> widths;
    for (const TColumn& column : columns) {
        widths.push_back(column.Need >= column.Width
                             ? column.Need
                             : column.Width - (column.Width - column.Need) * share);
    }
    // Here the needs exceed the whole table, so they are scaled down together. Widths 20 and 20
    // with needs 30 and 20 have 40 for 50, which gives 24 and 16.
    if (lacking > spare) {
        // Not room enough on the page: every column keeps its share.
        double needed = 0;
        double had = 0;
        for (const TColumn& column : columns) {
            needed += column.Need;
            had += column.Width;
        }
        for (std::size_t i = 0; i < columns.size(); ++i) {
            widths[i] = columns[i].Need * had / needed;
        }
    }
    // The new lefts, the gaps between the columns kept; a place between
    // the first column's left and the last one's right moves with the
    // column (or gap) it lies in.
    std::vector<double> lefts(columns.size());
    lefts[0] = columns[0].Left;
    for (std::size_t i = 1; i < columns.size(); ++i) {
        // A gap is measured between the old edges and added after the new width, so only the
        // columns change size.
        const double gap = columns[i].Left - (columns[i - 1].Left + columns[i - 1].Width);
        lefts[i] = lefts[i - 1] + widths[i - 1] + gap;
    }
    const double first = columns.front().Left;
    const double last = columns.back().Left + columns.back().Width;
    // Maps an old horizontal place to its new one. The search runs from the last column back, so
    // the first match is the nearest column starting at or before x. Inside a column the place
    // scales with the width: halfway across an old width of 20 is 13 into a new width of 26. In a
    // gap the distance from the column's right edge is kept.
    const auto moved = [&](double x) {
        for (std::size_t i = columns.size(); i-- > 0;) {
            const TColumn& column = columns[i];
            if (x >= column.Left + column.Width) {
                return x - (column.Left + column.Width) + lefts[i] + widths[i];
            }
            if (x >= column.Left) {
                // A column with practically no width has nothing to scale by, and the test avoids
                // dividing by zero.
                return column.Width > 0.01 ? lefts[i] + (x - column.Left) * widths[i] / column.Width
                                           : lefts[i];
            }
        }
        return x;
    };
    // All texts of a column get the full column width, including those that were narrower before.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        for (report::TextComponent* text : columns[i].Texts) {
            text->left = lefts[i];
            text->width = widths[i];
        }
    }
    if (layout.body.pageHeader) {
        for (const auto& c : layout.body.pageHeader->components) {
            const double right = c->left + c->width;
            // Only components lying wholly within the table move. A title or line reaching beyond
            // it keeps its place.
            if (c->left >= first - 0.01 && right <= last + 0.01) {
                // Both edges are mapped with the old positions, so the left one must not be
                // overwritten until the width is known. A caption over several columns stretches
                // or shrinks with them.
                const double left = moved(c->left);
                c->width = moved(right) - left;
                c->left = left;
            }
        }
    }
}

// Styles the band for the row about to print. Visibility, colour and italics are set for each row
// both ways, because the components are reused and would otherwise carry over the look of the row
// before.
void TStockLedgerCard::DetailBeforePrint(report::PrintContext& ctx) {
    const TCardRow* row = CurrentRow(ctx);
    if (row == nullptr) {
        return;
    }
    // Rows with a nonzero State print in blue italics. The balance texts below stay black on such
    // rows but still turn italic.
    const QColor ink = row->State != 0 ? QColor(Qt::blue) : QColor(Qt::black);
    auto draw = [&](const char* name, const QColor& color) {
        ctx.setVisible(Name(name), PrintsOn(Name(name), *row));
        // Colour and italics apply to texts only; a name that belongs to no text in this layout is
        // passed over.
        if (report::TextComponent* text = ctx.text(Name(name))) {
            text->color = color;
            text->font.italic = row->State != 0;
        }
    };
    for (const char* name : L::kInColumns) {
        draw(name, ink);
    }
    for (const char* name : L::kOutColumns) {
        draw(name, ink);
    }
    draw(L::kCostOut, ink);
    draw(L::kBalance, Qt::black);
    draw(L::kBalanceUOM, Qt::black);
    draw(L::kTranDate, ink);
    ctx.setVisible(Name(L::kType), PrintsOn(Name(L::kType), *row));
    // The same wording as in DetailText, which measured it.
    ctx.setText(Name(L::kType), row->LocID + QStringLiteral(" B/F"));
}

// ------------------------------------------------------------------ views

TfrmReportStockLedger::TfrmReportStockLedger(TModuleSwitcher& switcher)
    : TStockLedgerCard(switcher, QStringLiteral("Stock Ledger LIFO-FIFO"),
                       &analysis_layout::StockLedgerLayout) {
    setObjectName(QStringLiteral("frmReportStockLedger"));
}

// One view serves two modules: 53 shows the LIFO card, and any other number, such as 52, the FIFO
// card. Both use the layout given in the constructor.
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

// Weighted average has a template and a built-in layout of its own, while the data and the print
// callbacks come from the shared base class.
TfrmReportStockLedgerWA::TfrmReportStockLedgerWA(TModuleSwitcher& switcher)
    : TStockLedgerCard(switcher, QStringLiteral("Stock Ledger Weighted Average"),
                       &analysis_layout::WeightedAverageLedgerLayout) {
    setObjectName(QStringLiteral("frmReportStockLedgerWA"));
}

void TfrmReportStockLedgerWA::ActivateModule() {
    ShowCard(TCostMethod::WeightedAverage);
}
