/*
 * Reads and writes a tagged binary stream over either a FILE or a byte vector. Stores go through a
 * buffer flushed to the file; loads come through a buffer refilled from it. remaining() counts the
 * unread bytes, so lengths and counts are checked before anything is allocated. Classes and
 * objects share one running index: a class is written in full on first use and referred to by
 * number afterwards. The loader rebuilds the same numbering in loadIndex_, limits nesting and
 * checks each object's class against the expected one.
 */
#include "core/archive/Archive.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace {
// Tag values: 0 is a null pointer, 0xFFFF announces a new class, and 0x8000 marks a reference to a
// known class. 0x7FFF escapes to a 32-bit tag whose top bit marks a class reference.
constexpr uint16_t NullTag = 0x0000;
constexpr uint16_t NewClassTag = 0xFFFF;
constexpr uint16_t ClassTag = 0x8000;
constexpr uint16_t BigObjectTag = 0x7FFF;
constexpr uint32_t BigClassTag = 0x80000000u;
} // namespace

Archive::Archive(FILE* file, Mode mode) : mode_(mode), file_(file) {
    if (mode_ == Mode::Store) {
        storeBuffer_.reserve(BufferSize);
        return;
    }
    struct stat info {};
    long position = std::ftell(file_);
    // The file size is used only for a regular file whose size is known and not behind the current
    // position. Only then are fileEnd_ and fileRemaining_ set.
    if (fstat(fileno(file_), &info) == 0 && S_ISREG(info.st_mode) && position >= 0 &&
        info.st_size >= position) {
        fileEnd_ = uint64_t(info.st_size);
        fileRemaining_ = fileEnd_ - uint64_t(position);
    }
    loadBuffer_.resize(BufferSize);
    cursor_ = end_ = loadBuffer_.data();
}

Archive::Archive(std::vector<uint8_t>& buffer, Mode mode) : mode_(mode), memory_(&buffer) {
    if (mode_ == Mode::Load) {
        // In memory the whole vector is the load buffer, so no file bytes remain to be read.
        cursor_ = buffer.data();
        end_ = buffer.data() + buffer.size();
    }
}

Archive::~Archive() {
    try {
        if (mode_ == Mode::Store) flushStore();
    } catch (const FileError&) {
        // Reported by close(); a destructor cannot.
    }
}

void Archive::close() {
    if (mode_ == Mode::Store) {
        flushStore();
        if (file_ && std::fflush(file_) != 0) throw FileError("the file could not be written");
    }
}

uint64_t Archive::remaining() const {
    return uint64_t(end_ - cursor_) + fileRemaining_;
}

// ---- storing ---------------------------------------------------------------

void Archive::writeBytes(const void* data, size_t size) {
    if (mode_ != Mode::Store) throw ArchiveError(ArchiveError::Cause::BadData, "archive is not storing");
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (memory_) {
        memory_->insert(memory_->end(), bytes, bytes + size);
        return;
    }
    if (storeBuffer_.size() + size <= BufferSize) {
        storeBuffer_.insert(storeBuffer_.end(), bytes, bytes + size);
        return;
    }
    flushStore();
    // When the data does not fit, the buffer is written out first. A block of at least a whole
    // buffer then goes straight to the file; a smaller one starts the new buffer.
    if (size >= BufferSize) {
        if (std::fwrite(bytes, 1, size, file_) != size) throw FileError("the file could not be written");
    } else {
        storeBuffer_.insert(storeBuffer_.end(), bytes, bytes + size);
    }
}

void Archive::flushStore() {
    if (!file_ || storeBuffer_.empty()) return;
    size_t size = storeBuffer_.size();
    size_t written = std::fwrite(storeBuffer_.data(), 1, size, file_);
    // The buffer is emptied even after a short write, so the destructor's flush does not write the
    // same bytes again.
    storeBuffer_.clear();
    if (written != size) throw FileError("the file could not be written");
}

Archive& Archive::operator<<(std::string_view text) {
    size_t n = text.size();
    // Lengths below 0xFF take one byte. Lengths up to 0xFFFD take 0xFF and then 16 bits; longer
    // ones take 0xFF, 0xFFFF and 32 bits. A 300-character text is stored as 0xFF, 300 in 16 bits,
    // then its bytes.
    if (n < 0xFF) {
        *this << uint8_t(n);
    } else if (n < 0xFFFE) {
        *this << uint8_t(0xFF) << uint16_t(n);
    } else {
        *this << uint8_t(0xFF) << uint16_t(0xFFFF) << uint32_t(n);
    }
    writeBytes(text.data(), n);
    return *this;
}

void Archive::writeCount(uint64_t count) {
    if (count < 0xFFFF) {
        *this << uint16_t(count);
    } else {
        *this << uint16_t(0xFFFF) << uint32_t(count);
    }
}

void Archive::writeObject(const Serializable* object) {
    if (!object) {
        *this << NullTag;
        return;
    }
    if (auto known = storeIndex_.find(object); known != storeIndex_.end()) {
        if (known->second < BigObjectTag) {
            *this << uint16_t(known->second);
        } else {
            *this << BigObjectTag << uint32_t(known->second);
        }
        return;
    }
    const ClassInfo& info = object->classInfo();
    if (auto known = storeIndex_.find(&info); known != storeIndex_.end()) {
        if (known->second < BigObjectTag) {
            *this << uint16_t(ClassTag | known->second);
        } else {
            *this << BigObjectTag << uint32_t(BigClassTag | known->second);
        }
    } else {
        size_t nameLength = std::strlen(info.name);
        *this << NewClassTag << info.schema << uint16_t(nameLength);
        writeBytes(info.name, nameLength);
        storeIndex_[&info] = nextIndex_++;
    }
    // The object is indexed before Serialize runs, so references to it from within its own data
    // find it.
    storeIndex_[object] = nextIndex_++;
    // Serialize takes a mutable object because loading fills it; storing only reads it.
    const_cast<Serializable*>(object)->Serialize(*this);
}

// ---- loading ---------------------------------------------------------------

bool Archive::rewind(const LoadMark& mark) {
    // A mark can only move the position back, leaving at least as many bytes as now. It can only
    // drop index entries added after it.
    if (mode_ != Mode::Load || mark.remaining < remaining() || mark.indexCount > loadIndex_.size())
        return false;
    if (memory_) {
        if (mark.remaining > uint64_t(end_ - memory_->data())) return false;
        cursor_ = end_ - mark.remaining;
    } else {
        // For a file the position is counted from the end. The buffer is emptied so the next read
        // refills from there.
        if (mark.remaining > fileEnd_ || std::fseek(file_, long(fileEnd_ - mark.remaining), SEEK_SET) != 0)
            return false;
        fileRemaining_ = mark.remaining;
        cursor_ = end_ = loadBuffer_.data();
    }
    loadIndex_.resize(mark.indexCount);
    return true;
}

void Archive::refill() {
    if (!file_ || fileRemaining_ == 0) return;
    size_t keep = size_t(end_ - cursor_);
    // Unread bytes move to the front and the rest of the buffer is filled. A short read is taken
    // as the end of the file.
    std::memmove(loadBuffer_.data(), cursor_, keep);
    size_t want = size_t(std::min<uint64_t>(loadBuffer_.size() - keep, fileRemaining_));
    size_t got = std::fread(loadBuffer_.data() + keep, 1, want, file_);
    fileRemaining_ = got < want ? 0 : fileRemaining_ - got;
    cursor_ = loadBuffer_.data();
    end_ = cursor_ + keep + got;
}

size_t Archive::read(void* data, size_t size) {
    if (mode_ != Mode::Load) throw ArchiveError(ArchiveError::Cause::BadData, "archive is not loading");
    auto* out = static_cast<uint8_t*>(data);
    size_t done = std::min(size, size_t(end_ - cursor_));
    if (done) std::memcpy(out, cursor_, done);
    cursor_ += done;
    if (done == size || !file_) return done;
    size_t rest = size - done;
    // Requests of a buffer or more bypass the buffer. Smaller ones refill it once, so near the end
    // a call can return fewer bytes than asked.
    if (rest >= loadBuffer_.size()) {
        // Large blocks go straight from the file into the caller's memory.
        size_t want = size_t(std::min<uint64_t>(rest, fileRemaining_));
        size_t got = std::fread(out + done, 1, want, file_);
        fileRemaining_ = got < want ? 0 : fileRemaining_ - got;
        return done + got;
    }
    refill();
    size_t more = std::min(rest, size_t(end_ - cursor_));
    if (more) std::memcpy(out + done, cursor_, more);
    cursor_ += more;
    return done + more;
}

void Archive::endOfFile(size_t wanted) const {
    throw ArchiveError(ArchiveError::Cause::EndOfFile,
                       "unexpected end of file: " + std::to_string(wanted) + " more bytes expected");
}

void Archive::readExact(void* data, size_t size) {
    // The check against remaining() fails before any bytes are consumed.
    if (size > remaining()) endOfFile(size);
    if (read(data, size) != size) endOfFile(size);
}

Archive& Archive::operator>>(std::string& text) {
    uint8_t shortLength = 0;
    *this >> shortLength;
    uint64_t length = shortLength;
    if (shortLength == 0xFF) {
        uint16_t wordLength = 0;
        *this >> wordLength;
        length = wordLength;
        if (wordLength == 0xFFFF) {
            uint32_t longLength = 0;
            *this >> longLength;
            length = longLength;
        }
    }
    // The length is checked before resize, so a damaged length cannot cause a huge allocation.
    if (length > remaining()) endOfFile(size_t(length));
    text.resize(size_t(length));
    readExact(text.data(), size_t(length));
    return *this;
}

uint64_t Archive::readCount() {
    uint16_t wordCount = 0;
    *this >> wordCount;
    if (wordCount != 0xFFFF) return wordCount;
    uint32_t longCount = 0;
    *this >> longCount;
    return longCount;
}

uint64_t Archive::readCount(uint64_t minBytesEach) {
    uint64_t count = readCount();
    // A count needing more bytes than remain is refused: with 100 bytes left at 8 bytes each, at
    // most 12 are accepted.
    if (minBytesEach > 0 && count > remaining() / minBytesEach)
        throw ArchiveError(ArchiveError::Cause::BadCount,
                           "count " + std::to_string(count) + " is larger than the file can hold");
    return count;
}

const ClassInfo* Archive::readClassTag(uint32_t tag, bool bigTag) {
    if (!bigTag && tag == NewClassTag) {
        uint16_t schema = 0, nameLength = 0;
        *this >> schema >> nameLength;
        std::string name(nameLength, '\0');
        readExact(name.data(), nameLength);
        const ClassInfo* info = ClassRegistry::find(name);
        if (!info) throw ArchiveError(ArchiveError::Cause::UnknownClass, "unknown class \"" + name + "\"");
        if (info->schema != schema)
            throw ArchiveError(ArchiveError::Cause::BadSchema, "class \"" + name + "\" has schema " +
                                                                   std::to_string(info->schema) +
                                                                   ", the file " + std::to_string(schema));
        loadIndex_.push_back({info, false});
        return info;
    }
    // A 16-bit reference keeps its low 15 bits and a 32-bit one drops its top bit. Indices count
    // from 1 and must name a class already read.
    uint32_t index = tag & (bigTag ? ~BigClassTag : uint32_t(0x7FFF));
    if (index == 0 || index > loadIndex_.size() || loadIndex_[index - 1].isObject)
        throw ArchiveError(ArchiveError::Cause::BadIndex,
                           "reference to class " + std::to_string(index) + " that was not read");
    return loadIndex_[index - 1].classInfo;
}

std::unique_ptr<Serializable> Archive::readObject(const ClassInfo& expected) {
    uint16_t tag = 0;
    *this >> tag;
    if (tag == NullTag) return nullptr;

    const ClassInfo* info = nullptr;
    // 0xFFFF carries the 0x8000 bit, so a new class also reaches readClassTag. Any tag without its
    // class bit names an object and is refused.
    if (tag == BigObjectTag) {
        uint32_t bigTag = 0;
        *this >> bigTag;
        if (!(bigTag & BigClassTag))
            throw ArchiveError(ArchiveError::Cause::BadIndex,
                               "object " + std::to_string(bigTag) + " stored twice");
        info = readClassTag(bigTag, true);
    } else if (tag & ClassTag) {
        info = readClassTag(tag, false);
    } else {
        throw ArchiveError(ArchiveError::Cause::BadIndex, "object " + std::to_string(tag) + " stored twice");
    }

    if (!info->isDerivedFrom(expected))
        throw ArchiveError(ArchiveError::Cause::BadClass, std::string("class \"") + info->name +
                                                              "\" where \"" + expected.name +
                                                              "\" was expected");
    if (nesting_ >= MaxNesting) throw ArchiveError(ArchiveError::Cause::TooDeep, "objects nested too deeply");

    std::unique_ptr<Serializable> object = info->create();
    // The object's index entry is added before its data is read, giving the same numbering order
    // as writeObject.
    loadIndex_.push_back({nullptr, true});
    ++nesting_;
    try {
        object->Serialize(*this);
    } catch (...) {
        // The depth is restored on failure as well, so it stays correct if the caller catches the
        // error and goes on.
        --nesting_;
        throw;
    }
    --nesting_;
    return object;
}
