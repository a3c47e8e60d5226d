#pragma once

#include <string>
#include <string_view>

namespace skarna {

// The one operation of both capture readers: read a file and feed its frames to
// the decoder. A reader never reports a failure: a file that cannot be read
// counts as empty, and a frame that fails to decode is dropped.
class CaptureReader {
public:
    virtual ~CaptureReader() = default;
    virtual void readCaptureFile(const std::string& path) = 0;
    // The same from bytes already in memory.
    virtual void readCaptureBytes(std::string_view bytes) = 0;
};

}  // namespace skarna
