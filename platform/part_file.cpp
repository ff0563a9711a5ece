/*
 * Data goes to a temporary file beside the target, which takes the target's name at the end. The
 * constructor makes it, write appends, and place or placeNew calls finish if needed before
 * renaming. Until a rename succeeds, the destructor removes the temporary file.
 */
#include "platform/part_file.h"

#include "platform/copy_leftovers.h"
#include "platform/errors.h"
#include "platform/file_copy.h"
#include "platform/file_fault_seam.h"

#include <cstdio>

namespace jk::files {

namespace {

[[noreturn]] void fail(const char *what, const QString &path)
{
    throw Error(QString::fromLatin1(what).arg(path) + QStringLiteral(": ") + sys::reason(errno));
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    // The slash is kept, and a bare name gives an empty folder.
    return slash < 0 ? QString() : path.left(slash + 1);
}

} // namespace

PartFile::PartFile(const QString &target) : target_(target)
{
    fd_.reset(createInstallPart(folderOf(target), path_));
    if (!fd_.valid())
        fail("Cannot create file %1", target_);
}

PartFile::~PartFile()
{
    if (!placed_ && !path_.isEmpty()) {
        (void)fd_.close(); // the file goes anyway: a late write error changes nothing
        ::unlink(sys::encode(path_).constData());
    }
}

void PartFile::write(const char *data, qint64 size)
{
    if (!sys::writeAll(fd_.get(), data, size, written_))
        fail("Cannot write file %1", target_);
    faults::wrote(written_);
}

void PartFile::finish()
{
    // The bytes must be on disk before the rename, or a crash could leave the target's name on
    // incomplete data.
    if (::fsync(fd_.get()) != 0 || !fd_.close())
        fail("Cannot write file %1", target_);
    finished_ = true;
}

void PartFile::place()
{
    if (!finished_)
        finish();
    // rename would replace a read-only file without complaint, so that is checked first.
    detail::checkReplaceable(target_);
    if (::rename(sys::encode(path_).constData(), sys::encode(target_).constData()) != 0)
        fail("Cannot create file %1", target_);
    placed_ = true;
}

void PartFile::placeNew()
{
    if (!finished_)
        finish();
    if (sys::renameNoReplace(sys::encode(path_), sys::encode(target_)) != 0)
        fail("Cannot create file %1", target_);
    placed_ = true;
}

} // namespace jk::files
