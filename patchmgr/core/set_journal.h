#pragma once
// A change of several moves between the stores as one step (a switch
// between patch sets, a toggle that turns clashing patches off): the moves
// are written to a journal in the inactive store, flushed to the disk, and
// only then made; a journal that does not end whole was cut short before
// any move. A run killed at any point leaves the journal, and whoever takes
// the stores' lock next finishes the moves. Whether a move happened is read
// from the disk: the journal keeps each source's identity, so a move that a
// kill cut short (a copy in place, its source not yet removed) is told from
// one that never began, and the only copy is never removed. A move that
// fails puts back what was moved before it, under a journal of its own.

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
    // The target store held a file of that name (in any letter case) when
    // the move was planned: a twin, as a move killed between its link and
    // its unlink leaves. The general move settles it (files::moveFile): onto
    // the same bytes the source goes, onto other bytes nothing moves.
    bool twin = false;
};

// What a switch makes of the stores: the patches of a set active, or one
// patch turned on with the active ones it clashes with turned off first.
enum class SwitchKind { Set, Toggle };

struct SwitchJournal {
    SwitchKind kind = SwitchKind::Set;
    QString name;      // the set's, or the file name of the patch a toggle turns on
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
    SwitchKind kind = SwitchKind::Set;
    QString name;            // as in its journal
    QStringList switchedOff; // of a toggle: the file names it moved out of the active store
    bool wasUndo = false;    // the killed run was putting back a failed switch
    QString failure;         // why it could not be finished and was put back instead; empty when finished
    QStringList vanished;    // files the journal moves that were in neither store
};

// The journal's place in the inactive store. It is written over in place
// and emptied when the switch is done, so that a switch makes no new file.
QString switchJournalPath(const StoreFolders &stores);
// The journal that puts back a failed switch, beside it; it is written
// whole under another name first, as the moves it undoes are made.
QString undoJournalPath(const StoreFolders &stores);

// The move of the file `name` out of store `from` into the other one: what
// lies there now, and whether the other store holds a twin of it. The
// caller holds the stores' lock.
SwitchMove plannedMove(const StoreFolders &stores, int from, const QString &name);

// Writes the journal, makes its moves and removes it. A move that fails
// puts the earlier ones back and raises "<the move's error>. The set "NAME"
// was not applied; the stores hold the patches they held before" (of a
// toggle: "NAME was not turned on; ..."); a journal that cannot be written
// raises the same after its own error, no move made. When even that fails, the journal
// stays for the next hold of the lock and the error says so. Answers the
// files that were in neither store when their turn came.
QStringList runSwitch(const StoreFolders &stores, const SwitchJournal &journal, const SwitchHook &hook = {});

// Settles a journal a killed run left: finishes its moves or, when one
// fails, puts them back; an undo journal goes first. Nothing when there is
// none, and nothing but its removal for one cut short. The caller holds
// the stores' lock. Raises when the journal cannot be read or the stores
// cannot be put back; the journal then stays.
std::optional<FinishedSwitch> finishSwitch(const StoreFolders &stores, const SwitchHook &hook = {});

// "Finished an interrupted switch to the set "NAME"." and the like; of a
// toggle "Finished an interrupted switch: NAME is on, OTHER, which clashes
// with it, is off."
QString finishedSwitchText(const FinishedSwitch &done);

// The journal's text and back; parseJournal raises on a damaged one.
QByteArray journalText(const SwitchJournal &journal);
SwitchJournal parseJournal(const QByteArray &text, const QString &path);

} // namespace jk::patch
