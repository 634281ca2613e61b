/*
 * Prints a data grid on a QPrinter, directly or through a preview dialog. Printing first flattens
 * the grouped model into a list of rows with known heights, then cuts that list into pages, and
 * only then paints page by page in screen pixels scaled to the printer. The preview runs the same
 * printing code whenever its dialog asks for pages, and can load and store orientation, view and
 * zoom in settings. A grid has to be set first; without one nothing is printed.
 */
#include "platform/grid/grid_printer.h"

#include "platform/grid/data_grid.h"

#include <QAction>
#include <QFontInfo>
#include <QKeySequence>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSettings>
#include <QTreeView>

#include <cmath>
#include <functional>

namespace grid {

namespace {

// One entry of the flattened print list. The height is in screen pixels before scaling and is used
// both for page breaks and for painting, so the two cannot drift apart. Only records have a
// sourceRow, and a level of -1 marks the grid's totals.
struct PrintRow {
    RowKind kind = RowKind::Record;
    QModelIndex index;  // invalid for the grid's totals
    int sourceRow = -1;
    int level = 0;
    double height = 0;
};

// Indent for each group level, in unscaled screen pixels.
constexpr int kIndent = 14;

}  // namespace

GridPrintLink::GridPrintLink(QObject* parent) : QObject(parent) {}

// Null is accepted: gridHasData then answers false and print returns 0.
void GridPrintLink::setGrid(DataGrid* grid) {
    grid_ = grid;
}

bool GridPrintLink::gridHasData() const {
    return grid_ && grid_->hasData();
}

// Only grids whose model brings its own groups are counted; for others, and without a grid, the
// count is 0. The count is stored through rows whether or not it fits, so a caller can show it in
// a message.
bool GridPrintLink::fitsPrinting(qint64* rows) const {
    const qint64 n =
        grid_ && grid_->hasModelGroups() ? grid_->proxy()->countRows(kMaxModelGroupRows, true) : 0;
    if (rows) {
        *rows = n;
    }
    return n <= kMaxModelGroupRows;
}

void GridPrintLink::setupPrinter(QPrinter* printer) {
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    // The same margin constant is used by print, which works out the body area itself.
    printer->setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                            QPageLayout::Millimeter);
}

// Returns the number of pages, or 0 without a grid or when the painter cannot start on the
// printer. Nothing is kept between calls: rows and pages are worked out anew each time, so a
// changed paper size or orientation takes effect on the next call.
int GridPrintLink::print(QPrinter* printer) {
    if (!grid_) {
        return 0;
    }
    DataGrid& g = *grid_;
    GroupingProxyModel* proxy = g.proxy();
    const DataGrid::Layout& layout = g.layout();
    const int depth = int(proxy->grouping().size());
    const double lineH = g.lineHeight();
    // A record takes all lines of the column layout plus the preview text under them.
    const double recordH = layout.lines * lineH + g.previewHeight();

    // Everything that is printed, in order, with every group expanded.
    std::vector<PrintRow> rows;
    // Walks depth first, which gives the printed order directly. It is a std::function because the
    // lambda has to call itself.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        // A model with its own groups reads each group as it is reached.
        proxy->fetchGroup(parent);
        // Counted after the fetch, as fetching may be what brings the rows in.
        const int n = proxy->rowCount(parent);
        for (int r = 0; r < n; ++r) {
            const QModelIndex i = proxy->index(r, 0, parent);
            PrintRow row;
            row.kind = proxy->rowKind(i);
            row.index = i;
            row.level = proxy->groupLevel(i);
            switch (row.kind) {
                case RowKind::Group:
                    row.height = lineH;
                    rows.push_back(row);
                    walk(i);
                    // The group row went in ahead of its children, so this skips the push below,
                    // which would add it a second time.
                    continue;
                case RowKind::Record:
                    row.sourceRow = proxy->recordOf(i);
                    row.height = recordH;
                    break;
                case RowKind::GroupFooter:
                    row.height = layout.lines * lineH;
                    break;
            }
            rows.push_back(row);
        }
    };
    walk(QModelIndex());
    bool totals = false;
    for (const SummaryItem& s : g.summaries()) {
        totals |= s.inFooter && s.kind != SummaryKind::None;
    }
    if (g.isFooterVisible() && totals) {
        PrintRow row;
        // The totals reuse the group footer kind; the level of -1 tells them apart when painting.
        // The 4 extra pixels are the gap left above them there.
        row.kind = RowKind::GroupFooter;
        row.level = -1;
        row.height = layout.lines * lineH + 4;
        rows.push_back(row);
    }

    // With the full page on, coordinates start at the paper's corner, not at the margin. The
    // margins are therefore added by hand below; without this call they would count twice.
    printer->setFullPage(true);
    QPainter p;
    if (!p.begin(printer)) {
        return 0;
    }
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    // Printer dots per millimetre: 1200 dpi gives about 47.2.
    const double dpmm = printer->resolution() / 25.4;
    const QRectF body(paper.left() + kMarginMm * dpmm, paper.top() + kMarginMm * dpmm,
                      paper.width() - 2 * kMarginMm * dpmm, paper.height() - 2 * kMarginMm * dpmm);
    // Drawn in screen pixels (96 to the inch), shrunk when the columns are
    // wider than the page.
    const double contentWidth = std::max(1, layout.width + depth * kIndent);
    // Columns are only ever shrunk to fit, not widened. At 1200 dpi the scale is 12.5; content
    // 1000 pixels wide would need 12500 dots, so on a body of 9000 dots the scale drops to 9.
    double scale = printer->resolution() / 96.0;
    if (contentWidth * scale > body.width()) {
        scale = body.width() / contentWidth;
    }
    // Back in screen pixels, so it can be compared with the row heights.
    const double bodyH = body.height() / scale;

    QFont font = g.font();
    // A pixel size is set because a point size would be converted by the printer's resolution and
    // then scaled again by the painter. QFontInfo supplies the pixels even for a font given in
    // points.
    font.setPixelSize(std::max(8, QFontInfo(g.font()).pixelSize()));
    QFont bold = font;
    bold.setBold(true);
    QFont titleFont = bold;
    titleFont.setPixelSize(int(font.pixelSize() * 1.6));
    const double titleH = title_.isEmpty() ? 0 : QFontMetricsF(titleFont).height() * 2;
    const bool bands = g.showBands() && !g.bands().empty() && !layout.bands.empty();
    const double headerH = (bands ? lineH : 0) + layout.lines * lineH;

    // Pages: which rows go on which page.
    std::vector<std::pair<std::size_t, std::size_t>> pages;
    {
        std::size_t start = 0;
        // Only the first page gives up room for the title. With a body of 1000, a title of 60, a
        // header of 20 and 100 rows of 20, the pages take 46, 49 and 5 rows.
        double y = titleH + headerH;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            // A page takes at least one row, even one taller than the body. Without k > start such
            // a row would leave an empty page before it.
            if (y + rows[k].height > bodyH && k > start) {
                pages.emplace_back(start, k);
                start = k;
                y = headerH;
            }
            y += rows[k].height;
        }
        // Added even when there are no rows, so an empty grid still prints one page with its
        // captions. Each pair is half open: the second number is the first row of the next page.
        pages.emplace_back(start, rows.size());
    }

    const QColor line(160, 160, 160);
    const QColor shade(228, 228, 228);
    auto cellRect = [&](const DataGrid::Cell& c, double x0, double y0) {
        return QRectF(x0 + c.x, y0 + c.line * lineH, c.width, lineH);
    };
    // Draws a single line: line breaks and runs of spaces collapse to one space, and text that is
    // too long ends in an ellipsis. It measures with the painter's current font, so the font must
    // be set before the call.
    auto drawText = [&](const QRectF& r, const QString& text, Qt::Alignment align) {
        const QRectF inner = r.adjusted(3, 0, -3, 0);
        p.drawText(
            inner, int(align | Qt::AlignVCenter),
            p.fontMetrics().elidedText(text.simplified(), Qt::ElideRight, int(inner.width())));
    };
    // Layout cells refer to columns by their position in this list.
    const QStringList ids = g.columnIds();
    // Draws the summaries of one group, or of the whole grid when grand is set, each under the
    // column it belongs to. The two cases use separate flags, so an item can show in one footer
    // and not in the other.
    auto summaryCells = [&](const QModelIndex& group, double x0, double y0, bool grand) {
        const auto& items = g.summaries();
        for (int s = 0; s < int(items.size()); ++s) {
            const SummaryItem& item = items[std::size_t(s)];
            if ((grand ? !item.inFooter : !item.inGroupFooter) || item.kind == SummaryKind::None) {
                continue;
            }
            const QString shownUnder = item.shownUnder();
            for (const DataGrid::Cell& c : layout.cells) {
                if (ids.value(c.column).compare(shownUnder, Qt::CaseInsensitive) != 0) {
                    continue;
                }
                const QRectF r = cellRect(c, x0, y0);
                p.setPen(line);
                p.drawLine(r.topLeft(), r.topRight());
                p.setPen(Qt::black);
                drawText(r, grand ? g.summaryText(s) : g.summaryText(s, group), Qt::AlignRight);
            }
        }
    };

    const double total = std::max<std::size_t>(1, rows.size());
    int reported = -1;
    std::size_t done = 0;
    // Calls back only when the whole percent changes, so 1000 rows cause 101 calls and not one for
    // each row.
    auto report = [&](double percent) {
        if (progress_ && int(percent) != reported) {
            reported = int(percent);
            progress_(percent);
        }
    };
    report(0);
    for (std::size_t page = 0; page < pages.size(); ++page) {
        // begin() has already opened the first page; a call here for page 0 would leave a blank
        // sheet.
        if (page > 0) {
            printer->newPage();
        }
        // Starts from a clean transform, or the shifts and scales of earlier pages would add up.
        // The translation is in printer dots and must come before the scale; afterwards (0, 0) is
        // the body's corner and one unit is a screen pixel.
        p.resetTransform();
        p.translate(body.topLeft());
        p.scale(scale, scale);
        double y = 0;
        if (page == 0 && !title_.isEmpty()) {
            p.setFont(titleFont);
            p.setPen(Qt::black);
            p.drawText(QRectF(0, 0, body.width() / scale, titleH), Qt::AlignLeft | Qt::AlignVCenter,
                       title_);
            y = titleH;
        }
        // Column captions (and bands) on every page.
        p.setFont(bold);
        if (bands) {
            for (const DataGrid::BandSpan& b : layout.bands) {
                // Bands and captions start after the full group indent, so they stand above the
                // record cells.
                const QRectF r(depth * kIndent + b.x, y, b.width, lineH);
                p.fillRect(r, shade);
                p.setPen(line);
                p.drawRect(r);
                p.setPen(Qt::black);
                drawText(r, g.bands()[std::size_t(b.band)].caption, Qt::AlignHCenter);
            }
            y += lineH;
        }
        for (const DataGrid::Cell& c : layout.cells) {
            const QRectF r = cellRect(c, depth * kIndent, y);
            p.fillRect(r, shade);
            p.setPen(line);
            p.drawRect(r);
            p.setPen(Qt::black);
            drawText(r, g.caption(ids[c.column]), Qt::AlignLeft);
        }
        y += layout.lines * lineH;
        p.setFont(font);

        for (std::size_t k = pages[page].first; k < pages[page].second; ++k) {
            const PrintRow& row = rows[k];
            switch (row.kind) {
                case RowKind::Group: {
                    // Deeper groups start further right but end at the same edge. With a depth of
                    // 2 and a layout of 600, level 0 runs from 0 to 628 and level 1 from 14 to
                    // 628.
                    const QRectF r(row.level * kIndent, y,
                                   layout.width + (depth - row.level) * kIndent, lineH);
                    p.fillRect(r, shade);
                    p.setPen(Qt::black);
                    p.setFont(bold);
                    drawText(r, g.groupRowText(row.index), Qt::AlignLeft);
                    p.setFont(font);
                    break;
                }
                case RowKind::Record: {
                    const double x0 = depth * kIndent;
                    for (const DataGrid::Cell& c : layout.cells) {
                        const QRectF r = cellRect(c, x0, y);
                        p.setPen(line);
                        p.drawRect(r);
                        p.setPen(Qt::black);
                        const QString id = ids[c.column];
                        const QVariant v = g.cellValue(row.sourceRow, id);
                        QString text = g.cellText(row.sourceRow, id);
                        // A boolean with display text of its own is printed as that text; only one
                        // without text becomes a box.
                        if (text.isEmpty() && v.typeId() == QMetaType::Bool) {
                            // A check box on paper.
                            const double side = std::min(10.0, lineH - 6);
                            const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2,
                                             side, side);
                            p.drawRect(box);
                            if (v.toBool()) {
                                p.drawLine(box.topLeft(), box.bottomRight());
                                p.drawLine(box.topRight(), box.bottomLeft());
                            }
                            // Goes on with the next cell, as there is no text to draw.
                            continue;
                        }
                        const GridColumn* col = g.column(id);
                        // Only the horizontal part is kept, since drawText centres vertically
                        // itself. No horizontal flag means the column leaves the choice to the
                        // value.
                        Qt::Alignment align =
                            col ? col->alignment & Qt::AlignHorizontal_Mask : Qt::Alignment();
                        if (align == Qt::Alignment()) {
                            // Numbers to the right, as on screen.
                            Number n;
                            align = toNumber(v, &n) ? Qt::AlignRight : Qt::AlignLeft;
                        }
                        drawText(r, text, align);
                    }
                    const double preview = g.previewHeight();
                    if (preview > 0) {
                        const QRectF r(x0 + 16, y + layout.lines * lineH, layout.width - 16,
                                       preview);
                        // Painted directly, because the drawText helper would join the lines and
                        // cut them off, while this text may wrap.
                        p.drawText(r, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                                   g.previewText(row.sourceRow));
                    }
                    break;
                }
                case RowKind::GroupFooter:
                    // A negative level is the totals row. It has no group index, and its cells
                    // start 4 pixels down, in the gap its height allowed for.
                    if (row.level < 0) {
                        p.setFont(bold);
                        summaryCells(QModelIndex(), depth * kIndent, y + 4, true);
                        p.setFont(font);
                    } else {
                        summaryCells(row.index, depth * kIndent, y, false);
                    }
                    break;
            }
            // The same height the page breaks were worked out with, so the rows end where the page
            // was planned to end.
            y += row.height;
            ++done;
            report(100.0 * double(done) / total);
        }

        // Page number in the page footer.
        p.resetTransform();
        QFont small = font;
        small.setPixelSize(int(font.pixelSize() * scale));
        p.setFont(small);
        p.setPen(Qt::black);
        const double footH = QFontMetricsF(small).height();
        const QRectF foot(body.left(), paper.bottom() - kHeaderFooterMm * dpmm - footH,
                          body.width(), footH);
        p.drawText(foot, Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages.size()));
    }
    p.end();
    // Finishes the progress for an empty grid; otherwise the last row has usually reported 100
    // already and this call does nothing.
    report(100);
    return int(pages.size());
}

// Shows the preview and returns the dialog's result. Settings are used only when both the object
// and a group name are given; otherwise the dialog opens with its defaults and nothing is stored.
int GridPrintLink::preview(QWidget* parent, const QString& caption, QSettings* settings,
                           const QString& group) {
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(&printer);
    const bool keep = settings && !group.isEmpty();
    if (keep) {
        settings->beginGroup(group);
        // Restored before the dialog is created, so its first pages already have the right shape.
        // A missing or unknown value leaves the portrait set by setupPrinter.
        if (settings->value(QStringLiteral("Orientation")).toString() ==
            QLatin1String("Landscape")) {
            printer.setPageOrientation(QPageLayout::Landscape);
        }
        // Each beginGroup needs its endGroup, or the group name would stay in front of the keys in
        // later calls.
        settings->endGroup();
    }
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(caption);
    // A page at a readable size needs the whole screen.
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    // The dialog asks again whenever its pages must be rebuilt, such as after a change of
    // orientation, and the grid is then printed anew onto the target it passes.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { print(target); });
    // Its Print takes the usual Ctrl+P: the dialog's tool bar is out of
    // reach of Tab.
    for (QAction* action : dialog.findChildren<QAction*>()) {
        // An action that already has a shortcut keeps it.
        if (action->text() == QLatin1String("Print") && action->shortcut().isEmpty()) {
            action->setShortcut(QKeySequence::Print);
        }
    }
    auto* widget = dialog.findChild<QPrintPreviewWidget*>();
    // The preview widget is looked up inside the dialog and may not be found; view and zoom are
    // then neither restored nor stored. Unknown words leave the dialog's own choice.
    if (keep && widget) {
        settings->beginGroup(group);
        const QString view = settings->value(QStringLiteral("View")).toString();
        if (view == QLatin1String("Facing")) {
            widget->setViewMode(QPrintPreviewWidget::FacingPagesView);
        } else if (view == QLatin1String("All")) {
            widget->setViewMode(QPrintPreviewWidget::AllPagesView);
        }
        const QString zoom = settings->value(QStringLiteral("Zoom")).toString();
        if (zoom == QLatin1String("FitWidth")) {
            widget->setZoomMode(QPrintPreviewWidget::FitToWidth);
        } else if (zoom == QLatin1String("FitPage")) {
            widget->setZoomMode(QPrintPreviewWidget::FitInView);
        } else if (zoom == QLatin1String("Custom")) {
            const double factor = settings->value(QStringLiteral("ZoomFactor"), 1.0).toDouble();
            widget->setZoomMode(QPrintPreviewWidget::CustomZoom);
            // Limits a stored factor to between 0.1 and 10, so an edited or damaged setting cannot
            // make the pages vanish or grow without bound: 50 becomes 10.
            widget->setZoomFactor(std::clamp(factor, 0.1, 10.0));
        }
        settings->endGroup();
    }
    const int result = dialog.exec();
    // Stored however the dialog was closed, so the view is remembered even if nothing was printed.
    if (keep) {
        settings->beginGroup(group);
        settings->setValue(QStringLiteral("Orientation"),
                           printer.pageLayout().orientation() == QPageLayout::Landscape
                               ? QStringLiteral("Landscape")
                               : QStringLiteral("Portrait"));
        if (widget) {
            switch (widget->viewMode()) {
                case QPrintPreviewWidget::SinglePageView:
                    settings->setValue(QStringLiteral("View"), QStringLiteral("Single"));
                    break;
                case QPrintPreviewWidget::FacingPagesView:
                    settings->setValue(QStringLiteral("View"), QStringLiteral("Facing"));
                    break;
                case QPrintPreviewWidget::AllPagesView:
                    settings->setValue(QStringLiteral("View"), QStringLiteral("All"));
                    break;
            }
            switch (widget->zoomMode()) {
                case QPrintPreviewWidget::FitToWidth:
                    settings->setValue(QStringLiteral("Zoom"), QStringLiteral("FitWidth"));
                    break;
                case QPrintPreviewWidget::FitInView:
                    settings->setValue(QStringLiteral("Zoom"), QStringLiteral("FitPage"));
                    break;
                case QPrintPreviewWidget::CustomZoom:
                    settings->setValue(QStringLiteral("Zoom"), QStringLiteral("Custom"));
                    // Written only for a custom zoom. In the other modes an older factor may stay
                    // in the settings, but it is read only when Zoom says Custom.
                    settings->setValue(QStringLiteral("ZoomFactor"), widget->zoomFactor());
                    break;
            }
        }
        settings->endGroup();
    }
    return result;
}

}  // namespace grid
