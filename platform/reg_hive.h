#pragma once
// The registry's content as plain data: keys holding typed values. The file
// store and the text formats produce and consume this model, so another
// source (a second file format) can feed the same registry code.
//
// Hives run to tens of thousands of keys, so a key read from a file keeps
// its lines of that file and decodes its values only when asked; a key
// whose values were never changed is written back as those same lines.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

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

QString foldRegName(const QString &name);

// Replaces the value of the same name (its spelling stays as first written)
// or appends a new one.
void setRegValue(QList<RegValue> &values, const RegValue &value);

// Decodes the values in a key's lines of its file into `values`, through
// setRegValue. Given only lines the reader has already accepted.
using RegValueReader = void (*)(QStringView lines, QList<RegValue> &values);

class RegKey {
public:
    QString path;                        // below the hive root, no leading backslash; "" is the root

    // In the order first written.
    QList<RegValue> values() const;
    std::optional<RegValue> value(const QString &name) const;
    void setValue(const RegValue &value);

    // The key's lines in its file while its values are unchanged and were
    // read from one place; nullopt otherwise.
    std::optional<QStringView> sourceLines() const;
    // Adds lines of `source` (shared, not copied) that hold more of the key's values.
    void addSourceLines(const QString &source, qsizetype from, qsizetype to, RegValueReader reader);

    friend bool operator==(const RegKey &a, const RegKey &b)
    {
        return a.path == b.path && a.values() == b.values();
    }

private:
    QList<RegValue> values_;             // the values, once no reader is left
    QString source_;
    qsizetype from_ = 0, to_ = 0;        // the first lines in source_
    QList<std::pair<qsizetype, qsizetype>> more_;   // lines of the key's repeated sections
    RegValueReader reader_ = nullptr;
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
    // The same for a path joined with backslashes, without leading or
    // trailing backslash and without empty components.
    RegKey &ensureKeyPath(const QString &path, bool *created = nullptr);

    friend bool operator==(const RegHive &a, const RegHive &b) { return a.keys_ == b.keys_; }

    // Room for about this many keys, to spare a large file's reader the growing.
    void reserve(qsizetype keys);

private:
    // A key or an ancestor that deeper keys imply, found by its folded path.
    struct Slot {
        size_t hash = 0;
        qsizetype from = 0;              // the folded path in folded_
        qsizetype length = -1;           // -1: empty slot
        qsizetype key = -1;              // position in keys_; -1 when only implied
        qsizetype spelling = -1;         // the key whose path spells this one first
    };

    Slot *find(QStringView folded, size_t hash) const;
    void insert(const Slot &slot);
    void grow(qsizetype minimum);

    QList<RegKey> keys_;
    // Every key and every key it implies in one open-addressing table whose
    // paths lie in a single text: constant-time answers for hasKey and for
    // the spelling of new keys, without an allocation per key.
    QString folded_;
    std::vector<Slot> slots_;
    qsizetype used_ = 0;
};

} // namespace jk
