/*
 * Compares two descriptions of the company file with the tables in schema::companyTables(). The
 * first test opens the report module's tables, fields and joins datasets, gathers the field rows
 * as "Table.Field" strings and looks up the schema's columns and both ends of the joins in that
 * set. The second resolves the field catalogues to schema tables and their columns. A column added
 * to the schema without a dictionary row therefore fails the first test, and a catalogue field
 * with no column behind it fails the second.
 */
#include "data/data_modules.h"
#include "data/field_catalogues.h"
#include "data/schema.h"
#include "tests/data/tdm_test_support.h"

#include <QSet>

namespace {

using testsupport::TdmTest;

class DataDictionary : public TdmTest {};

// The report designer reads the company file's tables, fields and joins
// from the system database; no company file needs to be open for it.
TEST_F(DataDictionary, DescribesEveryTableFieldAndJoinOfTheCompanyFile) {
    TdmReport& report = module().dmReport;
    for (db::DataSet* ds : {&report.dstTables, &report.dstFields, &report.dstJoins}) {
        EXPECT_EQ(ds->connection(), &module().InvSystem);
        ds->open();
    }
    for (const char* f : {"TableName", "TableAlias"}) {
        EXPECT_TRUE(report.dstTables.hasField(QString::fromLatin1(f))) << f;
    }
    for (const char* f : {"TableName", "FieldName", "FieldAlias", "DataType", "Selectable",
                          "Searchable", "Sortable", "AutoSearch", "Mandatory"}) {
        EXPECT_TRUE(report.dstFields.hasField(QString::fromLatin1(f))) << f;
    }
    for (const char* f :
         {"TableName1", "TableName2", "JoinType", "FieldNames1", "FieldNames2", "Operators"}) {
        EXPECT_TRUE(report.dstJoins.hasField(QString::fromLatin1(f))) << f;
    }

    // The comparison runs one way: schema names must occur in the dictionary, but an extra
    // dictionary row for something the schema lacks passes.
    QSet<QString> tables;
    for (report.dstTables.first(); !report.dstTables.eof(); report.dstTables.next()) {
        tables << report.dstTables.asString(QStringLiteral("TableName"));
    }
    QSet<QString> fields;
    for (report.dstFields.first(); !report.dstFields.eof(); report.dstFields.next()) {
        EXPECT_FALSE(report.dstFields.asString(QStringLiteral("DataType")).isEmpty());
        fields << report.dstFields.asString(QStringLiteral("TableName")) + QLatin1Char('.') +
                      report.dstFields.asString(QStringLiteral("FieldName"));
    }
    for (const schema::Table& t : schema::companyTables()) {
        EXPECT_TRUE(tables.contains(t.name)) << t.name.toStdString();
        for (const schema::Column& c : t.columns) {
            EXPECT_TRUE(fields.contains(t.name + QLatin1Char('.') + c.name))
                << (t.name + QLatin1Char('.') + c.name).toStdString();
        }
    }
    // Without a row the loop below would check nothing and pass, so an empty join list has to stop
    // the test here.
    ASSERT_FALSE(report.dstJoins.isEmpty());
    for (report.dstJoins.first(); !report.dstJoins.eof(); report.dstJoins.next()) {
        const QString t1 = report.dstJoins.asString(QStringLiteral("TableName1"));
        const QString t2 = report.dstJoins.asString(QStringLiteral("TableName2"));
        const QStringList f1 = report.dstJoins.asString(QStringLiteral("FieldNames1")).split(',');
        const QStringList f2 = report.dstJoins.asString(QStringLiteral("FieldNames2")).split(',');
        const QStringList ops = report.dstJoins.asString(QStringLiteral("Operators")).split(',');
        EXPECT_EQ(f1.size(), f2.size());
        EXPECT_EQ(f1.size(), ops.size());
        // value(i) yields an empty string past the end, where at(i) must stay in range. With two
        // names in f1 and one in f2, the size check reports the mismatch and the second round
        // fails its lookup instead of reading out of bounds.
        for (int i = 0; i < f1.size(); ++i) {
            EXPECT_TRUE(fields.contains(t1 + QLatin1Char('.') + f1.at(i))) << t1.toStdString();
            EXPECT_TRUE(fields.contains(t2 + QLatin1Char('.') + f2.value(i))) << t2.toStdString();
        }
    }
}

TEST(FieldCatalogues, NameColumnsOfTheirTables) {
    const std::vector<FieldCatalogue>& catalogues = fieldCatalogues();
    EXPECT_EQ(catalogues.size(), 17u);
    QSet<QString> components;
    for (const FieldCatalogue& c : catalogues) {
        SCOPED_TRACE(c.component.toStdString());
        EXPECT_FALSE(components.contains(c.component));
        components << c.component;
        // Compares addresses: the lookup has to return the element inside the list itself, not an
        // equal copy.
        EXPECT_EQ(findFieldCatalogue(c.component), &c);
        const schema::Table* table = schema::findTable(schema::companyTables(), c.table);
        // Fatal, because table is dereferenced below; later catalogues then go unchecked.
        ASSERT_NE(table, nullptr);
        QSet<QString> seen;
        for (const CatalogueField& f : c.fields) {
            EXPECT_NE(table->column(f.name), nullptr) << f.name.toStdString();
            EXPECT_FALSE(seen.contains(f.name)) << f.name.toStdString();
            EXPECT_FALSE(f.label.isEmpty());
            seen << f.name;
        }
    }
    EXPECT_EQ(findFieldCatalogue(QStringLiteral("tblNone")), nullptr);
    const FieldCatalogue* invoice = findFieldCatalogue(QStringLiteral("tblInvoice"));
    ASSERT_NE(invoice, nullptr);
    EXPECT_EQ(invoice->fields.front().label, QStringLiteral("Invoice No"));
    // at(9) is the tenth field, so the order of a catalogue's fields matters here, not just their
    // presence.
    EXPECT_EQ(invoice->fields.at(9).name, QStringLiteral("TakenBy"));
}

}  // namespace
