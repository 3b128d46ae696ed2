/*
 * Registers serialisable classes by name for loading, and tests derivation by walking base links.
 */
#include "core/archive/Serializable.h"

#include <map>

bool ClassInfo::isDerivedFrom(const ClassInfo& other) const {
    // A class counts as derived from itself; the walk ends at a null base.
    for (const ClassInfo* c = this; c; c = c->base)
        if (c == &other) return true;
    return false;
}

namespace {
std::map<std::string, const ClassInfo*>& classes() {
    // Built on first use, so registrations made during other files' static initialisation find it
    // ready.
    static std::map<std::string, const ClassInfo*> registry;
    return registry;
}
} // namespace

void ClassRegistry::add(const ClassInfo& info) {
    classes().emplace(info.name, &info);
}

const ClassInfo* ClassRegistry::find(const std::string& name) {
    auto it = classes().find(name);
    return it == classes().end() ? nullptr : it->second;
}
