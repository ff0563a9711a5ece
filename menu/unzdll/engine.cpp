// The module's one export and the entry directory.

#include "entry_path.h"
#include "extract.h"
#include "file_handle.h"
#include "leftovers.h"
#include "reader.h"
#include "unzdll_api.h"

#include <fcntl.h>
#include <memory>
#include <new>

namespace {

using namespace unzdll;

// Walks the headers once to list names and sizes. A failure to open or read comes back as an
// archive with its status and error set, so the caller can ask for the text and must still close
// it.
UnzArchive *readDirectory(const char *path)
{
    std::unique_ptr<UnzArchive> archive(new (std::nothrow) UnzArchive);
    if (!archive)
        return nullptr;
    if (!path || !*path) {
        archive->status = UNZ_E_ARGUMENT;
        archive->error = "no archive name";
        return archive.release();
    }
    archive->path = path;
    // Stays in place until the return, since libarchive converts entry names by the current locale
    // while the headers are read.
    Utf8LocaleScope locale;
    std::string error;
    // Only headers are read here: small blocks, each read at a header.
    Reader reader = openZip(archive->path, error, 4096);
    if (!reader) {
        archive->status = UNZ_E_OPEN;
        archive->error = archive->path + ": " + error;
        return archive.release();
    }
    archive->opened = true;
    archive->device = reader.device();
    archive->inode = reader.inode();
    struct archive_entry *entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        // Only a fatal result ends the walk early; after a mere warning the entry is listed like
        // the others.
        if (r == ARCHIVE_FATAL) {
            // What was read so far stays listed; extraction goes as far as it can.
            const std::string reason = readerFailure(reader);
            // Failing at the very first header counts as not opened. If three headers were read
            // before the failure, those three entries stay listed and the status is UNZ_E_DAMAGED.
            archive->status = archive->names.empty() ? UNZ_E_OPEN : UNZ_E_DAMAGED;
            archive->error = archive->names.empty()
                                 ? archive->path + ": " + reason
                                 : archive->path + ": the entries after " + escapedName(archive->names.back())
                                       + " cannot be read: " + reason;
            break;
        }
        bool unconvertible = false;
        archive->names.push_back(headerName(reader, entry, unconvertible));
        // Names and sizes grow together, so one index serves both. A size the header does not give
        // is listed as 0, which therefore does not prove an entry empty.
        archive->sizes.push_back(archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0);
    }
    return archive.release();
}

// No C++ exception may leave the module: its callers speak C.
UnzArchive *openArchive(const char *path)
{
    try {
        return readDirectory(path);
    } catch (...) {
        return nullptr;
    }
}

int extract(UnzArchive *archive, const UnzExtractOptions *options, const UnzCallbacks *callbacks, UnzSummary *summary)
{
    try {
        return extractArchive(archive, options, callbacks, summary);
    } catch (...) {
        // Only memory can run out here; the text needs none.
        if (callbacks && callbacks->message)
            callbacks->message(callbacks->context, UNZ_MSG_ARCHIVE,
                               "The unzip engine ran out of memory; the extraction stopped.");
        return UNZ_E_MEMORY;
    }
}

int status(const UnzArchive *archive)
{
    return archive ? archive->status : UNZ_E_ARGUMENT;
}

const char *errorText(const UnzArchive *archive)
{
    return archive ? archive->error.c_str() : "no archive";
}

int64_t entryCount(const UnzArchive *archive)
{
    return archive ? int64_t(archive->names.size()) : 0;
}

// The text belongs to the archive: the pointer is good only until closeArchive().
const char *entryNameAt(const UnzArchive *archive, int64_t index)
{
    if (!archive || index < 0 || index >= entryCount(archive))
        return nullptr;
    return archive->names[size_t(index)].c_str();
}

// A bad index gives -1, because 0 is a real answer: with 3 entries, index 2 is the last one and 3
// gives -1.
int64_t entrySizeAt(const UnzArchive *archive, int64_t index)
{
    if (!archive || index < 0 || index >= entryCount(archive))
        return -1;
    return archive->sizes[size_t(index)];
}

// The archive is freed by the module that allocated it, and null is accepted, so a failed
// openArchive() needs no special case.
void closeArchive(UnzArchive *archive)
{
    delete archive;
}

// A folder that cannot be opened is passed over silently; O_DIRECTORY makes a plain file fail here
// too.
void removeLeftoversIn(const char *folder)
{
    if (!folder || !*folder)
        return;
    FileHandle dir(::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        removeLeftovers(dir.get());
}

// The values fill the fields of UnzApi by position, so the order here must follow the struct's.
// Being static, the table can be handed out by address for as long as the module is loaded.
const UnzApi api = {
    UNZ_INTERFACE_VERSION, openArchive, status,  errorText,    entryCount,
    entryNameAt,           entrySizeAt, extract, closeArchive, removeLeftoversIn,
};

} // namespace

// Only an exact match of versions gets the table; a caller has to check for null before using it.
// C linkage keeps the name plain, so that it can be looked up at run time.
extern "C" __attribute__((visibility("default"))) const UnzApi *UnzGetApi(uint32_t wantedVersion)
{
    return wantedVersion == UNZ_INTERFACE_VERSION ? &api : nullptr;
}
