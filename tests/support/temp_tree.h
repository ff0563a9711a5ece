#pragma once
// A real folder tree in a temporary directory, removed with the object.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace jk::test {

class TempTree {
public:
    TempTree();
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

private:
    QTemporaryDir dir_;
};

} // namespace jk::test
