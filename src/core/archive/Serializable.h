#pragma once
// Base of every class whose objects are stored as object items of an archive,
// and the registry that turns stored class names back into objects.

#include <cstdint>
#include <memory>
#include <string>

class Archive;
class Serializable;

struct ClassInfo {
    const char* name; // written into files character for character
    uint16_t schema;  // must match on load
    const ClassInfo* base;
    std::unique_ptr<Serializable> (*create)();

    bool isDerivedFrom(const ClassInfo& other) const;
};

class Serializable {
public:
    virtual ~Serializable() = default;
    virtual const ClassInfo& classInfo() const = 0;
    // One operation serves both directions; it branches on ar.isStoring().
    virtual void Serialize(Archive& ar) = 0;
};

namespace ClassRegistry {
// Registers a class; a second class of the same name replaces nothing and is ignored.
void add(const ClassInfo& info);
// The class of that exact name, or null.
const ClassInfo* find(const std::string& name);
} // namespace ClassRegistry

// Declares the class's run-time class information inside its class body.
#define ORVALIS_SERIAL_CLASS(Class)                                                                          \
public:                                                                                                      \
    static const ClassInfo& staticClassInfo();                                                               \
    const ClassInfo& classInfo() const override {                                                            \
        return staticClassInfo();                                                                            \
    }

// Defines it in the class's .cpp file and registers the class by name.
// BasePtr is the base's ClassInfo address, or nullptr for a root class.
#define ORVALIS_SERIAL_IMPLEMENT(Class, BaseInfo, Schema)                                                    \
    const ClassInfo& Class::staticClassInfo() {                                                              \
        static const ClassInfo info{#Class, Schema, BaseInfo, []() -> std::unique_ptr<Serializable> {        \
                                        return std::make_unique<Class>();                                    \
                                    }};                                                                      \
        return info;                                                                                         \
    }                                                                                                        \
    namespace {                                                                                              \
    [[maybe_unused]] const bool registered_##Class = (ClassRegistry::add(Class::staticClassInfo()), true);   \
    }
