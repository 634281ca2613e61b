/*
 * Turns one cross-tab kind's records into a workbook on disk and hands it to the desktop.
 * ExportPivotTable runs the steps in order: look for a program, read, make the folder, pick a free
 * name, save, open; the first step to fail ends the export. The reading goes through
 * BuildPivotWorkbook, whose query runner calls buildWorkbook: there each record feeds both the
 * workbook's record list and a pivot engine, and tableCells then lays out the engine's result as
 * sheet cells. Kinds are looked up by index through memberAt, so an index outside the list gives
 * empty results rather than an error.
 */
#include "analysis/pivot/pivot_export.h"

#include "data/utilities.h"
#include "platform/db/connection.h"
#include "platform/db/currency.h"
#include "platform/db/date_text.h"
#include "platform/format/display_format.h"
#include "platform/os/process.h"
#include "platform/os/xdg_desktop.h"
#include "platform/report/pivot_engine.h"
#include "reports/engine/crosstab_members.h"

#include <QDir>
#include <QFileInfo>

namespace pivot {

namespace {

// How long xdg-open may take to say it found no program.
constexpr int kOpenWaitMs = 3000;

// Null for an index outside the list, which callers must test for. The sign is checked before the
// cast to std::size_t, where -1 would turn into a huge position.
const TCrossTabMember* memberAt(int index) {
    const auto members = CrossTabMembers();
    return index >= 0 && index < int(members.size()) ? &members[std::size_t(index)] : nullptr;
}

// A value as a workbook cell takes it: money and other numbers as numbers,
// dates as ISO text.
QVariant cellValue(const QVariant& v) {
    // Currency is a registered type of its own, with no constant in QMetaType's list, so it is
    // compared by type here and cannot be a case of the switch below.
    if (v.metaType() == QMetaType::fromType<db::Currency>()) {
        return v.value<db::Currency>().toDouble();
    }
    switch (v.typeId()) {
        case QMetaType::QDate:
            return v.toDate().toString(Qt::ISODate);
        case QMetaType::QDateTime:
            return v.toDateTime().toString(Qt::ISODate);
        case QMetaType::Bool:
            return v.toBool() ? 1 : 0;
        default:
            // Text, numbers and empty values go through unchanged.
            return v;
    }
}

// The table as it stands on the sheet, classic layout: the data field's
// caption over the row field's name, the column field's name over its
// items, the grand totals last.
void tableCells(spreadsheet::PivotWorkbook& book, const report::PivotTable& t,
                const TPivotArrangement& arrangement) {
    const bool data = !arrangement.DataField.isEmpty();
    // Whatever the engine does not mark as an Item is treated as a total.
    auto isTotal = [](const report::PivotAxisEntry& e) {
        return e.kind != report::PivotAxisEntry::Kind::Item;
    };
    QVariantList head{data
                          ? QVariant(spreadsheet::PivotWorkbook::dataCaption(arrangement.DataField))
                          : QVariant(),
                      arrangement.ColumnField};
    QVariantList captions{arrangement.RowField};
    std::vector<int> columns;
    for (int c = 0; c < int(t.columns().size()); ++c) {
        const report::PivotAxisEntry& e = t.columns()[std::size_t(c)];
        // With nothing summed there is no total to show, so the total column is left out here and
        // the total row in the loop below.
        if (isTotal(e) && !data) {
            continue;
        }
        // The engine's own column numbers, in the order the captions are written, so that each
        // value in a row lands under its caption.
        columns.push_back(c);
        captions << (isTotal(e) ? QVariant(QStringLiteral("Grand Total"))
                                : cellValue(e.keys.value(0)));
    }
    book.table.push_back(head);
    book.table.push_back(captions);
    for (int r = 0; r < int(t.rows().size()); ++r) {
        const report::PivotAxisEntry& e = t.rows()[std::size_t(r)];
        if (isTotal(e) && !data) {
            continue;
        }
        QVariantList line{isTotal(e) ? QVariant(QStringLiteral("Grand Total"))
                                     : cellValue(e.keys.value(0))};
        if (data) {
            for (const int c : columns) {
                // The 0 picks the first measure; buildWorkbook gives the engine just one.
                line << cellValue(t.value(r, c, 0));
            }
        }
        book.table.push_back(line);
    }
    // Offsets within the table, counted from zero: row 0 is the head, row 1 the captions, row 2
    // the first item. Column 0 holds the row labels, so values start in column 1.
    book.firstHeaderRow = 1;
    book.firstDataRow = 2;
    book.firstDataColumn = 1;
}

}  // namespace

// The result is also the base of the workbook's file name, so the dates chosen here show up there
// too.
QString PivotTitle(const QString& caption, const TPivotRange& range, const QLocale& locale) {
    QString title = caption;
    if (range.From) {
        title += QStringLiteral(" (From: ") + db::shortDateText(*range.From, locale);
    }
    if (range.To) {
        // The Until part opens the bracket itself only when no From part has done so; the closing
        // one is then added once for either.
        title += (range.From ? QStringLiteral(" - Until: ") : QStringLiteral(" (Until: ")) +
                 db::shortDateText(*range.To, locale);
    }
    if (range.From || range.To) {
        title += u')';
    }
    return title;
}

// Values holds one entry for each "?" in Text, in the same order. From 2024-01-01 to 2024-12-31
// gives "column >= ? AND column < ?" with 2024-01-01 and 2025-01-01.
TPivotCondition PivotCondition(int index, const TPivotRange& range) {
    TPivotCondition condition;
    const TCrossTabMember* member = memberAt(index);
    if (member == nullptr) {
        return condition;
    }
    const QString column =
        db::quoteIdentifier(member->HeaderTable) + u'.' + db::quoteIdentifier(member->DateColumn);
    QStringList parts;
    if (range.From) {
        parts << column + QStringLiteral(" >= ?");
        condition.Values << range.From->toString(Qt::ISODate);
    }
    if (range.To) {
        // Before the next day: a date stored with a time of day still
        // belongs to its day.
        parts << column + QStringLiteral(" < ?");
        condition.Values << range.To->addDays(1).toString(Qt::ISODate);
    }
    // A single part is joined without any AND, and no parts leave the text empty, which
    // buildWorkbook takes as no WHERE at all.
    condition.Text = parts.join(QStringLiteral(" AND "));
    return condition;
}

QString PivotSourceSQL(int index) {
    const TCrossTabMember* member = memberAt(index);
    return member != nullptr ? member->Sql() : QString();
}

std::optional<TPivotArrangement> ArrangePivotFields(int index) {
    const TCrossTabMember* member = memberAt(index);
    if (member == nullptr) {
        return std::nullopt;
    }
    return TPivotArrangement{member->PageFields, member->RowField, member->ColumnField,
                             member->DataField};
}

namespace {

// The workbook of BuildPivotWorkbook, read on `readOnly` under `control`.
spreadsheet::PivotWorkbook buildWorkbook(db::Connection& readOnly, const db::QueryControl& control,
                                         int index, const TPivotRange& range,
                                         const QString& title) {
    spreadsheet::PivotWorkbook book;
    const std::optional<TPivotArrangement> arrangement = ArrangePivotFields(index);
    if (!arrangement) {
        return book;
    }
    book.title = title;
    book.subject = title;
    book.creator = WorkbookCreator();
    book.pageFields = arrangement->PageFields;
    book.rowFields = {arrangement->RowField};
    book.columnFields = {arrangement->ColumnField};
    // The sums are money, as the cross-tab reports print them; a table
    // without a data field counts the records, in whole numbers.
    book.dataNumberFormat.clear();
    if (!arrangement->DataField.isEmpty()) {
        book.dataFields = {arrangement->DataField};
        book.dataNumberFormat =
            display::spreadsheetFormat(QString::fromLatin1(kCrossTabMoneyFormat));
    }

    const TPivotCondition condition = PivotCondition(index, range);
    QString sql = PivotSourceSQL(index);
    if (!condition.Text.isEmpty()) {
        // Appended straight to the member's text, so that text must end where a WHERE clause may
        // follow.
        sql += QStringLiteral(" WHERE ") + condition.Text;
    }
    db::Statement st(readOnly, sql);
    st.bindAll(condition.Values);
    const int n = st.columnCount();
    for (int c = 0; c < n; ++c) {
        book.fields << st.columnName(c);
    }
    // Each position is -1 when the select returns no column of that name. The loop below tests for
    // this before indexing the record, and uses an empty key or a plain 1 instead.
    const int rowColumn = int(book.fields.indexOf(arrangement->RowField));
    const int columnColumn = int(book.fields.indexOf(arrangement->ColumnField));
    const int dataColumn = int(book.fields.indexOf(arrangement->DataField));
    const bool data = !arrangement->DataField.isEmpty();
    // One row field, one column field and one measure. Without a data field the measure counts the
    // records, each of which then brings the value 1.
    report::PivotEngine engine({{arrangement->RowField},
                                {arrangement->ColumnField},
                                {{data ? arrangement->DataField : QString(),
                                  data ? report::Aggregate::Sum : report::Aggregate::Count}}});
    // Lists of one element, matching the engine's single fields. They are refilled for every
    // record, so the engine must have taken what it needs when addRecord returns.
    QVariantList rowKey{QVariant()}, columnKey{QVariant()}, value{QVariant()};
    while (st.next()) {
        QVariantList record;
        record.reserve(n);
        for (int c = 0; c < n; ++c) {
            record << st.value(c);
        }
        rowKey[0] = rowColumn >= 0 ? record.at(rowColumn) : QVariant();
        columnKey[0] = columnColumn >= 0 ? record.at(columnColumn) : QVariant();
        value[0] = data && dataColumn >= 0 ? record.at(dataColumn) : QVariant(1);
        engine.addRecord(rowKey, columnKey, value);
        // Converted only after addRecord, so the engine adds up the money values themselves while
        // the sheet's records get plain doubles.
        for (QVariant& v : record) {
            v = cellValue(v);
        }
        book.records.push_back(std::move(record));
        // Told the number of records so far after each one, which lets a cancelled or overlong run
        // stop in the middle of the read.
        control.check(qint64(book.records.size()));
    }
    tableCells(book, engine.result(), *arrangement);
    return book;
}

}  // namespace

spreadsheet::PivotWorkbook BuildPivotWorkbook(db::Connection& readOnly, int index,
                                              const TPivotRange& range, const QString& title,
                                              db::QueryRunner& queries) {
    spreadsheet::PivotWorkbook book;
    // Reads on the connection the runner passes in, which need not be `readOnly` itself. The book
    // is filled by reference, so the run has to be over when run() returns.
    queries.run(readOnly, [&](db::Connection& reader, db::QueryControl& control) {
        book = buildWorkbook(reader, control, index, range, title);
    });
    return book;
}

QString UniqueWorkbookPath(const QString& folder, const QString& title) {
    QString name = title;
    // Cleaned in place. Many locales write short dates with slashes, which a path would take for
    // folders.
    SanitizeFileName(name);
    const QDir dir(folder);
    QString path = dir.filePath(name + QStringLiteral(".xlsx"));
    for (int n = 2; QFileInfo::exists(path); ++n) {
        // arg() applies to the suffix alone, so a percent sign in the title is not mistaken for a
        // placeholder.
        path = dir.filePath(name + QStringLiteral(" (%1).xlsx").arg(n));
    }
    return path;
}

QString WorkbookMimeType() {
    return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
}

TPivotDesktop SystemDesktop() {
    TPivotDesktop desktop;
    desktop.HasSpreadsheetProgram = [] {
        const os::XdgDesktop xdg;
        // Either answer is enough: a program set as the default, or one merely associated with the
        // type.
        return !xdg.defaultApplication(WorkbookMimeType()).isEmpty() ||
               !xdg.associatedApplications(WorkbookMimeType()).isEmpty();
    };
    desktop.Open = [](const QString& path) {
        // The spreadsheet program may stay open for hours: the hand-off only
        // hears what xdg-open says at once (no program for the file), and
        // leaves it running after that.
        return os::handOff(QStringLiteral("xdg-open"), {path}, kOpenWaitMs).taken();
    };
    return desktop;
}

QString SpreadsheetProgramMessage() {
    return QStringLiteral("MS Excel 2000 is required in order to utilize this function.");
}

QString WorkbookCreator() {
    return QStringLiteral("Valdermok Tallivex 2001");
}

TPivotResult ExportPivotTable(db::Connection& readOnly, int index, const TPivotRange& range,
                              const QString& caption, const QString& folder,
                              const TPivotDesktop& desktop, const QLocale& locale,
                              db::QueryRunner& queries) {
    TPivotResult result;
    // An unset function counts as no program; calling an empty std::function would throw.
    if (!desktop.HasSpreadsheetProgram || !desktop.HasSpreadsheetProgram()) {
        result.Message = SpreadsheetProgramMessage();
        result.NeedsSpreadsheetProgram = true;
        return result;
    }
    const QString title = PivotTitle(caption, range, locale);
    // Database errors leave here as exceptions and not as result.Message, so a caller needs a
    // catch besides the test of Ok. The folder is made only after the read, so a failed read
    // leaves nothing on disk.
    const spreadsheet::PivotWorkbook book =
        BuildPivotWorkbook(readOnly, index, range, title, queries);
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) {
        result.Message = QStringLiteral("The folder \"%1\" cannot be made.").arg(folder);
        return result;
    }
    const QString path = UniqueWorkbookPath(folder, title);
    QString error;
    if (!book.save(path, &error)) {
        result.Message = error;
        return result;
    }
    result.Path = path;
    if (!desktop.Open || !desktop.Open(path)) {
        result.Message = SpreadsheetProgramMessage();
        result.NeedsSpreadsheetProgram = true;
        return result;
    }
    result.Ok = true;
    return result;
}

}  // namespace pivot
