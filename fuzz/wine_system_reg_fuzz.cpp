// The prefix's system.reg is another program's file: whatever it holds, the
// reader must pass over what it does not understand without crashing or
// reading past its input, and never raise.

#include "platform/wine_registry.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const jk::RegHive hive = jk::wine::parseSystemReg(input);
    (void)hive;
    return 0;
}
