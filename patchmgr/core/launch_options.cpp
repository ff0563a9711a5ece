/*
 * Keeps the launch options in one binary registry value, a byte for each option number, and
 * supplies the game's switch for each number. Reading changes the caller's set in place, so
 * defaults must be filled in beforehand.
 */
#include "patchmgr/core/launch_options.h"

#include "platform/registry.h"

namespace jk::patch {

const std::array<QString, OptionCount> &OptionSwitches()
{
    static const std::array<QString, OptionCount> switches{
        QStringLiteral("framerate"), QStringLiteral("displayconfig"), QStringLiteral("dispstats"),
        QStringLiteral("devmode"),   QStringLiteral("windowgui"),
    };
    return switches;
}

void ReadLaunchOptions(LaunchOptionSet &options)
{
    Registry reg(RootKey::CurrentUser);
    if (!reg.openKey(TavrinRegistryKey, true) || !reg.valueExists(CommandLineValue))
        return;
    unsigned char bytes[OptionCount] = {};
    const int size = reg.readBinaryData(CommandLineValue, bytes, OptionCount);
    // Only bytes that were read count: a stored 1 0 1 sets options 0 to 2 and leaves 3 and 4 as
    // the caller had them.
    for (int i = 0; i < size; ++i)
        options[size_t(i)] = bytes[i] != 0;
}

void WriteLaunchOptions(const LaunchOptionSet &options)
{
    Registry reg(RootKey::CurrentUser);
    if (!reg.openKey(TavrinRegistryKey, true))
        return;
    unsigned char bytes[OptionCount];
    for (int i = 0; i < OptionCount; ++i)
        bytes[i] = options[size_t(i)] ? 1 : 0;
    reg.writeBinaryData(CommandLineValue, bytes, OptionCount);
}

} // namespace jk::patch
