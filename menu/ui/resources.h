#pragma once

#include <QFont>
#include <QPixmap>

namespace jk::menu {

// The largest factor the artwork is drawn at (NAME@4x.png); a window drawn
// larger still shows those pictures smoothly enlarged.
inline constexpr int LargestArtworkScale = 4;

// A picture of the artwork (":/velmora/NAME.png") for a control drawn at
// `scale` times its size on a screen of `devicePixelRatio`: the file drawn
// for that many device pixels (or the nearest larger one there is), whose
// device pixel ratio makes it cover `scale` times its own size. An empty
// picture when the artwork is missing.
QPixmap velmoraPicture(const QString &name, int scale = 1, qreal devicePixelRatio = 1.0);

// The text controls' sans-serif face at 13 pixels, times `scale`.
QFont textFont(int scale = 1);
// The file list's face: the same at its condensed width, so that a date with
// its time fits the 120-pixel column as it did in the original face.
QFont listFont(int scale = 1);
// The dialogs' face: the same sans-serif at 10 pixels, times `scale`.
QFont formFont(int scale = 1);
// The description area's fixed-pitch face at 13 pixels, times `scale`.
QFont memoFont(int scale = 1);

} // namespace jk::menu
