#pragma once
// Where File > Print goes: the printer the user picks, or, on a machine
// without one, a PDF file the user names (the document's name with ".pdf").

class Document;
class QPrinter;
class QWidget;

// False when the user cancels.
bool choosePrintTarget(QPrinter& printer, Document& doc, QWidget* parent);
