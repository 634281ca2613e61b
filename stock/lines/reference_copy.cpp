/*
 * Finds a saved trade document's lines and copies them into a new document's line buffer.
 * OpenReferenceLines loads them for a position in ReferenceKinds, DescribeReference reads the
 * voided mark and contact to show beside them, and CopyReferenceLines appends them with the line
 * engine's handlers detached. As nothing is totalled during the copy, the footer callback then
 * gets the sum from BufferLinesTotal, which ReTotalAfterCopy can apply to a footer.
 */
#include "stock/lines/reference_copy.h"

#include "data/footer.h"
#include "data/line_engine.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

const std::vector<TReferenceKind>& ReferenceKinds() {
    static const std::vector<TReferenceKind> kinds = {
        {"Quotation", "Quotation", "QuotationDetail"},
        {"Sales Order", "Sales", "SalesDetail"},
        {"Delivery Order", "DO", "DODetail"},
        {"Cash Order", "CashOrder", "CashOrderDetail"},
        {"Invoice", "Invoice", "InvoiceDetail"},
        {"Purchase Order", "Purchase", "PurchaseDetail"},
        {"Credit Note", "CN", "CNDetail"},
        {"Debit Note", "DN", "DNDetail"},
    };
    return kinds;
}

namespace {

// A kind of -1 becomes a huge index here, and at() throws std::out_of_range for it as for any
// position past the list.
const TReferenceKind& kindAt(int kind) {
    return ReferenceKinds().at(std::size_t(kind));
}

}  // namespace

void OpenReferenceLines(db::DataSet& query, db::Connection& company, int kind, qint64 docNo) {
    query.close();
    query.setConnection(&company);
    query.setLockType(db::LockType::Optimistic);
    // A table name cannot be a bound parameter, so it is taken from the fixed list and quoted.
    query.setSql(QStringLiteral("SELECT * FROM %1 WHERE DocNo = ? ORDER BY Num")
                     .arg(db::quoteIdentifier(QLatin1String(kindAt(kind).Detail))));
    query.setParameters({docNo});
    query.open();
}

TReferenceFound DescribeReference(db::Connection& company, int kind, qint64 docNo,
                                  const db::DataSet& lines) {
    TReferenceFound found;
    if (!lines.isOpen() || lines.isEmpty()) {
        return found;
    }
    found.Voided = lines.valueAt(0, lines.fieldIndex(QStringLiteral("Voided"))).toBool();
    db::Statement st(company, QStringLiteral("SELECT Type, ID FROM %1 WHERE DocNo = ?")
                                  .arg(db::quoteIdentifier(QLatin1String(kindAt(kind).Header))));
    st.bind(1, docNo);
    if (st.next()) {
        // Any Type other than V, an empty one included, is labelled as a customer.
        const bool vendor = st.value(0).toString() == QLatin1String("V");
        found.Target =
            (vendor ? QStringLiteral("Vendor ID : ") : QStringLiteral("Customer ID : ")) +
            st.value(1).toString();
    }
    return found;
}

int CopyReferenceLines(db::DataSet& source, db::DataSet& buffer, const TItemFacts& facts,
                       const std::function<void(db::Currency)>& footer) {
    static const char* const copied[] = {"ItemID",   "ItemDesc",       "LocID",    "UOM",
                                         "Notes",    "Batch",          "SerialNo", "ExpDate",
                                         "Qty",      "Original_Price", "Factor",   "UPrice",
                                         "Discount", "Discount$",      "Tax",      "ExtPrice"};
    if (!source.isOpen() || source.isEmpty()) {
        return 0;
    }
    const db::DataSet::Bookmark remembered = source.bookmark();
    // Lasts until the function returns, so the rollback below and the footer callback also run
    // with the engine's handlers detached.
    const db::FieldHandlerDetach detached(buffer, TLineEngine::handlerFields());
    int count = 0;
    // Marks where the appended lines start: with 2 lines at first and a failure after 3 were
    // posted, rows 4, 3 and 2 are removed and rows 0 and 1 remain.
    const int before = buffer.isOpen() ? buffer.recordCount() : 0;
    try {
        const db::ControlsDisabled quiet(buffer);
        for (source.first(); !source.eof(); source.next()) {
            buffer.append();
            for (const char* field : copied) {
                const QString name = QLatin1String(field);
                // A field the source lacks is not set here, so the detail tables need not share
                // all these columns.
                if (source.hasField(name)) {
                    buffer.setValue(name, source.value(name));
                }
            }
            bool serialized = false;
            int stkType = 0;
            // Without facts, or for an item they hide, the line is still copied, but Serialized
            // and StkType are not set here.
            if (facts && facts(source.asString(QStringLiteral("ItemID")), &serialized, &stkType)) {
                buffer.setValue(QStringLiteral("Serialized"), serialized);
                buffer.setValue(QStringLiteral("StkType"), stkType);
            }
            buffer.post();
            ++count;
        }
    } catch (...) {
        // The line under way is not posted yet, so it is cancelled before the posted ones are
        // counted and removed.
        if (buffer.state() == db::DataSetState::Insert) {
            buffer.cancel();
        }
        // Appended lines stand at the end: take them out again.
        while (buffer.recordCount() > before) {
            buffer.moveTo(buffer.recordCount() - 1);
            buffer.remove();
        }
        source.gotoBookmark(remembered);
        throw;
    }
    source.gotoBookmark(remembered);
    if (footer) {
        footer(BufferLinesTotal(buffer));
    }
    return count;
}

db::Currency BufferLinesTotal(const db::DataSet& buffer) {
    db::Currency sum;
    const int column = buffer.fieldIndex(QStringLiteral("ExtPrice"));
    for (int row = 0; row < buffer.recordCount(); ++row) {
        const QVariant v = buffer.valueAt(row, column);
        // A null amount adds nothing to the sum.
        if (v.isValid() && !v.isNull()) {
            sum += v.value<db::Currency>();
        }
    }
    return sum;
}

TItemFacts ItemFactsOnFile(db::Connection& company, const TItemDisplayFlags& flags) {
    // The connection is captured by reference and must outlive the returned function; the flags
    // are a copy.
    return [&company, flags](const QString& itemId, bool* serialized, int* stkType) {
        db::Statement& st = company.cached(
            QStringLiteral("SELECT Serialized, StkType, Discontinue FROM Item WHERE ItemID = ?"));
        st.bind(1, itemId);
        bool shown = false;
        if (st.next()) {
            *serialized = st.value(0).toBool();
            *stkType = st.value(1).toInt();
            shown = ItemShown(flags, *stkType, st.value(2).toBool());
        }
        // The cached statement serves later calls too, so it is reset whether or not a row was
        // found.
        st.reset();
        return shown;
    };
}

void ReTotalAfterCopy(IDocumentFooter& footer, db::Currency linesTotal) {
    ApplyFooterRule(footer, linesTotal);
    footer.ceDiscChange();
}

QString CopyRefusedText(const std::exception& error) {
    // The engine's refusal carries no words of its own.
    const QString why =
        dynamic_cast<const db::Abort*>(&error) != nullptr
            ? QStringLiteral(
                  "the line buffer takes no new line after a line without an item or "
                  "without a quantity above 0.")
            : QString::fromUtf8(error.what());
    return QStringLiteral("None of the document's lines was copied: %1").arg(why);
}
