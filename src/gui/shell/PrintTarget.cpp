#include "gui/shell/PrintTarget.h"

#include "core/shell/Document.h"
#include "core/shell/UserPrompts.h"

#include <QPrintDialog>
#include <QPrinter>

#include <filesystem>
#include <optional>

bool choosePrintTarget(QPrinter& printer, Document& doc, QWidget* parent) {
    if (printer.outputFormat() != QPrinter::PdfFormat && printer.isValid()) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
    std::filesystem::path base(doc.GetPathName().empty() ? doc.GetTitle() : doc.GetPathName());
    base.replace_extension(".pdf");
    const std::optional<std::string> pdf =
        doc.prompts().chooseSaveFile("Print to PDF", "PDF files (*.pdf)|*.pdf||", base.string());
    if (!pdf) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(*pdf));
    return true;
}
