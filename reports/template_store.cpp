/*
 * Keeps report layouts in three places in step: builders in code, the template database and the
 * open company file. RegisterFactoryLayouts fills a map of builders, and WriteFactoryLayouts runs
 * each one and stores its JSON. In the other direction LoadStoredLayout reads the JSON of a
 * company row, parses it, adjusts its money formats against the layout the report already holds
 * and only then replaces that layout. Reads and writes alike pick their row through kRowOfName, so
 * a saved layout is the one loaded next even when several rows share a name.
 */
#include "reports/template_store.h"

#include "analysis/layouts/analysis_layouts.h"
#include "analysis/layouts/multi_dimension_layout.h"
#include "data/app_context.h"
#include "data/exceptions.h"
#include "data/tdm.h"
#include "platform/db/connection.h"
#include "platform/format/display_format.h"
#include "platform/report/layout_json.h"
#include "platform/report/report.h"
#include "reports/crosstab_layouts.h"
#include "reports/document_printouts.h"
#include "reports/engine/crosstab_members.h"
#include "reports/listing_printouts.h"
#include "reports/report_catalogue.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>

namespace {

// ReportItem.Modified holds whole seconds.
QDateTime Now() {
    QDateTime t = QDateTime::currentDateTime();
    // QTime built from three parts has zero milliseconds, so 14:03:27.845 becomes 14:03:27.000. A
    // stamp kept in memory then equals the one read back from the column.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

// The row a template name stands for: with duplicate names, the first.
const QString kRowOfName =
    QStringLiteral("(SELECT MIN(\"ItemID\") FROM \"ReportItem\" WHERE \"Name\" = ?)");

}  // namespace

db::Connection* OpenCompanyConnection() {
    AppContext* context = AppContext::current();
    // The tests run from the outside in, because each one dereferences what the one before it
    // proved to exist.
    if (context == nullptr || !context->dm || !context->dm->InvDatabase.isOpen()) {
        return nullptr;
    }
    // The pointer is borrowed: the connection is a member of the data module, so callers must
    // neither delete it nor keep it beyond that module's life.
    return &context->dm->InvDatabase;
}

// ---------------------------------------------------------------- factory layouts

void TFactoryLayouts::Register(const QString& TemplateName, TLayoutBuilder Builder) {
    const TReportEntry* entry = FindReportByTemplateName(TemplateName);
    // A null Builder is refused here with the same exception as an unknown name, so whatever Find
    // returns for a registered name can be called.
    if (entry == nullptr || Builder == nullptr) {
        throw EValdermok(
            QStringLiteral("No report has the template name \"%1\".").arg(TemplateName));
    }
    // The key is the catalogue's spelling, not the caller's. Two spellings that the catalogue
    // resolves to one entry therefore collide in the map and are caught as a double registration.
    const QString name = QString::fromLatin1(entry->TemplateName);
    // emplace does not overwrite: on a duplicate the builder registered first stays in the map and
    // the exception leaves it unchanged.
    if (!builders_.emplace(name, Builder).second) {
        throw EValdermok(
            QStringLiteral("The layout of the report \"%1\" is registered twice.").arg(name));
    }
}

TLayoutBuilder TFactoryLayouts::Find(const QString& TemplateName) const {
    // The name passes through the same catalogue lookup as in Register, so both arrive at the same
    // key. A name outside the catalogue and a catalogued report without a builder both give
    // nullptr.
    const TReportEntry* entry = FindReportByTemplateName(TemplateName);
    if (entry == nullptr) {
        return nullptr;
    }
    const auto found = builders_.find(QString::fromLatin1(entry->TemplateName));
    return found == builders_.end() ? nullptr : found->second;
}

QStringList TFactoryLayouts::Names() const {
    QStringList names;
    // The map is walked in key order, so the result does not depend on the order of registration.
    for (const auto& [name, builder] : builders_) {
        names << name;
    }
    return names;
}

void RegisterFactoryLayouts(TFactoryLayouts& Layouts) {
    // One line per report form, as the forms are written:
    //     Layouts.Register(QStringLiteral("Invoice"), &TfrmReportInvoice::BuiltInLayout);
    Layouts.Register(QStringLiteral("Stock Valuation"), &analysis_layout::StockValuationLayout);
    Layouts.Register(QStringLiteral("Stock Ledger LIFO-FIFO"), &analysis_layout::StockLedgerLayout);
    Layouts.Register(QStringLiteral("Stock Ledger Weighted Average"),
                     &analysis_layout::WeightedAverageLedgerLayout);
    Layouts.Register(QStringLiteral("Multi Dimensional Analysis"),
                     &multi_dimension_layout::MultiDimensionLayout);
    // Cross-tabs share one builder source, told apart by the member's Index. Name and Index must
    // come from the same member, or a report would get another one's layout.
    for (const TCrossTabMember& member : CrossTabMembers()) {
        Layouts.Register(member.TemplateName, crosstab_layout::Builder(member.Index));
    }
    // The document print-outs and the listings.
    for (std::size_t i = 0; i < docprint::DocumentPrints().size(); ++i) {
        // The loop counts positions because LayoutBuilder takes the position of the print-out. The
        // name is read at the same position, which keeps the pair together.
        Layouts.Register(QString::fromLatin1(docprint::DocumentPrints()[i].TemplateName),
                         docprint::LayoutBuilder(i));
    }
    for (const listprint::TListingReport& listing : listprint::ListingReports()) {
        Layouts.Register(QString::fromLatin1(listing.TemplateName), listing.Builder);
    }
}

void WriteFactoryLayouts(db::Connection& Template, const TFactoryLayouts& Layouts) {
    // An exception from a builder or from the row check below leaves before commit, so the rows
    // already updated are not kept.
    db::TransactionGuard transaction(Template);
    db::Statement write(Template,
                        QStringLiteral("UPDATE \"ReportItem\" SET \"Template\" = ?, \"Size\" = ?, "
                                       "\"Modified\" = ? WHERE \"ItemID\" = ") +
                            kRowOfName);
    // The time is taken once before the loop, so all rows of one run carry the same Modified.
    const QDateTime modified = Now();
    for (const QString& name : Layouts.Names()) {
        // The names come from the same Layouts object, so Find cannot return nullptr here and its
        // result is called directly.
        const QByteArray json = report::layoutToJson(Layouts.Find(name)());
        // The positions follow the question marks of the statement: three new values, then the
        // name, whose mark is the one inside kRowOfName.
        write.bind(1, json).bind(2, json.size()).bind(3, modified).bind(4, name);
        // For an unknown name MIN over no rows gives NULL, and a comparison with NULL matches
        // nothing, so the update changes 0 rows instead of failing by itself.
        if (write.exec() != 1) {
            throw EValdermok(
                QStringLiteral("The template database has no report \"%1\".").arg(name));
        }
    }
    transaction.commit();
}

// ---------------------------------------------------------------- stored layouts

QByteArray ReadStoredLayout(db::Connection& Company, const QString& TemplateName) {
    // The try block covers the whole access, so a database error and a missing layout look the
    // same to the caller: an empty array.
    try {
        if (!Company.isOpen()) {
            return QByteArray();
        }
        return Company
            .scalar(QStringLiteral("SELECT \"Template\" FROM \"ReportItem\" WHERE \"ItemID\" = ") +
                        kRowOfName,
                    {TemplateName})
            .toByteArray();
    } catch (const std::exception&) {
        // A file without the table (or one locked past the busy timeout)
        // leaves the report with its own layout, like an empty row does.
        return QByteArray();
    }
}

namespace {

// The money format every factory layout gave its totals and sums before
// they printed money in the currency the screens show. The layouts stored
// in a company file made then still hold it.
constexpr const char* kFormerFactoryMoney = "$#,0.00;($#,0.00)";

// Money of a stored layout that still has the format the factory gave it
// then takes the currency format the factory gives it now, so that an
// older company file prints its currency too. A format the user chose in
// the designer (any other), and one on a component the factory layout does
// not give the currency format, stays as it is.
void AdoptCurrencyFormat(report::Layout& Stored, const report::Layout& BuiltIn) {
    const QString former = QString::fromLatin1(kFormerFactoryMoney);
    const QString currency = QString::fromLatin1(display::kCurrencyFormatName);
    report::forEachComponent(Stored.body, [&](const report::Section&, const report::Band&,
                                              report::Component& component) {
        // Components are paired by name. The kind has to agree as well, since the casts below
        // treat the factory's component as the same class as the stored one.
        const report::Component* factory = BuiltIn.component(component.name);
        if (factory == nullptr || factory->kind() != component.kind()) {
            return;
        }
        if (component.isText()) {
            auto& text = static_cast<report::TextComponent&>(component);
            if (text.displayFormat == former &&
                static_cast<const report::TextComponent*>(factory)->displayFormat == currency) {
                text.displayFormat = currency;
            }
        } else if (component.kind() == report::ComponentKind::CrossTab) {
            const auto& own = static_cast<const report::CrossTabComponent*>(factory)->values;
            for (report::CrossTabValue& value :
                 static_cast<report::CrossTabComponent&>(component).values) {
                // A cross-tab value has no name, so field and aggregate together identify it. A
                // stored sum over AMOUNT matches the factory's sum over Amount, but not its
                // average over Amount.
                const bool factoryMoney =
                    std::any_of(own.begin(), own.end(), [&](const report::CrossTabValue& v) {
                        return v.field.compare(value.field, Qt::CaseInsensitive) == 0 &&
                               v.aggregate == value.aggregate && v.displayFormat == currency;
                    });
                if (factoryMoney && value.displayFormat == former) {
                    value.displayFormat = currency;
                }
            }
        }
    });
}

}  // namespace

bool LoadStoredLayout(db::Connection& Company, const QString& TemplateName,
                      report::Report& Report) {
    const QByteArray stored = ReadStoredLayout(Company, TemplateName);
    report::Layout layout;
    if (stored.isEmpty() || !report::layoutFromJson(stored, &layout)) {
        return false;
    }
    // This has to come before setLayout: Report.layout() is still the form's own layout here.
    // Afterwards the stored layout would be compared with itself, and no former format would ever
    // be replaced.
    AdoptCurrencyFormat(layout, Report.layout());
    Report.setLayout(std::move(layout));
    return true;
}

bool LoadStoredLayout(const QString& TemplateName, report::Report& Report) {
    db::Connection* company = OpenCompanyConnection();
    // The null test comes first, so the connection is dereferenced only when a company file is
    // open.
    return company != nullptr && LoadStoredLayout(*company, TemplateName, Report);
}

TStoredStamp StoredLayoutStamp(db::Connection& Company, const QString& TemplateName) {
    db::Statement row(
        Company,
        QStringLiteral("SELECT \"Modified\" FROM \"ReportItem\" WHERE \"ItemID\" = ") + kRowOfName);
    row.bind(1, TemplateName);
    TStoredStamp stamp;
    if (row.next()) {
        // Exists records the row alone. A row whose Modified is null still sets it, and Modified
        // then stays an invalid QDateTime.
        stamp.Exists = true;
        stamp.Modified = row.value(0).toDateTime();
    }
    return stamp;
}

bool SaveStoredLayout(db::Connection& Company, const QString& TemplateName,
                      const report::Layout& Layout) {
    const QByteArray json = report::layoutToJson(Layout);
    // One statement sets all three columns, so Size and Modified cannot part from the Template
    // they describe. The result is false when the name selects no row, as 0 rows are then changed.
    return Company.exec(QStringLiteral("UPDATE \"ReportItem\" SET \"Template\" = ?, \"Size\" = ?, "
                                       "\"Modified\" = ? WHERE \"ItemID\" = ") +
                            kRowOfName,
                        {json, json.size(), Now(), TemplateName}) == 1;
}
