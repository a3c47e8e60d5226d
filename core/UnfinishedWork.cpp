#include "core/UnfinishedWork.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <unistd.h>

namespace skarna {
namespace {

struct Entry {
    std::string undone;
    std::string temporaryFile;
};

// A handler may come at any moment, also while an entry is made or finished:
// an entry is complete before its slot points to it, and leaves its slot
// before it is deleted. A program has a few at a time (an export, an import).
constexpr int SLOTS = 16;
std::array<std::atomic<const Entry*>, SLOTS> slots{};

void writeText(int descriptor, const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(descriptor, text, length);
        if (written <= 0) return;  // an interrupted write is given up: the process is ending
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

}  // namespace

UnfinishedWork::UnfinishedWork(std::string undone, std::string temporaryFile) {
    auto entry = std::make_unique<Entry>(Entry{std::move(undone), std::move(temporaryFile)});
    for (int k = 0; k < SLOTS; ++k) {
        const Entry* empty = nullptr;
        if (slots[static_cast<std::size_t>(k)].compare_exchange_strong(empty, entry.get())) {
            entry.release();
            slot_ = k;
            return;
        }
    }
}

UnfinishedWork::~UnfinishedWork() { finish(); }

void UnfinishedWork::finish() {
    if (slot_ < 0) return;
    delete slots[static_cast<std::size_t>(slot_)].exchange(nullptr);
    slot_ = -1;
}

void UnfinishedWork::removeTemporaryFiles() {
    for (const auto& slot : slots) {
        const Entry* entry = slot.load();
        if (entry && !entry->temporaryFile.empty()) ::unlink(entry->temporaryFile.c_str());
    }
}

void UnfinishedWork::writeUndone(int descriptor) {
    for (const auto& slot : slots) {
        const Entry* entry = slot.load();
        if (!entry || entry->undone.empty()) continue;
        writeText(descriptor, "; ", 2);
        writeText(descriptor, entry->undone.data(), entry->undone.size());
    }
}

StopSignalHold::~StopSignalHold() { release(); }

void StopSignalHold::hold() {
    if (held_) return;
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    held_ = ::pthread_sigmask(SIG_BLOCK, &stops, &earlier_) == 0;
}

void StopSignalHold::release() {
    if (!held_) return;
    held_ = false;
    ::pthread_sigmask(SIG_SETMASK, &earlier_, nullptr);
}

}  // namespace skarna
