#pragma once
// The small text rules of the browser window: folder names, the mask choice,
// how names, sizes and dates show, and the description files (DOS text).

#include "menu/cd/cd_tree.h"

#include <QString>
#include <QStringList>

namespace jk::menu {

// 1-based position of the last `c` in `text`; 0 when there is none.
int LastCharPos(QChar c, const QString &text);
// Whether `word` occurs in `text`, ASCII letters compared without regard to
// case, every other character exactly.
bool PathContains(const QString &text, const QString &word);
// ASCII letters lower-cased, then a leading a..z upper-cased.
QString CapitalizeName(const QString &name);

// The word of the folders that hold GOB levels.
inline constexpr char LevelWord[] = "LEVEL";

// "*.GOB" for level folders that are not single-player ones, else "*.ZIP";
// the whole path counts, parent folders included.
QString chooseFileMask(const QString &folder);
// The part after the last delimiter; empty for the root.
QString folderName(const QString &folder);
// A file's description: its path up to the last ".", then ".txt".
QString fileDescriptionName(const QString &fullPath);

// German short date and long time ("15.12.2026 14:03:07"); the time is left
// out at exactly midnight. `fileDate` counts days since 1899-12-30.
QString fileDateText(double fileDate);
// "2026-12-15 14:03:07", for scripts.
QString fileDateIso(double fileDate);
// Sizes grouped the German way ("1.234.567").
QString germanFileSize(qint32 size);

// The real path of the file `name` in `folder` of the CD tree, found
// without regard to case as the CD's file system does; empty when there is
// no such non-folder.
QString findDescriptionFile(const cd::CdTree &tree, const QString &folder, const QString &name);
// The first of `names` (in their order) that `folder` holds, each looked up
// as above; the folder is read once however many names are asked for, so a
// folder of 100,000 add-ons costs one pass.
QString findDescriptionFile(const cd::CdTree &tree, const QString &folder, const QStringList &names);
// The file decoded from code page 850, line ends made uniform. Only its
// first DescriptionLimit bytes are read; a longer file ends in a line that
// tells how much was left out. Raises jk::Error naming the path and the
// reason when it cannot be read (also for a FIFO or device, which would
// never end).
constexpr qint64 DescriptionLimit = 1 << 20;
QString readDescription(const cd::CdTree &tree, const QString &path);

} // namespace jk::menu
