#pragma once

// The fields that the report criteria forms offer in their condition
// builders, per document or master table, with the labels the user reads.
// Kept as data: the condition editor lists them, and the field names are
// those of the company file's tables.

#include <QString>

#include <vector>

struct CatalogueField {
    QString name;   // column of the table
    QString label;  // what the user reads; the column name unless it differs
};

struct FieldCatalogue {
    QString component;  // tblBOM, tblAdj, ... as the criteria forms name it
    QString table;      // BOM, Adjustment, ...
    std::vector<CatalogueField> fields;
};

// The seventeen catalogues, in a fixed order.
const std::vector<FieldCatalogue>& fieldCatalogues();
// The catalogue of a component; nullptr when there is none of that name.
const FieldCatalogue* findFieldCatalogue(const QString& component);
