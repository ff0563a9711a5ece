#pragma once
// A real folder tree in a temporary directory, removed with the object.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace jk::test {

class TempTree {
public:
    TempTree();
    // Removes everything below the root by its bytes, also names that are
    // not UTF-8, which the temporary folder's own removal would leave.
    ~TempTree();
    // Root path with a trailing "/".
    QString root() const;
    // Absolute path of a relative name below the root.
    QString path(const QString &relative) const;
    // Writes a file, creating its folders; returns its absolute path.
    QString write(const QString &relative, const QByteArray &content = {});
    QString mkdir(const QString &relative);
    QByteArray read(const QString &relative) const;
    bool exists(const QString &relative) const;
    // Names in a folder below the root, sorted (files and folders).
    QStringList list(const QString &relative = {}) const;

    // The same for names given as bytes, such as a name that is not UTF-8,
    // which Qt's file names cannot spell (the folders must exist). writeRaw
    // answers the full path's bytes; existsRaw does not follow a link.
    QByteArray writeRaw(const QByteArray &relative, const QByteArray &content = {});
    QByteArray readRaw(const QByteArray &relative) const;
    bool existsRaw(const QByteArray &relative) const;
    QList<QByteArray> listRaw(const QByteArray &relative = {}) const;

private:
    QTemporaryDir dir_;
};

} // namespace jk::test
