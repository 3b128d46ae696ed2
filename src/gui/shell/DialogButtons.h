#pragma once
// The buttons every value dialog ends with.

class QDialog;
class QDialogButtonBox;

// Ok and Cancel, accepting and rejecting `dialog`; the caller places them.
QDialogButtonBox* okCancelButtons(QDialog& dialog);
