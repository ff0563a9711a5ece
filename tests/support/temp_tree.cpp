/*
 * Joins relative names to the root of a temporary folder and does the file work there. Failures to
 * create that folder, to write or to read throw runtime_error, which ends the running test instead
 * of letting it go on with half a setup.
 */
#include "temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace jk::test {

TempTree::TempTree()
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempTree::root() const
{
    return dir_.path() + u'/';
}

QString TempTree::path(const QString &relative) const
{
    return root() + relative;
}

QString TempTree::write(const QString &relative, const QByteArray &content)
{
    const QString full = path(relative);
    // The result is not looked at here: without the folder, the open below fails and throws.
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error(("cannot write " + full).toStdString());
    return full;
}

QString TempTree::mkdir(const QString &relative)
{
    const QString full = path(relative);
    QDir().mkpath(full);
    return full;
}

QByteArray TempTree::read(const QString &relative) const
{
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path(relative)).toStdString());
    return file.readAll();
}

bool TempTree::exists(const QString &relative) const
{
    return QFileInfo::exists(path(relative));
}

QStringList TempTree::list(const QString &relative) const
{
    QDir dir(path(relative));
    // Hidden brings in dot files, and System brings in FIFOs, devices and dangling links, so
    // leftovers of those kinds show up too.
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace jk::test
