#pragma once

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace skarna::test {

// Opens a FIFO for reading, and reads it to its end, only if the test is still
// going after `patience`: a writer that waits for a reader where it should
// not is then let go, so that the test fails instead of hanging.
class LateFifoReader {
public:
    explicit LateFifoReader(std::string path, std::chrono::seconds patience = std::chrono::seconds(5))
        : thread_([this, path = std::move(path), patience] {
              std::unique_lock lock(mutex_);
              if (ended_.wait_for(lock, patience, [this] { return done_; })) return;
              lock.unlock();
              const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
              if (fd < 0) return;
              char bytes[4096];
              while (::read(fd, bytes, sizeof bytes) > 0) {
              }
              ::close(fd);
          }) {}
    ~LateFifoReader() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }
    LateFifoReader(const LateFifoReader&) = delete;
    LateFifoReader& operator=(const LateFifoReader&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace skarna::test
