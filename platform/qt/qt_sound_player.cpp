#include "platform/qt/qt_sound_player.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include <utility>

namespace jk {

namespace {

QUrl sourceUrl(const QString &file)
{
    if (file.startsWith(u':'))
        return QUrl(QStringLiteral("qrc") + file);
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
}

} // namespace

QtSoundPlayer::QtSoundPlayer(QString resourcePrefix)
    : prefix_(std::move(resourcePrefix))
{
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
