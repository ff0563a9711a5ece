#pragma once
// Temporary files of extractions that were killed half-way: each is named
// ".unz<pid>-<n>.part" by the process that wrote it. The next extraction
// into the folder removes those whose process is gone.

#include <string>
#include <sys/types.h>

namespace unzdll {

// The temporary name for this process's n-th file.
std::string partName(pid_t pid, unsigned n);

// The writer's pid when `name` is a temporary name of ours; 0 otherwise.
pid_t partOwner(const char *name);

// Removes, from the open folder `dirFd`, the plain files with a temporary
// name of ours whose process no longer runs and which no one holds locked
// (a writer keeps a lock on its file; a process of another machine sharing
// the folder has a pid that means nothing here). Nothing else is touched.
void removeLeftovers(int dirFd);

} // namespace unzdll
