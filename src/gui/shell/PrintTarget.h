#pragma once
// Where File > Print goes: the printer the user picks, or, on a machine
// without one, a PDF file the user names (the document's name with ".pdf").

#include <QPageLayout>
#include <QSize>

#include <functional>

class Document;
class QPrinter;
class QWidget;

// False when the user cancels.
bool choosePrintTarget(QPrinter& printer, Document& doc, QWidget* parent);

// File > Print and Print Preview of a window: `paint` draws the pages.
using PagePainter = std::function<void(QPrinter&)>;
bool printDocument(Document& doc, QWidget* parent, QPageLayout::Orientation orientation,
                   const PagePainter& paint);
void previewDocument(Document& doc, QWidget* parent, QPageLayout::Orientation orientation, QSize windowSize,
                     const PagePainter& paint);
