/*
 * Appends each requested sound name, repeats included, to a public list.
 */
#include "platform/sound.h"

namespace jk {

void RecordingSoundPlayer::play(const QString &name)
{
    played.append(name);
}

} // namespace jk
