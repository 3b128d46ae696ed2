/*
 * Base document behaviour: it tracks the path, title, modified flag and attached views, loads and
 * saves through Serialize over an Archive, and answers the Save and Save As commands. A save
 * writes "<path>.saving" and renames it over the target only when serializing, closing and
 * flushing all succeed; on failure the temporary file is removed. Messages go through prompts(),
 * which gives a silent set while quiet is true.
 */
#include "core/shell/Document.h"

#include "core/shell/ShellCommands.h"

#include "core/shell/Log.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;
} // namespace

void Document::SetPathName(const std::string& path) {
    pathName_ = path;
    size_t slash = path.find_last_of('/');
    // The title is the part after the last '/', or the whole path when it has none.
    title_ = slash == std::string::npos ? path : path.substr(slash + 1);
}

void Document::AddView(DocumentView* view) {
    // Adding a view that is already attached does nothing.
    if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void Document::RemoveView(DocumentView* view) {
    std::erase(views_, view);
}

void Document::UpdateAllViews(DocumentView* sender, long hint, void* hintObject) {
    // The loop runs over a copy, so an OnUpdate that attaches or detaches views does not disturb
    // it. A null sender updates every view.
    for (DocumentView* view : std::vector<DocumentView*>(views_))
        if (view != sender) view->OnUpdate(sender, hint, hintObject);
}

bool Document::OnNewDocument() {
    DeleteContents();
    pathName_.clear();
    modified_ = false;
    return true;
}

bool Document::OnOpenDocument(const std::string& path) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        prompts().message(readFailedText(path, "the file cannot be opened"), UserPrompts::Icon::Exclamation);
        return false;
    }
    // The contents are cleared only once the file is open, so a file that cannot be opened leaves
    // the document as it was.
    DeleteContents();
    try {
        Archive ar(file.get(), Archive::Mode::Load);
        Serialize(ar);
    } catch (const std::exception& e) {
        logPrintf("failed to read %s: %s\n", path.c_str(), e.what());
        // After a failed read the document is emptied again rather than left half loaded.
        DeleteContents();
        prompts().message(readFailedText(path, e.what()), UserPrompts::Icon::Exclamation);
        return false;
    }
    SetPathName(path);
    modified_ = false;
    return true;
}

bool Document::OnSaveDocument(const std::string& path) {
    const std::string temp = path + ".saving";
    FilePtr file(std::fopen(temp.c_str(), "wb"));
    std::string failure;
    if (!file) {
        failure = "the file cannot be created";
    } else {
        try {
            Archive ar(file.get(), Archive::Mode::Store);
            Serialize(ar);
            ar.close();
            // release() hands the stream to fclose so the unique_ptr does not close it a second
            // time. The fclose result catches buffered writes that fail only when flushed.
            if (std::fclose(file.release()) != 0) failure = "the file could not be written";
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    // Closes a stream still open after an exception before the temporary file is renamed or
    // removed.
    file.reset();
    if (failure.empty() && std::rename(temp.c_str(), path.c_str()) != 0)
        failure = "the file could not be renamed";
    if (!failure.empty()) {
        // On any failure the temporary file is removed.
        std::remove(temp.c_str());
        logPrintf("failed to write %s: %s\n", path.c_str(), failure.c_str());
        prompts().message(writeFailedText(path, failure), UserPrompts::Icon::Exclamation);
        return false;
    }
    SetPathName(path);
    modified_ = false;
    return true;
}

std::string Document::proposedSavePath() {
    if (!pathName_.empty()) return pathName_;
    const std::string ext = defaultExtension();
    // With extension ".dat", the title "scan.dat" is proposed as it is and "scan" becomes
    // "scan.dat".
    if (!ext.empty() && title_.size() >= ext.size() &&
        title_.compare(title_.size() - ext.size(), ext.size(), ext) == 0)
        return title_;
    return title_ + ext;
}

UserPrompts& Document::prompts() {
    static DefaultPrompts silent;
    // Returns the silent prompts while quiet is set, and the program's user prompts otherwise.
    return quiet ? silent : userPrompts();
}

std::string Document::readFailedText(const std::string& path, const std::string& reason) const {
    return "Unable to read " + path + ": " + reason;
}

std::string Document::writeFailedText(const std::string& path, const std::string& reason) const {
    return "Unable to write " + path + ": " + reason;
}

// Only Save and Save As are answered here; any other id gives false so that it can be routed
// elsewhere.
bool Document::OnCommand(int commandId) {
    if (commandId == ShellCmd::FileSave || commandId == ShellCmd::FileSaveAs)
        return DoSave(commandId == ShellCmd::FileSaveAs);
    return false;
}

bool Document::commandState(int commandId, bool& enabled, bool& checked) {
    if (commandId != ShellCmd::FileSave && commandId != ShellCmd::FileSaveAs) return false;
    // Both save commands are always enabled and never checked.
    enabled = true;
    checked = false;
    return true;
}

bool Document::DoSave(bool askForName) {
    std::string path = GetPathName();
    if (askForName || path.empty()) {
        auto chosen = prompts().chooseSaveFile(saveDialogTitle(), saveFilter(), proposedSavePath());
        if (!chosen) return false;
        path = *chosen;
        const std::string ext = defaultExtension();
        // A chosen name without the extension gets it appended: "run" becomes "run.dat", while
        // "run.dat" stays as it is. The comparison is case-sensitive.
        if (!ext.empty() &&
            (path.size() < ext.size() || path.compare(path.size() - ext.size(), ext.size(), ext) != 0))
            path += ext;
    }
    // After a successful write the path is set, the modified flag is cleared through
    // SetModifiedFlag, and every view is told through UpdateAllViews with no sender.
    if (!OnSaveDocument(path)) return false;
    SetPathName(path);
    SetModifiedFlag(false);
    UpdateAllViews(nullptr);
    return true;
}
