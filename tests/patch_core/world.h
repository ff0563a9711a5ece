#pragma once
// Small game folders with patches in both stores, for the library's tests.

#include "patchmgr/core/patch_library.h"
#include "platform/codepage.h"
#include "support/gob_builder.h"
#include "support/temp_tree.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace jk::test {

struct SamplePatch {
    int store;    // 0 inactive, 1 active
    QString file; // file name in the store
    QList<QByteArray> entries;
    QByteArray info; // patchinfo.txt, none when empty
};

inline QString storeFolder(int store)
{
    return store ? "Tavrin/active/" : "Tavrin/";
}

// `game` is the game folder below the tree's root, "" for the root itself.
inline void writePatch(TempTree &tree, const SamplePatch &sample, const QString &game = {})
{
    GobBuilder gob;
    for (const QByteArray &entry : sample.entries)
        gob.add(entry, "data");
    if (!sample.info.isEmpty())
        gob.info(sample.info);
    gob.writeTo(tree.path(game + storeFolder(sample.store) + sample.file));
}

// Patch named by its caption: "Name=<caption>", files <caption>.gob.
inline SamplePatch named(int store, const QString &caption, QList<QByteArray> entries, const QByteArray &type = "Level")
{
    return {store, caption + ".gob", std::move(entries),
            "Name=" + toWindows1252(caption) + "\r\nType=" + type + "\r\n"};
}

// One row as "state|caption|type|conflicts".
inline QString describe(const patch::PatchRow &row)
{
    return QStringLiteral("%1|%2|%3|%4").arg(row.stateImage).arg(row.caption, row.type, row.conflicts);
}

inline QStringList describeRows(const patch::PatchLibrary &library)
{
    QStringList lines;
    for (const patch::PatchRow &row : library.rows())
        lines.append(describe(row));
    return lines;
}

// The .gob files of both stores, each as "store/file", sorted.
inline QStringList storeContents(const TempTree &tree)
{
    QStringList files;
    for (int store = 0; store < 2; ++store)
        for (const QString &name : tree.list(storeFolder(store)))
            if (name.endsWith(".gob", Qt::CaseInsensitive))
                files.append(QString::number(store) + "/" + name);
    files.sort();
    return files;
}

} // namespace jk::test
