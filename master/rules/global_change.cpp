#include "master/rules/global_change.h"

#include "data/progress.h"
#include "platform/db/connection.h"

#include <tuple>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const char* const kCostColumns[] = {"UCost", "ProfitMargin", "UPrice"};

QString costColumn(TCostField field) {
    return S(kCostColumns[int(field)]);
}

// "column = RoundMoney(StoredMoney(column) op ?)" with the value bound: a
// stored text that is no number fails the change rather than becoming 0.
QString assignment(const QString& column, TChangeOperation operation) {
    static const char* const operators[] = {"+", "-", "*", "/"};
    return S("%1 = RoundMoney(StoredMoney(%1) %2 ?)").arg(column, S(operators[int(operation)]));
}

TZeroValueCheck zeroCheck(const TColumnChange& change, const QString& divisionWords,
                          const QString& questionWords) {
    TZeroValueCheck check;
    if (!change.Value.isZero()) {
        return check;
    }
    if (change.Operation == TChangeOperation::Divide) {
        check.Refusal = S("Please enter a non-zero value for %1 division.").arg(divisionWords);
    } else {
        check.Question =
            S("Are you sure that you want to apply a zero value to %1?").arg(questionWords);
    }
    return check;
}

// The range of `range` on `column`, appended to `terms` with its values.
void rangeTerms(const QString& column, const TKeyRange& range, QStringList* terms,
                QVariantList* values) {
    if (range.UseFrom && range.UseTo) {
        if (range.From == range.To) {
            *terms << column + S(" = ?");
            *values << range.From;
        } else {
            *terms << column + S(" >= ?") << column + S(" <= ?");
            *values << range.From << range.To;
        }
    } else if (range.UseFrom) {
        *terms << column + S(" >= ?");
        *values << range.From;
    } else if (range.UseTo) {
        *terms << column + S(" <= ?");
        *values << range.To;
    }
}

QString joined(const QStringList& terms) {
    return S("(") + terms.join(S(" AND ")) + S(")");
}

// Runs `change`, whose statements read `columns` of the rows of `table`
// that `where` selects. One of them holding a value that is no number
// fails it (StoredMoney); the change then says which, by its place.
template <typename Change>
void refuseByPlace(db::Connection& c, const QString& table, const QStringList& columns,
                   const QString& where, const QVariantList& values, Change change) {
    try {
        change();
    } catch (const db::DbError& e) {
        if (e.kind() != db::ErrorKind::NotANumber) {
            throw;
        }
        if (const auto place = db::findNotANumber(c, table, columns, where, values)) {
            throw db::StoredNotANumber(*place);
        }
        throw;
    }
}

}  // namespace

const std::vector<QString>& ChangeOperationTexts() {
    static const std::vector<QString> texts{S("Plus (+)"), S("Minus (-)"), S("Multiply (X)"),
                                            S("Divide (/)")};
    return texts;
}

QString CostFieldWords(TCostField field) {
    static const char* const words[] = {"unit cost", "profit margin", "unit price"};
    return S(words[int(field)]);
}

TZeroValueCheck CheckItemChangeValue(const TItemChange& change) {
    const QString words = CostFieldWords(change.Changed);
    return zeroCheck(change.Change, words, S("the ") + words);
}

std::pair<QString, QVariantList> ItemSelectionSql(const TItemSelection& s) {
    QStringList terms;
    QVariantList values;
    if (!s.ByClassification) {
        rangeTerms(S("ItemID"), s.Items, &terms, &values);
    } else {
        const std::tuple<bool, const char*, const QString*> texts[] = {
            {s.UseClass, "Class", &s.Class},
            {s.UseGroup, "ProductGroup", &s.ProductGroup},
            {s.UseCategory, "Category", &s.Category},
        };
        for (const auto& [used, column, text] : texts) {
            if (used) {
                terms << S(column) + S(" = ?");
                values << text->trimmed();
            }
        }
    }
    return {terms.isEmpty() ? QString() : joined(terms), values};
}

std::vector<std::pair<QString, QVariantList>> ItemChangeStatements(const TItemChange& change) {
    const auto [where, values] = ItemSelectionSql(change.Selection);
    const QString tail = where.isEmpty() ? QString() : S(" WHERE ") + where;

    QVariantList first{change.Change.Value.toDouble()};
    first += values;
    // Each recompute divides: by the cost for the margin, by 1 + margin / 100
    // for the cost. An item with a divisor of 0 keeps its value, as the card
    // keeps the margin at a cost of 0; the division would give NULL, which
    // the NOT NULL column refuses for every item at once.
    QString recompute;
    switch (change.Dependent) {
        // Every stored amount is read through StoredMoney, the divisors'
        // tests too: a text that is no number fails the change by its
        // place rather than counting as 0.
        case TCostField::ProfitMargin:
            recompute =
                S("ProfitMargin = CASE WHEN StoredMoney(UCost) = 0 THEN ProfitMargin ELSE "
                  "RoundMoney(100 * (StoredMoney(UPrice) / StoredMoney(UCost) - 1)) END");
            break;
        case TCostField::UPrice:
            recompute = S(
                "UPrice = RoundMoney(StoredMoney(UCost) * (1 + StoredMoney(ProfitMargin) / 100))");
            break;
        case TCostField::UCost:
            recompute =
                S("UCost = CASE WHEN 1 + StoredMoney(ProfitMargin) / 100 = 0 THEN UCost ELSE "
                  "RoundMoney(StoredMoney(UPrice) / (1 + StoredMoney(ProfitMargin) / 100)) END");
            break;
    }
    return {
        {S("UPDATE Item SET ") + assignment(costColumn(change.Changed), change.Change.Operation) +
             tail,
         first},
        {S("UPDATE Item SET ") + recompute + tail, values},
    };
}

int ApplyItemChange(db::Connection& c, const TItemChange& change) {
    const auto statements = ItemChangeStatements(change);
    db::TransactionGuard transaction(c);
    int changed = 0;
    const auto [where, selected] = ItemSelectionSql(change.Selection);
    refuseByPlace(c, QStringLiteral("Item"),
                  {costColumn(TCostField::UCost), costColumn(TCostField::ProfitMargin),
                   costColumn(TCostField::UPrice)},
                  where, selected, [&] {
                      for (const auto& [sql, values] : statements) {
                          changed = c.exec(sql, values);
                      }
                  });
    transaction.commit();
    return changed;
}

// ----- price schedules

const std::array<QString, PriceScheduleColumnCount>& PriceScheduleColumns() {
    static const std::array<QString, PriceScheduleColumnCount> columns{
        S("Price1"), S("Discount1"), S("Price2"), S("Discount2"),
        S("Price3"), S("Discount3"), S("Price4"), S("Discount4")};
    return columns;
}

QString PriceScheduleColumnCaption(int column) {
    return S("%1 %2").arg(column % 2 == 0 ? S("Price") : S("Discount")).arg(column / 2 + 1);
}

QString CheckPriceScheduleColumns(const TPriceScheduleChange& change) {
    for (bool ticked : change.Ticked) {
        if (ticked) {
            return {};
        }
    }
    return S("Please select at least one of the prices/discounts to update the Price Schedule.");
}

TZeroValueCheck CheckPriceScheduleValue(const TPriceScheduleChange& change, int column) {
    const QString caption = PriceScheduleColumnCaption(column);
    return zeroCheck(change.Changes[std::size_t(column)], caption, caption);
}

std::pair<QString, QVariantList> PriceScheduleSelectionSql(const TPriceScheduleChange& change) {
    QVariantList values;
    const auto part = [&values](const char* type, const TKeyRange& range) {
        QStringList terms;
        if (type != nullptr) {
            terms << S("Type = '%1'").arg(S(type));
        }
        rangeTerms(type != nullptr ? S("ID") : S("LocID"), range, &terms, &values);
        return joined(terms);
    };
    QStringList contacts;
    if (change.Customers.Used()) {
        contacts << part("C", change.Customers);
    }
    if (change.Vendors.Used()) {
        contacts << part("V", change.Vendors);
    }
    QStringList terms;
    if (!contacts.isEmpty()) {
        terms << S("(") + contacts.join(S(" OR ")) + S(")");
    }
    if (change.Locations.Used()) {
        terms << part(nullptr, change.Locations);
    }
    return {terms.join(S(" AND ")), values};
}

std::pair<QString, QVariantList> PriceScheduleSetSql(const TPriceScheduleChange& change) {
    QStringList sets;
    QVariantList values;
    for (int i = 0; i < PriceScheduleColumnCount; ++i) {
        if (change.Ticked[std::size_t(i)]) {
            const TColumnChange& c = change.Changes[std::size_t(i)];
            sets << assignment(PriceScheduleColumns()[std::size_t(i)], c.Operation);
            values << c.Value.toDouble();
        }
    }
    return {sets.join(S(", ")), values};
}

qint64 ApplyPriceScheduleChange(db::Connection& c, const TPriceScheduleChange& change,
                                TProgress* progress) {
    const auto [sets, setValues] = PriceScheduleSetSql(change);
    if (sets.isEmpty()) {
        return 0;
    }
    const auto [where, whereValues] = PriceScheduleSelectionSql(change);
    db::TransactionGuard transaction(c);
    // The keys are read inside the transaction: rows another workstation
    // adds meanwhile wait for it, and none falls between two runs.
    db::Statement keys(c, S("SELECT min(AutoKey), max(AutoKey) FROM PriceSchedule"));
    keys.next();
    const qint64 first = keys.value(0).toLongLong();
    const qint64 last = keys.value(1).toLongLong();
    const bool empty = keys.value(0).isNull();
    const qint64 runs = empty ? 0 : (last - first) / PriceScheduleRun + 1;
    TProgressScope scope(progress, QString(), int(runs));
    // One statement a run of keys: the rowid range is read in key order
    // and the condition tested on each row, as the whole table would be.
    db::Statement update(c, S("UPDATE PriceSchedule SET %1 WHERE AutoKey BETWEEN ? AND ?%2")
                                .arg(sets, where.isEmpty() ? QString() : S(" AND ") + where));
    QStringList read;
    for (int i = 0; i < PriceScheduleColumnCount; ++i) {
        if (change.Ticked[std::size_t(i)]) {
            read << PriceScheduleColumns()[std::size_t(i)];
        }
    }
    qint64 changed = 0;
    refuseByPlace(c, QStringLiteral("PriceSchedule"), read, where, whereValues, [&] {
        for (qint64 run = 0; run < runs; ++run) {
            const qint64 from = first + run * PriceScheduleRun;
            QVariantList values = setValues;
            values << from << from + PriceScheduleRun - 1;
            values += whereValues;
            update.bindAll(values);
            changed += update.exec();
            scope.StepIt();
        }
    });
    transaction.commit();
    return changed;
}
