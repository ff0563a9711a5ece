#pragma once
// The entry names of one archive, in index order. A large archive holds
// thousands of names; keeping them in one text with their end positions
// spares an allocation per name, which dominates reading a patch's index.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace jk::patch {

class EntryNames {
public:
    EntryNames() = default;
    EntryNames(const QStringList &names);   // NOLINT: lists convert freely, as the names are a list

    qsizetype size() const { return ends_.size(); }
    bool isEmpty() const { return ends_.isEmpty(); }
    QStringView at(qsizetype i) const
    {
        const qsizetype start = i == 0 ? 0 : ends_[i - 1];
        return QStringView(text_).mid(start, ends_[i] - start);
    }
    QStringView operator[](qsizetype i) const { return at(i); }

    void clear();
    void reserve(qsizetype names, qsizetype characters);
    void append(QStringView name);
    // `count` names stored every `stride` bytes from `first`, each in
    // Windows-1252 bytes that end at the first zero byte or after `maxSize`.
    // Each byte is one UTF-16 unit, so the text is sized once for all names.
    void appendWindows1252(const char *first, qsizetype count, qsizetype stride, qsizetype maxSize);
    void removeAt(qsizetype i);

    QStringList toStringList() const;
    bool operator==(const EntryNames &other) const { return ends_ == other.ends_ && text_ == other.text_; }
    bool operator==(const QStringList &other) const;

    class const_iterator {
    public:
        using value_type = QStringView;
        using difference_type = qsizetype;
        const_iterator(const EntryNames *names, qsizetype i) : names_(names), i_(i) {}
        QStringView operator*() const { return names_->at(i_); }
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
    QString text_;          // all names one after the other
    QList<qsizetype> ends_; // where each name ends in text_
};

} // namespace jk::patch
