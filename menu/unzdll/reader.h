#pragma once
// libarchive set up for the CD's ZIP files, and the engine's archive handle.

#include "unzdll_api.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#include <memory>
#include <string>
#include <vector>

struct UnzArchive {
    std::string path;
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

struct ReaderDeleter {
    void operator()(struct archive *a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<struct archive, ReaderDeleter>;

// ZIP only; names without the UTF-8 flag are read as code page 850.
// On failure returns null and sets `error`.
Reader openZip(const std::string &path, std::string &error);

// The entry's name as UTF-8, decoded as the archive stored it.
std::string entryName(struct archive_entry *entry);

std::string errorOf(struct archive *a);

} // namespace unzdll
