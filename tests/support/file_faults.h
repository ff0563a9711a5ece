#pragma once
// Faults of a stand-in disk that tests switch on, standing in for a failing
// disk where permissions cannot (tests run as root). They hold until
// clearFaults().

#include <QtGlobal>
#include <functional>

namespace jk::files::testing {

// Each copy may write `bytes` bytes; the write that would pass that point is
// cut short there and the next one fails as on a full disk.
void failWritesAfter(qint64 bytes);
// Each copy may read `bytes` bytes; the read after that fails as on a bad sector.
void failReadsAfter(qint64 bytes);
// Every move's rename fails with `error` (EXDEV: the stores lie on two file systems).
void failRenamesWith(int error);
// Every copy's flush to the disk fails with `error` (EIO: the disk went away
// with the bytes still in memory).
void failSyncsWith(int error);
// Called after each block a copy writes, with the bytes written so far
// (a test stops a copy half-way there).
void onCopyWrite(std::function<void(qint64 written)> hook);
void clearFaults();

} // namespace jk::files::testing
