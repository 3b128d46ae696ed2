#pragma once
// The "CBV calculation parameters" dialog: the correlation and line-scan
// settings of a line scan. It only collects values into the document's fields;
// the caller writes them to the settings and recalculates.

class QWidget;
class ZlineScanBaseDoc;

// False when cancelled (the document unchanged).
bool askCbvParameters(QWidget* parent, ZlineScanBaseDoc& doc);
