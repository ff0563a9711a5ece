#pragma once
// Turns a stored entry name into the folder steps below the base folder, or
// says why the name may not be extracted at all.

#include <string>
#include <string_view>
#include <vector>

namespace unzdll {

struct EntryPath {
    std::vector<std::string> parts; // folders, then the file (or the last folder)
    const char *refusal = nullptr;  // set when the name leaves the base folder
};

// A backslash is a folder delimiter, as the DOS tools that wrote these
// archives meant it. "." and empty steps vanish; "..", absolute paths and
// drive letters are refused.
EntryPath splitEntryPath(std::string_view name);

// Wildcards "*" and "?", ASCII letters without regard to case; "*.*" and "*"
// take every name. A pattern without a folder also matches the last step.
bool matchesPattern(std::string_view pattern, std::string_view name);

// Valid UTF-8 stays as it is; anything else is read as code page 850.
std::string toUtf8Name(std::string_view bytes);

// A name for messages: UTF-8 characters as they are, every other byte and
// every control character as \xNN, so that no name breaks a line of output.
std::string escapedName(std::string_view bytes);

} // namespace unzdll
