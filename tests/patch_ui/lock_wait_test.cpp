// A toggle while another program holds the stores: the window stays alive
// with a box that names the holder, goes on once the stores are free, and
// Cancel ends the toggle with nothing moved.

#include "tavrin_world.h"

#include "patchmgr/ui/status_texts.h"
#include "platform/qt/lock_wait_boxes.h"
#include "support/lock_box_watch.h"
#include "support/lock_holder.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using jk::test::LockBoxWatch;
using jk::test::PaintWatch;
using jk::test::StoppedLockHolder;

class StoreLockWaitTest : public jk::test::TavrinWindowTest {
protected:
    void SetUp() override
    {
        world.patch(0, QStringLiteral("alpha.gob"), "Alpha", "Level", {"alpha.jkl"});
        form = open();
        select(*form, 0);
        // Taken after the window's first scan, which would wait for it too.
        holder_ = std::make_unique<StoppedLockHolder>(world.tree.path(QStringLiteral("game/Tavrin")),
                                                      QStringLiteral(".tavrin.lock"));
        ASSERT_TRUE(holder_->stopped());
    }

    // Cancel is pressed once the box is up; the error box then says so.
    std::unique_ptr<LockBoxWatch> cancelAtTheBox()
    {
        prompter.expect(QStringLiteral("Cannot lock folder %1: the wait for the program using it was cancelled.")
                            .arg(world.game() + QStringLiteral("Tavrin/")));
        return std::make_unique<LockBoxWatch>(
            [](QMessageBox &box) { QTest::mouseClick(box.button(QMessageBox::Cancel), Qt::LeftButton); },
            [this] { holder_->resume(); });
    }

    QString store() const { return QFileInfo(world.tree.path(QStringLiteral("game/Tavrin"))).canonicalFilePath(); }

    std::unique_ptr<jk::tavrin::MainWindow> form;
    std::unique_ptr<StoppedLockHolder> holder_;
    const jk::LockWaitBoxes boxes{jk::tavrin::lockWaitWording()};
};

TEST_F(StoreLockWaitTest, TheBoxNamesTheHolderTheWindowPaintsAndTheToggleGoesOnOnceFree)
{
    QString said;
    QString button;
    Qt::WindowModality modality = Qt::NonModal;
    bool activeWhileBoxUp = true;
    // Let go only once the list has painted with the box up: the window is alive.
    PaintWatch painted(*form->patchList->viewport(), [&] {
        activeWhileBoxUp = world.inStore(1, QStringLiteral("alpha.gob"));
        EXPECT_TRUE(holder_->finish());
    });
    const LockBoxWatch watch(
        [&](QMessageBox &box) {
            said = box.text();
            button = box.button(QMessageBox::Cancel)->text();
            modality = box.windowModality();
            painted.arm();
            form->patchList->viewport()->update();
        },
        [&] { holder_->resume(); });
    form->activateAction->trigger();

    EXPECT_EQ(said, QStringLiteral("Waiting for another program (process %1) that is using %2...")
                        .arg(QString::number(holder_->pid()), store()));
    EXPECT_EQ(button, QStringLiteral("Cancel"));
    EXPECT_EQ(modality, Qt::ApplicationModal);
    EXPECT_FALSE(activeWhileBoxUp);
    EXPECT_TRUE(world.inStore(1, QStringLiteral("alpha.gob")));
    EXPECT_EQ(cell(*form, 0).data(jk::tavrin::PatchListModel::StateImageRole), 1);
    // Gone by itself; an error box would have failed the scripted prompter.
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible() && widget->objectName() == QLatin1String(jk::LockWaitBoxes::BoxName));
}

TEST_F(StoreLockWaitTest, CancelEndsTheToggleWithNothingMovedAndTheNextOneWorks)
{
    const auto watch = cancelAtTheBox();
    form->activateAction->trigger();
    EXPECT_TRUE(watch->shown());
    EXPECT_TRUE(world.inStore(0, QStringLiteral("alpha.gob")));
    EXPECT_FALSE(world.inStore(1, QStringLiteral("alpha.gob")));
    // The list was not rescanned into emptiness behind a held lock.
    EXPECT_EQ(column(*form), QStringList{"Alpha"});
    EXPECT_EQ(cell(*form, 0).data(jk::tavrin::PatchListModel::StateImageRole), 0);

    // The cancel was that command's: once the holder is gone, the next toggle just runs.
    ASSERT_TRUE(holder_->finish());
    QCoreApplication::processEvents();
    form->activateAction->trigger();
    EXPECT_TRUE(world.inStore(1, QStringLiteral("alpha.gob")));
}

TEST_F(StoreLockWaitTest, ARefreshGivenUpKeepsTheListItHad)
{
    const auto watch = cancelAtTheBox();
    form->refreshAction->trigger();
    EXPECT_TRUE(watch->shown());
    EXPECT_EQ(column(*form), QStringList{"Alpha"});
}

// The wait comes before the list is taken down for the new scan: a view
// whose model is being reset shows no rows, and may not read it meanwhile.
TEST_F(StoreLockWaitTest, TheListStaysUpWhileARefreshWaits)
{
    QAbstractItemModel &model = *form->patchList->model();
    bool resetting = false;
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, form.get(), [&] { resetting = true; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, form.get(), [&] { resetting = false; });
    bool resettingWhileBoxUp = true;
    const LockBoxWatch watch(
        [&](QMessageBox &) {
            resettingWhileBoxUp = resetting;
            holder_->resume();
        },
        [this] { holder_->resume(); });
    form->refreshAction->trigger();
    EXPECT_TRUE(watch.shown());
    EXPECT_FALSE(resettingWhileBoxUp);
    EXPECT_EQ(column(*form), QStringList{"Alpha"});
}

} // namespace
