/*
 * Two rules for the look of a trade document, computed from plain inputs: which line cells turn
 * grey, and where the Order Info controls stand.
 */
#include "trade/engine/trade_line_grid.h"

#include <QStringList>

#include <algorithm>

TradeCellPaint LineCellPaint(const QString& field, bool selected, bool groupRow, bool issueMode) {
    if (selected || groupRow) {
        return TradeCellPaint::AsIs;
    }
    if (field.compare(QLatin1String("ExtPrice"), Qt::CaseInsensitive) == 0) {
        return TradeCellPaint::GreyWhite;
    }
    // What issue mode leaves the user to edit on a line taken from lots.
    static const QStringList kEditableInIssueMode{
        QStringLiteral("Notes"),    QStringLiteral("ExpDate"), QStringLiteral("Batch"),
        QStringLiteral("SerialNo"), QStringLiteral("UPrice"),  QStringLiteral("Discount"),
        QStringLiteral("Tax")};
    if (issueMode && !kEditableInIssueMode.contains(field, Qt::CaseInsensitive)) {
        return TradeCellPaint::GreyWhite;
    }
    return TradeCellPaint::AsIs;
}

TradeOrderInfoLayout OrderInfoLayout(int panelWidth) {
    // A width of 735 gives v = 201 / 2 = 100 and c = 75, hence address lists of 201; narrower than
    // 534 leaves both at 0.
    const int v = std::max(0, (panelWidth - 534) / 2);
    const int c = v * 3 / 4;
    return {c + 126, c + 245, c + 158, v + 274, v + 393, v + 361};
}
