// Any bytes given to the hive reader either raise jk::Error or give a hive
// that the writer turns back into text the reader reads to the same hive.

#include "platform/errors.h"
#include "platform/reg_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString root = QStringLiteral("HKEY_CURRENT_USER");
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    jk::RegHive hive;
    try {
        hive = jk::parseRegText(input, root, QStringLiteral("fuzz.reg"));
    } catch (const jk::Error &) {
        return 0;
    }
    const QByteArray text = jk::formatRegText(hive, root);
    try {
        if (jk::parseRegText(text, root, QStringLiteral("again.reg")) == hive)
            return 0;
        std::fprintf(stderr, "the hive changed on its way through the writer\n");
    } catch (const jk::Error &e) {
        std::fprintf(stderr, "the writer's own text was refused: %s\n", e.what());
    }
    std::abort();
}
