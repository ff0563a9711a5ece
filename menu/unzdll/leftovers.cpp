/*
 * Builds temporary names, reads the pid back out of them and clears a folder of abandoned ones.
 * The name is tested first, then the process, then the opened file's type and lock, and one failed
 * test keeps the file.
 */
#include "leftovers.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace unzdll {

namespace {

constexpr char Prefix[] = ".unz";
constexpr char Suffix[] = ".part";

// Digits only, no sign, no leading zero; -1 when it is no such number.
long long parseNumber(const char *from, const char *to)
{
    // At most 18 digits, so the value cannot overflow a long long.
    if (from == to || to - from > 18 || (*from == '0' && to - from > 1))
        return -1;
    long long value = 0;
    for (const char *c = from; c < to; ++c) {
        if (*c < '0' || *c > '9')
            return -1;
        value = value * 10 + (*c - '0');
    }
    return value;
}

// Signal 0 delivers nothing and only tests whether the process exists.
bool processRuns(pid_t pid)
{
    // EPERM: it runs under another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

std::string partName(pid_t pid, unsigned n)
{
    return Prefix + std::to_string(pid) + '-' + std::to_string(n) + Suffix;
}

pid_t partOwner(const char *name)
{
    const size_t length = std::strlen(name);
    const size_t prefix = sizeof Prefix - 1, suffix = sizeof Suffix - 1;
    // The length test keeps prefix and suffix from overlapping and leaves something between them.
    if (length <= prefix + suffix || std::strncmp(name, Prefix, prefix) != 0
        || std::strcmp(name + length - suffix, Suffix) != 0)
        return 0;
    const char *first = name + prefix;
    const char *end = name + length - suffix;
    // ".unz812-3.part" splits at the dash into pid 812 and number 3.
    const char *dash = static_cast<const char *>(std::memchr(first, '-', size_t(end - first)));
    if (!dash)
        return 0;
    const long long pid = parseNumber(first, dash);
    if (pid <= 0 || pid > INT_MAX || parseNumber(dash + 1, end) < 0)
        return 0;
    return pid_t(pid);
}

void removeLeftovers(int dirFd)
{
    const int copy = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return;
    DIR *dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const pid_t owner = partOwner(entry->d_name);
        if (owner == 0 || processRuns(owner))
            continue;
        // O_NOFOLLOW fails on a symbolic link, and O_NONBLOCK keeps a FIFO of that name from
        // stalling the open.
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        // A lock held elsewhere fails at once instead of waiting, and the file stays; ours ends
        // with the close below.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace unzdll
