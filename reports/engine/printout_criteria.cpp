/*
 * Describes the criteria of the label, catalogue and barcode print-outs and builds the SQL of two
 * inventory reports. The kinds are built once, on first use, and handed out by reference. The
 * field functions take a catalogue's fields and refine the few that need pick lists or another
 * table. The query functions write a question mark for each chosen value and collect the values in
 * the same order, and OpenBound then runs the pair.
 */
#include "reports/engine/printout_criteria.h"

#include "data/field_catalogues.h"
#include "data/query_texts.h"
#include "platform/db/dataset.h"

namespace printcriteria {

namespace {

QString S(const char* text) {
    return QString::fromLatin1(text);
}

// Shared by the label list and the label report, so that both return the same contacts in the same
// order. The join needs ID and Type together because the number alone does not identify a contact.
const QString kContactJoin =
    S("FROM Contact INNER JOIN Address ON (Contact.ID = Address.ID) AND (Contact.Type = "
      "Address.Type) ORDER BY Address.Type, Address.ID");

TCriteriaKind Kind(int module, int view, const char* caption, const char* right, const char* text) {
    TCriteriaKind kind;
    kind.Module = module;
    kind.ViewModule = view;
    kind.Caption = S(caption);
    kind.GroupCaption = S(caption);
    kind.GroupBoxName = S("gbHeader");
    kind.Right = S(right);
    kind.Text = S(text);
    return kind;
}

// The third column goes into the list's SQL and its headings alike. It is pasted in as a name, so
// it must be a column of Item: with BarcodeNo the list selects ItemID, ItemDesc, BarcodeNo.
TCriteriaKind ItemKind(int module, int view, const char* caption, const char* right,
                       const char* text, const char* third, const char* thirdCaption) {
    TCriteriaKind kind = Kind(module, view, caption, right, text);
    kind.ListSql =
        QStringLiteral("SELECT ItemID, ItemDesc, %1 FROM Item ORDER BY ItemID").arg(S(third));
    kind.ListColumns = {{S("ItemID"), S("Item ID")},
                        {S("ItemDesc"), S("Description")},
                        {S(third), S(thirdCaption)}};
    kind.ReportQueries = {{S("queItem"), S("SELECT * FROM Item ORDER BY ItemID")}};
    return kind;
}

// An unknown catalogue gives an empty set; the callers' lookups then find nothing and leave it
// empty.
criteria::ConditionFields Fields(const char* catalogue) {
    const FieldCatalogue* c = findFieldCatalogue(S(catalogue));
    return c != nullptr ? criteria::conditionFields(*c, false) : criteria::ConditionFields();
}

// Returns a pointer into the caller's set, good only until its list is changed. The name must
// match in case too.
criteria::ConditionField* Find(criteria::ConditionFields& fields, const char* name) {
    for (criteria::ConditionField& f : fields.fields) {
        if (f.name == QLatin1String(name)) {
            return &f;
        }
    }
    return nullptr;
}

}  // namespace

const TCriteriaKind& LabelKind() {
    static const TCriteriaKind kind = [] {
        TCriteriaKind k = Kind(32, 58, "Label", "Report_Labels",
                               "Please select those contacts that you want to generate labels and "
                               "the number of labels each :");
        k.HeaderCaption = S("Report : Label");
        // The contact's key is its type and number: the list shows those.
        k.ListSql = S("SELECT Contact.Type, Contact.ID ") + kContactJoin;
        k.ListColumns = {{S("Type"), S("Type")}, {S("ID"), S("ID")}};
        k.ReportQueries = {
            {S("queContact"), S("SELECT Contact.Name, Contact.Contact, Contact.Email, Contact.Web, "
                                "Contact.Phone1, Contact.Phone2, Contact.Fax, Address.* ") +
                                  kContactJoin}};
        return k;
    }();
    return kind;
}

const TCriteriaKind& CatalogKind() {
    static const TCriteriaKind kind =
        ItemKind(31, 57, "Catalog", "Report_Catalog",
                 "Please select those products that you want to generate catalog :", "UOM", "Unit");
    return kind;
}

const TCriteriaKind& BarcodeKind() {
    static const TCriteriaKind kind =
        ItemKind(48, 73, "Barcode", "Report_Barcodes",
                 "Please select those items that you want to generate barcodes and the number of "
                 "barcodes each :",
                 "BarcodeNo", "Barcode No");
    return kind;
}

criteria::ConditionFields ContactFields() {
    using criteria::PickEntry;
    criteria::ConditionFields fields = Fields("tblContact");
    if (criteria::ConditionField* f = Find(fields, "PriceSchedule")) {
        f->pickList = {{S("Default = 0"), S("0")},
                       {S("Schedule 1 = 1"), S("1")},
                       {S("Schedule 2 = 2"), S("2")},
                       {S("Schedule 3 = 3"), S("3")},
                       {S("Schedule 4 = 4"), S("4")}};
    }
    if (criteria::ConditionField* f = Find(fields, "Type")) {
        // The values to pick are the letters C and V, so the field is treated as text whatever
        // category the catalogue gave it.
        f->category = criteria::Category::Text;
        f->pickList = {{S("Customer =C"), S("C")}, {S("Vendor =V"), S("V")}};
    }
    if (criteria::ConditionField* f = Find(fields, "AddType")) {
        // The label queries join Address, so a condition can name the column there.
        f->table = S("Address");
        f->category = criteria::Category::Text;
    }
    return fields;
}

criteria::ConditionFields ItemFields() {
    criteria::ConditionFields fields = Fields("tblItem");
    if (criteria::ConditionField* f = Find(fields, "StkType")) {
        f->pickList = {
            {S("Inventory = 0"), S("0")}, {S("Asset = 1"), S("1")}, {S("Service = 2"), S("2")}};
    }
    if (criteria::ConditionField* f = Find(fields, "BarcodeType")) {
        // A name's position is its value, so the entry at index 3 must stay the one ending in 3.
        // The loop below counts to ten and must follow any change of the list. ItemSymbology()
        // reads a field of the same name when the bars are printed.
        const char* names[] = {"Codabar = 0",
                               "Code 128 = 1",
                               "Code 39 = 2",
                               "EAN-13 (European Article Numbering) = 3",
                               "EAN-8 (European Article Numbering) = 4",
                               "FIM A,B,C (Facing Identification Mark) = 5",
                               "Interleaved 2 of 5 (ITF/I2of5) = 6",
                               "PostNet = 7",
                               "UPC-A (Universal Product Code) = 8",
                               "UPC-E (Universal Product Code) = 9"};
        f->pickList.clear();
        for (int i = 0; i < 10; ++i) {
            f->pickList.push_back({S(names[i]), QString::number(i)});
        }
    }
    return fields;
}

// Adds one mark and one parameter per location, so three locations give IN (?, ?, ?). The base
// text must already have a WHERE clause, as AND follows it, and the list must hold at least one
// location.
TBoundSql StockTakeQuery(const QStringList& locations) {
    TBoundSql q;
    QStringList marks;
    for (const QString& location : locations) {
        marks << S("?");
        q.Parameters << location;
    }
    q.Sql = querytext::stockInReport() + S(" AND LocID IN (") + marks.join(S(", ")) +
            S(") ORDER BY LocID, ItemID, ExpDate");
    return q;
}

// The three item picks are trimmed and blank ones skipped; the location is used as it comes.
// Category Tools and location A1 give WHERE Inventory.ItemID IN (SELECT Item.ItemID FROM Item
// WHERE Item.Category = ?) AND Inventory.LocID = ?, with the values Tools and A1.
TBoundSql InventoryInfoQuery(const QString& category, const QString& itemClass,
                             const QString& group, const QString& location) {
    TBoundSql q;
    QStringList items;
    const struct {
        const char* column;
        QString value;
    } picks[] = {{"Category", category.trimmed()},
                 {"Class", itemClass.trimmed()},
                 {"ProductGroup", group.trimmed()}};
    for (const auto& pick : picks) {
        if (!pick.value.isEmpty()) {
            items << QStringLiteral("Item.%1 = ?").arg(S(pick.column));
            q.Parameters << pick.value;
        }
    }
    QStringList conditions;
    if (!items.isEmpty()) {
        conditions << S("Inventory.ItemID IN (SELECT Item.ItemID FROM Item WHERE ") +
                          items.join(S(" AND ")) + u')';
    }
    // Must come after the item conditions: marks are filled by position, and the location's mark
    // stands last.
    if (!location.isEmpty()) {
        conditions << S("Inventory.LocID = ?");
        q.Parameters << location;
    }
    q.Sql = querytext::reportInventory();
    if (!conditions.isEmpty()) {
        q.Sql += S(" WHERE ") + conditions.join(S(" AND "));
    }
    q.Sql += S(" ORDER BY Inventory.LocID, Inventory.ItemID");
    return q;
}

// The old result is closed before the statement changes, and the values go in after the statement
// whose marks they fill.
void OpenBound(db::DataSet& dataSet, const TBoundSql& query) {
    dataSet.close();
    dataSet.setSql(query.Sql);
    dataSet.setParameters(query.Parameters);
    dataSet.open();
}

}  // namespace printcriteria
