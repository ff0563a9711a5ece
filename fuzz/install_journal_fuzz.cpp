// Any bytes given to the install journal's reader either raise jk::Error or
// give a journal that the writer turns back into text the reader reads to
// the same journal; no record it accepts names a path outside the game
// folder or in the journal's own folder.

#include "menu/core/install_journal.h"
#include "platform/errors.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool insideTheGame(const QString &path)
{
    if (path.isEmpty() || path.startsWith(u'/'))
        return false;
    const QStringList parts = path.split(u'/');
    for (const QString &part : parts)
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    return parts.first() != u".velmora";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using jk::menu::JournalRecord;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    jk::menu::Journal journal;
    try {
        journal = jk::menu::parseJournal(input, QStringLiteral("fuzz/journal"));
    } catch (const jk::Error &) {
        return 0;
    }
    for (const JournalRecord &r : journal.records) {
        const bool placed = r.kind != JournalRecord::Kind::Begin;
        if ((placed && !insideTheGame(r.path)) || (!placed && !r.destination.isEmpty() && !insideTheGame(r.destination))
            || r.prior.backup.contains(u'/')) {
            std::fprintf(stderr, "a record names a path it must not\n");
            std::abort();
        }
    }
    try {
        if (jk::menu::parseJournal(jk::menu::journalText(journal), QStringLiteral("again/journal")) == journal)
            return 0;
        std::fprintf(stderr, "the journal changed on its way through the writer\n");
    } catch (const jk::Error &e) {
        std::fprintf(stderr, "the writer's own text was refused: %s\n", e.what());
    }
    std::abort();
}
