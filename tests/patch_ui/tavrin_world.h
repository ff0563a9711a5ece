#pragma once
// A game folder with both stores and a registry of its own, for driving the
// real windows.

#include "support/gob_builder.h"
#include "support/recording_shell.h"
#include "support/scoped_env.h"
#include "support/scripted_prompter.h"
#include "support/temp_tree.h"

#include "patchmgr/core/patch_library.h"
#include "patchmgr/ui/main_window.h"
#include "platform/registry.h"
#include "platform/sound.h"

#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace jk::test {

class TavrinWorld {
public:
    TavrinWorld()
    {
        tree.mkdir(QStringLiteral("game/Tavrin/active"));
        Registry reg(RootKey::LocalMachine);
        EXPECT_TRUE(reg.openKey(patch::GameRegistryKey, true));
        reg.writeString(QStringLiteral("Install Path"), game());
    }
    QString game() const { return tree.path(QStringLiteral("game/")); }
    // A patch file in a store (0 inactive, 1 active) with the given entries.
    QString patch(int store, const QString &file, const QByteArray &name, const QByteArray &type,
                  const QList<QByteArray> &entries)
    {
        GobBuilder gob;
        if (!name.isEmpty())
            gob.info("Name=" + name + "\r\nType=" + type + "\r\n");
        for (const QByteArray &entry : entries)
            gob.add(entry, "x");
        return gob.writeTo(storeFile(store, file));
    }
    QString storeFile(int store, const QString &file) const
    {
        return tree.path((store ? QStringLiteral("game/Tavrin/active/") : QStringLiteral("game/Tavrin/")) + file);
    }
    bool inStore(int store, const QString &file) const { return QFileInfo::exists(storeFile(store, file)); }

    TempTree tree;
    ScopedEnv registry{"JK_ADDONS_REGISTRY", tree.path(QStringLiteral("registry"))};
    // An empty Wine prefix, so the machine's own never answers for the game.
    ScopedEnv winePrefix{"WINEPREFIX", tree.mkdir(QStringLiteral("wine"))};
    // Deleted patches go to a trash of the test's own.
    ScopedEnv dataHome{"XDG_DATA_HOME", tree.mkdir(QStringLiteral("data"))};
};

// A window test's outside world: the folders and hives, the answers to its
// boxes, and the sounds and programs it starts; and the window's list.
class TavrinWindowTest : public ::testing::Test {
protected:
    TavrinWindowTest() { setApplicationTitle(QStringLiteral("Tavrin")); }

    // The main window, shown.
    std::unique_ptr<tavrin::MainWindow> open(Shell *useShell = nullptr)
    {
        auto window = std::make_unique<tavrin::MainWindow>(prompter, sound, useShell ? *useShell : shell);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // The texts the list shows in one column, top to bottom.
    static QStringList column(const tavrin::MainWindow &window, int col = 0)
    {
        const QAbstractItemModel *model = window.patchList->model();
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, col).data().toString();
        return texts;
    }
    static int rowOf(const tavrin::MainWindow &window, const QString &caption)
    {
        return int(column(window).indexOf(caption));
    }
    static QModelIndex cell(const tavrin::MainWindow &window, int row, int col = 0)
    {
        return window.patchList->model()->index(row, col);
    }
    // Makes the row current and selected, as a click on it does.
    static void select(tavrin::MainWindow &window, int row) { window.patchList->setCurrentIndex(cell(window, row)); }
    static QString selectedCaption(const tavrin::MainWindow &window)
    {
        const int row = window.selectedRow();
        return row < 0 ? QString() : cell(window, row).data().toString();
    }
    static QPoint rowCentre(const tavrin::MainWindow &window, int row)
    {
        return window.patchList->visualRect(cell(window, row)).center();
    }
    static void clickHeader(tavrin::MainWindow &window, int section)
    {
        QHeaderView *header = window.patchList->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    }

    TavrinWorld world;
    ScriptedPrompter prompter;
    RecordingSoundPlayer sound;
    RecordingShell shell;
};

} // namespace jk::test
