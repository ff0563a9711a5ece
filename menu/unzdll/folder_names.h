#pragma once
// Names already in the destination folders, looked up without regard to
// case: the game runs under Windows rules, so "Maps" and "MAPS" are one
// folder and a file "README.TXT" is the existing "Readme.txt".
// Each folder is read once per extraction, and only when an exact name misses.

#include <string>
#include <unordered_map>

namespace unzdll {

class FolderNames {
public:
    // The existing name in the folder (relative key `folder`, open as `fd`)
    // that equals `name` without regard to case; null when there is none.
    const std::string *find(const std::string &folder, int fd, const std::string &name);
    // Records a name this extraction created.
    void add(const std::string &folder, const std::string &name);
    // A folder this extraction created holds only what it adds.
    void markNew(const std::string &folder);

private:
    using Names = std::unordered_map<std::string, std::string>; // folded -> real
    Names &listing(const std::string &folder, int fd);
    std::unordered_map<std::string, Names> folders_;
};

// ASCII and Latin-1 letters folded to lower case; other bytes kept.
std::string foldCase(const std::string &name);

} // namespace unzdll
