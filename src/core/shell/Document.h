#pragma once
// The document of the document/view pattern: it owns the data, reads and writes
// its file through an Archive, and tells its views about changes.
//
// Ownership: a document owns its data; views are observers it does not own and
// that remove themselves before they go.

#include "core/archive/Archive.h"
#include "core/shell/UserPrompts.h"

#include <string>
#include <vector>

class Document;

class DocumentView {
public:
    virtual ~DocumentView() = default;
    // `hint` and `hintObject` say what changed; 0 and null mean "everything".
    virtual void OnUpdate(DocumentView* sender, long hint, void* hintObject) = 0;
};

class Document {
public:
    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    virtual ~Document() = default;

    const std::string& GetPathName() const { return pathName_; }
    // Sets the path and, from its file name, the title.
    void SetPathName(const std::string& path);
    const std::string& GetTitle() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    void AddView(DocumentView* view);
    void RemoveView(DocumentView* view);
    const std::vector<DocumentView*>& views() const { return views_; }
    void UpdateAllViews(DocumentView* sender, long hint = 0, void* hintObject = nullptr);
    // What every edit ends with: the document is modified and its views are told.
    void changed(long hint = 0) {
        SetModifiedFlag(true);
        UpdateAllViews(nullptr, hint);
    }

    // A fresh, empty document.
    virtual bool OnNewDocument();
    // Reads the file; a failed read is reported, leaves the document empty and returns false.
    virtual bool OnOpenDocument(const std::string& path);
    // Writes the file: into a temporary file beside it, renamed over it once complete.
    virtual bool OnSaveDocument(const std::string& path);
    virtual void DeleteContents() {}
    virtual void Serialize(Archive& ar) = 0;

    // The extension of this document type's files, with the dot (".cs1").
    virtual std::string defaultExtension() const { return {}; }

    // The commands of the document: the view hands it what it does not answer
    // itself. False when the command is not the document's (or did nothing).
    // The base answers File Save and Save As.
    virtual bool OnCommand(int commandId);
    // False when the command is not the document's; otherwise its menu state.
    virtual bool commandState(int commandId, bool& enabled, bool& checked);
    // File Save (`askForName` false) and Save As: asks for a name when there is
    // none or when asked to, then writes the file. False when cancelled or failed.
    bool DoSave(bool askForName);
    // What the save dialog shows.
    virtual std::string saveDialogTitle() const { return "Save"; }
    virtual std::string saveFilter() const { return {}; }

    // The path the save dialog proposes: the document's path, or for a new
    // document its title with the default extension.
    virtual std::string proposedSavePath();

    // Quiet documents (batch work, the command-line tool) never ask the user.
    bool quiet = false;
    UserPrompts& prompts();

protected:
    // The message shown when a file cannot be read or written.
    virtual std::string readFailedText(const std::string& path, const std::string& reason) const;
    virtual std::string writeFailedText(const std::string& path, const std::string& reason) const;

private:
    std::string pathName_;
    std::string title_;
    bool modified_ = false;
    std::vector<DocumentView*> views_;
};
