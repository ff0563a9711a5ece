#pragma once
// A game folder for the tests of patch sets: patches p1.gob ... pN.gob of
// distinct sizes and bytes, each holding an entry of its own (and any shared
// ones a test adds), with a record of every file's bytes, so that a test can
// check after any kill that every patch lies in exactly one store, whole.

#include "patchmgr/core/patch_library.h"
#include "platform/sound.h"
#include "support/gob_builder.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace jk::test {

class SetWorld {
public:
    SetWorld() { tree.mkdir("game/Tavrin/active"); }

    QString game() const { return tree.path("game/"); }
    QString store(int index) const { return tree.path(index ? "game/Tavrin/active/" : "game/Tavrin/"); }

    // Writes pN.gob into the store; `padding` makes it larger (a copy then
    // takes many blocks). Answers its file name.
    QString add(int number, int storeIndex, const QList<QByteArray> &shared = {}, int padding = 0)
    {
        GobBuilder gob;
        gob.info("Name=P" + QByteArray::number(number) + "\r\nType=Level\r\n");
        gob.add("own" + QByteArray::number(number) + ".cog",
                QByteArray(300 + number * 37 + padding, char('a' + number % 26)));
        for (const QByteArray &entry : shared)
            gob.add(entry, "x");
        const QString file = QStringLiteral("p%1.gob").arg(number);
        const QByteArray bytes = gob.build();
        tree.write((storeIndex ? "game/Tavrin/active/" : "game/Tavrin/") + file, bytes);
        bytes_[file] = bytes;
        return file;
    }

    // A library on the game folder whose lock finishes what a killed run left.
    std::unique_ptr<patch::PatchLibrary> library()
    {
        auto lib = std::make_unique<patch::PatchLibrary>(sound);
        lib->GameDir = game();
        return lib;
    }

    // The .gob files of a store, sorted.
    QStringList gobs(int index) const
    {
        QStringList names = QDir(store(index)).entryList({"*.gob"}, QDir::Files | QDir::System);
        names.sort();
        return names;
    }

    // Every patch written lies in exactly one store with its bytes, nothing
    // else is there, and nothing of a switch or a copy is left over.
    void expectWhole() const
    {
        QSet<QString> seen;
        for (int index = 0; index < 2; ++index) {
            for (const QString &name : gobs(index)) {
                EXPECT_TRUE(bytes_.contains(name)) << "unknown file " << name.toStdString();
                EXPECT_FALSE(seen.contains(name)) << name.toStdString() << " lies in both stores";
                seen.insert(name);
                EXPECT_EQ(tree.read((index ? "game/Tavrin/active/" : "game/Tavrin/") + name), bytes_.value(name))
                    << name.toStdString() << " changed";
            }
            // The journal stays, empty, for the next switch to write over.
            for (const QFileInfo &file : QDir(store(index)).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
                EXPECT_TRUE(file.fileName().endsWith(".gob") || file.fileName() == ".tavrin.lock"
                            || (file.fileName() == ".switch-journal" && file.size() == 0))
                    << "left over: " << file.fileName().toStdString();
        }
        EXPECT_EQ(seen.size(), bytes_.size()) << "a patch is lost";
    }

    TempTree tree;
    RecordingSoundPlayer sound;

private:
    QMap<QString, QByteArray> bytes_;
};

} // namespace jk::test
