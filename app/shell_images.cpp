/*
 * Draws the shell's pictures with QPainter at run time instead of loading them. A tile, which is a
 * colour and a short text, becomes an icon in four sizes. The side bar's list is built from one
 * table, and the toolbar's list starts as a copy of it and adds its own entries, so an entry's
 * position is its index. Both lists and the application icon are made on first use and kept, while
 * the other pictures are drawn anew on each call. Pixmaps need a running QApplication, so nothing
 * here may be called before it exists.
 */
#include "app/shell_images.h"

#include <QApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <vector>

namespace {

// Colours by kind of command, so that related ones look related.
const QColor kMaintenance(47, 109, 181);
const QColor kTransaction(46, 139, 87);
const QColor kDocument(210, 105, 30);
const QColor kReport(128, 70, 160);
const QColor kShell(90, 98, 110);

// The glyph is UTF-8 text that the tile points to but does not own. String literals live as long
// as the program, so tiles can be copied freely.
struct Tile {
    QColor colour;
    const char* glyph;
};

QPixmap drawTile(const Tile& tile, int size) {
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined, so it is cleared first; this also keeps the corners
    // outside the rounded box see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the middle of the one-pixel outline on pixel centres. At size 16
    // the box runs from 0.5 to 15.5, so the outline fills the outermost pixels without being cut
    // off.
    const QRectF box(0.5, 0.5, size - 1.0, size - 1.0);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, tile.colour.lighter(135));
    fill.setColorAt(1, tile.colour);
    p.setPen(QPen(tile.colour.darker(140), 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, size / 5.0, size / 5.0);
    QFont font = QApplication::font();
    font.setBold(true);
    const QString glyph = QString::fromUtf8(tile.glyph);
    // One character gets three fifths of the height, longer text nine twentieths so that it fits
    // the width. The integer division rounds down: 9 and 7 pixels at size 16, 28 and 21 at size
    // 48. An empty glyph leaves a plain tile.
    font.setPixelSize(glyph.size() > 1 ? size * 9 / 20 : size * 3 / 5);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, glyph);
    return pixmap;
}

QIcon tileIcon(const Tile& tile) {
    QIcon icon;
    // Each size is drawn on its own rather than scaled from one picture, which keeps the outline
    // one pixel wide and the text sharp.
    for (int size : {16, 24, 32, 48}) {
        icon.addPixmap(drawTile(tile, size));
    }
    return icon;
}

QPixmap drawBarcode(int size, const QColor& ink, bool active) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink.darker(130), 1));
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), size / 6.0, size / 6.0);
    // Widths of bars and gaps in turn, beginning with a bar; the flag flips after each entry and
    // only bars are painted. They scale with the picture: at size 48 a width of 1 gives a bar 2.4
    // pixels wide.
    const int widths[] = {1, 2, 1, 1, 3, 1, 2, 1, 1, 2};
    double x = size * 0.18;
    const double unit = size / 28.0;
    bool bar = true;
    for (int w : widths) {
        if (bar) {
            p.fillRect(QRectF(x, size * 0.2, w * unit * 1.4, size * 0.6), ink);
        }
        x += w * unit * 1.4 + unit;
        bar = !bar;
    }
    // Drawn last so that it lies over the bars. Its thickness follows the size, 1 pixel at 16 and
    // 3 at 48.
    if (active) {
        // The scanning beam.
        p.setPen(QPen(QColor(220, 30, 30), std::max(1.0, size / 16.0)));
        p.drawLine(QPointF(size * 0.1, size * 0.5), QPointF(size * 0.9, size * 0.5));
    }
    return pixmap;
}

QIcon barcodeIcon(bool active) {
    QIcon icon;
    // The inactive picture differs in two ways, grey ink and no beam, so the states can be told
    // apart without relying on colour alone.
    const QColor ink = active ? QColor(20, 20, 20) : QColor(150, 150, 150);
    for (int size : {16, 24, 32, 48}) {
        icon.addPixmap(drawBarcode(size, ink, active));
    }
    return icon;
}

// The order is the index that callers pass. Inserting an entry would shift the later ones, and
// since the toolbar's list continues from this table, a longer table also moves every toolbar
// index from 30 on.
const std::array<Tile, SidebarImageCount>& sidebarTiles() {
    static const std::array<Tile, SidebarImageCount> tiles = {{
        {kMaintenance, "It"},  // 0 item
        {kMaintenance, "Cu"},  // 1 customer
        {kMaintenance, "Ve"},  // 2 vendor
        {kMaintenance, "Lo"},  // 3 location
        {kMaintenance, "U"},   // 4 unit of measurement
        {kTransaction, "Rc"},  // 5 receive
        {kTransaction, "Is"},  // 6 issue
        {kTransaction, "Tf"},  // 7 transfer
        {kDocument, "In"},     // 8 invoice
        {kMaintenance, "II"},  // 9 inventory info
        {kTransaction, "BM"},  // 10 bill of materials
        {kDocument, "PO"},     // 11 purchase order
        {kDocument, "DO"},     // 12 delivery order
        {kDocument, "CO"},     // 13 cash order
        {kDocument, "Qt"},     // 14 quotation
        {kDocument, "SO"},     // 15 sales order
        {kDocument, "CN"},     // 16 credit note
        {kDocument, "DN"},     // 17 debit note
        {kMaintenance, "Ad"},  // 18 address
        {kTransaction, "Aj"},  // 19 adjustment
        {kMaintenance, "PS"},  // 20 price schedule
        {kTransaction, "OB"},  // 21 opening balance
        {kShell, "i"},         // 22 information
        {kTransaction, "WO"},  // 23 write-off
        {kShell, "Bk"},        // 24 backup
        {kReport, "RD"},       // 25 report designer
        {kMaintenance, "GC"},  // 26 global cost/price change
        {kShell, "CP"},        // 27 COM port
        {kShell, "Rs"},        // 28 restore
        {kShell, "Lk"},        // 29 lookup database
    }};
    return tiles;
}

const std::vector<QIcon>& sidebarIcons() {
    static const std::vector<QIcon> icons = [] {
        std::vector<QIcon> list;
        for (const Tile& tile : sidebarTiles()) {
            list.push_back(tileIcon(tile));
        }
        return list;
    }();
    return icons;
}

// The 30 side bar icons, the 26 tiles below and the two barcode icons make 58, which must equal
// ToolbarImageCount: ToolbarImage checks against that constant, not against the size of this
// vector. The tiles without text at 53 to 55 hold their places so that the barcode icons land on
// 56 and 57.
const std::vector<QIcon>& toolbarIcons() {
    static const std::vector<QIcon> icons = [] {
        std::vector<QIcon> list = sidebarIcons();
        const Tile shell[] = {
            {kShell, "N"},    // 30 new company
            {kShell, "O"},    // 31 open company
            {kReport, "PP"},  // 32 print preview
            {kReport, "QR"},  // 33 quick report
            {kShell, "UM"},   // 34 user management
            {kShell, "?"},    // 35 about
            {kShell, "H"},    // 36 help contents
            {kShell, "X"},    // 37 exit
            {kShell, "R"},    // 38 refresh database
            {kShell, "Pr"},   // 39 preferences
            {kShell, "CI"},   // 40 company info
            {kShell, "Cz"},   // 41 customize
            {kShell, "@"},    // 42 features that I need
            {kShell, "D"},    // 43 restore default interface settings
            {kReport, "An"},  // 44 analysis
            {kReport, "XT"},  // 45 cross-tab
            {kReport, "Ca"},  // 46 catalog
            {kReport, "Bc"},  // 47 barcode
            {kReport, "Lb"},  // 48 label
            {kReport, "PT"},  // 49 pivot table
            {kReport, "Rp"},  // 50 report
            {kReport, "Ex"},  // 51 export
            {kReport, "G"},   // 52 grid
            {kShell, ""},     // 53
            {kShell, ""},     // 54
            {kShell, ""},     // 55
        };
        for (const Tile& tile : shell) {
            list.push_back(tileIcon(tile));
        }
        list.push_back(barcodeIcon(true));   // 56
        list.push_back(barcodeIcon(false));  // 57
        return list;
    }();
    return icons;
}

}  // namespace

// The range is checked before the cast, so a negative index gives a null icon and never turns into
// a huge unsigned one.
QIcon SidebarSmallImage(int Index) {
    return Index >= 0 && Index < SidebarImageCount ? sidebarIcons()[std::size_t(Index)] : QIcon();
}

QIcon ToolbarImage(int Index) {
    return Index >= 0 && Index < ToolbarImageCount ? toolbarIcons()[std::size_t(Index)] : QIcon();
}

// The limit of 3 is written out and must follow the table's length. Only the table is kept; the
// icon is drawn again on each call.
QIcon FileTypeImage(int Index) {
    static const Tile tiles[] = {{kMaintenance, "zqv"}, {kTransaction, "zqb"}, {kShell, "zqt"}};
    return Index >= 0 && Index < 3 ? tileIcon(tiles[Index]) : QIcon();
}

QIcon ApplicationIcon() {
    static const QIcon icon = tileIcon({QColor(30, 80, 150), "VT"});
    return icon;
}

QPixmap SplashPicture() {
    // All positions below are pixels within this fixed size, so a change of size means moving them
    // too. The gradient covers the whole area, which a new pixmap needs because it starts
    // undefined.
    QPixmap picture(480, 260);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, picture.height());
    sky.setColorAt(0, QColor(32, 84, 156));
    sky.setColorAt(1, QColor(12, 36, 78));
    p.fillRect(picture.rect(), sky);
    // Stacked boxes: the stock the program keeps track of.
    const QColor box(214, 170, 100);
    // Two boxes side by side with a gap of 4 pixels and a third centred above them: the pair spans
    // 300 to 424, middle 362, and the upper box is 332 plus half of 60.
    const QRect boxes[] = {{300, 150, 60, 50}, {364, 150, 60, 50}, {332, 96, 60, 50}};
    for (const QRect& r : boxes) {
        p.setPen(QPen(box.darker(160), 2));
        p.setBrush(box);
        p.drawRect(r);
        p.drawLine(r.center().x(), r.top(), r.center().x(), r.top() + 14);
    }
    QFont title = QApplication::font();
    // Sizes in pixels keep the text within its fixed rectangles whatever the screen's resolution
    // or the user's font size.
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(28, 40, 440, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Valdermok"));
    p.drawText(QRect(28, 84, 440, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Tallivex 2001"));
    QFont small = QApplication::font();
    small.setPixelSize(13);
    p.setFont(small);
    p.setPen(QColor(200, 215, 240));
    p.drawText(QRect(28, 200, 300, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Inventory management"));
    p.drawText(QRect(28, 222, 300, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Version 3.00"));
    return picture;
}

QImage HeaderBackground() {
    QImage image(256, 40, QImage::Format_RGB32);
    QPainter p(&image);
    // The colour changes only from left to right, so all rows are alike and the strip can be
    // stretched in height without showing it.
    QLinearGradient band(0, 0, image.width(), 0);
    band.setColorAt(0, QColor(32, 84, 156));
    band.setColorAt(1, QColor(150, 185, 225));
    p.fillRect(image.rect(), band);
    return image;
}
