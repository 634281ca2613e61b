/*
 * Builds the title, letterhead and bar pieces that print-out bands share, then adjusts them to a
 * TPrintLook through a PrintContext. The two halves meet only by component name: the Add functions
 * give names to what they place, and the Apply functions look those names up again. A component
 * renamed on one side alone therefore stops following the preferences.
 */
#include "reports/printout_look.h"

#include "platform/report/report.h"
#include "platform/widgets/fonts.h"

#include <QBrush>

using namespace report;

namespace printout {

// Returns the component it was given, so it can wrap an add call directly. All four properties are
// written each time, so a second call also resets bold, italic and alignment.
TextComponent& Font(TextComponent& c, double points, bool bold, bool italic, HAlign align) {
    c.font.pointSize = points;
    c.font.bold = bold;
    c.font.italic = italic;
    c.hAlign = align;
    return c;
}

void AddTitle(Band& band, double left, double top) {
    Font(band.addLabel(N(kTitle), QStringLiteral("Valdermok Tallivex"),
                       inchRect(left, top, 1.6, 0.2)),
         10, false, true);
    // Starts with a null image, which ApplyTitle fills from the look.
    ImageComponent& mascot =
        band.addImage(N(kMascot), QImage(), inchRect(left + 1.65, top, 0.3, 0.3));
    mascot.stretch = true;
}

// Text starts 1.0 right of left, clearing the 0.9 wide logo by 0.1. The phone row ends at top +
// 0.94 (0.79 + 0.15), lower than the logo's 0.85, so the text sets the height the band needs.
void AddLetterhead(Band& band, double left, double top) {
    const QString company = N(kCompany);
    band.addDBImage(N("ppdbimgLogo"), company, N("Logo"), inchRect(left, top, 0.9, 0.85)).stretch =
        true;
    const double x = left + 1.0;
    Font(band.addDBText(N("ppdbtComName"), company, N("CompName"), inchRect(x, top, 3.4, 0.22)), 12,
         true);
    Font(band.addDBText(N("ppdbtComNo"), company, N("CompNo"), inchRect(x, top + 0.22, 2.5, 0.15)),
         8, false, true);
    Font(band.addDBText(N("ppdbtAdd1"), company, N("Add1"), inchRect(x, top + 0.37, 3.4, 0.15)), 8);
    Font(band.addDBText(N("ppdbtAdd2"), company, N("Add2"), inchRect(x, top + 0.51, 3.4, 0.15)), 8);
    Font(band.addDBText(N("ppdbtZip"), company, N("Zip"), inchRect(x, top + 0.65, 0.6, 0.15)), 8);
    Font(band.addDBText(N("ppdbtCity"), company, N("City"),
                        inchRect(x + 0.65, top + 0.65, 1.3, 0.15)),
         8);
    Font(band.addDBText(N("ppdbtCountry"), company, N("Country"),
                        inchRect(x + 2.0, top + 0.65, 1.4, 0.15)),
         8);
    Font(band.addLabel(N("pplblTel"), QStringLiteral("Tel :"), inchRect(x, top + 0.79, 0.35, 0.15)),
         8);
    Font(band.addDBText(N("ppdbtPhone1"), company, N("Phone1"),
                        inchRect(x + 0.35, top + 0.79, 1.3, 0.15)),
         8);
    Font(band.addLabel(N("pplblFax"), QStringLiteral("Fax :"),
                       inchRect(x + 1.7, top + 0.79, 0.35, 0.15)),
         8);
    Font(
        band.addDBText(N("ppdbtFax"), company, N("Fax"), inchRect(x + 2.05, top + 0.79, 1.3, 0.15)),
        8);
}

ShapeComponent& AddBar(Band& band, const char* name, const QRectF& rect, const QColor& brush) {
    ShapeComponent& bar = band.addShape(N(name), ShapeKind::Rectangle, rect);
    bar.brush = brush;
    // A default QColor is invalid, which differs from setting black or white.
    bar.pen = QColor();
    return bar;
}

void ApplyTitle(PrintContext& ctx, const TPrintLook& look) {
    ctx.setVisible(N(kTitle), look.ShowMascot);
    ctx.setVisible(N(kMascot), look.ShowMascot);
    ImageComponent* image = ctx.image(N(kMascot));
    // Only a null image is filled, so a picture already present is kept.
    if (look.ShowMascot && image != nullptr && image->image.isNull()) {
        image->image = look.Mascot;
    }
}

void SetTextColour(PrintContext& ctx, std::span<const char* const> names, bool white) {
    for (const char* name : names) {
        if (TextComponent* text = ctx.text(N(name))) {
            text->color = white ? QColor(Qt::white) : QColor(Qt::black);
        }
    }
}

void ApplyHighlight(PrintContext& ctx, const TPrintLook& look, std::span<const char* const> shapes,
                    std::span<const char* const> texts, const QColor& colour) {
    for (const char* name : shapes) {
        ShapeComponent* shape = ctx.shape(N(name));
        if (shape == nullptr) {
            continue;
        }
        // Switched off, the shape's previous colour is overwritten with white and not remembered.
        if (!look.ReportHighLight) {
            shape->brush = Qt::white;
        } else {
            // The helper edits a QBrush while the shape stores a colour, hence the round trip.
            QBrush brush(shape->brush);
            widgets::ReplaceWhiteBrush(brush, colour);
            shape->brush = brush.color();
        }
    }
    SetTextColour(ctx, texts, look.ReportHighLight);
}

void ApplyHighlight(PrintContext& ctx, const TPrintLook& look,
                    std::initializer_list<const char*> shapes,
                    std::initializer_list<const char*> texts, const QColor& colour) {
    // The spans borrow the lists' arrays, which live only until the caller's full expression ends.
    ApplyHighlight(ctx, look, std::span<const char* const>(shapes.begin(), shapes.size()),
                   std::span<const char* const>(texts.begin(), texts.size()), colour);
}

void ApplyLetterhead(PrintContext& ctx, const TPrintLook& look) {
    for (const char* name : kLetterhead) {
        ctx.setVisible(N(name), look.LetterHead);
    }
}

}  // namespace printout
