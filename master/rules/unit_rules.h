#pragma once

// The rules of units of measure and their conversions. A conversion row
// (U, C, f) says that one U is f of C; every unit has its native row
// (U, U, 1) from its creation to its deletion.

#include "master/rules/maintenance_frame.h"

#include <QLocale>
#include <QString>

#include <exception>

namespace db {
class DataSet;
}

// The longest unit ID: the width of UOM.UOMID.
inline constexpr int UnitIDLength = 10;

struct TUnitCard {
    QString UOMID;
    QString UOMDesc;
};

// The unit ID's check: empty, a character other than a letter or digit
// (a blank inside counts), or longer than the column; empty when it passes.
QString CheckUnitID(const QString& UOMID);

// Saves a new unit with its native conversion (event 12), or the current
// row of `tblUOM` (event 14); a changed ID moves the unit's conversions
// with it and is refused while items, lots or documents use the unit.
void SaveUnit(const TMaintenanceWork& work, db::DataSet& tblUOM, const TUnitCard& card, bool New);
// Deletes the current row of `tblUOM` with every conversion from or to
// it (event 13); refused with nothing deleted while other rows use it.
void DeleteUnit(const TMaintenanceWork& work, db::DataSet& tblUOM);

// What the conversion box gives.
struct TConversionEntry {
    QString UOMID;         // empty: no unit chosen
    QString Factor;        // as typed
    QString ConvertedUOM;  // empty: none chosen
    bool AutoReverse = true;
};

enum class TConversionField { None, Unit, Factor, ConvertedUnit };

struct TConversionCheck {
    QString Message;  // empty: the entry passes
    TConversionField Field = TConversionField::None;
    double Factor = 0;  // the factor read, when it passes
    bool Passed() const { return Message.isEmpty(); }
};

// The conversion box's checks in their order; the factor is read in
// `locale`. A factor that is no finite number, or whose reverse is not
// finite, is no valid figure.
TConversionCheck CheckConversion(const TConversionEntry& entry, const QLocale& locale);

// Adds (UOMID, ConvertedUOM, Factor) and, with AutoReverse, (ConvertedUOM,
// UOMID, 1 / Factor) in one transaction with one event 15; either both
// rows are added or neither.
void AddConversion(const TMaintenanceWork& work, const QString& UOMID, const QString& ConvertedUOM,
                   double Factor, bool AutoReverse);
// Deletes the one row (UOMID, ConvertedUOM) with event 16; its reverse
// stays. Raises a stale-row error when the row is gone.
void DeleteConversion(const TMaintenanceWork& work, const QString& UOMID,
                      const QString& ConvertedUOM);
// The native row of a unit cannot be deleted on its own.
bool IsNativeConversion(const QString& UOMID, const QString& ConvertedUOM);

// The box of a failed conversion add: the duplicate messages (with or
// without the reverse), else the error's text.
QString ConversionErrorText(bool AutoReverse, const std::exception& error);

// The factor box's text when it is left: the shortest decimal text of its
// value ("2.50" becomes "2.5"). False (and the text as it was) when the
// text is no number; `message` then holds the parser's complaint.
bool ShortestFactorText(const QString& text, const QLocale& locale, QString* result,
                        QString* message);
