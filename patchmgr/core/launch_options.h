#pragma once
// The five launch options: their game switches, the order of their menu
// items and how they are kept between runs (five bytes, one per option, in
// the registry). The items' texts and names belong to the window.

#include <QString>
#include <array>

namespace jk::patch {

constexpr int OptionCount = 5;
// Indexed by option number.
using LaunchOptionSet = std::array<bool, OptionCount>;

// The switch passed to the game after "-", indexed by option number, which
// is also the menu item's tag.
const std::array<QString, OptionCount> &OptionSwitches();
// Option numbers in the order their items appear in the "&Options" menu.
inline constexpr std::array<int, OptionCount> OptionMenuOrder{0, 1, 3, 2, 4};

inline const QString TavrinRegistryKey = QStringLiteral("SOFTWARE\\Orbisk\\Tavrin");
inline const QString CommandLineValue = QStringLiteral("CommandLine");

// Reads "CommandLine" (HKEY_CURRENT_USER), creating the key when missing. A
// value shorter than five bytes sets only the first options; any non-zero
// byte is on. A value of another type or longer than five bytes raises
// "Invalid data type for 'CommandLine'" before anything is set.
void ReadLaunchOptions(LaunchOptionSet &options);
// Stores the five bytes; raises "Failed to set data for 'CommandLine'".
void WriteLaunchOptions(const LaunchOptionSet &options);

} // namespace jk::patch
