/*
 * Writes a finished document as an RTF file that keeps its texts and pictures; other page items
 * are passed over. A first pass over all pages gathers the fonts, the colours and the smallest
 * left and top edges, because the RTF header with its tables and margins comes before any text. A
 * second pass groups each page's items into lines and writes each line as one paragraph with tab
 * stops. The text is built in memory and saved at the end, and the result of saving is returned.
 */
#include "platform/report/report_export.h"
#include "platform/report/sheet_grid.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// A twip is 1/1440 inch, the unit of RTF lengths: 210 mm gives 11906.
int twips(double mm) {
    return int(std::lround(mm * 1440.0 / 25.4));
}

// The result is plain ASCII. Backslash and braces are RTF syntax and get a backslash; control
// characters other than tab, line breaks included, are dropped.
QByteArray escape(const QString& text) {
    QByteArray out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

// One thing placed on a line of the page: a text or a picture.
struct Block {
    // Exactly one of the two pointers is set. They point into the document's pages and own
    // nothing.
    QRectF rect;
    const TextItem* text = nullptr;
    const ImageItem* image = nullptr;
};

}  // namespace

// Each printed line of a page becomes a paragraph whose tab stops stand
// where the texts stood, so the file reads and edits as text in any word
// processor; spacing before a paragraph keeps the vertical layout.
bool exportRtf(const Document& document, const QString& path, QString* error) {
    QStringList fonts;
    QList<QColor> colors;
    // Starting at the far edges lets any item within the page lower them.
    double minLeft = document.pageWidth;
    double minTop = document.pageHeight;
    for (const Page& page : document.pages) {
        for (const Primitive& prim : page.items) {
            if (const TextItem* t = std::get_if<TextItem>(&prim)) {
                if (!fonts.contains(t->font.family)) {
                    fonts << t->font.family;
                }
                if (!colors.contains(t->color)) {
                    colors << t->color;
                }
                minLeft = std::min(minLeft, t->rect.left());
                minTop = std::min(minTop, t->rect.top());
            } else if (const ImageItem* im = std::get_if<ImageItem>(&prim)) {
                minLeft = std::min(minLeft, im->rect.left());
                minTop = std::min(minTop, im->rect.top());
            }
        }
    }
    // A document of pictures alone still needs font 0, which \deff0 names as the default.
    if (fonts.isEmpty()) {
        fonts << QStringLiteral("Arial");
    }
    // The margins are shared by all pages, so the leftmost and topmost items set them. The limit
    // of a third of the page, 70 mm of 210, keeps room for text when everything stands far to the
    // right or the document is empty.
    const double marginLeft = std::clamp(minLeft, 0.0, document.pageWidth / 3);
    const double marginTop = std::clamp(minTop, 0.0, document.pageHeight / 3);

    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i) {
        rtf += "{\\f" + QByteArray::number(i) + "\\fswiss " + escape(fonts[i]) + ";}";
    }
    // The bare semicolon is entry 0, the automatic colour, so the document's own colours count
    // from 1.
    rtf += "}\n{\\colortbl;";
    for (const QColor& c : colors) {
        rtf += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
               "\\blue" + QByteArray::number(c.blue()) + ';';
    }
    rtf += "}\n";
    rtf += "\\paperw" + QByteArray::number(twips(document.pageWidth)) + "\\paperh" +
           QByteArray::number(twips(document.pageHeight)) + "\\margl" +
           QByteArray::number(twips(marginLeft)) + "\\margr" + QByteArray::number(twips(5)) +
           "\\margt" + QByteArray::number(twips(marginTop)) + "\\margb" +
           QByteArray::number(twips(5));
    if (document.pageWidth > document.pageHeight) {
        rtf += "\\landscape";
    }
    rtf += "\n";

    for (int p = 0; p < document.pageCount(); ++p) {
        std::vector<Block> blocks;
        for (const Primitive& prim : document.pages[p].items) {
            if (const TextItem* t = std::get_if<TextItem>(&prim)) {
                if (!t->text.isEmpty()) {
                    blocks.push_back({t->rect, t, nullptr});
                }
            } else if (const ImageItem* im = std::get_if<ImageItem>(&prim)) {
                blocks.push_back({im->rect, nullptr, im});
            }
        }
        // Grouping into lines below needs the blocks from top to bottom; the stable sort keeps the
        // page's order for equal tops.
        std::stable_sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
            return a.rect.top() < b.rect.top();
        });
        double previousBottom = marginTop;
        bool firstParagraph = true;
        size_t i = 0;
        // A page without blocks still gets an empty paragraph, so that the following pages keep
        // their numbers.
        if (blocks.empty()) {
            rtf += "\\pard\\plain";
            if (p > 0) {
                rtf += "\\pagebb";
            }
            rtf += "\\par\n";
            continue;
        }
        while (i < blocks.size()) {
            // A line: everything whose top lies within half the first one's height.
            const double top = blocks[i].rect.top();
            // Measured from the line's first block, not the previous one, so a line cannot creep
            // downward. With a top of 20 and a height of 5, a block at 22 joins and one at 23
            // starts the next line. The first block always meets the test, so every turn of the
            // loop moves on.
            const double tolerance = std::max(0.5, blocks[i].rect.height() / 2);
            size_t j = i;
            double bottom = top;
            while (j < blocks.size() && blocks[j].rect.top() <= top + tolerance) {
                bottom = std::max(bottom, blocks[j].rect.bottom());
                ++j;
            }
            std::vector<Block> line(blocks.begin() + long(i), blocks.begin() + long(j));
            // The point a tab stop has to hold: the right edge, the centre or the left edge by
            // alignment, measured from the left margin as RTF does.
            auto anchor = [marginLeft](const Block& block) {
                if (block.text && block.text->align == HAlign::Right) {
                    return block.rect.right() - marginLeft;
                }
                if (block.text && block.text->align == HAlign::Center) {
                    return block.rect.center().x() - marginLeft;
                }
                return block.rect.left() - marginLeft;
            };
            // Each tab jumps to the next stop to the right, so texts and stops must be in the same
            // rising order.
            std::stable_sort(line.begin(), line.end(), [&anchor](const Block& a, const Block& b) {
                return anchor(a) < anchor(b);
            });
            // Clears the previous paragraph's tab stops, spacing and page break, which RTF would
            // otherwise carry over.
            rtf += "\\pard\\plain";
            if (firstParagraph && p > 0) {
                rtf += "\\pagebb";
            }
            // The gap to the line above, never negative when lines overlap: from 30 to 34 mm is
            // 227 twips.
            rtf += "\\sb" + QByteArray::number(std::max(0, twips(top - previousBottom)));
            // A positive \sl is a minimum height, so taller text still fits. At least 1 is written
            // because 0 would mean automatic spacing.
            rtf += "\\sl" + QByteArray::number(std::max(1, twips(bottom - top))) + "\\slmult0";
            double lastStop = -1;
            std::vector<bool> tabbed;
            for (const Block& block : line) {
                const double at = anchor(block);
                // A block at the margin needs no tab, and one within 1 mm of the last stop gets a
                // space instead. Anchors 0, 40 and 40.6 give no tab, a tab and a space. The
                // answers are kept so that the text below has exactly one tab for each stop.
                const bool needsTab = at > 0.5 && at - lastStop > 1.0;
                tabbed.push_back(needsTab);
                if (!needsTab) {
                    continue;
                }
                if (block.text && block.text->align == HAlign::Right) {
                    rtf += "\\tqr";
                } else if (block.text && block.text->align == HAlign::Center) {
                    rtf += "\\tqc";
                }
                // The alignment word has to come before \tx, since it applies to the stop that
                // follows.
                rtf += "\\tx" + QByteArray::number(twips(at));
                lastStop = at;
            }
            rtf += ' ';
            for (size_t k = 0; k < line.size(); ++k) {
                const Block& block = line[k];
                if (tabbed[k]) {
                    rtf += "\\tab ";
                } else if (k > 0) {
                    rtf += ' ';
                }
                if (block.text) {
                    const TextItem& t = *block.text;
                    // RTF counts font sizes in half points, so 10.5 becomes 21. The braces end the
                    // formatting with this text, so nothing has to be switched off again.
                    rtf += "{\\f" + QByteArray::number(fonts.indexOf(t.font.family)) + "\\fs" +
                           QByteArray::number(int(std::lround(t.font.pointSize * 2)));
                    if (t.font.bold) {
                        rtf += "\\b";
                    }
                    if (t.font.italic) {
                        rtf += "\\i";
                    }
                    if (t.font.underline) {
                        rtf += "\\ul";
                    }
                    rtf += "\\cf" + QByteArray::number(colors.indexOf(t.color) + 1) + ' ';
                    rtf += escape(t.text);
                    rtf += '}';
                } else {
                    const ImageItem& im = *block.image;
                    // An empty source means the whole picture; otherwise the part is widened to
                    // whole pixels before it is cut out.
                    QImage image =
                        im.source.isNull() ? im.image : im.image.copy(im.source.toAlignedRect());
                    QByteArray png;
                    QBuffer buffer(&png);
                    buffer.open(QIODevice::WriteOnly);
                    image.save(&buffer, "PNG");
                    // The goal size is the item's size on the page, whatever the number of pixels.
                    rtf += "{\\pict\\pngblip\\picwgoal" +
                           QByteArray::number(twips(im.rect.width())) + "\\pichgoal" +
                           QByteArray::number(twips(im.rect.height())) + '\n';
                    const QByteArray hex = png.toHex();
                    // Line breaks between hex digits are ignored by readers; 128 digits, or 64
                    // bytes, keep the lines short.
                    for (qsizetype off = 0; off < hex.size(); off += 128) {
                        rtf += hex.mid(off, 128);
                        rtf += '\n';
                    }
                    rtf += '}';
                }
            }
            rtf += "\\par\n";
            // The next paragraph's spacing counts from the lowest edge of this line, not from its
            // first block.
            previousBottom = bottom;
            firstParagraph = false;
            i = j;
        }
    }
    rtf += "}\n";
    return detail::saveFile(path, rtf, error);
}

}  // namespace report
