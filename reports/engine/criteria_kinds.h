#pragma once

#include "data/reg_settings.h"
#include "platform/db/query_control.h"

#include <QString>

#include <optional>
#include <vector>

class Tdm;
namespace db {
class DataSet;
}

// What the criteria forms of the program differ in, as data: one row per
// kind of criteria form. The frame (reports/criteria_form.h) reads a row
// and does the rest; the document kinds' rows are here, and the other
// criteria (labels, catalogue, barcodes, cross-tabs) make rows of their own.
struct TCriteriaColumn {
    QString Field;       // column of the list query
    QString Caption;     // heading of the list grid
    bool Check = false;  // shown as a check box
};

// One data set the Report button fills and opens, in order: with a text,
// the text restricted by the condition replaces the data set's; without,
// the data set is opened as it stands (a detail query that follows its
// header).
struct TCriteriaQuery {
    QString DataSet;  // by name, in dmGeneral, dmReport or dmReport1
    QString Sql;
};

struct TCriteriaKind {
    int Module = 0;      // the criteria module (33 for the invoice)
    int ViewModule = 0;  // its report view (59)
    QString Caption;     // "Invoice": the header's "Report : Invoice" and the text
    // The module header when it is not "Report : " + Caption.
    QString HeaderCaption;
    // What the text says the records are selected for.
    QString Purpose = QStringLiteral("print-outs");
    // The group box's whole text where it does not follow the documents'.
    QString Text;
    QString GroupCaption;  // the group box's caption (the delivery order's differs)
    QString GroupBoxName;  // gbHeader, gbIssue, ...
    QString Right;         // Report_Invoice
    // The Batch and Serial No report options it edits; none: no check boxes.
    std::optional<TReportKind> Options;
    QString Catalogue;          // the condition editor's fields (tblInvoice)
    bool TypePickList = false;  // Type offered as "Customer " and "Vendor "
    QString ListSql;            // the list without condition
    std::vector<TCriteriaColumn> ListColumns;
    std::vector<TCriteriaQuery> ReportQueries;

    // "Please select those Invoice that you want to generate print-outs by
    // selecting the criteria below :"
    QString HeaderText() const;
    // "Report : Invoice"
    QString ModuleCaption() const;
};

// The fifteen document print-outs' criteria, modules 33 to 47 in order.
const std::vector<TCriteriaKind>& DocumentCriteriaKinds();
// The row of a criteria module, or nullptr.
const TCriteriaKind* DocumentCriteriaKind(int module);

// A data set that criteria fill, by name: dmGeneral's list query and the
// queries of dmReport and dmReport1; nullptr for any other name.
db::DataSet* CriteriaDataSet(Tdm& dm, const QString& name);

// List: dmGeneral.queSample gets the kind's list text restricted by the
// condition (its blanks trimmed; none, no WHERE) and opens, read by one
// run of `queries`.
void RunCriteriaList(Tdm& dm, const TCriteriaKind& kind, const QString& condition,
                     db::QueryRunner& queries = db::directQueries());
// Report: each of the kind's report queries with a text gets it
// restricted by the condition, and they open on rows read by one run of
// `queries`; then those without a text (detail queries that follow them)
// open, in order. When the run fails, none of them is open. False when
// the queries the condition restricts found nothing: there is nothing to
// print (NothingToPrintText()).
bool RunCriteriaReport(Tdm& dm, const TCriteriaKind& kind, const QString& condition,
                       db::QueryRunner& queries = db::directQueries());
// "There is nothing to print."
QString NothingToPrintText();

// Whether a database error's text says the condition is at fault (a
// syntax error, a column or table it does not know, an unfinished text,
// or a statement the read-only connection refuses) rather than the
// database or the file.
bool IsFaultyCondition(const QString& databaseMessage);
// The message shown then, ending in the database's own text.
QString FaultyConditionMessage(const QString& databaseMessage);
