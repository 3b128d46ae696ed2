/*
 * Loads and saves a dimension list through an Archive over a C FILE, and FilePtr closes the file
 * on every early return. Reading fills a scratch list first, so when the archive throws, the
 * caller's list is left as it was. Only a successful read moves the dimensions in and resets
 * `current` to -1.
 */
#include "core/dimensions/DimListFile.h"

#include <cstdio>
#include <memory>

namespace {
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;
} // namespace

bool readDimListFile(const std::string& path, CDimList& list, std::string& error) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot open \"" + path + "\"";
        return false;
    }
    CDimList loaded;
    try {
        Archive ar(file.get(), Archive::Mode::Load);
        loaded.Serialize(ar);
    } catch (const ArchiveError& e) {
        error = e.what();
        return false;
    }
    list.dims = std::move(loaded.dims);
    list.current = -1;
    return true;
}

bool writeDimListFile(const std::string& path, const CDimList& list, std::string& error) {
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot create \"" + path + "\"";
        return false;
    }
    try {
        Archive ar(file.get(), Archive::Mode::Store);
        const_cast<CDimList&>(list).Serialize(ar);
        ar.close();
    } catch (const std::runtime_error& e) {
        error = e.what();
        return false;
    }
    // The pointer is released so that the deleter does not close the file a second time. A nonzero
    // result from fclose, such as a failed final flush, counts as a failed write.
    if (std::fclose(file.release()) != 0) {
        error = "cannot write \"" + path + "\"";
        return false;
    }
    return true;
}
