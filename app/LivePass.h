#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "intake/BatchLoader.h"
#include "intake/LiveCaptureReader.h"

namespace skarna {

struct DecoderSession;

// What a live pass tells the program that runs it: the command line writes
// the CSV line and the monitor line of each frame, the window shows it.
class LivePassObserver {
public:
    virtual ~LivePassObserver() = default;
    // A telemetry frame has been decoded; its records are in the store.
    virtual void frameDecoded(const LiveFrame& frame) = 0;
    // The first telemetry frame that the full beacon table could not take:
    // from now on frames are only counted as not stored.
    virtual void storeFull() = 0;
};

// A pass decoded into the session while it arrives, from one source after
// another: each connection to a KISS server, or each file followed (a file
// replaced during the pass is a new source). Sources add records to the same
// store, as the files of a batch do.
class LivePass final : private LiveFrameListener {
public:
    LivePass(DecoderSession& session, LivePassObserver& observer);
    ~LivePass() override;
    LivePass(const LivePass&) = delete;
    LivePass& operator=(const LivePass&) = delete;

    // Empties the panel, the counts and the section listing, as File > "Open
    // Kiss File" does before it reads (a pass that starts after a batch of
    // files keeps the batch's records instead), and the last load's summary.
    void start();
    // A source begins: its name ("127.0.0.1:8100", a path) stands where a
    // capture file's path does (the report's title, the exports' folder; a
    // server's exports go into the folder DecoderSession::beginServerInput chooses).
    enum class Source { File, Server };
    void beginSource(const std::string& name, CaptureKind kind, Source source = Source::File);
    // Shows the tap every telemetry frame of the sources begun from now on,
    // just before it is decoded (the mission archive keeps them all).
    void setFrameTap(TelemetryFrameSink* tap) { tap_ = tap; }
    // Its next bytes, decoded frame by frame, the observer told of each.
    void push(std::string_view bytes);
    // What a source that ended gave.
    struct EndedSource {
        FileRead read;
        bool endedInAFrame = false;  // its last KISS frame had no end: dropped, counted as cut off
    };
    // The source has ended (closed, lost, replaced, or the pass stopped); with
    // a failure when it could not be read to its end (it then counts as unreadable).
    EndedSource endSource(const std::string& failure = {});
    bool inSource() const { return reader_ != nullptr; }
    // What the source being read has given so far.
    ReadSummary currentSource() const;

    // Each source ended so far and their sum.
    const BatchSummary& sources() const { return sources_; }
    // Telemetry frames decoded, stored or not, the source being read included.
    long long framesDecoded() const;

    // The pass has ended: the panel shows what a load of the same frames
    // would show (channel 5 selected, the status line's summary).
    void finish();

private:
    void frameDecoded(const LiveFrame& frame) override;

    DecoderSession& session_;
    LivePassObserver& observer_;
    std::unique_ptr<LiveCaptureReader> reader_;
    BatchFile source_;
    BatchSummary sources_;
    bool storeFullTold_ = false;
    TelemetryFrameSink* tap_ = nullptr;
};

// What the user is told of a source whose last frame had no end.
std::string endedInAFrameText(const std::string& source);

}  // namespace skarna
