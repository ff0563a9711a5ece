#pragma once
// The entry names of one archive, in index order, kept as the archive holds
// them: Windows-1252 bytes. A large archive holds thousands of names; one
// byte text with end positions spares an allocation per name and half the
// memory UTF-16 would take, which is most of the cost of reading an index.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace jk::patch {

class EntryNames {
public:
    // End positions are 32-bit: half the memory of full-size ones, and no
    // real archive comes near this many bytes of names.
    static constexpr qsizetype MaxText = 0xffffffff;

    EntryNames() = default;
    EntryNames(const QStringList &names); // NOLINT: lists convert freely, as the names are a list

    qsizetype size() const { return ends_.size(); }
    bool isEmpty() const { return ends_.isEmpty(); }
    // The name as stored, in Windows-1252.
    QByteArrayView bytesAt(qsizetype i) const
    {
        const qsizetype start = i == 0 ? 0 : ends_[i - 1];
        return QByteArrayView(text_).sliced(start, ends_[i] - start);
    }
    qsizetype sizeAt(qsizetype i) const { return ends_[i] - (i == 0 ? 0 : ends_[i - 1]); }
    QString at(qsizetype i) const;
    // foldedEntryHash of every name, in order, into `hashes` (room for size()):
    // the names one after the other, faster than one at a time. `next`, when
    // given, is the list to be hashed after this one, whose start is then
    // asked for from memory early.
    void hashAll(quint32 *hashes, const EntryNames *next = nullptr) const;

    void clear();
    // Characters Windows-1252 lacks become '?'.
    void append(const QString &name);
    // `count` names stored every `stride` bytes from `first`, each ending at
    // its first zero byte or after `maxSize` bytes, which must be readable.
    // The caller keeps the text within MaxText. `watched`, when given, gets
    // the positions of the names appended that are empty or `watchedSize`
    // bytes long, which spares the caller a look at every name.
    void appendIndexNames(const char *first, qsizetype count, qsizetype stride, qsizetype maxSize,
                          qsizetype watchedSize = -1, QList<qsizetype> *watched = nullptr);
    void removeAt(qsizetype i);

    QStringList toStringList() const;
    bool operator==(const EntryNames &other) const { return ends_ == other.ends_ && text_ == other.text_; }
    bool operator==(const QStringList &other) const { return toStringList() == other; }

    // Walks the stored names (bytesAt) in order.
    class const_iterator {
    public:
        using value_type = QByteArrayView;
        using difference_type = qsizetype;
        const_iterator(const EntryNames *names, qsizetype i) : names_(names), i_(i) {}
        QByteArrayView operator*() const { return names_->bytesAt(i_); }
        const_iterator &operator++()
        {
            ++i_;
            return *this;
        }
        bool operator==(const const_iterator &other) const { return i_ == other.i_; }

    private:
        const EntryNames *names_;
        qsizetype i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    QByteArray text_;     // all names one after the other
    QList<quint32> ends_; // where each name ends in text_
};

// Whether two stored names name the same file: equal without regard to case.
bool sameEntryName(QByteArrayView a, QByteArrayView b);
// A hash equal for names that sameEntryName finds equal.
quint32 foldedEntryHash(QByteArrayView name);

} // namespace jk::patch
