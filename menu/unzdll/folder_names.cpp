/*
 * Keeps one map per folder key from folded to real names, read from disk the first time the folder
 * is looked up and answered from memory afterwards. A cached folder is not read again, so names
 * created later have to come in through add, and markNew spares the read only when it runs before
 * the first find.
 */
#include "folder_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace unzdll {

std::string foldCase(const std::string &name)
{
    std::string out = name;
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = char(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00C0..U+00DE are capitals of U+00E0..U+00FE, except U+00D7.
            const unsigned char d = static_cast<unsigned char>(out[i + 1]);
            // É, bytes C3 89, becomes C3 A9.
            if (d >= 0x80 && d <= 0x9E && d != 0x97)
                out[i + 1] = char(d + 0x20);
            ++i;
        }
    }
    return out;
}

FolderNames::Names &FolderNames::listing(const std::string &folder, int fd)
{
    auto it = folders_.find(folder);
    if (it != folders_.end())
        return it->second;
    // Stored before the read, so a folder that cannot be opened stays cached as empty.
    Names &names = folders_[folder];
    // A descriptor of its own, since closedir closes it and the caller still needs fd.
    const int copy = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return names;
    DIR *dir = fdopendir(copy);
    if (!dir) {
        close(copy);
        return names;
    }
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace(foldCase(name), name);
    }
    closedir(dir);
    return names;
}

const std::string *FolderNames::find(const std::string &folder, int fd, const std::string &name)
{
    const Names &names = listing(folder, fd);
    const auto it = names.find(foldCase(name));
    return it == names.end() ? nullptr : &it->second;
}

void FolderNames::add(const std::string &folder, const std::string &name)
{
    const auto it = folders_.find(folder);
    // An unlisted folder is skipped: an entry made here would pass for its full listing.
    if (it != folders_.end())
        it->second.emplace(foldCase(name), name);
}

void FolderNames::markNew(const std::string &folder)
{
    folders_[folder];
}

} // namespace unzdll
