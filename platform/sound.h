#pragma once
// Short interface sounds by name. Playing never blocks and never fails
// visibly: a sound is a courtesy, not part of the operation it accompanies.

#include <QString>
#include <QStringList>

namespace jk {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Plays a named sound asynchronously; a new sound cuts off the one
    // playing; failures are ignored.
    virtual void play(const QString &name) = 0;
};

// Remembers the names asked for, in order; for tests and silent runs.
class RecordingSoundPlayer : public SoundPlayer {
public:
    QStringList played;
    void play(const QString &name) override;
};

} // namespace jk
