#pragma once
// The installer's tests with the game folder's journal in view: a picture
// of the game tree (every entry's kind, bytes or link, mode and time, the
// journal's own folder left out) to compare before and after, and the
// removal as velmora-cli runs it.

#include "installer_fixture.h"

#include "menu/core/install_journal.h"
#include "menu/core/install_removal.h"
#include "support/scoped_mount.h"

#include <QFile>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace jk::test {

struct TreeEntry {
    char kind = 0;      // 'f' file, 'd' folder, 'l' link, '?' other
    QByteArray content; // a file's bytes, a link's target
    mode_t mode = 0;
    qint64 mtime = 0; // of files and links, in nanoseconds; a folder's changes with its entries
    bool operator==(const TreeEntry &) const = default;
};
using TreeSnapshot = std::map<QString, TreeEntry>;

inline void PrintTo(const TreeEntry &e, std::ostream *out)
{
    *out << e.kind << " mode " << std::oct << e.mode << std::dec << " mtime " << e.mtime << " \""
         << e.content.left(40).toStdString() << "\"";
}

// The tree below `root`, links not followed, `.velmora` left out.
inline TreeSnapshot snapshotOf(const QString &root)
{
    TreeSnapshot out;
    const std::function<void(const QString &)> walk = [&](const QString &relative) {
        const QString folder = relative.isEmpty() ? root : root + u'/' + relative;
        const QStringList names =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            const QString path = relative.isEmpty() ? name : relative + u'/' + name;
            if (path == u".velmora")
                continue;
            const QByteArray native = QFile::encodeName(root + u'/' + path);
            struct stat st {};
            ::lstat(native.constData(), &st);
            TreeEntry entry;
            entry.mode = st.st_mode;
            if (S_ISREG(st.st_mode)) {
                entry.kind = 'f';
                QFile file(root + u'/' + path);
                if (file.open(QIODevice::ReadOnly))
                    entry.content = file.readAll();
                entry.mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            } else if (S_ISLNK(st.st_mode)) {
                entry.kind = 'l';
                entry.mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
                char target[4096];
                const ssize_t n = ::readlink(native.constData(), target, sizeof target);
                entry.content = QByteArray(target, n > 0 ? n : 0);
            } else if (S_ISDIR(st.st_mode)) {
                entry.kind = 'd';
                walk(path);
            } else {
                entry.kind = '?';
            }
            out[path] = entry;
        }
    };
    walk({});
    return out;
}

class JournalTest : public InstallerTest {
protected:
    TreeSnapshot gameTree() const { return snapshotOf(tree.path("game")); }
    menu::InstallJournal journal() const { return menu::InstallJournal(gamePath); }
    QList<menu::InstalledAddOn> installs() const { return journal().installs(); }
    // Removes install `id` as velmora-cli and the window do, the engine
    // sweeping its leftovers.
    menu::RemovalOutcome remove(int id)
    {
        return menu::removeInstall(journal(), id, [this](const QString &folder) { zip.RemoveLeftovers(folder); });
    }
    // Every install removed, the newest first; each must go completely.
    void removeAll()
    {
        const QList<menu::InstalledAddOn> all = installs();
        for (qsizetype i = all.size() - 1; i >= 0; --i) {
            const menu::RemovalOutcome outcome = remove(all[i].id);
            EXPECT_TRUE(outcome.complete) << all[i].id << ": " << outcome.notes.join('\n').toStdString();
        }
        EXPECT_EQ(installs().size(), 0);
    }
    QStringList backups() const { return tree.list("game/.velmora/backups"); }
    // Installs the named rows of a CD folder; `boxes` are the texts expected
    // before "Installierung abgeschlossen!".
    void installRows(const QString &folder, const QStringList &names, const QStringList &boxes = {})
    {
        for (const QString &box : boxes)
            prompter.expect(box);
        prompter.expect(QStringLiteral("Installierung abgeschlossen!"));
        installer.install(choose(folder, names));
    }
    QString arrow(const QString &cdFile, const QString &folder = QStringLiteral("EPISODE/")) const
    {
        return tree.path(cdFile) + QStringLiteral(" -> ") + game(folder);
    }
};

} // namespace jk::test
