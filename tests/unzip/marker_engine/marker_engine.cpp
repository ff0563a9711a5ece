// A module named like the engine that leaves a mark when it is loaded: its
// code runs at load time, before any interface check could refuse it. The
// mark is a line appended to the file that JK_TEST_ENGINE_MARKER names.

#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void markLoaded()
{
    const char *marker = std::getenv("JK_TEST_ENGINE_MARKER");
    if (!marker)
        return;
    if (std::FILE *file = std::fopen(marker, "a")) {
        std::fputs("loaded\n", file);
        std::fclose(file);
    }
}

} // namespace
