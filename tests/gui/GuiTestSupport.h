#pragma once
// Shared by the GUI tests: a program folder of its own with the defaults file,
// scripted answers to the program's questions, and small file helpers.

#include "core/shell/UserPrompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

// Answers like the silent prompts, but picks the folders and files a test names.
class ScriptedPrompts : public DefaultPrompts {
public:
    std::optional<std::string> chooseFolder(const std::string& title, const std::string&) override {
        folderTitles.push_back(title);
        return folder.empty() ? std::nullopt : std::optional<std::string>(folder);
    }
    std::optional<std::string> chooseSaveFile(const std::string&, const std::string&,
                                              const std::string& proposed) override {
        proposedPaths.push_back(proposed);
        return saveAs.empty() ? std::optional<std::string>(proposed) : std::optional<std::string>(saveAs);
    }
    std::string folder;
    std::string saveAs;
    std::vector<std::string> folderTitles;
    std::vector<std::string> proposedPaths;
};

// A program folder with only the defaults file, named by ORVALIS_HOME.
class ProgramHome {
public:
    ProgramHome() {
        QFile::copy(ORVALIS_BIN_DIR "/orvalis.def", dir.filePath("orvalis.def"));
        qputenv("ORVALIS_HOME", dir.path().toUtf8());
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    std::string path(const QString& name) const { return file(name).toStdString(); }
    QTemporaryDir dir;
};

inline QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}
