// Feeds arbitrary bytes to the unzip engine as a ZIP file: the entry
// directory is read, then everything is extracted into a sandbox folder.
// A crash, an over-read or a hang is a finding, and so is anything that
// appears outside the base folder or any link inside it.

#include "unzdll_api.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" const UnzApi *UnzGetApi(uint32_t wantedVersion);

namespace fs = std::filesystem;

namespace {

// Made once per process and removed when it ends; never destroyed before that.
const fs::path &sandbox()
{
    static const fs::path *root = [] {
        char templ[] = "/tmp/unzip_fuzz.XXXXXX";
        const char *made = mkdtemp(templ);
        if (!made)
            std::abort();
        auto *path = new fs::path(made);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(sandbox(), ec);
        });
        return path;
    }();
    return *root;
}

void quiet(void *, int, const char *, int64_t) {}
void quietMessage(void *, int, const char *) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const fs::path root = sandbox();
    const fs::path input = root / "input.zip";
    const fs::path base = root / "base";
    std::error_code ec;
    fs::remove_all(base, ec);
    fs::create_directory(base, ec);
    if (FILE *f = std::fopen(input.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }

    const UnzApi *api = UnzGetApi(UNZ_INTERFACE_VERSION);
    UnzArchive *archive = api->open(input.c_str());
    if (!archive)
        return 0;
    const int64_t count = api->entry_count(archive);
    for (int64_t i = 0; i < count; ++i)
        if (!api->entry_name(archive, i))
            __builtin_trap();
    const char *const patterns[] = {"*.*"};
    const UnzExtractOptions options{base.c_str(), patterns, 1, 1, 0};
    const UnzCallbacks callbacks{nullptr, quiet, quietMessage, nullptr, nullptr};
    UnzSummary summary{};
    api->extract(archive, &options, &callbacks, &summary);
    api->close(archive);

    // Only the input and the base folder may be in the sandbox.
    for (const auto &entry : fs::directory_iterator(root))
        if (entry.path() != input && entry.path() != base)
            __builtin_trap();
    for (const auto &entry : fs::recursive_directory_iterator(base))
        if (entry.is_symlink() || !(entry.is_regular_file() || entry.is_directory()))
            __builtin_trap();
    return 0;
}
