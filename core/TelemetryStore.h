#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <type_traits>

#include "core/ChannelGroup.h"
#include "core/FixedText.h"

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
    TimeText time;
    ValuesOf<ChannelGroup::Beacon> values;
    bool messageWritten = false;  // the record's own frame carried a text message
};

// A text message: Info Size counts two bytes before the text, so 253 characters at most.
using MessageText = FixedText<253>;

struct EpsRecord {
    TimeText time;
    ValuesOf<ChannelGroup::Eps> values;
    int beaconNumber = 0;  // the beacon record decoded from the same frame
};

// "dd_mm_yy hh_mm_ss (UTC)", where minutes and seconds may take three digits.
using GnssTimeText = FixedText<25>;
// The 24 channel-decision bits as "0" and "1".
using ChannelBitsText = FixedText<24>;

struct ObcRecord {
    TimeText time;
    GnssTimeText gnssTime;
    ChannelBitsText channelBits;
    ValuesOf<ChannelGroup::Obc> values;
    int beaconNumber = 0;
};

// Three tables of CAPACITY record slots, and one count each. Slots are never
// cleared: an append only writes what its frame decodes. The tables are
// allocated as zero bytes, which is how an unwritten slot reads (no values,
// empty texts), and memory is only taken for the slots that loads write.
class TelemetryStore {
public:
    TelemetryStore();
    ~TelemetryStore();
    TelemetryStore(const TelemetryStore&) = delete;
    TelemetryStore& operator=(const TelemetryStore&) = delete;

    // Sets the three counts (and the count of frames not stored) to 0; slots stay as they are.
    void resetCounts();
    // Raises the group's count and returns the new slot number, or 0 when the
    // table is full: then nothing is appended and the frame is counted as not stored.
    int appendRecord(ChannelGroup group);
    int count(ChannelGroup group) const;
    // Every telemetry frame appends a beacon record first, so once the beacon
    // table is full no frame is stored until the counts are reset.
    bool full() const { return counts_[static_cast<int>(ChannelGroup::Beacon)] >= CAPACITY; }
    // False before the first load start: the counts then act as 0 and show as empty text.
    bool countsKnown() const { return countsKnown_; }
    // Frames of the current load whose records did not fit into a full table.
    int framesNotStored() const { return framesNotStored_; }

    BeaconRecord& beaconAt(int n) { return beacons_[n - 1]; }
    const BeaconRecord& beaconAt(int n) const { return beacons_[n - 1]; }
    // The text message of beacon slot n, kept apart from the records because few frames carry one.
    MessageText& messageAt(int n) { return messages_[n - 1]; }
    const MessageText& messageAt(int n) const { return messages_[n - 1]; }
    EpsRecord& epsAt(int n) { return eps_[n - 1]; }
    const EpsRecord& epsAt(int n) const { return eps_[n - 1]; }
    ObcRecord& obcAt(int n) { return obc_[n - 1]; }
    const ObcRecord& obcAt(int n) const { return obc_[n - 1]; }

    // values[channel] of slot n of the channel's group; 0 for a channel outside
    // the known channels or a slot outside 1 to CAPACITY.
    double valueAt(int channel, int n) const;

private:
    // CAPACITY slots of zero bytes: the records are plain bytes, so the zeros
    // are their empty state, and memory is only taken for the pages that slots
    // are written on.
    template <typename Record>
    class Table {
    public:
        explicit Table(bool filledInOrder);
        ~Table();
        Table(const Table&) = delete;
        Table& operator=(const Table&) = delete;
        Record& operator[](int index) { return records_[index]; }
        const Record& operator[](int index) const { return records_[index]; }

    private:
        void* block_ = nullptr;
        Record* records_ = nullptr;
    };

    Table<BeaconRecord> beacons_;
    Table<MessageText> messages_;
    Table<EpsRecord> eps_;
    Table<ObcRecord> obc_;
    std::array<int, 3> counts_{};
    bool countsKnown_ = false;
    int framesNotStored_ = 0;
};

}  // namespace skarna
