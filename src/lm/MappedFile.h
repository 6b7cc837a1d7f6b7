#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace corvane::lm {

// A whole file mapped read-only. The mapping lives as long as the object; the bytes never change, so any
// thread may read them.
class MappedFile {
public:
    explicit MappedFile(const std::filesystem::path& path); // throws LmError
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const std::byte* data() const { return data_; }
    size_t size() const { return size_; }
    const std::filesystem::path& path() const { return path_; }
    // Unmaps the whole pages inside [data, data + bytes) of this mapping, for bytes nobody will read: they
    // can then never be brought in or counted as resident. Nothing may read that range afterwards.
    // Returns the bytes unmapped.
    size_t unmapInside(const std::byte* data, size_t bytes);

private:
    std::filesystem::path path_;
    const std::byte* data_ = nullptr;
    size_t size_ = 0;
};

// Marks bytes of a mapping that are read a few at a time (rows of a gathered table) for small pages without
// read-ahead, so that a lookup brings in and maps only the pages it reads. A hint: failure changes nothing.
void adviseScattered(const std::byte* data, size_t bytes);

// Unmaps the pages within bytes of a mapping that have been read and will seldom be again (a matrix copied
// into another layout): they leave the process's resident memory, and a later read maps them in again.
void giveBackPages(const std::byte* data, size_t bytes);

// Reads a small text file whole; throws LmError naming the file when it cannot.
std::string readTextFile(const std::filesystem::path& path);

} // namespace corvane::lm
