#pragma once
// The registry: two hives of keys holding typed values (text, 32-bit
// integer, binary), each kept as a ".reg" file in the registry folder and
// shared by every process. Every call reads the file as it is now, so a
// value another process wrote is seen at once.
//
// Key paths use backslashes ("SOFTWARE\\Orbisk\\Tavrin") and always start at
// the hive's root; a leading backslash is allowed. Key and value names match
// without regard to case and keep the spelling first written. The empty
// value name is the key's default value.

#include "reg_hive.h"

#include <QString>
#include <QStringList>

namespace jk {

enum class RootKey { CurrentUser, LocalMachine };

// The folder holding the hive files: $JK_ADDONS_REGISTRY, else
// $XDG_CONFIG_HOME/jk-addons/registry, else ~/.config/jk-addons/registry.
QString registryFolder();

// "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
QString rootKeyName(RootKey root);

class Registry {
public:
    explicit Registry(RootKey root = RootKey::CurrentUser);
    ~Registry();

    RootKey rootKey() const { return root_; }
    void setRootKey(RootKey root); // closes an open key

    // Opens the key, creating (and storing) it when missing and canCreate.
    // Answers false when the key is missing and may not or cannot be
    // created; the key open before stays open then.
    [[nodiscard]] bool openKey(const QString &key, bool canCreate);
    // Opens an existing key for reading; writes through it are refused.
    [[nodiscard]] bool openKeyReadOnly(const QString &key);
    void closeKey();
    // The open key's path without a leading backslash; "" when none is open.
    QString currentPath() const;

    bool keyExists(const QString &key) const;
    bool valueExists(const QString &name) const;
    RegDataType dataType(const QString &name) const; // Unknown when missing
    // Bytes the value holds: 4 for an integer, the length of a binary, and
    // for a text its UTF-16 length plus the terminating null, in bytes.
    // -1 when missing.
    int dataSize(const QString &name) const;

    QString readString(const QString &name) const; // missing -> ""
    void writeString(const QString &name, const QString &value);
    int readInteger(const QString &name) const;
    void writeInteger(const QString &name, int value);
    // Copies a binary value into buffer and answers its size; a missing value
    // answers 0 and leaves buffer untouched.
    [[nodiscard]] int readBinaryData(const QString &name, void *buffer, int bufferSize) const;
    void writeBinaryData(const QString &name, const void *data, int size);

private:
    // The value in the open key as the hive file holds it now.
    std::optional<RegValue> currentValue(const QString &name) const;
    void write(RegValue value);

    RootKey root_;
    bool open_ = false;
    bool readOnly_ = false;
    QStringList segments_;
    QString path_;
};

} // namespace jk
