// Writes COUNT integer values PREFIX0..PREFIX<COUNT-1> into
// HKEY_CURRENT_USER\Software\Race, reopening the key for each one, and reads
// each back. Exits non-zero on the first failure.

#include "platform/errors.h"
#include "platform/registry.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PREFIX COUNT\n", argv[0]);
        return 2;
    }
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    const int count = std::atoi(argv[2]);
    try {
        for (int i = 0; i < count; ++i) {
            jk::Registry registry;
            if (!registry.openKey("Software\\Race", true)) {
                std::fprintf(stderr, "cannot open the key\n");
                return 1;
            }
            const QString name = prefix + QString::number(i);
            registry.writeInteger(name, i);
            if (registry.readInteger(name) != i) {
                std::fprintf(stderr, "read back a different value for %s\n", qPrintable(name));
                return 1;
            }
        }
    } catch (const jk::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
