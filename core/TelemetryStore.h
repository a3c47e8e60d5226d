#pragma once

#include <array>
#include <bitset>
#include <memory>
#include <string>

#include "core/ChannelGroup.h"

namespace skarna {

inline constexpr int CAPACITY = 10000;  // record slots per table, 1 to 10000

// The values of one record, addressed by channel number (FIRST to FIRST + COUNT - 1),
// together with which of them the record's own frame wrote. The written marks
// are cleared when the slot is appended again; the values are not, so a slot
// keeps the contents of an earlier load wherever its new frame writes nothing.
template <int FIRST, int COUNT>
class ChannelValues {
public:
    static constexpr int first = FIRST;
    static constexpr int last = FIRST + COUNT - 1;

    static constexpr bool holds(int channel) { return channel >= FIRST && channel <= last; }
    double operator[](int channel) const { return values_[channel - FIRST]; }
    void store(int channel, double value) {
        values_[channel - FIRST] = value;
        written_.set(channel - FIRST);
    }
    bool wasWritten(int channel) const { return written_.test(channel - FIRST); }
    void forgetWritten() { written_.reset(); }

private:
    std::array<double, COUNT> values_{};
    std::bitset<COUNT> written_;
};

template <ChannelGroup GROUP>
using ValuesOf = ChannelValues<channelRange(GROUP).first, channelRange(GROUP).count()>;

struct BeaconRecord {
    std::string time;
    std::string message;
    ValuesOf<ChannelGroup::Beacon> values;
    bool messageWritten = false;  // the record's own frame carried a text message
};

struct EpsRecord {
    std::string time;
    ValuesOf<ChannelGroup::Eps> values;
    int beaconNumber = 0;  // the beacon record decoded from the same frame
};

struct ObcRecord {
    std::string time;
    std::string gnssTime;
    std::string channelBits;
    ValuesOf<ChannelGroup::Obc> values;
    int beaconNumber = 0;
};

// Three tables of CAPACITY record slots, allocated once, and one count each.
// Slots are never cleared: an append only writes what its frame decodes.
class TelemetryStore {
public:
    TelemetryStore();
    TelemetryStore(const TelemetryStore&) = delete;
    TelemetryStore& operator=(const TelemetryStore&) = delete;

    // Sets the three counts (and the count of frames not stored) to 0; slots stay as they are.
    void resetCounts();
    // Raises the group's count and returns the new slot number, or 0 when the
    // table is full: then nothing is appended and the frame is counted as not stored.
    int appendRecord(ChannelGroup group);
    int count(ChannelGroup group) const;
    // False before the first load start: the counts then act as 0 and show as empty text.
    bool countsKnown() const { return countsKnown_; }
    // Frames of the current load whose records did not fit into a full table.
    int framesNotStored() const { return framesNotStored_; }

    BeaconRecord& beaconAt(int n) { return beacons_[n - 1]; }
    const BeaconRecord& beaconAt(int n) const { return beacons_[n - 1]; }
    EpsRecord& epsAt(int n) { return eps_[n - 1]; }
    const EpsRecord& epsAt(int n) const { return eps_[n - 1]; }
    ObcRecord& obcAt(int n) { return obc_[n - 1]; }
    const ObcRecord& obcAt(int n) const { return obc_[n - 1]; }

    // values[channel] of slot n of the channel's group; 0 for a channel outside
    // the known channels or a slot outside 1 to CAPACITY.
    double valueAt(int channel, int n) const;

private:
    std::unique_ptr<BeaconRecord[]> beacons_;
    std::unique_ptr<EpsRecord[]> eps_;
    std::unique_ptr<ObcRecord[]> obc_;
    std::array<int, 3> counts_{};
    bool countsKnown_ = false;
    int framesNotStored_ = 0;
};

}  // namespace skarna
