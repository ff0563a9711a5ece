#pragma once
// The registry's content as plain data: keys holding typed values. The file
// store and the text format produce and consume this model, so another
// source (a second file format) can feed the same registry code.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace jk {

enum class RegDataType { Unknown, String, Integer, Binary };

struct RegValue {
    QString name;                        // empty: the key's default value
    RegDataType type = RegDataType::Unknown;
    QString text;                        // String
    quint32 number = 0;                  // Integer
    QByteArray bytes;                    // Binary, and the raw data of Unknown
    quint32 rawType = 0;                 // Unknown: the system's type code, kept to write it back

    friend bool operator==(const RegValue &, const RegValue &) = default;
};

struct RegKey {
    QString path;                        // below the hive root, no leading backslash; "" is the root
    QList<RegValue> values;              // in the order first written

    const RegValue *value(const QString &name) const;
    // Replaces a value of the same name (its spelling stays as first written)
    // or appends a new one.
    void setValue(const RegValue &value);

    friend bool operator==(const RegKey &, const RegKey &) = default;
};

// Splits a key path at backslashes, dropping one leading backslash and any
// trailing one. Empty for the root; nullopt for a path no key can have (an
// empty component, a line break).
[[nodiscard]] std::optional<QStringList> splitKeyPath(const QString &path);

class RegHive {
public:
    const QList<RegKey> &keys() const { return keys_; }

    // Keys match without regard to case. A key exists when it was written or
    // when a deeper key implies it; the root always exists.
    bool hasKey(const QStringList &segments) const;
    const RegKey *findKey(const QStringList &segments) const;
    RegKey *findKey(const QStringList &segments);
    // Returns the key, adding it when missing. A new key takes over the
    // spelling of the ancestors it shares with existing keys.
    RegKey &ensureKey(const QStringList &segments, bool *created = nullptr);

    friend bool operator==(const RegHive &a, const RegHive &b) { return a.keys_ == b.keys_; }

private:
    QList<RegKey> keys_;
    QHash<QString, qsizetype> index_;    // folded path -> position in keys_
};

QString foldRegName(const QString &name);

} // namespace jk
