#include "core/TelemetryStore.h"

#include <new>

namespace skarna {

template <typename Record>
TelemetryStore::Table<Record> TelemetryStore::zeroedTable() {
    static_assert(std::is_trivially_copyable_v<Record> && std::is_trivially_destructible_v<Record>,
                  "a slot of zero bytes must be a record");
    // calloc takes large blocks fresh from the system, already zero: a page is
    // only backed by memory once a slot on it is written.
    void* table = std::calloc(CAPACITY, sizeof(Record));
    if (!table) throw std::bad_alloc();
    return Table<Record>(static_cast<Record*>(table));
}

TelemetryStore::TelemetryStore()
    : beacons_(zeroedTable<BeaconRecord>()),
      messages_(zeroedTable<MessageText>()),
      eps_(zeroedTable<EpsRecord>()),
      obc_(zeroedTable<ObcRecord>()) {}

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
