#include "patchmgr/core/launch_options.h"

#include "platform/registry.h"

namespace jk::patch {

const std::array<OptionSwitch, OptionCount> &OptionSwitches()
{
    static const std::array<OptionSwitch, OptionCount> table{{
        {QStringLiteral("framerate"), QStringLiteral("ShowFramerateduringgameplay1"),
         QStringLiteral("Show &framerate during gameplay")},
        {QStringLiteral("displayconfig"), QStringLiteral("Allowadvanceddisplayconfiguration1"),
         QStringLiteral("Allow advanced &display configuration")},
        {QStringLiteral("dispstats"), QStringLiteral("Displayplayerstatisticsduringgameplay1"),
         QStringLiteral("Display debugging &information during gameplay")},
        {QStringLiteral("devmode"), QStringLiteral("Enabledevelopermode1"), QStringLiteral("Enable de&veloper mode")},
        {QStringLiteral("windowgui"), QStringLiteral("Showcutscenesinawindow1"),
         QStringLiteral("Show game interface && cut scenes in a &window")},
    }};
    return table;
}

void ReadLaunchOptions(LaunchOptionSet &options)
{
    Registry reg(RootKey::CurrentUser);
    if (!reg.openKey(TavrinRegistryKey, true) || !reg.valueExists(CommandLineValue))
        return;
    unsigned char bytes[OptionCount] = {};
    const int size = reg.readBinaryData(CommandLineValue, bytes, OptionCount);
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
