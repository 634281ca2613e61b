// The condition-set reader of the criteria forms: a condition set is a file
// the user opens, written by anybody. What the reader accepts writes and
// reads back the same, and goes through the checks and the builder of the
// condition text (over the invoice criteria's fields) without a crash.

#include "tests/fuzz/fuzz_target.h"

#include "data/exceptions.h"
#include "data/field_catalogues.h"
#include "reports/engine/condition_builder.h"
#include "reports/engine/condition_set.h"

namespace {

const criteria::ConditionFields* fields = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const FieldCatalogue* catalogue = findFieldCatalogue(QStringLiteral("tblInvoice"));
    fuzzExpect(catalogue != nullptr, "the invoice catalogue");
    fields = new criteria::ConditionFields(criteria::conditionFields(*catalogue, true));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    criteria::ConditionSet set;
    if (!criteria::readConditionSet(bytes, &set)) {
        return 0;
    }
    criteria::ConditionSet again;
    fuzzExpect(criteria::readConditionSet(criteria::writeConditionSet(set), &again),
               "an accepted set writes and reads back");
    fuzzExpect(again == set, "a set reads back the same");

    std::vector<criteria::Condition> conditions = set.conditions;
    if (!criteria::conditionsProblem(*fields, conditions, true).isEmpty()) {
        return 0;
    }
    criteria::DateContext context;
    context.today = QDate(2024, 2, 29);
    context.firstDayOfWeek = Qt::Monday;
    try {
        criteria::buildConditionText(*fields, conditions, context);
    } catch (const EValdermok&) {
        fuzzExpect(false, "conditions without a problem build their text");
    }
    return 0;
}
