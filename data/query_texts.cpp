/*
 * Builds the SQL that the look-ups, maintenance grids, print-outs and cross-tab summaries run, and
 * supplies DatePart, the function the cross-tab texts call. Simple texts are returned as literals,
 * while the families that repeat a pattern are assembled once into function-local statics and
 * handed out by reference. A caller may narrow a text with withCondition, which searches the text
 * for the clause to insert before, so the blanks around GROUP BY and ORDER BY matter.
 * registerSqlFunctions must have run on a connection before a cross-tab text is executed there. A
 * table added to the cross-tabs or print-outs also belongs in readableTables.
 */
#include "data/query_texts.h"

#include "data/exceptions.h"
#include "data/schema.h"
#include "platform/db/connection.h"
#include "platform/db/sql_value.h"

#include <QDateTime>

namespace querytext {

QString inventoryAll() {
    return QStringLiteral("SELECT * FROM Inventory");
}

// The names come from the schema rather than from a literal, so a column added to Item there
// reaches every list built on this one. The lambda runs at the first call only; later calls return
// the finished string.
QString itemColumnsWithoutPicture() {
    static const QString columns = [] {
        QStringList quoted;
        const schema::Table* item =
            schema::findTable(schema::companyTables(), QStringLiteral("Item"));
        for (const QString& column : item->columnNames()) {
            // The comparison is case-sensitive: the schema must spell the name exactly so for the
            // column to be left out.
            if (column != QLatin1String("Picture")) {
                quoted << db::quoteIdentifier(column);
            }
        }
        return quoted.join(QStringLiteral(", "));
    }();
    return columns;
}

// The lists that look-ups choose from select each row's id first
// (__rowid__, no field of theirs), by which they are brought up to date
// with what other workstations change (db::DataSet::catchUp) rather than
// read again whole.
QString itemList() {
    return QStringLiteral("SELECT rowid AS __rowid__, %1 FROM Item ORDER BY ItemID")
        .arg(itemColumnsWithoutPicture());
}

// ConvertedBal turns the balance back into the lot's own unit: a balance of 24 with a factor of 12
// shows as 2. SQLite gives NULL, not an error, when the factor is 0. Lots used up are left out.
QString stockInReport() {
    return QStringLiteral(
        "SELECT  LocID, ItemID, Batch, SerialNo, ExpDate, Balance, UOM, Notes, "
        "(Balance / Factor) As ConvertedBal FROM StockIn Where Balance > 0");
}

// At least one flag must be true, because the parenthesis closed at the end is opened only by the
// first level added. With both, the tail reads ((ReorderQty >= OnHand) OR (MinQty >= OnHand)); the
// outer pair keeps the OR from escaping the OnHand test before it.
QString reorderLevels(bool bReorderQty, bool bMinQty) {
    // Built in steps as the check always was: with both levels the
    // parts follow one another, so two blanks stand after "AND".
    QString sql = QStringLiteral("SELECT LocID, ItemID FROM Inventory WHERE (OnHand <> 0) AND ");
    if (bReorderQty) {
        sql += QStringLiteral(" ((ReorderQty >= OnHand)");
    }
    if (bMinQty) {
        // The minimum level opens the outer parenthesis only when the reorder level has not done
        // so already.
        sql += bReorderQty ? QStringLiteral(" OR (MinQty >= OnHand)")
                           : QStringLiteral(" ((MinQty >= OnHand)");
    }
    sql += QStringLiteral(")");
    return sql;
}

// SQLite ignores case in column names, so TYPE here is the Type column that other texts name.
QString lookupCustomers() {
    return QStringLiteral(
        "SELECT rowid AS __rowid__, ID, Name FROM Contact WHERE TYPE = 'C' ORDER BY ID");
}

QString lookupVendors() {
    return QStringLiteral(
        "SELECT rowid AS __rowid__, ID, Name FROM Contact WHERE TYPE = 'V' ORDER BY ID");
}

QString lookupLocations() {
    return QStringLiteral("SELECT rowid AS __rowid__, LocID, LocDesc FROM Location ORDER BY LocID");
}

QString lookupItems() {
    return QStringLiteral(
        "SELECT rowid AS __rowid__, ItemID, ItemDesc, UOM FROM Item ORDER BY ItemID");
}

QString lookupConversions() {
    return QStringLiteral(
        "SELECT ConvertedUOM, Factor FROM Conversion WHERE UOMID = :UOMID ORDER BY ConvertedUOM");
}

QString maintenanceInventory() {
    // Joined flat: a parenthesised join would rename Inventory's ItemID,
    // which the grid and its saves go by.
    return QStringLiteral(
        "SELECT Inventory.*, Item.ItemDesc, Location.LocDesc FROM Inventory INNER JOIN Item ON "
        "Item.ItemID = Inventory.ItemID INNER JOIN Location ON Location.LocID = Inventory.LocID "
        "ORDER BY Inventory.LocID, Inventory.ItemID");
}

// A contact is identified by Type and ID together, so the join compares both; on ID alone, a
// customer and a vendor sharing an ID would each pick up the other's prices. The inner joins also
// drop a row whose contact, item or location has no record.
QString maintenancePriceSchedule() {
    // Joined flat: a parenthesised join is a subquery to SQLite, whose
    // columns that share a name come out renamed ("ItemID:1").
    return QStringLiteral(
        "SELECT PriceSchedule.*, Contact.Name, Item.ItemDesc, Location.LocDesc FROM PriceSchedule "
        "INNER JOIN Contact ON (Contact.ID = PriceSchedule.ID) AND (Contact.Type = "
        "PriceSchedule.Type) INNER JOIN Item ON Item.ItemID = PriceSchedule.ItemID INNER JOIN "
        "Location ON Location.LocID = PriceSchedule.LocID WHERE PriceSchedule.Type <> 'I' ORDER BY "
        "PriceSchedule.LocID, PriceSchedule.ItemID, PriceSchedule.Type, PriceSchedule.ID");
}

QString maintenanceContacts() {
    return QStringLiteral("SELECT Type, ID FROM Contact ORDER BY Type, ID");
}

namespace {

// "DO" is a keyword; every other table name of the documents is plain.
QString tableName(const QString& table) {
    return table == QLatin1String("DO") ? db::quoteIdentifier(table) : table;
}

}  // namespace

// Each %1 receives the same name, already quoted where needed, so DO becomes "DO".* and "DO".ID.
// Callers pass the bare table name; one quoted beforehand would no longer match the test in
// tableName. A document whose contact is missing does not appear.
QString tradeDocumentHeader(const QString& table) {
    const QString h = tableName(table);
    return QStringLiteral(
               "SELECT Contact.Name, Contact.Phone1, Contact.Phone2, Contact.Fax, Contact.Email, "
               "Contact.Web, %1.* FROM Contact INNER JOIN %1 ON (Contact.ID = %1.ID) AND "
               "(Contact.Type = %1.Type) ORDER BY DocNo")
        .arg(h);
}

// The list is built at the first call and lives until the program ends, so references to it stay
// valid. Header and detail are paired by the suffix "Detail", on the data set names and on the
// table names alike: queBOM over BOM goes with queBOMDetail over BOMDetail.
const std::vector<DocumentReportQuery>& documentReportQueries() {
    static const std::vector<DocumentReportQuery> queries = [] {
        std::vector<DocumentReportQuery> q;
        const auto detail = [](const QString& table, const QString& link) {
            // Both %2 take the link column, so the parameter bears the column's name: for
            // Adjustment the text ends in WHERE AdjustID = :AdjustID. Renaming one without the
            // other would break the tie to the header row.
            return QStringLiteral("SELECT * FROM %1 WHERE %2 = :%2").arg(table, link);
        };
        const auto stock = [&](const char* header, const char* table, const char* link) {
            const QString name = QString::fromLatin1(header);
            const QString t = QString::fromLatin1(table);
            const QString l = QString::fromLatin1(link);
            // The header table goes in unquoted, so a table named like an SQL keyword cannot be
            // added through this helper.
            q.push_back({name, name + QStringLiteral("Detail"), l,
                         QStringLiteral("SELECT * FROM %1").arg(t),
                         detail(t + QStringLiteral("Detail"), l)});
        };
        stock("queBOM", "BOM", "BOMID");
        stock("queAdj", "Adjustment", "AdjustID");
        stock("queWO", "WriteOff", "WriteOffID");
        stock("queOpening", "OpeningBalance", "DocNo");
        stock("queIssue", "Issue", "DocNo");
        stock("queReceive", "Receive", "DocNo");
        stock("queTransfer", "Transfer", "DocNo");
        const char* trade[][2] = {{"queQuotation", "Quotation"},
                                  {"queSales", "Sales"},
                                  {"queDO", "DO"},
                                  {"queCO", "CashOrder"},
                                  {"queInvoice", "Invoice"},
                                  {"quePO", "Purchase"},
                                  {"queCN", "CN"},
                                  {"queDN", "DN"}};
        // The bare name serves both uses: tradeDocumentHeader quotes DO itself, and DODetail is no
        // keyword and needs no quotes.
        for (const auto& [header, table] : trade) {
            const QString name = QString::fromLatin1(header);
            const QString t = QString::fromLatin1(table);
            q.push_back({name, name + QStringLiteral("Detail"), QStringLiteral("DocNo"),
                         tradeDocumentHeader(t),
                         detail(t + QStringLiteral("Detail"), QStringLiteral("DocNo"))});
        }
        return q;
    }();
    return queries;
}

QString reportItems() {
    return QStringLiteral("SELECT * FROM Item");
}

QString reportInventory() {
    // Joined flat, so that Inventory's columns keep their own names.
    return QStringLiteral(
        "SELECT Inventory.*, Item.ItemDesc, Item.Category, Item.Class, Item.ProductGroup, "
        "Location.LocDesc FROM Inventory INNER JOIN Item ON Item.ItemID = Inventory.ItemID INNER "
        "JOIN Location ON Location.LocID = Inventory.LocID");
}

// Gives one row per address, so a contact with two addresses appears twice and one without any not
// at all.
QString reportContacts() {
    return QStringLiteral(
        "SELECT Contact.Name, Address.* FROM Contact INNER JOIN Address ON (Contact.ID = "
        "Address.ID) AND (Contact.Type = Address.Type) ORDER BY Address.Type, Address.ID");
}

// Counts quotation lines, not quotations: an item on two lines of one document counts twice. The
// description is part of the group, so an item quoted twice under one wording and once under
// another gives two rows, with 2 and 1.
QString reportGeneral() {
    return QStringLiteral(
        "SELECT Count(QuotationDetail.DocNo) AS CountOfDocNo, QuotationDetail.ItemID, "
        "QuotationDetail.ItemDesc FROM QuotationDetail GROUP BY QuotationDetail.ItemID, "
        "QuotationDetail.ItemDesc");
}

QString dictionaryTables() {
    return QStringLiteral("SELECT * FROM Tables");
}
QString dictionaryFields() {
    return QStringLiteral("SELECT * FROM Fields");
}
QString dictionaryJoins() {
    return QStringLiteral("SELECT * FROM Joins");
}

namespace {

// One column of a cross-tab after the date parts: a column of the header
// table (qualified with it) or of Contact ("Contact.Name"), with an alias
// when the summary shows another name.
struct XtColumn {
    // Both members point at string literals; nothing is copied or freed, so a pointer into a
    // temporary string must not be stored here.
    const char* column;
    const char* alias = nullptr;
};
using XtColumns = std::vector<XtColumn>;

// Puts together one flat SELECT with neither GROUP BY nor ORDER BY, so withCondition adds its
// WHERE at the very end. Columns appear in the order given, after the four fixed ones. A column
// starting with "Contact." needs contactJoin to be true, since otherwise Contact is not in the
// FROM clause.
QString crossTab(const char* table, const char* key, const char* date, const XtColumns& columns,
                 bool contactJoin) {
    const QString h = tableName(QString::fromLatin1(table));
    // Header and Contact share names such as ID and Type, so each column gets its table. For BOM,
    // Status becomes BOM.Status and Date becomes BOM."Date"; a name that already starts with
    // "Contact." passes unchanged.
    const auto qualified = [&h](const char* column) {
        const QString c = QString::fromLatin1(column);
        if (c.startsWith(QLatin1String("Contact."))) {
            return c;
        }
        return h + QLatin1Char('.') + (c == QLatin1String("Date") ? db::quoteIdentifier(c) : c);
    };
    const QString d = qualified(date);
    QStringList select{
        QStringLiteral("%1 AS \"Transaction\"").arg(qualified(key)),
        QStringLiteral("DatePart('yyyy', %1) AS \"Year\"").arg(d),
        QStringLiteral("DatePart('q', %1) AS \"Quarter\"").arg(d),
        QStringLiteral("DatePart('m', %1) AS \"Month\"").arg(d),
    };
    for (const XtColumn& c : columns) {
        QString item = qualified(c.column);
        // Without an alias the column keeps its own name; aliases are quoted because many contain
        // a blank, as "Sales Person" does.
        if (c.alias) {
            item += QStringLiteral(" AS ") + db::quoteIdentifier(QString::fromLatin1(c.alias));
        }
        select << item;
    }
    const QString source = contactJoin
                               ? QStringLiteral(
                                     "FROM Contact INNER JOIN %1 ON (Contact.ID = %1.ID) AND "
                                     "(Contact.Type = %1.Type)")
                                     .arg(h)
                               : QStringLiteral("FROM %1").arg(h);
    return QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QLatin1Char(' ') +
           source;
}

// The order of the parts becomes the order of the columns in the summary.
XtColumns concat(std::initializer_list<XtColumns> parts) {
    XtColumns all;
    for (const XtColumns& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

}  // namespace

const std::vector<NamedQuery>& crossTabQueries() {
    static const std::vector<NamedQuery> queries = [] {
        const XtColumns customer{{"Contact.ID", "Customer ID"}, {"Contact.Name", "Customer Name"}};
        const XtColumns vendor{{"Contact.ID", "Vendor ID"}, {"Contact.Name", "Vendor Name"}};
        // Only the first two come from Contact. The others are looked up in the header table, so
        // this group suits only documents that have Status, Shipment, Terms and SlsPerson.
        const XtColumns business{{"Contact.BussType", "Business Type"},
                                 {"Contact.Region"},
                                 {"Status"},
                                 {"Shipment"},
                                 {"Terms"},
                                 {"SlsPerson", "Sales Person"}};
        const XtColumns preparedBy{{"PreparedBy", "Prepared By"}};
        const XtColumns takenBy{{"TakenBy", "Taken By"}};
        const XtColumns attention{{"Attention"}};
        const XtColumns totals{{"GrossTotal", "Gross Total"}, {"NetTotal", "Net Total"}};
        // Shows Contact.Type beside the ID, since the ID alone does not tell which contact is
        // meant.
        const XtColumns party{{"Contact.Type"},   {"Contact.ID"},
                              {"Contact.Name"},   {"Contact.BussType", "Business Type"},
                              {"Contact.Region"}, {"Status"}};
        const XtColumns quotation = concat({customer, business, preparedBy, attention, totals});
        const XtColumns sales = concat({customer, business, takenBy, attention, totals});
        // Unlike the sales columns, these carry no totals; adding them would require GrossTotal
        // and NetTotal in the DO table.
        const XtColumns delivery = concat({customer, business, takenBy, attention});
        const XtColumns purchase = concat({vendor, business, preparedBy, attention, totals});
        const XtColumns note = concat({party,
                                       {{"Shipment"}, {"Terms"}, {"SlsPerson", "Sales Person"}},
                                       preparedBy,
                                       attention,
                                       totals});
        const XtColumns receive = concat({party, totals});

        std::vector<NamedQuery> q;
        const auto add = [&q](const char* name, QString sql) {
            q.push_back({QString::fromLatin1(name), std::move(sql)});
        };
        add("dstXTQuo", crossTab("Quotation", "DocNo", "TranDate", quotation, true));
        add("dstXTSO", crossTab("Sales", "DocNo", "TranDate", sales, true));
        add("dstXTDO", crossTab("DO", "DocNo", "TranDate", delivery, true));
        add("dstXTCO", crossTab("CashOrder", "DocNo", "TranDate", sales, true));
        add("dstXTInv", crossTab("Invoice", "DocNo", "TranDate", sales, true));
        add("dstXTPO", crossTab("Purchase", "DocNo", "TranDate", purchase, true));
        add("dstXTCN", crossTab("CN", "DocNo", "TranDate", note, true));
        add("dstXTDN", crossTab("DN", "DocNo", "TranDate", note, true));
        add("dstXTRec", crossTab("Receive", "DocNo", "TranDate", receive, true));
        add("dstXTIss", crossTab("Issue", "DocNo", "TranDate", party, true));
        // Read without Contact, so the column list may name only columns of the header table
        // itself.
        add("dstXTTransfer",
            crossTab("Transfer", "DocNo", "TranDate",
                     {{"Status"}, {"LocFrom", "From Location"}, {"LocTo", "To Location"}}, false));
        // The key and date columns differ from the trade documents here: the date parts read
        // DatePart('yyyy', BOM."Date"), with the keyword quoted by crossTab.
        add("dstXTBOM", crossTab("BOM", "BOMID", "Date",
                                 {{"ItemID", "Item ID"},
                                  {"ItemDesc", "Item Description"},
                                  {"LocID", "Location ID"},
                                  {"Status"},
                                  {"Batch"},
                                  {"MaterialCost", "Material Cost"},
                                  {"LabourCost", "Labour Cost"},
                                  {"OtherCost", "Other Cost"},
                                  {"TotalCost", "Total Cost"}},
                                 false));
        add("dstXTOpen", crossTab("OpeningBalance", "DocNo", "TranDate", receive, true));
        add("dstXTAdj", crossTab("Adjustment", "AdjustID", "AdjDate", {{"Status"}}, false));
        add("dstXTWO", crossTab("WriteOff", "WriteOffID", "WriteOffDate", {{"Status"}}, false));
        return q;
    }();
    return queries;
}

// Each document name yields two entries, the header and its Detail table, so the 15 documents give
// 30 names and the 13 others bring the list to 43. These are table names, not SQL text, which is
// why DO stands unquoted.
QStringList readableTables() {
    static const QStringList tables = [] {
        QStringList t;
        for (const char* document :
             {"Quotation", "Sales", "DO", "CashOrder", "Invoice", "Purchase", "CN", "DN", "Receive",
              "Issue", "Transfer", "BOM", "OpeningBalance", "Adjustment", "WriteOff"}) {
            t << QString::fromLatin1(document) << QString::fromLatin1(document) + "Detail";
        }
        for (const char* table :
             {"Contact", "Address", "Item", "UOM", "Conversion", "Location", "Inventory",
              "PriceSchedule", "StockIn", "StockOut", "Company", "Lookup", "LookupMemo"}) {
            t << QString::fromLatin1(table);
        }
        return t;
    }();
    return tables;
}

// SQLite carries out the LIKE operator by calling a function named like, so it needs an entry
// although conditions write it as an operator. The count entry serves reportGeneral.
QStringList readableFunctions() {
    return {QStringLiteral("DatePart"), QStringLiteral("like"), QStringLiteral("count")};
}

// The text must have no WHERE of its own, since a second one would not parse;
// maintenancePriceSchedule, for one, does not qualify. With reportContacts and the condition
// Address.Type = 'C', the result ends in WHERE Address.Type = 'C', a line break and the ORDER BY
// clause.
QString withCondition(const QString& sql, const QString& condition) {
    const QString body = condition.trimmed();
    if (body.isEmpty()) {
        return sql;
    }
    qsizetype at = sql.size();
    // The earliest clause wins whichever is tried first, so in a text with both, the WHERE lands
    // before GROUP BY. Only a clause with a plain blank on either side is found; one that follows
    // a line break would be missed and the condition put after it.
    for (const QLatin1String clause : {QLatin1String(" GROUP BY "), QLatin1String(" ORDER BY ")}) {
        const qsizetype found = sql.lastIndexOf(clause, -1, Qt::CaseInsensitive);
        if (found >= 0 && found < at) {
            at = found;
        }
    }
    // The position is that of the blank before the clause, so the second half brings its own
    // separator. With no clause found, that half is empty.
    return sql.left(at) + QStringLiteral(" WHERE ") + body + QLatin1Char('\n') + sql.mid(at);
}

namespace {

// Weekday with Sunday as 1, the default first day of the week.
int weekdayFromSunday(const QDate& date) {
    // Qt numbers Monday 1 to Sunday 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 6 % 7 + 1 = 7.
    return date.dayOfWeek() % 7 + 1;
}

}  // namespace

// Reads the value into a date and a time first, then picks the part. The null test comes before
// the interval is looked at, so a null date gives null even with an unknown interval.
QVariant datePart(const QString& interval, const QVariant& date) {
    if (!date.isValid() || date.isNull()) {
        return QVariant();
    }
    QDate d;
    // Midnight stands in when the value has no time, so "h", "n" and "s" then give 0 rather than
    // fail.
    QTime t(0, 0);
    if (date.typeId() == QMetaType::QDateTime) {
        d = date.toDateTime().date();
        t = date.toDateTime().time();
    } else if (date.typeId() == QMetaType::QDate) {
        d = date.toDate();
    } else {
        // The file's own form, "yyyy-MM-dd" with an optional time, read
        // without a QDateTime: one of local time consults the time zone
        // files, and a summary calls this three times a row.
        const QString text = date.toString();
        if (text.size() >= 10) {
            d = QDate::fromString(QStringView(text).left(10), Qt::ISODate);
        }
        // Position 10 holds the separator and is skipped unread, so a blank and a "T" both work.
        if (d.isValid() && text.size() > 10) {
            t = QTime::fromString(QStringView(text).mid(11), Qt::ISODate);
        }
        // Any other form gets a second try through the general parser. That includes a good date
        // followed by an unreadable time, and both parts are then replaced together so that they
        // come from one reading.
        if (!d.isValid() || !t.isValid()) {
            const QDateTime when = db::dateTimeFromSql(text);
            d = when.date();
            t = when.time();
        }
    }
    if (!d.isValid()) {
        throw EValdermok(QStringLiteral("DatePart: %1 is not a date.").arg(date.toString()));
    }
    // Blanks and case are ignored, so " YYYY " works too. Minutes are "n", because "m" is taken by
    // the month.
    const QString i = interval.trimmed().toLower();
    if (i == QLatin1String("yyyy")) {
        return d.year();
    }
    if (i == QLatin1String("q")) {
        // Integer division groups the months in threes: March gives 2 / 3 + 1 = 1, April 3 / 3 + 1
        // = 2 and December 11 / 3 + 1 = 4.
        return (d.month() - 1) / 3 + 1;
    }
    if (i == QLatin1String("m")) {
        return d.month();
    }
    // A single "y" is the day of the year, not a short year: 1 February gives 32.
    if (i == QLatin1String("y")) {
        return d.dayOfYear();
    }
    if (i == QLatin1String("d")) {
        return d.day();
    }
    if (i == QLatin1String("w")) {
        return weekdayFromSunday(d);
    }
    if (i == QLatin1String("ww")) {
        // Weeks start on Sunday and the first week is the one holding 1 January.
        const int offset = weekdayFromSunday(QDate(d.year(), 1, 1)) - 1;
        // The offset is the number of days in the first week before 1 January. In a year starting
        // on a Monday it is 1: 6 January gives (5 + 1) / 7 + 1 = 1, and 7 January, a Sunday, (6 +
        // 1) / 7 + 1 = 2. A leap year starting on a Saturday reaches week 54.
        return (d.dayOfYear() - 1 + offset) / 7 + 1;
    }
    if (i == QLatin1String("h")) {
        return t.hour();
    }
    if (i == QLatin1String("n")) {
        return t.minute();
    }
    if (i == QLatin1String("s")) {
        return t.second();
    }
    throw EValdermok(QStringLiteral("DatePart: unknown interval \"%1\".").arg(interval));
}

// The 2 fixes the number of arguments. A NULL interval becomes an empty string and is refused as
// unknown, unless the date is null as well. The lambda captures nothing, so it depends on no
// object that could go away before the connection.
void registerSqlFunctions(db::Connection& connection) {
    connection.createFunction(QStringLiteral("DatePart"), 2, [](const QVariantList& args) {
        return datePart(args.value(0).toString(), args.value(1));
    });
}

}  // namespace querytext
