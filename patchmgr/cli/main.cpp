// tavrin-cli: the patch manager's library from a terminal.
//   tavrin-cli [--game DIR] scan
//   tavrin-cli show FILE
//   tavrin-cli pack OUT FILE...

#include "patchmgr/core/gob_writer.h"
#include "patchmgr/core/patch_library.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/sound.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

using namespace jk;
using namespace jk::patch;

class SilentSound : public SoundPlayer {
public:
    void play(const QString &) override {}
};

void out(const QString &line)
{
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void err(const QString &message)
{
    const QByteArray bytes = (errorText(message) + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

int usage()
{
    std::fputs("usage: tavrin-cli [--game DIR] scan\n"
               "       tavrin-cli show FILE\n"
               "       tavrin-cli pack OUT FILE...\n",
               stderr);
    return 2;
}

int scan(const QString &gameDir, bool haveGameDir)
{
    SilentSound sound;
    PatchLibrary library(sound);
    if (haveGameDir) {
        library.GameDir = gameDir;
        if (!gameDir.isEmpty() && !gameDir.endsWith(u'/'))
            library.GameDir += u'/';
    } else {
        library.ReadGameDir();
    }
    library.CreateStores();
    const QStringList failures = library.RefreshPatchList();
    for (const QString &failure : failures)
        err(failure);
    for (const PatchRow &row : library.rows())
        out(QStringLiteral("%1\t%2\t%3\t%4")
                .arg(row.stateImage)
                .arg(row.caption, row.type, row.conflicts));
    return failures.isEmpty() ? 0 : 1;
}

int show(const QString &path)
{
    TPatch patch;
    patch.LoadFromFile(path);
    out(QStringLiteral("Name\t") + patch.Name);
    for (const QString &line : patch.Properties)
        out(QStringLiteral("Property\t") + line);
    for (const QString &entry : patch.Files)
        out(QStringLiteral("File\t") + entry);
    return 0;
}

int pack(const QString &target, const QStringList &sources)
{
    QList<GobItem> items;
    for (const QString &source : sources) {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Cannot open file %1").arg(source));
        items.append({files::extractFileName(source), file.readAll()});
    }
    writeGob(target, items);
    return 0;
}

int run(QStringList args)
{
    QString gameDir;
    bool haveGameDir = false;
    if (args.size() >= 2 && args[0] == u"--game") {
        gameDir = args[1];
        haveGameDir = true;
        args = args.mid(2);
    }
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == u"scan" && args.isEmpty())
        return scan(gameDir, haveGameDir);
    if (haveGameDir)
        return usage();
    if (command == u"show" && args.size() == 1)
        return show(args[0]);
    if (command == u"pack" && args.size() >= 2)
        return pack(args[0], args.mid(1));
    return usage();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        return run(app.arguments().mid(1));
    } catch (const jk::Error &error) {
        err(error.message());
        return 1;
    }
}
