#pragma once

#include "platform/report/report_layout.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <variant>
#include <vector>

namespace report {

// What a generated page is made of: positioned primitives in millimetres
// from the top left corner of the sheet. The viewer, the printer, PDF and
// every exporter read these and nothing else.

struct TextItem {
    QRectF rect;  // one line of text
    QString text;
    FontSpec font;
    QColor color = Qt::black;
    HAlign align = HAlign::Left;
    bool clip = false;  // wider than its rectangle: drawn clipped
    // The value behind the text when it is a number (spreadsheet cells get
    // the number), with its display format.
    QVariant value;
    QString format;
    // Which printed band and which component the line belongs to: lines of
    // one memo share an item number; the rows of one record share a record
    // number (-1 outside detail bands).
    int record = -1;
    int item = -1;
};

struct ShapeItem {
    QRectF rect;
    ShapeKind shape = ShapeKind::Rectangle;
    QColor brush;  // invalid: no fill
    QColor pen;    // invalid: no outline
    double penWidth = 0.25;
    double cornerRadius = 2.0;
};

struct LineItem {
    QLineF line;
    QColor color = Qt::black;
    double weight = 0.25;
    LineStyle style = LineStyle::Solid;
};

struct ImageItem {
    QRectF rect;
    QImage image;
    QRectF source;  // part of the image drawn; null: all of it
};

struct BarsItem {
    QRectF rect;
    std::vector<QRectF> bars;  // page coordinates
    QColor color = Qt::black;
};

using Primitive = std::variant<TextItem, ShapeItem, LineItem, ImageItem, BarsItem>;

// Moves a primitive by (dx, dy).
void translate(Primitive& p, double dx, double dy);
// Top and bottom edge of a primitive.
double primitiveTop(const Primitive& p);
double primitiveBottom(const Primitive& p);

struct Page {
    std::vector<Primitive> items;
    int number = 0;         // 1-based position in the document
    int displayNumber = 0;  // the page number printed (restarts per group when asked)
    int displayCount = 0;   // the page count printed
};

struct Document {
    QString title;
    double pageWidth = 210.0;  // mm, orientation applied
    double pageHeight = 297.0;
    Orientation orientation = Orientation::Portrait;
    bool twoPass = false;
    std::vector<Page> pages;
    // Things the generator could not do (a field the pipeline lacks, a
    // barcode the symbology cannot encode), once each.
    QStringList warnings;

    int pageCount() const { return int(pages.size()); }
};

}  // namespace report
