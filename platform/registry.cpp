/*
 * Opens keys by path and reads or writes typed values in them. An open key is no handle into a
 * hive: openKey keeps just the path and two flags beside the root. Reads pass from there through
 * currentValue to lookUp, which loads the hive and, for machine keys, may turn to the Wine prefix.
 * Writes end in write, which makes its change inside one RegHiveFile::update. A key must be open
 * first; otherwise reads find no value and writes throw jk::Error.
 */
#include "registry.h"

#include "errors.h"
#include "reg_store.h"
#include "wine_paths.h"
#include "wine_registry.h"

#include <QDir>
#include <cstring>

namespace jk {

namespace {

// Built for each call, so a change to the environment variables behind registryFolder takes effect
// at the next one. Parsed hives are cached by file path elsewhere, not in this object.
RegHiveFile hiveFile(RootKey root)
{
    return RegHiveFile(registryFolder(), rootKeyName(root));
}

// The key at `segments` as the calls about it see it. A machine key our file
// lacks comes, read only, from the Wine prefix, where a game installed under
// Wine keeps its entry; writes go to our own file alone.
struct KeyView {
    std::shared_ptr<const RegHive> hive; // keeps `key` alive
    const RegKey *key = nullptr;         // null when the key is only implied or missing
    // Also true for a key that is only implied, where `key` is null, so questions about existence
    // must test this and not `key`.
    bool exists = false;
};

// Chooses a whole key and does not merge values: once our own file has the key, even only implied,
// the prefix's values under it are no longer seen.
KeyView lookUp(RootKey root, const QStringList &segments)
{
    KeyView view;
    view.hive = hiveFile(root).load();
    if (view.hive->hasKey(segments)) {
        view.key = view.hive->findKey(segments);
        view.exists = true;
        return view;
    }
    if (root != RootKey::LocalMachine)
        return view;
    std::shared_ptr<const RegHive> machine = wine::machineHive(wine::prefixPath());
    if (!machine)
        return view;
    if (const std::optional<QStringList> found = wine::machineKeyPath(*machine, segments)) {
        // `machine` is empty after the move, so the key is fetched through view.hive. It is looked
        // up by the path machineKeyPath answered, which need not equal `segments`.
        view.hive = std::move(machine);
        view.key = view.hive->findKey(*found);
        view.exists = true;
    }
    return view;
}

RegValue typedValue(const QString &name, RegDataType type)
{
    RegValue v;
    v.name = name;
    v.type = type;
    return v;
}

[[noreturn]] void invalidDataType(const QString &name)
{
    throw Error(QStringLiteral("Invalid data type for '%1'").arg(name));
}

[[noreturn]] void failedToSetData(const QString &name)
{
    throw Error(QStringLiteral("Failed to set data for '%1'").arg(name));
}

} // namespace

QString registryFolder()
{
    // Taken as given, even when relative; set but empty counts as unset.
    const QString own = qEnvironmentVariable("JK_ADDONS_REGISTRY");
    if (!own.isEmpty())
        return own;
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base
    // directory convention asks.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!config.isEmpty() && QDir::isAbsolutePath(config))
        return config + QStringLiteral("/jk-addons/registry");
    return QDir::homePath() + QStringLiteral("/.config/jk-addons/registry");
}

QString rootKeyName(RootKey root)
{
    return root == RootKey::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE") : QStringLiteral("HKEY_CURRENT_USER");
}

Registry::Registry(RootKey root) : root_(root) {}

Registry::~Registry()
{
    // Nothing has to be saved here, since each write has already stored its change.
    closeKey();
}

void Registry::setRootKey(RootKey root)
{
    // The open path was looked up under the old root and must not carry over to the new one.
    closeKey();
    root_ = root;
}

bool Registry::openKey(const QString &key, bool canCreate)
{
    const std::optional<QStringList> segments = splitKeyPath(key);
    if (!segments)
        return false;
    if (!lookUp(root_, *segments).exists) {
        if (!canCreate)
            return false;
        // Answering `created` lets update skip the save when the key turns out to be there
        // already, for instance because another process made it after lookUp. update still answers
        // true then.
        const bool stored = hiveFile(root_).update([&](RegHive &hive) {
            bool created = false;
            hive.ensureKey(*segments, &created);
            return created;
        });
        if (!stored)
            return false;
    }
    // The members change only after the last way to fail.
    open_ = true;
    readOnly_ = false;
    segments_ = *segments;
    path_ = segments->join(u'\\');
    return true;
}

bool Registry::openKeyReadOnly(const QString &key)
{
    if (!openKey(key, false))
        return false;
    // Has to follow openKey, which clears the flag. When opening fails, the key open before keeps
    // its own flag.
    readOnly_ = true;
    return true;
}

void Registry::closeKey()
{
    open_ = false;
    readOnly_ = false;
    segments_.clear();
    path_.clear();
}

QString Registry::currentPath() const
{
    return path_;
}

bool Registry::keyExists(const QString &key) const
{
    const std::optional<QStringList> segments = splitKeyPath(key);
    return segments && lookUp(root_, *segments).exists;
}

std::optional<RegValue> Registry::currentValue(const QString &name) const
{
    if (!open_)
        return std::nullopt;
    // The value is copied out before `view` goes and releases its hive.
    const KeyView view = lookUp(root_, segments_);
    return view.key ? view.key->value(name) : std::nullopt;
}

bool Registry::valueExists(const QString &name) const
{
    return currentValue(name).has_value();
}

RegDataType Registry::dataType(const QString &name) const
{
    const std::optional<RegValue> value = currentValue(name);
    return value ? value->type : RegDataType::Unknown;
}

int Registry::dataSize(const QString &name) const
{
    const std::optional<RegValue> value = currentValue(name);
    if (!value)
        return -1;
    switch (value->type) {
    // "abc" gives (3 + 1) * 2 = 8, and an empty text gives 2, not 0.
    case RegDataType::String: return int((value->text.size() + 1) * 2);
    case RegDataType::Integer: return 4;
    case RegDataType::Binary:
    case RegDataType::Unknown: return int(value->bytes.size());
    }
    return -1;
}

QString Registry::readString(const QString &name) const
{
    const std::optional<RegValue> value = currentValue(name);
    if (!value)
        return {};
    if (value->type != RegDataType::String)
        invalidDataType(name);
    return value->text;
}

int Registry::readInteger(const QString &name) const
{
    const std::optional<RegValue> value = currentValue(name);
    // Unlike readString, which answers "" for a missing value, this throws for a missing one too,
    // as no integer could stand for "none".
    if (!value || value->type != RegDataType::Integer)
        invalidDataType(name);
    return int(value->number);
}

int Registry::readBinaryData(const QString &name, void *buffer, int bufferSize) const
{
    const std::optional<RegValue> value = currentValue(name);
    if (!value)
        return 0;
    // The size is checked before anything is copied, so a buffer too small is left untouched and
    // the call throws.
    if (value->type != RegDataType::Binary || value->bytes.size() > bufferSize)
        invalidDataType(name);
    if (!value->bytes.isEmpty())
        std::memcpy(buffer, value->bytes.constData(), size_t(value->bytes.size()));
    return int(value->bytes.size());
}

void Registry::writeString(const QString &name, const QString &value)
{
    RegValue v = typedValue(name, RegDataType::String);
    v.text = value;
    write(std::move(v));
}

void Registry::writeInteger(const QString &name, int value)
{
    RegValue v = typedValue(name, RegDataType::Integer);
    // Stored as unsigned 32 bits: -1 is kept as 4294967295, and readInteger's cast turns it back
    // into -1.
    v.number = quint32(value);
    write(std::move(v));
}

void Registry::writeBinaryData(const QString &name, const void *data, int size)
{
    // Null data is accepted for size 0 alone. A negative size must not reach QByteArray, which
    // would then read `data` up to a null byte.
    if (size < 0 || (size > 0 && !data))
        failedToSetData(name);
    RegValue v = typedValue(name, RegDataType::Binary);
    v.bytes = QByteArray(static_cast<const char *>(data), size);
    write(std::move(v));
}

void Registry::write(RegValue value)
{
    if (!open_ || readOnly_)
        failedToSetData(value.name);
    // Damage in the file propagates as it is; only failures to store become
    // the registry's own error.
    const bool stored = hiveFile(root_).update([&](RegHive &hive) {
        // Runs on the hive loaded under the lock and creates the key if need be, as when it was
        // removed since openKey or came from the Wine prefix.
        hive.ensureKey(segments_).setValue(value);
        return true;
    });
    if (!stored)
        failedToSetData(value.name);
}

} // namespace jk
