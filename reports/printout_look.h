#pragma once

#include "platform/report/report_layout.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <initializer_list>
#include <span>

namespace report {
class PrintContext;
}

// What the program's own print-outs (documents, labels, catalogue,
// barcodes, price schedule, stock take, inventory information) share: the
// title with the mascot, the company's letterhead, the highlight colours
// and the currency captions. The layouts are built without a window; the
// forms hand the preferences in as a value (TPrintLook) when the report
// prints, so the hooks run the same under a test.
namespace printout {

inline QString N(const char* name) {
    return QString::fromLatin1(name);
}

// The product title and the mascot picture at the top of every page.
inline constexpr const char* kTitle = "pplblInvTitle";
inline constexpr const char* kMascot = "ppimgMascot";
// The company's pipeline (the single row of Company).
inline constexpr const char* kCompany = "ppDBCompany";

// The letterhead: logo, name, number, address, telephone and fax, with
// the two captions. Shown exactly when the LetterHead preference is set.
inline constexpr const char* kLetterhead[] = {
    "ppdbimgLogo", "ppdbtComName", "ppdbtComNo",  "ppdbtAdd1", "ppdbtAdd2", "ppdbtZip",
    "ppdbtCity",   "ppdbtCountry", "ppdbtPhone1", "ppdbtFax",  "pplblTel",  "pplblFax"};

// The report preferences and what the program supplies at print time.
struct TPrintLook {
    bool ShowMascot = false;
    bool ReportHighLight = false;
    bool LetterHead = false;
    QImage Mascot;           // drawn where the layout keeps no picture
    QString CurrencySymbol;  // the system's; none in a locale without a currency

    // "(" + the currency symbol + ")"; nothing without a symbol, as the
    // amounts under it then show none.
    QString CurrencyCaption() const {
        return CurrencySymbol.isEmpty() ? QString() : QStringLiteral("(") + CurrencySymbol + u')';
    }
};

// ---- building layouts (lengths in inches unless said otherwise)

report::TextComponent& Font(report::TextComponent& c, double points, bool bold = false,
                            bool italic = false, report::HAlign align = report::HAlign::Left);
// The title "Valdermok Tallivex" (italic 10 pt) and the mascot beside it.
void AddTitle(report::Band& band, double left, double top);
// The twelve letterhead components over kCompany, the logo at (left, top).
void AddLetterhead(report::Band& band, double left, double top);
// A bar filled with `brush`, no outline.
report::ShapeComponent& AddBar(report::Band& band, const char* name, const QRectF& rect,
                               const QColor& brush);

// ---- hooks

// Title and mascot visible exactly with ShowMascot; the program's mascot
// drawn where the layout has no picture of its own.
void ApplyTitle(report::PrintContext& ctx, const TPrintLook& look);
// With ReportHighLight each shape still white takes `colour` (one the
// layout coloured keeps its colour) and the texts turn white; without it
// the shapes are white and the texts black.
void ApplyHighlight(report::PrintContext& ctx, const TPrintLook& look,
                    std::span<const char* const> shapes, std::span<const char* const> texts,
                    const QColor& colour);
void ApplyHighlight(report::PrintContext& ctx, const TPrintLook& look,
                    std::initializer_list<const char*> shapes,
                    std::initializer_list<const char*> texts, const QColor& colour);
// Text colour of `names`: white on a coloured shape, black on a white one.
void SetTextColour(report::PrintContext& ctx, std::span<const char* const> names, bool white);
void ApplyLetterhead(report::PrintContext& ctx, const TPrintLook& look);

}  // namespace printout
