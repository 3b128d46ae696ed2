#pragma once
// The encoding of every document file: little-endian primitives, length-prefixed
// texts, counts, and polymorphic objects by class name, in the byte layout of the
// desktop framework the files were first written with.
//
// An archive stores to or loads from an open FILE (not owned) or a memory
// buffer. Loading never reads past the end of the stream and never allocates
// more than the rest of the stream could fill: every failure is an ArchiveError.

#include "core/archive/ArchiveError.h"
#include "core/archive/Serializable.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

struct ArchiveRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ArchiveRect&) const = default;
};
struct ArchivePoint {
    int32_t x = 0, y = 0;
    bool operator==(const ArchivePoint&) const = default;
};

class Archive {
public:
    enum class Mode { Store, Load };

    // File archive; the file stays open and owned by the caller.
    Archive(FILE* file, Mode mode);
    // Memory archive: storing appends to `buffer`, loading reads it from the start.
    Archive(std::vector<uint8_t>& buffer, Mode mode);
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    // Flushes what is still buffered; errors are lost here, call close() to see them.
    ~Archive();

    // Flushes the store buffer; throws FileError when the bytes did not reach the file.
    void close();

    bool isStoring() const { return mode_ == Mode::Store; }
    bool isLoading() const { return mode_ == Mode::Load; }

    // Bytes left to load.
    uint64_t remaining() const;

    // Loading: a place in the stream to come back to, with the classes and
    // objects read up to it, for readers that try one layout and then another.
    struct LoadMark {
        uint64_t remaining = 0;
        size_t indexCount = 0;
    };
    LoadMark mark() const { return {remaining(), loadIndex_.size()}; }
    // Back to the mark; false when the file cannot seek.
    bool rewind(const LoadMark& mark);

    // Primitive items. Plain `int` is stored as a 32-bit signed integer; `bool` as one byte.
    template <typename T>
    requires std::is_arithmetic_v<T> Archive& operator<<(T value) {
        if constexpr (std::is_same_v<T, bool>) {
            uint8_t b = value ? 1 : 0;
            writeBytes(&b, 1);
        } else {
            static_assert(!std::is_integral_v<T> || sizeof(T) <= 4, "the format has no 64-bit integers");
            writeBytes(&value, sizeof value);
        }
        return *this;
    }
    template <typename T>
    requires std::is_arithmetic_v<T> Archive& operator>>(T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            uint8_t b = 0;
            readExact(&b, 1);
            value = b != 0;
        } else {
            static_assert(!std::is_integral_v<T> || sizeof(T) <= 4, "the format has no 64-bit integers");
            readExact(&value, sizeof value);
        }
        return *this;
    }
    Archive& operator<<(const ArchiveRect& r) { return *this << r.left << r.top << r.right << r.bottom; }
    Archive& operator>>(ArchiveRect& r) { return *this >> r.left >> r.top >> r.right >> r.bottom; }
    Archive& operator<<(const ArchivePoint& p) { return *this << p.x << p.y; }
    Archive& operator>>(ArchivePoint& p) { return *this >> p.x >> p.y; }

    // Either direction: stores or loads `value` as the archive's mode says.
    template <typename T> Archive& io(T& value) { return isStoring() ? (*this << value) : (*this >> value); }

    // Text items: the bytes as they are, with a 1, 3 or 7 byte length prefix.
    Archive& operator<<(std::string_view text);
    Archive& operator<<(const std::string& text) { return *this << std::string_view(text); }
    Archive& operator<<(const char* text) { return *this << std::string_view(text); }
    Archive& operator>>(std::string& text);

    // Count items.
    void writeCount(uint64_t count);
    uint64_t readCount();
    // A count for elements of at least `minBytesEach` bytes, checked against the rest of the stream.
    uint64_t readCount(uint64_t minBytesEach);

    // Raw blocks.
    void write(const void* data, size_t size) { writeBytes(data, size); }
    // Reads up to `size` bytes; returns how many were obtained.
    size_t read(void* data, size_t size);
    // Reads exactly `size` bytes or throws.
    void readExact(void* data, size_t size);
    // The plain-text line writer of the text exports: characters only, no prefix or terminator.
    void writeString(std::string_view text) { writeBytes(text.data(), text.size()); }

    // Object items. Storing the same object twice writes a reference to the first.
    void writeObject(const Serializable* object);
    // Loads an owned object of class `expected` or a class derived from it (null
    // for the null reference). A reference back to an object already loaded is
    // refused: every stored object has exactly one owner.
    std::unique_ptr<Serializable> readObject(const ClassInfo& expected);
    template <typename T> std::unique_ptr<T> readObject() {
        return std::unique_ptr<T>(static_cast<T*>(readObject(T::staticClassInfo()).release()));
    }

    // Object list items: a count, then one object item per element.
    template <typename T> void writeObjectList(const std::vector<std::unique_ptr<T>>& list) {
        writeCount(list.size());
        for (const auto& element : list) writeObject(element.get());
    }
    template <typename T> void readObjectList(std::vector<std::unique_ptr<T>>& list) {
        uint64_t count = readCount(2);
        list.clear();
        for (uint64_t i = 0; i < count; ++i) list.push_back(readObject<T>());
    }

    // Typed array items: a count, then the elements as one raw block.
    template <typename T> void writeArray(const std::vector<T>& values) {
        static_assert(std::is_trivially_copyable_v<T>);
        writeCount(values.size());
        writeBytes(values.data(), values.size() * sizeof(T));
    }
    template <typename T> void readArray(std::vector<T>& values) {
        static_assert(std::is_trivially_copyable_v<T>);
        uint64_t count = readCount(sizeof(T));
        values.resize(count);
        readExact(values.data(), count * sizeof(T));
    }
    template <typename T> void serializeArray(std::vector<T>& values) {
        if (isStoring())
            writeArray(values);
        else
            readArray(values);
    }

    static constexpr size_t BufferSize = 1 << 16;
    static constexpr int MaxNesting = 64;

private:
    void writeBytes(const void* data, size_t size);
    void flushStore();
    [[noreturn]] void endOfFile(size_t wanted) const;
    const ClassInfo* readClassTag(uint32_t tag, bool bigTag);

    Mode mode_;
    FILE* file_ = nullptr;
    std::vector<uint8_t>* memory_ = nullptr;

    // Storing: a buffer for file archives, and the indices given out.
    std::vector<uint8_t> storeBuffer_;
    std::unordered_map<const void*, uint32_t> storeIndex_;
    uint32_t nextIndex_ = 1;

    // Loading: a window of bytes (the memory buffer, or a file buffer refilled as needed).
    std::vector<uint8_t> loadBuffer_;
    const uint8_t* cursor_ = nullptr;
    const uint8_t* end_ = nullptr;
    uint64_t fileRemaining_ = 0; // bytes of the file not yet in the window
    uint64_t fileEnd_ = 0;       // the file's size when loading began
    void refill();

    // Loading: what each index stands for.
    struct Loaded {
        const ClassInfo* classInfo; // set for class entries
        bool isObject;
    };
    std::vector<Loaded> loadIndex_;
    int nesting_ = 0;
};
