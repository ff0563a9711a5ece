#pragma once
// Small POSIX helpers shared by the file services: path encoding, retries on
// interrupted calls, and handles that close themselves.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <dirent.h>
#include <unistd.h>
#include <utility>

struct stat;

namespace jk::files::sys {

// Names as the disk has them: bytes that are not UTF-8 decode to the lone
// surrogates U+DC80..U+DCFF and encode back to the same bytes, so a name
// found on disk always reaches the same file again.
QByteArray encode(const QString &path);
QString decode(const char *name);
// The byte (0x80..0xFF) that the unit at `i` stands for where the name's
// bytes are not UTF-8 there; -1 for a unit that is text.
int escapedByte(const QString &name, qsizetype i);
// Writes all of `size` bytes, going on after partial writes, short of a
// fault of a stand-in disk (file_fault_seam.h); `written` counts what went.
[[nodiscard]] bool writeAll(int fd, const char *data, qint64 size, qint64 &written);
// Renames without ever replacing `to`; -1 with errno EEXIST when it holds
// something. File systems without RENAME_NOREPLACE fall back to
// link()+unlink(), which cannot replace either; where hard links are
// unsupported too (or for folders), the last resort checks for the
// destination first. A move's rename: a stand-in disk's rename fault
// (file_fault_seam.h) fails it.
[[nodiscard]] int renameNoReplace(const QByteArray &from, const QByteArray &to);
// The same rename untouched by that fault, for a file's temporary copy
// taking its name in its own folder, which no move's fault stands for.
[[nodiscard]] int renameNoReplaceOnDisk(const QByteArray &from, const QByteArray &to);
// The reason for the last failed system call, for messages.
QString reason(int error);
// The folder that holds the entry of an absolute path, without a trailing
// '/': "/" for an entry at the root.
QString folderOf(const QString &absolutePath);

// Repeats a system call while a signal interrupts it.
template <typename Call>
[[nodiscard]] auto retry(Call call)
{
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

// Asks `readSome(to, wanted, done)` for the rest until `length` bytes came
// or the end (0); answers how many came, or -1 when a read failed. `done`
// is what came before, for positioned reads.
template <typename ReadSome>
[[nodiscard]] qint64 readFully(char *to, qint64 length, ReadSome readSome)
{
    qint64 got = 0;
    while (got < length) {
        const qint64 n = qint64(readSome(to + got, length - got, got));
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { (void)close(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Takes over `fd`, closing the one held before (as the destructor
    // does: a writer that must know of a late write error calls close()).
    void reset(int fd)
    {
        (void)close();
        fd_ = fd;
    }
    // Gives the descriptor up without closing it.
    int release() { return std::exchange(fd_, -1); }
    // Closes now; false when the close reported an error (a late write failure).
    [[nodiscard]] bool close()
    {
        if (fd_ < 0)
            return true;
        // Linux releases the descriptor even when close() is interrupted,
        // so it must not be retried.
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0 || errno == EINTR;
    }

private:
    int fd_;
};

// Whether a descriptor opened without blocking is switched back. Linux
// ignores O_NONBLOCK for regular files, so a reader that copes with EAGAIN
// may keep it and spare the call.
enum class Blocking { Restore, KeepOff };

// Opens a file for reading only when it is a regular file (after following
// links), so a FIFO or a device never blocks or streams for ever. Answers
// the descriptor, or -1 with errno set (ENOTSUP stands for "not a regular file");
// `status`, when given, gets the file's status as the open found it.
[[nodiscard]] int openRegular(const QByteArray &path, struct stat *status = nullptr,
                              Blocking blocking = Blocking::Restore);

// The text for openRegular's failures.
QString openReason(int error);

class Dir {
public:
    explicit Dir(const QString &folder)
        : dir_(::opendir(encode(folder.isEmpty() ? QStringLiteral(".") : folder).constData()))
    {}
    Dir(const Dir &) = delete;
    Dir &operator=(const Dir &) = delete;
    ~Dir()
    {
        if (dir_)
            ::closedir(dir_);
    }
    bool valid() const { return dir_ != nullptr; }
    int fd() const { return ::dirfd(dir_); }
    // The next entry's name, or nullptr at the end.
    const char *next()
    {
        const dirent *entry = ::readdir(dir_);
        return entry ? entry->d_name : nullptr;
    }

private:
    DIR *dir_;
};

} // namespace jk::files::sys
