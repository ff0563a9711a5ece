#pragma once
// libarchive set up for the CD's ZIP files, and the engine's archive handle.

#include "unzdll_api.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

struct UnzArchive {
    std::string path;
    // The file listed, which the extraction must open again: device, inode;
    // `opened` false when the listing could not open it.
    bool opened = false;
    dev_t device = 0;
    ino_t inode = 0;
    int status = UNZ_OK;
    std::string error;
    std::vector<std::string> names;
    std::vector<int64_t> sizes;
};

namespace unzdll {

// libarchive converts names through the thread's locale; a host started
// without LANG would mangle every non-ASCII name, so the engine works in
// C.UTF-8 for the length of each call, on its own thread only.
class Utf8LocaleScope {
public:
    Utf8LocaleScope();
    ~Utf8LocaleScope();
    Utf8LocaleScope(const Utf8LocaleScope &) = delete;
    Utf8LocaleScope &operator=(const Utf8LocaleScope &) = delete;

private:
    locale_t old_ = nullptr;
};

struct ArchiveSource;

// An open ZIP reader over its file; false when none could be opened.
class Reader {
public:
    Reader();
    Reader(Reader &&) noexcept;
    Reader &operator=(Reader &&) noexcept;
    ~Reader();

    struct archive *get() const { return archive_.get(); }
    explicit operator bool() const { return archive_ != nullptr; }
    // The file it reads, and its size when it was opened.
    dev_t device() const;
    ino_t inode() const;
    int64_t size() const;

private:
    friend Reader openZip(const std::string &path, std::string &error, size_t blockSize, const UnzArchive *listed);
    friend std::string unconvertedName(const Reader &reader);
    struct Free {
        void operator()(struct archive *a) const { archive_read_free(a); }
    };
    std::unique_ptr<ArchiveSource> source_; // outlives the reader, which reads from it
    std::unique_ptr<struct archive, Free> archive_;
};

// ZIP only; names without the UTF-8 flag are read as code page 850.
// On failure returns a false Reader and sets `error`. The file is read in
// blocks of `blockSize` at the positions the reader asks for, so a seek or
// a skip costs no system call: a walk over the headers wants small blocks
// (each one is read at a header and mostly thrown away), the data wants big
// ones.
// With `listed` (one whose listing opened it), the file must be the one
// that was listed, by device and inode: one put in its place is refused.
Reader openZip(const std::string &path, std::string &error, size_t blockSize = 128 * 1024,
               const UnzArchive *listed = nullptr);

// The entry's name as UTF-8, decoded as the archive stored it.
std::string entryName(struct archive_entry *entry);
// The same for the header just read; for a name that cannot be converted,
// its stored bytes escaped (escapedName) and `unconvertible` set.
std::string headerName(const Reader &reader, struct archive_entry *entry, bool &unconvertible);

constexpr const char *UnconvertibleReason = "the name is not valid UTF-8, though the archive marks it as UTF-8";

// libarchive's reason for its last failure; empty when it gave none.
std::string errorOf(struct archive *a);
// The same for the reader's last failure, or where libarchive gave none,
// what the position in the file it has open tells.
std::string readerFailure(const Reader &reader);

// The stored bytes of the name of the entry whose header was just read,
// for a name libarchive could not convert (one flagged as UTF-8 that is
// not); empty when they cannot be found. Read from the file the reader
// has open, which the archive's path may no longer name.
std::string unconvertedName(const Reader &reader);

} // namespace unzdll
