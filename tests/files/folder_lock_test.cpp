// One writer at a time in a shared folder, whatever bytes the folder's name
// holds: a lock that is not taken lets two installs write one journal.

#include "platform/file_lock.h"
#include "platform/file_sys.h"
#include "support/temp_tree.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using jk::test::TempTree;
namespace files = jk::files;

// Whether another open of the folder could take its lock now: flock()
// locks of two opens exclude each other, also within one process.
bool lockFree(const QByteArray &native)
{
    const files::sys::Fd fd(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_TRUE(fd.valid()) << native.toStdString();
    return fd.valid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
}

TEST(FolderLock, IsTakenAlsoWhereTheFolderNameIsNotUtf8)
{
    TempTree tree;
    for (const QByteArray &name : {QByteArray("plain"), QByteArray("lat\xe9"), QByteArray("half\xc3")}) {
        const QByteArray native = QFile::encodeName(tree.root()) + name;
        ASSERT_EQ(::mkdir(native.constData(), 0755), 0);
        {
            const files::FolderLock lock(files::sys::decode(native.constData()), QStringLiteral("lock"));
            EXPECT_TRUE(lock.held()) << name.toStdString();
            EXPECT_FALSE(lockFree(native)) << name.toStdString();
        }
        EXPECT_TRUE(lockFree(native)) << name.toStdString();
    }
}

} // namespace
