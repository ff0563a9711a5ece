#include "extract.h"

#include "entry_path.h"
#include "file_handle.h"
#include "file_writer.h"
#include "folder_names.h"
#include "leftovers.h"
#include "reader.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <unordered_map>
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

// "300.0 KB (307200 bytes)": readable, and exact for scripts.
std::string amount(uint64_t bytes)
{
    static const char *const units[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1024)
        return std::to_string(bytes) + " bytes";
    double value = double(bytes) / 1024;
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return std::string(text) + " (" + std::to_string(bytes) + " bytes)";
}

// The bytes of the disk blocks a file of `size` bytes takes.
uint64_t blocksOf(int64_t size, uint64_t block)
{
    return size <= 0 ? 0 : (uint64_t(size) + block - 1) / block * block;
}

// What stands on disk where the archive has something else, for messages.
const char *kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return "a file";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISLNK(mode))
        return "a symbolic link";
    return "a special file";
}

std::string keptInstead(const char *archived, const std::string &path, mode_t existing)
{
    const char *kind = kindOf(existing);
    return std::string(archived) + ' ' + path + " is in the archive where " + kind + ' ' + path + " exists; kept "
           + (S_ISREG(existing)   ? "the file"
              : S_ISDIR(existing) ? "the folder"
                                  : "it");
}

struct CopyOutcome {
    bool ok = true;
    bool fatal = false; // the archive broke: nothing more can be read
    bool lies = false;  // the entry holds more than it declares
    std::string reason;
};

// One entry's word to the caller. Files are written on the writer's thread,
// so what is to be said waits, in the archive's order, until the files
// before it are done.
struct Report {
    enum Kind {
        Written,       // as the writer's outcome says
        Kept,          // a file of its name is there already
        Refused,       // with `text` as the reason
        Failed,        // with `text` as the reason
        ArchiveFailed, // `text` is the message, about the archive as a whole
        ArchiveNote,   // the same, for a failure counted already
    } kind;
    std::string name;
    std::string text;
    std::shared_ptr<WriteOutcome> write; // for a file handed to the writer
    std::string folder = {};             // Written: its folder below the base, as on disk
};

// A folder below the base, open, with its path as it is on disk.
struct OpenFolder {
    std::shared_ptr<const FileHandle> fd;
    std::string real;
};

class Extraction {
public:
    Extraction(const UnzExtractOptions &options, const UnzCallbacks *callbacks)
        : options_(options), callbacks_(callbacks)
    {}

    int run(const UnzArchive &archive);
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
    void refuse(const std::string &name, const std::string &reason) { tell({Report::Refused, name, reason, {}}); }
    void fail(const std::string &name, const std::string &reason) { tell({Report::Failed, name, reason, {}}); }
    void archiveFailure(const std::string &text) { tell({Report::ArchiveFailed, {}, text, {}}); }
    // The caller is told of what is about to appear, in the archive's order
    // (placing), and makes its records durable (commit) before it appears;
    // either may stop the run.
    bool told(int kind, const std::string &path, const std::string *written)
    {
        if (!stopped_ && callbacks_ && callbacks_->placing)
            stopped_ =
                callbacks_->placing(callbacks_->context, kind, path.c_str(), written ? written->c_str() : nullptr) != 0;
        return !stopped_;
    }
    bool committed()
    {
        if (!stopped_ && callbacks_ && callbacks_->commit)
            stopped_ = callbacks_->commit(callbacks_->context) != 0;
        return !stopped_;
    }
    // Whether the folder `path` may be made: the files before it first.
    bool placingFolder(const std::string &path)
    {
        if (stopped_ || !callbacks_ || !callbacks_->placing)
            return !stopped_;
        drain(true);
        return told(UNZ_PLACE_FOLDER, path, nullptr) && committed();
    }
    // Names the written files that wait at the front for the caller, a batch
    // at a time; without `wait` only a whole batch. False when none went.
    bool nameHeld(bool wait);
    // Said now, or after what the writer still has to tell of earlier files.
    void tell(Report report);
    void say(const Report &report);
    // Says what is due; with `wait`, everything, once the writer is done.
    void drain(bool wait);

    bool wanted(const std::string &name) const;
    // Opens the folder parts[0..count) below the base; `real` receives its
    // path as it is on disk.
    // With `create` false, a missing folder is not made and gives null.
    std::shared_ptr<const FileHandle> folder(const std::vector<std::string> &parts, size_t count, std::string &real,
                                             std::string &reason, bool create = true);
    // Whether the entry's file is already there (in any letter case); what
    // killed extractions left in its folder goes meanwhile.
    bool surveyTarget(const std::string &name);
    // The disk space the wanted entries take. With `survey`, their folders
    // are swept and files that will be kept are left out.
    uint64_t neededBytes(const UnzArchive &archive, uint64_t block, bool survey);
    // False, having said so, when the declared sizes do not fit on the disk.
    bool fitsOnDisk(const UnzArchive &archive, const char *baseDir);
    // Removes what killed extractions left in a folder we write into, once.
    void sweep(int dir, const std::string &dirPath);
    void extractFolder(archive_entry *entry, const std::vector<std::string> &parts, const std::string &name);
    // False when the archive itself broke and nothing more can be read.
    // Folders and files appear only as the caller lets them (placing).
    bool extractFile(const Reader &reader, archive_entry *entry, std::vector<std::string> parts,
                     const std::string &name);
    // Its temporary file, made and locked, for the writer; false, having said why, when it cannot be made.
    bool makeTemporary(PendingFile &file, mode_t mode, const std::string &name, const std::string &path);
    // Hands the entry's data to the writer; `declared` is -1 when the archive does not say.
    CopyOutcome copyData(const Reader &reader, const std::string &name, int64_t declared);
    void restoreFolderTimes();
    void reportKept();

    const UnzExtractOptions &options_;
    const UnzCallbacks *callbacks_;
    UnzSummary summary_{};
    std::shared_ptr<const FileHandle> base_;
    // Folders stay open while the extraction runs: entries of one archive
    // take turns between them, and the writer needs them until it is done.
    std::unordered_map<std::string, OpenFolder> folders_;
    FolderNames names_;
    std::unordered_set<std::string> created_;
    std::vector<std::pair<std::string, struct timespec>> folderTimes_;
    std::unordered_set<std::string> swept_;
    std::vector<std::string> keptNames_;
    std::deque<Report> reports_;
    std::string archivePath_;
    unsigned tempCounter_ = 0;
    const pid_t pid_ = ::getpid();
    bool stopped_ = false; // by the caller: nothing more appears, nothing more is said
    FileWriter writer_;    // last, so it is done before the rest goes
};

void Extraction::tell(Report report)
{
    if (reports_.empty() && !report.write)
        say(report);
    else
        reports_.push_back(std::move(report));
    drain(false);
}

// A written file that waits, closed, for the caller to be told of it.
bool held(const Report &report)
{
    return report.write && !report.write->waiting.temp.empty();
}

void Extraction::drain(bool wait)
{
    while (!reports_.empty()) {
        const Report &front = reports_.front();
        if (front.write && !front.write->done.load(std::memory_order_acquire)) {
            if (!wait)
                return;
            writer_.wait(*front.write);
        }
        if (held(front)) {
            if (!nameHeld(wait))
                return;
            continue;
        }
        const Report report = std::move(reports_.front());
        reports_.pop_front();
        say(report);
    }
}

bool Extraction::nameHeld(bool wait)
{
    // One commit for many files: the caller's records reach the disk once.
    constexpr size_t Batch = 32;
    size_t count = 0;
    for (const Report &report : reports_) {
        if (count == Batch || !report.write)
            break;
        if (!report.write->done.load(std::memory_order_acquire)) {
            if (!wait)
                break;
            writer_.wait(*report.write);
        }
        if (!held(report))
            break;
        ++count;
    }
    if (count == 0 || (!wait && count < Batch))
        return false;
    for (size_t i = 0; i < count; ++i) {
        const Report &report = reports_[i];
        const PendingFile &file = report.write->waiting;
        const std::string at = report.folder.empty() ? std::string() : report.folder + '/';
        const std::string written = at + file.temp;
        told(UNZ_PLACE_FILE, at + file.leaf, &written);
    }
    committed();
    for (size_t i = 0; i < count; ++i) {
        const Report report = std::move(reports_.front());
        reports_.pop_front();
        if (!stopped_)
            takeName(report.write->waiting, *report.write);
        say(report);
    }
    return true;
}

void Extraction::say(const Report &report)
{
    if (stopped_) {
        if (report.write)
            report.write->waiting.discard();
        return;
    }
    const std::string &name = report.name;
    Report::Kind kind = report.kind;
    std::string reason = report.text;
    if (kind == Report::Written) {
        const WriteOutcome &outcome = *report.write;
        if (outcome.placed) {
            ++summary_.extracted;
            return;
        }
        kind = outcome.existed ? Report::Kept : Report::Failed;
        reason = std::strerror(outcome.error);
        if (outcome.failedAt == WriteOutcome::Rename)
            reason = escapedName(report.text) + ": " + reason;
    }
    switch (kind) {
    case Report::Written: break;
    case Report::Kept:
        ++summary_.kept;
        keptNames_.push_back(name);
        break;
    case Report::Refused:
        ++summary_.refused;
        message(UNZ_MSG_REFUSED, escapedName(name) + ": refused, " + reason);
        break;
    case Report::Failed:
        ++summary_.failed;
        message(UNZ_MSG_FAILED, escapedName(name) + ": not extracted, " + reason);
        break;
    case Report::ArchiveFailed:
        ++summary_.failed;
        message(UNZ_MSG_ARCHIVE, reason);
        break;
    case Report::ArchiveNote: message(UNZ_MSG_ARCHIVE, reason); break;
    }
}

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
std::shared_ptr<const FileHandle> Extraction::folder(const std::vector<std::string> &parts, size_t count,
                                                     std::string &real, std::string &reason, bool create)
{
    real.clear();
    if (count == 0)
        return base_;
    const std::string key = join(parts, count);
    if (const auto cached = folders_.find(key); cached != folders_.end()) {
        real = cached->second.real;
        return cached->second.fd;
    }
    FileHandle current;
    int at = base_->get();
    for (size_t i = 0; i < count; ++i) {
        std::string name = parts[i];
        const std::string child = real.empty() ? name : real + '/' + name;
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = openat(at, name.c_str(), flags);
        if (next < 0 && errno == ENOENT) {
            if (const std::string *existing = names_.find(real, at, name)) {
                name = *existing;
            } else if (!create) {
                return nullptr;
            } else if (!placingFolder(child)) {
                return nullptr;
            } else if (mkdirat(at, name.c_str(), 0755) == 0) {
                created_.insert(child);
                names_.add(real, name);
                names_.markNew(child);
            } else if (const int err = errno; err != EEXIST) {
                reason = escapedName(child) + ": " + std::strerror(err);
                return nullptr;
            }
            next = openat(at, name.c_str(), flags);
        }
        const std::string shown = real.empty() ? name : real + '/' + name;
        if (next < 0) {
            const int err = errno;
            struct stat st {};
            const bool there = fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
            if (there && S_ISLNK(st.st_mode))
                reason = escapedName(shown) + " is a symbolic link";
            else if (there && err == ENOTDIR)
                reason = keptInstead("a folder", escapedName(shown), st.st_mode);
            else
                reason = escapedName(shown) + ": " + std::strerror(err);
            return nullptr;
        }
        current.reset(next);
        at = next;
        real = shown;
    }
    // Bounded, so an archive of many folders does not run out of descriptors;
    // files still being written hold on to theirs.
    if (folders_.size() >= 256)
        folders_.clear();
    auto fd = std::make_shared<const FileHandle>(std::move(current));
    folders_[key] = {fd, real};
    return fd;
}

void Extraction::extractFolder(archive_entry *entry, const std::vector<std::string> &parts, const std::string &name)
{
    if (!options_.keep_dir_names)
        return;
    std::string reason;
    std::string path;
    if (!folder(parts, parts.size(), path, reason)) {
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

CopyOutcome Extraction::copyData(const Reader &reader, const std::string &name, int64_t declared)
{
    CopyOutcome outcome;
    const int64_t size = declared < 0 ? 0 : declared;
    int64_t written = 0;
    int64_t nextStep = UNZ_PROGRESS_STEP_BYTES;
    for (;;) {
        const void *block = nullptr;
        size_t length = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(reader.get(), &block, &length, &offset);
        if (r == ARCHIVE_EOF)
            return outcome;
        outcome.ok = false;
        if (r != ARCHIVE_OK) {
            // A warning here is a CRC or size mismatch: the data cannot be trusted.
            outcome.reason = readerFailure(reader);
            outcome.fatal = r == ARCHIVE_FATAL;
            return outcome;
        }
        // Stopped at once: a few bytes that inflate to terabytes would
        // otherwise fill the disk before the size check at the end.
        if (declared >= 0 && (offset > declared || int64_t(length) > declared - offset)) {
            outcome.lies = true;
            outcome.reason = "it inflates past its declared size of " + std::to_string(declared) + " bytes";
            return outcome;
        }
        if (offset < written) {
            outcome.reason = "damaged data offsets";
            return outcome;
        }
        writer_.write(block, length, offset);
        written = offset + int64_t(length);
        outcome.ok = true;
        while (written >= nextStep) {
            progress(UNZ_PROGRESS_STEP, name, size);
            nextStep += UNZ_PROGRESS_STEP_BYTES;
        }
    }
}

void Extraction::sweep(int dir, const std::string &dirPath)
{
    // A folder this run made holds nothing of a killed one.
    if (swept_.insert(dirPath).second && !created_.count(dirPath))
        removeLeftovers(dir);
}

bool Extraction::extractFile(const Reader &reader, archive_entry *entry, std::vector<std::string> parts,
                             const std::string &name)
{
    if (!options_.keep_dir_names)
        parts.erase(parts.begin(), parts.end() - 1);
    std::string reason;
    std::string dirPath;
    const std::shared_ptr<const FileHandle> dir = folder(parts, parts.size() - 1, dirPath, reason);
    if (!dir) {
        fail(name, reason);
        return true;
    }
    sweep(dir->get(), dirPath);
    // The folder's names, read once, say whether the file is there in any
    // letter case; when another program adds it meanwhile, the rename that
    // never replaces a file has the last word.
    std::string leaf = parts.back();
    struct stat st {};
    bool exists = false;
    if (const std::string *existing = names_.find(dirPath, dir->get(), leaf)) {
        leaf = *existing;
        exists = fstatat(dir->get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        fail(name, keptInstead("a file", escapedName(dirPath.empty() ? leaf : dirPath + '/' + leaf), st.st_mode));
        return true;
    }
    if (exists && !options_.overwrite) {
        tell({Report::Kept, name, {}, {}});
        return true;
    }

    const std::string path = join(parts, parts.size());
    PendingFile file;
    file.dir = dir;
    if (!makeTemporary(file, (archive_entry_perm(entry) & 0755) | 0644, name, path))
        return true;
    file.leaf = leaf;
    file.replace = options_.overwrite != 0;
    file.holdName = callbacks_ && callbacks_->placing;
    if (archive_entry_mtime_is_set(entry)) {
        file.setTime = true;
        file.time.tv_sec = archive_entry_mtime(entry);
        file.time.tv_nsec = archive_entry_mtime_nsec(entry);
    }
    auto outcome = std::make_shared<WriteOutcome>();
    writer_.begin(std::move(file), outcome);

    const int64_t declared = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
    progress(UNZ_PROGRESS_NEW_ENTRY, name, declared < 0 ? 0 : declared);
    const CopyOutcome copied = copyData(reader, name, declared);
    writer_.finish(copied.ok);
    if (!copied.ok) {
        tell({copied.lies ? Report::Refused : Report::Failed, name, copied.reason, outcome});
        return !copied.fatal;
    }
    // Known before the writer is done: a later entry of this name in other
    // letters then goes to this file, and the rename decides.
    names_.add(dirPath, leaf);
    tell({Report::Written, name, path, outcome, dirPath});
    return true;
}

bool Extraction::makeTemporary(PendingFile &file, mode_t mode, const std::string &name, const std::string &path)
{
    const int dir = file.dir->get();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = partName(pid_, tempCounter_++);
        file.fd.reset(openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (file.fd.valid()) {
            file.temp = std::move(temp); // from now on removed however its writing ends
            // Held while it is written, so no other sweep takes it for a leftover.
            (void)flock(file.fd.get(), LOCK_EX | LOCK_NB);
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    const int err = errno;
    fail(name, escapedName(path) + ": " + std::strerror(err));
    return false;
}

void Extraction::restoreFolderTimes()
{
    // Last, because every file written into a folder touched its time.
    for (const auto &[path, time] : folderTimes_) {
        const struct timespec times[2] = {time, time};
        utimensat(base_->get(), path.c_str(), times, AT_SYMLINK_NOFOLLOW);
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
        text += (i ? ", " : "") + escapedName(keptNames_[i]);
    if (keptNames_.size() > shown)
        text += " and " + std::to_string(keptNames_.size() - shown) + " more";
    message(UNZ_MSG_KEPT, text);
}

bool Extraction::surveyTarget(const std::string &name)
{
    EntryPath path = splitEntryPath(name);
    if (path.refusal)
        return false;
    if (!options_.keep_dir_names)
        path.parts.erase(path.parts.begin(), path.parts.end() - 1);
    std::string real, reason;
    const std::shared_ptr<const FileHandle> dir = folder(path.parts, path.parts.size() - 1, real, reason, false);
    if (!dir)
        return false;
    sweep(dir->get(), real);
    struct stat st {};
    return fstatat(dir->get(), path.parts.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
           || names_.find(real, dir->get(), path.parts.back());
}

uint64_t Extraction::neededBytes(const UnzArchive &archive, uint64_t block, bool survey)
{
    uint64_t need = 0;
    for (size_t i = 0; i < archive.names.size() && i < archive.sizes.size(); ++i) {
        const uint64_t blocks = blocksOf(archive.sizes[i], block);
        if (blocks == 0 || !wanted(archive.names[i]))
            continue;
        if (survey && surveyTarget(archive.names[i]) && !options_.overwrite)
            continue;
        need = blocks > UINT64_MAX - need ? UINT64_MAX : need + blocks;
    }
    return need;
}

bool Extraction::fitsOnDisk(const UnzArchive &archive, const char *baseDir)
{
    struct statvfs disk {};
    if (fstatvfs(base_->get(), &disk) != 0)
        return true; // the writes themselves will tell
    const uint64_t block = disk.f_frsize ? disk.f_frsize : 4096;
    uint64_t available = uint64_t(disk.f_bavail) * block;
    uint64_t need = neededBytes(archive, block, false);
    if (need > available) {
        // Rarely reached, so only then is every target looked at: leftovers
        // of killed runs make room, and files that will be kept need none.
        need = neededBytes(archive, block, true);
        if (fstatvfs(base_->get(), &disk) == 0)
            available = uint64_t(disk.f_bavail) * block;
    }
    if (need <= available)
        return true;
    archiveFailure(archivePath_ + ": nothing extracted: its files need " + amount(need) + ", the disk of " + baseDir
                   + " has " + amount(available) + " free");
    return false;
}

int Extraction::run(const UnzArchive &archive)
{
    archivePath_ = archive.path;
    const char *baseDir = options_.base_dir && *options_.base_dir ? options_.base_dir : ".";
    FileHandle base(::open(baseDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!base.valid()) {
        archiveFailure(std::string(baseDir) + ": cannot open the folder, " + std::strerror(errno));
        progress(UNZ_PROGRESS_END_OF_BATCH, {}, 0);
        return UNZ_E_BASEDIR;
    }
    base_ = std::make_shared<const FileHandle>(std::move(base));
    if (!fitsOnDisk(archive, baseDir)) {
        progress(UNZ_PROGRESS_END_OF_BATCH, {}, 0);
        return UNZ_E_SPACE;
    }
    std::string error;
    // The archive listed, whose names and sizes were checked above.
    Reader reader = openZip(archivePath_, error, 128 * 1024, &archive);
    if (!reader) {
        archiveFailure(archivePath_ + ": cannot read the archive, " + error);
        progress(UNZ_PROGRESS_END_OF_BATCH, {}, 0);
        return UNZ_E_OPEN;
    }
    archive_entry *entry = nullptr;
    std::string last; // the entry before a break, to say where it is
    for (;;) {
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r == ARCHIVE_FATAL) {
            const std::string where = last.empty() ? ": no entry can be read: "
                                                   : ": the entries after " + escapedName(last) + " cannot be read: ";
            archiveFailure(archivePath_ + where + readerFailure(reader));
            break;
        }
        bool unconvertible = false;
        const std::string name = headerName(reader, entry, unconvertible);
        last = name;
        if (r == ARCHIVE_FAILED) {
            fail(name, readerFailure(reader));
            continue;
        }
        if (!wanted(name))
            continue;
        const EntryPath path = splitEntryPath(name);
        const mode_t type = archive_entry_filetype(entry);
        if (unconvertible)
            refuse(name, UnconvertibleReason);
        else if (path.refusal)
            refuse(name, path.refusal);
        else if (archive_entry_hardlink(entry))
            refuse(name, "hard link");
        else if (type == AE_IFLNK)
            refuse(name, "symbolic link");
        else if (type == AE_IFDIR)
            extractFolder(entry, path.parts, name);
        else if (type != AE_IFREG)
            refuse(name, "device or other special file");
        else if (!extractFile(reader, entry, path.parts, name)) {
            tell(
                {Report::ArchiveNote,
                 {},
                 archivePath_ + ": damaged in the entry " + escapedName(name) + ", the entries after it cannot be read",
                 {}});
            break;
        }
        if (stopped_)
            break;
    }
    writer_.close();
    drain(true);
    folders_.clear();
    restoreFolderTimes();
    reportKept();
    progress(UNZ_PROGRESS_END_OF_BATCH, {}, 0);
    if (stopped_)
        return UNZ_E_STOPPED;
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
    const int result = extraction.run(*archive);
    if (summary)
        *summary = extraction.summary();
    return result;
}

} // namespace unzdll
