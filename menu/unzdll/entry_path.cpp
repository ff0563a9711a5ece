/*
 * Decides what a stored entry name means on disk, whether a user pattern selects it, and how it is
 * spelled in messages. Extraction first filters names by pattern, then splits them into folder
 * steps, and takes a name that comes back with a refusal no further. The functions share no state.
 * Both the conversion to UTF-8 and the escaping for messages rest on one test of byte sequences.
 */
#include "entry_path.h"

#include <iconv.h>

namespace unzdll {

// A result has either a refusal or at least one part, never both. Callers rely on this when they
// take the last part as the file's name without looking for an empty list.
EntryPath splitEntryPath(std::string_view name)
{
    EntryPath out;
    if (name.empty()) {
        out.refusal = "empty name";
        return out;
    }
    if (name.front() == '/' || name.front() == '\\') {
        out.refusal = "absolute path";
        return out;
    }
    if (name.size() >= 2 && name[1] == ':'
        && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
        out.refusal = "drive letter";
        return out;
    }
    size_t start = 0;
    // The test is <= so that an empty name part after a trailing delimiter ends the loop normally:
    // "a//b/" gives "a", "", "b", "", of which "a" and "b" are kept.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") {
            // Steps gathered before the ".." are dropped, so a refused name carries no usable
            // path.
            out.parts.clear();
            out.refusal = "path leaves the folder (\"..\")";
            return out;
        }
        if (!part.empty() && part != ".")
            out.parts.emplace_back(part);
        start = end + 1;
    }
    if (out.parts.empty())
        out.refusal = "empty name";
    return out;
}

namespace {

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool wildMatch(std::string_view p, std::string_view s)
{
    // Iterative match with one backtrack point for the last "*".
    size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && (p[pi] == '?' || lowerAscii(p[pi]) == lowerAscii(s[si]))) {
            ++pi;
            ++si;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = si;
        } else if (star != std::string_view::npos) {
            // The last "*" swallows one byte more and the rest is tried again. With "*ab" on
            // "aab", "b" fails against the second "a", so matching resumes at "a" from index 1 and
            // succeeds.
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

} // namespace

bool matchesPattern(std::string_view pattern, std::string_view name)
{
    if (pattern == "*.*" || pattern == "*")
        return true;
    if (wildMatch(pattern, name))
        return true;
    if (pattern.find_first_of("/\\") != std::string_view::npos)
        return false;
    std::string_view last = name;
    // A folder entry such as "docs/sub/" would otherwise have an empty last step; trimmed, it is
    // compared as "sub".
    while (!last.empty() && (last.back() == '/' || last.back() == '\\'))
        last.remove_suffix(1);
    const size_t cut = last.find_last_of("/\\");
    if (cut != std::string_view::npos)
        last.remove_prefix(cut + 1);
    return wildMatch(pattern, last);
}

namespace {

// The length of the UTF-8 sequence at `i`; 0 when the bytes there are none.
size_t sequenceLength(std::string_view s, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        n = 1;
    else if ((c & 0xF0) == 0xE0)
        n = 2;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 3;
    else
        return 0;
    // A sequence cut off by the end of the name is none: E2 82 leaves 2 bytes where n is 2, but 3
    // are needed.
    if (s.size() - i <= n)
        return 0;
    for (size_t k = 1; k <= n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 0;
    return n + 1;
}

bool isUtf8(std::string_view s)
{
    for (size_t i = 0, n; i < s.size(); i += n)
        if ((n = sequenceLength(s, i)) == 0)
            return false;
    return true;
}

} // namespace

std::string escapedName(std::string_view bytes)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        const size_t n = sequenceLength(bytes, i);
        // Control characters are valid one-byte sequences, so they need their own test. A bad byte
        // advances by one only, and a valid character right after it is still kept.
        if (n == 0 || c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string toUtf8Name(std::string_view bytes)
{
    // This comes first because bytes that are already UTF-8 would also convert from the code page,
    // into wrong letters.
    if (isUtf8(bytes))
        return std::string(bytes);
    std::string out;
    iconv_t cd = iconv_open("UTF-8", "CP850");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        out.resize(bytes.size() * 4);
        char *in = const_cast<char *>(bytes.data());
        size_t inLeft = bytes.size();
        char *dst = out.data();
        size_t outLeft = out.size();
        const size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        iconv_close(cd);
        // A result other than -1 counts inexact conversions and is no failure.
        if (r != static_cast<size_t>(-1) && inLeft == 0) {
            out.resize(out.size() - outLeft);
            return out;
        }
    }
    // No converter: keep ASCII, mark the rest.
    out.clear();
    for (char c : bytes)
        out += static_cast<unsigned char>(c) < 0x80 ? c : '_';
    return out;
}

} // namespace unzdll
