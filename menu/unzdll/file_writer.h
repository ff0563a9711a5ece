#pragma once
// Writes the extracted files on a second thread while the caller's thread
// inflates the next ones: the data, the file's time, the close and the
// rename to its name, file by file in the order they were handed over, with
// a bounded amount of data in flight. Every file is written under a
// temporary name that the caller has made and locked; it takes its own name
// only once all its data was written and closed, and it is removed however
// else its writing ends. Nothing here calls back: the caller collects each
// file's outcome, in order, and tells it. A caller that must record a file
// before it takes its name gets it back closed instead, and names it itself.

#include "file_handle.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

namespace unzdll {

// A temporary file on its way to its name: removed when it goes without
// having taken it.
struct PendingFile {
    std::shared_ptr<const FileHandle> dir;
    FileHandle fd; // open for writing, locked
    std::string temp;
    std::string leaf;      // the name it takes
    bool replace = false;  // over an existing file of that name
    bool holdName = false; // closed, it waits in the outcome for the caller to name it
    bool setTime = false;  // the entry's time, when the archive gives one
    struct timespec time {};

    PendingFile() = default;
    PendingFile(PendingFile &&other) noexcept;
    PendingFile &operator=(PendingFile &&other) noexcept;
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;
    ~PendingFile() { discard(); }
    // Closes and removes the temporary file, unless it took its name.
    void discard();
};

// What became of one file; set by the writer, read once `done`.
struct WriteOutcome {
    enum Step { None, Write, Close, Rename };
    std::atomic<bool> done{false};
    bool placed = false;  // it has its name
    bool existed = false; // a file of that name came first; the temporary one is gone
    Step failedAt = None; // with `error`
    int error = 0;
    PendingFile waiting; // with holdName: the file written and closed, not yet named
};

// Renames a written and closed file to its name, never over another file
// unless replacing was asked for, and says in `outcome` how it went.
void takeName(PendingFile &file, WriteOutcome &outcome);

class FileWriter {
public:
    FileWriter() = default;
    // Writes and places what was handed over and finished; drops the rest.
    ~FileWriter();
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    // Hands over a file; its data follows with write() and its end with
    // finish(). `outcome` is set once the writer is done with it.
    void begin(PendingFile file, std::shared_ptr<WriteOutcome> outcome);
    // Data of the file begun last, at `offset`; copied, so the caller's
    // buffer is free again when this returns. Waits while too much waits.
    void write(const void *data, size_t length, int64_t offset);
    // The end of the file begun last: `keep` gives it its name, otherwise it
    // is removed (the caller found its data bad).
    void finish(bool keep);
    // Waits until the writer is done with `outcome`'s file.
    void wait(const WriteOutcome &outcome);
    // Waits until every file handed over is done, and ends the thread.
    void close();

private:
    struct Block {
        std::unique_ptr<char[]> data;
        size_t length = 0;
        int64_t offset = 0;
    };
    struct Task {
        enum Kind { Begin, Data, Finish } kind;
        PendingFile file;                      // Begin
        std::shared_ptr<WriteOutcome> outcome; // Begin
        Block block;                           // Data
        bool keep = false;                     // Finish
    };
    void push(Task task);
    // Under the lock: waits for the worker to free a block or a file slot,
    // or to be done with a file.
    void waitForRoom(std::unique_lock<std::mutex> &lock);
    void run();
    // Carries out one task; needs no lock and allocates nothing.
    void perform(Task &task);
    void place();
    void release(Task &task);

    static constexpr size_t BlockSize = 256 * 1024;
    static constexpr size_t MaxBlocks = 16; // at most 4 MB waits to be written
    static constexpr size_t MaxFiles = 64;  // each holds a descriptor open
    static constexpr size_t WakeBatch = 8;

    std::mutex mutex_;
    std::condition_variable work_; // a task came, or the end
    std::condition_variable room_; // a block or a file slot came free, or a file is done
    std::deque<Task> tasks_;
    std::vector<std::unique_ptr<char[]>> spare_; // blocks to reuse
    size_t blocks_ = 0;                          // made so far
    size_t filesInFlight_ = 0;
    bool closing_ = false;
    bool workerWaits_ = false;
    bool callerWaits_ = false;
    std::thread thread_;
    bool inline_ = false; // no second thread could be started: the caller's does the work

    // The worker's own: the file being written and how it fares.
    PendingFile current_;
    std::shared_ptr<WriteOutcome> currentOutcome_;
    int writeError_ = 0;
};

} // namespace unzdll
