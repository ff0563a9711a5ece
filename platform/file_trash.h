#pragma once
// Deleting a file the user can still get back, in the trash the desktops
// share (the freedesktop.org trash): the home trash for a file on its file
// system, else the trash at the top of the file's volume. A file goes only
// there, never into a folder made up elsewhere.

#include "platform/errors.h"

#include <QString>

namespace jk::files {

// No trash could take the file; it is still where it was.
class TrashError : public Error {
public:
    TrashError(const QString &path, const QString &reason);
    const QString &path() const { return path_; }
    const QString &reason() const { return reason_; }

private:
    QString path_;
    QString reason_;
};

// Moves the file into a trash with the note that lets a desktop put it back
// (info/NAME.trashinfo beside files/NAME). A file on the file system of the
// home trash ($XDG_DATA_HOME/Trash, by default ~/.local/share/Trash) goes
// there; one on another volume goes to that volume's $top/.Trash/UID (when
// .Trash is a sticky folder and no link) or else $top/.Trash-UID. Missing
// trash folders are made. Answers the file's new path. Raises TrashError
// "Cannot move file <path> to the trash: <reason>" when no trash takes it.
QString moveToTrash(const QString &path);

// Deletes a file so that the user can get it back: a plain file goes to the
// trash (moveToTrash, which may raise TrashError); a link, which holds no
// bytes of its own, and a FIFO or a device are removed. A folder or a
// read-only file is refused as removeFile refuses it. Answers the file's
// path in the trash, empty when it was removed.
QString trashFile(const QString &path);

} // namespace jk::files
