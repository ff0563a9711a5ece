#include "extract.h"

#include "entry_path.h"
#include "file_handle.h"
#include "folder_names.h"
#include "reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace unzdll {
namespace {

std::string join(const std::vector<std::string> &parts, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            out += '/';
        out += parts[i];
    }
    return out;
}

class Extraction {
public:
    Extraction(const UnzExtractOptions &options, const UnzCallbacks *callbacks)
        : options_(options), callbacks_(callbacks)
    {}

    int run(const std::string &archivePath);
    const UnzSummary &summary() const { return summary_; }

private:
    void progress(int kind, const std::string &name, int64_t size)
    {
        if (callbacks_ && callbacks_->progress)
            callbacks_->progress(callbacks_->context, kind, name.c_str(), size);
    }
    void message(int code, const std::string &text)
    {
        if (callbacks_ && callbacks_->message)
            callbacks_->message(callbacks_->context, code, text.c_str());
    }
    void refuse(const std::string &name, const std::string &reason)
    {
        ++summary_.refused;
        message(UNZ_MSG_REFUSED, name + ": refused, " + reason);
    }
    void fail(const std::string &name, const std::string &reason)
    {
        ++summary_.failed;
        message(UNZ_MSG_FAILED, name + ": not extracted, " + reason);
    }

    bool wanted(const std::string &name) const;
    // Opens the folder parts[0..count) below the base; `real` receives its
    // path as it is on disk.
    int folder(const std::vector<std::string> &parts, size_t count, std::string &real, std::string &reason);
    void extractFolder(archive_entry *entry, const std::vector<std::string> &parts, const std::string &name);
    // False when the archive itself broke and nothing more can be read.
    bool extractFile(struct archive *reader, archive_entry *entry, std::vector<std::string> parts,
                     const std::string &name);
    bool copyData(struct archive *reader, int fd, const std::string &name, int64_t size, std::string &reason,
                  bool &fatal);
    void restoreFolderTimes();
    void reportKept();

    const UnzExtractOptions &options_;
    const UnzCallbacks *callbacks_;
    UnzSummary summary_{};
    FileHandle base_;
    std::string cachedFolder_;
    std::string cachedReal_;
    FileHandle cachedFd_;
    FolderNames names_;
    std::unordered_set<std::string> created_;
    std::vector<std::pair<std::string, struct timespec>> folderTimes_;
    std::vector<std::string> keptNames_;
    unsigned tempCounter_ = 0;
    const std::string tempPrefix_ = ".unz" + std::to_string(::getpid()) + "-";
};

bool Extraction::wanted(const std::string &name) const
{
    if (!options_.patterns || options_.pattern_count <= 0)
        return true;
    for (int i = 0; i < options_.pattern_count; ++i)
        if (options_.patterns[i] && matchesPattern(options_.patterns[i], name))
            return true;
    return false;
}

// The folder parts[0..count) below the base, created as needed; never
// followed through a symbolic link, so a link planted in the destination
// cannot carry files elsewhere.
int Extraction::folder(const std::vector<std::string> &parts, size_t count, std::string &real, std::string &reason)
{
    real.clear();
    if (count == 0)
        return base_.get();
    const std::string key = join(parts, count);
    if (cachedFd_.valid() && key == cachedFolder_) {
        real = cachedReal_;
        return cachedFd_.get();
    }
    FileHandle current;
    int at = base_.get();
    for (size_t i = 0; i < count; ++i) {
        std::string name = parts[i];
        const std::string child = real.empty() ? name : real + '/' + name;
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = openat(at, name.c_str(), flags);
        if (next < 0 && errno == ENOENT) {
            if (const std::string *existing = names_.find(real, at, name)) {
                name = *existing;
            } else if (mkdirat(at, name.c_str(), 0755) == 0) {
                created_.insert(child);
                names_.add(real, name);
                names_.markNew(child);
            } else if (errno != EEXIST) {
                reason = child + ": " + std::strerror(errno);
                return -1;
            }
            next = openat(at, name.c_str(), flags);
        }
        const std::string shown = real.empty() ? name : real + '/' + name;
        if (next < 0) {
            const int err = errno;
            struct stat st {};
            if (fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                reason = shown + " is a symbolic link";
            else if (err == ENOTDIR)
                reason = shown + " is not a folder";
            else
                reason = shown + ": " + std::strerror(err);
            return -1;
        }
        current.reset(next);
        at = next;
        real = shown;
    }
    cachedFolder_ = key;
    cachedReal_ = real;
    cachedFd_ = std::move(current);
    return cachedFd_.get();
}

void Extraction::extractFolder(archive_entry *entry, const std::vector<std::string> &parts, const std::string &name)
{
    if (!options_.keep_dir_names)
        return;
    std::string reason;
    std::string path;
    if (folder(parts, parts.size(), path, reason) < 0) {
        fail(name, reason);
        return;
    }
    if (archive_entry_mtime_is_set(entry) && created_.count(path)) {
        struct timespec t {};
        t.tv_sec = archive_entry_mtime(entry);
        t.tv_nsec = archive_entry_mtime_nsec(entry);
        folderTimes_.emplace_back(path, t);
    }
}

bool Extraction::copyData(struct archive *reader, int fd, const std::string &name, int64_t size, std::string &reason,
                          bool &fatal)
{
    int64_t written = 0;
    int64_t nextStep = UNZ_PROGRESS_STEP_BYTES;
    for (;;) {
        const void *block = nullptr;
        size_t length = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(reader, &block, &length, &offset);
        if (r == ARCHIVE_EOF)
            return true;
        if (r != ARCHIVE_OK) {
            // A warning here is a CRC or size mismatch: the data cannot be trusted.
            reason = errorOf(reader);
            fatal = r == ARCHIVE_FATAL;
            return false;
        }
        if (offset != written) {
            if (offset < written || lseek(fd, offset, SEEK_SET) < 0) {
                reason = "damaged data offsets";
                return false;
            }
            written = offset;
        }
        const char *data = static_cast<const char *>(block);
        while (length > 0) {
            const ssize_t n = ::write(fd, data, length);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                reason = std::strerror(errno);
                return false;
            }
            data += n;
            length -= size_t(n);
            written += n;
        }
        while (written >= nextStep) {
            progress(UNZ_PROGRESS_STEP, name, size);
            nextStep += UNZ_PROGRESS_STEP_BYTES;
        }
    }
}

bool Extraction::extractFile(struct archive *reader, archive_entry *entry, std::vector<std::string> parts,
                             const std::string &name)
{
    if (!options_.keep_dir_names)
        parts.erase(parts.begin(), parts.end() - 1);
    std::string reason;
    std::string dirPath;
    const int dir = folder(parts, parts.size() - 1, dirPath, reason);
    if (dir < 0) {
        fail(name, reason);
        return true;
    }
    std::string leaf = parts.back();
    struct stat st {};
    bool exists = fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists) {
        if (const std::string *existing = names_.find(dirPath, dir, leaf)) {
            leaf = *existing;
            exists = fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        }
    }
    if (exists) {
        if (!options_.overwrite) {
            ++summary_.kept;
            keptNames_.push_back(name);
            return true;
        }
        if (!S_ISREG(st.st_mode)) {
            fail(name, "something other than a file has that name");
            return true;
        }
    }

    mode_t mode = archive_entry_perm(entry) & 0755;
    mode |= 0644;
    FileHandle out;
    std::string temp;
    for (int attempt = 0; attempt < 100 && !out.valid(); ++attempt) {
        temp = tempPrefix_ + std::to_string(tempCounter_++) + ".part";
        out.reset(openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!out.valid() && errno != EEXIST)
            break;
    }
    if (!out.valid()) {
        fail(name, join(parts, parts.size()) + ": " + std::strerror(errno));
        return true;
    }

    const int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    progress(UNZ_PROGRESS_NEW_ENTRY, name, size);
    bool fatal = false;
    bool ok = copyData(reader, out.get(), name, size, reason, fatal);
    if (ok && archive_entry_mtime_is_set(entry)) {
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = archive_entry_mtime(entry);
        times[0].tv_nsec = times[1].tv_nsec = archive_entry_mtime_nsec(entry);
        futimens(out.get(), times);
    }
    if (ok && out.close() != 0) {
        ok = false;
        reason = std::strerror(errno);
    }
    if (!ok) {
        unlinkat(dir, temp.c_str(), 0);
        fail(name, reason);
        return !fatal;
    }
    const unsigned flags = options_.overwrite ? 0 : RENAME_NOREPLACE;
    if (renameat2(dir, temp.c_str(), dir, leaf.c_str(), flags) != 0) {
        int err = errno;
        if (err == EINVAL && flags) {
            // File systems without the no-replace rename still refuse to link over a name.
            err = linkat(dir, temp.c_str(), dir, leaf.c_str(), 0) == 0 ? 0 : errno;
        }
        unlinkat(dir, temp.c_str(), 0);
        if (err == EEXIST) {
            ++summary_.kept;
            keptNames_.push_back(name);
            return true;
        }
        if (err != 0) {
            fail(name, join(parts, parts.size()) + ": " + std::strerror(err));
            return true;
        }
    }
    names_.add(dirPath, leaf);
    ++summary_.extracted;
    return true;
}

void Extraction::restoreFolderTimes()
{
    // Last, because every file written into a folder touched its time.
    for (const auto &[path, time] : folderTimes_) {
        const struct timespec times[2] = {time, time};
        utimensat(base_.get(), path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
}

void Extraction::reportKept()
{
    if (keptNames_.empty())
        return;
    const size_t shown = keptNames_.size() < 3 ? keptNames_.size() : 3;
    std::string text = keptNames_.size() == 1
                           ? "1 file already exists and was kept: "
                           : std::to_string(keptNames_.size()) + " files already exist and were kept: ";
    for (size_t i = 0; i < shown; ++i)
        text += (i ? ", " : "") + keptNames_[i];
    if (keptNames_.size() > shown)
        text += " and " + std::to_string(keptNames_.size() - shown) + " more";
    message(UNZ_MSG_KEPT, text);
}

int Extraction::run(const std::string &archivePath)
{
    const char *baseDir = options_.base_dir && *options_.base_dir ? options_.base_dir : ".";
    base_.reset(::open(baseDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!base_.valid()) {
        ++summary_.failed;
        message(UNZ_MSG_ARCHIVE, std::string(baseDir) + ": cannot open the folder, " + std::strerror(errno));
        progress(UNZ_PROGRESS_END_OF_BATCH, {}, 0);
        return UNZ_E_BASEDIR;
    }
    std::string error;
    Reader reader = openZip(archivePath, error);
    if (!reader) {
        ++summary_.failed;
        message(UNZ_MSG_ARCHIVE, archivePath + ": cannot read the archive, " + error);
        progress(UNZ_PROGRESS_END_OF_BATCH, {}, 0);
        return UNZ_E_OPEN;
    }
    archive_entry *entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r == ARCHIVE_FATAL) {
            ++summary_.failed;
            message(UNZ_MSG_ARCHIVE, archivePath + ": archive damaged, " + errorOf(reader.get()));
            break;
        }
        const std::string name = entryName(entry);
        if (r == ARCHIVE_FAILED) {
            fail(name, errorOf(reader.get()));
            continue;
        }
        if (!wanted(name))
            continue;
        const EntryPath path = splitEntryPath(name);
        const mode_t type = archive_entry_filetype(entry);
        if (path.refusal)
            refuse(name, path.refusal);
        else if (archive_entry_hardlink(entry))
            refuse(name, "hard link");
        else if (type == AE_IFLNK)
            refuse(name, "symbolic link");
        else if (type == AE_IFDIR)
            extractFolder(entry, path.parts, name);
        else if (type != AE_IFREG)
            refuse(name, "device or other special file");
        else if (!extractFile(reader.get(), entry, path.parts, name)) {
            message(UNZ_MSG_ARCHIVE, archivePath + ": archive damaged, nothing more can be read");
            break;
        }
    }
    cachedFd_.reset();
    restoreFolderTimes();
    reportKept();
    progress(UNZ_PROGRESS_END_OF_BATCH, {}, 0);
    return summary_.refused || summary_.failed ? UNZ_E_ENTRIES : UNZ_OK;
}

} // namespace

int extractArchive(UnzArchive *archive, const UnzExtractOptions *options, const UnzCallbacks *callbacks,
                   UnzSummary *summary)
{
    if (!archive || !options)
        return UNZ_E_ARGUMENT;
    Utf8LocaleScope locale;
    Extraction extraction(*options, callbacks);
    const int result = extraction.run(archive->path);
    if (summary)
        *summary = extraction.summary();
    return result;
}

} // namespace unzdll
