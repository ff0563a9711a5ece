#include "reader.h"

#include "entry_path.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace unzdll {

namespace {

// Freed when the module is unloaded, which the component does after each call.
struct Utf8Locale {
    locale_t locale = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(nullptr));
    ~Utf8Locale()
    {
        if (locale)
            freelocale(locale);
    }
};

} // namespace

Utf8LocaleScope::Utf8LocaleScope()
{
    static const Utf8Locale utf8;
    if (utf8.locale)
        old_ = uselocale(utf8.locale);
}

Utf8LocaleScope::~Utf8LocaleScope()
{
    if (old_)
        uselocale(old_);
}

std::string errorOf(struct archive *a)
{
    const char *text = archive_error_string(a);
    if (text && *text)
        return text;
    const int err = archive_errno(a);
    return err > 0 ? std::strerror(err) : "unknown error";
}

Reader openZip(const std::string &path, std::string &error, size_t blockSize)
{
    // A FIFO or a device would block the reader or never end.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "is a folder" : "not a regular file";
        return {};
    }
    Reader reader(archive_read_new());
    if (!reader) {
        error = "out of memory";
        return {};
    }
    archive_read_support_format_zip(reader.get());
    // Without iconv's CP850 the raw bytes come through and entryName decodes them.
    archive_read_set_format_option(reader.get(), "zip", "hdrcharset", "CP850");
    if (archive_read_open_filename(reader.get(), path.c_str(), blockSize) != ARCHIVE_OK) {
        error = errorOf(reader.get());
        return {};
    }
    return reader;
}

std::string entryName(struct archive_entry *entry)
{
    const char *name = archive_entry_pathname(entry);
    return name ? toUtf8Name(name) : std::string();
}

} // namespace unzdll
