#pragma once
// The document types the program knows, in the order they are registered: each
// names its document and view classes, its file strings and how a window of it
// is made.

#include <functional>
#include <string>
#include <vector>

class QWidget;

struct DocTemplate {
    int stringId = 0;
    std::string documentClass;
    std::string viewClass;
    // "window title\ndocument name\nnew-file name\nfilter name\nfilter extension\nfile type id\nfile type
    // name"
    std::string strings;
    bool registered = true;
    // Makes the window of the document in `path` (a new document when empty);
    // null when it cannot. Unset while the document type is not built yet.
    std::function<QWidget*(const std::string& path)> open;

    enum Field { WindowTitle, DocName, FileNewName, FilterName, FilterExt, RegFileTypeId, RegFileTypeName };
    std::string field(Field f) const;
};

class DocTemplates {
public:
    // The table of document types; the live video type only in camera mode, the
    // DVX1 input only with its interface.
    void registerAll(bool fgMode, bool dvx1Present);
    void clear() { templates_.clear(); }

    // The template of a document class ("ZBasicDoc", "CResultDoc", ...), registered or not.
    DocTemplate* find(const std::string& documentClass);
    // Every template of a document class (a class may open several kinds of file).
    std::vector<DocTemplate*> findAll(const std::string& documentClass);
    // The first registered template whose extension matches the file; picture
    // files (.bmp, .tif, .zrg) go to the image type.
    DocTemplate* forFile(const std::string& path);
    const std::vector<DocTemplate>& all() const { return templates_; }

private:
    std::vector<DocTemplate> templates_;
};

// The filter of File > Open.
extern const char* const OpenFileFilter;
