#include "file_writer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace unzdll {

PendingFile::PendingFile(PendingFile &&other) noexcept
    : dir(std::move(other.dir)), fd(std::move(other.fd)), temp(std::exchange(other.temp, {})),
      leaf(std::move(other.leaf)), replace(other.replace), holdName(other.holdName), setTime(other.setTime),
      time(other.time)
{}

PendingFile &PendingFile::operator=(PendingFile &&other) noexcept
{
    if (this != &other) {
        discard();
        dir = std::move(other.dir);
        fd = std::move(other.fd);
        temp = std::exchange(other.temp, {});
        leaf = std::move(other.leaf);
        replace = other.replace;
        holdName = other.holdName;
        setTime = other.setTime;
        time = other.time;
    }
    return *this;
}

void PendingFile::discard()
{
    fd.reset();
    if (!temp.empty() && dir)
        ::unlinkat(dir->get(), temp.c_str(), 0);
    temp.clear();
}

FileWriter::~FileWriter()
{
    try {
        close();
    } catch (...) {
        // Joining cannot fail for a thread that runs; nothing may leave a destructor.
    }
}

void FileWriter::begin(PendingFile file, std::shared_ptr<WriteOutcome> outcome)
{
    if (!thread_.joinable() && !inline_) {
        // Reserved now, so that the worker never allocates when it gives a block back.
        spare_.reserve(MaxBlocks);
        try {
            thread_ = std::thread(&FileWriter::run, this);
        } catch (const std::system_error &) {
            inline_ = true; // no thread to be had: written as it comes, on this one
        }
    }
    {
        std::unique_lock lock(mutex_);
        while (filesInFlight_ >= MaxFiles)
            waitForRoom(lock);
        ++filesInFlight_;
    }
    Task task;
    task.kind = Task::Begin;
    task.file = std::move(file);
    task.outcome = std::move(outcome);
    push(std::move(task));
}

void FileWriter::write(const void *data, size_t length, int64_t offset)
{
    const char *from = static_cast<const char *>(data);
    while (length > 0) {
        Task task;
        task.kind = Task::Data;
        {
            std::unique_lock lock(mutex_);
            while (spare_.empty() && blocks_ >= MaxBlocks)
                waitForRoom(lock);
            if (!spare_.empty()) {
                task.block.data = std::move(spare_.back());
                spare_.pop_back();
            } else {
                ++blocks_;
            }
        }
        if (!task.block.data) {
            try {
                task.block.data = std::make_unique<char[]>(BlockSize);
            } catch (...) {
                const std::lock_guard lock(mutex_);
                --blocks_;
                throw;
            }
        }
        const size_t n = length < BlockSize ? length : BlockSize;
        std::memcpy(task.block.data.get(), from, n);
        task.block.length = n;
        task.block.offset = offset;
        push(std::move(task));
        from += n;
        length -= n;
        offset += int64_t(n);
    }
}

void FileWriter::finish(bool keep)
{
    Task task;
    task.kind = Task::Finish;
    task.keep = keep;
    push(std::move(task));
}

void FileWriter::wait(const WriteOutcome &outcome)
{
    std::unique_lock lock(mutex_);
    while (!outcome.done.load(std::memory_order_acquire))
        waitForRoom(lock);
}

void FileWriter::close()
{
    if (!thread_.joinable()) {
        // Written inline, or closed already: a file begun and never finished goes.
        current_.discard();
        if (currentOutcome_)
            currentOutcome_->done.store(true, std::memory_order_release);
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
        if (workerWaits_)
            work_.notify_one();
    }
    thread_.join();
}

void FileWriter::push(Task task)
{
    if (inline_) {
        perform(task);
        const std::lock_guard lock(mutex_);
        release(task);
        return;
    }
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // Woken for a batch, not for every task: each wake costs both threads a
    // system call. Whenever this thread is about to wait, it wakes it anyway.
    if (workerWaits_ && tasks_.size() >= WakeBatch)
        work_.notify_one();
}

void FileWriter::waitForRoom(std::unique_lock<std::mutex> &lock)
{
    if (workerWaits_ && !tasks_.empty())
        work_.notify_one();
    callerWaits_ = true;
    room_.wait(lock);
}

void FileWriter::run()
{
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            while (tasks_.empty() && !closing_) {
                workerWaits_ = true;
                work_.wait(lock);
                workerWaits_ = false;
            }
            if (tasks_.empty())
                break;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        perform(task);
        const std::lock_guard lock(mutex_);
        release(task);
    }
    // A file begun and never finished: its caller gave up on it.
    current_.discard();
    if (currentOutcome_)
        currentOutcome_->done.store(true, std::memory_order_release);
}

void FileWriter::perform(Task &task)
{
    switch (task.kind) {
    case Task::Begin:
        current_ = std::move(task.file);
        currentOutcome_ = std::move(task.outcome);
        writeError_ = 0;
        return;
    case Task::Data: {
        const char *data = task.block.data.get();
        size_t length = task.block.length;
        int64_t offset = task.block.offset;
        while (length > 0 && writeError_ == 0) {
            const ssize_t n = ::pwrite(current_.fd.get(), data, length, offset);
            if (n < 0) {
                if (errno != EINTR)
                    writeError_ = errno;
                continue;
            }
            data += n;
            length -= size_t(n);
            offset += n;
        }
        return;
    }
    case Task::Finish:
        if (!task.keep) {
            current_.discard();
        } else if (writeError_ != 0) {
            currentOutcome_->failedAt = WriteOutcome::Write;
            currentOutcome_->error = writeError_;
            current_.discard();
        } else {
            place();
        }
        return;
    }
}

// The file's time, the close that tells whether the writes reached the
// disk's cache, and its name, which it never takes from another file unless
// replacing was asked for.
void FileWriter::place()
{
    WriteOutcome &outcome = *currentOutcome_;
    if (current_.setTime) {
        const struct timespec times[2] = {current_.time, current_.time};
        ::futimens(current_.fd.get(), times);
    }
    if (current_.fd.close() != 0) {
        outcome.failedAt = WriteOutcome::Close;
        outcome.error = errno;
        current_.discard();
        return;
    }
    if (current_.holdName)
        outcome.waiting = std::move(current_);
    else
        takeName(current_, outcome);
}

void takeName(PendingFile &file, WriteOutcome &outcome)
{
    const int dir = file.dir->get();
    const unsigned flags = file.replace ? 0 : RENAME_NOREPLACE;
    if (::renameat2(dir, file.temp.c_str(), dir, file.leaf.c_str(), flags) == 0) {
        file.temp.clear(); // it is the file now
        outcome.placed = true;
        return;
    }
    int err = errno;
    if (err == EINVAL && flags) {
        // File systems without the no-replace rename still refuse to link over a name.
        err = ::linkat(dir, file.temp.c_str(), dir, file.leaf.c_str(), 0) == 0 ? 0 : errno;
    }
    if (err == 0)
        outcome.placed = true;
    else if (err == EEXIST)
        outcome.existed = true;
    else {
        outcome.failedAt = WriteOutcome::Rename;
        outcome.error = err;
    }
    file.discard(); // the temporary name, also after a link
}

// Under the lock: the block back to the spares, the file's slot free and its outcome told.
void FileWriter::release(Task &task)
{
    bool freed = false;
    if (task.block.data) {
        spare_.push_back(std::move(task.block.data));
        freed = true;
    }
    if (task.kind == Task::Finish) {
        --filesInFlight_;
        currentOutcome_->done.store(true, std::memory_order_release);
        currentOutcome_.reset();
        freed = true;
    }
    if (freed && callerWaits_) {
        callerWaits_ = false;
        room_.notify_all();
    }
}

} // namespace unzdll
