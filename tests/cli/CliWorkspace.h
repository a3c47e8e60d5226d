#pragma once

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/FileContents.h"
#include "support/TempFolder.h"

extern char** environ;

namespace skarna::test {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// What the program gets on standard input: nothing (/dev/null), a file
// redirected into it, or bytes through a pipe.
struct StandardInput {
    enum class Kind { Nothing, File, Pipe };
    Kind kind = Kind::Nothing;
    std::string bytes;
};

inline StandardInput redirectedFile(std::string bytes) { return {StandardInput::Kind::File, std::move(bytes)}; }
inline StandardInput pipedBytes(std::string bytes) { return {StandardInput::Kind::Pipe, std::move(bytes)}; }

#ifdef READ_FAILURE_SHIM
// What goes before skarna-decode so that the reads of the file whose path ends
// with `name` fail with EIO from byte `from` on (a failing disk).
inline std::vector<std::string> readsFailingFrom(const std::string& name, long long from) {
    return {"/usr/bin/env", std::string("LD_PRELOAD=") + READ_FAILURE_SHIM, "SKARNA_FAIL_READS_OF=" + name,
            "SKARNA_FAIL_READS_FROM=" + std::to_string(from)};
}
#endif

#ifdef NO_HARD_LINKS_SHIM
// What goes before skarna-decode so that it runs as on a file system without
// hard links (FAT, exFAT): link() fails with EPERM.
inline std::vector<std::string> withoutHardLinks() {
    return {"/usr/bin/env", std::string("LD_PRELOAD=") + NO_HARD_LINKS_SHIM};
}
#endif

// A folder for the captures, the outputs and what the program printed. The
// program runs in it, so that arguments may name its files by their names.
class Workspace : public TempFolder {
public:
    Workspace() : TempFolder("skarna-cli") {}

    // Runs skarna-decode with the arguments, stdout and stderr going to files
    // (so neither is a terminal), under the C locale.
    Outcome run(const std::vector<std::string>& arguments, const StandardInput& input = {}) const {
        return runAs({}, arguments, input);
    }

    // The same with a prefix before the program (e.g. setpriv to drop root).
    Outcome runAs(const std::vector<std::string>& prefix, const std::vector<std::string>& arguments,
                  const StandardInput& input = {}) const {
        const std::string outPath = at(".stdout");
        const std::string errPath = at(".stderr");
        const std::string inPath = at(".stdin");
        int pipeEnds[2] = {-1, -1};
        if (input.kind == StandardInput::Kind::Pipe && ::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
        if (input.kind == StandardInput::Kind::File) put(".stdin", input.bytes);
        const pid_t pid = spawn(prefix, arguments, outPath, errPath, [&](posix_spawn_file_actions_t& actions) {
            switch (input.kind) {
            case StandardInput::Kind::Nothing:
                posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
                break;
            case StandardInput::Kind::File:
                posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
                break;
            case StandardInput::Kind::Pipe:
                posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
                break;
            }
        });
        Outcome outcome;
        if (pipeEnds[0] >= 0) {
            ::close(pipeEnds[0]);
            // The program may stop reading early (a usage error): a closed pipe ends the writing.
            std::thread writer([&] {
                // EPIPE, not SIGPIPE, when the program ends without reading all.
                sigset_t pipeSignal;
                sigemptyset(&pipeSignal);
                sigaddset(&pipeSignal, SIGPIPE);
                pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
                std::size_t done = 0;
                while (done < input.bytes.size()) {
                    const ssize_t put = ::write(pipeEnds[1], input.bytes.data() + done, input.bytes.size() - done);
                    if (put <= 0) break;
                    done += static_cast<std::size_t>(put);
                }
                ::close(pipeEnds[1]);
            });
            writer.join();
        }
        if (pid > 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        outcome.out = readWhole(outPath);
        outcome.err = readWhole(errPath);
        std::filesystem::remove(outPath);
        std::filesystem::remove(errPath);
        std::filesystem::remove(inPath);
        return outcome;
    }

    // Starts skarna-decode (after the prefix) in this folder under the C
    // locale, its standard output and error written into the files at outPath
    // and errPath; `standardInput` adds what the program reads. Returns the
    // process, or -1 when it could not be started.
    template <typename StandardInputAction>
    pid_t spawn(const std::vector<std::string>& prefix, const std::vector<std::string>& arguments,
                const std::string& outPath, const std::string& errPath, StandardInputAction&& standardInput) const {
        std::vector<std::string> argv = prefix;
        argv.push_back(SKARNA_DECODE);
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        std::string locale = "LC_ALL=C";
        char* environment[] = {locale.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, path().c_str());
        standardInput(actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environment) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
};

}  // namespace skarna::test
