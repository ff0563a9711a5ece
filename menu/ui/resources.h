#pragma once

#include <QFont>
#include <QPixmap>

namespace jk::menu {

// A picture of the program's artwork (":/velmora/NAME.png"); an empty
// picture when the artwork is missing.
QPixmap velmoraPicture(const QString &name);

// The text controls' sans-serif face at 13 pixels.
QFont textFont();
// The file list's face: the same at its condensed width, so that a date with
// its time fits the 120-pixel column as it did in the original face.
QFont listFont();
// The description area's fixed-pitch face at 13 pixels.
QFont memoFont();

} // namespace jk::menu
