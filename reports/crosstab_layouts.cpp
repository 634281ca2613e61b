/*
 * Builds the report layout of a cross-tab summary from its member record alone. Layout turns the
 * member's dimension lists into the columns, rows and values of one cross-tab below a fixed page
 * header. Builder hands the same work out as argument-free functions, one per member index,
 * through a table made at compile time.
 */
#include "reports/crosstab_layouts.h"

#include "reports/engine/crosstab_members.h"

#include <array>
#include <utility>

namespace crosstab_layout {

namespace {

QString name(const char* text) {
    return QString::fromLatin1(text);
}

// A dimension shows its subtotal unless the member lists the field in HiddenSubtotals.
report::CrossTabDimension dimension(const TCrossTabMember& member, const QString& field) {
    report::CrossTabDimension d;
    d.field = field;
    d.showSubtotal = !member.HiddenSubtotals.contains(field);
    return d;
}

// The index is a template argument because a builder is a plain function without parameters; each
// member therefore needs a function of its own.
template <int Index>
report::Layout memberLayout() {
    return Layout(CrossTabMembers()[Index]);
}

template <std::size_t... Index>
constexpr std::array<TLayoutBuilder, sizeof...(Index)> builders(std::index_sequence<Index...>) {
    return {&memberLayout<int(Index)>...};
}

// The count must match the number of members: a further member would get no builder, and a missing
// one would be indexed past the end.
constexpr auto kBuilders = builders(std::make_index_sequence<15>());

}  // namespace

QString ReportName(const TCrossTabMember& member) {
    return QStringLiteral("rptXT") + member.Code;
}

report::Layout Layout(const TCrossTabMember& member) {
    report::Layout layout;
    layout.name = ReportName(member);
    layout.title = member.Heading();
    layout.units = report::Units::Inches;
    layout.page = report::PageSetup::a4(report::Orientation::Landscape);
    layout.page.setMargins(8.89, 6.35, 6.35, 6.35);
    const double width = layout.page.printableWidth();

    report::Section& body = layout.body;
    report::Band& header = body.ensurePageHeader(report::inches(0.9));
    header.name = QStringLiteral("ppHeaderBand1");
    report::ImageComponent& mascot =
        header.addImage(name(kMascot), QImage(), report::inchRect(0, 0, 0.45, 0.45));
    mascot.stretch = true;
    report::TextComponent& title = header.addLabel(
        name(kTitle), QStringLiteral("Valdermok Tallivex"), report::inchRect(0.5, 0.1, 2.5, 0.22));
    title.font.family = QStringLiteral("Arial");
    title.font.pointSize = 10;
    title.font.italic = true;
    report::TextComponent& heading =
        header.addLabel(name(kHeading), member.Heading(), QRectF(0, report::inches(0.5), width, 8));
    heading.font.family = QStringLiteral("Arial");
    heading.font.pointSize = 14;
    heading.font.bold = true;
    heading.hAlign = report::HAlign::Center;

    body.detail.name = QStringLiteral("ppDetailBand1");
    body.detail.height = report::inches(0.3);
    auto crossTab = std::make_unique<report::CrossTabComponent>();
    crossTab->name = name(kCrossTab);
    crossTab->pipeline = name(kXTab);
    crossTab->setRect(QRectF(0, 0, width, report::inches(0.25)));
    for (const QString& field : member.ColumnDimensions) {
        report::CrossTabDimension spread = dimension(member, field);
        // A Month entry becomes two columns, Year then Month. If Month is not in HiddenSubtotals,
        // Year ends up with the subtotal and Month without; if it is, neither shows one.
        if (field == QLatin1String("Month")) {
            // A month is a month of its year: January of two years are two
            // columns, under their year. The year takes the month's totals
            // (over the months of a sales person, or every month); a total
            // per year is not asked for.
            report::CrossTabDimension year = dimension(member, QStringLiteral("Year"));
            year.showSubtotal = spread.showSubtotal;
            spread.showSubtotal = false;
            crossTab->columns.push_back(year);
        }
        crossTab->columns.push_back(spread);
    }
    for (const QString& field : member.RowDimensions) {
        crossTab->rows.push_back(dimension(member, field));
    }
    // A member without a sum field prints the transaction count as its only value.
    if (!member.SumField.isEmpty()) {
        crossTab->values.push_back(
            {member.SumField, report::Aggregate::Sum, QString(), name(kMoneyFormat)});
    }
    crossTab->values.push_back(
        {QStringLiteral("Transaction"), report::Aggregate::Count, QString(), QString()});
    crossTab->repeatCaptions = true;
    body.detail.add(std::move(crossTab));
    return layout;
}

TLayoutBuilder Builder(int index) {
    // An index outside 0 to 14 yields nullptr, so callers must test the result.
    return index >= 0 && index < int(kBuilders.size()) ? kBuilders[std::size_t(index)] : nullptr;
}

}  // namespace crosstab_layout
