/*
 * Checks and writes units of measure and the conversion rows between them. The check functions
 * work on the values given and answer with a message, empty when the entry passes. Unit saves and
 * deletes go through the shared master-record routines, while conversion adds and deletes run a
 * transaction of their own that holds the log event too. A failed write comes out as an exception,
 * and ConversionErrorText turns it into the text to show.
 */
#include "master/rules/unit_rules.h"

#include "data/audit_log.h"
#include "data/schema_upgrade.h"
#include "data/utilities.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/format/typed_number.h"

#include <QDateTime>

#include <cmath>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Seven placeholders for eight columns: Report is written as 0 in the statement itself.
// insertConversion binds its values in exactly this order.
const QString kInsertConversion =
    S("INSERT INTO Conversion (UOMID, ConvertedUOM, Factor, Report, CreatedBy, CreatedAt, "
      "ModifiedBy, ModifiedAt) VALUES (?, ?, ?, 0, ?, ?, ?, ?)");

void insertConversion(db::Connection& c, const QString& uom, const QString& converted,
                      double factor, const QString& userId) {
    // Read once, so that CreatedAt and ModifiedAt of a new row are equal.
    const QDateTime now = QDateTime::currentDateTime();
    c.exec(kInsertConversion, {uom, converted, factor, userId, now, userId, now});
}

}  // namespace

// Blanks around the ID are dropped before the check: "KG " passes as "KG", "K G" fails on its
// inner blank, and an entry of blanks alone counts as empty.
QString CheckUnitID(const QString& UOMID) {
    const QString id = UOMID.trimmed();
    if (id.isEmpty()) {
        return S("Please enter a unique UOM ID.");
    }
    if (!IsAlphaNumeric(id) || id.size() > UnitIDLength) {
        return S("This is not a valid UOM ID. Please enter a valid UOM ID.");
    }
    return {};
}

void SaveUnit(const TMaintenanceWork& work, db::DataSet& tblUOM, const TUnitCard& card, bool New) {
    TMasterRecord record;
    record.New = New;
    record.Columns = {{S("UOMID"), card.UOMID}, {S("UOMDesc"), card.UOMDesc}, {S("Report"), false}};
    record.NewColumns = {{S("Voided"), false}};
    if (New) {
        const QString userId = work.UserID;
        // The native row takes its ID from the key handed to the callback, not from the card. The
        // user ID is captured by value, so the callback holds no reference to `work`.
        record.AfterWrite = [userId](db::Connection& c, const QVariantList& key) {
            const QString id = key.value(0).toString();
            insertConversion(c, id, id, 1.0, userId);
        };
    }
    SaveMasterRecord(MaintenanceMember::Unit(), tblUOM, record, work);
}

void DeleteUnit(const TMaintenanceWork& work, db::DataSet& tblUOM) {
    DeleteMasterRecord(MaintenanceMember::Unit(), tblUOM, work);
}

// The first failure wins, in the order unit, factor, converted unit. AutoReverse is not looked at
// here.
TConversionCheck CheckConversion(const TConversionEntry& entry, const QLocale& locale) {
    if (entry.UOMID.isEmpty()) {
        return {S("Please select a unit to define the conversion."), TConversionField::Unit};
    }
    const QString text = entry.Factor.trimmed();
    if (text.isEmpty()) {
        return {S("Please enter a factor for this conversion."), TConversionField::Factor};
    }
    double factor = 0;
    const TConversionCheck invalid{S("Please enter a valid figure."), TConversionField::Factor};
    if (!display::ReadTypedDouble(text, locale, &factor)) {
        return invalid;
    }
    // Written as a negation so that NaN fails too, since every comparison with it is false.
    if (!(factor > 0)) {
        return {S("Please enter a factor which is larger than zero for this conversion."),
                TConversionField::Factor};
    }
    // A tiny factor may pass the test above and still have no reverse: 1 / 1e-310 overflows a
    // double to infinity. It is refused even when no reverse row is asked for.
    if (!std::isfinite(1.0 / factor)) {
        return invalid;
    }
    if (entry.ConvertedUOM.isEmpty()) {
        return {S("Please select a converted unit to define the conversion."),
                TConversionField::ConvertedUnit};
    }
    return {{}, TConversionField::None, factor};
}

void AddConversion(const TMaintenanceWork& work, const QString& UOMID, const QString& ConvertedUOM,
                   double Factor, bool AutoReverse) {
    db::TransactionGuard transaction(work.Database);
    insertConversion(work.Database, UOMID, ConvertedUOM, Factor, work.UserID);
    if (AutoReverse) {
        // With 1 BOX = 4 PCS the second row says 1 PCS = 0.25 BOX. An error here leaves before the
        // commit, so the first row is not kept either.
        insertConversion(work.Database, ConvertedUOM, UOMID, 1.0 / Factor, work.UserID);
    }
    work.Log.AddEvent(LogEvent::ConversionAdded);
    transaction.commit();
}

void DeleteConversion(const TMaintenanceWork& work, const QString& UOMID,
                      const QString& ConvertedUOM) {
    db::TransactionGuard transaction(work.Database);
    // Any count but one means that the row shown is no longer there; the throw skips both the
    // event and the commit.
    if (work.Database.exec(S("DELETE FROM Conversion WHERE UOMID = ? AND ConvertedUOM = ?"),
                           {UOMID, ConvertedUOM}) != 1) {
        throw db::DbError(db::ErrorKind::StaleRow, db::staleRowText());
    }
    work.Log.AddEvent(LogEvent::ConversionDeleted);
    transaction.commit();
}

bool IsNativeConversion(const QString& UOMID, const QString& ConvertedUOM) {
    return UOMID.compare(ConvertedUOM, Qt::CaseInsensitive) == 0;
}

QString ConversionErrorText(bool AutoReverse, const std::exception& error) {
    // The pointer form of the cast gives null for other exception types, which then take the
    // general text below.
    const auto* e = dynamic_cast<const db::DbError*>(&error);
    if (e != nullptr && e->kind() == db::ErrorKind::DuplicateKey) {
        return AutoReverse ? S("This conversion or the reverse conversion has already existed in "
                               "the database. Please define a unique conversion only.")
                           : S("This conversion has already existed in the database. Please "
                               "define a unique conversion only.");
    }
    return UpgradeErrorText(error);
}

// `message` is written only on failure. An empty or blank text is accepted and handed back
// unchanged.
bool ShortestFactorText(const QString& text, const QLocale& locale, QString* result,
                        QString* message) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        *result = text;
        return true;
    }
    double value = 0;
    if (!display::ReadTypedDouble(trimmed, locale, &value)) {
        *result = text;
        *message = S("'%1' is not a valid floating point value.").arg(trimmed);
        return false;
    }
    // Written out in full, never with an exponent, so that it reads back
    // as typed.
    QLocale plain = locale;
    // Without this an English locale would write 1234.5 as "1,234.5".
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    *result = plain.toString(value, 'f', QLocale::FloatingPointShortest);
    return true;
}
