#pragma once
// Switches the calling thread to number rules with a decimal comma, as a German
// or French desktop session does for the whole program once Qt starts. A small
// locale is made with localedef (its character maps come with the "locales"
// package) inside the build folder; an installed German, French or Dutch one
// serves when that cannot be done.

#include <locale.h>

class CommaLocale {
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // False only when no comma locale could be had; tests then skip.
    bool active() const { return locale_ != nullptr; }

private:
    locale_t locale_ = nullptr;
    locale_t previous_ = nullptr;
};
