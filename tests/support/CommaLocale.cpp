#include "support/CommaLocale.h"

#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <langinfo.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
bool hasDecimalComma(locale_t locale) {
    return locale && std::string(nl_langinfo_l(RADIXCHAR, locale)) == ",";
}

locale_t installedCommaLocale() {
    for (const char* name :
         {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "de_DE"}) {
        locale_t locale = newlocale(LC_NUMERIC_MASK, name, locale_t(nullptr));
        if (hasDecimalComma(locale)) return locale;
        if (locale) freelocale(locale);
    }
    return nullptr;
}

// Only the number rules are defined; the other categories stay those of "C".
constexpr const char* LocaleSource = "LC_NUMERIC\n"
                                     "decimal_point \",\"\n"
                                     "thousands_sep \".\"\n"
                                     "grouping 3;3\n"
                                     "END LC_NUMERIC\n";
constexpr const char* LocaleName = "xx_COMMA";

// The folder that holds the made locale, made once per build (and by one test
// process at a time: each builds aside and renames into place).
std::optional<fs::path> madeLocaleFolder() {
    const fs::path folder = fs::path(ORVALIS_BIN_DIR) / "test-locale";
    if (fs::exists(folder / LocaleName / "LC_NUMERIC")) return folder;
    std::error_code ec;
    fs::create_directories(folder, ec);
    TempDir work;
    writeFileText(work.file("comma.src"), LocaleSource);
    const fs::path built = work.path() / LocaleName;
    // localedef warns about the categories left out; -c writes the files anyway.
    runProgram("localedef", {"-c", "-i", work.file("comma.src"), "-f", "ANSI_X3.4-1968", built.string()});
    if (!fs::exists(built / "LC_NUMERIC")) return std::nullopt;
    const fs::path aside = folder / (std::string(LocaleName) + ".new-" + std::to_string(getpid()));
    fs::remove_all(aside, ec);
    fs::copy(built, aside, fs::copy_options::recursive, ec);
    if (ec || std::rename(aside.c_str(), (folder / LocaleName).c_str()) != 0) fs::remove_all(aside, ec);
    if (fs::exists(folder / LocaleName / "LC_NUMERIC")) return folder;
    return std::nullopt;
}

locale_t madeCommaLocale() {
    std::optional<fs::path> folder = madeLocaleFolder();
    if (!folder) return nullptr;
    const char* old = std::getenv("LOCPATH");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("LOCPATH", folder->c_str(), 1);
    locale_t locale = newlocale(LC_NUMERIC_MASK, LocaleName, locale_t(nullptr));
    if (saved)
        setenv("LOCPATH", saved->c_str(), 1);
    else
        unsetenv("LOCPATH");
    if (hasDecimalComma(locale)) return locale;
    if (locale) freelocale(locale);
    return nullptr;
}
} // namespace

// glibc's newlocale keeps the LOCPATH list it splits (allocated in argz_add_sep)
// once per call; the sanitizer pass would report that as a leak of every test
// that makes a comma locale.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:__argz_add_sep\n";
}

CommaLocale::CommaLocale() {
    // The made one first, so every machine tests the same rules.
    locale_ = madeCommaLocale();
    if (!locale_) locale_ = installedCommaLocale();
    if (locale_) previous_ = uselocale(locale_);
}

CommaLocale::~CommaLocale() {
    if (!locale_) return;
    uselocale(previous_);
    freelocale(locale_);
}
