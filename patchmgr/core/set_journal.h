#pragma once
// A switch between patch sets as one step: the moves are written to a
// journal in the inactive store, flushed to the disk, and only then made;
// a journal that does not end whole was cut short before any move.
// A run killed at any point leaves the journal, and whoever takes the
// stores' lock next finishes the moves. Whether a move happened is read from
// the disk: the journal keeps each source's identity, so a move that a kill
// cut short (a copy in place, its source not yet removed) is told from one
// that never began, and the only copy is never removed. A move that fails
// puts back what was moved before it, under a journal of its own.

#include "platform/file_durable.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace jk::patch {

// The store folders by store index: inactive, active (each ending in "/").
using StoreFolders = std::array<QString, 2>;

// One file moving between the stores under the same name.
struct SwitchMove {
    int from = 0;
    int to = 1;
    QString name;
    files::FileIdentity source; // the file at `from` before the move
};

struct SwitchJournal {
    QString setName;
    bool undo = false; // it puts back a switch that failed
    std::vector<SwitchMove> moves;
};

// Where a switch stands, for a test that stops it there.
struct SwitchPoint {
    enum Stage {
        JournalWritten, // before the first move
        Copied,         // move `move` crosses file systems: its copy is in place, the source still there
        Moved,          // move `move` is done
    };
    Stage stage = JournalWritten;
    int move = -1;
    bool undo = false;
};
using SwitchHook = std::function<void(const SwitchPoint &)>;

// A switch that a killed run left, as the next hold of the lock settled it.
struct FinishedSwitch {
    QString setName;
    bool wasUndo = false; // the killed run was putting back a failed switch
    QString failure;      // why it could not be finished and was put back instead; empty when finished
    QStringList vanished; // files the journal moves that were in neither store
};

// The journal's place in the inactive store. It is written over in place
// and emptied when the switch is done, so that a switch makes no new file.
QString switchJournalPath(const StoreFolders &stores);
// The journal that puts back a failed switch, beside it; it is written
// whole under another name first, as the moves it undoes are made.
QString undoJournalPath(const StoreFolders &stores);

// Writes the journal, makes its moves and removes it. A move that fails
// puts the earlier ones back and raises "Cannot apply the set "NAME": <the
// move's error>. The stores hold what they held before." When even that
// fails, the journal stays for the next hold of the lock and the error says
// so. Answers the files that were in neither store when their turn came.
QStringList runSwitch(const StoreFolders &stores, const SwitchJournal &journal, const SwitchHook &hook = {});

// Settles a journal a killed run left: finishes its moves or, when one
// fails, puts them back; an undo journal goes first. Nothing when there is
// none, and nothing but its removal for one cut short. The caller holds
// the stores' lock. Raises when the journal cannot be read or the stores
// cannot be put back; the journal then stays.
std::optional<FinishedSwitch> finishSwitch(const StoreFolders &stores, const SwitchHook &hook = {});

// "Finished an interrupted switch to the set "NAME"." and the like.
QString finishedSwitchText(const FinishedSwitch &done);

// The journal's text and back; parseJournal raises on a damaged one.
QByteArray journalText(const SwitchJournal &journal);
SwitchJournal parseJournal(const QByteArray &text, const QString &path);

} // namespace jk::patch
