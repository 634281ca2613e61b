#pragma once

// Picking lots on an offset page as the user does in its grid (the unit
// first, then the quantity), and saving what was picked.

#include "data/document_numbering.h"
#include "data/tdm.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "platform/os/message_service.h"
#include "stock/offset_page.h"
#include "stock/stock_document_form.h"
#include "tests/stock/engine/stock_engine_test_support.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>

#include <utility>

namespace stocktest {

// A lot to pick from: one line received from V1 on `date`, saved by the
// engine as boss and numbered as the Receive window numbers it.
inline void receiveLot(db::Connection& c, const stock::StockDocumentLine& lot,
                       QDate date = QDate(2026, 1, 5)) {
    stock::StockDocumentContext ctx;
    ctx.company = &c;
    ctx.UserID = QStringLiteral("boss");
    stock::StockDocumentHeader h = header("V", "V1");
    h.DocNo = NewDocumentCounter(c, kReceiveNumbering);
    h.TranDate = date;
    ASSERT_TRUE(stock::SaveStockDocument(ctx, stock::StockDocumentKind::Receive, h, {lot}).ok);
}

// Picks `qty` in `uom` of the lot `lot` on an offset page's query.
inline void pickLot(db::DataSet& q, qint64 lot, double qty, const char* uom = "PC") {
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

// The same on the page a stock document shows.
inline void pickLot(TfrmStockDocument& form, qint64 lot, double qty, const char* uom = "PC") {
    pickLot(form.pgOffset->Query(), lot, qty, uom);
}

// Puts the cursor of a lots page on the quantity cell of the lot `lot`,
// where the user types the quantity to pick.
inline void goToQuantity(TOffsetPage& page, qint64 lot) {
    db::DataSet& q = page.Query();
    ASSERT_TRUE(q.locate(QStringLiteral("AutoKey"), {lot}));
    page.dxdbgOffset->setCurrentSourceRow(q.recNo());
    page.dxdbgOffset->setCurrentColumn(QStringLiteral("Proposed"));
}

// Another workstation runs `sql` on the company file at `path` meanwhile.
inline void changeElsewhere(const QString& path, const QString& sql) {
    db::Connection other;
    other.open(path);
    other.exec(sql);
}

// Presses Save & close while another workstation holds the company file
// at `path` in a write transaction, the form's file waiting only briefly
// for the lock: the save is refused with one error box that says so.
inline void saveWhileHeldElsewhere(TfrmStockDocument& form, const QString& path,
                                   os::ScriptedMessages& boxes) {
    db::Connection& company = dm().InvDatabase;
    db::Connection other;
    other.open(path);
    other.beginExclusive();
    company.exec(QStringLiteral("PRAGMA busy_timeout = 50"));
    boxes.clear();
    form.tbSaveClose->trigger();
    other.rollback();
    company.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(db::Connection::kBusyTimeoutMs));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().kind, os::MessageKind::Error);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral(
        "The database is in use by another workstation and could not be locked in time")))
        << boxes.last().text.toStdString();
}

// Whether a failed save's box is the refusal of a picked lot that changed
// since the offset page read it.
inline bool isStaleLotText(const QString& text) {
    return text.startsWith(QStringLiteral(
        "Some of the offset items' quantity may have been changed by other networked users."));
}

}  // namespace stocktest
