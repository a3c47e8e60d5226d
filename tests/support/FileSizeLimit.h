#pragma once

#include <csignal>
#include <sys/resource.h>

namespace skarna::test {

// A file may grow to so many bytes and then refuses the rest, as a full disk
// does: the write that crosses the limit takes what fits and the next one
// fails (EFBIG, "File too large"; SIGXFSZ is ignored meanwhile). Both are put
// back when the limit ends.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &earlier_);
        earlierSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = earlier_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &earlier_);
        std::signal(SIGXFSZ, earlierSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit earlier_{};
    void (*earlierSignal_)(int) = SIG_DFL;
};

}  // namespace skarna::test
