// The journal where things go wrong: installs killed half-way, a game
// folder that cannot be written, a full disk, a damaged or planted journal.

#include "journal_fixture.h"

#include "support/errors.h"
#include "support/killed_child.h"
#include "support/zip_builder.h"

#include <sys/statvfs.h>
#include <unistd.h>

namespace jk::test {
namespace {

// Fills the disk of `path` to its last byte with one file.
void fill(const QString &path)
{
    // A failed ASSERT leaves only this function, not the test that called it. The flush after each
    // block matters because QFile buffers: a write alone can succeed with bytes the disk no longer
    // takes.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    while (file.write(block) == block.size() && file.flush()) {}
    file.close();
}

// Each case runs the same install in a child process, kills it at another point, and then removes
// the install by what the journal says. BETA.GOB and Keep.txt belong to the player, so the removal
// has to bring back the first and leave the second alone.
TEST_F(JournalTest, AnInstallKilledAtAnyPointCanBeRemoved)
{
    tree.write("game/EPISODE/BETA.GOB", "the player's own beta");
    tree.write("game/EPISODE/Keep.txt", "kept");
    tree.write("cd/LEVELS/MULTI/BETA.GOB", noiseBytes(300000, 2));
    tree.write("cd/LEVELS/MULTI/BETA.TXT", noiseBytes(300000, 3));
    tree.write("cd/SKINS/ROBE.ZIP", buildZip({ZipEntry::file("a.mat", "a"), ZipEntry::file("mats/b.mat", "b"),
                                              ZipEntry::file("mats/c.mat", noiseBytes(300000, 4))}));
    // Taken once for all the cases: each removal must restore exactly this state, which is also
    // where the next case starts.
    const TreeSnapshot before = gameTree();

    // Where the child dies, told by what it is at.
    const struct {
        const char *name;
        const char *folder;
        bool zipCommit; // once the records of the ZIP's last files are on disk, before they take their names
        // Empty for the case that dies at a commit instead, so it is tested before it is called;
        // calling an empty std::function throws.
        std::function<bool(const RecordingSink &)> atEvents;
    } cases[] = {
        {"copying the GOB", "cd/LEVELS/MULTI", false, [](const RecordingSink &) { return true; }},
        {"copying its text after the GOB took its place", "cd/LEVELS/MULTI", false,
         [](const RecordingSink &s) { return s.events.filter("BETA.TXT").size() > 0; }},
        {"after a ZIP's file is recorded, before it takes its place", "cd/SKINS", true, {}},
        {"writing a ZIP's entry", "cd/SKINS", false,
         [](const RecordingSink &s) { return s.events.contains("label mats/c.mat"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const KilledChild killed = killHalfWay([&](const std::function<void()> &halfWay) {
            // The handler already set is kept and called first, so its records are in the journal
            // by the time the wrapper looks there.
            const TZipMaster::CommitHandler commit = zip.OnCommit;
            zip.OnCommit = [&] {
                commit();
                // mats/c.mat is the archive's last entry. Waiting for its name in the journal lets
                // a commit that covers only earlier entries pass without killing the child.
                if (c.zipCommit && tree.read("game/.velmora/journal").contains("mats/c.mat"))
                    halfWay();
            };
            onEvents = [&] {
                if (c.atEvents && c.atEvents(sink))
                    halfWay();
            };
            prompter.expect(arrow("cd/LEVELS/MULTI/BETA.GOB"));
            installer.install(choose(c.folder));
        });
        // A child that ended before its point would leave a finished install, and the case would
        // prove nothing about a killed one.
        ASSERT_TRUE(killed.reachedHalfWay);
        ASSERT_TRUE(killed.killed);
        // Exactly one: the killed install was recorded before it died, and the case before left
        // none behind.
        ASSERT_EQ(installs().size(), 1);
        // The kill must have left some trace in the game folder, or the removal below would have
        // nothing to undo.
        EXPECT_NE(gameTree(), before);
        removeAll();
        EXPECT_EQ(gameTree(), before); // leftovers of the killed copy included
        // The player's BETA.GOB is back in its place by now, so no backup of it may stay behind.
        EXPECT_EQ(backups(), QStringList{});
    }
}

// Another process at work on an install, paused with a ZIP half-unpacked
// while its box waits for the user: the journal stays free for others, and
// only that install cannot be removed until the process ends.
TEST_F(JournalTest, AnInstallAtWorkElsewhereIsLeftAloneAndTheJournalStaysFree)
{
    tree.write("cd/LEVELS/MULTI/A.GOB", "a");
    // A finished install from before, which is removed further down while the other process is
    // still at work.
    installRows("cd/LEVELS/MULTI", {"A.GOB"}, {arrow("cd/LEVELS/MULTI/A.GOB")});
    const int earlier = installs()[0].id;
    tree.write("game/KEEP/kept.txt", "the player's");
    // The order of the entries matters: new.txt is in place before kept.txt meets the player's
    // file and brings up the box, so the pause falls with one file unpacked and one still open.
    tree.write("cd/SKINS/KEEP.ZIP", buildZip({ZipEntry::file("new.txt", "new"), ZipEntry::file("kept.txt", "zip's")}));

    int atWork = 0;
    // The first function runs in the child up to halfWay(). The second runs here while the child
    // is paused there, and the child is killed afterwards.
    const KilledChild killed = killHalfWay(
        [&](const std::function<void()> &halfWay) {
            // The box for the kept file comes while the extraction runs.
            class Pausing : public ScriptedPrompter {
            public:
                std::function<void()> pause;
                BoxButton ask(const MessageBox &box) override
                {
                    // Pausing comes before the answer, so the child dies with its box still open
                    // and kept.txt is never decided.
                    pause();
                    return ScriptedPrompter::ask(box);
                }
            } boxes;
            boxes.pause = halfWay;
            menu::Installer other(boxes, sink, zip);
            other.install(choose("cd/SKINS", {"KEEP.ZIP"}));
        },
        [&] {
            const QList<menu::InstalledAddOn> all = installs();
            // The unfinished install is listed already, after the earlier one; its number is what
            // the refusal below has to name.
            ASSERT_EQ(all.size(), 2);
            atWork = all[1].id;
            EXPECT_TRUE(tree.exists("game/KEEP/new.txt"));
            const menu::RemovalOutcome refused = remove(atWork);
            EXPECT_FALSE(refused.complete);
            EXPECT_EQ(refused.notes, QStringList{QStringLiteral("Die Installierung %1 läuft noch.").arg(atWork)});
            EXPECT_TRUE(tree.exists("game/KEEP/new.txt"));
            // Others install and remove meanwhile.
            EXPECT_TRUE(remove(earlier).complete);
            // A.GOB goes in once more after its removal, as a new install. Its record has to
            // outlive the kill of the other process.
            installRows("cd/LEVELS/MULTI", {"A.GOB"}, {arrow("cd/LEVELS/MULTI/A.GOB")});
        });
    ASSERT_TRUE(killed.reachedHalfWay && killed.killed);
    // These are the killed install and the second one of A.GOB; the first one of A.GOB was removed
    // during the pause.
    ASSERT_EQ(installs().size(), 2);
    // The process that held the install is gone, so the removal refused before has to go through
    // now.
    removeAll();
    // What was unpacked, new.txt, is gone, while kept.txt and the folder KEEP were there before
    // the install and stay.
    EXPECT_EQ(allBelow("game"), (QStringList{"KEEP", "KEEP/kept.txt"}));
    EXPECT_EQ(tree.list("game/.velmora"), QStringList{"journal"}); // nor the killed one's mark
}

TEST_F(JournalTest, AReadOnlyGameFolderStopsTheInstallWithTheReason)
{
    tree.write("cd/LEVELS/MULTI/BETA.GOB", "the add-on's");
    tree.write("cd/SKINS/ROBE.ZIP", buildZip({ZipEntry::file("robe.mat", "r")}));
    tree.write("game/EPISODE/OLD.GOB", "old");
    // The game's folders may live elsewhere, writable: still nothing goes in.
    tree.mkdir("elsewhere/EPISODE");
    // The link leads out of the folder that becomes read-only, to a place that stays writable. A
    // file that turned up there would show that the install went on in spite of the failure.
    ASSERT_EQ(::symlink(QFile::encodeName(tree.path("elsewhere/EPISODE")).constData(),
                        QFile::encodeName(tree.path("game/ELSEWHERE")).constData()),
              0);
    const TreeSnapshot before = gameTree();
    {
        // The game folder is mounted onto itself and then made read-only, which holds for root
        // too, unlike permission bits. The mount lasts to the end of this block, so the folder can
        // be written again below.
        ScopedMount readOnly(ScopedMount::Bind, tree.path("game"), tree.path("game"));
        if (!readOnly.mounted() || !readOnly.makeReadOnly())
            GTEST_SKIP() << "a read-only game folder needs the right to mount: " << readOnly.failure();
        // No journal exists yet, so making its folder is the first thing to fail and the message
        // names .velmora. With a journal there, further down, it names the journal file and its
        // writing.
        EXPECT_EQ(errorOf([&] { installer.install(choose("cd/LEVELS/MULTI")); }),
                  "Das Installationsprotokoll " + game(".velmora")
                      + " kann nicht angelegt werden: Read-only file system");
        // The way through the archive has to stop at the same point as the plain copy, before
        // anything is unpacked.
        EXPECT_EQ(errorOf([&] { installer.install(choose("cd/SKINS")); }),
                  "Das Installationsprotokoll " + game(".velmora")
                      + " kann nicht angelegt werden: Read-only file system");
    }
    EXPECT_EQ(gameTree(), before);
    EXPECT_EQ(tree.list("elsewhere/EPISODE"), QStringList{});

    // With a journal there, its writing fails; a removal keeps what it cannot undo.
    installRows("cd/LEVELS/MULTI", {"BETA.GOB"}, {arrow("cd/LEVELS/MULTI/BETA.GOB")});
    const TreeSnapshot installed = gameTree();
    {
        ScopedMount readOnly(ScopedMount::Bind, tree.path("game"), tree.path("game"));
        ASSERT_TRUE(readOnly.mounted() && readOnly.makeReadOnly());
        tree.write("cd/LEVELS/MULTI/NEW.GOB", "new");
        EXPECT_EQ(errorOf([&] { installer.install(choose("cd/LEVELS/MULTI", {"NEW.GOB"})); }),
                  "Das Installationsprotokoll " + game(".velmora/journal")
                      + " kann nicht geschrieben werden: Read-only file system");
        // The removal has to write to the journal as well. It fails at that, and the snapshot
        // compared below shows that no file was taken away first.
        EXPECT_EQ(errorOf([&] { remove(installs()[0].id); }),
                  "Das Installationsprotokoll " + game(".velmora/journal")
                      + " kann nicht geschrieben werden: Read-only file system");
    }
    EXPECT_EQ(gameTree(), installed);
    // The refused removal cost nothing: once the folder is writable, the same install comes out
    // completely.
    removeAll();
    EXPECT_EQ(gameTree(), before);
}

TEST_F(JournalTest, AFullDiskStopsTheInstallBeforeAnyFileIsPlaced)
{
    // Mounted before anything is written below game, since a mount hides what the folder held
    // before.
    ScopedMount disk(ScopedMount::Tmpfs, tree.mkdir("game"), "size=256k");
    if (!disk.mounted())
        GTEST_SKIP() << "a full disk needs the right to mount: " << disk.failure();
    tree.write("cd/LEVELS/MULTI/BETA.GOB", "the add-on's, small");

    // The player's beta fills most of the disk: its backup does not fit.
    tree.write("game/EPISODE/BETA.GOB", noiseBytes(160 * 1024));
    TreeSnapshot before = gameTree();
    EXPECT_EQ(errorOf([&] { installer.install(choose("cd/LEVELS/MULTI")); }),
              "Von " + game("EPISODE/BETA.GOB")
                  + " kann keine Sicherungskopie angelegt werden: No space left on device");
    EXPECT_EQ(gameTree(), before); // the add-on's copy waiting beside it is gone too
    EXPECT_EQ(backups(), QStringList{});
    // The install may or may not have left a record at this point; if it did, the record must not
    // claim a file.
    EXPECT_TRUE(installs().isEmpty() || installs()[0].files == 0);
    removeAll();

    // A disk full to the last byte: the journal itself cannot grow.
    QFile::remove(tree.path("game/EPISODE/BETA.GOB"));
    // Without its folder the journal has to be started anew on the full disk. It goes before the
    // filling, or its space would be free again afterwards.
    QDir(tree.path("game/.velmora")).removeRecursively();
    fill(tree.path("game/filler"));
    before = gameTree();
    EXPECT_EQ(errorOf([&] { installer.install(choose("cd/LEVELS/MULTI")); }),
              "Das Installationsprotokoll " + game(".velmora/journal")
                  + " kann nicht geschrieben werden: No space left on device");
    EXPECT_EQ(gameTree(), before);
}

// Where the install's folder would go the player has something else: the
// install stops, and the journal claims nothing of it, so that neither the
// list nor a removal keeps an install that made nothing.
TEST_F(JournalTest, AFolderTheInstallCouldNotMakeIsNotItsOwn)
{
    tree.write("cd/LEVELS/MULTI/BETA.GOB", "the add-on's");
    tree.mkdir("game");
    const QByteArray episode = QFile::encodeName(tree.path("game/EPISODE"));
    const struct {
        const char *what;
        // Gives 0 on success, as mkfifo and symlink do, so that one check below serves all the
        // cases.
        std::function<int()> plant;
    } cases[] = {
        {"a file",
         [&] {
             tree.write("game/EPISODE", "the player's");
             return 0;
         }},
        {"a FIFO", [&] { return ::mkfifo(episode.constData(), 0644); }},
        {"a link that leads nowhere", [&] { return ::symlink("nowhere", episode.constData()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.plant(), 0);
        const TreeSnapshot before = gameTree();
        EXPECT_EQ(errorOf([&] { installer.install(choose("cd/LEVELS/MULTI")); }), "I/O error 183: " + game("EPISODE/"));
        EXPECT_EQ(installs().size(), 0);
        EXPECT_EQ(gameTree(), before);

        // A journal from before that claims it: its removal is complete and
        // leaves the player's entry alone.
        tree.write("game/.velmora/journal",
                   "velmora-journal\t1\nbegin\t7\t2026-01-02T03:04:05Z\t/cd/X.GOB\tEPISODE\nfolder\t7\tEPISODE\n");
        // The record claims EPISODE as a folder made by install 7, but what stands there is no
        // folder. The removal must take that as nothing left to undo, neither deleting the entry
        // nor reporting it as a failure.
        const menu::RemovalOutcome outcome = remove(7);
        EXPECT_TRUE(outcome.complete) << outcome.notes.join(u'\n').toStdString();
        EXPECT_EQ(installs().size(), 0);
        EXPECT_EQ(gameTree(), before);
        // unlink takes away the file, the FIFO or the link itself and does not follow the link.
        // The next case plants its own entry under the same name, so this has to succeed.
        ASSERT_EQ(::unlink(episode.constData()), 0);
    }
}

TEST_F(JournalTest, ADamagedJournalIsNamedAndNothingIsTouched)
{
    tree.write("cd/LEVELS/MULTI/BETA.GOB", "the add-on's");
    // The text is 14 bytes long, the size given in the first case's record, so the size alone
    // would not keep a removal from taking this file for an installed one.
    tree.write("outside.txt", "not the game's");
    // Has the form of a proper hash, so that in the cases using it something else is what makes
    // the line wrong.
    const QByteArray hash(40, 'a');
    const QByteArray begin = "begin\t1\t2026-01-02T03:04:05Z\t/cd/X.GOB\tEPISODE\n";
    const struct {
        QByteArray text;
        QString error;
    } cases[] = {
        {"velmora-journal\t1\n" + begin + "file\t1\t../../outside.txt\t14\t" + hash + "\t-\t-\n",
         "ist beschädigt (Zeile 3)."},
        {"velmora-journal\t1\n" + begin + "file\t1\t/etc/passwd\t14\t" + hash + "\t-\t-\n",
         "ist beschädigt (Zeile 3)."},
        {"velmora-journal\t1\n" + begin + "folder\t1\t.velmora\n", "ist beschädigt (Zeile 3)."},
        {"velmora-journal\t1\n" + begin + "file\t1\tEPISODE/X.GOB\t14\tnot-a-hash\t-\t-\n",
         "ist beschädigt (Zeile 3)."},
        {"velmora-journal\t1\n" + begin + "file\t1\tEPISODE/X.GOB\t14\t" + hash + "\t-\tfile\t../x\t3\t" + hash + "\n",
         "ist beschädigt (Zeile 3)."},
        {"velmora-journal\t1\nfolder\t2\tEPISODE\n", "ist beschädigt (Zeile 2)."},
        {"velmora-journal\t1\n" + begin + begin, "ist beschädigt (Zeile 3)."},
        {"velmora-journal\t1\n" + begin + "rename\t1\ta\tb\n", "ist beschädigt (Zeile 3)."},
        {"something else\n", "ist beschädigt (Zeile 1)."},
        {"velmora-journal\t2\n", "stammt von einer neueren Version des Programms und wird nicht verändert."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        tree.write("game/.velmora/journal", c.text);
        const QString expected = "Das Installationsprotokoll " + game(".velmora/journal") + ' ' + c.error;
        // Listing, removing and installing each read the journal first, so all three have to give
        // the same message.
        EXPECT_EQ(errorOf([&] { installs(); }), expected);
        EXPECT_EQ(errorOf([&] { remove(1); }), expected);
        EXPECT_EQ(errorOf([&] { installer.install(choose("cd/LEVELS/MULTI")); }), expected);
        // Equal byte for byte: a journal that cannot be understood is neither mended nor added to.
        EXPECT_EQ(tree.read("game/.velmora/journal"), c.text);
        EXPECT_EQ(allBelow("game"), QStringList{});
        EXPECT_EQ(tree.read("outside.txt"), "not the game's");
    }
}

// A FIFO or a link where the journal should be is named for what it is;
// nothing is read or written through it, and nothing installed.
TEST_F(JournalTest, AJournalThatIsNoRegularFileIsNamedForWhatItIs)
{
    tree.write("cd/LEVELS/MULTI/BETA.GOB", "the add-on's");
    // A proper, empty journal: if the link to it were followed, reading would succeed and nothing
    // would show that the wrong file was used.
    tree.write("outside.txt", "velmora-journal\t1\n");
    tree.mkdir("game/.velmora");
    const QByteArray planted = QFile::encodeName(game(".velmora/journal"));
    const QByteArray outside = QFile::encodeName(tree.path("outside.txt"));
    const struct {
        const char *what;
        std::function<int()> plant;
        QString kind;
    } cases[] = {
        {"a FIFO", [&] { return ::mkfifo(planted.constData(), 0644); }, "ein FIFO"},
        {"a link to a journal outside", [&] { return ::symlink(outside.constData(), planted.constData()); },
         "ein symbolischer Link"},
        {"a link that leads nowhere", [&] { return ::symlink("nowhere", planted.constData()); },
         "ein symbolischer Link"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.plant(), 0);
        const QString reason = ": es ist keine gewöhnliche Datei, sondern " + c.kind;
        const QString path = game(".velmora/journal");
        // Reading must find out the kind of entry without a blocking open, as a FIFO that has no
        // writer would hold the test here for good.
        EXPECT_EQ(errorOf([&] { installs(); }),
                  "Das Installationsprotokoll " + path + " kann nicht gelesen werden" + reason);
        EXPECT_EQ(errorOf([&] { installer.install(choose("cd/LEVELS/MULTI")); }),
                  "Das Installationsprotokoll " + path + " kann nicht gelesen werden" + reason);
        // Appending is called directly because the install above already stops at reading, so the
        // check on the writing side would not be reached through it.
        EXPECT_EQ(errorOf([&] { journal().append({}); }),
                  "Das Installationsprotokoll " + path + " kann nicht geschrieben werden" + reason);
        EXPECT_FALSE(tree.exists("game/EPISODE"));
        EXPECT_EQ(tree.read("outside.txt"), "velmora-journal\t1\n");
        ASSERT_EQ(::unlink(planted.constData()), 0);
    }
}

TEST_F(JournalTest, AJournalLargerThanAnyIsDamageAndIsNotRead)
{
    // Sparse, so the disk holds nothing of it: read whole, it would fill the
    // memory and, lacking a line end, pass for an empty journal.
    tree.write("cd/LEVELS/MULTI/BETA.GOB", "the add-on's");
    tree.write("game/.velmora/journal", "velmora-journal\t1\n");
    // One byte above the limit, the smallest size that must be refused. truncate fills the added
    // length with zero bytes, so no line end follows the header's.
    ASSERT_EQ(::truncate(QFile::encodeName(game(".velmora/journal")).constData(), menu::InstallJournal::MaxSize + 1),
              0);
    const QString expected = "Das Installationsprotokoll " + game(".velmora/journal")
                             + QStringLiteral(" ist beschädigt: es ist größer als jedes Protokoll (%1 Bytes).")
                                   .arg(menu::InstallJournal::MaxSize + 1);
    EXPECT_EQ(errorOf([&] { installs(); }), expected);
    EXPECT_EQ(errorOf([&] { remove(1); }), expected);
    EXPECT_EQ(errorOf([&] { installer.install(choose("cd/LEVELS/MULTI")); }), expected);
    EXPECT_EQ(allBelow("game"), QStringList{});
    // The install must not have cut the file down or added to it.
    EXPECT_EQ(QFileInfo(game(".velmora/journal")).size(), menu::InstallJournal::MaxSize + 1);
}

TEST_F(JournalTest, AJournalThatGaveTheLastNumberStopsTheInstallBeforeAnything)
{
    // The highest number a journal may hold: one more would be no number
    // the journal could read again.
    tree.write("cd/LEVELS/MULTI/BETA.GOB", "the add-on's");
    // The last record keeps the highest number given although no install is listed any more. The
    // next one would be 2147483648, which a signed 32-bit number cannot hold.
    const QByteArray text = "velmora-journal\t1\nlast\t2147483647\n";
    tree.write("game/.velmora/journal", text);
    EXPECT_EQ(errorOf([&] { installer.install(choose("cd/LEVELS/MULTI")); }),
              "Das Installationsprotokoll " + game(".velmora/journal")
                  + " hat keine Nummer mehr frei für eine weitere Installierung.");
    EXPECT_EQ(allBelow("game"), QStringList{});
    EXPECT_EQ(tree.read("game/.velmora/journal"), text);
    EXPECT_EQ(installs().size(), 0);
}

TEST_F(JournalTest, ALineAKilledWriteCutShortCountsForNothingAndGoes)
{
    tree.write("cd/LEVELS/MULTI/BETA.GOB", "the add-on's");
    // The last line breaks off inside EPISODE and has no line end, which is what marks it as cut
    // short rather than damaged.
    tree.write("game/.velmora/journal", "velmora-journal\t1\nbegin\t4\t2026-01-02T03:04:05Z\t/cd/X.GOB\tEPIS");
    EXPECT_EQ(installs().size(), 0);
    installRows("cd/LEVELS/MULTI", {"BETA.GOB"}, {arrow("cd/LEVELS/MULTI/BETA.GOB")});
    ASSERT_EQ(installs().size(), 1);
    // Number 4 stood only in the line that was cut short. Had it counted, the new install would
    // not be number 1.
    EXPECT_EQ(installs()[0].id, 1);
    // The remains have to go before new records are added. Closed with a line end instead, they
    // would read as a whole record of install 4 with the folder EPIS.
    EXPECT_FALSE(tree.read("game/.velmora/journal").contains("EPIS\n"));
    removeAll();
    EXPECT_EQ(allBelow("game"), QStringList{});
}

TEST_F(JournalTest, AJournalFolderThatLinksElsewhereIsNotUsed)
{
    tree.write("cd/LEVELS/MULTI/BETA.GOB", "the add-on's");
    tree.mkdir("game");
    tree.mkdir("elsewhere");
    // A relative link is resolved from the folder it stands in, here game, so ../elsewhere is the
    // folder beside it.
    ASSERT_EQ(::symlink("../elsewhere", QFile::encodeName(tree.path("game/.velmora")).constData()), 0);
    const QString expected =
        "Das Installationsprotokoll " + game(".velmora") + " ist kein Verzeichnis des Spiels und wird nicht benutzt.";
    EXPECT_EQ(errorOf([&] { installer.install(choose("cd/LEVELS/MULTI")); }), expected);
    EXPECT_EQ(errorOf([&] { installs(); }), expected);
    EXPECT_EQ(allBelow("game"), QStringList{});
    EXPECT_EQ(tree.list("elsewhere"), QStringList{});

    // Backups that link elsewhere: nothing there is taken for a stale backup,
    // and a file that would need one is not replaced.
    ASSERT_TRUE(QFile::remove(tree.path("game/.velmora")));
    tree.mkdir("game/.velmora");
    // Named as a backup of the journal would be, and no record refers to it, so a clean-up that
    // followed the link would delete it.
    tree.write("elsewhere/1-1", "looks like a backup");
    tree.write("elsewhere/notes.txt", "notes");
    ASSERT_EQ(::symlink("../../elsewhere", QFile::encodeName(tree.path("game/.velmora/backups")).constData()), 0);
    tree.write("game/EPISODE/BETA.GOB", "the player's");
    // The player's BETA.GOB may be replaced only after its backup is made. The linked folder is
    // not accepted as the place for one, so the install stops with the player's file untouched.
    EXPECT_EQ(errorOf([&] { installer.install(choose("cd/LEVELS/MULTI")); }),
              "Von " + game("EPISODE/BETA.GOB") + " kann keine Sicherungskopie angelegt werden: Not a directory");
    EXPECT_EQ(tree.read("game/EPISODE/BETA.GOB"), "the player's");
    EXPECT_EQ(tree.list("elsewhere"), (QStringList{"1-1", "notes.txt"}));
    // The add-on's new copy must not stay behind either, under whatever name it waited.
    EXPECT_EQ(tree.list("game/EPISODE"), QStringList{"BETA.GOB"});
}

} // namespace
} // namespace jk::test
