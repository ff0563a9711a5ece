#pragma once
// A file that appears whole or not at all, written from data that arrives
// in blocks (an entry unpacked from an archive): a hidden temporary file in
// the target's folder, named and locked as copy_leftovers.h says, renamed
// onto the target only once every byte is on disk. However its writing
// ends short of that (an error, a refusal, an exception), the temporary
// file goes; one that a killed process left is for the next writer into
// that folder to remove (removeInstallLeftovers), once before all its files.

#include "platform/file_sys.h"

#include <QString>

namespace jk::files {

class PartFile {
public:
    // Makes the temporary file for `target` (a full path) in the target's
    // folder. Raises "Cannot create file <target>: <reason>".
    explicit PartFile(const QString &target);
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    const QString &path() const { return path_; }
    const QString &target() const { return target_; }
    qint64 written() const { return written_; }

    // Appends. Raises "Cannot write file <target>: <reason>".
    void write(const char *data, qint64 size);
    // Puts every byte on the disk and closes the file; raises as write.
    void finish();
    // Renames the finished file onto the target, replacing a file of that
    // name but, as Windows would not, never a folder or a read-only file.
    // Raises "Cannot create file <target>: <reason>".
    void place();
    // The same where nothing may be replaced: a file or folder of that name
    // (one that appeared meanwhile) fails it with "File exists".
    void placeNew();

private:
    QString target_;
    QString path_;
    sys::Fd fd_;
    qint64 written_ = 0;
    bool finished_ = false;
    bool placed_ = false;
};

} // namespace jk::files
