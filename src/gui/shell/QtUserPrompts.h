#pragma once
// The questions of the documents answered with Qt dialogs. While `noPrompt` is
// set (batch work from the command line) nothing is shown and the defaults are
// taken, as the silent prompts take them.

#include "core/shell/UserPrompts.h"

#include <functional>

class QWidget;

class QtUserPrompts : public UserPrompts {
public:
    // `parent` gives the dialogs' owner window (may return null); `noPrompt` is
    // asked before every question.
    QtUserPrompts(std::function<QWidget*()> parent, std::function<bool()> noPrompt);

    void message(const std::string& text, Icon icon) override;
    Answer question(const std::string& text, bool withCancel, Answer defaultAnswer) override;
    std::optional<int> choose(const std::string& title, const std::string& text,
                              const std::vector<std::string>& buttons, int defaultIndex) override;
    std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& filter,
                                              const std::string& startPath) override;
    std::optional<std::vector<std::string>> chooseOpenFiles(const std::string& title,
                                                            const std::string& filter,
                                                            const std::string& startFolder) override;
    std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& filter,
                                              const std::string& proposedPath) override;
    std::optional<std::string> chooseFolder(const std::string& title,
                                            const std::string& startFolder) override;
    std::optional<std::string> askText(const std::string& title, const std::string& prompt,
                                       const std::string& value) override;
    std::optional<double> askNumber(const std::string& title, const std::string& prompt,
                                    double value) override;
    void setBusy(bool busy) override;
    std::string askTextShown(const std::string& title, const std::string& prompt,
                             const std::string& value) override;

private:
    bool silent() const { return noPrompt_ && noPrompt_(); }
    QWidget* parent() const { return parent_ ? parent_() : nullptr; }

    std::function<QWidget*()> parent_;
    std::function<bool()> noPrompt_;
    DefaultPrompts defaults_;
};
