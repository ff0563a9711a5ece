#pragma once
// The menu program's six settings and their home in the current user's
// registry hive.

#include <QString>
#include <QStringList>

namespace jk::menu {

// "Software\Nimbrel\Velmora\1.0" under HKEY_CURRENT_USER.
extern const QString SettingsKey;

struct Settings {
    QString GamePath;
    QString GameExe;
    QString GameParams;
    QString LangExt;
    bool AutoStart = true;
    bool CdChange = true;
};

// Reads the values present under the key into `settings`; a missing key or
// value leaves its field alone. A value of the wrong type is skipped too and
// its problem (key path and reason) is answered, so start-up can show it once.
QStringList LoadSettings(Settings &settings);

// Writes all six values, creating the key. A key that can be neither opened
// nor created ("Failed to create key ... in <registry folder>") and a failing
// write raise.
void SaveSettings(const Settings &settings);

// Whether the key exists (opened read only, never created).
bool SettingsKeyExists();

// The not-configured notice: two sentences joined by a single carriage return.
QString notConfiguredText();

} // namespace jk::menu
