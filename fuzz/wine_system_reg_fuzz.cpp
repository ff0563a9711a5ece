// The prefix's system.reg is another program's file: whatever it holds, the
// reader must pass over what it does not understand without crashing or
// reading past its input, and never raise.

#include "platform/wine_registry.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const jk::RegHive hive = jk::wine::parseSystemReg(input);
    // Values are decoded from a key's lines only when asked for: ask for all,
    // and every key found must be found again by its own path.
    for (const jk::RegKey &key : hive.keys()) {
        for (const jk::RegValue &value : key.values())
            (void)value;
        const std::optional<QStringList> segments = jk::splitKeyPath(key.path());
        if (!segments || hive.findKey(*segments) != &key)
            __builtin_trap();
    }
    return 0;
}
