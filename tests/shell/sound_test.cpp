/*
 * Checks the recording player and the Qt player, which turns a name into a WAV under its folder or
 * resource prefix. After play, current() gives the effect in use, or null when the sound was not
 * found. Loading finishes in the event loop, so tests wait for a settled status before judging it.
 */
#include "platform/qt/qt_sound_player.h"
#include "platform/sound.h"
#include "support/temp_tree.h"

#include <QFile>
#include <QSoundEffect>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using jk::QtSoundPlayer;

// The file decodes whether or not the machine has an audio device, so a
// sound that was found ends up Ready; a wrong source ends in Error.
QSoundEffect::Status settledStatus(const QSoundEffect *effect)
{
    // qWaitFor keeps the event loop running, without which the status might not advance. After 5 s
    // the function answers Loading, so a comparison with Ready fails.
    const bool settled = QTest::qWaitFor(
        [effect] {
            const auto status = effect->status();
            return status != QSoundEffect::Null && status != QSoundEffect::Loading;
        },
        5000);
    return settled ? effect->status() : QSoundEffect::Loading;
}

TEST(RecordingSoundPlayer, KeepsTheNamesInOrder)
{
    jk::RecordingSoundPlayer player;
    jk::SoundPlayer &sounds = player;
    sounds.play("CLICK");
    sounds.play("LAUNCH");
    sounds.play("CLICK");
    EXPECT_EQ(player.played, QStringList({"CLICK", "LAUNCH", "CLICK"}));
}

TEST(QtSoundPlayer, SaysOnceThatThereIsNoAudioDevice)
{
    // Static because a message handler is a plain function pointer, so its lambda cannot capture a
    // local. It outlives one run of the test, hence the clear.
    static QStringList seen;
    seen.clear();
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) { seen << message; });
    {
        QtSoundPlayer player(":/test-sounds/");
        // What the multimedia backend says, on each query and each sound,
        // on a machine without audio.
        for (int i = 0; i < 3; ++i) {
            qWarning("PulseAudioService: pa_context_connect() failed");
            qWarning("No audio device detected");
        }
        qWarning("something else");
    }
    // Put back after the block has destroyed the player, so that the test handler is still there
    // for as long as the player lives.
    qInstallMessageHandler(before);
    // Six audio warnings shrink to one line, while the unrelated one passes unchanged.
    EXPECT_EQ(seen, QStringList({"No audio device: sounds are off.", "something else"}));
}

TEST(QtSoundPlayer, PlaysAWavFromTheResources)
{
    QtSoundPlayer player(":/test-sounds/");
    player.play("tick");
    ASSERT_NE(player.current(), nullptr);
    EXPECT_EQ(player.current()->source(), QUrl("qrc:/test-sounds/tick.wav"));
    EXPECT_EQ(settledStatus(player.current()), QSoundEffect::Ready);
}

TEST(QtSoundPlayer, PlaysAWavFromAFolderAndReusesItsEffect)
{
    jk::test::TempTree tree;
    QFile wav(":/test-sounds/tick.wav");
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    tree.write("sounds/CLICK.wav", wav.readAll());

    QtSoundPlayer player(tree.path("sounds/"));
    player.play("CLICK");
    const QSoundEffect *first = player.current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->source(), QUrl::fromLocalFile(tree.path("sounds/CLICK.wav")));
    EXPECT_EQ(settledStatus(first), QSoundEffect::Ready);
    player.play("CLICK");
    // The same pointer means the second play reused the loaded effect.
    EXPECT_EQ(player.current(), first);
}

TEST(QtSoundPlayer, MissingSoundIsIgnoredAndCutsTheOneBefore)
{
    QtSoundPlayer player(":/test-sounds/");
    player.play("tick");
    // Read again after the next play, so the player has to keep a stopped effect alive.
    const QSoundEffect *tick = player.current();
    ASSERT_NE(tick, nullptr);

    player.play("NO SUCH SOUND");

    EXPECT_EQ(player.current(), nullptr);
    EXPECT_FALSE(tick->isPlaying());
    QtSoundPlayer nowhere("/no/such/folder/");
    nowhere.play("CLICK");
    EXPECT_EQ(nowhere.current(), nullptr);
}

} // namespace
