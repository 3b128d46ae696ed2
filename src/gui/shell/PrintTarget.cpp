/*
 * Sets up a high-resolution printer that carries the document's title and orientation, then hands
 * it to a page-painting callback. The callback runs either after the user picks a target, or each
 * time the preview dialog redraws. choosePrintTarget shows the print dialog for a valid non-PDF
 * printer. Otherwise it asks for a PDF file name through the document's own prompts.
 */
#include "gui/shell/PrintTarget.h"

#include "core/shell/Document.h"
#include "core/shell/UserPrompts.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <filesystem>
#include <optional>

bool choosePrintTarget(QPrinter& printer, Document& doc, QWidget* parent) {
    // A printer that is already set to PDF, or that is not valid, skips the print dialog and takes
    // the PDF path below.
    if (printer.outputFormat() != QPrinter::PdfFormat && printer.isValid()) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
    // A document that has no path uses its title instead, so a title "Scan1" proposes "Scan1.pdf".
    std::filesystem::path base(doc.GetPathName().empty() ? doc.GetTitle() : doc.GetPathName());
    base.replace_extension(".pdf");
    const std::optional<std::string> pdf =
        doc.prompts().chooseSaveFile("Print to PDF", "PDF files (*.pdf)|*.pdf||", base.string());
    if (!pdf) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(*pdf));
    return true;
}

namespace {
void setUpPrinter(QPrinter& printer, Document& doc, QPageLayout::Orientation orientation) {
    printer.setDocName(QString::fromStdString(doc.GetTitle()));
    printer.setPageOrientation(orientation);
}
} // namespace

bool printDocument(Document& doc, QWidget* parent, QPageLayout::Orientation orientation,
                   const PagePainter& paint) {
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, doc, orientation);
    if (!choosePrintTarget(printer, doc, parent)) return false;
    paint(printer);
    return true;
}

void previewDocument(Document& doc, QWidget* parent, QPageLayout::Orientation orientation, QSize windowSize,
                     const PagePainter& paint) {
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, doc, orientation);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName("PrintPreview");
    preview.resize(windowSize);
    // The preview calls paint on every redraw; paint is held by reference, and exec below returns
    // only once the dialog has closed.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, parent,
                     [&paint](QPrinter* pr) { paint(*pr); });
    preview.exec();
}
