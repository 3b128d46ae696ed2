/*
 * Keeps recently opened file paths, newest first, capped at the capacity given to load(), in the
 * settings section "Recent File List". add() moves a path to the front, trims the list and
 * rewrites every slot; slots past the list are written empty.
 */
#include "app/RecentFiles.h"

#include "core/settings/SettingsStore.h"

#include <algorithm>

namespace {
constexpr const char* Section = "Recent File List";
std::string keyOf(size_t i) {
    // Keys are one-based: index 0 gives "File1".
    return "File" + std::to_string(i + 1);
}
} // namespace

void RecentFiles::load(size_t capacity) {
    capacity_ = capacity;
    files_.clear();
    for (size_t i = 0; i < capacity_; ++i) {
        std::string path = settings().getString(Section, keyOf(i).c_str(), "");
        if (!path.empty()) files_.push_back(path);
    }
}

void RecentFiles::add(const std::string& path) {
    // Removing the path first keeps each path listed once, so reopening a file moves it to the
    // front.
    std::erase(files_, path);
    files_.insert(files_.begin(), path);
    if (files_.size() > capacity_) files_.resize(capacity_);
    save();
}

void RecentFiles::save() const {
    for (size_t i = 0; i < capacity_; ++i)
        settings().setString(Section, keyOf(i).c_str(), i < files_.size() ? files_[i] : std::string());
}
