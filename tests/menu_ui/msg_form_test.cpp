// The progress window and the browser's ways into the installer, offscreen.

#include "menu_world.h"

#include "menu/core/settings.h"
#include "menu/ui/directory_list.h"
#include "menu/ui/file_list.h"
#include "menu/ui/install_runner.h"
#include "menu/ui/main_form.h"
#include "menu/ui/msg_form.h"
#include "platform/registry.h"
#include "support/scripted_prompter.h"
#include "support/zip_builder.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using jk::menu::TMainForm;
using jk::menu::TMsgForm;

// Answers as scripted and notes whether the progress window showed at each box.
class WatchingPrompter : public jk::test::ScriptedPrompter {
public:
    // It is set at the end of SetUp, after the window exists. Until then a box counts as shown
    // without a progress window.
    const TMsgForm *msgForm = nullptr;
    QList<bool> visibleAtBox;
    jk::BoxButton ask(const jk::MessageBox &box) override
    {
        // The state is noted before the scripted answer is given, so visibleAtBox holds one entry
        // per box in the order they were asked.
        visibleAtBox << (msgForm && msgForm->isVisible());
        return ScriptedPrompter::ask(box);
    }
};

// MenuWorld is a base class, so its folders, registry and engine are built before the form below
// and are still there while the form is destroyed.
class MsgFormTest : public ::testing::Test, protected jk::test::MenuWorld {
protected:
    void SetUp() override
    {
        cd = makeCd();
        // makeCd writes 3000 plain bytes under this name. They are replaced by a real archive with
        // one entry, so that ROBE is the one zip on the CD that can be unpacked.
        tree.write("cd/SKINS/ROBE.ZIP", jk::test::buildZip({jk::test::ZipEntry::file("robe.mat", "robe")}));
        QDir::setCurrent(cd);
        ASSERT_TRUE(jk::Registry(jk::RootKey::CurrentUser).openKey(jk::menu::SettingsKey, true));
        form = std::make_unique<TMainForm>(prompter, engine, cd);
        form->setLangExt(QStringLiteral(".GER"));
        // The slash at the end matters: the tests join "EPISODE/" straight onto this path.
        form->settings.GamePath = tree.mkdir("game") + u'/';
        msgForm = new TMsgForm(form.get());
        prompter.msgForm = msgForm;
        new jk::menu::InstallRunner(*form, *msgForm, prompter, nullptr);
        form->show();
        form->activateWindow();
        // Key presses and focus need an active window. A failed assertion here ends SetUp, and
        // gtest then skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void enterFolder(const QString &path)
    {
        form->Dirs->setDirectory(path);
        // The file mask follows the folder, so this also checks that the change took effect. A
        // failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(form->FileMask(), path.contains("LEVELS") ? "*.GOB" : "*.ZIP");
    }

    void doubleClickRow(int row)
    {
        // visualRect answers in viewport coordinates, which is why the click below goes to the
        // viewport and not to the list itself.
        const QRect rect = form->FileList->visualRect(form->FileList->model()->index(row, 0));
        QTest::mouseDClick(form->FileList->viewport(), Qt::LeftButton, {}, rect.center());
    }

    QString cd;
    WatchingPrompter prompter;
    std::unique_ptr<TMainForm> form;
    TMsgForm *msgForm = nullptr;
};

TEST_F(MsgFormTest, ProgressWindowIsASmallToolWindowWithLabelOverBar)
{
    EXPECT_EQ(msgForm->windowTitle(), QStringLiteral("Installiere"));
    EXPECT_TRUE(msgForm->windowFlags() & Qt::Tool);
    EXPECT_EQ(msgForm->size(), QSize(368, 37));
    EXPECT_EQ(msgForm->Label1->geometry(), QRect(0, 0, 368, 17));
    EXPECT_EQ(msgForm->Label1->alignment(), Qt::AlignCenter);
    // The bar ends at 17 + 21 = 38, one pixel below the window's height of 37.
    EXPECT_EQ(msgForm->ProgressBar1->geometry(), QRect(0, 17, 368, 21));
    EXPECT_EQ(msgForm->ProgressBar1->minimum(), 0);
    EXPECT_EQ(msgForm->ProgressBar1->maximum(), 100);
    EXPECT_FALSE(msgForm->isVisible());

    msgForm->showProgress();
    EXPECT_TRUE(msgForm->isVisible());
    EXPECT_FALSE(msgForm->isModal());
    msgForm->setLabel("a->b");
    // The checks below read the second number back as the maximum and the third as the value.
    msgForm->setBar(1, 3, 2);
    EXPECT_EQ(msgForm->Label1->text(), "a->b");
    // The bar takes its values when the window next processes its events.
    ASSERT_TRUE(QTest::qWaitFor([&] { return msgForm->ProgressBar1->value() == 2; }));
    EXPECT_EQ(msgForm->ProgressBar1->maximum(), 3);
    msgForm->closeProgress();
    EXPECT_FALSE(msgForm->isVisible());
}

TEST_F(MsgFormTest, DoubleClickOnAGobInstallsWithTheProgressWindowShowing)
{
    enterFolder(tree.path("cd/LEVELS/MULTI"));
    const QString source = tree.path("cd/LEVELS/MULTI/arena.gob");
    prompter.expect(source + " -> " + form->settings.GamePath + "EPISODE/");
    prompter.expect(QStringLiteral("Installierung abgeschlossen!"));
    doubleClickRow(0);
    EXPECT_EQ(tree.read("game/EPISODE/arena.gob"), "g");
    // Two boxes came up, the question and the closing message, and the progress window showed
    // behind both. It is gone once the double click returns.
    EXPECT_EQ(prompter.visibleAtBox, (QList<bool>{true, true}));
    EXPECT_FALSE(msgForm->isVisible());
}

TEST_F(MsgFormTest, EnterAndTheMenuEntryInstallTheSelectedZips)
{
    enterFolder(tree.path("cd/SKINS"));
    form->FileList->setFocus();
    form->FileList->selectAll();
    // Mask.zip and ahsoka.ZIP are no archives: the component says so, then finds nothing.
    for (const char *name : {"ahsoka.ZIP", "Mask.zip"}) {
        prompter.expect("Error Msg from DLL: " + tree.path("cd/SKINS/") + name + ": Unrecognized archive format");
        prompter.expect(QStringLiteral("Fehler: keine Dateien in der ZIP Datei."));
    }
    // ROBE.ZIP unpacks without a box of its own, and the closing message comes once for the whole
    // selection, not once per archive.
    prompter.expect(QStringLiteral("Installierung abgeschlossen!"));
    QTest::keyClick(form->FileList, Qt::Key_Return);
    EXPECT_EQ(tree.read("game/ROBE/robe.mat"), "robe");
    EXPECT_FALSE(msgForm->isVisible());

    // "Installieren" runs the same installer; the file there is kept, as the engine says.
    form->FileList->clearSelection();
    // The rows are ahsoka.ZIP, Mask.zip and ROBE.ZIP, sorted without regard to case, so row 2 is
    // the real archive.
    form->FileList->selectRow(2);
    prompter.expect(QStringLiteral("Error Msg from DLL: 1 file already exists and was kept: robe.mat"));
    prompter.expect(QStringLiteral("Installierung abgeschlossen!"));
    // The action is enabled by hand, so this test says nothing about when the form enables it.
    form->Install->setEnabled(true);
    form->Install->trigger();
    EXPECT_EQ(tree.read("game/ROBE/robe.mat"), "robe");
}

TEST_F(MsgFormTest, FocusedRowWithoutGameFolderAsksForTheConfiguration)
{
    form->settings.GamePath.clear();
    enterFolder(tree.path("cd/LEVELS/MULTI"));
    prompter.expect(QStringLiteral("Wählen Sie erst ihr Jedi Knight Verzeichnis in der Konfiguration aus."));
    doubleClickRow(0);
    // A single entry, false: the missing game folder is noticed before the progress window opens.
    EXPECT_EQ(prompter.visibleAtBox, QList<bool>{false});
    EXPECT_FALSE(tree.exists("game/EPISODE"));
}

} // namespace
