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

// One row as "state|name|type|conflicts": state 0 inactive, 1 active, 2
// clashing; the names the row clashes with as the conflict pass found them.
inline QString describe(const patch::PatchLibrary &library, int row)
{
    const patch::PatchRow &r = library.Rows()[size_t(row)];
    const int state = r.state == patch::PatchState::Active ? 1 : r.state == patch::PatchState::Clashing ? 2 : 0;
    QStringList conflicts;
    for (int other : library.ConflictRows(row))
        conflicts.append(library.Rows()[size_t(other)].patch->Name);
    return QStringLiteral("%1|%2|%3|%4").arg(state).arg(r.patch->Name, r.patch->Value("Type"), conflicts.join("; "));
}

inline QStringList describeRows(const patch::PatchLibrary &library)
{
    QStringList lines;
    for (int row = 0; row < int(library.Rows().size()); ++row)
        lines.append(describe(library, row));
    return lines;
}

// The row whose patch has that Name; -1 when none.
inline int rowNamed(const patch::PatchLibrary &library, const QString &name)
{
    for (size_t i = 0; i < library.Rows().size(); ++i)
        if (library.Rows()[i].patch->Name == name)
            return int(i);
    return -1;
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
