/*
 * Builds the Ok and Cancel box that value dialogs end with; Ok accepts the dialog and Cancel
 * rejects it, and the dialog owns the box.
 */
#include "gui/shell/DialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>

QDialogButtonBox* okCancelButtons(QDialog& dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}
