#pragma once

// Picking lots on a stock document's offset page as the user does in its
// grid: the unit first, then the quantity.

#include "platform/db/dataset.h"
#include "stock/offset_page.h"
#include "stock/stock_document_form.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>

#include <utility>

namespace stocktest {

// Picks `qty` in `uom` of the lot `lot` on the page shown.
inline void pickLot(TfrmStockDocument& form, qint64 lot, double qty, const char* uom = "PC") {
    db::DataSet& q = form.pgOffset->Query();
    ASSERT_TRUE(q.locate(QStringLiteral("AutoKey"), {lot}));
    for (const auto& [field, value] :
         {std::pair{QStringLiteral("ProposedUOM"), QVariant(QString::fromUtf8(uom))},
          std::pair{QStringLiteral("Proposed"), QVariant(qty)}}) {
        q.edit();
        q.setValue(field, value);
        if (q.state() != db::DataSetState::Browse) {
            q.post();
        }
    }
}

}  // namespace stocktest
