#pragma once

#include "reports/engine/condition_builder.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Condition sets as files: what the condition editor saves and opens.
//
//     {"format": "Tallivex condition set", "version": 1, "table": "Invoice",
//      "conditions": [{"field": "TranDate", "condition": "is ~today~",
//                      "values": [], "indent": 0, "operation": "and"}]}
//
// Values are JSON strings, numbers or Booleans; dates are ISO text.
namespace criteria {

struct ConditionSet {
    QString table;  // the table the set was made on
    std::vector<Condition> conditions;

    friend bool operator==(const ConditionSet&, const ConditionSet&) = default;
};

// Reads a condition set. Anything malformed (not JSON, another format, a
// member missing or of the wrong type, an unknown operation, too many
// conditions or values, over-long texts) is refused with a reason and
// `out` left untouched. Whether the fields and conditions suit a form is
// conditionsProblem's to tell.
bool readConditionSet(const QByteArray& bytes, ConditionSet* out, QString* error = nullptr);

QByteArray writeConditionSet(const ConditionSet& set);

// Limits of a readable set.
inline constexpr qsizetype kMaxConditionSetBytes = 1 << 20;
inline constexpr int kMaxConditions = 500;
inline constexpr int kMaxConditionText = 4000;

}  // namespace criteria
