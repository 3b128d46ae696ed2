/*
 * Finds and opens a Cytoscan recording. chooseCytoscanHeader asks where the file is, then either
 * shows a local file picker in the working directory or runs the FTP dialog, which fetches the
 * file into cytoscanLocalFolder(). openCytoscanVideo imports the header into a new document and
 * wraps it in a video view. ftpSecrets supplies one keyring-backed password store for the whole
 * program.
 */
#include "gui/cytoscan/OpenCytoscan.h"

#include "core/cytoscan/CytoscanImport.h"
#include "core/dynamic/CDidoRedDoc.h"
#include "core/settings/WorkingDirectory.h"
#include "core/shell/UserPrompts.h"
#include "gui/cytoscan/FtpRemoteFileDialog.h"
#include "gui/cytoscan/KeychainSecretStore.h"
#include "gui/dynamic/CDidoRedView.h"

#include <QApplication>

std::optional<std::string> chooseCytoscanHeader(UserPrompts& prompts, SecretStore& secrets, QWidget* parent) {
    const std::optional<int> where = prompts.choose(OpenCytoscanTitle, "Where is the Cytoscan file?",
                                                    {OnThisComputerText, OverFtpText}, 0);
    // Cancelling the choice of location ends the whole step.
    if (!where) return std::nullopt;
    // The stored header setting chooses the file filter for the local picker.
    const FtpSettings settings = loadFtpSettings();
    if (*where == 0) {
        std::optional<std::string> header =
            prompts.chooseOpenFile(OpenCytoscanTitle, cytoscanFilter(settings.header), getWorkingDirectory());
        // The folder of the chosen file becomes the starting folder next time.
        if (header) saveWorkingDirectory(*header);
        return header;
    }
    FtpRemoteFileDialog dialog(prompts, secrets, cytoscanLocalFolder(), parent);
    // exec() runs only after initialise succeeds; either failure gives nullopt.
    if (!dialog.initialise() || dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.localHeader();
}

CDidoRedView* openCytoscanVideo(const std::string& header) {
    auto doc = std::make_unique<CDidoRedDoc>();
    doc->OnNewDocument();
    CytoscanImport imported;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    importCytoscan(header, *doc, imported); // failures are told by the document
    QApplication::restoreOverrideCursor();
    // With no frames, the document is destroyed when the unique_ptr leaves scope.
    if (!doc->hasFrames()) return nullptr;
    return new CDidoRedView(std::move(doc));
}

SecretStore& ftpSecrets() {
    // The function-local static is built on the first call and shared by all later calls.
    static KeychainSecretStore store;
    return store;
}
