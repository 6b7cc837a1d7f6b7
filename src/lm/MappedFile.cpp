#include "lm/MappedFile.h"

#include "lm/LmError.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::lm {

namespace {

constexpr size_t kLargePage = size_t(2) << 20;

// The file mapped at an address on a 2 MB boundary, as its offset 0 is, so that its large pages can be
// mapped whole; the spare room reserved for that is given back. MAP_FAILED (errno set) when it cannot be.
void* mapAligned(int fd, size_t size) {
    const size_t room = size + kLargePage;
    void* reserved = ::mmap(nullptr, room, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED)
        return ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    const uintptr_t begin = reinterpret_cast<uintptr_t>(reserved);
    const uintptr_t aligned = (begin + kLargePage - 1) & ~(kLargePage - 1);
    void* p = ::mmap(reinterpret_cast<void*>(aligned), size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0);
    if (p == MAP_FAILED) {
        const int e = errno;
        ::munmap(reserved, room);
        errno = e;
        return MAP_FAILED;
    }
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t end = (aligned + size + page - 1) & ~(page - 1);
    if (aligned > begin)
        ::munmap(reserved, aligned - begin);
    if (begin + room > end)
        ::munmap(reinterpret_cast<void*>(end), begin + room - end);
    return p;
}

} // namespace

MappedFile::MappedFile(const std::filesystem::path& path) : path_(path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw LmError("cannot open " + path.string() + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        throw LmError("cannot stat " + path.string() + ": " + std::strerror(e));
    }
    size_ = static_cast<size_t>(st.st_size);
    if (size_ > 0) {
        void* p = mapAligned(fd, size_);
        if (p == MAP_FAILED) {
            int e = errno;
            ::close(fd);
            throw LmError("cannot map " + path.string() + ": " + std::strerror(e));
        }
        // Decode streams every weight once per token. Read in and mapped in 2 MB pages, that stream misses
        // the TLB far less, and the matrix kernel keeps closer to the memory's rate. A hint; a region read
        // a few bytes at a time is marked back (adviseScattered).
        ::madvise(p, size_, MADV_HUGEPAGE);
        data_ = static_cast<const std::byte*>(p);
    }
    ::close(fd);
}

MappedFile::~MappedFile() {
    if (data_)
        ::munmap(const_cast<std::byte*>(data_), size_);
}

size_t MappedFile::unmapInside(const std::byte* data, size_t bytes) {
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (data < data_ || data + bytes > data_ + size_ || begin >= end)
        return 0;
    // A hole in the mapping; the destructor's munmap of the whole range skips it.
    return ::munmap(reinterpret_cast<void*>(begin), end - begin) == 0 ? size_t(end - begin) : 0;
}

void adviseScattered(const std::byte* data, size_t bytes) {
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (begin >= end)
        return;
    void* p = reinterpret_cast<void*>(begin);
    ::madvise(p, end - begin, MADV_NOHUGEPAGE);
    ::madvise(p, end - begin, MADV_RANDOM);
}

void giveBackPages(const std::byte* data, size_t bytes) {
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (begin < end)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

std::string readTextFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw LmError("cannot read " + path.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad())
        throw LmError("cannot read " + path.string());
    return std::move(ss).str();
}

} // namespace corvane::lm
