#pragma once
// Archives built in a temporary tree, extracted through the zip component,
// with every event it raised recorded.

#include "menu/core/zip_master.h"
#include "support/scoped_mount.h"
#include "support/temp_tree.h"
#include "support/zip_builder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace jk::test {

struct ProgressEvent {
    ZipProgressKind kind;
    QString name;
    qint64 size;
    bool operator==(const ProgressEvent &) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup when a comparison fails, so it has
// to stay in the namespace of ProgressEvent.
inline void PrintTo(const ProgressEvent &e, std::ostream *out)
{
    *out << "{" << int(e.kind) << ", " << e.name.toStdString() << ", " << e.size << "}";
}

// The temporary name the engine gives the n-th file that process `pid` writes.
inline QString partName(qint64 pid, int n)
{
    return QStringLiteral(".unz%1-%2.part").arg(pid).arg(n);
}

class UnzipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zip.OnProgress = [this](ZipProgressKind kind, const QString &name, qint64 size) {
            progress.append({kind, name, size});
        };
        zip.OnMessage = [this](int code, const QString &text) { messages.append({code, text}); };
    }
    QString writeArchive(const QList<ZipEntry> &entries, const QString &name = QStringLiteral("cd/add-on.zip"))
    {
        return tree.write(name, buildZip(entries));
    }
    // Extracts into game/dest, which exists beforehand as the installer makes it.
    int extract(const QString &archive)
    {
        zip.setZipFileName(archive);
        return zip.Extract(tree.mkdir(QStringLiteral("game/dest")));
    }
    QStringList messageTexts(int code) const
    {
        QStringList out;
        for (const auto &[c, text] : messages)
            if (c == code)
                out << text;
        return out;
    }
    // Every entry below the tree, links not followed, hidden files included.
    QStringList allPaths() const
    {
        QStringList out;
        QDirIterator it(tree.root(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(tree.root()).relativeFilePath(it.next());
        out.sort();
        return out;
    }

    TempTree tree;
    TZipMaster zip;
    QList<ProgressEvent> progress;
    QList<QPair<int, QString>> messages;
};

} // namespace jk::test
