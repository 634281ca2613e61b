#pragma once

#include "platform/report/document.h"

#include <QString>

class QPrinter;
class QWidget;

namespace report {

struct PrintOptions {
    bool showPrintDialog = true;
    bool showCancelDialog = true;
    bool allowPrintToFile = true;
    // Printed into this file (PDF) instead of a printer; empty: the printer.
    QString outputFileName;
};

enum class PrintResult { Printed, Cancelled, Failed };

// Prints the pages: the print dialog (printer, pages, copies, print to
// file) unless switched off, then a dialog that shows the page being
// printed and lets the user cancel. Nothing is regenerated.
PrintResult printDocument(const Document& document, QWidget* parent,
                          const PrintOptions& options = {}, QString* error = nullptr);

// Sets the printer's paper to the document's.
void setupPrinter(QPrinter& printer, const Document& document);

}  // namespace report
