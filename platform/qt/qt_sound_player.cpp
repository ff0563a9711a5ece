#include "platform/qt/qt_sound_player.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include <atomic>
#include <cstdio>

#include <utility>

namespace jk {

namespace {

QUrl sourceUrl(const QString &file)
{
    if (file.startsWith(u':'))
        return QUrl(QStringLiteral("qrc") + file);
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
}

// Qt Multimedia complains on every query and every sound when the machine
// has no audio device (a server, a container, a CI run). Sounds are a
// nicety, so the player says it once and keeps the rest of the log readable.
std::atomic<QtMessageHandler> downstream{nullptr};
std::atomic<bool> saidNoDevice{false};

bool isNoDeviceNoise(const QString &message)
{
    return message.startsWith(QLatin1String("PulseAudioService:"))
           || message == QLatin1String("No audio device detected");
}

void forward(QtMessageHandler next, QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (next)
        next(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

void audioNoiseFilter(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QtMessageHandler next = downstream.load();
    if (type == QtWarningMsg && isNoDeviceNoise(message)) {
        if (saidNoDevice.exchange(true))
            return;
        const QString once = QStringLiteral("No audio device: sounds are off.");
        forward(next, QtInfoMsg, context, once);
        return;
    }
    forward(next, type, context, message);
}

void installAudioNoiseFilter()
{
    const QtMessageHandler previous = qInstallMessageHandler(audioNoiseFilter);
    if (previous != audioNoiseFilter) {
        // A new handler below us is a new audience: it has not been told yet.
        downstream.store(previous);
        saidNoDevice.store(false);
    }
}

} // namespace

QtSoundPlayer::QtSoundPlayer(QString resourcePrefix) : prefix_(std::move(resourcePrefix))
{
    installAudioNoiseFilter();
}

QtSoundPlayer::~QtSoundPlayer() = default;

QSoundEffect *QtSoundPlayer::effectFor(const QString &file)
{
    std::unique_ptr<QSoundEffect> &effect = effects_[file];
    if (!effect) {
        effect = std::make_unique<QSoundEffect>();
        effect->setSource(sourceUrl(file));
    }
    return effect.get();
}

void QtSoundPlayer::play(const QString &name)
{
    // Whatever comes of the new sound, the old one stops, as a new sound
    // request always cuts the previous one.
    if (current_)
        current_->stop();
    current_ = nullptr;
    const QString file = prefix_ + name + QStringLiteral(".wav");
    if (!QFileInfo::exists(file))
        return;
    current_ = effectFor(file);
    current_->play();
}

} // namespace jk
