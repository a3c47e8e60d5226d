#pragma once

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "support/TempFolder.h"

extern char** environ;

namespace skarna::test {

inline std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// A folder for the captures, the outputs and what the program printed.
class Workspace : public TempFolder {
public:
    Workspace() : TempFolder("skarna-cli") {}

    // Runs skarna-decode with the arguments, stdout and stderr going to files
    // (so neither is a terminal), under the C locale.
    Outcome run(const std::vector<std::string>& arguments) const { return runAs({}, arguments); }

    // The same with a prefix before the program (e.g. setpriv to drop root).
    Outcome runAs(const std::vector<std::string>& prefix, const std::vector<std::string>& arguments) const {
        std::vector<std::string> argv = prefix;
        argv.push_back(SKARNA_DECODE);
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        std::string locale = "LC_ALL=C";
        char* environment[] = {locale.data(), nullptr};

        const std::string outPath = at(".stdout");
        const std::string errPath = at(".stderr");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        Outcome outcome;
        if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environment) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        outcome.out = readWhole(outPath);
        outcome.err = readWhole(errPath);
        std::filesystem::remove(outPath);
        std::filesystem::remove(errPath);
        return outcome;
    }

};

}  // namespace skarna::test
