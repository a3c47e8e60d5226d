#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace skarna {

// A capture file that is being written while a pass goes on (gr-satellites'
// --kiss_out, a SatNOGS export), read as it grows. It is read by its open
// descriptor, so a file deleted or renamed away is read to its end (a writer
// that still holds it may still add to it); a new file put in its place, or
// the file becoming shorter than what was read, is reported by change() and
// read again from its start by restart().
class FollowedFile {
public:
    explicit FollowedFile(std::string path) : path_(std::move(path)) {}
    ~FollowedFile();
    FollowedFile(const FollowedFile&) = delete;
    FollowedFile& operator=(const FollowedFile&) = delete;

    // Opens the file at the path; the reason when it cannot be read.
    std::string open();
    // Hands what was written since the last read to `take`, in blocks, up to
    // `most` bytes (so that a file that grows faster than it is read leaves
    // room for a stop); whether its end was reached. `failure` says why a
    // block could not be read.
    bool readAppended(const std::function<void(std::string_view)>& take, std::size_t most, std::string& failure);

    enum class Change {
        None,       // the same file, as long as what was read or longer
        Shrank,     // the same file, now shorter than what was read
        Rewritten,  // the same file written anew in place (cp, curl -o): the last bytes read are no longer there
        Replaced,   // another file stands at the path, not empty
        Deleted,    // nothing (or an empty new file) stands at the path, and the file has no name left
        MovedAway,  // nothing (or an empty new file) stands at the path, the file has another name
    };
    Change change() const;
    // Reads from the start again: of the file now at the path, or of the
    // same file after it shrank. The reason when it cannot be opened.
    std::string restart();
    // Whether the file that replaced the one read holds, at the same places,
    // what was read of it: a longer copy of it put in its place (rsync, a
    // download renamed when done, an editor's save). It is then read on from
    // where the reading stood instead of from its start.
    bool continueInReplacement();

    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    off_t position_ = 0;
    // The first and the last bytes read: a file emptied and written again past
    // the position between two looks shows other bytes there. Frames of a
    // capture may end alike, but the first bytes hold its first time.
    std::string firstRead_;
    std::string lastRead_;
};

}  // namespace skarna
