/*
 * Prints the pages of a finished document with a QPainter, on a printer or into a PDF file. The
 * paper is set up first, then the optional print dialog may change the printer and narrow the page
 * range, and only after that does painting begin. Each page goes through paintPage at the
 * printer's own resolution. Cancelling in either dialog returns Cancelled and leaves the error
 * text untouched.
 */
#include "platform/report/report_printer.h"

#include "platform/report/page_painter.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

namespace report {

void setupPrinter(QPrinter& printer, const Document& document) {
    // QPageSize is given the sheet upright and the orientation separately, so the shorter side is
    // the width: a 297 x 210 page becomes a 210 x 297 sheet in landscape.
    const double w = std::min(document.pageWidth, document.pageHeight);
    const double h = std::max(document.pageWidth, document.pageHeight);
    const bool landscape = document.pageWidth > document.pageHeight;
    // Full page with zero margins puts the painter's origin at the corner of the sheet, so page
    // positions need no offset.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Millimeter),
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    printer.setDocName(document.title);
}

PrintResult printDocument(const Document& document, QWidget* parent, const PrintOptions& options,
                          QString* error) {
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(printer, document);
    if (!options.outputFileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(options.outputFileName);
    }
    const int pageCount = document.pageCount();
    int from = 1;
    int to = pageCount;
    if (options.showPrintDialog) {
        QPrintDialog dialog(&printer, parent);
        QAbstractPrintDialog::PrintDialogOptions dialogOptions =
            QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies;
        if (options.allowPrintToFile) {
            dialogOptions |= QAbstractPrintDialog::PrintToFile;
        }
        dialog.setOptions(dialogOptions);
        dialog.setMinMax(1, std::max(1, pageCount));
        if (dialog.exec() != QDialog::Accepted) {
            return PrintResult::Cancelled;
        }
        if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
            // The range is cut to the document: 3 to 20 of 9 pages prints 3 to 9. A last page of 0
            // means up to the end.
            from = std::max(1, printer.fromPage());
            to = std::min(pageCount, printer.toPage() > 0 ? printer.toPage() : pageCount);
        }
    }
    // Declared before the painter, so it is destroyed after it and lasts for the whole job.
    const PdfOutputHeap heap;  // printing, too, writes PDF pages
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error) {
            *error = QStringLiteral("The printer could not be started");
        }
        return PrintResult::Failed;
    }
    std::unique_ptr<QProgressDialog> progress;
    if (options.showCancelDialog) {
        progress = std::make_unique<QProgressDialog>(
            QStringLiteral("Printing..."), QStringLiteral("Cancel"), 0, to - from + 1, parent);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setValue(0);
    }
    // The resolution is in dots per inch: 600 gives about 23.6 pixels to the millimetre.
    const double pixelsPerMm = printer.resolution() / 25.4;
    for (int page = from; page <= to; ++page) {
        if (progress) {
            progress->setLabelText(
                QStringLiteral("Printing page %1 of %2").arg(page - from + 1).arg(to - from + 1));
            // The loop holds up the event loop, so without this the new label would not show and a
            // click on Cancel would not arrive.
            QCoreApplication::processEvents();
            if (progress->wasCanceled()) {
                printer.abort();
                painter.end();
                return PrintResult::Cancelled;
            }
        }
        // begin() has already opened the first sheet, so printing pages 3 to 5 calls newPage()
        // twice.
        if (page > from) {
            printer.newPage();
        }
        paintPage(painter, document.pages[page - 1], pixelsPerMm);
        if (progress) {
            progress->setValue(page - from + 1);
        }
    }
    if (!painter.end()) {
        if (error) {
            *error = QStringLiteral("The printer reported an error");
        }
        return PrintResult::Failed;
    }
    return PrintResult::Printed;
}

}  // namespace report
