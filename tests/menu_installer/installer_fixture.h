#pragma once
// A CD folder and a game folder in a temporary tree, the installer with a
// recording progress sink, a scripted prompter and the engine of this build.

#include "menu/catalogue/file_listing.h"
#include "menu/core/installer.h"
#include "platform/errors.h"
#include "support/file_faults.h"
#include "support/scripted_prompter.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QDirIterator>
#include <QStringList>
#include <gtest/gtest.h>

namespace jk::test {

// Writes down what the progress window is told, one line per change.
class RecordingSink : public menu::ProgressSink {
public:
    QStringList events;
    bool visible = false;
    QList<int> positions; // every bar position set, in order

    void showProgress() override
    {
        if (!visible)
            events << QStringLiteral("show");
        visible = true;
    }
    void closeProgress() override
    {
        events << QStringLiteral("close");
        visible = false;
    }
    void setLabel(const QString &text) override { events << QStringLiteral("label ") + text; }
    void setBar(int minimum, int maximum, int position) override
    {
        events << QStringLiteral("bar %1..%2 at %3").arg(minimum).arg(maximum).arg(position);
        positions << position;
    }
};

class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zip.Engines = {QStringLiteral(JK_UNZDLL_BUILD_PATH)};
        gamePath = tree.mkdir(QStringLiteral("game")) + u'/';
        installer.eventInterval = 0;
        installer.pumpEvents = [this] {
            ++eventPasses;
            if (onEvents)
                onEvents();
        };
    }
    void TearDown() override { files::testing::clearFaults(); }

    // Lists a CD folder as the browser does and chooses `names` (all when
    // empty) for the game folder `gamePath`.
    menu::InstallChoice choose(const QString &folder, const QStringList &names = {}, const QString &mask = "*.*")
    {
        const QString path = QDir::cleanPath(tree.path(folder));
        listing.ReadFolder(path, mask);
        listing.SortFiles(SortByName, true);
        QList<int> selected;
        for (int row = 0; row < listing.Count(); ++row)
            if (names.isEmpty() || names.contains(listing.GetFileName(row)))
                selected << row;
        return menu::takeChoice(listing, selected, menu::GetNextItemIndex(selected, listing.Count(), -1), path,
                                gamePath);
    }

    QString game(const QString &relative = {}) const { return gamePath + relative; }

    // Every entry below a folder of the tree, hidden ones included, but for
    // the install journal's folder .velmora (its own tests look into it).
    QStringList allBelow(const QString &relative) const
    {
        QStringList out;
        const QString base = tree.path(relative);
        QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(base).relativeFilePath(it.next());
            if (path != u".velmora" && !path.startsWith(u".velmora/"))
                out << path;
        }
        out.sort();
        return out;
    }

    TempTree tree;
    ScriptedPrompter prompter;
    RecordingSink sink;
    TZipMaster zip;
    menu::Installer installer{prompter, sink, zip};
    TFileListing listing;
    QString gamePath; // with its trailing delimiter
    int eventPasses = 0;
    std::function<void()> onEvents;
};

} // namespace jk::test
