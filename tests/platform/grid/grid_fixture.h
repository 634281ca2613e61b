#pragma once

// A small stock list for the grid tests: location, item, quantity, money,
// a flag and notes, shown through a standard item model that carries the
// stored values in grid::ValueRole.

#include "platform/db/currency.h"
#include "platform/grid/data_grid.h"
#include "platform/grid/grid_internal.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QStandardItemModel>

#include <memory>

namespace gridtest {

// Model checks of QAbstractItemModelTester arrive as warnings; while one of
// these lives they are collected in `warnings`, so that a broken signal
// sequence fails the test.
class ModelWarnings {
  public:
    ModelWarnings() {
        current() = this;
        previous_ = qInstallMessageHandler(&ModelWarnings::collect);
    }
    ~ModelWarnings() {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    ModelWarnings(const ModelWarnings&) = delete;
    ModelWarnings& operator=(const ModelWarnings&) = delete;

    QStringList warnings;

  private:
    static ModelWarnings*& current() {
        static ModelWarnings* collector = nullptr;
        return collector;
    }
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (current() && type != QtDebugMsg && qstrcmp(context.category, "qt.modeltest") == 0) {
            current()->warnings.append(message);
        }
    }
    QtMessageHandler previous_ = nullptr;
};

struct StockLine {
    QString location;
    QString item;
    double qty;
    qint64 amount;  // ten-thousandths
    bool discontinued = false;
    QString notes;
};

inline QList<QStandardItem*> makeRow(const StockLine& l) {
    const QVariant values[] = {l.location,     l.item,
                               l.qty,          QVariant::fromValue(db::Currency::fromRaw(l.amount)),
                               l.discontinued, l.notes};
    QList<QStandardItem*> row;
    for (const QVariant& v : values) {
        QString text = v.toString();
        if (v.metaType() == QMetaType::fromType<db::Currency>()) {
            text = v.value<db::Currency>().toString();
        }
        auto* item = new QStandardItem(text);
        item->setData(v, grid::ValueRole);
        item->setEditable(true);
        row << item;
    }
    return row;
}

inline std::unique_ptr<QStandardItemModel> makeStockModel(const std::vector<StockLine>& lines) {
    auto m = std::make_unique<QStandardItemModel>(0, 6);
    m->setHorizontalHeaderLabels({"LocID", "ItemID", "Qty", "Amount", "Discontinue", "Notes"});
    for (const StockLine& l : lines) {
        m->appendRow(makeRow(l));
    }
    return m;
}

// n lines over three locations, amounts -2.469 .. 2.469 (some negative).
inline std::vector<StockLine> stockLines(int n) {
    static const char* locations[] = {"MAIN", "EAST", "WEST"};
    std::vector<StockLine> lines;
    for (int r = 0; r < n; ++r) {
        lines.push_back({QString::fromLatin1(locations[r % 3]),
                         QStringLiteral("I%1").arg(r, 4, 10, QLatin1Char('0')), double(r % 7) + 0.5,
                         (r % 5 - 2) * 12345, r % 11 == 0,
                         QStringLiteral("Notes of line %1").arg(r)});
    }
    return lines;
}

inline std::vector<grid::GridColumn> stockColumns() {
    std::vector<grid::GridColumn> cols(6);
    cols[0].field = "LocID";
    cols[0].caption = "Location";
    cols[1].field = "ItemID";
    cols[1].caption = "Item ID";
    cols[2].field = "Qty";
    cols[2].displayFormat = ",0.00;(,0.00)";
    cols[2].alignment = Qt::AlignRight;
    cols[3].field = "Amount";
    cols[3].caption = "Amount";
    cols[3].displayFormat = "$#,0.00;($#,0.00)";
    cols[3].alignment = Qt::AlignRight;
    cols[4].field = "Discontinue";
    cols[5].field = "Notes";
    cols[5].visible = false;
    return cols;
}

// A column of `grid` dragged from `origin` (its header, its group-by box)
// and let go at `at` on `target`, as the desktop's drag delivers it to
// the widget under the mouse; false when the target refused it.
inline bool dragColumnOnto(grid::DataGrid* grid, const QString& column, grid::DragOrigin origin,
                           QWidget* target, const QPoint& at) {
    std::unique_ptr<QMimeData> mime(grid::makeColumnMime(grid, column, origin));
    QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QApplication::processEvents();
    return drop.isAccepted();
}

}  // namespace gridtest
