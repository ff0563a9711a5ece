#pragma once
// Sounds from WAV files, played by Qt Multimedia in the background.

#include "platform/sound.h"

#include <QString>
#include <memory>
#include <unordered_map>

class QSoundEffect;

namespace jk {

class QtSoundPlayer : public SoundPlayer {
public:
    // Sounds are WAV files at resourcePrefix + name + ".wav", e.g.
    // ":/sounds/CLICK.wav"; a plain folder path works as well.
    explicit QtSoundPlayer(QString resourcePrefix = QStringLiteral(":/sounds/"));
    ~QtSoundPlayer() override;

    // A missing file or a machine without audio is ignored.
    void play(const QString &name) override;

    // The effect of the sound asked for last, or null when that one was
    // missing; lets callers and tests follow what is sounding.
    const QSoundEffect *current() const { return current_; }

private:
    QSoundEffect *effectFor(const QString &file);

    QString prefix_;
    // Effects are kept once loaded so a repeated sound starts without
    // decoding the file again.
    std::unordered_map<QString, std::unique_ptr<QSoundEffect>> effects_;
    QSoundEffect *current_ = nullptr;
};

} // namespace jk
