#pragma once
// Failures of reading or writing an archive stream. Documents catch them where
// they open or save a file; they never cross a subsystem boundary.

#include <stdexcept>
#include <string>

class ArchiveError : public std::runtime_error {
public:
    enum class Cause {
        EndOfFile,    // read past the end of the stream
        UnknownClass, // a class name that no serialisable class bears
        BadSchema,    // the stored schema differs from the class's schema
        BadClass,     // not the expected class nor derived from it
        BadIndex,     // a reference to a class or object that was not read
        BadCount,     // a count larger than the rest of the stream can hold
        BadData,      // a value a class cannot accept
        TooDeep,      // objects nested deeper than any document nests them
    };
    ArchiveError(Cause cause, const std::string& what) : std::runtime_error(what), cause_(cause) {}
    Cause cause() const { return cause_; }

private:
    Cause cause_;
};

// A write that did not reach the file (disc full, file closed).
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
