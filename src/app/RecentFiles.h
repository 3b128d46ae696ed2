#pragma once
// The most recently opened files, kept in the settings file.

#include <string>
#include <vector>

class RecentFiles {
public:
    void load(size_t capacity);
    void add(const std::string& path);
    const std::vector<std::string>& files() const { return files_; }

private:
    void save() const;
    size_t capacity_ = 4;
    std::vector<std::string> files_;
};
