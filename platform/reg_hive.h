#pragma once
// The registry's content as plain data: keys holding typed values. The file
// store and the text formats produce and consume this model, so another
// source (a second file format) can feed the same registry code.
//
// Hives run to tens of thousands of keys, so a key read from a file keeps
// its place in that file's UTF-8 text (shared, never copied) and decodes
// its path and values only when asked; a key whose values were never
// changed is written back as those same lines.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace jk {

enum class RegDataType { Unknown, String, Integer, Binary };

struct RegValue {
    QString name; // empty: the key's default value
    RegDataType type = RegDataType::Unknown;
    QString text;        // String
    quint32 number = 0;  // Integer
    QByteArray bytes;    // Binary, and the raw data of Unknown
    quint32 rawType = 0; // Unknown: the system's type code, kept to write it back

    friend bool operator==(const RegValue &, const RegValue &) = default;
};

QString foldRegName(const QString &name);

// Replaces the value of the same name (its spelling stays as first written)
// or appends a new one.
void setRegValue(QList<RegValue> &values, const RegValue &value);

// Decodes the values in a key's lines of its file (UTF-8) into `values`,
// through setRegValue. Given only lines the reader has already accepted.
using RegValueReader = void (*)(QByteArrayView lines, QList<RegValue> &values);

// How a key's path is written in the text it was read from.
enum class RegPathForm : quint8 {
    Plain,        // as it is, UTF-8
    DoubledSlash, // ASCII, every backslash doubled (Wine's escaping)
};

class RegKey {
public:
    // Below the hive root, no leading backslash; "" is the root.
    QString path() const;
    // The same as UTF-8, appended to `out`.
    void appendPath(QByteArray &out) const;

    // In the order first written.
    QList<RegValue> values() const;
    std::optional<RegValue> value(const QString &name) const;
    void setValue(const RegValue &value);

    // The key's lines in its file while its values are unchanged and were
    // read from one place; nullopt otherwise.
    std::optional<QByteArrayView> sourceLines() const;
    // Its "[root\path]" line and its lines as its file has them, when a
    // writer that writes `root` would write these very bytes; nullopt otherwise.
    std::optional<QByteArrayView> sourceText(QByteArrayView root) const;
    // Adds lines of `source` (shared, not copied) that hold more of the key's values.
    void addSourceLines(const QByteArray &source, qsizetype from, qsizetype to, RegValueReader reader);

    friend bool operator==(const RegKey &a, const RegKey &b)
    {
        return a.path() == b.path() && a.values() == b.values();
    }

    RegKey() = default;
    RegKey(const RegKey &other);
    RegKey &operator=(const RegKey &other);
    RegKey(RegKey &&) noexcept = default;
    RegKey &operator=(RegKey &&) noexcept = default;
    ~RegKey();

private:
    friend class RegHive;
    enum class PathIn : quint8 { Own, SourcePlain, SourceDoubled };
    // What few keys need, kept apart so that a hive's many keys stay small.
    struct Extra {
        QString path;                                // PathIn::Own
        QList<std::pair<qsizetype, qsizetype>> more; // lines of the key's repeated sections
        QList<RegValue> values;                      // the values, once no reader is left
    };

    Extra &extra();
    void materialise();
    void ownPath();
    void setOwnPath(const QString &path);

    QByteArray source_;                   // the text the key was read from
    qsizetype pathFrom_ = 0, pathTo_ = 0; // the path in source_ unless PathIn::Own
    qsizetype from_ = 0, to_ = 0;         // the first lines in source_
    RegValueReader reader_ = nullptr;     // set while the values are still lines of source_
    std::unique_ptr<Extra> extra_;
    PathIn pathIn_ = PathIn::Own;
};

// Splits a key path at backslashes, dropping one leading backslash and any
// trailing one. Empty for the root; nullopt for a path no key can have (an
// empty component, a line break).
[[nodiscard]] std::optional<QStringList> splitKeyPath(const QString &path);

class RegHive {
public:
    RegHive() = default;
    RegHive(const RegHive &) = default;
    RegHive(RegHive &&) noexcept = default;
    RegHive &operator=(const RegHive &) = default;
    RegHive &operator=(RegHive &&) noexcept = default;
    // A large hive leaves its memory to the next one read (see takeSpareText).
    ~RegHive();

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
    // The same for a path written in `source` between `from` and `to`, which
    // the key then refers to instead of holding a copy. The path is one
    // ensureKeyPath accepts once decoded; `form` tells how to decode it.
    RegKey &ensureKeyInSource(const QByteArray &source, qsizetype from, qsizetype to, RegPathForm form);

    friend bool operator==(const RegHive &a, const RegHive &b) { return a.keys_ == b.keys_; }

    // Room for about this many keys, to spare a large file's reader the growing.
    void reserve(qsizetype keys);

    // An empty array with the room of the text of a large hive gone before,
    // or a null one. Fresh memory costs a fault per page on first use, and a
    // hive file is mostly read again in the place of its previous version.
    static QByteArray takeSpareText();

private:
    // A key, or an ancestor that deeper keys imply, by its folded path.
    struct Entry {
        qsizetype from = 0; // the folded path in folded_
        qint32 length = 0;
        qint32 key = -1;      // position in keys_; -1 when only implied
        qint32 spelling = -1; // the key whose path spells this one first
    };

    struct Level {
        qint32 spelling = -1; // -1 when not known
        quint32 hash = 0;
    };

    Entry *find(QByteArrayView folded, quint32 hash) const;
    void insert(quint32 hash, const Entry &entry);
    void grow(qsizetype minimum);
    // Adds the key whose folded UTF-8 path was just appended to folded_ at
    // `from`; `spell` gives its own spelling when no ancestor imposes one.
    // sameSpelling(key, segments, prefix) tells whether a known key spells
    // the first `segments` components (`prefix` bytes of the folded path)
    // as the new one does.
    template <typename Spell, typename SameSpelling>
    RegKey &add(qsizetype from, bool *created, Spell spell, SameSpelling sameSpelling);

    struct Spare;
    static std::optional<Spare> &spareHive();
    void giveSpare();
    void takeSpare();

    QByteArray text_; // the text the keys were read from
    QList<RegKey> keys_;
    // Every key and every key it implies, their folded paths in one text, and
    // an open-addressing table of (hash, entry + 1): constant-time answers for
    // hasKey and for the spelling of new keys, without an allocation per key.
    QByteArray folded_;
    std::vector<Entry> entries_;
    std::vector<quint64> table_;
    // The key added last: its folded path in folded_, and for each of its
    // ancestors and itself the hash and the key spelling that level.
    qsizetype lastFrom_ = 0;
    qint32 lastLength_ = -1;
    std::vector<Level> lastChain_;
};

} // namespace jk
