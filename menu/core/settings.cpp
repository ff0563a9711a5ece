/*
 * Moves a Settings struct to and from one registry key of the current user, one registry value per
 * field. Loading is forgiving: it gathers the problems as texts and goes on, while saving lets
 * errors out to its caller. Loading and the existence test open the key read only; saving is what
 * creates it. Both directions share the value names below, so a renamed value no longer finds what
 * was saved before.
 */
#include "menu/core/settings.h"

#include "platform/errors.h"
#include "platform/registry.h"

namespace jk::menu {

// The extern declaration in the header gives this const external linkage; without it the name
// would be private to this file.
const QString SettingsKey = QStringLiteral("Software\\Nimbrel\\Velmora\\1.0");

namespace {

const QString PathValue = QStringLiteral("Jedi_path");
const QString ExeValue = QStringLiteral("Jedi_exe");
const QString ParamValue = QStringLiteral("Jedi_param");
const QString LangValue = QStringLiteral("lang_ext");
const QString CdChangeValue = QStringLiteral("cd_change");
const QString StartValue = QStringLiteral("start");

QString problemText(const Error &e)
{
    return rootKeyName(RootKey::CurrentUser) + u'\\' + SettingsKey + QStringLiteral(": ") + e.message();
}

} // namespace

QStringList LoadSettings(Settings &settings)
{
    Registry reg(RootKey::CurrentUser);
    QStringList problems;
    try {
        // A missing key is no problem: the list stays empty and the caller's fields keep what they
        // held.
        if (!reg.openKeyReadOnly(SettingsKey))
            return {};
    } catch (const Error &e) {
        // A hive file that cannot be read counts as no settings, said once.
        return {problemText(e)};
    }
    // Each value on its own: one of the wrong type must not cost the others.
    const auto readText = [&](const QString &name, QString &field) {
        try {
            if (!reg.valueExists(name))
                return;
            // The assignment happens after the read has returned, so a read that throws leaves the
            // field as it was.
            field = reg.readString(name);
        } catch (const Error &e) {
            problems << problemText(e);
        }
    };
    const auto readFlag = [&](const QString &name, bool &field) {
        try {
            if (!reg.valueExists(name))
                return;
            // Non-zero counts as true, so a stored 5 loads as true and is saved again as 1.
            field = reg.readInteger(name) != 0;
        } catch (const Error &e) {
            problems << problemText(e);
        }
    };
    readText(PathValue, settings.GamePath);
    readText(ExeValue, settings.GameExe);
    readText(ParamValue, settings.GameParams);
    readText(LangValue, settings.LangExt);
    readFlag(CdChangeValue, settings.CdChange);
    readFlag(StartValue, settings.AutoStart);
    return problems;
}

void SaveSettings(const Settings &settings)
{
    Registry reg(RootKey::CurrentUser);
    // Settings the user just confirmed must not vanish without a word.
    if (!reg.openKey(SettingsKey, true))
        throw Error(QStringLiteral("Failed to create key %1 in %2").arg(SettingsKey, registryFolder()));
    // A write that throws leaves the ones after it undone.
    reg.writeString(PathValue, settings.GamePath);
    reg.writeString(ExeValue, settings.GameExe);
    reg.writeString(ParamValue, settings.GameParams);
    reg.writeString(LangValue, settings.LangExt);
    reg.writeInteger(CdChangeValue, settings.CdChange ? 1 : 0);
    reg.writeInteger(StartValue, settings.AutoStart ? 1 : 0);
}

bool SettingsKeyExists()
{
    try {
        Registry reg(RootKey::CurrentUser);
        return reg.openKeyReadOnly(SettingsKey);
    } catch (const Error &) {
        return false; // LoadSettings has reported the hive already
    }
}

QString notConfiguredText()
{
    return QStringLiteral("Das Programm ist noch nicht konfiguriert.\rKlicken Sie bitte auf Einstellungen.");
}

} // namespace jk::menu
