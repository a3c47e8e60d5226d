// run_timed: runs a command COUNT times in a row, its output discarded, and
// prints "user system maxrss elapsed": the seconds of CPU time the runs took
// in user and system mode (to the microsecond, from each run's own resource
// usage), the largest maximum resident size of a run in KiB, and the seconds
// that passed. /usr/bin/time counts CPU time in hundredths of a second, too
// coarse for a run of a millisecond.
//
// Usage: run_timed [--pipe] COUNT COMMAND [ARG]...
//
// The output goes to /dev/null, where writing costs nothing, or with --pipe
// into a pipe that run_timed reads and throws away, as a terminal or the next
// program of a pipeline would take it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Reads the pipe until every writer has closed it.
void drain(int fd) {
    static char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) return;
        if (n < 0 && errno != EINTR) return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool piped = argc > 1 && std::strcmp(argv[1], "--pipe") == 0;
    if (piped) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: run_timed [--pipe] COUNT COMMAND [ARG]...\n");
        return 2;
    }
    const long count = std::strtol(argv[1], nullptr, 10);
    if (count < 1) {
        std::fprintf(stderr, "run_timed: COUNT must be at least 1\n");
        return 2;
    }
    double user = 0;
    double system = 0;
    long largestRss = 0;
    const double started = now();
    for (long k = 0; k < count; ++k) {
        int output[2] = {-1, -1};
        if (piped && pipe(output) != 0) {
            std::perror("run_timed: pipe");
            return 2;
        }
        const pid_t child = fork();
        if (child < 0) {
            std::perror("run_timed: fork");
            return 2;
        }
        if (child == 0) {
            const int target = piped ? output[1] : open("/dev/null", O_WRONLY);
            dup2(target, STDOUT_FILENO);
            dup2(target, STDERR_FILENO);
            if (piped) {
                close(output[0]);
                close(output[1]);
            }
            execvp(argv[2], argv + 2);
            _exit(127);
        }
        if (piped) {
            close(output[1]);
            drain(output[0]);
            close(output[0]);
        }
        int status = 0;
        rusage usage{};
        while (wait4(child, &status, 0, &usage) < 0) {
            if (errno != EINTR) {
                std::perror("run_timed: wait4");
                return 2;
            }
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
            std::fprintf(stderr, "run_timed: %s could not be run\n", argv[2]);
            return 2;
        }
        user += seconds(usage.ru_utime);
        system += seconds(usage.ru_stime);
        if (usage.ru_maxrss > largestRss) largestRss = usage.ru_maxrss;
    }
    std::printf("%.6f %.6f %ld %.6f\n", user, system, largestRss, now() - started);
    return 0;
}
