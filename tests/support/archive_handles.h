#pragma once
// libarchive's writer and entry objects for the builders, freed with their
// owner however the building ends.

#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace jk::test {

struct ArchiveWriterFree {
    void operator()(struct archive *a) const { archive_write_free(a); }
};
struct ArchiveEntryFree {
    void operator()(struct archive_entry *e) const { archive_entry_free(e); }
};
using ArchiveWriter = std::unique_ptr<struct archive, ArchiveWriterFree>;
using ArchiveEntry = std::unique_ptr<struct archive_entry, ArchiveEntryFree>;

} // namespace jk::test
