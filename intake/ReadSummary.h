#pragma once

#include <cstdint>
#include <string>

namespace skarna {

// What reading one capture (or, added up, a batch of them) gave: how much was
// read, what kinds of frames were found and how many could not be used. The
// command line and the window say it as "3 files, 2 412 frames, 17 damaged,
// 1 unreadable".
struct ReadSummary {
    int files = 0;            // capture files asked for (readCaptureFile)
    int unreadableFiles = 0;  // of those, files that could not be opened or read
    std::uint64_t bytesRead = 0;
    // KISS: non-empty runs that a FEND ended; SatNOGS: lines read.
    long long framesSeen = 0;
    long long timeFrames = 0;       // KISS frames whose command byte is 9
    long long telemetryFrames = 0;  // frames handed to decodeTelemetryFrame
    long long otherFrames = 0;      // KISS frames that are neither time nor telemetry
    long long decodingFailed = 0;   // telemetry frames whose decoding ended at a failing step
    long long linesNotUnderstood = 0;  // SatNOGS lines that carry no telemetry frame
    // Of those, lines whose frame is hex digits of another length than a
    // telemetry frame's: frames cut short or run on. A header line, an empty
    // line or other text is no damaged frame.
    long long framesOfOtherLength = 0;
    // Unended text at the end of the input (never read), and KISS runs too
    // long for a frame length to count.
    long long framesCutOff = 0;
    long long framesNotStored = 0;  // telemetry frames whose records did not fit into a full table
    // Why a file could not be opened or read ("No such file or directory", "is a
    // directory", ...); empty when it was read. In a batch, the first such reason.
    std::string failure;

    // Frames that were damaged: decoding failed part-way, cut off or too long.
    long long damagedFrames() const { return decodingFailed + framesCutOff + framesOfOtherLength; }

    // For one file: whether it could be opened and read.
    bool opened() const { return failure.empty(); }

    bool operator==(const ReadSummary&) const = default;

    ReadSummary& operator+=(const ReadSummary& other) {
        files += other.files;
        unreadableFiles += other.unreadableFiles;
        bytesRead += other.bytesRead;
        framesSeen += other.framesSeen;
        timeFrames += other.timeFrames;
        telemetryFrames += other.telemetryFrames;
        otherFrames += other.otherFrames;
        decodingFailed += other.decodingFailed;
        linesNotUnderstood += other.linesNotUnderstood;
        framesOfOtherLength += other.framesOfOtherLength;
        framesCutOff += other.framesCutOff;
        framesNotStored += other.framesNotStored;
        if (failure.empty()) failure = other.failure;
        return *this;
    }
};

}  // namespace skarna
