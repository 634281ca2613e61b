#pragma once

#include "platform/report/report_layout.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>

namespace db {
class Connection;
}
namespace report {
class Report;
}

// Report layouts in table ReportItem, found by the report's template name
// (its Name column), and the factory layouts: the layouts every report
// form builds in code, which the build writes into the template database
// (System/zqv.zqt) and from which new company files start.

// Builds a report's own layout in code. It must need no GUI (the build
// tool runs it without one) and give the same layout every time.
using TLayoutBuilder = report::Layout (*)();

// The factory layouts by template name. Every report form has one line in
// RegisterFactoryLayouts:
//
//     layouts.Register(QStringLiteral("Invoice"), &TfrmReportInvoice::BuiltInLayout);
//
// and its constructor starts from the same function (TfrmReportView).
class TFactoryLayouts {
  public:
    // Raises EValdermok for a name that is not one of the program's
    // template names (report_catalogue.h) or that is registered already,
    // so that a misspelt name fails the build instead of a report.
    void Register(const QString& TemplateName, TLayoutBuilder Builder);

    // The builder of a template name (letter case ignored), or nullptr.
    TLayoutBuilder Find(const QString& TemplateName) const;
    // The registered template names, as the catalogue spells them.
    QStringList Names() const;
    bool IsEmpty() const { return builders_.empty(); }

  private:
    // By the catalogue's spelling of the name.
    std::map<QString, TLayoutBuilder> builders_;
};

// Registers the layout of every report form of the program (the list grows
// with the report forms).
void RegisterFactoryLayouts(TFactoryLayouts& Layouts);

// Writes every registered layout into the ReportItem row of its template
// name (Template, Size and Modified), in one transaction. Raises (and
// writes none) when a name has no row or a write fails.
void WriteFactoryLayouts(db::Connection& Template, const TFactoryLayouts& Layouts);

// The stored layout of a template name: the Template column of the
// ReportItem row of that Name (letter case ignored; the lowest ItemID when
// several share it). Empty when there is no such row, no layout in it, or
// the table cannot be read.
QByteArray ReadStoredLayout(db::Connection& Company, const QString& TemplateName);

// Replaces the report's layout by the stored one of TemplateName. False,
// with the report's layout untouched, when there is none or it cannot be
// read: the report then prints the layout built into its form. Never
// raises. The report holds its form's own layout when this is called: money
// a stored layout formats as that layout's factory did before the factory
// printed the screens' currency takes the currency format too.
bool LoadStoredLayout(db::Connection& Company, const QString& TemplateName, report::Report& Report);

// The open company file's connection (dm().InvDatabase); nullptr when no
// company file is open.
db::Connection* OpenCompanyConnection();

// The same on the open company file (dm().InvDatabase); false when no
// company file is open.
bool LoadStoredLayout(const QString& TemplateName, report::Report& Report);

// Whether the ReportItem row of a template name exists and when its layout
// was last stored (Modified; invalid when never). Database errors raise.
struct TStoredStamp {
    bool Exists = false;
    QDateTime Modified;
    bool operator==(const TStoredStamp&) const = default;
};
TStoredStamp StoredLayoutStamp(db::Connection& Company, const QString& TemplateName);

// Stores Layout in the ReportItem row of TemplateName (Template, Size,
// Modified), the row LoadStoredLayout reads. False when there is no such
// row (rows are never added here); database errors raise.
bool SaveStoredLayout(db::Connection& Company, const QString& TemplateName,
                      const report::Layout& Layout);
