/*
 * Keeps the installed prompts as a pointer it does not own; while that pointer is null, a static
 * DefaultPrompts answers instead.
 */
#include "core/shell/UserPrompts.h"

namespace {
UserPrompts*& installed() {
    static UserPrompts* prompts = nullptr;
    return prompts;
}
} // namespace

UserPrompts& userPrompts() {
    static DefaultPrompts fallback;
    return installed() ? *installed() : fallback;
}

void setUserPrompts(UserPrompts* prompts) {
    installed() = prompts;
}

UserPrompts* installedUserPrompts() {
    return installed();
}
