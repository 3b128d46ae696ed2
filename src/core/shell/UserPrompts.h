#pragma once
// The questions documents ask the user. The desktop program answers with
// dialogs; tests script the answers; batch mode and quiet documents take the
// default the caller passes and never block.

#include <optional>
#include <string>
#include <vector>

class UserPrompts {
public:
    enum class Icon { Information, Exclamation, Error, Question };
    enum class Answer { Yes, No, Cancel };

    virtual ~UserPrompts() = default;

    virtual void message(const std::string& text, Icon icon = Icon::Exclamation) = 0;
    // Yes or No; with `withCancel` also Cancel. `defaultAnswer` is what batch mode takes.
    virtual Answer question(const std::string& text, bool withCancel, Answer defaultAnswer) = 0;
    // A question answered with buttons of its own ("&" marks a mnemonic) and
    // Cancel: the index of the button pressed, or nullopt for Cancel.
    // `defaultIndex` is the button Enter presses and what batch mode takes.
    virtual std::optional<int> choose(const std::string& title, const std::string& text,
                                      const std::vector<std::string>& buttons, int defaultIndex) = 0;
    // `filter` in the "Name (*.ext)|*.ext|...||" form; empty when the user cancels.
    virtual std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& filter,
                                                      const std::string& startPath) = 0;
    virtual std::optional<std::vector<std::string>>
    chooseOpenFiles(const std::string& title, const std::string& filter, const std::string& startFolder) = 0;
    virtual std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& filter,
                                                      const std::string& proposedPath) = 0;
    virtual std::optional<std::string> chooseFolder(const std::string& title,
                                                    const std::string& startFolder) = 0;
    // The "Input" dialog: a prompt and a value the user may change.
    virtual std::optional<std::string> askText(const std::string& title, const std::string& prompt,
                                               const std::string& value) = 0;
    virtual std::optional<double> askNumber(const std::string& title, const std::string& prompt,
                                            double value) = 0;
    // The "Input" dialog whose Cancel does not abandon: the text shown when it
    // closes, by OK or by Cancel. Answerers that cannot tell give `value` on Cancel.
    virtual std::string askTextShown(const std::string& title, const std::string& prompt,
                                     const std::string& value) {
        return askText(title, prompt, value).value_or(value);
    }
    // The wait cursor of a long command; nested calls pair up.
    virtual void setBusy(bool) {}
};

// Shows the wait cursor for its lifetime.
class BusyCursor {
public:
    explicit BusyCursor(UserPrompts& prompts) : prompts_(prompts) { prompts_.setBusy(true); }
    ~BusyCursor() { prompts_.setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    UserPrompts& prompts_;
};

// Answers every question with its default, shows nothing, and remembers the
// messages (batch mode, the command-line tool).
class DefaultPrompts : public UserPrompts {
public:
    void message(const std::string& text, Icon) override { messages.push_back(text); }
    Answer question(const std::string& text, bool, Answer defaultAnswer) override {
        messages.push_back(text);
        return defaultAnswer;
    }
    std::optional<int> choose(const std::string&, const std::string& text, const std::vector<std::string>&,
                              int defaultIndex) override {
        messages.push_back(text);
        return defaultIndex;
    }
    std::optional<std::string> chooseOpenFile(const std::string&, const std::string&,
                                              const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::vector<std::string>> chooseOpenFiles(const std::string&, const std::string&,
                                                            const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> chooseSaveFile(const std::string&, const std::string&,
                                              const std::string& proposedPath) override {
        return proposedPath.empty() ? std::nullopt : std::optional<std::string>(proposedPath);
    }
    std::optional<std::string> chooseFolder(const std::string&, const std::string& startFolder) override {
        return startFolder;
    }
    std::optional<std::string> askText(const std::string&, const std::string&,
                                       const std::string& value) override {
        return value;
    }
    std::optional<double> askNumber(const std::string&, const std::string&, double value) override {
        return value;
    }

    std::vector<std::string> messages;
};

// The prompts documents use: the desktop program installs its dialogs at start-up;
// until then (and in the command-line tool) a DefaultPrompts answers.
UserPrompts& userPrompts();
void setUserPrompts(UserPrompts* prompts);
// The prompts last installed, or null when none is.
UserPrompts* installedUserPrompts();
