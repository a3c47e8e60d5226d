#include "core/TelemetryStore.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <type_traits>

namespace skarna {
namespace {

constexpr std::size_t LARGE_PAGE = std::size_t{2} << 20;

std::size_t roundedUp(std::size_t size, std::size_t unit) { return (size + unit - 1) / unit * unit; }

}  // namespace

template <typename Record>
TelemetryStore::Table<Record>::Table(bool filledInOrder) {
    static_assert(std::is_trivially_copyable_v<Record> && std::is_trivially_destructible_v<Record>,
                  "a slot of zero bytes must be a record");
    const std::size_t size = CAPACITY * sizeof(Record);
    // calloc takes blocks this large fresh from the system, already zero.
    // A table that loads fill from its first slot on is placed on whole large
    // pages, where the system offers them: a load of thousands of records
    // then takes a few page faults instead of one per 4 KiB.
    const std::size_t placed = filledInOrder ? roundedUp(size, LARGE_PAGE) : size;
    block_ = std::calloc(placed + (filledInOrder ? LARGE_PAGE : 0), 1);
    if (!block_) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(block_);
    records_ = reinterpret_cast<Record*>(filledInOrder ? roundedUp(start, LARGE_PAGE) : start);
#ifdef MADV_HUGEPAGE
    // Only advice: without large pages the table works the same.
    if (filledInOrder) ::madvise(records_, placed, MADV_HUGEPAGE);
#endif
}

template <typename Record>
TelemetryStore::Table<Record>::~Table() {
    std::free(block_);
}

TelemetryStore::TelemetryStore() : beacons_(true), messages_(false), eps_(true), obc_(true) {}

TelemetryStore::~TelemetryStore() = default;

void TelemetryStore::resetCounts() {
    counts_ = {0, 0, 0};
    countsKnown_ = true;
    framesNotStored_ = 0;
}

int TelemetryStore::appendRecord(ChannelGroup group) {
    int& count = counts_[static_cast<int>(group)];
    if (count >= CAPACITY) {
        ++framesNotStored_;
        return 0;
    }
    ++count;
    switch (group) {
    case ChannelGroup::Beacon:
        beacons_[count - 1].values.forgetWritten();
        beacons_[count - 1].messageWritten = false;
        break;
    case ChannelGroup::Eps:
        eps_[count - 1].values.forgetWritten();
        eps_[count - 1].beaconNumber = 0;
        break;
    case ChannelGroup::Obc:
        obc_[count - 1].values.forgetWritten();
        obc_[count - 1].beaconNumber = 0;
        break;
    }
    return count;
}

int TelemetryStore::count(ChannelGroup group) const { return counts_[static_cast<int>(group)]; }

double TelemetryStore::valueAt(int channel, int n) const {
    const auto group = groupOf(channel);
    if (!group || n < 1 || n > CAPACITY) return 0.0;
    switch (*group) {
    case ChannelGroup::Beacon: return beacons_[n - 1].values[channel];
    case ChannelGroup::Eps: return eps_[n - 1].values[channel];
    case ChannelGroup::Obc: return obc_[n - 1].values[channel];
    }
    return 0.0;
}

}  // namespace skarna
